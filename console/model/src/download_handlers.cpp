// The handlers of the downloaded pages: directory groups and allocations, contacts and their
// numbers and items, the console's own views, hunt devices (park and voice-mail devices),
// directory regions, page messages, presence and the calendar. Each runs on the main thread,
// posted there by the runtime events thread in the order the pages were queued.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "console/agent/qdx_agent.h"
#include "console/model/call_filters.h"
#include "console/model/call_objects.h"
#include "console/model/configuration_download.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/contact_items.h"
#include "console/model/dialog_services.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/display_objects.h"
#include "console/model/download_lists.h"
#include "console/model/monitored_devices.h"
#include "console/model/paging.h"
#include "console/model/park_devices.h"
#include "console/model/presence_calendar.h"
#include "console/model/server_queues.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/model/window_services.h"
#include "platform/text.h"
#include "serverlink/records/qdx_directory_records.h"

namespace console {

using namespace serverlink;
using RuntimeEvent = TRuntimeEventType;

namespace {

// Looks the entry up by its address, not its key, so another entry filed under the same key stays.
// An entry that is not in the list is no error.
void removeEntry(TCustomSearchList& list, const TObject* entry) {
    if (const int at = list.IndexOfObject(entry); at >= 0)
        list.Delete(at);
}

// The number and its line no longer refer to the entry.
void unlinkEntry(TDirectoryGroupNo& entry) {
    // An entry without a number has no links to undo. The function leaves entry.Number as it is,
    // so each caller that keeps the entry must overwrite or clear the pointer afterwards.
    if (!entry.Number)
        return;
    removeEntry(entry.Number->Groups, &entry);
    // The line is found through the contact by the number's reference. A number not attached to a
    // contact, or one whose line was never made, has only the link in its own Groups list.
    if (TContactDetails* contact = entry.Number->Contact)
        if (TDisplayObject* line = contact->DisplayObjects.Find(entry.Number->PhoneRef))
            removeEntry(line->Groups, &entry);
}

} // namespace

// Cuts the download lists' ties to a number: no entry listed in its Groups points at it
// afterwards, and the index no longer leads to it. The entries stay in their groups with a null
// Number. placeGroup skips such entries, and a later record in ProcessDirGroupNo can give them a
// number again.
void TDownloadLists::ForgetNumber(const TPhoneDetails& number) {
    // Runs from the end because unlinkEntry deletes the entry from this same list. Going upwards
    // would skip the entry after each deleted one.
    for (int i = number.Groups.Count() - 1; i >= 0; --i)
        if (auto* entry = static_cast<TDirectoryGroupNo*>(number.Groups.GetObject(i));
            entry->Number == &number) {
            // Must come before the pointer is cleared: unlinkEntry reaches both the number and its
            // line through entry.Number.
            unlinkEntry(*entry);
            entry->Number = nullptr;
        }
    // Both the reference and the object are given, so the entry to drop is the one for this very
    // number.
    RemoveEntryOf(NumberIndex, number.PhoneRef, &number);
}

// Takes the lists down from the borrowers to the owners. Group entries belong to their groups,
// while contacts' numbers and lines hold plain pointers to them, so those pointers go first.
TDownloadLists::~TDownloadLists() {
    // These two lists hold plain pointers to objects owned elsewhere, so clearing them frees no
    // allocation and no number.
    ConsoleAllocations.Clear();
    NumberIndex.Clear();
    // Has to run while the groups still own the entries. After DirectoryGroups.Clear() the entries
    // are freed, and a number or line that outlives these lists would be left pointing at them.
    for (int i = 0; i < GroupNumbers.Count(); ++i)
        unlinkEntry(*static_cast<TDirectoryGroupNo*>(GroupNumbers.GetObject(i)));
    // Only the index of entries is emptied here; the entries themselves go with their groups
    // below.
    GroupNumbers.Clear();
    Allocations.Clear();
    // Points into the list cleared on the next line, so it is dropped first and never dangles.
    DirectoryGroups.DefaultGroup = nullptr;
    DirectoryGroups.Clear();
    // The links leave their profiles and meetings first.
    ProfileMeetings.Clear();
    Meetings.Clear();
    // The contacts' states go before the presence statuses, because each state can point at a
    // status and stand in that status's own list.
    ContactStatuses.Clear();
    PresenceStatuses.Clear();
}

namespace {

// Makes the lists on first use, so no handler depends on another having run before it. There is no
// lock, as the callers are on the main thread.
TDownloadLists& lists() {
    TConsoleContext& c = consoleContext();
    if (!c.G_DownloadLists)
        c.G_DownloadLists = std::make_unique<TDownloadLists>();
    return *c.G_DownloadLists;
}

// Without an operator agent the reference is empty, so callers compare against an empty text
// instead of failing.
std::string clientReference() {
    agent::TQDXAgent* a = consoleContext().G_OperatorOBJ;
    return a ? a->P().ClientReference : std::string();
}

// The common shape of a page handler: the records from the last to the first, each applied and
// then freed unless `apply` kept it; on an exception the rest of the page is freed and the
// handler named in the log.
template <class R, class Apply> void walkPage(TRuntimeEventItem& event, const char* name, Apply apply) {
    // A page of another record type, or no page at all, gives null here. Nothing is applied then,
    // and the event's data is only released at the end.
    auto* page = dynamic_cast<TRecordList<R>*>(event.EventData.get());
    if (page) {
        try {
            while (!page->Records.empty()) {
                // The record leaves the page before it is applied. If apply throws, unwinding
                // frees this record and the reset below frees those still in the page. Because
                // apply gets the pointer by reference, a handler can keep the record by moving
                // from it.
                std::unique_ptr<R> record = std::move(page->Records.back());
                page->Records.pop_back();
                // An empty slot in the page is passed over, so handlers can use the record without
                // a null check.
                if (record)
                    apply(record);
            }
        } catch (const std::exception& e) {
            // The first exception ends the walk: records already applied stay applied and the rest
            // are dropped. A handler that wants to go on past one bad record has to catch inside
            // its own apply, as ProcessHuntDevices does.
            EXCEPTION(std::string("TRuntimeEventsThread.") + name, e.what());
        }
    }
    event.EventData.reset();
}

// --- the console's own views ------------------------------------------------------------------

// More lines than this refill a list box that shows them; fewer go in one by one.
constexpr size_t kFewLines = 16;

// When the view is the one its list box shows (and no filtered search is on), its new lines go
// into the list box at the place of the view's sort column; many refill it (unless `refill` is
// off).
void showInListBox(TContactSortList& view, const std::vector<TDisplayObject*>& lines, bool refill);

// Enters the lines in the view, in one fill. When the view is the one its list box shows (and no
// filtered search is on), a few new lines go into the list box at the place of the view's sort
// column; many refill it. An empty view given just the lines of `sameAs` copies that view's
// orders instead of sorting again.
// The lines not yet in the view, each once.
std::vector<TDisplayObject*> newLines(const TContactSortList& view, std::vector<TDisplayObject*> lines) {
    // Whether a line is known is decided by its number reference, not by its address.
    std::erase_if(lines, [&view](TDisplayObject* line) { return view.IndexOf(line->PhoneRef) >= 0; });
    // Ordering by address has no meaning for display. It brings repeats together for std::unique,
    // and it gives equal sets of lines equal vectors, which placeNumbers relies on when it
    // compares two results.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

void addToView(TContactSortList& view, std::vector<TDisplayObject*> lines, bool refill = true,
               const TContactSortList* sameAs = nullptr) {
    // From here on the vector holds just the lines that are really new. The twin test and the list
    // box step both need that, since a known line must not be shown a second time.
    lines = newLines(view, std::move(lines));
    if (lines.empty())
        return;
    // The lines are unique, so an equal count plus every line being in sameAs proves that both
    // hold the same set. With a, b and c to add and three lines in sameAs, finding all three there
    // leaves no room for a fourth. Only then can the orders be copied without sorting.
    const bool twin =
        sameAs && view.Count() == 0 && static_cast<size_t>(sameAs->Count()) == lines.size() &&
        std::all_of(lines.begin(), lines.end(), [sameAs](const TDisplayObject* line) {
            return std::find(line->Views.begin(), line->Views.end(), sameAs) != line->Views.end();
        });
    if (twin)
        view.CopyLinesOf(*sameAs);
    else
        view.AddDisplayObjects(lines);
    // Comes after the view is filled, because the places in the list box are read from the view's
    // sorted column.
    showInListBox(view, lines, refill);
}

void showInListBox(TContactSortList& view, const std::vector<TDisplayObject*>& lines, bool refill) {
    TConsoleContext& c = consoleContext();
    TDirectoryViews::Shown& shown = c.G_DirectoryViews->ShownIn(view.ListBox);
    // During a filtered search the box holds the search's result, and inserting by the column's
    // positions would put lines in the wrong places. A view that is not on show needs no box
    // update either.
    if (shown.View != &view || view.FilterActive)
        return;
    // Sixteen lines are still inserted singly; seventeen cause a refill. With `refill` off the box
    // stays out of date until the caller fills it, which placeGroup does in its closing steps.
    if (lines.size() > kFewLines) {
        if (refill)
            c.G_DirectoryViews->Populate(view.ListBox);
        return;
    }
    TCustomSearchList* column = view.ColumnList(shown.SortColumn);
    TLineList& box = c.List(view.ListBox);
    // In the column's order: each line's place in the column is its place in the box only once
    // the batch's lines before it are in.
    std::vector<std::pair<int, TDisplayObject*>> placed;
    placed.reserve(lines.size());
    // A line without a place in the column, or a view without a list for that column, is marked -1
    // and later goes to the end of the box.
    for (TDisplayObject* line : lines)
        placed.emplace_back(column ? column->IndexOfObject(line) : -1, line);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        // The cast turns -1 into the largest unsigned value, so lines without a place sort last.
        // Places 5, -1 and 2 come out as 2, 5, -1.
        return static_cast<unsigned>(a.first) < static_cast<unsigned>(b.first);
    });
    // Ascending order matters. Take a box with A and D and new lines B and C at column places 1
    // and 2: B at 1 and then C at 2 gives A B C D. The other way round, C would land behind D and
    // the result would be A B D C.
    for (const auto& [at, line] : placed) {
        // A place beyond the end of the box cannot be inserted at, so such a line is appended.
        if (at < 0 || at > box.Count())
            box.Add(std::make_unique<TDirectoryLine>(line));
        else
            box.Insert(at, std::make_unique<TDirectoryLine>(line));
    }
}

void removeFromView(TContactSortList& view, TDisplayObject* line) {
    // A line that is not in the view leaves both the view and the list box untouched, so callers
    // need not check first.
    if (view.IndexOf(line->PhoneRef) < 0)
        return;
    view.RemoveDisplayObject(line);
    TLineList& box = consoleContext().List(view.ListBox);
    // The box holds wrapper lines of its own, so the display line is searched for inside them. The
    // result is negative when the box does not show it.
    if (const int at = IndexOfDirectoryLine(box, line); at >= 0)
        box.Delete(at);
}

// One request to show a number. The pointers are borrowed and must stay valid through
// placeNumbers. Number must not be null, Entry may be, and BusyLamp has effect only for an
// internal number.
struct TPlacement {
    TPhoneDetails* Number;
    bool BusyLamp;
    TDirectoryGroupNo* Entry; // the group entry it comes from, or none
};

// The numbers' lines (made when a number has none) into the views of `filter`, or the
// console's own views without one; one fill per view.
void placeNumbers(const std::vector<TPlacement>& numbers, TCallFilter* filter, bool refill = true) {
    TConsoleContext& c = consoleContext();
    // Returning here also skips the progress step at the end, so an empty batch does not move the
    // bar.
    if (!c.G_DirectoryViews || numbers.empty())
        return;
    TDirectoryViews& own = *c.G_DirectoryViews;
    // A filter has its own set of three views. The display lines are the contact's and are shared,
    // so one line can stand in the console's views and in those of several filters.
    TContactSortList& busyLampView = filter ? *filter->BusyLampView : own.BusyLampView;
    TContactSortList& internalView = filter ? *filter->InternalView : own.InternalView;
    TContactSortList& externalView = filter ? *filter->ExternalView : own.ExternalView;
    // The numbers without a line get theirs in one batch, made as their first placement asks.
    std::vector<TContactDetails::NumberLine> missing;
    // Holds views of the numbers' own reference texts, which is sound because the numbers are
    // neither changed nor freed during this call.
    std::unordered_set<std::string_view> asked;
    // insert().second is true only for the first placement with a given reference, so a number
    // placed through two entries of the batch asks for one line. Numbers without a contact cannot
    // have a line and are left out.
    for (const TPlacement& p : numbers)
        if (TContactDetails* contact = p.Number->Contact; contact &&
                                                          !contact->DisplayObjects.Find(p.Number->PhoneRef) &&
                                                          asked.insert(p.Number->PhoneRef).second)
            missing.push_back({contact, p.Number, p.BusyLamp && p.Number->IsInternal()});
    std::vector<TDisplayObject*> made = TContactDetails::AddNumberDisplays(missing);
    // Remembers which lines were made just now. Each is erased at its first placement, so it
    // counts as fresh once, even when the batch names it again.
    std::unordered_set<const TDisplayObject*> unplaced(made.begin(), made.end());
    std::vector<TDisplayObject*> busyLamps, internals, externals;
    for (const TPlacement& p : numbers) {
        TContactDetails* contact = p.Number->Contact;
        if (!contact)
            continue;
        const bool internal = p.Number->IsInternal();
        TDisplayObject* line = contact->DisplayObjects.Find(p.Number->PhoneRef);
        // erase returns 1 for a line from the batch above at its first use, and 0 for one that
        // existed before or was already placed.
        bool fresh = unplaced.erase(line) > 0;
        if (!line) { // a reference that two numbers share: the second gets its line here
            line = contact->AddNumberDisplay(*p.Number, p.BusyLamp && internal);
            fresh = true;
        }
        if (p.Entry) {
            // With a group entry the meaning of fresh narrows to whether the line is new to this
            // entry. A long-known line that joins a second group is therefore fresh again, while a
            // repeated record for the same entry is not.
            fresh = line->Groups.IndexOfObject(p.Entry) < 0;
            if (fresh)
                line->Groups.Add(p.Entry->EntryRef, p.Entry);
        }
        const bool lamp = p.BusyLamp && internal;
        // Monitoring is switched on when a busy lamp is asked for and the line has none. It is
        // also set again for an already monitored line that is fresh here. The other branch is
        // thus left for a known placement whose busy-lamp flag has gone off.
        if ((lamp && !line->Monitored) || (line->Monitored && fresh)) {
            contact->SetLineMonitored(*line, true);
        } else if (!p.BusyLamp && line->Monitored) {
            // A line that another busy-lamp group still shows stays monitored, and in the view.
            if (!line->HasBLFGroup()) {
                // ProcessDirGroupNo stores the entry's new flag before it places the number, so
                // the check on the line's groups already sees the flag turned off.
                contact->SetLineMonitored(*line, false);
                removeFromView(busyLampView, line);
            }
        }
        // The filter keeps its own list of the lines it covers, each once under its number
        // reference.
        if (filter && filter->FilterObjects.IndexOf(line->PhoneRef) < 0)
            filter->FilterObjects.Add(line->PhoneRef, line);
        // An internal busy-lamp line goes into two views, the busy-lamp one and the internal one.
        // Lines a view already has are collected too, and are dropped later by newLines.
        if (p.BusyLamp && internal)
            busyLamps.push_back(line);
        (internal ? internals : externals).push_back(line);
    }
    std::vector<TContactDetails*> contacts;
    contacts.reserve(numbers.size());
    // Gathered with repeats, because removing them is worth doing only if the window further down
    // is open.
    for (const TPlacement& p : numbers)
        if (p.Number->Contact)
            contacts.push_back(p.Number->Contact);
    // Where every internal number is a busy lamp, as on most sites, the two views sort alike:
    // the internal view copies the busy-lamp view's orders, and shares its lists while the two
    // stay alike and get many lines alike.
    const bool twins = internals.size() > kFewLines && busyLamps.size() == internals.size() &&
                       internalView.Count() > 0 && !internalView.FilterActive &&
                       internalView.FilterList.Count() == 0 && internalView.SameListsAs(busyLampView);
    // newLines takes its lines by value, so both calls work on copies and the other branch can
    // still move the originals. The two sorted results are equal only when both views lack exactly
    // the same lines. If one view already has a line the other lacks, the ordinary path is taken.
    if (std::vector<TDisplayObject*> fresh =
            twins ? newLines(internalView, internals) : std::vector<TDisplayObject*>{};
        fresh.size() > kFewLines && fresh == newLines(busyLampView, busyLamps)) {
        // The busy-lamp view is filled by the callback, inside the call, so that the internal view
        // can follow the change as it happens. The busy-lamp lines must not be added again
        // afterwards.
        internalView.FollowTwin(busyLampView, fresh,
                                [&] { addToView(busyLampView, std::move(busyLamps), refill); });
        // The internal view did not pass through addToView on this path, so its list box has to be
        // brought up to date here.
        showInListBox(internalView, fresh, refill);
    } else {
        // The busy-lamp view goes first. An internal view that is still empty can then copy its
        // orders through `sameAs`, which works only once those orders contain the new lines.
        addToView(busyLampView, std::move(busyLamps), refill);
        addToView(internalView, std::move(internals), refill, &busyLampView);
    }
    addToView(externalView, std::move(externals), refill);
    // An open alternate-numbers window of one of these contacts shows the new lines.
    if (DialogShown(consoleServices().dialogs, ConsoleDialog::AlternateNumbersForm)) {
        // Sorting by address and removing repeats gives each contact one refresh, however many of
        // its numbers were in the batch.
        std::sort(contacts.begin(), contacts.end());
        contacts.erase(std::unique(contacts.begin(), contacts.end()), contacts.end());
        for (TContactDetails* contact : contacts)
            c.G_ContactList->RefreshAlternateNumbersForm(contact);
    }
    // The bar moves by the whole batch at once: with a step of 1 and 250 placements it advances by
    // 250.
    if (ConsoleWindow* w = consoleServices().window)
        w->ProgressStepBy(w->Progress().step * static_cast<int>(numbers.size()));
}

// The call filter of a reference, made (with the "Search Type" setting) when there is none.
TCallFilter* callFilter(const std::string& reference) {
    TConsoleContext& c = consoleContext();
    if (!c.G_CallFilterList)
        c.G_CallFilterList = std::make_unique<TCallFilterList>();
    // An existing filter is returned unchanged, so its lines and views survive. The pointer is
    // borrowed; the filter list owns the object.
    if (TCallFilter* filter = c.G_CallFilterList->Find(reference))
        return filter;
    // Only the reference is known at this point. ProcessQueueFilterItems replaces these details as
    // a whole when the filter's own record arrives, whichever of the two came first.
    serverlink::TQDXFilterItemDetails details;
    details.ThirdReference = reference;
    auto made = std::make_unique<TCallFilter>(std::move(details), consoleSettings().SearchType);
    // Taken before ownership passes to the list, since the smart pointer is empty after the move.
    TCallFilter* filter = made.get();
    c.G_CallFilterList->Add(reference, std::move(made));
    return filter;
}

} // namespace

// Places a single number through the same path as a batch, always in the console's own views. The
// entry may be null for a number that comes from no group.
void PlaceNumberInViews(bool busyLamp, TPhoneDetails& number, TDirectoryGroupNo* entry) {
    placeNumbers({{&number, busyLamp, entry}}, nullptr);
}

namespace {

// --- directory groups and allocations ---------------------------------------------------------

void ProcessPageGroup(const TQDXDirectoryGroupDetails& r) {
    TConsoleContext& c = consoleContext();
    // The result is null when the region is not known at this point, and that null is handed on to
    // SetLocation below.
    TPageLocation* location = c.G_RegionList->Find(r.GroupLocation);
    TPageGroup* group = c.G_PageGroupList->Find(r.GroupReference);
    if (!group) {
        auto made = std::make_unique<TPageGroup>();
        made->GroupRef = r.GroupReference;
        group = made.get();
        c.G_PageGroupList->Add(r.GroupReference, std::move(made));
    }
    group->Name = r.GroupName;
    group->Description = r.Description;
    group->SetLocation(location); // leaves the old location's list, joins the new one's
}

void ProcessDirGroup(TRuntimeEventItem& event) {
    walkPage<TQDXDirectoryGroupDetails>(event, "ProcessDirGroup", [](auto& r) {
        // Page groups live in a list of their own and never become directory groups.
        // ProcessDirGroupNo therefore finds no group for their reference, and
        // DoDirGroupAllocProcessing has a separate branch for them.
        if (platform::equalsIgnoreCase(r->GroupType, "PAGE")) {
            ProcessPageGroup(*r);
            return;
        }
        TDownloadLists& l = lists();
        // A known group is updated in place and not replaced, because its entries and allocations
        // hold plain pointers to it.
        TDirectoryGroup* group = l.DirectoryGroups.Find(r->GroupReference);
        if (!group) {
            auto made = std::make_unique<TDirectoryGroup>();
            made->GroupRef = r->GroupReference;
            group = made.get();
            l.DirectoryGroups.Add(r->GroupReference, std::move(made));
        }
        group->Name = r->GroupName;
        group->Description = r->Description;
        // The default group is recognised by its name, in any case of letters. If several records
        // carry that name, the one applied last is kept.
        if (platform::equalsIgnoreCase(group->Name, "Default"))
            l.DirectoryGroups.DefaultGroup = group;
    });
}

void ProcessDirGroupNo(TRuntimeEventItem& event) {
    walkPage<TQDXDirectoryGroupNumber>(event, "ProcessDirGroupNo", [](auto& r) {
        TDownloadLists& l = lists();
        TDirectoryGroup* group = l.DirectoryGroups.Find(r->GroupReference);
        const int at = l.NumberIndex.IndexOf(r->NumberReference);
        // The index stores the number itself as the object, so the number is reached without
        // knowing its contact.
        auto* number = at < 0 ? nullptr : static_cast<TPhoneDetails*>(l.NumberIndex.GetObject(at));
        if (!group || !number)
            return; // not kept for later: a re-read brings it
        // Entries are indexed across all groups. That is how an entry is recognised when its
        // record now names another group.
        const int known = l.GroupNumbers.IndexOf(r->GroupNumberReference);
        auto* entry = known < 0 ? nullptr : static_cast<TDirectoryGroupNo*>(l.GroupNumbers.GetObject(known));
        // Every entry gets its Group before this handler finishes with it, so a known entry can be
        // asked for its old group without a null check.
        if (entry && entry->Group != group) {
            // Moves to its new group, which owns it from now on.
            std::unique_ptr<TDirectoryGroupNo> moved =
                entry->Group->Numbers.Take(entry->Group->Numbers.IndexOfObject(entry));
            const std::string key = moved->EntryRef; // before the move: arguments have no order
            group->Numbers.Add(key, std::move(moved));
        }
        if (!entry) {
            auto made = std::make_unique<TDirectoryGroupNo>();
            made->EntryRef = r->GroupNumberReference;
            entry = made.get();
            // The group owns the entry, while GroupNumbers below only points at it. The key is
            // read through `entry`, which stays valid because the object itself does not move.
            group->Numbers.Add(entry->EntryRef, std::move(made));
            l.GroupNumbers.Add(entry->EntryRef, entry);
        }
        // An entry that now stands for another number first leaves the old number and its line.
        // This has to happen before Number is overwritten, or the old links could no longer be
        // reached.
        if (entry->Number && entry->Number != number)
            unlinkEntry(*entry);
        entry->Group = group;
        entry->Number = number;
        // Either case of the letter counts as yes; any other text, an empty one included, means no
        // busy lamp.
        entry->BusyLamp = platform::upperCase(r->BusyLampFlag) == "Y";
        // The link is added once, so a record that is read again leaves the list as it was.
        if (number->Groups.IndexOfObject(entry) < 0)
            number->Groups.Add(entry->EntryRef, entry);
        // An allocation places only the entries its group has when it is processed. Entries that
        // arrive or change later are placed here, so the two kinds of page can come in either
        // order. A group without allocations shows nothing yet.
        for (int i = 0; i < group->Allocations.Count(); ++i) {
            auto* alloc = static_cast<TDirectoryGroupAlloc*>(group->Allocations.GetObject(i));
            // Needs no check of whose console it is: DoDirGroupAllocProcessing keeps console
            // allocations only when they are this console's. For the other kind the filter is
            // looked up but not made, and a missing one is skipped.
            if (alloc->Kind == kConsoleAllocation)
                placeNumbers({{number, entry->BusyLamp, entry}}, nullptr);
            else if (TCallFilter* filter = consoleContext().G_CallFilterList
                                               ? consoleContext().G_CallFilterList->Find(alloc->Target)
                                               : nullptr)
                placeNumbers({{number, entry->BusyLamp, entry}}, filter);
        }
    });
}

// Runs after the placement steps queued before it, or now when there is no thread.
void afterPlacing(std::function<void()> step) {
    // The step may run long after the caller has returned, so it must own what it captures.
    // Without a thread it runs before this function returns, and callers must be ready for both.
    if (TRuntimeEventsThread* thread = consoleContext().G_RuntimeEventsThread.get())
        thread->PostContinuation(std::move(step));
    else
        step();
}

// The group's numbers into the views of the filter of that reference (the console's own
// without one), in steps of a thousand: a large group does not hold up the main loop. Each step
// gathers its own entries, in their key order from where the step before stopped (found again by
// that entry's key, and the group and filter by reference, since the model may change between
// steps); the last takes what is left.
void placeGroup(const TDirectoryGroup& group, const std::string& filterRef) {
    constexpr int kStep = 1000;
    // Rounds up: 2500 entries give (2500 + 999) / 1000 = 3 steps, 1000 give one, and an empty
    // group gives none. The number of steps is fixed here, even if the group grows before they
    // run.
    const int steps = (group.Numbers.Count() + kStep - 1) / kStep;
    // Shared by all steps of this call, since each is a separate closure and has to know where the
    // one before it ended. It is empty until a step has handled an entry.
    auto placedUpTo = std::make_shared<std::optional<std::string>>(); // the last entry's key
    for (int step = 0; step < steps; ++step) {
        // Captures references as texts and not the group or filter objects, which may be gone when
        // the step runs.
        afterPlacing([groupRef = group.GroupRef, filterRef, placedUpTo, last = step + 1 == steps] {
            TConsoleContext& c = consoleContext();
            TCallFilter* filter = nullptr;
            // An empty reference selects the console's own views. With a filter reference that no
            // longer finds a filter the step ends, so the lines do not end up in the wrong views.
            if (!filterRef.empty() &&
                (!c.G_CallFilterList || !(filter = c.G_CallFilterList->Find(filterRef))))
                return;
            const TDirectoryGroup* current = lists().DirectoryGroups.Find(groupRef);
            if (!current)
                return;
            const int count = current->Numbers.Count();
            int from = 0;
            if (*placedUpTo) {
                // The key is looked up instead of an index being kept, as entries added or removed
                // between steps would shift every index. A negative answer is taken to mean that
                // nothing is left.
                const int at = current->Numbers.FindInsertPosition(**placedUpTo);
                from = at < 0 ? count : at;
            }
            // A group that grew from 2500 to 2700 entries while waiting is still finished in three
            // steps: two of 1000 and a last one that takes 700.
            const int to = last ? count : std::min(count, from + kStep);
            std::vector<TPlacement> numbers;
            numbers.reserve(static_cast<size_t>(std::max(0, to - from)));
            // Entries whose number was forgotten, or has no contact, are left out of the batch but
            // still count towards the step's thousand.
            for (int i = from; i < to; ++i)
                if (TDirectoryGroupNo* entry = current->Numbers.At(i);
                    entry->Number && entry->Number->Contact)
                    numbers.push_back({entry->Number, entry->BusyLamp, entry});
            // The mark is the last entry looked at, even if it was skipped above. Otherwise the
            // next step would start too early and go over the same entries again.
            if (to > from)
                *placedUpTo = current->Numbers.At(to - 1)->EntryRef;
            // Many lines: the list boxes are filled again once, after the last step.
            placeNumbers(numbers, filter, numbers.size() <= 16);
        });
    }
    // A step for each list box: at a large site each fill is a long one.
    if (group.Numbers.Count() > 16)
        for (WindowList listBox : kDirectoryListBoxes)
            afterPlacing([listBox] {
                TConsoleContext& c = consoleContext();
                // The view is read when the step runs, so the box is filled with what it shows by
                // then. A filtered search in progress is left alone.
                const TContactSortList* view = c.G_DirectoryViews->ShownIn(listBox).View;
                if (view && !view->FilterActive)
                    c.G_DirectoryViews->Populate(listBox);
            });
}

void setupProgress(const char* text) {
    ConsoleWindow* w = consoleServices().window;
    if (!w)
        return;
    const std::string shown = w->StatusPanelText(2);
    // The bar is set up only while the panel shows one of these two texts. Any other text means
    // the panel is in use for something else, and neither it nor the bar is touched.
    if (shown != kCreatingZarazeriContacts && shown != kCreatingCallContacts)
        return;
    if (shown != text)
        w->SetStatusPanelText(2, text);
    ProgressBarState p = w->Progress();
    p.minimum = 0;
    // The total of group numbers matches a step of 1 per placed number. Without a running download
    // the range is empty.
    p.maximum = consoleContext().G_ConfigurationDownload
                    ? consoleContext().G_ConfigurationDownload->DirGroupNumberTotal
                    : 0;
    p.position = 0;
    p.step = 1;
    w->SetProgress(p);
}

void DoDirGroupAllocProcessing(std::unique_ptr<TQDXDirectoryGroupAllocation> r, const char* text) {
    TConsoleContext& c = consoleContext();
    TDownloadLists& l = lists();
    setupProgress(text);
    const bool console = r->AllocationType == kConsoleAllocation;
    // An allocation to a console counts only when it names this console. Allocations to call
    // filters are kept whichever filter they name.
    const bool ours = console && r->AllocatedItemReference == clientReference();
    if (TDirectoryGroup* group = l.DirectoryGroups.Find(r->GroupReference)) {
        // An allocation that is already known is not placed again. Its later entries reach the
        // views through ProcessDirGroupNo.
        if (!l.Allocations.Find(r->AllocationReference) && (!console || ours)) {
            auto made = std::make_unique<TDirectoryGroupAlloc>();
            made->AllocationRef = r->AllocationReference;
            made->Group = group;
            made->Kind = r->AllocationType;
            // The console's or the filter's reference, depending on Kind. ProcessDirGroupNo uses
            // it to find the filter for later entries.
            made->Target = r->AllocatedItemReference;
            TDirectoryGroupAlloc* alloc = made.get();
            // The Allocations list owns the object. The group's list and the list of console
            // allocations get plain pointers, which is why the destructor clears the latter first.
            l.Allocations.Add(alloc->AllocationRef, std::move(made));
            group->Allocations.Add(alloc->AllocationRef, alloc);
            TCallFilter* filter = nullptr;
            if (console) {
                l.ConsoleAllocations.Add(alloc->AllocationRef, alloc);
            } else {
                // A filter that the download did not bring is made for its allocation.
                filter = callFilter(alloc->Target);
            }
            // The filter is passed by reference text, because the placement steps look it up again
            // when they run. An empty text stands for the console's own views.
            placeGroup(*group, filter ? alloc->Target : std::string());
        }
    } else if (TPageGroup* page = c.G_PageGroupList->Find(r->GroupReference); page && ours) {
        // This list only points at page groups owned by the main page group list, and holds each
        // of them once.
        if (c.G_ConsolePageGroupList->IndexOf(page->GroupRef) < 0)
            c.G_ConsolePageGroupList->Add(page->GroupRef, page);
    }
    // Posted after the placement steps, so the bar jumps to its end only once they have run. This
    // also covers entries that were skipped and never moved the bar.
    afterPlacing([] {
        if (ConsoleWindow* w = consoleServices().window) {
            ProgressBarState p = w->Progress();
            p.position = p.maximum;
            w->SetProgress(p);
        }
    });
}

// The page's allocations of this console first, then those of call filters, each in the page's
// order; console allocations of other consoles are freed.
void ProcessDirGroupAllocs(TRuntimeEventItem& event) {
    // Does not use walkPage, because the records have to be sorted into two passes and applied in
    // the page's order, not from the last to the first.
    auto* page = dynamic_cast<TRecordList<TQDXDirectoryGroupAllocation>*>(event.EventData.get());
    try {
        if (page) {
            const std::string own = clientReference();
            std::vector<std::unique_ptr<TQDXDirectoryGroupAllocation>> consoles, filters;
            // Wanted records are moved out into one of the two vectors. Null ones and those of
            // other consoles stay behind and are freed by the clear below.
            for (auto& r : page->Records) {
                if (!r)
                    continue;
                if (r->AllocationType != kConsoleAllocation)
                    filters.push_back(std::move(r));
                else if (r->AllocatedItemReference == own)
                    consoles.push_back(std::move(r));
            }
            page->Records.clear();
            // All of this console's allocations come before the first filter's, so the console's
            // own views are queued for filling first and the status text changes only once per
            // page.
            for (auto& r : consoles)
                DoDirGroupAllocProcessing(std::move(r), kCreatingZarazeriContacts);
            for (auto& r : filters)
                DoDirGroupAllocProcessing(std::move(r), kCreatingCallContacts);
        }
    } catch (const std::exception& e) {
        // An exception ends both passes. The records not yet processed are freed with the vectors
        // when the try block is left.
        EXCEPTION("TRuntimeEventsThread.ProcessDirGroupAllocs", e.what());
    }
    event.EventData.reset();
}

// --- contacts and numbers ---------------------------------------------------------------------

int32_t numberType(const std::string& name) {
    // Types are numbered 1 to 7 and compared by name without regard to case. A name that matches
    // none of them gives 0.
    for (int32_t type = 1; type <= 7; ++type)
        if (platform::equalsIgnoreCase(name, NumberTypeName(type)))
            return type;
    return 0;
}

void ProcessContactDetails(TRuntimeEventItem& event) {
    walkPage<TQDXContactDetails>(event, "ProcessContactDetails", [](auto& r) {
        TConsoleContext& c = consoleContext();
        TContactList& contacts = *c.G_ContactList;
        TContactDetails* contact = contacts.FindContact(r->ContactReference);
        if (!contact) {
            // The contact is filled in before it is handed to the list, so the list never holds
            // one without its reference.
            auto made = std::make_unique<TContactDetails>(&contacts);
            made->ContactRef = r->ContactReference;
            made->Type = r->ContactType;
            made->SetServerFields(r->ContactCategory, r->RuleReference, r->SourceIdentifier);
            contact = made.get();
            contacts.AddContact(std::move(made));
        }
        // An existing contact keeps its texts; only its source is refreshed.
        if (!r->SourceReference.empty() && c.G_ExternalSourceList)
            if (TExternalSource* source = c.G_ExternalSourceList->Find(r->SourceReference))
                contact->Source = source;
    });
}

void ProcessContactNumbers(TRuntimeEventItem& event) {
    // New numbers are attached and indexed together (one sorted fill per index), and the page's
    // external numbers go into their view together, after the walk.
    TContactList& contacts = *consoleContext().G_ContactList;
    // Owns the new phones until flush hands them to their contacts. Until then neither the contact
    // nor the number index can find them.
    std::vector<TContactList::NumberToAdd> pending;
    std::set<std::string> pendingRefs;
    // Plain pointers to phones held in `pending`. They stay valid across a flush because only the
    // owning pointers move, not the phones.
    std::vector<TPlacement> externals;
    auto flush = [&] {
        // Built before the phones are handed over, since `pending` is given away in the call that
        // attaches them.
        std::vector<TCustomSearchValue> indexed;
        indexed.reserve(pending.size());
        for (const TContactList::NumberToAdd& n : pending)
            indexed.push_back({n.phone->PhoneRef, n.phone.get()});
        contacts.AddContactNumbers(std::move(pending));
        // A moved-from vector has no promised content, so it is cleared before it is filled again.
        pending.clear();
        pendingRefs.clear();
        lists().NumberIndex.AddAll(std::move(indexed));
    };
    walkPage<TQDXContactNumber>(event, "ProcessContactNumbers", [&](auto& r) {
        TContactDetails* contact = contacts.FindContact(r->ContactReference);
        if (!contact)
            return; // a later re-read brings it
        // A reference that appears twice in one page would slip past the check below while the
        // first copy is still waiting. With N1 followed by N1, the second record flushes the
        // first, finds it in the contact and becomes an update, not a duplicate.
        if (pendingRefs.count(r->NumberReference))
            flush();
        if (contact->Phones.Find(r->NumberReference)) {
            // A known number is changed in place, so its group entries and its line keep pointing
            // at the same object.
            contacts.UpdateContactNumber(contact, r->NumberReference, -1, "", r->DeviceNumber);
            return;
        }
        auto phone = std::make_unique<TPhoneDetails>();
        phone->PhoneRef = r->NumberReference;
        phone->Type = numberType(r->DeviceType);
        phone->SetNumber(r->DeviceNumber);
        phone->NumberText = r->DeviceNumber;
        // Asked only after type and number are set. External numbers are shown without belonging
        // to a group, hence the null entry; internal ones reach the views through their group
        // entries.
        if (!phone->IsInternal())
            externals.push_back({phone.get(), false, nullptr});
        pendingRefs.insert(phone->PhoneRef);
        pending.push_back({contact, std::move(phone), -1});
    });
    // walkPage catches exceptions itself, so this also runs after a page that broke off, and the
    // numbers gathered up to then are still attached.
    flush();
    // Must follow the flush: placeNumbers passes over numbers without a contact, and these get
    // theirs only when they are attached.
    placeNumbers(externals, nullptr);
}

void ProcessContactProperties(TRuntimeEventItem& event) {
    TContactDetails* contact = nullptr;
    walkPage<TContactItem>(event, "ProcessContactProperties", [&contact](auto& r) {
        TContactList& contacts = *consoleContext().G_ContactList;
        // Successive records often belong to the same contact, so the last one found is reused
        // while the reference stays the same. A contact that was not found is looked up again for
        // the next record.
        if (!contact || contact->ContactRef != r->ContactReference)
            contact = contacts.FindContact(r->ContactReference);
        if (contact)
            contacts.ApplyContactItem(contact, r->PropertyReference, r->Sequence, r->PropertyData,
                                      r->ItemReference);
    });
}

void ProcessContactPropertyDetails(TRuntimeEventItem& event) {
    walkPage<serverlink::TContactProperty>(event, "ProcessContactPropertyDetails", [](auto& r) {
        TConsoleContext& c = consoleContext();
        TContactPropertiesList& properties = *c.G_ContactPropertiesList;
        console::TContactProperty* property = properties.Find(r->PropertyReference);
        // The first record for a property fixes its name, size and flags. Later ones leave the
        // property as it is and only repeat the matching of columns.
        if (!property) {
            auto made = std::make_unique<console::TContactProperty>();
            made->PropertyRef = r->PropertyReference;
            made->Name = r->PropertyName;
            made->Size = r->PropertySize;
            made->KeywordSearch = r->KeywordSearch;
            made->Permanent = r->Permanent;
            property = made.get();
            const std::string key = made->PropertyRef;
            properties.Add(key, std::move(made));
        }
        // Columns are matched by the property's name in capitals, so that form has to be what the
        // column lists are searched with.
        const std::string field = platform::upperCase(property->Name);
        // The list with names is tried first and the search ends at the first match, so a property
        // is tied to a column in one of the two lists, not in both.
        for (TDisplayColumnList* columns : {c.G_DisplayNamesList.get(), c.G_DisplayNoNamesList.get()}) {
            if (!columns)
                continue;
            if (const int at = columns->IndexOfFieldName(field); at >= 0) {
                columns->Items(at)->PropertyRef = property->PropertyRef;
                break;
            }
        }
    });
}

// --- hunt devices, regions, page messages -----------------------------------------------------

void ProcessParkDevices(const TQDXHuntDeviceDetails& r) {
    TConsoleContext& c = consoleContext();
    TParkDevice* park = c.G_ParkDeviceList->Find(r.DeviceName);
    if (!park) {
        // A park device always stands on an internal device that is already known. Unlike a
        // voice-mail device, it is not made from the record alone, and the record is dropped when
        // there is none.
        TInternalDevice* device =
            c.G_InternalDeviceList ? c.G_InternalDeviceList->Find(r.DeviceName) : nullptr;
        if (!device)
            return;
        park = c.G_ParkDeviceList->AddOwned(std::make_unique<TParkDevice>(device));
        // Links the two both ways; the park device was given its internal device when it was made.
        device->ParkDevice = park;
    }
    TInternalDevice* device = park->Device;
    if (!device)
        return;
    // Copied, not referenced, because the next line overwrites the value and the old group is
    // still needed to take the device out of it.
    const std::string old = device->ResourceGroupRef();
    device->SetResourceGroupRef(r.ResourceGroupReference);
    // The device leaves its old group only when the group really changes. A device that had no
    // group has nothing to leave.
    if (!old.empty() && old != r.ResourceGroupReference)
        if (TQDXResourceGroup* group = c.G_ResourceGroupList->Find(old))
            group->ParkDevices.RemoveDevice(park);
    // No group before and none now means there is nothing to join or refresh.
    if (old.empty() && r.ResourceGroupReference.empty())
        return;
    JoinResourceGroup(*park, r.ResourceGroupReference);
}

void ProcessVoiceMailDevices(const TQDXHuntDeviceDetails& r) {
    TConsoleContext& c = consoleContext();
    if (!c.G_InternalDeviceList)
        return;
    TInternalDevice* device = c.G_InternalDeviceList->Find(r.DeviceName);
    // An unknown device is made here with the record's name as its number. A known one is only
    // marked, so whatever else it holds is kept.
    if (!device) {
        auto made = std::make_unique<TInternalDevice>();
        made->DeviceNumber = r.DeviceName;
        device = made.get();
        c.G_InternalDeviceList->Add(r.DeviceName, std::move(made));
    }
    device->VoiceMailDevice = true;
    device->SetResourceGroupRef(r.ResourceGroupReference);
}

TCallObject* selectedCall() {
    TConsoleContext& c = consoleContext();
    // The order decides when more than one list reports focus: current calls, then the hold queue,
    // then the call list. A focused list without a valid selection does not end the search.
    for (WindowList which : {WindowList::CurrentCallList, WindowList::HoldQueueList, WindowList::CallList}) {
        TLineList& list = c.List(which);
        const TListViewState& view = list.View();
        if (!view.Focused())
            continue;
        const int at = view.ItemIndex();
        if (at < 0 || at >= list.Count())
            continue;
        // A selected line that is not a call's line fails the cast, and the search goes on with
        // the next list.
        if (auto* line = dynamic_cast<TBaseCallDisplayObject*>(list.Line(at)))
            return line->Call;
    }
    return nullptr;
}

void RefreshParkDevicesListbox() {
    try {
        const TRegistryObject& s = consoleSettings();
        if (!s.AllowCallParking)
            return;
        // Either all park devices are listed or just those that concern the selected call. In the
        // second case the list stays as it is when no call is selected.
        if (!s.OnlyShowCallRelatedParkDevices)
            PopulateParkDeviceList(*consoleContext().G_ParkDeviceList);
        else if (TCallObject* call = selectedCall())
            GP_ProcessCallParkDisplay(call);
    } catch (const std::exception& e) {
        // Runs after walkPage has returned, outside its catch, so it needs this one of its own.
        EXCEPTION("RefreshParkDevicesListbox", e.what());
    }
}

void ProcessHuntDevices(TRuntimeEventItem& event) {
    walkPage<TQDXHuntDeviceDetails>(event, "ProcessHuntDevices", [](auto& r) {
        switch (r->DeviceType) {
        case 5: {
            TDownloadLists& l = lists();
            // The first record under a name is kept and later ones are ignored.
            if (l.Kind5Devices.IndexOf(r->DeviceName) < 0) {
                auto kept = std::make_unique<THuntDeviceRecord>();
                kept->Record = std::move(*r);
                // Read from the kept record, because the page's record has just been moved from
                // and its name can no longer be relied on.
                const std::string key = kept->Record.DeviceName;
                l.Kind5Devices.Add(key, std::move(kept));
            }
            break;
        }
        case 6:
            // Caught for each record, so one device that fails does not cost the rest of the page.
            // The same holds for the voice-mail branch below.
            try {
                ProcessParkDevices(*r);
            } catch (const std::exception& e) {
                EXCEPTION("ProcessParkDevices", e.what());
            }
            break;
        case 7:
            try {
                ProcessVoiceMailDevices(*r);
            } catch (const std::exception& e) {
                EXCEPTION("ProcessVoiceMailDevices", e.what());
            }
            break;
        default:
            break;
        }
    });
    // Done once for the page and not for each device, since it may fill the whole list again.
    RefreshParkDevicesListbox();
}

void ProcessDirRegions(TRuntimeEventItem& event) {
    walkPage<TDirectoryRegion>(event, "ProcessDirRegions", [](auto& r) {
        TRegionList& regions = *consoleContext().G_RegionList;
        // A known region is renamed in place, because page groups may already be attached to this
        // object.
        TPageLocation* location = regions.Find(r->RegionReference);
        if (!location) {
            auto made = std::make_unique<TPageLocation>();
            made->RegionRef = r->RegionReference;
            location = made.get();
            regions.Add(r->RegionReference, std::move(made));
        }
        location->RegionName = r->RegionName;
    });
}

// Adds or moves an object of a display-order list to its sequence.
template <class Item>
Item* placeInOrder(TDisplayOrderList<Item>& list, const std::string& ref, int32_t sequence,
                   const std::function<std::unique_ptr<Item>()>& make) {
    // Looks the object up by reference, so it is found whatever its place. `make` is called only
    // when there is none, and the caller fills in the remaining fields for old and new alike.
    const int at = list.IndexOf(ref);
    if (at < 0) {
        std::unique_ptr<Item> made = make();
        Item* item = made.get();
        item->DisplaySequence = sequence;
        list.AddItem(ref, sequence, std::move(made));
        return item;
    }
    Item* item = list.At(at);
    if (item->DisplaySequence != sequence) {
        // The object is taken out before its sequence changes, as the list is ordered by that
        // value. Ownership passes through `taken`, so the address stays the same and `item` is
        // still valid on return.
        std::unique_ptr<Item> taken = list.TakeItem(at);
        taken->DisplaySequence = sequence;
        list.AddItem(ref, sequence, std::move(taken));
    }
    return item;
}

void ProcessPageMessageHeaders(TRuntimeEventItem& event) {
    walkPage<TMessageGroup>(event, "ProcessPageMessageHeaders", [](auto& r) {
        // Records of any other category are dropped, and their items then find no message in
        // ProcessPageMessageItems.
        if (r->Category != "REQ")
            return;
        TPageMessage* m = placeInOrder<TPageMessage>(*consoleContext().G_PageMessageList, r->GroupReference,
                                                     r->DisplaySequence, [&r] {
                                                         auto made = std::make_unique<TPageMessage>();
                                                         made->MessageRef = r->GroupReference;
                                                         return made;
                                                     });
        m->Description = r->Description;
        m->Category = r->Category;
        m->Type = r->Type;
        m->Timeout = r->Timeout;
        m->DisplayName = r->DisplayName;
        // Compared exactly, unlike the busy-lamp flag: a small "y" counts as no.
        m->AutoOpen = r->AutoOpen == "Y";
    });
}

void ProcessPageMessageItems(TRuntimeEventItem& event) {
    walkPage<TMessageGroupItem>(event, "ProcessPageMessageItems", [](auto& r) {
        TPageMessage* m = consoleContext().G_PageMessageList->Find(r->GroupReference);
        // An item whose message is not known at this point is dropped, so a message's header has
        // to be handled before its items.
        if (!m)
            return;
        TPageMessageItem* item =
            placeInOrder<TPageMessageItem>(m->Items, r->ItemReference, r->DisplaySequence, [&r] {
                auto made = std::make_unique<TPageMessageItem>();
                made->ItemRef = r->ItemReference;
                return made;
            });
        // A plain pointer back to the message that holds the item.
        item->Message = m;
        item->Priority = r->Priority;
        item->DisplayName = r->DisplayName;
        item->DefaultContent = r->DefaultContent;
        item->FreeText = r->FreeText == "Y";
    });
}

// --- filters and sources -----------------------------------------------------------------------

void ProcessQueueFilterItems(TRuntimeEventItem& event) {
    walkPage<TQDXFilterItemDetails>(event, "ProcessQueueFilterItems", [](auto& r) {
        // An allocation may have made this filter earlier. Only its details are replaced then, so
        // the lines placed in its views remain.
        TCallFilter* filter = callFilter(r->ThirdReference);
        filter->Details = *r;
    });
}

void ProcessExtSourceDetails(TRuntimeEventItem& event) {
    walkPage<serverlink::TExtSourceDetails>(event, "ProcessExtSourceDetails", [](auto& r) {
        TConsoleContext& c = consoleContext();
        if (!c.G_ExternalSourceList)
            c.G_ExternalSourceList = std::make_unique<TExternalSourceList>();
        // A known source is left as it is, so the first record for a reference decides its fields.
        if (c.G_ExternalSourceList->Find(r->SourceReference))
            return;
        auto made = std::make_unique<TExternalSource>();
        made->SourceRef = r->SourceReference;
        made->Description = r->Description;
        made->DataAccess = r->DataAccess;
        made->ActiveFlag = r->ActiveFlag;
        const std::string key = made->SourceRef;
        c.G_ExternalSourceList->Add(key, std::move(made));
    });
}

void ProcessExtSourceMapping(TRuntimeEventItem& event) {
    TExternalSource* source = nullptr;
    walkPage<serverlink::TExtSourceMapping>(event, "ProcessExtSourceMapping", [&source](auto& r) {
        TConsoleContext& c = consoleContext();
        // A mapping cannot be stored before its source, so it is dropped if there is no source
        // list yet.
        if (r->MappingReference.empty() || !c.G_ExternalSourceList)
            return;
        if (!source || source->SourceRef != r->SourceReference)
            source = c.G_ExternalSourceList->Find(r->SourceReference);
        // One mapping is kept for each destination property. The first one applied stays, and a
        // repeated record changes nothing.
        if (source && source->Mappings.IndexOfField(r->DestinationProperty) < 0)
            source->Mappings.Add(r->DestinationProperty, r->DirectionType);
    });
}

void ProcessContactInfo(TRuntimeEventItem& event) {
    walkPage<TQDXContactInformation>(event, "ProcessContactInfo", [](auto& r) {
        TContactList& contacts = *consoleContext().G_ContactList;
        TContactDetails* contact = contacts.FindContact(r->ContactReference);
        if (!contact)
            return;
        // A contact without any information has a null Info, so that is tested before the search.
        if (contact->Info && contact->Info->IndexOfInfoRef(r->InformationReference) >= 0) {
            contacts.UpdateContactInfo(contact, r->InformationReference, r->AbsenceMessage,
                                       r->InformationText);
            return;
        }
        auto info = std::make_unique<TInfoDetails>();
        info->InfoRef = r->InformationReference;
        info->ContactRef = r->ContactReference;
        info->FirstText = r->InformationText;
        info->SecondText = r->AbsenceMessage;
        // Ownership of the new information passes to the contact list here, so `info` must not be
        // used after this call.
        contacts.AddContactInfo(contact, std::move(info));
        // The lines of the contact's numbers show the new information.
        contact->RefreshDisplayObjects();
    });
}

// --- queues and notes -----------------------------------------------------------------------

void ProcessQueueOverflows(TRuntimeEventItem& event) {
    TQDXQueue* queue = nullptr;
    walkPage<TQDXQueueOverflowDetails>(event, "ProcessQueueOverflows", [&queue](auto& r) {
        TConsoleContext& c = consoleContext();
        if (!c.G_QueueIndex)
            return;
        // The last queue is reused while successive records name the same one, which saves a
        // search for each overflow of a queue.
        if (!queue || queue->QueueRef != r->QueueReference)
            queue = c.G_QueueIndex->Find(r->QueueReference);
        if (!queue)
            return; // a queue the console does not know
        auto overflow = std::make_unique<TQOverflow>();
        overflow->OverflowKey = r->OverflowKey;
        overflow->OverflowType = r->OverflowType;
        overflow->DestinationType = r->DestinationType;
        overflow->Destination = r->Destination;
        overflow->OverflowData = r->OverflowData;
        // The old overflow under this key goes before the new one is added, so a re-read page
        // replaces the overflows and does not double them.
        if (const int at = queue->Overflows.IndexOf(r->OverflowKey); at >= 0)
            queue->Overflows.Delete(at);
        queue->Overflows.Add(r->OverflowKey, std::move(overflow));
    });
}

void ProcessImportantNotes(TRuntimeEventItem& event) {
    walkPage<TQDXNotesKeyword>(event, "ProcessImportantNotes", [](auto& r) {
        std::vector<TImportantNoteKeyword>& keywords = consoleContext().G_NotesKeywordList;
        auto known = std::find_if(keywords.begin(), keywords.end(), [&](const TImportantNoteKeyword& k) {
            return k.Reference == r->KeywordReference;
        });
        // The iterator must be taken from insert, because growing the vector can invalidate the
        // old one. New keywords go to the end, so the order is that of arrival.
        if (known == keywords.end())
            known = keywords.insert(keywords.end(), {r->KeywordReference, {}, {}});
        known->Keyword = r->Keyword;
        known->Description = r->Description;
    });
    // One repaint for the whole page, after all its keywords are in.
    if (ConsoleWindow* w = consoleServices().window)
        w->Refresh();
}

// --- speed dials ----------------------------------------------------------------------------

// The order of a sort column and the speed dial's text for it; none for other columns.
TCustomSearchList* speedDialOrder(TSpeedDialSortList& list, int column) {
    switch (column) {
    case 3:
        return &list.ByCompany;
    case 5:
        return &list.ByNumber;
    case 24:
        return &list.ByName;
    default:
        return nullptr;
    }
}

// Compares the wrapped speed dial by address, line by line, as the box follows a changing order
// and its position cannot be known from the dial. Lines of another kind are passed over.
int speedDialLine(const TLineList& lines, const TSpeedDial* speedDial) {
    for (int i = 0; i < lines.Count(); ++i)
        if (auto* line = dynamic_cast<TSpeedDialLine*>(lines.Line(i)); line && line->SpeedDial == speedDial)
            return i;
    return -1;
}

void ProcessSpeedDials(TRuntimeEventItem& event) {
    walkPage<TQDXSpeedDials>(event, "ProcessSpeedDials", [](auto& r) {
        TConsoleContext& c = consoleContext();
        if (!c.G_SpeedDialList)
            c.G_SpeedDialList = std::make_unique<TSpeedDialSortList>();
        TSpeedDialSortList& list = *c.G_SpeedDialList;
        TLineList& box = c.SpeedDialListBox;
        const std::string own = clientReference();
        // A speed dial without an owner is not treated as another console's, so it is shown here
        // as well.
        const bool others = !r->OwnerReference.empty() && r->OwnerReference != own;
        TSpeedDial* speedDial = list.Find(r->SpeedDialReference);
        if (!speedDial) {
            if (others)
                return; // another console's
            auto made = std::make_unique<TSpeedDial>();
            made->SpeedDialRef = r->SpeedDialReference;
            made->Owner = r->OwnerReference;
            made->Number = r->Text1;
            made->Name = r->Text2;
            made->Company = r->Text3;
            speedDial = made.get();
            list.Add(speedDial->SpeedDialRef, std::move(made));
            TCustomSearchList* sorted = speedDialOrder(list, list.SortColumn);
            if (!sorted)
                return;
            // The sort column's order is filled first, because the position it returns is also the
            // new line's place in the list box.
            const int at = sorted->Add(sorted == &list.ByName      ? speedDial->Name
                                       : sorted == &list.ByCompany ? speedDial->Company
                                                                   : speedDial->Number,
                                       speedDial);
            // The other two orders are filled as well, so that each of the three holds the speed
            // dial under its own text.
            for (auto [order, text] :
                 {std::pair{&list.ByName, &speedDial->Name}, std::pair{&list.ByCompany, &speedDial->Company},
                  std::pair{&list.ByNumber, &speedDial->Number}})
                if (order != sorted)
                    order->Add(*text, speedDial);
            if (at < 0 || at > box.Count())
                box.Add(std::make_unique<TSpeedDialLine>(speedDial));
            else
                box.Insert(at, std::make_unique<TSpeedDialLine>(speedDial));
            return;
        }
        speedDial->Owner = r->OwnerReference;
        if (others) {
            list.DeleteSpeedDial(speedDial->SpeedDialRef); // re-assigned to another console
            return;
        }
        // Every order whose text changed is keyed again; the list box follows its sort column.
        bool moved = false;
        // Null when the sort column has no order of its own. No order in the loop can equal it
        // then, so `moved` stays false and the pointer is not used below.
        TCustomSearchList* sorted = speedDialOrder(list, list.SortColumn);
        for (auto [order, text, value] : {std::tuple{&list.ByName, &speedDial->Name, &r->Text2},
                                          std::tuple{&list.ByCompany, &speedDial->Company, &r->Text3},
                                          std::tuple{&list.ByNumber, &speedDial->Number, &r->Text1}}) {
            if (*text == *value)
                continue;
            // The entry has to be removed under the old text, which is the key it was filed with,
            // before the text is overwritten.
            RemoveEntryOf(*order, *text, speedDial);
            *text = *value;
            order->Add(*text, speedDial);
            moved |= order == sorted;
        }
        const int line = speedDialLine(box, speedDial);
        // Only a change of the text the box is sorted by moves the line. If a dial is renamed
        // while the box is sorted by number, the line stays in place and is just marked as
        // changed.
        if (moved && line >= 0) {
            // The line object itself is moved and not made again. It is taken out first, so the
            // box has one line fewer when the new place is checked against its count.
            std::unique_ptr<TObject> taken = box.Take(line);
            const int at = sorted->IndexOfObject(speedDial);
            if (at < 0 || at > box.Count())
                box.Add(std::move(taken));
            else
                box.Insert(at, std::move(taken));
        } else if (line >= 0) {
            box.Changed(line);
        }
    });
}

// --- presence ---------------------------------------------------------------------------------

void ProcessPresenceStatus(TRuntimeEventItem& event) {
    walkPage<TPresenceStatus>(event, "ProcessPresenceStatus", [](auto& r) {
        TDisplayOrderList<TDSKPresenceStatus>& statuses = lists().PresenceStatuses;
        TDSKPresenceStatus* status = statuses.Find(r->StatusReference);
        const bool made = status == nullptr;
        // Owns a new status while its fields are set, since the list needs the sequence when the
        // status is added.
        std::unique_ptr<TDSKPresenceStatus> fresh;
        if (made) {
            fresh = std::make_unique<TDSKPresenceStatus>();
            fresh->StatusRef = r->StatusReference;
            status = fresh.get();
        }
        status->DisplayName = r->DisplayName;
        status->Sequence = r->DisplaySequence;
        status->Priority = r->Priority;
        status->DoNotDisturb = r->DoNotDisturb;
        status->NotesRule = r->FreeText;
        status->ExpiryDateRule = r->ExpiryDate;
        status->ExpiryTimeRule = r->ExpiryTime;
        status->AlternateNumberRule = r->DefaultContactNumber;
        // An existing status keeps its place.
        if (made)
            statuses.AddItem(status->StatusRef, status->Sequence, std::move(fresh));
    });
}

// The record's contact, kept while consecutive records name the same one.
TContactDetails* contactOf(const std::string& ref, std::string& lastRef, TContactDetails*& last) {
    // Both `lastRef` and `last` belong to the calling handler, so nothing is remembered from one
    // page to the next. A contact that was not found is searched for again each time.
    if (!last || ref != lastRef) {
        lastRef = ref;
        last = consoleContext().G_ContactList ? consoleContext().G_ContactList->FindContact(ref) : nullptr;
    }
    return last;
}

bool dialogShown(ConsoleDialog dialog) {
    return DialogShown(consoleContext().Services.dialogs, dialog);
}

// An 8-byte date and time, sent as two words, low first.
platform::TDateTime dateTimeOf(int32_t low, int32_t high) {
    // Each word is made unsigned before it is widened. With low = -1 and high = 1 the result is
    // 0x00000001FFFFFFFF; widened with its sign, the low word would turn the whole high half into
    // ones.
    const uint64_t bits =
        (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low);
    // Reinterprets the bits without converting the number, and compiles only if both types have
    // the same size.
    return std::bit_cast<platform::TDateTime>(bits);
}

void ProcessContactStatus(TRuntimeEventItem& event) {
    std::string contactRef, statusRef;
    TContactDetails* contact = nullptr;
    TDSKPresenceStatus* presence = nullptr;
    // Separates "not looked up yet" from "looked up and not found", as both leave `presence` null.
    // Without it the first record could skip its search when its reference equals the initial
    // text.
    bool presenceLooked = false;
    walkPage<TContactStatus>(event, "ProcessContactStatus", [&](auto& r) {
        TContactDetails* target = contactOf(r->ContactReference, contactRef, contact);
        if (!target)
            return;
        if (!presenceLooked || r->PresenceStatusReference != statusRef) {
            presenceLooked = true;
            statusRef = r->PresenceStatusReference;
            presence = lists().PresenceStatuses.Find(statusRef);
        }
        TDSKContactStatus* state = target->ContactStatus;
        // A contact holds one state. A record with a different state reference is ignored while
        // the contact has one.
        if (state && state->ContactStatusRef != r->ContactStatusReference)
            return;
        if (!state) {
            TOwningSearchList<TDSKContactStatus>& states = lists().ContactStatuses;
            // The state may exist already under another contact. It is then taken over from there
            // further down and not made a second time.
            state = states.Find(r->ContactStatusReference);
            if (!state) {
                auto fresh = std::make_unique<TDSKContactStatus>(target);
                fresh->ContactStatusRef = r->ContactStatusReference;
                state = fresh.get();
                states.Add(state->ContactStatusRef, std::move(fresh));
            }
        }
        // Has to run while Status still names the old status; after the assignment below, that
        // status's list could no longer be reached.
        if (state->Status && state->Status != presence)
            RemoveEntryOf(state->Status->ContactStatuses, {}, state);
        // A state that moves to another contact leaves the one it had.
        if (state->Contact && state->Contact != target && state->Contact->ContactStatus == state) {
            state->Contact->ContactStatus = nullptr;
            // The former contact is refreshed after its pointer is cleared, so its lines no longer
            // show the state.
            state->Contact->RefreshDisplayObjects();
        }
        state->Contact = target;
        state->Status = presence;
        state->CreationTime = dateTimeOf(r->CreatedLow, r->CreatedHigh);
        state->Notes = r->Notes;
        state->DoNotDisturb = platform::upperCase(r->DoNotDisturb) == "Y";
        state->Expiry = dateTimeOf(r->ExpiryLow, r->ExpiryHigh);
        state->SetRedirectNumber(r->AlternateNumber);
        // The state is listed once under its presence status. A record whose status is unknown
        // leaves the state without one.
        if (presence && presence->ContactStatuses.IndexOfObject(state) < 0)
            presence->ContactStatuses.Add(state->ContactStatusRef, state);
        if (!target->ContactStatus)
            target->ContactStatus = state;
        // Comes after all the fields are set and the state is attached, so the lines are drawn
        // from the complete state.
        target->RefreshDisplayObjects();
        if (dialogShown(ConsoleDialog::StatusForm))
            consoleContext().Services.dialogs->StatusUpdateContactStatus(target->ContactRef, state);
    });
}

// --- calendar ---------------------------------------------------------------------------------

TProfilesList& profiles() {
    TConsoleContext& c = consoleContext();
    if (!c.G_ProfilesList)
        c.G_ProfilesList = std::make_unique<TProfilesList>();
    return *c.G_ProfilesList;
}

// Record: profile reference, name, e-mail address, three further texts, the free flag.
void ProcessExchangeProfiles(TRuntimeEventItem& event) {
    walkPage<TEXCHProfileDetails>(event, "ProcessExchangeProfiles", [](auto& r) {
        TProfilesList& list = profiles();
        // Profiles are found by their reference. The address can change, and the code below treats
        // that as a move.
        const int at = list.IndexOf(r->Text1);
        TProfile* profile = at >= 0 ? list.At(at) : nullptr;
        bool stateChanged = false, moved = false;
        if (profile) {
            stateChanged = profile->Free != r->Flag;
            // The comparison ignores case, so an address that differs only in capitals is not a
            // move and its contacts stay linked.
            if (AnsiCompareText(profile->Email, r->Text3) != 0) {
                moved = true;
                // Taken out before the address changes and added again afterwards. `profile` stays
                // valid throughout, because the object itself is not copied.
                std::unique_ptr<TProfile> taken = list.RemoveProfile(at);
                taken->Email = r->Text3;
                const std::string key = taken->ProfileRef;
                list.AddProfile(key, std::move(taken));
                // These contacts were matched by the old address, so all of them are released; the
                // search below links those with the new one. It runs downwards because each pass
                // deletes its entry.
                for (int i = profile->Contacts.Count() - 1; i >= 0; --i) {
                    auto* contact = static_cast<TContactDetails*>(profile->Contacts.GetObject(i));
                    // A contact may have been linked to another profile in the meantime, and that
                    // link is not to be broken.
                    if (contact->Profile == profile)
                        contact->Profile = nullptr;
                    contact->RefreshDisplayObjects();
                    profile->Contacts.Delete(i);
                }
            }
        } else {
            auto fresh = std::make_unique<TProfile>();
            fresh->ProfileRef = r->Text1;
            fresh->Email = r->Text3;
            profile = fresh.get();
            list.AddProfile(profile->ProfileRef, std::move(fresh));
        }
        profile->Name = r->Text2;
        profile->Free = r->Flag;
        const bool refresh = at >= 0 && stateChanged && !moved;
        TDirectoryViews* views = consoleContext().G_DirectoryViews.get();
        TCustomSearchList* column =
            !views ? nullptr : views->InternalView.ColumnList(static_cast<int>(DisplayText::Email));
        // An empty address would be the beginning of every key and would link every contact to
        // this profile.
        if (!column || profile->Email.empty())
            return;
        // A key is the address, its padding and the secondary and last-name texts: the keys that
        // start with the address hold every line that has it, each checked by its own address.
        const std::string& email = profile->Email;
        std::string buffer;
        // Starts at the nearest key and goes forward, as all keys with the same beginning stand
        // next to each other in the sorted column.
        for (int i = column->FindNearest(email); i >= 0 && i < column->Count(); ++i) {
            const std::string_view key = column->KeyText(i, buffer);
            // The first key that does not begin with the address ends the run. The length is
            // tested first, so a shorter key cannot pass.
            if (key.size() < email.size() || AnsiCompareText(key.substr(0, email.size()), email) != 0)
                break;
            const TDisplayObject* line = column->ObjectAs<TDisplayObject>(i);
            TContactDetails* contact = line->Contact;
            if (!contact || AnsiCompareText(line->Text(DisplayText::Email), email) != 0)
                continue;
            contact->Profile = profile;
            // A contact with several numbers has several lines with the same address, but it is
            // listed once.
            if (profile->Contacts.IndexOfObject(contact) < 0)
                profile->Contacts.Add(contact->ContactRef, contact);
            if (refresh)
                contact->RefreshDisplayObjects();
        }
    });
}

void ProcessExchangeMeetings(TRuntimeEventItem& event) {
    walkPage<TEXCHMeetingDetails>(event, "ProcessExchangeMeetings", [](auto& r) {
        TOwningSearchList<TMeeting>& meetings = lists().Meetings;
        TMeeting* meeting = meetings.Find(r->MeetingReference);
        // Noted before a new meeting is made, because afterwards the pointer is set in both cases.
        const bool existed = meeting != nullptr;
        if (!meeting) {
            auto fresh = std::make_unique<TMeeting>();
            meeting = fresh.get();
            meetings.Add(r->MeetingReference, std::move(fresh));
        }
        meeting->Subject = r->Subject;
        meeting->Location = r->Location;
        meeting->BusyStatus = r->BusyStatus;
        meeting->Start = dateTimeOf(r->StartLow, r->StartHigh);
        meeting->End = dateTimeOf(r->EndLow, r->EndHigh);
        meeting->AllDay = r->AllDay;
        meeting->Recurring = r->Recurring;
        meeting->RecurrencePattern = r->RecurrencePattern;
        // Only a meeting that was already known is reported to the open window. A new one has no
        // profile yet, and the window is refreshed when ProcessExchangeProfileMeetings links it.
        if (existed && dialogShown(ConsoleDialog::MeetingsForm))
            consoleContext().Services.dialogs->MeetingsUpdateMeeting(meeting);
    });
}

// Record: meeting reference, profile reference, a flag, the response code, a text, the current
// flag.
void ProcessExchangeProfileMeetings(TRuntimeEventItem& event) {
    std::string profileRef;
    TProfile* profile = nullptr;
    walkPage<TEXCHProfileMeetingDetails>(event, "ProcessExchangeProfileMeetings", [&](auto& r) {
        if (!profile || r->Text2 != profileRef) {
            profileRef = r->Text2;
            profile = profiles().Find(profileRef);
        }
        TMeeting* meeting = lists().Meetings.Find(r->Text1);
        // A link needs both ends. If the profile or the meeting is not known the record is
        // dropped, so both kinds of page have to be handled before this one.
        if (!profile || !meeting)
            return;
        TOwningSearchList<TProfileMeeting>& links = lists().ProfileMeetings;
        // The pair of references identifies the link, meeting first: M1 and P2 give M1P2. A
        // re-read record therefore finds its link and updates it.
        const std::string key = r->Text1 + r->Text2;
        TProfileMeeting* link = links.Find(key);
        if (!link) {
            auto fresh = std::make_unique<TProfileMeeting>();
            link = fresh.get();
            links.Add(key, std::move(fresh));
        }
        // The link is owned by the ProfileMeetings list and only pointed at from the profile and
        // the meeting. This is why the destructor clears that list before the meetings.
        link->Profile = profile;
        link->Meeting = meeting;
        link->ResponseCode = static_cast<char>(r->Value);
        link->Current = r->Flag2;
        // Filed under the meeting's start time, and only if the link is not there yet. The
        // meeting's own list below is treated the same way.
        if (profile->Meetings.IndexOf(link) < 0)
            profile->Meetings.Add(link, meeting->Start);
        if (meeting->ProfileMeetings.IndexOf(link) < 0)
            meeting->ProfileMeetings.Add(link, meeting->Start);
        // The contacts were linked to the profile by address in ProcessExchangeProfiles. A profile
        // without contacts refreshes nothing.
        for (int i = 0; i < profile->Contacts.Count(); ++i)
            static_cast<TContactDetails*>(profile->Contacts.GetObject(i))->RefreshDisplayObjects();
        if (dialogShown(ConsoleDialog::MeetingsForm))
            consoleContext().Services.dialogs->MeetingsRefreshMeetings();
    });
}

} // namespace

// Ties each kind of event to its handler; a page handler expects the record type its walk names,
// so an event tied to the wrong one would have its page dropped unread. Nothing is processed here.
void InstallDownloadHandlers(TRuntimeEventsThread& thread, TConfigurationDownload& download) {
    thread.SetHandler(RuntimeEvent::retDirGroup, ProcessDirGroup);
    thread.SetHandler(RuntimeEvent::retDirGroupNo, ProcessDirGroupNo);
    thread.SetHandler(RuntimeEvent::retDirGroupAlloc, ProcessDirGroupAllocs);
    thread.SetHandler(RuntimeEvent::retContactDetails, ProcessContactDetails);
    thread.SetHandler(RuntimeEvent::retContactNumbers, ProcessContactNumbers);
    thread.SetHandler(RuntimeEvent::retContactItemDetails, ProcessContactProperties);
    thread.SetHandler(RuntimeEvent::retContactPropertyDetails, ProcessContactPropertyDetails);
    thread.SetHandler(RuntimeEvent::retParkDevices, ProcessHuntDevices);
    thread.SetHandler(RuntimeEvent::retDirRegionDetails, ProcessDirRegions);
    thread.SetHandler(RuntimeEvent::retPresenceStatus, ProcessPresenceStatus);
    thread.SetHandler(RuntimeEvent::retContactStatus, ProcessContactStatus);
    thread.SetHandler(RuntimeEvent::retExchangeProfiles, ProcessExchangeProfiles);
    thread.SetHandler(RuntimeEvent::retExchangeMeetings, ProcessExchangeMeetings);
    thread.SetHandler(RuntimeEvent::retExchangeProfileMeetings, ProcessExchangeProfileMeetings);
    thread.SetHandler(RuntimeEvent::retSpeedDials, ProcessSpeedDials);
    thread.SetHandler(RuntimeEvent::retContactInfo, ProcessContactInfo);
    thread.SetHandler(RuntimeEvent::retQOverflowDetails, ProcessQueueOverflows);
    thread.SetHandler(RuntimeEvent::retImportantNotes, ProcessImportantNotes);
    thread.SetHandler(RuntimeEvent::retQFilterItemDetails, ProcessQueueFilterItems);
    thread.SetHandler(RuntimeEvent::retExtSourceDetails, ProcessExtSourceDetails);
    thread.SetHandler(RuntimeEvent::retExtSourceMapping, ProcessExtSourceMapping);
    thread.SetHandler(RuntimeEvent::retPageMessageHdrDetails, ProcessPageMessageHeaders);
    thread.SetHandler(RuntimeEvent::retPageMessageItmDetails, ProcessPageMessageItems);
    // These three events use nothing from the event itself and only call the download object. It
    // is captured by reference, so it must live as long as the thread can still run these
    // handlers.
    thread.SetHandler(RuntimeEvent::retExtStatusPanel,
                      [&download](TRuntimeEventItem&) { download.ProcessExtStatusPanel(); });
    thread.SetHandler(RuntimeEvent::retDownLoadCompleteStatusPanel,
                      [&download](TRuntimeEventItem&) { download.ProcessDownloadCompleteStatusPanel(); });
    thread.SetHandler(RuntimeEvent::retStatusPanelRemoveStatus,
                      [&download](TRuntimeEventItem&) { download.ProcessStatusPanelRemoveStatus(); });
}

} // namespace console
