// The finders of the filters, breaks, overflows, in-queue messages, reason codes, completion
// groups and templates, the queue and user list finders that look into the filters, and the
// number lists' finders.
#include <string>
#include <utility>

#include "admin/base/gen_proc.h"
#include "admin/tables/config_graphs.h"
#include "platform/text.h"

namespace admin {

namespace {

// The first entry of a plain list whose trimmed field equals the trimmed argument exactly.
template <class L, class F> auto firstWithTrimmed(const L& list, std::string_view wanted, F field) {
    // A blank argument trims to nothing and so finds the first item whose field is blank. The
    // comparison is case-sensitive: " AB " finds "AB", not "ab".
    const std::string_view w = TrimText(wanted);
    for (const auto& item : list)
        if (TrimText(field(*item)) == w)
            return item.get();
    // The return type is deduced, so the null must have the same pointer type as item.get(); a
    // bare nullptr would not compile beside it.
    return static_cast<decltype(list.begin()->get())>(nullptr);
}

// The first object of a keyed list for which `test` holds.
template <class T, class P> T* firstWhere(const TOwningKeyedList<T>& list, P test) {
    // The scan goes by index, so of several objects that pass the test the lowest index wins.
    for (int i = 0; i < list.Count(); ++i)
        if (test(*list.Items(i)))
            return list.Items(i);
    return nullptr;
}

// Decodes both moments and leaves the time of day out: 09:00 and 17:30 of one day are the same
// date, 23:59 and 00:01 the next day are not.
bool sameDate(platform::TDateTime a, platform::TDateTime b) {
    const platform::DateTimeParts x = platform::decodeDateTime(a);
    const platform::DateTimeParts y = platform::decodeDateTime(b);
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

// Calls `visit` with each filter of the owners that `take` accepts until it answers an item.
template <class Owners, class Take, class Visit>
TQDXQueueFilterItem* firstFilterItem(const Owners& owners, Take take, Visit visit) {
    // Owners are asked in list order, then the filters of each one in theirs. The first item that
    // `visit` answers ends both loops, so later duplicates are not reached and `visit` is not
    // called again.
    for (const auto& owner : owners) {
        if (!take(*owner))
            continue;
        // An accepted owner must have its Filters list, as it is dereferenced without a test.
        for (const auto& filter : *owner->Filters)
            if (TQDXQueueFilterItem* item = visit(*filter))
                return item;
    }
    return nullptr;
}

bool isCallQueue(const TQDXQueueDetails& q) {
    return TrimText(q.QueueType) == "CALLQ";
}

} // namespace

// ---- Filters ----

TQDXQueueFilter* FindQueueFilterByType(const TQDXQueueFiltersList& filters, std::string_view filterType) {
    // Where several filters share a type, the first in the list answers; DeleteQueueFilterByType
    // relies on the same choice.
    return firstWithTrimmed(filters, filterType,
                            [](const TQDXQueueFilter& f) -> const std::string& { return f.FilterType; });
}

TQDXQueueFilter* FindQueueFilterByRef(const TQDXQueueFiltersList& filters, std::string_view filterRef) {
    return firstWithTrimmed(filters, filterRef,
                            [](const TQDXQueueFilter& f) -> const std::string& { return f.FilterRef; });
}

// Looks the filter up first and then searches for that very object, because Delete takes an index.
// At most one filter goes: a second one of the same type stays for another call. An unknown type
// leaves the list as it was.
void DeleteQueueFilterByType(TQDXQueueFiltersList& filters, std::string_view filterType) {
    const TQDXQueueFilter* found = FindQueueFilterByType(filters, filterType);
    for (int i = 0; found != nullptr && i < filters.Count(); ++i)
        if (filters.Items(i) == found) {
            // Returns at once, since the index and `found` no longer describe the list after the
            // deletion.
            filters.Delete(i);
            return;
        }
}

TQDXQueueFilterItem* FindFilterItemByData(const TQDXFilterItemsList& items, std::string_view data) {
    return firstWithTrimmed(items, data,
                            [](const TQDXQueueFilterItem& i) -> const std::string& { return i.FilterData; });
}

TQDXQueueFilterItem* FindFilterItemByRouteTag(const TQDXFilterItemsList& items, std::string_view routeTag) {
    return firstWithTrimmed(items, routeTag,
                            [](const TQDXQueueFilterItem& i) -> const std::string& { return i.RouteTag; });
}

TQDXQueueFilterItem* FindFilterItemByRef(const TQDXFilterItemsList& items, std::string_view itemRef) {
    return firstWithTrimmed(items, itemRef,
                            [](const TQDXQueueFilterItem& i) -> const std::string& { return i.ItemRef; });
}

TQDXQueueFilterItem* FindFilterItemByContent(const TQDXFilterItemsList& items, std::string_view content) {
    return firstWithTrimmed(items, content,
                            [](const TQDXQueueFilterItem& i) -> const std::string& { return i.DataContent; });
}

// Answers another item with the same data and content, or nullptr. The item's own reference is
// passed in so that an item being edited does not clash with itself: if item 12 holds "Dept" and
// "Sales", checking that pair for item 12 finds nothing, while checking it for item 13 answers
// item 12. Types other than LABEL are not checked.
TQDXQueueFilterItem* CheckDuplicateFilterItem(const TQDXFilterItemsList& items, std::string_view filterData,
                                              std::string_view dataContent, std::string_view itemRef,
                                              std::string_view filterType, std::string& Message) {
    // Cleared before the early return, so a text from an earlier check cannot outlast a check that
    // finds nothing.
    Message.clear();
    if (filterType != "LABEL")
        return nullptr;
    for (const auto& item : items) {
        // An item is passed over unless data and content both match and the reference differs.
        if (TrimText(item->FilterData) != TrimText(filterData) ||
            TrimText(item->DataContent) != TrimText(dataContent) ||
            TrimText(item->ItemRef) == TrimText(itemRef))
            continue;
        Message = "Filter already exists.\n\rPlease enter a different data label or data content.";
        return item.get();
    }
    return nullptr;
}

// Looks through the queues of every type and compares the filter type as stored, without the
// trimming that the finders here do.
bool TQDXQueueList::FilterAlreadyUsed(std::string_view filterType) const {
    for (const auto& queue : *this)
        for (const auto& filter : *queue->Filters)
            if (filter->FilterType == filterType)
                return true;
    return false;
}

// Searches the CALLQ and SRVQ queues only. A blank filterType means filters of any type; otherwise
// the trimmed types must be equal.
TQDXQueueFilterItem* TQDXQueueList::FindDataFilterItem(std::string_view filterType,
                                                       std::string_view data) const {
    const std::string_view type = TrimText(filterType);
    return firstFilterItem(
        *this,
        [](const TQDXQueueDetails& q) {
            return TrimText(q.QueueType) == "CALLQ" || TrimText(q.QueueType) == "SRVQ";
        },
        [&](const TQDXQueueFilter& f) {
            // The conditional operator binds less tightly than ||, so the whole test before the
            // question mark decides whether the items are searched.
            return type.empty() || TrimText(f.FilterType) == type ? FindFilterItemByData(f.Items, data)
                                                                  : nullptr;
        });
}

// Here a blank filterType is no wildcard, unlike in FindDataFilterItem: it matches only filters
// whose own type is blank.
TQDXQueueFilterItem* TQDXQueueList::FindCallFilterItemByRouteTag(std::string_view filterType,
                                                                 std::string_view routeTag) const {
    return firstFilterItem(*this, isCallQueue, [&](const TQDXQueueFilter& f) {
        return TrimText(f.FilterType) == TrimText(filterType) ? FindFilterItemByRouteTag(f.Items, routeTag)
                                                              : nullptr;
    });
}

TQDXQueueFilterItem* TQDXQueueList::CheckDuplicateCallFilterItem(std::string_view filterType,
                                                                 std::string_view filterData,
                                                                 std::string_view dataContent,
                                                                 std::string_view itemRef,
                                                                 std::string& Message) const {
    // Needed although CheckDuplicateFilterItem clears the text too: when no call queue has a
    // filter of this type, that function is not called at all.
    Message.clear();
    // The scan stops at the first clash, so the message set for it is not cleared by the check of
    // a later filter.
    return firstFilterItem(*this, isCallQueue, [&](const TQDXQueueFilter& f) {
        return TrimText(f.FilterType) == TrimText(filterType)
                   ? CheckDuplicateFilterItem(f.Items, filterData, dataContent, itemRef, filterType, Message)
                   : nullptr;
    });
}

// A device stays when a queue is located at it or when a QUEM filter item of a CALLQ or SRVQ queue
// names it as its data.
void RemoveUnusedQueueLocations(TQDXDeviceList& devices, const TQDXQueueList& queues) {
    // Runs from the end because Delete moves the later entries down: deleting index 1 of 3 puts
    // the old index 2 at 1, which has been examined already. Going upwards would skip it.
    for (int i = devices.Count() - 1; i >= 0; --i) {
        // A reference into the device itself, so it must not be used once the device is deleted.
        const std::string& name = devices.Items(i)->DeviceName;
        if (queues.FindByLocation(name) == nullptr && queues.FindDataFilterItem("QUEM", name) == nullptr)
            devices.Delete(i);
    }
}

// Finds the item among the queues of every type and goes back to its filter through the pointer
// that the item loader gives each item when it makes it.
TQDXQueueFilter* TQDXQueueList::FindFilterByItemRef(std::string_view itemRef) const {
    const TQDXQueueFilterItem* item = firstFilterItem(
        *this, [](const TQDXQueueDetails&) { return true; },
        [&](const TQDXQueueFilter& f) { return FindFilterItemByRef(f.Items, itemRef); });
    return item ? item->Filter : nullptr;
}

namespace {

// The one test shared by the queue and the user search below, so both match resource groups alike.
TQDXQueueFilterItem* itemOfGroup(const TQDXQueueFilter& filter, std::string_view groupRef) {
    return firstWithTrimmed(filter.Items, groupRef, [](const TQDXQueueFilterItem& i) -> const std::string& {
        return i.ResourceGroupRef;
    });
}

} // namespace

TQDXQueueFilterItem* TQDXQueueList::FindFilterItemByResourceGroup(std::string_view groupRef) const {
    return firstFilterItem(
        *this, [](const TQDXQueueDetails&) { return true; },
        [&](const TQDXQueueFilter& f) { return itemOfGroup(f, groupRef); });
}

TQDXQueueFilterItem* TQDXAgentList::FindFilterItemByResourceGroup(std::string_view groupRef) const {
    return firstFilterItem(
        *this, [](const TQDXAgentDetails&) { return true; },
        [&](const TQDXQueueFilter& f) { return itemOfGroup(f, groupRef); });
}

namespace {

// The type and destination of a user's forwarding of `kind`; nullptr for another kind.
std::pair<const std::string*, const std::string*> forwarding(const TQDXAgentDetails& a, int kind) {
    // Hands out pointers to the user's own fields instead of copies; they hold only as long as the
    // user does.
    switch (kind) {
    case 0:
        return {&a.FwdImmediateType, &a.FwdImmediateDest};
    case 1:
        return {&a.FwdNoAnswerType, &a.FwdNoAnswerDest};
    case 2:
        return {&a.FwdNotLoggedInType, &a.FwdNotLoggedInDest};
    case 3:
        return {&a.FwdBusyType, &a.FwdBusyDest};
    default:
        return {nullptr, nullptr};
    }
}

// `type` is compared as given, so callers pass it without padding; the stored type, the
// destination and `ref` are trimmed.
TQDXAgentDetails* findForwarding(const TQDXAgentList& users, std::string_view type, std::string_view ref,
                                 int kind, bool passOverSelf) {
    const std::string_view wanted = TrimText(ref);
    for (const auto& user : users) {
        const auto [fwdType, fwdDest] = forwarding(*user, kind);
        // The kind is the same for every user, so an unknown one ends the search at the first
        // user.
        if (fwdType == nullptr)
            return nullptr;
        // With passOverSelf, a user whose forwarding leads to himself does not count: user 15
        // forwarding to 15 is skipped, and user 16 forwarding to 15 is found.
        if (TrimText(*fwdType) == type && TrimText(*fwdDest) == wanted &&
            !(passOverSelf && TrimText(user->AgentRef) == wanted))
            return user.get();
    }
    return nullptr;
}

} // namespace

TQDXAgentDetails* TQDXAgentList::FindForwardingToQueue(std::string_view queueRef, int kind) const {
    // The reference is a queue's, so the self test stays off: it would skip a user whose own
    // reference happens to have the same text.
    return findForwarding(*this, "RQUE", queueRef, kind, false);
}

TQDXAgentDetails* TQDXAgentList::FindForwardingToAgent(std::string_view agentRef, int kind) const {
    return findForwarding(*this, "RAGT", agentRef, kind, true);
}

// ---- Breaks, overflows, in-queue messages ----

TQDXOutOfHourDetails* TQDXOutOfHourDetailList::FindByDate(platform::TDateTime date) const {
    // The time of day in either value plays no part, see sameDate.
    for (const auto& item : *this)
        if (sameDate(item->BreakDate, date))
            return item.get();
    return nullptr;
}

// Only the stored day is trimmed; the argument must come without padding.
TQDXOutOfHour* TQDXOutOfHourList::FindByDay(std::string_view day) const {
    for (const auto& entry : *this)
        if (TrimText(entry->DayDesc) == day)
            return entry.get();
    return nullptr;
}

TQDXOutOfHour* FindOutOfHourByRef(const TQDXOutOfHourList& entries, std::string_view ref) {
    for (const auto& entry : entries)
        if (entry->BHRef == ref)
            return entry.get();
    return nullptr;
}

TQDXQueueOverflowDetails* FindOverflowByType(const TQDXQueueOverflowList& overflows, std::string_view code) {
    for (const auto& entry : overflows)
        if (entry->OverflowType == code)
            return entry.get();
    return nullptr;
}

// Queue and interval together identify a message; DeleteMessage and UpdateMessage go through this
// lookup and so act on the same entry.
TSQRDetails* TSQRList::FindMessage(std::string_view queueRef, int32_t playInterval) const {
    for (const auto& entry : *this)
        if (TrimText(entry->QueueRef) == TrimText(queueRef) && entry->PlayInterval == playInterval)
            return entry.get();
    return nullptr;
}

TSQRDetails* TSQRList::FindMessageByTypeCode(std::string_view queueRef, std::string_view typeCode) const {
    // The records hold the type as a number, converted by the same function when loaded, so the
    // code is converted once before the scan.
    const int type = CodeToMessageType(typeCode);
    for (const auto& entry : *this)
        if (entry->QueueRef == queueRef && entry->MessageType == type)
            return entry.get();
    return nullptr;
}

// Removes the first message of the pair and answers whether there was one.
bool TSQRList::DeleteMessage(std::string_view queueRef, int32_t playInterval) {
    const TSQRDetails* found = FindMessage(queueRef, playInterval);
    for (int i = 0; found != nullptr && i < Count(); ++i)
        if (Items(i) == found) {
            Delete(i);
            return true;
        }
    return false;
}

// Overwrites the whole record in place, its queue and interval included. An entry with another
// interval is therefore found under the new interval afterwards, not under the one passed here.
// False, with nothing changed, when no message matches.
bool TSQRList::UpdateMessage(std::string_view queueRef, int32_t playInterval, const TSQRDetails& entry) {
    TSQRDetails* found = FindMessage(queueRef, playInterval);
    if (found == nullptr)
        return false;
    *found = entry;
    return true;
}

// ---- Numbers ----

TQDXDDINumberItem* TQDXDDINumbersList::FindByStrippedNumber(std::string_view number) const {
    // The argument is reduced first, so a number can be passed as it was typed; the stored side is
    // taken as already reduced.
    const std::string wanted = LeadingDigits(number);
    for (const auto& entry : *this)
        if (entry->StrippedNumber == wanted)
            return entry.get();
    return nullptr;
}

TQDXCLINumberItem* TQDXCLINumbersList::FindByStrippedNumber(std::string_view number) const {
    const std::string wanted = LeadingDigits(number);
    for (const auto& entry : *this)
        if (TrimText(entry->StrippedNumber) == wanted)
            return entry.get();
    return nullptr;
}

// ---- Reason codes, completion groups, templates ----

TQDXReasonCodeDetails* TQDXReasonCodeList::FindByCode(std::string_view code) const {
    // Case matters: the loaders upper-case the codes, so "abc" does not find a code loaded as
    // "ABC".
    return firstWhere(*this,
                      [&](const TQDXReasonCodeDetails& r) { return TrimText(r.Code) == TrimText(code); });
}

TQDXReasonCodeDetails* TQDXReasonCodeList::FindByDescription(std::string_view description) const {
    return firstWhere(*this, [&](const TQDXReasonCodeDetails& r) {
        return TrimText(r.Description) == TrimText(description);
    });
}

// Ignores case and outer blanks by upper-casing both sides, so " sales " finds "Sales". Answers -1
// when no group has the name.
int TCompletionCodeGroupList::IndexOfName(std::string_view name) const {
    const std::string wanted = platform::upperCase(TrimText(name));
    for (int i = 0; i < Count(); ++i)
        if (platform::upperCase(TrimText(Items(i)->GroupName)) == wanted)
            return i;
    return -1;
}

// Takes the code's unique reference, not its Code text, because the loader lists the codes of a
// group under UniqueRef.
bool TCompletionCodeGroupList::CodeInUse(std::string_view codeRef) const {
    const std::string_view ref = TrimText(codeRef);
    return firstWhere(*this, [&](const TQDXCompletionCodeGroup& g) { return g.Codes.Find(ref) >= 0; }) !=
           nullptr;
}

TBreakHoursTemplateItem* TBreakHoursTemplateItemsList::FindTemplateByDay(std::string_view day) const {
    return firstWhere(*this, [&](const TBreakHoursTemplateItem& i) { return TrimText(i.DayDesc) == day; });
}

// Items of another break type are passed over before their BreakDate is looked at, so a weekday
// item cannot match by its date.
TBreakHoursTemplateItem* TBreakHoursTemplateItemsList::FindTemplateByDate(platform::TDateTime date) const {
    return firstWhere(*this, [&](const TBreakHoursTemplateItem& i) {
        return i.BreakType == "DATE" && sameDate(i.BreakDate, date);
    });
}

TBreakHoursTemplate* TBreakHoursTemplatesList::FindBreakTemplateByName(std::string_view name) const {
    return firstWhere(*this, [&](const TBreakHoursTemplate& t) { return TrimText(t.Description) == name; });
}

// Does not stop at the first hit, so the last default wins: with defaults at 1 and 3 it answers 3.
// nullptr when none is marked.
TBreakHoursTemplate* TBreakHoursTemplatesList::ReturnDefaultTemplate() const {
    TBreakHoursTemplate* found = nullptr;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->IsDefault)
            found = Items(i);
    return found;
}

// Answers the position rather than the item, -1 when the skill is not in the template.
int IndexOfSkillTemplateItem(const TSkillTemplateItemList& items, std::string_view skillRef) {
    for (int i = 0; i < items.Count(); ++i)
        if (TrimText(items.Items(i)->SkillRef) == TrimText(skillRef))
            return i;
    return -1;
}

TSkillTemplate* TSkillTemplateList::FindByRef(std::string_view ref) const {
    return firstWhere(*this,
                      [&](const TSkillTemplate& t) { return TrimText(t.TemplateRef) == TrimText(ref); });
}

} // namespace admin
