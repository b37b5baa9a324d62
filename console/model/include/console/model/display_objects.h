// Directory lines: one TDisplayObject per contact number. A line keeps its own copies of the
// contact's texts as the sort keys of the directory views; while the contact model updates it
// (Updating set) a changed text re-keys the line in every view that shows it and moves it in the
// list box that shows that view sorted by that column. The contact owns its lines; views and
// list boxes only refer to them (a list box line is a TDirectoryLine pointing at one).
// Main thread, under the contact list's lock.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/lists/object.h"
#include "common/lists/search_list.h"
#include "console/model/shared_pictures.h"

namespace console {

class TContactDetails;
class TContactSortList;
class TInternalDevice;
class TContactInfoList;
class TMeeting;
class TDSKContactStatus;

// The line's texts; the values are the view column numbers (ColumnNoText has none).
enum class DisplayText {
    FirstName = 0,
    LastName = 1,
    Initials = 2,
    CompanyName = 3,
    Department = 4,
    Number = 5,
    MiddleName = 8,
    Email = 9,
    FullJobTitle = 10,
    CompanySection = 11,
    RoomName = 12,
    Location = 13,
    CostCenter = 14,
    AddressLine1 = 15,
    AddressLine2 = 16,
    AddressLine3 = 17,
    AddressLine4 = 18,
    Postcode = 19,
    RegionName = 20,
    UserField1 = 21,
    UserField2 = 22,
    UserField3 = 23,
    Title = 24, // stored only, no column
};
inline constexpr int kDisplayTextCount = 25;
inline constexpr int kColumnCount = 24; // columns 0..23; 6 and 7 have no text

// The directory's pictures: entries of the directory image list, shared by every line.
enum class DirectoryPicture {
    Idle,
    DoNotDisturb,
    Forwarded,
    ForwardedActive,
    OffHook,
    RingingOut,
    RingingIn,
    Connected,
    DeviceFailed,
    Failed,
    OnHold,
    Busy,
    MessageWaiting,
    MessageNone,
    MessageWaiting2,
    MessageActive,
    Notes,
    NotesKeyword,
    Alternates,
    MeetingBusy,
    MeetingFree,
    Home,
    Mobile,
    Business,
    Fax,
    Pager,
    PresenceUnavailableRedirect,
    PresenceAvailableRedirect,
    PresenceUnavailable,
    PresenceAvailable,
    AssistantLink,
    AlternateLink,
    RedirectLink,
};
const TSharedPicture* DirectoryImage(DirectoryPicture picture);

// The kinds of contact keyword a line carries; each goes into the view list of its kind.
enum class KeywordKind : uint8_t { FirstName, LastName, Department, Keyword };

// The message a directory line shows, from its device's message snapshots.
struct TLineMessage {
    int32_t State = -1;
    std::string Ref;
    int32_t Priority = -1;
    bool Flag = false;
    std::string Text1, Text2;
    bool operator==(const TLineMessage&) const = default;
};
inline const TLineMessage kNoLineMessage;

// A line's keyword copies, each its item reference, text and kind, in the order they were
// made, packed side by side in one block (a line has a few; the views' keyword lists carry the
// line under each copy's text). Views into the block are good until the copies change.
class TLineKeywords {
public:
    struct Copy {
        std::string_view ItemRef;
        std::string_view Text;
        KeywordKind Kind;
    };
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Copy operator[](size_t index) const;
    template <class F> void forEach(F f) const {
        const char* at = block_.get();
        for (uint32_t i = 0; i < count_; ++i)
            at = read(at, f);
    }
    // The copy of that kind and item; size() when none.
    size_t find(KeywordKind kind, std::string_view itemRef) const;
    void push_back(std::string_view itemRef, KeywordKind kind, std::string_view text);
    void setText(size_t index, std::string_view text);
    void erase(size_t index);

private:
    // Calls f on the copy at `at`; returns where the next one starts.
    template <class F> static const char* read(const char* at, F& f) {
        Copy copy{{}, {}, static_cast<KeywordKind>(*at)};
        at = field(at + 1, copy.ItemRef);
        at = field(at, copy.Text);
        f(copy);
        return at;
    }
    static const char* field(const char* at, std::string_view& value);
    // The block again with the copy at `index` given `text` (or left out with `drop`), and one
    // more copy at the end when `added`.
    void rebuild(size_t index, std::string_view text, bool drop, const Copy* added);

    std::unique_ptr<char[]> block_;
    uint32_t count_ = 0;
};

// The views showing a line, in the order it joined them. Most lines are in one or two (the busy
// lamps and the internal directory, or the external one), kept in place; a line in more keeps
// them all in a block.
class TLineViews {
public:
    TLineViews() = default;
    TLineViews(const TLineViews&) = delete;
    TLineViews& operator=(const TLineViews&) = delete;
    TContactSortList* const* begin() const { return more_ ? more_->data() : inPlace_.data(); }
    TContactSortList* const* end() const { return begin() + size(); }
    size_t size() const {
        return more_ ? more_->size()
                     : static_cast<size_t>((inPlace_[0] != nullptr) + (inPlace_[1] != nullptr));
    }
    bool empty() const { return size() == 0; }
    void push_back(TContactSortList* view);
    // Drops every entry of that view.
    void erase(const TContactSortList* view);

private:
    std::array<TContactSortList*, 2> inPlace_{}; // the first empty slot ends them
    std::unique_ptr<std::vector<TContactSortList*>> more_;
};

class TCustomDisplayObject : public TObject {
public:
    TInternalDevice* Details = nullptr; // the monitored device, not owned
    TContactDetails* Contact = nullptr;
    bool Monitored = false;
    int32_t NumberType = 1;

    // What a list box asks of a line to draw it.
    virtual void SetMonitored(bool flag) = 0;
    virtual std::string GetNumber() const = 0;
    virtual std::string GetName() const = 0;
    virtual std::string GetContactRef() const = 0;
    virtual TInternalDevice* GetDetails() const { return Details; }
    virtual std::string GetRegionRef() const = 0;
    virtual bool IsInternalContact() const = 0;
    virtual bool HasActiveCall() const = 0;
    virtual bool IsMonitored() const = 0;
    virtual const TSharedPicture* GetImage() const = 0;
    virtual const TSharedPicture* GetDeviceImage() const = 0;
    virtual const TSharedPicture* GetSecondaryImage() const { return nullptr; }
    // The line's value for a column name ("First Name", "Number", "Type" ...).
    virtual std::string GetFieldValue(const std::string& fieldName) const = 0;
    virtual const TSharedPicture* GetNotesImage() const = 0;
    virtual TContactInfoList* GetInfoList() const = 0;
    virtual const TSharedPicture* GetAlternatesImage() const { return nullptr; }
    virtual const TSharedPicture* GetMeetingImage() const = 0;
    virtual std::string GetStateText() const = 0;
    virtual TMeeting* GetCurrentMeeting() const = 0;
    virtual TDSKContactStatus* GetContactStatus() const { return nullptr; }
};

class TDisplayObject : public TCustomDisplayObject {
public:
    explicit TDisplayObject(bool monitored);
    ~TDisplayObject() override;

    // Takes the device pictures while monitored; none otherwise.
    void SetMonitored(bool flag) override;

    // Views into the line's text block: good until one of its texts changes.
    std::string_view Text(DisplayText which) const;
    // The setters: store the text and, while Updating, re-key the line in its views.
    void SetText(DisplayText which, const std::string& text);
    void SetFirstName(const std::string& t) { SetText(DisplayText::FirstName, t); }
    void SetLastName(const std::string& t) { SetText(DisplayText::LastName, t); }
    void SetDepartment(const std::string& t) { SetText(DisplayText::Department, t); }
    void SetNumber(const std::string& t) { SetText(DisplayText::Number, t); }

    // The sort key of the line in a column's list: the column text, the secondary column's
    // text and the last name, each padded when the settings ask (see GetColumnText in .cpp).
    std::string GetColumnText(int column) const;
    // How a column's keys are made (its secondary column, the padding), read from the settings
    // once for a caller that makes the keys of many lines.
    struct ColumnKeyForm {
        explicit ColumnKeyForm(int column);
        int Column, Secondary;
        bool PadPrimary, PadSecondary;
    };
    // GetColumnText of a column that has a text, appended to `key`.
    void AppendColumnText(const ColumnKeyForm& form, std::string& key) const;
    std::string GetFieldValue(const std::string& fieldName) const override;
    std::string GetNumberTypeText() const;
    int32_t GetStateColour() const;
    // The contact has an assistant or an alternate.
    bool HasAlternateNumbers() const;
    // One of the number's directory groups shows it as a busy lamp.
    bool HasBLFGroup() const;
    TCustomSearchList Groups; // the number's directory-group entries, not owned

    std::string GetNumber() const override { return std::string(Text(DisplayText::Number)); }
    std::string GetName() const override;
    // Its contact's reference: a line keeps no copy.
    std::string GetContactRef() const override;
    std::string GetRegionRef() const override;
    bool IsInternalContact() const override;
    bool IsMonitored() const override { return Monitored; }
    bool HasActiveCall() const override;
    const TSharedPicture* GetImage() const override;
    const TSharedPicture* GetDeviceImage() const override;
    const TSharedPicture* GetSecondaryImage() const override;
    // Notes, or NotesKeyword when the first information item holds a notes keyword; none
    // when the contact has no information text.
    const TSharedPicture* GetNotesImage() const override;
    TContactInfoList* GetInfoList() const override;
    const TSharedPicture* GetAlternatesImage() const override;
    // MeetingBusy or MeetingFree while the calendar service is available and the contact's
    // profile has meetings; none otherwise.
    const TSharedPicture* GetMeetingImage() const override;
    std::string GetStateText() const override;
    TMeeting* GetCurrentMeeting() const override;
    TDSKContactStatus* GetContactStatus() const override;

    bool Updating = false;
    TLineViews Views; // not owned
    std::string PhoneRef;
    // The call and message shown, from the device's snapshots.
    int32_t Origin = -1, CallType = -1, CallID = -1, State = -1, Cause = -1;
    // The message shown; lines without one (most of them) keep none.
    const TLineMessage& Message() const { return message_ ? *message_ : kNoLineMessage; }
    // Keeps a copy of the message; none when it is the empty one.
    void SetMessage(const TLineMessage& message);
    // The line's keyword copies, of every kind (most lines have a few, none of them a list of
    // its own).
    TLineKeywords KeywordCopies;
    int KeywordCount(KeywordKind kind) const;

private:
    // The slot of a text that has one; -1 for none.
    int textSlot(DisplayText which) const;
    // Stores the text, giving it a slot or taking its slot away when it becomes empty.
    void storeText(DisplayText which, const std::string& text);
    // A device picture while monitored, none otherwise.
    const TSharedPicture* devicePicture(DirectoryPicture picture) const;

    // Most of a line's texts are empty: only the texts that are not have a slot, in the order
    // of their numbers; bit n of textsSet_ says that text n has one. The slots lie in one
    // block, each its length (four bytes) and then its bytes.
    uint32_t textsSet_ = 0;
    std::unique_ptr<char[]> texts_;
    std::unique_ptr<TLineMessage> message_;
};

// One list-box line of a directory list: the display object it shows (owned by its contact).
class TDirectoryLine : public TObject {
public:
    explicit TDirectoryLine(TDisplayObject* object) : Object(object) {}
    TDisplayObject* const Object;
};

class TLineList;
// The index of the list-box line that shows object; -1 when none does. A walk over the lines.
int IndexOfDirectoryLine(const TLineList& list, const TDisplayObject* object);

// The secondary sort column of a column (the console's secondary sort list; LAST_NAME without one).
int SecondarySortColumn(int column);

// The column names, by column number ("First Name" ...); empty for 6, 7 and out of range.
const char* ColumnName(int column);

} // namespace console
