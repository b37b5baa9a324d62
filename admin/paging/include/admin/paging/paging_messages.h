// The paging and messaging editor's controller: the message server's settings, the page
// time-outs, the page requests with their items, the page responses, and the page groups with
// their member extensions. Qt-free, on the pattern of docs/admin.md "The editors": it owns the
// SQL master, the graph and the change marks, validates, and shows its boxes through the
// context's AdminMessages; a view only shows what it holds and hands it the controls' values.
// Each page's Update puts its edits into the graph; "&OK" writes them in one save. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "admin/editors/editor_rows.h"
#include "admin/tables/config_graphs.h"
#include "admin/tables/keyed_list.h"

namespace admin {

class TAdminContext;
class TQDXSQLMaster;
class TRegistryData;

// What the view is asked to do: focus a control after a refusal, by the control's name.
class TPagingMsgView {
public:
    virtual ~TPagingMsgView() = default;
    virtual void FocusControl(const std::string& control) = 0;
};

// A contact as the page-group grids show it, with the one extension it is listed under.
struct TPagingContact {
    std::string ContactType, ContactRef, CompanyName, FirstName, LastName, Department, Initials;
    std::string UserField1, UserField2, UserField3, Notes, InfoRef, RegionName;
    std::string Extension, NumberRef;
};

// An entry of the group-contact list: a member as the contacts page edits it. An empty MemberRef
// is a member the search added.
struct TPagingMember {
    std::string MemberRef, NumberRef, Blf = "Y", Number;
    TPagingContact Contact;
};

// A list keyed by the extension (upper-cased, an equal key before the ones there) with the
// number reference as second key, owning its entries.
template <class T> class TPagingList {
public:
    TPagingList() = default;
    ~TPagingList() { Clear(); }
    TPagingList(const TPagingList&) = delete;
    TPagingList& operator=(const TPagingList&) = delete;

    int Count() const { return keys_.Count(); }
    T* Items(int index) const { return static_cast<Entry*>(keys_.GetObject(index))->value.get(); }
    T* Add(const std::string& number, const std::string& numberRef, std::unique_ptr<T> value) {
        T* added = value.get();
        keys_.AddKeyedPair(number, numberRef, new Entry(std::move(value)));
        return added;
    }
    // -1 when no entry has that number reference.
    int IndexOfNumberRef(const std::string& numberRef) const { return keys_.FindBySecondKey(numberRef); }
    void Free(int index) {
        if (index < 0 || index >= Count())
            return;
        std::unique_ptr<Entry> entry(static_cast<Entry*>(keys_.GetObject(index)));
        keys_.DeleteItem(index);
    }
    void Clear() {
        while (Count() > 0)
            Free(0);
    }

private:
    struct Entry : TObject {
        explicit Entry(std::unique_ptr<T> v) : value(std::move(v)) {}
        std::unique_ptr<T> value;
    };
    TCustomSearchList keys_;
};

using TPagingContactList = TPagingList<TPagingContact>;
using TGroupContactList = TPagingList<TPagingMember>;

// The grid columns of the member and search grids; the last two are hidden.
inline const std::vector<std::string> kPagingContactColumns{
    "Extension", "Name",          "Company",          "Department",
    "Region",    "Contact Notes", "ContactUniqueRef", "PhoneUniqueRef"};
std::vector<std::string> PagingContactCells(const TPagingContact& contact);

// The copy of an internal contact listed under one of its numbers.
TPagingContact PagingContactOf(const TContactDetails& contact, const TPhoneDetails& number,
                               const TQDXStaticDetails& graph);

// A value shown as hours, minutes and seconds.
struct TDuration {
    int Hours = 0, Minutes = 0, Seconds = 0;
    static TDuration FromSeconds(int64_t seconds);
    int64_t TotalSeconds() const { return int64_t(Hours) * 3600 + int64_t(Minutes) * 60 + Seconds; }
    bool operator==(const TDuration&) const = default;
};

// The "Configuration" tab.
struct TPagingSettingsFields {
    std::string MaxDismiss;
    std::string NotificationFile; // the file name without folder
    bool OverrideVolume = false;
    int VolumePosition = 0; // 0 to 25; the stored volume is 4 times it
    bool Reminder = false;
    std::string ReminderFile;
    TDuration ReminderInterval;
};

// The "General" page of the "Paging" tab.
struct TPagingTimeoutFields {
    TDuration PageTimeout, CallPageTimeout;
};

struct TPageRequestFields {
    std::string DisplayName, Description;
    bool AutoExpand = false;
};
struct TPageItemFields {
    std::string DisplayName, MessageText;
    int Priority = 1;
    bool AllowFreeFormat = false;
};
struct TPageResponseFields {
    std::string DisplayName, MessageText;
};
struct TPageGroupFields {
    std::string Name, Description;
    int Region = 0; // 0 "None", then the regions in their list's order
};

enum class PagingPage { Configuration, General, Requests, Responses, Groups, GroupContacts };

enum class PagingMark {
    Settings,
    Timeouts,
    RequestOrder,
    Request,
    NewRequest,
    ItemOrder,
    Item,
    ResponseOrder,
    Response,
    NewResponse,
    Group,
    NewGroup,
    GroupContacts,
    Count
};

class TPagingMsg {
public:
    static constexpr int kGroupRefKind = 13, kMemberRefKind = 14, kMessageGroupKind = 39,
                         kMessageItemKind = 40;
    // The setting that names the folder the paging server reads its media from, under
    // "Configuration\Defaults".
    static constexpr const char* kMediaFolderValue = "Server Media Folder";

    explicit TPagingMsg(TAdminContext& context);
    ~TPagingMsg();
    TPagingMsg(const TPagingMsg&) = delete;
    TPagingMsg& operator=(const TPagingMsg&) = delete;

    void SetView(TPagingMsgView* view) { view_ = view; }

    // The opening: false, with the refusal shown and everything freed, when it cannot open.
    bool FormInitialise();
    std::string Caption() const { return caption_; }
    TQDXStaticDetails* Graph() const { return graph_.get(); }

    // "&OK": after the pending-change check, saves when the configuration changed. True when the
    // editor is to close: a failed save shows its text and keeps it open with its changes.
    bool OK();
    // "&Cancel": asks when the configuration changed; true when the editor is to close.
    bool Cancel();

    // The pending-change check; true when the edits may go (the edit marks are then cleared).
    bool CheckAbandonChanges();
    bool Mark(PagingMark mark) const { return marks_[static_cast<size_t>(mark)]; }
    // A control's edit (no mark while the view fills its controls or the editor loads).
    void Edited(PagingMark mark);
    bool ConfigurationChanged() const { return changed_; }

    // The page to show: false when the pending-change check keeps the present one.
    bool ChangePage(PagingPage page);
    PagingPage Page() const { return page_; }

    // ---- Configuration ----
    TPagingSettingsFields Settings;
    // The folder the media files are copied to; empty when the setting is absent.
    std::filesystem::path ServerMediaFolder() const;
    // A file chosen with Browse (empty: cancelled); false when it is refused.
    bool ChooseNotificationFile(const std::string& path);
    bool ChooseReminderFile(const std::string& path);
    // The wave format test of a notification file; true when it may be used.
    static bool CheckWaveFormat(const std::filesystem::path& file);
    bool UpdateSettings();

    // ---- General ----
    TPagingTimeoutFields Timeouts;
    bool UpdateTimeouts();

    // ---- Page requests ----
    TEditorRows& RequestRows() { return requestRows_; }
    TEditorRows& ItemRows() { return itemRows_; }
    TMessageGroups* CurrentRequest() const { return request_; }
    TMessageGroupItems* CurrentItem() const { return item_; }
    TPageRequestFields Request;
    TPageItemFields Item;
    // A click on a row (-1: none); false when the pending-change check kept the previous one.
    bool SelectRequest(int row);
    bool SelectItem(int row);
    bool NewRequest();
    bool UpdateRequest();
    bool DeleteRequest();
    bool AddItem();
    bool ReplaceItem();
    bool DeleteItem();
    // Leaving the request's or the item's "Display Name:" (the description or text filled).
    void RequestNameLeft();
    void ItemNameLeft();
    bool MoveRequest(bool up);
    bool UpdateRequestOrder();
    bool MoveItem(bool up);
    bool UpdateItemOrder();

    // ---- Page responses ----
    TEditorRows& ResponseRows() { return responseRows_; }
    TMessageGroupItems* CurrentResponse() const { return response_; }
    TPageResponseFields Response;
    bool SelectResponse(int row);
    bool NewResponse();
    bool UpdateResponse();
    bool DeleteResponse();
    void ResponseNameLeft();
    bool MoveResponse(bool up);
    bool UpdateResponseOrder();

    // ---- Page groups ----
    TEditorRows& GroupRows() { return groupRows_; }
    TDirectoryGroup* CurrentGroup() const { return group_; }
    // "None", then the names of the regions.
    std::vector<std::string> RegionNames() const;
    TPageGroupFields Group;
    bool SelectGroup(int row);
    // A click on a column header of either page-group list: that list sorted by the column, in
    // any letter case; the column is kept for both lists' later fillings.
    void SortGroupRows(TEditorRows& rows, int column);
    bool NewGroup();
    bool UpdateGroup();
    bool DeleteGroup();

    // ---- Page group contacts ----
    TEditorRows& ContactGroupRows() { return contactGroupRows_; }
    // The group-contact list's entries in its order.
    TEditorRows& MemberRows() { return memberRows_; }
    TDirectoryGroup* CurrentContactGroup() const { return contactGroup_; }
    bool SelectContactGroup(int row);
    TPagingContactList& PagingContacts() { return pagingContacts_; }
    TGroupContactList& GroupContacts() { return groupContacts_; }
    // After the search dialog closed: `added` when it added rows.
    void MembersAdded(bool added);
    void RemoveMembers(std::vector<int> rows);
    void RemoveAllMembers();
    bool UpdateMembers();

private:
    bool refuse();
    bool refuseField(const std::string& text, const std::string& control);
    void focus(const std::string& control);
    void setMark(PagingMark mark, bool on) { marks_[static_cast<size_t>(mark)] = on; }
    void clearMarks() { marks_.fill(false); }
    bool anyMark() const;
    // The row of `object` moved up or down; its list's new order waits under `order`.
    bool moveRow(TEditorRows& rows, const void* object, bool up, PagingMark order);
    // The records of type T take their rows' order as their sequence; `order` is done.
    template <class T> bool renumber(const TEditorRows& rows, PagingMark order);
    std::string newRef(int kind);
    std::string setting(const char* name) const;
    void storeSetting(const char* name, const std::string& value);
    void showPage();
    void showConfiguration();
    void showGeneral();
    bool validateSettings();
    bool copyMedia(const std::filesystem::path& chosen);
    void buildPagingContacts();

    void showRequests();
    void fillRequestRows();
    void showRequest(TMessageGroups* request);
    void fillItemRows();
    void showItem(TMessageGroupItems* item);
    void clearRequest();
    bool validateRequest();
    bool validateItem(bool replace);
    void renumberItems();
    int requestRowCount() const { return requestRows_.Count(); }

    void showResponses();
    void fillResponseRows();
    void showResponse(TMessageGroupItems* response);
    bool validateResponse();

    std::vector<TDirectoryGroup*> pageGroups() const;
    void fillGroupRows(TEditorRows& rows);
    std::string regionRef(int index) const;
    int regionIndex(const std::string& ref) const;
    void showGroups();
    void showGroup(TDirectoryGroup* group);
    bool validateGroup();
    bool groupAllocated(const TDirectoryGroup& group) const;
    void showGroupContacts();
    void populateGroupContacts();
    void fillMemberRows();

    TAdminContext& context_;
    TPagingMsgView* view_ = nullptr;
    std::unique_ptr<TRegistryData> registry_;
    std::unique_ptr<TQDXSQLMaster> master_;
    std::unique_ptr<TQDXStaticDetails> graph_;
    std::string caption_ = "Messaging";
    std::array<bool, static_cast<size_t>(PagingMark::Count)> marks_{};
    bool loading_ = false, changed_ = false;
    PagingPage page_ = PagingPage::Configuration;
    // What the settings showed, so that an Update writes back a value not edited as it was.
    TDuration shownInterval_, shownPageTimeout_, shownCallTimeout_;
    std::filesystem::path chosenNotification_, chosenReminder_;

    TEditorRows requestRows_{{"Page Requests"}}, itemRows_{{"Page Request Items"}};
    TMessageGroups* request_ = nullptr;
    TMessageGroupItems* item_ = nullptr;
    // Items added to the shown request and not yet in it ("TMP" references).
    std::vector<std::unique_ptr<TMessageGroupItems>> newItems_;
    uint64_t tmpCounter_ = 0;

    TEditorRows responseRows_{{"Page Response"}};
    TMessageGroupItems* response_ = nullptr;

    TEditorRows groupRows_{{"Page Group", "Region"}}, contactGroupRows_{{"Page Group", "Region"}};
    TEditorRows memberRows_{kPagingContactColumns};
    TDirectoryGroup* group_ = nullptr;
    TDirectoryGroup* contactGroup_ = nullptr;
    int sortColumn_ = -1;
    TPagingContactList pagingContacts_;
    TGroupContactList groupContacts_;
};

// The page-group contact search's controller: the candidates (paging contacts that are not
// members), the criteria and the result rows; "&Add" moves the chosen rows into the group-contact
// list as new members.
class TPagingSearch {
public:
    TPagingSearch(const TQDXStaticDetails& graph, const TPagingContactList& pagingContacts,
                  TGroupContactList& groupContacts);

    // "Name:", "Extension:", "Department:" and the region (0 "None").
    std::string Name, Extension, Department;
    int Region = 0;
    std::vector<std::string> RegionNames() const;
    // Whether "&Search" may be pressed: a criterion is filled in.
    bool CanSearch() const;

    TEditorRows& ResultRows() { return resultRows_; }
    void Search();
    void Clear();
    // Adds the result rows to the group-contact list as new members (BLF "Y").
    void Add(const std::vector<int>& rows);
    bool ContactsAdded() const { return added_; }

private:
    bool matches(const TContactDetails& contact) const;

    const TQDXStaticDetails& graph_;
    TGroupContactList& groupContacts_;
    std::vector<TPagingContact> candidates_;
    std::vector<const TPagingContact*> results_;
    TEditorRows resultRows_{kPagingContactColumns};
    bool added_ = false;
};

inline constexpr const char* kPagingAbandonQuestion =
    "The current page details have been changed.\n\rDo you want to abandon changes?";
inline constexpr const char* kPagingMediaFolderMissing =
    "No server media folder is configured (\"Server Media Folder\" under \"Configuration\\Defaults\").";

} // namespace admin
