/*
 * Links contacts with presence states, redirect targets and calendar meetings through plain
 * pointers, which the destructors clear on the other side. A contact status resolves its redirect
 * number to a contact and enters its own contact among that one's referrers. A TProfileMeeting
 * ties a profile to a meeting and takes itself out of both lists when destroyed. The profile list
 * owns its profiles and keeps a second index by email, which has to change together with the list.
 */
#include "console/model/presence_calendar.h"

#include <cstdio>

#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/contact_items.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"

namespace console {

TDSKPresenceStatus::~TDSKPresenceStatus() {
    for (int i = 0; i < ContactStatuses.Count(); ++i)
        static_cast<TDSKContactStatus*>(ContactStatuses.GetObject(i))->Status = nullptr;
}

TDSKContactStatus::TDSKContactStatus(TContactDetails* contact)
    : UnavailableRedirectImage(DirectoryImage(DirectoryPicture::PresenceUnavailableRedirect)),
      AvailableRedirectImage(DirectoryImage(DirectoryPicture::PresenceAvailableRedirect)),
      UnavailableImage(DirectoryImage(DirectoryPicture::PresenceUnavailable)),
      AvailableImage(DirectoryImage(DirectoryPicture::PresenceAvailable)),
      RedirectLink(std::make_unique<TAlternateContactDetails>(nullptr, AlternateKind::PresenceRedirect)),
      Contact(contact) {
    RedirectLink->Redirection = this;
}

TDSKContactStatus::~TDSKContactStatus() {
    dropRedirect();
    if (Contact && Contact->ContactStatus == this)
        Contact->ContactStatus = nullptr;
    // Without this the presence state would later write a null into a destroyed contact status.
    if (Status)
        RemoveEntryOf(Status->ContactStatuses, {}, this);
}

TContactDetails* TDSKContactStatus::RedirectContact() const {
    return RedirectLink->LinkedContact;
}

void TDSKContactStatus::ForgetRedirect() {
    RedirectLink->LinkedContact = nullptr;
}

void TDSKContactStatus::dropRedirect() {
    // The old target is remembered, since the referrer check still needs it once the link is
    // cleared.
    TContactDetails* was = RedirectLink->LinkedContact;
    RedirectLink->LinkedContact = nullptr;
    // The contact may still refer to it as assistant or alternate.
    if (was && Contact && !Contact->RefersTo(was))
        RemoveEntryOf(was->Referrers, Contact->ContactRef, Contact);
}

void TDSKContactStatus::ResolveRedirect(const std::string& number) {
    // A number that is already resolved is not looked up again, unless GetStatusText has reset
    // firstResolve_ to force it.
    if (firstResolve_ && number == redirectNumber_)
        return;
    firstResolve_ = true;
    dropRedirect();
    TConsoleContext* context = currentConsoleContext();
    if (number.empty() || !context || !context->G_ContactList)
        return;
    TContactDetails* found = context->G_ContactList->FindContactByNumber(number);
    RedirectLink->LinkedContact = found;
    // The contact may already be listed as a referrer for another reason, so it is added only
    // once. That shared entry is why dropRedirect asks RefersTo before it removes anything.
    if (found && Contact && found->Referrers.IndexOfObject(Contact) < 0)
        found->Referrers.Add(Contact->ContactRef, Contact);
}

void TDSKContactStatus::SetRedirectNumber(const std::string& number) {
    if (number == redirectNumber_)
        return;
    // The new number is stored only after resolving, because ResolveRedirect compares its argument
    // with the stored one and would otherwise take the number as already resolved.
    ResolveRedirect(number);
    redirectNumber_ = GP_Trim(number);
}

std::string TDSKContactStatus::GetStatusText() {
    std::string number = GP_Trim(redirectNumber_);
    firstResolve_ = false; // resolved again: the number's contact may have changed
    ResolveRedirect(number);
    const TContactDetails* redirect = RedirectContact();
    std::string name = redirect ? redirect->GetFullName() : std::string();
    // Number 204 that belongs to a contact named Reception gives "Reception (204)"; if no contact
    // or no name is found, the text is just "204".
    if (name.empty())
        return number;
    return number.empty() ? std::string() : name + " (" + number + ")";
}

std::string TDSKContactStatus::GetPresenceName() const {
    return Status ? Status->DisplayName : std::string();
}

const TSharedPicture* TDSKContactStatus::GetStatusImage() const {
    // A stored number is enough to count as redirected, whether or not it belongs to a known
    // contact.
    const bool redirected = !redirectNumber_.empty();
    if (DoNotDisturb)
        return redirected ? UnavailableRedirectImage : UnavailableImage;
    return redirected ? AvailableRedirectImage : AvailableImage;
}

// Calendar ----------------------------------------------------------------------------------

TProfileMeeting::~TProfileMeeting() {
    if (Meeting)
        Meeting->ProfileMeetings.Remove(this);
    if (Profile) {
        Profile->Meetings.Remove(this);
        // This link has already left the list, so a count of zero means that the profile's last
        // meeting is gone; only then are its contacts refreshed.
        if (Profile->Meetings.Count() == 0)
            for (int i = 0; i < Profile->Contacts.Count(); ++i)
                static_cast<TContactDetails*>(Profile->Contacts.GetObject(i))->RefreshDisplayObjects();
    }
}

platform::TDateTime TProfileMeeting::GetStartTime() const {
    // A link whose meeting has been destroyed gives 0 as its start time.
    return Meeting ? Meeting->Start : 0;
}

std::string TProfileMeeting::GetResponseText() const {
    switch (ResponseCode) {
    case 'O':
        return "Optional";
    case 'R':
        return "Required";
    case 'S':
        return "Resource";
    default:
        return {};
    }
}

// The first current link in list order wins. Links whose meeting has been destroyed have a null
// Meeting and are passed over.
TMeeting* TProfileMeetingsList::GetCurrentMeeting() const {
    for (int i = 0; i < Count(); ++i) {
        auto* link = static_cast<TProfileMeeting*>(Items(i));
        if (link && link->Current && link->Meeting)
            return link->Meeting;
    }
    return nullptr;
}

void TProfileMeetingsList::Remove(const TProfileMeeting* link) {
    int i = IndexOf(link);
    if (i >= 0)
        Delete(i);
}

TMeeting::~TMeeting() {
    // The links live on; with a null Meeting their own destructor does not reach for this list.
    for (int i = 0; i < ProfileMeetings.Count(); ++i)
        static_cast<TProfileMeeting*>(ProfileMeetings.Items(i))->Meeting = nullptr;
}

std::string TMeeting::GetBusyStatusText() const {
    switch (BusyStatus) {
    case 0:
        return "Free";
    case 1:
        return "Tentative";
    case 2:
        return "Busy";
    case 3:
        return "Out of Office";
    case 9:
        return "Unknown";
    default:
        return {};
    }
}

std::string TMeeting::GetTimeText() const {
    if (AllDay)
        return "All Day";
    auto hhnn = [](platform::TDateTime t) {
        platform::DateTimeParts p = platform::decodeDateTime(t);
        char text[8];
        // The remainders keep hour and minute within two digits, so the text fits the buffer. A
        // start of 9:05 and an end of 10:30 give "09:05 - 10:30".
        std::snprintf(text, sizeof text, "%02d:%02d", p.hour % 100, p.minute % 100);
        return std::string(text);
    };
    return hhnn(Start) + " - " + hhnn(End);
}

TProfile::~TProfile() {
    for (int i = 0; i < Contacts.Count(); ++i) {
        auto* contact = static_cast<TContactDetails*>(Contacts.GetObject(i));
        // A contact that has since been given another profile keeps it and is not refreshed.
        if (contact->Profile == this) {
            // Cleared before the refresh, so that the refresh does not find a profile that is
            // being destroyed.
            contact->Profile = nullptr;
            contact->RefreshDisplayObjects();
        }
    }
    // The links are not deleted here. With a null Profile, their destructor leaves this profile's
    // list and contacts alone.
    for (int i = 0; i < Meetings.Count(); ++i)
        if (auto* link = static_cast<TProfileMeeting*>(Meetings.Items(i)))
            link->Profile = nullptr;
    Meetings.Clear();
}

void TProfilesList::AddProfile(std::string_view key, std::unique_ptr<TProfile> profile) {
    // The index takes its plain pointer first, because the move on the next line leaves profile
    // empty.
    emailIndex_.Add(profile->Email, profile.get());
    Add(key, std::move(profile));
}

TProfile* TProfilesList::FindProfileByEmail(std::string_view email) const {
    int i = emailIndex_.IndexOf(email);
    return i < 0 ? nullptr : static_cast<TProfile*>(emailIndex_.GetObject(i));
}

void TProfilesList::DeleteProfile(int index) {
    // The returned unique_ptr is dropped at once, which deletes the profile.
    RemoveProfile(index);
}

std::unique_ptr<TProfile> TProfilesList::RemoveProfile(int index) {
    TProfile* profile = At(index);
    // The email entry goes too, or FindProfileByEmail would still return a profile that has left
    // the list.
    RemoveEntryOf(emailIndex_, profile->Email, profile);
    return Take(index);
}

void TProfilesList::Clear() {
    // Emptied before the profiles are deleted, so the index never points to a deleted one.
    emailIndex_.Clear();
    TOwningSearchList<TProfile>::Clear();
}

} // namespace console
