// Presence and calendar objects hanging off the directory: the presence statuses of the server,
// each contact's presence state with its redirection, calendar profiles linked to contacts by
// e-mail address, meetings and the links between them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/lists/object.h"
#include "common/lists/search_list.h"
#include "console/model/owning_search_list.h"
#include "console/model/shared_pictures.h"
#include "platform/clock.h"

namespace console {

class TAlternateContactDetails;
class TContactDetails;
class TDSKContactStatus;

class TDSKPresenceStatus : public TObject {
public:
    ~TDSKPresenceStatus() override;
    std::string StatusRef, DisplayName;
    int32_t Type = 0, Sequence = 0, Priority = 0;
    // "Y": a state of this status is do-not-disturb.
    std::string DoNotDisturb;
    // The rules of a state's fields: "N" not used, "R" required, anything else optional.
    std::string NotesRule = "N", ExpiryDateRule = "N", ExpiryTimeRule = "N", AlternateNumberRule = "N";
    TCustomSearchList ContactStatuses; // the contact states that use it (not owned)
};

class TDSKContactStatus : public TObject {
public:
    explicit TDSKContactStatus(TContactDetails* contact);
    ~TDSKContactStatus() override;
    TDSKContactStatus(const TDSKContactStatus&) = delete;
    TDSKContactStatus& operator=(const TDSKContactStatus&) = delete;

    // The four presence pictures, taken when the state is made.
    const TSharedPicture* const UnavailableRedirectImage;
    const TSharedPicture* const AvailableRedirectImage;
    const TSharedPicture* const UnavailableImage;
    const TSharedPicture* const AvailableImage;
    // The redirection as a line of the alternate lists (kind PresenceRedirect, owned): it links
    // the contact whose number the redirect number is, none when no contact has it.
    const std::unique_ptr<TAlternateContactDetails> RedirectLink;
    std::string ContactStatusRef;
    TContactDetails* Contact; // cleared when the contact goes first
    TDSKPresenceStatus* Status = nullptr;
    platform::TDateTime CreationTime = 0;
    std::string Notes;
    // The record's availability flag: the contact is not to be disturbed.
    bool DoNotDisturb = false;
    // A date part of 0: no expiry date; a time part of 0: no expiry time.
    platform::TDateTime Expiry = 0;
    const std::string& RedirectNumber() const { return redirectNumber_; }
    TContactDetails* RedirectContact() const;

    // The redirection: the contact whose number it is, or the number alone.
    void SetRedirectNumber(const std::string& number);
    // The redirect contact is going away.
    void ForgetRedirect();
    std::string GetStatusText();
    std::string GetPresenceName() const;
    const TSharedPicture* GetStatusImage() const;

private:
    void ResolveRedirect(const std::string& number);
    void dropRedirect();
    bool firstResolve_ = true;
    std::string redirectNumber_;
};

class TMeeting;
class TProfile;

class TProfileMeeting : public TObject {
public:
    ~TProfileMeeting() override;
    TProfile* Profile = nullptr;
    TMeeting* Meeting = nullptr;
    char ResponseCode = ' ';
    bool Current = false;
    platform::TDateTime GetStartTime() const;
    std::string GetResponseText() const;
};

// A profile's or meeting's links, in start-time order (not owned).
class TProfileMeetingsList : public TCustomDateTimeSearchList {
public:
    TMeeting* GetCurrentMeeting() const;
    void Remove(const TProfileMeeting* link);
};

class TMeeting : public TObject {
public:
    ~TMeeting() override;
    int32_t BusyStatus = 0;
    platform::TDateTime Start = 0, End = 0;
    bool AllDay = false;
    std::string Subject, Location, RecurrencePattern;
    bool Recurring = false;
    TProfileMeetingsList ProfileMeetings;
    std::string GetBusyStatusText() const;
    std::string GetTimeText() const;
};

class TProfile : public TObject {
public:
    ~TProfile() override;
    std::string ProfileRef, Name, Email;
    bool Free = false; // set: the profile is free now
    TProfileMeetingsList Meetings;
    TCustomSearchList Contacts; // linked by e-mail address (not owned), by ContactRef
};

// The profiles by key, and by e-mail address.
class TProfilesList : public TOwningSearchList<TProfile> {
public:
    void AddProfile(std::string_view key, std::unique_ptr<TProfile> profile);
    TProfile* FindProfileByEmail(std::string_view email) const;
    void DeleteProfile(int index);
    // Out of both indexes, handed to the caller.
    std::unique_ptr<TProfile> RemoveProfile(int index);
    // Frees every profile; the e-mail index is emptied with the list.
    void Clear();

private:
    // Both indexes change together: through the operations above.
    int Add(std::string_view key, std::unique_ptr<TProfile> profile) {
        return TOwningSearchList<TProfile>::Add(key, std::move(profile));
    }
    using TOwningSearchList<TProfile>::Delete;
    using TOwningSearchList<TProfile>::Take;
    TCustomSearchList emailIndex_;
};

} // namespace console
