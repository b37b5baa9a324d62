// The "Paging" tab's list pages: page requests with their items, page responses, page groups and
// their members; and the page-group contact search.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/editor_row_lists.h"
#include "admin/master/sql_master.h"
#include "admin/paging/paging_messages.h"
#include "admin/queues/acd_editor.h"
#include "platform/text.h"

namespace admin {

namespace {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;
using row_lists::ExchangeRows;
using row_lists::ObjectAt;
using row_lists::RemovalOrder;

std::string cut(const std::string& text, size_t length) {
    return text.substr(0, std::min(text.size(), length));
}

bool hasQuote(const std::string& text) {
    return text.find('\'') != std::string::npos || text.find('"') != std::string::npos;
}

// A row other than `skip` whose caption equals `text`, both trimmed, in any letter case.
bool captionExists(const TEditorRows& rows, int skip, const std::string& text) {
    for (int i = 0; i < rows.Count(); ++i)
        if (i != skip && platform::equalsIgnoreCase(trimmed(rows.CellText(i, 0)), trimmed(text)))
            return true;
    return false;
}

template <class T> void numberRows(const TEditorRows& rows) {
    for (int i = 0; i < rows.Count(); ++i)
        static_cast<T*>(rows.Object(i))->DisplaySeq = i + 1;
}

} // namespace

bool TPagingMsg::moveRow(TEditorRows& rows, const void* object, bool up, PagingMark order) {
    if (!ExchangeRows(rows, object, up))
        return false;
    setMark(order, true);
    return true;
}

template <class T> bool TPagingMsg::renumber(const TEditorRows& rows, PagingMark order) {
    numberRows<T>(rows);
    setMark(order, false);
    changed_ = true;
    return true;
}

// ---- page requests ----

void TPagingMsg::fillRequestRows() {
    requestRows_.Clear();
    const TMessageGroupsList& groups = graph_->MessageGroups;
    for (int n = 1; n <= groups.Count(); ++n)
        if (TMessageGroups* g = groups.FindBySequence(n, "REQ"))
            requestRows_.Add({trimmed(g->DisplayName)}, g);
}

void TPagingMsg::showRequests() {
    fillRequestRows();
    showRequest(ObjectAt<TMessageGroups>(requestRows_, 0));
}

void TPagingMsg::clearRequest() {
    request_ = nullptr;
    Request = TPageRequestFields();
    newItems_.clear();
    itemRows_.Clear();
    showItem(nullptr);
}

void TPagingMsg::showRequest(TMessageGroups* request) {
    clearRequest();
    request_ = request;
    if (request == nullptr)
        return;
    Request.DisplayName = trimmed(request->DisplayName);
    Request.Description = trimmed(request->MessageDescription);
    Request.AutoExpand = StrToBoolean(request->DisplayAutoOpen);
    fillItemRows();
    showItem(ObjectAt<TMessageGroupItems>(itemRows_, 0));
}

void TPagingMsg::fillItemRows() {
    itemRows_.Clear();
    const TMessageGroupItemList& items = request_->Items;
    for (int n = 1; n <= items.Count(); ++n)
        if (TMessageGroupItems* i = items.FindBySequence(n))
            itemRows_.Add({trimmed(i->DisplayName)}, i);
}

void TPagingMsg::showItem(TMessageGroupItems* item) {
    item_ = item;
    Item = TPageItemFields();
    if (item == nullptr)
        return;
    Item.DisplayName = trimmed(item->DisplayName);
    Item.MessageText = trimmed(item->DefaultContent);
    Item.AllowFreeFormat = StrToBoolean(item->AllowFFT);
    Item.Priority = item->MessagePriority;
}

bool TPagingMsg::SelectRequest(int row) {
    auto* request = ObjectAt<TMessageGroups>(requestRows_, row);
    if (request != nullptr && request == request_)
        return true;
    if ((Mark(PagingMark::Request) || Mark(PagingMark::Item) || Mark(PagingMark::ItemOrder)) &&
        !askYes(kPagingAbandonQuestion))
        return false;
    const bool order = Mark(PagingMark::RequestOrder);
    loading_ = true;
    showRequest(request);
    loading_ = false;
    clearMarks();
    setMark(PagingMark::RequestOrder, order);
    focus("txtPageRequestDisplayName");
    return true;
}

bool TPagingMsg::SelectItem(int row) {
    auto* item = ObjectAt<TMessageGroupItems>(itemRows_, row);
    if (item != nullptr && item == item_)
        return true;
    if (Mark(PagingMark::Item) && !askYes(kPagingAbandonQuestion))
        return false;
    loading_ = true;
    showItem(item);
    loading_ = false;
    setMark(PagingMark::Item, false);
    focus("txtPageRequestItemDisplayName");
    return true;
}

bool TPagingMsg::NewRequest() {
    if (!CheckAbandonChanges())
        return false;
    loading_ = true;
    clearRequest();
    loading_ = false;
    setMark(PagingMark::NewRequest, true);
    focus("txtPageRequestDisplayName");
    return true;
}

void TPagingMsg::RequestNameLeft() {
    if (trimmed(Request.Description).empty())
        Request.Description = cut(trimmed(Request.DisplayName), 50);
}

void TPagingMsg::ItemNameLeft() {
    if (trimmed(Item.MessageText).empty() && !Item.AllowFreeFormat)
        Item.MessageText = cut(trimmed(Item.DisplayName), 200);
}

bool TPagingMsg::validateRequest() {
    if (trimmed(Request.DisplayName).empty())
        return refuseField("Page Request Display Name cannot be blank.\n\rPlease enter valid Display Name.",
                           "txtPageRequestDisplayName");
    if (captionExists(requestRows_, request_ ? requestRows_.RowOf(request_) : -1, Request.DisplayName))
        return refuseField("Page Request Display Name already exists.", "txtPageRequestDisplayName");
    if (trimmed(Request.Description).empty() && !Item.AllowFreeFormat)
        Request.Description = cut(trimmed(Request.DisplayName), 50);
    return true;
}

bool TPagingMsg::UpdateRequest() {
    if (!validateRequest())
        return false;
    const bool isNew = request_ == nullptr;
    // Every reference is had before anything changes, so a refusal leaves the request as it was.
    std::string groupRef = isNew ? newRef(kMessageGroupKind) : request_->GroupRef;
    if (groupRef.empty())
        return false;
    std::vector<std::string> itemRefs;
    for (int i = 0; i < itemRows_.Count(); ++i)
        if (static_cast<TMessageGroupItems*>(itemRows_.Object(i))->ItemRef.rfind("TMP", 0) == 0) {
            itemRefs.push_back(newRef(kMessageItemKind));
            if (itemRefs.back().empty())
                return false;
        }
    std::unique_ptr<TMessageGroups> made;
    TMessageGroups* request = request_;
    if (isNew) {
        made = std::make_unique<TMessageGroups>();
        made->GroupRef = groupRef;
        made->DisplaySeq = requestRows_.Count() + 1;
        request = made.get();
    }
    request->MessageDescription = trimmed(Request.Description);
    request->DisplayName = trimmed(Request.DisplayName);
    request->MessageCategory = "PAGE";
    request->MessageType = "REQ";
    request->MessageTimeout = -1;
    request->DisplayAutoOpen = BoolToYN(Request.AutoExpand);
    size_t next = 0;
    for (int i = 0; i < itemRows_.Count(); ++i) {
        auto* item = static_cast<TMessageGroupItems*>(itemRows_.Object(i));
        if (item->ItemRef.rfind("TMP", 0) != 0)
            continue;
        auto owned =
            std::find_if(newItems_.begin(), newItems_.end(), [&](const auto& p) { return p.get() == item; });
        item->GroupRef = groupRef;
        item->ItemRef = itemRefs[next++];
        if (owned != newItems_.end()) {
            request->Items.Add(item->ItemRef, std::move(*owned));
            newItems_.erase(owned);
        }
    }
    if (isNew) {
        graph_->MessageGroups.Add(groupRef, std::move(made));
        requestRows_.Add({request->DisplayName}, request);
        request_ = request;
    } else {
        requestRows_.SetCell(requestRows_.RowOf(request), 0, request->DisplayName);
    }
    setMark(PagingMark::NewRequest, false);
    setMark(PagingMark::Item, false);
    setMark(PagingMark::Request, false);
    changed_ = true;
    return true;
}

bool TPagingMsg::DeleteRequest() {
    if (request_ == nullptr || !askYes("Are you sure you want to delete the selected Page Request?"))
        return false;
    TMessageGroupsList& groups = graph_->MessageGroups;
    const int index = groups.Find(request_->GroupRef);
    const int32_t sequence = request_->DisplaySeq;
    requestRows_.Remove(requestRows_.RowOf(request_));
    request_ = nullptr;
    if (index >= 0) {
        if (groups.AckGroup == groups.Items(index))
            groups.AckGroup = nullptr;
        groups.Free(index);
    }
    groups.RenumberFrom(sequence, "REQ");
    loading_ = true;
    showRequests();
    loading_ = false;
    for (PagingMark m : {PagingMark::Request, PagingMark::Item, PagingMark::NewRequest})
        setMark(m, false);
    changed_ = true;
    return true;
}

bool TPagingMsg::validateItem(bool replace) {
    if (trimmed(Item.DisplayName).empty())
        return refuseField("Page Request Display Name cannot be blank.\n\rPlease enter valid Display Name.",
                           "txtPageRequestItemDisplayName");
    if (captionExists(itemRows_, replace ? itemRows_.RowOf(item_) : -1, Item.DisplayName))
        return refuseField("Page Request Item Display Name already exists.", "txtPageRequestItemDisplayName");
    if (trimmed(Item.MessageText).empty())
        Item.MessageText = cut(trimmed(Item.DisplayName), 200);
    return true;
}

bool TPagingMsg::AddItem() {
    if (!validateItem(false))
        return false;
    auto item = std::make_unique<TMessageGroupItems>();
    item->GroupRef = request_ ? request_->GroupRef : std::string();
    // A counter, not the clock: two items added within the same tick keep their own keys.
    item->ItemRef = "TMP" + std::to_string(++tmpCounter_);
    item->DisplaySeq = itemRows_.Count() + 1;
    item->MessagePriority = Item.Priority;
    item->DisplayName = trimmed(Item.DisplayName);
    item->DefaultContent = trimmed(Item.MessageText);
    item->AllowFFT = BoolToYN(Item.AllowFreeFormat);
    item_ = item.get();
    itemRows_.Add({item->DisplayName}, item.get());
    newItems_.push_back(std::move(item));
    setMark(PagingMark::Item, false);
    setMark(PagingMark::Request, true);
    return true;
}

bool TPagingMsg::ReplaceItem() {
    if (item_ == nullptr || !validateItem(true))
        return false;
    item_->MessagePriority = Item.Priority;
    item_->DisplayName = trimmed(Item.DisplayName);
    item_->DefaultContent = trimmed(Item.MessageText);
    item_->AllowFFT = BoolToYN(Item.AllowFreeFormat);
    itemRows_.SetCell(itemRows_.RowOf(item_), 0, item_->DisplayName);
    setMark(PagingMark::Item, false);
    setMark(PagingMark::Request, true);
    return true;
}

bool TPagingMsg::DeleteItem() {
    if (item_ == nullptr || !askYes("Are you sure you want to delete the selected Page Request Item?"))
        return false;
    TMessageGroupItems* item = item_;
    itemRows_.Remove(itemRows_.RowOf(item));
    item_ = nullptr;
    const int index = request_ ? request_->Items.Find(item->ItemRef) : -1;
    if (index >= 0 && request_->Items.Items(index) == item)
        request_->Items.Free(index);
    else
        newItems_.erase(std::remove_if(newItems_.begin(), newItems_.end(),
                                       [item](const auto& p) { return p.get() == item; }),
                        newItems_.end());
    if (!Mark(PagingMark::ItemOrder))
        numberRows<TMessageGroupItems>(itemRows_);
    loading_ = true;
    showItem(ObjectAt<TMessageGroupItems>(itemRows_, 0));
    loading_ = false;
    changed_ = true;
    return true;
}

bool TPagingMsg::MoveRequest(bool up) {
    return moveRow(requestRows_, request_, up, PagingMark::RequestOrder);
}

bool TPagingMsg::UpdateRequestOrder() {
    return renumber<TMessageGroups>(requestRows_, PagingMark::RequestOrder);
}

bool TPagingMsg::MoveItem(bool up) {
    return moveRow(itemRows_, item_, up, PagingMark::ItemOrder);
}

bool TPagingMsg::UpdateItemOrder() {
    return renumber<TMessageGroupItems>(itemRows_, PagingMark::ItemOrder);
}

// ---- page responses ----

void TPagingMsg::fillResponseRows() {
    responseRows_.Clear();
    const TMessageGroups* ack = graph_->MessageGroups.AckGroup;
    if (ack == nullptr)
        return;
    for (int n = 1; n <= ack->Items.Count(); ++n)
        if (TMessageGroupItems* i = ack->Items.FindBySequence(n))
            responseRows_.Add({trimmed(i->DisplayName)}, i);
}

void TPagingMsg::showResponses() {
    fillResponseRows();
    showResponse(ObjectAt<TMessageGroupItems>(responseRows_, 0));
}

void TPagingMsg::showResponse(TMessageGroupItems* response) {
    response_ = response;
    Response = TPageResponseFields();
    if (response == nullptr)
        return;
    Response.DisplayName = response->DisplayName;
    Response.MessageText = response->DefaultContent;
}

bool TPagingMsg::SelectResponse(int row) {
    auto* response = ObjectAt<TMessageGroupItems>(responseRows_, row);
    if (response != nullptr && response == response_)
        return true;
    if (Mark(PagingMark::Response) && !askYes(kPagingAbandonQuestion))
        return false;
    loading_ = true;
    showResponse(response);
    loading_ = false;
    clearMarks();
    focus("txtPageResponseDisplayName");
    return true;
}

bool TPagingMsg::NewResponse() {
    if (!CheckAbandonChanges())
        return false;
    response_ = nullptr;
    Response = TPageResponseFields();
    setMark(PagingMark::NewResponse, true);
    setMark(PagingMark::Response, false);
    focus("txtPageResponseDisplayName");
    return true;
}

void TPagingMsg::ResponseNameLeft() {
    if (trimmed(Response.MessageText).empty())
        Response.MessageText = cut(trimmed(Response.DisplayName), 50);
}

bool TPagingMsg::validateResponse() {
    if (trimmed(Response.DisplayName).empty())
        return refuseField("Page Response Display Name cannot be blank.\n\rPlease enter valid Display Name.",
                           "txtPageResponseDisplayName");
    if (captionExists(responseRows_, response_ ? responseRows_.RowOf(response_) : -1, Response.DisplayName))
        return refuseField("Page Response Display Name already exists.", "txtPageResponseDisplayName");
    if (trimmed(Response.MessageText).empty())
        Response.MessageText = cut(trimmed(Response.DisplayName), 50);
    return true;
}

bool TPagingMsg::UpdateResponse() {
    TMessageGroups* ack = graph_->MessageGroups.AckGroup;
    if (ack == nullptr || !validateResponse())
        return false;
    TMessageGroupItems* response = response_;
    if (response == nullptr) {
        const std::string ref = newRef(kMessageItemKind);
        if (ref.empty())
            return false;
        auto made = std::make_unique<TMessageGroupItems>();
        made->ItemRef = ref;
        made->GroupRef = ack->GroupRef;
        made->DisplaySeq = responseRows_.Count() + 1;
        response = ack->Items.Add(ref, std::move(made));
        responseRows_.Add({""}, response);
        response_ = response;
    }
    response->DisplayName = trimmed(Response.DisplayName);
    response->DefaultContent = trimmed(Response.MessageText);
    response->AllowFFT = "N";
    response->MessagePriority = 1;
    responseRows_.SetCell(responseRows_.RowOf(response), 0, response->DisplayName);
    clearMarks();
    changed_ = true;
    return true;
}

bool TPagingMsg::DeleteResponse() {
    TMessageGroups* ack = graph_->MessageGroups.AckGroup;
    if (ack == nullptr || response_ == nullptr ||
        !askYes("Are you sure you want to delete the selected Page Response?"))
        return false;
    const int index = ack->Items.Find(response_->ItemRef);
    const int32_t sequence = response_->DisplaySeq;
    responseRows_.Remove(responseRows_.RowOf(response_));
    response_ = nullptr;
    ack->Items.Free(index);
    ack->Items.RenumberFrom(sequence);
    loading_ = true;
    showResponses();
    loading_ = false;
    changed_ = true;
    return true;
}

bool TPagingMsg::MoveResponse(bool up) {
    return moveRow(responseRows_, response_, up, PagingMark::ResponseOrder);
}

bool TPagingMsg::UpdateResponseOrder() {
    return renumber<TMessageGroupItems>(responseRows_, PagingMark::ResponseOrder);
}

// ---- page groups ----

std::vector<TDirectoryGroup*> TPagingMsg::pageGroups() const {
    std::vector<TDirectoryGroup*> out;
    for (const auto& g : graph_->DirectoryGroups)
        if (g->GroupType == "PAGE")
            out.push_back(g.get());
    return out;
}

std::vector<std::string> TPagingMsg::RegionNames() const {
    std::vector<std::string> out{"None"};
    const TDirectoryRegionsList& regions = graph_->DirectoryDetails.Regions;
    for (int i = 0; i < regions.Count(); ++i)
        out.push_back(trimmed(regions.Items(i)->RegionName));
    return out;
}

std::string TPagingMsg::regionRef(int index) const {
    const TDirectoryRegionsList& regions = graph_->DirectoryDetails.Regions;
    return index >= 1 && index <= regions.Count() ? trimmed(regions.Items(index - 1)->RegionRef)
                                                  : std::string();
}

int TPagingMsg::regionIndex(const std::string& ref) const {
    const TDirectoryRegionsList& regions = graph_->DirectoryDetails.Regions;
    for (int i = 0; i < regions.Count(); ++i)
        if (!trimmed(ref).empty() && trimmed(regions.Items(i)->RegionRef) == trimmed(ref))
            return i + 1;
    return 0;
}

void TPagingMsg::fillGroupRows(TEditorRows& rows) {
    rows.Clear();
    for (TDirectoryGroup* g : pageGroups())
        rows.Add({g->GroupName, RegionNames()[static_cast<size_t>(regionIndex(g->Location))]}, g);
    if (sortColumn_ >= 0)
        SortGroupRows(rows, sortColumn_);
}

void TPagingMsg::SortGroupRows(TEditorRows& rows, int column) {
    if (column < 0 || column >= rows.ColumnCount())
        return;
    sortColumn_ = column;
    const auto c = static_cast<size_t>(column);
    row_lists::ReorderRows(rows, [c](row_lists::RowCopies& all) {
        std::stable_sort(all.begin(), all.end(), [c](const auto& a, const auto& b) {
            return platform::upperCase(a.first[c]) < platform::upperCase(b.first[c]);
        });
    });
}

void TPagingMsg::showGroups() {
    fillGroupRows(groupRows_);
    showGroup(ObjectAt<TDirectoryGroup>(groupRows_, 0));
}

void TPagingMsg::showGroup(TDirectoryGroup* group) {
    group_ = group;
    Group = TPageGroupFields();
    if (group == nullptr)
        return;
    Group.Name = group->GroupName;
    Group.Description = group->GroupDescription;
    Group.Region = regionIndex(group->Location);
    focus("txtPageGroup");
}

bool TPagingMsg::SelectGroup(int row) {
    auto* group = ObjectAt<TDirectoryGroup>(groupRows_, row);
    if (group != nullptr && group == group_)
        return true;
    if (!CheckAbandonChanges())
        return false;
    loading_ = true;
    showGroup(group);
    loading_ = false;
    clearMarks();
    return true;
}

bool TPagingMsg::NewGroup() {
    if (!CheckAbandonChanges())
        return false;
    group_ = nullptr;
    Group = TPageGroupFields();
    setMark(PagingMark::NewGroup, true);
    focus("txtPageGroup");
    return true;
}

bool TPagingMsg::validateGroup() {
    const std::string name = trimmed(Group.Name), description = trimmed(Group.Description);
    if (name.empty())
        return refuseField("You must enter a name for this page group.", "txtPageGroup");
    if (captionExists(groupRows_, group_ ? groupRows_.RowOf(group_) : -1, name))
        return refuseField("This page group name already exists.", "txtPageGroup");
    if (description.empty())
        return refuseField("You must enter a description for this page group.", "txtPageGroupDescription");
    if (hasQuote(name))
        return refuseField("(') and (\") are not allowed in page group Name.", "txtPageGroup");
    if (hasQuote(description))
        return refuseField("(') and (\") are not allowed in page group Description",
                           "txtPageGroupDescription");
    return true;
}

bool TPagingMsg::UpdateGroup() {
    if (!validateGroup())
        return false;
    TDirectoryGroup* group = group_;
    if (group == nullptr) {
        const std::string ref = newRef(kGroupRefKind);
        if (ref.empty())
            return false;
        auto made = std::make_unique<TDirectoryGroup>();
        made->GroupRef = ref;
        group = graph_->DirectoryGroups.Add(std::move(made));
        groupRows_.Add({"", ""}, group);
        group_ = group;
    }
    group->GroupName = trimmed(Group.Name);
    group->GroupDescription = trimmed(Group.Description);
    group->GroupType = "PAGE";
    group->Location = regionRef(Group.Region);
    row_lists::SetCells(groupRows_, groupRows_.RowOf(group),
                        {group->GroupName, RegionNames()[static_cast<size_t>(regionIndex(group->Location))]});
    clearMarks();
    changed_ = true;
    return true;
}

bool TPagingMsg::groupAllocated(const TDirectoryGroup& group) const {
    for (const TGroupAllocationsList* list :
         {&graph_->DirectoryGroups.ConsoleAllocations, &graph_->DirectoryGroups.RouteAllocations})
        for (const auto& a : *list)
            if (a->Group == &group)
                return true;
    return false;
}

bool TPagingMsg::DeleteGroup() {
    if (group_ == nullptr || !askYes("Are you sure you want to delete the selected Page Group?"))
        return false;
    if (groupAllocated(*group_)) {
        inform("This page group is currently allocated to system users.\n\rPlease remove page allocations "
               "before deleting this group.");
        return false;
    }
    TDirectoryGroupList& groups = graph_->DirectoryGroups;
    groupRows_.Remove(groupRows_.RowOf(group_));
    const int index = groups.IndexOfRef(group_->GroupRef);
    if (contactGroup_ == group_)
        contactGroup_ = nullptr;
    group_ = nullptr;
    if (index >= 0)
        groups.Delete(index);
    loading_ = true;
    showGroup(ObjectAt<TDirectoryGroup>(groupRows_, 0));
    loading_ = false;
    setMark(PagingMark::Group, false);
    setMark(PagingMark::NewGroup, false);
    changed_ = true;
    return true;
}

// ---- page group contacts ----

void TPagingMsg::showGroupContacts() {
    fillGroupRows(contactGroupRows_);
    contactGroup_ = nullptr;
    groupContacts_.Clear();
    memberRows_.Clear();
    if (auto* first = ObjectAt<TDirectoryGroup>(contactGroupRows_, 0)) {
        contactGroup_ = first;
        populateGroupContacts();
    }
}

bool TPagingMsg::SelectContactGroup(int row) {
    auto* group = ObjectAt<TDirectoryGroup>(contactGroupRows_, row);
    if (group != nullptr && group == contactGroup_)
        return true;
    if (!CheckAbandonChanges())
        return false;
    contactGroup_ = group;
    populateGroupContacts();
    return true;
}

void TPagingMsg::populateGroupContacts() {
    groupContacts_.Clear();
    if (contactGroup_ != nullptr)
        for (const auto& member : contactGroup_->Numbers) {
            auto entry = std::make_unique<TPagingMember>();
            entry->MemberRef = member->EntryRef;
            entry->NumberRef = member->NumberRef;
            entry->Blf = member->Blf;
            entry->Number = member->DeviceNumber;
            if (member->Contact != nullptr) {
                TPhoneDetails number;
                number.NumberRef = member->NumberRef;
                number.DeviceNumber = member->DeviceNumber;
                entry->Contact = PagingContactOf(*member->Contact, number, *graph_);
            } else {
                entry->Contact.Extension = member->DeviceNumber;
                entry->Contact.NumberRef = member->NumberRef;
            }
            // The keys are read through a plain pointer: the order in which a call's arguments
            // are evaluated is the compiler's, and the move may come first.
            const TPagingMember* keys = entry.get();
            groupContacts_.Add(keys->Number, keys->NumberRef, std::move(entry));
        }
    fillMemberRows();
}

void TPagingMsg::fillMemberRows() {
    memberRows_.Clear();
    for (int i = 0; i < groupContacts_.Count(); ++i)
        memberRows_.Add(PagingContactCells(groupContacts_.Items(i)->Contact), groupContacts_.Items(i));
}

void TPagingMsg::MembersAdded(bool added) {
    if (added)
        Edited(PagingMark::GroupContacts);
    fillMemberRows();
}

void TPagingMsg::RemoveMembers(std::vector<int> rows) {
    for (int row : RemovalOrder(std::move(rows)))
        groupContacts_.Free(row);
    fillMemberRows();
    Edited(PagingMark::GroupContacts);
}

void TPagingMsg::RemoveAllMembers() {
    groupContacts_.Clear();
    fillMemberRows();
    Edited(PagingMark::GroupContacts);
}

bool TPagingMsg::UpdateMembers() {
    if (contactGroup_ == nullptr)
        return false;
    if (groupContacts_.Count() == 0)
        return refuseField("You must specify at least one device for this page group.", "UsedDevicesGrid");
    std::vector<std::string> refs;
    for (int i = 0; i < groupContacts_.Count(); ++i) {
        const std::string& ref = groupContacts_.Items(i)->MemberRef;
        refs.push_back(trimmed(ref).empty() ? newRef(kMemberRefKind) : ref);
        if (trimmed(refs.back()).empty())
            return false;
    }
    contactGroup_->Numbers.Clear();
    for (int i = 0; i < groupContacts_.Count(); ++i) {
        TPagingMember& entry = *groupContacts_.Items(i);
        entry.MemberRef = refs[static_cast<size_t>(i)];
        auto member = std::make_unique<TDirectoryGroupNumber>();
        member->EntryRef = entry.MemberRef;
        // A stored member keeps its busy-lamp flag; the search gives new ones "Y".
        member->Blf = entry.Blf == "N" ? "N" : "Y";
        member->Contact = graph_->InternalContacts.ByKey(entry.Contact.ContactRef);
        member->NumberRef = entry.NumberRef;
        member->TrimmedNumberRef = trimmed(entry.NumberRef);
        member->DeviceNumber = entry.Number;
        contactGroup_->Numbers.Add(std::move(member));
    }
    clearMarks();
    changed_ = true;
    return true;
}

// ---- the contact search ----

TPagingSearch::TPagingSearch(const TQDXStaticDetails& graph, const TPagingContactList& pagingContacts,
                             TGroupContactList& groupContacts)
    : graph_(graph), groupContacts_(groupContacts) {
    for (int i = 0; i < pagingContacts.Count(); ++i) {
        const TPagingContact& c = *pagingContacts.Items(i);
        if (groupContacts.IndexOfNumberRef(c.NumberRef) >= 0 || c.Extension.empty())
            continue;
        candidates_.push_back(c);
    }
    for (const TPagingContact& c : candidates_)
        results_.push_back(&c);
    for (const TPagingContact* c : results_)
        resultRows_.Add(PagingContactCells(*c), const_cast<TPagingContact*>(c));
}

std::vector<std::string> TPagingSearch::RegionNames() const {
    std::vector<std::string> out{"None"};
    const TDirectoryRegionsList& regions = graph_.DirectoryDetails.Regions;
    for (int i = 0; i < regions.Count(); ++i)
        out.push_back(trimmed(regions.Items(i)->RegionName));
    return out;
}

bool TPagingSearch::CanSearch() const {
    return Region > 0 || !trimmed(Name).empty() || !trimmed(Extension).empty() ||
           !trimmed(Department).empty();
}

bool TPagingSearch::matches(const TContactDetails& contact) const {
    const auto contains = [](const std::string& value, const std::string& text) {
        return platform::containsUpperCased(value, platform::upperCase(text));
    };
    const auto item = [&](const char* name) {
        return contact.Items.GetItemValue(contact.ContactRef, name, graph_.ContactProperties);
    };
    const auto anyOf = [&](const TQDXContactItemsList& list, const std::string& text) {
        for (const auto& i : list)
            if (contains(i->PropertyData, text))
                return true;
        return false;
    };
    const std::string name = trimmed(Name), extension = trimmed(Extension), department = trimmed(Department);
    if (!name.empty() && !contains(item("FIRST_NAME"), name) && !contains(item("LAST_NAME"), name) &&
        !anyOf(contact.AlternateFirstNames, name) && !anyOf(contact.AlternateLastNames, name))
        return false;
    if (!extension.empty() && !contains(contact.Phones.ReturnNumberFromType("INTNL"), extension))
        return false;
    if (!department.empty() && !contains(item("DEPARTMENT"), department))
        return false;
    const TDirectoryRegionsList& regions = graph_.DirectoryDetails.Regions;
    if (Region > 0 && Region <= regions.Count() &&
        !contains(item("REGION_REF"), trimmed(regions.Items(Region - 1)->RegionRef)))
        return false;
    return true;
}

void TPagingSearch::Search() {
    results_.clear();
    for (const TPagingContact& c : candidates_) {
        const TContactDetails* contact = graph_.InternalContacts.ByKey(c.ContactRef);
        if (contact != nullptr && matches(*contact))
            results_.push_back(&c);
    }
    resultRows_.Clear();
    for (const TPagingContact* c : results_)
        resultRows_.Add(PagingContactCells(*c), const_cast<TPagingContact*>(c));
}

void TPagingSearch::Clear() {
    Name.clear();
    Extension.clear();
    Department.clear();
    Region = 0;
    Search();
}

void TPagingSearch::Add(const std::vector<int>& rows) {
    for (int row : RemovalOrder(rows)) {
        if (row < 0 || row >= resultRows_.Count())
            continue;
        const auto* c = static_cast<const TPagingContact*>(resultRows_.Object(row));
        auto member = std::make_unique<TPagingMember>();
        member->Blf = "Y";
        member->Contact = *c;
        member->Number = c->Extension;
        member->NumberRef = c->NumberRef;
        const TPagingMember* keys = member.get(); // not through `member`, which the call may move first
        groupContacts_.Add(keys->Number, keys->NumberRef, std::move(member));
        resultRows_.Remove(row);
    }
    added_ = true;
}

} // namespace admin
