/*
 * Controllers of the reason code and completion code editors, which change a graph of records in
 * memory and leave storing it to Save. FormInitialise loads the graph and fills sorted row lists
 * whose entries point to records the graph owns, so a row must go before its record is freed.
 * Selecting or starting an entry first settles any unapplied change through ConfirmAbandonChanges;
 * Update then checks the page's Fields, writes them to the record and its row, and marks the graph
 * modified. The assignment page works on two lists of codes, and the group's own codes change only
 * in UpdateAssignment. FocusPage and FocusControl tell the view where to send the user after a
 * refusal.
 */
#include "admin/users/code_editors.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <utility>

#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/sql/sql_layer.h"
#include "platform/text.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// The rows sorted by their first column, as the lists keep them.
void fillSorted(TEditorRows& rows, std::vector<std::pair<std::vector<std::string>, void*>> items) {
    // Each item needs at least one cell, as the first is the sort key. The comparison goes by
    // character value, so "B10" comes before "B2" and capitals before small letters; equal keys
    // keep the order they had in the graph.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first[0] < b.first[0]; });
    rows.Clear();
    for (auto& [cells, object] : items)
        rows.Add(std::move(cells), object);
}

// The row to select after row `removed` went: the one that took its place, else the new last.
int rowAfterRemoval(const TEditorRows& rows, int removed) {
    // Must be called after the row has been removed. With five rows, removing row 4 leaves four
    // and gives min(4, 3) = 3, the new last; removing row 1 gives 1, the row that moved up.
    if (rows.Count() == 0)
        return -1;
    return std::min(removed, rows.Count() - 1);
}

// Takes the code out of its keyed list and frees it.
void freeCode(TQDXReasonCodeList& list, const TQDXReasonCodeDetails* code) {
    // Looks for the record by address, since the list frees by index. It returns right after Free,
    // because the code is gone and the indexes behind it have changed. A code that is not in the
    // list is left alone.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) == code) {
            list.Free(i);
            return;
        }
}

// The pending questions of a code editor: only the first page with an unapplied change is asked;
// No keeps it and shows that page (`focusPage`), Yes drops it.
int askFirstPending(std::initializer_list<std::pair<bool*, const char*>> pages, int& focusPage) {
    // Counts along with the list, so the questions must be given in the order of the Page values:
    // a kept change in the third entry sets focusPage to 2.
    int page = 0;
    for (const auto& [pending, question] : pages) {
        if (*pending) {
            if (!askYes(question)) {
                focusPage = page;
                return editor_detail::kAnswerNo;
            }
            *pending = false;
            // Yes clears the flag of this one page and ends the search, so a change pending on a
            // later page stays pending and is asked about next time. The fields themselves are not
            // reset here; the caller shows another entry in their place.
            return editor_detail::kAnswerYes;
        }
        ++page;
    }
    return editor_detail::kAnswerYes;
}

// The object of a clicked row (null off the list); `same` when it is the one shown already.
void* clickedObject(const TCodeListPage& p, int row, bool& same) {
    // An empty page has a null Current, and a click off the list gives a null object; the null
    // test keeps those two from counting as the same entry.
    void* object = row >= 0 && row < p.Rows.Count() ? p.Rows.Object(row) : nullptr;
    same = object != nullptr && object == p.Current;
    return object;
}

// Decides whether a code appears in the lists. Update writes "N" into each code it stores, so a
// code entered here is listed again after the next load.
bool listed(const TQDXReasonCodeDetails& code) {
    return code.Permanent == "N";
}

} // namespace

// ---- Reason codes ----

bool TReasonCodesEditor::FormInitialise() {
    TEditorOpening opening;
    opening.Title = "Reason Codes";
    opening.ConnectionTexts = true;
    opening.Load = [](TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
        master.LoadReasonCodes(graph, status);
    };
    newPressed_ = false;
    if (!Open(opening))
        return false;
    // Runs after Open has succeeded, as listOf needs the loaded graph. ShowFirst then replaces
    // Current and Fields, which could still refer to the records of an earlier opening.
    for (Page page : {Unavailable, Break}) {
        std::vector<std::pair<std::vector<std::string>, void*>> items;
        TQDXReasonCodeList& list = listOf(page);
        for (int i = 0; i < list.Count(); ++i)
            if (listed(*list.Items(i)))
                items.push_back(
                    {{trimmed(list.Items(i)->Code), trimmed(list.Items(i)->Description)}, list.Items(i)});
        fillSorted(pages_[page].Rows, std::move(items));
        ShowFirst(page);
    }
    return true;
}

// The two types live in separate lists of the graph. That is why Update can accept the same code
// once as an unavailable reason and once as a break reason.
TQDXReasonCodeList& TReasonCodesEditor::listOf(Page page) {
    return page == Unavailable ? Graph()->ANRReasonCodes : Graph()->BreakReasonCodes;
}

void TReasonCodesEditor::ShowFirst(Page page) {
    TEditorRows& rows = pages_[page].Rows;
    show(page, rows.Count() > 0 ? static_cast<TQDXReasonCodeDetails*>(rows.Object(0)) : nullptr);
}

// Makes `code` the page's entry and drops whatever was typed, without a question; callers that may
// lose a change ask first. Null empties the edits and locks the box, which New unlocks again
// afterwards.
void TReasonCodesEditor::show(Page page, TQDXReasonCodeDetails* code) {
    TCodeListPage& p = pages_[page];
    p.Current = code;
    p.Fields = code == nullptr ? TCodeFields{} : TCodeFields{trimmed(code->Code), trimmed(code->Description)};
    p.BoxEnabled = code != nullptr;
    p.Pending = false;
}

// The order of the entries matches the Page values, since askFirstPending reports a kept change by
// its position.
int TReasonCodesEditor::ConfirmAbandonChanges() {
    return askFirstPending(
        {{&pages_[Unavailable].Pending,
          "The current unavailable reason details have been changed.\n\rDo you want to abandon changes?"},
         {&pages_[Break].Pending,
          "The current break reason details have been changed.\n\rDo you want to abandon changes?"}},
        FocusPage);
}

bool TReasonCodesEditor::SelectRow(Page page, int row) {
    TCodeListPage& p = pages_[page];
    bool same = false;
    void* object = clickedObject(p, row, same);
    // A second click on the entry already shown must not ask about its change or overwrite what
    // was typed.
    if (same)
        return true;
    // This asks about a pending change on either page, not just the one clicked. After No, the
    // shown entry and its typed text stay as they were.
    if (ConfirmAbandonChanges() == editor_detail::kAnswerNo)
        return false;
    show(page, static_cast<TQDXReasonCodeDetails*>(object));
    return true;
}

bool TReasonCodesEditor::New(Page page) {
    newPressed_ = true;
    if (ConfirmAbandonChanges() == editor_detail::kAnswerNo)
        return false;
    show(page, nullptr);
    // show has just locked the box and cleared Pending, so these two come after it. Pending is set
    // before anything is typed, so that Update is available at once and leaving the empty entry
    // asks first.
    pages_[page].BoxEnabled = true;
    pages_[page].Pending = true;
    FocusPage = page;
    FocusControl = page == Unavailable ? "ReasonCodeEdit" : "BreakCodeEdit";
    return true;
}

// Shows the message, records where the view should put the focus and returns false, so that a
// check in Update can refuse in one statement.
bool TReasonCodesEditor::refuse(Page page, const std::string& control, const std::string& text) {
    inform(text);
    FocusPage = page;
    FocusControl = control;
    return false;
}

bool TReasonCodesEditor::Update(Page page) {
    TCodeListPage& p = pages_[page];
    const bool unavailable = page == Unavailable;
    const std::string codeEdit = unavailable ? "ReasonCodeEdit" : "BreakCodeEdit";
    const std::string memo = unavailable ? "ReasonDescMemo" : "BreakDescMemo";
    // Trimmed first and cut last, so leading blanks do not use up the five characters: " lunch1 "
    // becomes "LUNCH1" and then "LUNCH". The checks below work on this final form and not on the
    // typed text.
    const std::string code = platform::upperCase(trimmed(p.Fields.Code)).substr(0, 5);
    const std::string description = trimmed(p.Fields.Description).substr(0, 50);
    if (code.empty())
        return refuse(page, codeEdit,
                      unavailable ? "You must specify a reason code." : "You must specify a break code.");
    if (description.empty())
        return refuse(page, memo,
                      unavailable ? "You must specify a reason code description."
                                  : "You must specify a break code description.");
    TQDXReasonCodeList& list = listOf(page);
    // Hidden rows of the type count too: the server knows them by their code.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) != p.Current && trimmed(list.Items(i)->Code) == code)
            return refuse(page, codeEdit, unavailable ? kReasonCodeExists : kBreakCodeExists);
    // Nothing has been changed up to here, so a refused Update leaves the graph and the rows as
    // they were. A null Current means the entry came from New and its record is made now.
    auto* reason = static_cast<TQDXReasonCodeDetails*>(p.Current);
    if (reason == nullptr) {
        // The reference is fetched only once the checks have passed, so refused entries use none
        // up. Without one the update stops before a record or row is added.
        const std::string ref = NewReference(kReasonRefKind);
        if (ref.empty())
            return false;
        auto created = std::make_unique<TQDXReasonCodeDetails>();
        created->UniqueRef = ref;
        // The list takes over the record and hands back a plain pointer, which the row and Current
        // share without owning it. The new row starts with blank cells that the common code below
        // fills.
        reason = list.Add(ref, std::move(created));
        p.Rows.Add({"", ""}, reason);
    }
    reason->Code = code;
    reason->Description = description;
    reason->Permanent = "N";
    reason->ReasonType = unavailable ? "ANR" : "OOT";
    // The row is looked up by its record and both cells are set before the sort, after which this
    // index may belong to another code.
    const int row = p.Rows.RowOf(reason);
    p.Rows.SetCell(row, 0, code);
    p.Rows.SetCell(row, 1, description);
    p.Rows.SortByFirstColumn();
    p.Current = reason;
    // The trimmed, upper-case and shortened values replace the typed ones, so the edits show
    // exactly what was stored.
    p.Fields = {code, description};
    p.Pending = false;
    MarkModified();
    Log(unavailable ? "UpdateUnavailableRsnButtonClick() : ReasonCode=" + code + " Desc=" + description +
                          " Date/Time(" + LogDateTime() + ")"
                    : "UpdateBreakButtonClick() : ReasonCode=" + code + " Desc=" + description +
                          " Reason_Permanent=N Reason_Type=OOT, Date/Time(" + LogDateTime() + ")");
    return true;
}

bool TReasonCodesEditor::Delete(Page page) {
    TCodeListPage& p = pages_[page];
    auto* reason = static_cast<TQDXReasonCodeDetails*>(p.Current);
    if (reason == nullptr)
        return false;
    const bool unavailable = page == Unavailable;
    if (!askYes(unavailable ? "Are you sure you want to delete this unavailable reason?"
                            : "Are you sure you want to delete this break reason?"))
        return false;
    // Break reasons can be referred to by the breaks in the queues' hours, through the record's
    // UniqueRef. One such break is enough to refuse, since deleting the reason would leave it with
    // a reference to nothing.
    if (!unavailable)
        for (const auto& queue : Graph()->Queues)
            for (const auto& entry : *queue->BreakHours)
                for (const auto& brk : entry->Details)
                    if (brk->ReasonRef == reason->UniqueRef) {
                        inform(kBreakReasonInUse);
                        return false;
                    }
    // The row goes first, while the record is still alive, and Current is cleared after the record
    // is freed, so neither keeps a pointer to it. An unapplied change to the deleted entry is
    // dropped by show without a question.
    const int row = p.Rows.RowOf(reason);
    p.Rows.Remove(row);
    freeCode(listOf(page), reason);
    p.Current = nullptr;
    const int next = rowAfterRemoval(p.Rows, row);
    show(page, next < 0 ? nullptr : static_cast<TQDXReasonCodeDetails*>(p.Rows.Object(next)));
    MarkModified();
    return true;
}

// Writes the whole graph, both reason lists included, and reports through `status`.
void TReasonCodesEditor::Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
    master.SaveReasonCodes(graph, status);
}

// ---- Completion codes ----

bool TCallCompletionEditor::FormInitialise() {
    TEditorOpening opening;
    opening.Title = "Call Completion";
    opening.ConnectionTexts = true;
    opening.Load = [](TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
        master.LoadCompletionCodes(graph, status);
    };
    if (!Open(opening))
        return false;
    fill();
    return true;
}

// Builds the lists of all three pages from the loaded graph. A group gets a row in two lists, one
// with its description for the Groups page and one with just its name for the assignment page.
void TCallCompletionEditor::fill() {
    TQDXStaticDetails& g = *Graph();
    std::vector<std::pair<std::vector<std::string>, void*>> codes, groups;
    AssignmentGroups.Clear();
    for (int i = 0; i < g.CompletionGroups.Count(); ++i) {
        TQDXCompletionCodeGroup* group = g.CompletionGroups.Items(i);
        groups.push_back({{trimmed(group->GroupName), trimmed(group->Description)}, group});
        AssignmentGroups.Add({trimmed(group->GroupName)}, group);
    }
    for (int i = 0; i < g.CompletionCodes.Count(); ++i) {
        TQDXReasonCodeDetails* code = g.CompletionCodes.Items(i);
        // CompletionCodes may hold other records as well; only listed codes of type "CCT" are
        // offered. showGroupCodes applies the same test, so both pages show the same codes.
        if (trimmed(code->ReasonType) == "CCT" && listed(*code))
            codes.push_back({{trimmed(code->Code), trimmed(code->Description)}, code});
    }
    fillSorted(codes_.Rows, std::move(codes));
    fillSorted(groups_.Rows, std::move(groups));
    AssignmentGroups.SortByFirstColumn();
    ShowFirst(Codes);
    ShowFirst(Groups);
    // No group is chosen yet, so all listed codes stand as available. Opening the assignment page
    // calls ShowFirst(Assignment), which picks the first group.
    showGroupCodes(nullptr);
}

void TCallCompletionEditor::ShowFirst(Page page) {
    // The assignment page has no TCodeListPage, so it is dealt with before PageOf is used.
    // Rebuilding the lists drops moves not yet applied, which is why its pending flag is cleared
    // too.
    if (page == Assignment) {
        showGroupCodes(AssignmentGroups.Count() > 0
                           ? static_cast<TQDXCompletionCodeGroup*>(AssignmentGroups.Object(0))
                           : nullptr);
        assignmentPending_ = false;
        return;
    }
    TCodeListPage& p = PageOf(page);
    p.Current = p.Rows.Count() > 0 ? p.Rows.Object(0) : nullptr;
    p.Fields = {};
    // A row holds an untyped pointer, and the page alone tells its type: reason code records on
    // Codes, group records on Groups. Any cast of Current has to follow the same split.
    if (p.Current != nullptr && page == Codes) {
        auto* code = static_cast<TQDXReasonCodeDetails*>(p.Current);
        p.Fields = {trimmed(code->Code), trimmed(code->Description)};
    } else if (p.Current != nullptr) {
        auto* group = static_cast<TQDXCompletionCodeGroup*>(p.Current);
        p.Fields = {trimmed(group->GroupName), trimmed(group->Description), group->MultiSelection};
    }
    p.BoxEnabled = p.Current != nullptr;
    p.Pending = false;
}

// The order is that of the tabs: codes, groups, assignment. A kept change in the assignment thus
// gives FocusPage 2.
int TCallCompletionEditor::ConfirmAbandonChanges() {
    return askFirstPending(
        {{&codes_.Pending,
          "The current completion code details have been changed.\n\rDo you want to abandon changes?"},
         {&groups_.Pending,
          "The current completion group details have been changed.\n\rDo you want to abandon changes?"},
         {&assignmentPending_,
          "The current completion code group details have been changed.\n\rDo you want to abandon changes?"}},
        FocusPage);
}

bool TCallCompletionEditor::SelectRow(Page page, int row) {
    TCodeListPage& p = PageOf(page);
    bool same = false;
    void* object = clickedObject(p, row, same);
    if (same)
        return true;
    // All three pages are covered, so a click on a code may ask about moves still pending on the
    // assignment page.
    if (ConfirmAbandonChanges() == editor_detail::kAnswerNo)
        return false;
    p.Current = object;
    if (object == nullptr) {
        p.Fields = {};
    } else if (page == Codes) {
        auto* code = static_cast<TQDXReasonCodeDetails*>(object);
        p.Fields = {trimmed(code->Code), trimmed(code->Description)};
    } else {
        auto* group = static_cast<TQDXCompletionCodeGroup*>(object);
        p.Fields = {trimmed(group->GroupName), trimmed(group->Description), group->MultiSelection};
    }
    p.BoxEnabled = object != nullptr;
    p.Pending = false;
    return true;
}

// No record or row is made yet. The null Current is what tells Update to create them, so giving up
// a new entry leaves nothing to remove.
bool TCallCompletionEditor::New(Page page) {
    if (ConfirmAbandonChanges() == editor_detail::kAnswerNo)
        return false;
    TCodeListPage& p = PageOf(page);
    p.Current = nullptr;
    p.Fields = {};
    p.BoxEnabled = true;
    p.Pending = true;
    FocusPage = page;
    FocusControl = page == Codes ? "CompletionCodeEdit" : "CompletionGroupNameEdit";
    return true;
}

bool TCallCompletionEditor::refuse(Page page, const std::string& control, const std::string& text) {
    inform(text);
    FocusPage = page;
    FocusControl = control;
    return false;
}

bool TCallCompletionEditor::Update(Page page) {
    TQDXStaticDetails& g = *Graph();
    TCodeListPage& p = PageOf(page);
    if (page == Codes) {
        // The same trimming and cutting as for reason codes. Group names in the other branch are
        // cut at 30 characters and keep their case.
        const std::string code = platform::upperCase(trimmed(p.Fields.Code)).substr(0, 5);
        const std::string description = trimmed(p.Fields.Description).substr(0, 50);
        if (code.empty())
            return refuse(page, "CompletionCodeEdit", "You must specify a completion code.");
        if (description.empty())
            return refuse(page, "CompletionCodeDescMemo", "You must specify a completion code description.");
        if (editor_detail::containsQuote(code))
            return refuse(page, "CompletionCodeEdit", "(') and (\") are not allowed in Completion Code");
        if (editor_detail::containsQuote(description))
            return refuse(page, "CompletionCodeDescMemo",
                          "(') and (\") are not allowed in Completion Description.");
        // Looks at all completion codes, including those the list leaves out, so a code can be
        // refused as a duplicate although the user sees no such row. The entry's own record is
        // skipped, which lets a description change under an unchanged code.
        for (int i = 0; i < g.CompletionCodes.Count(); ++i)
            if (g.CompletionCodes.Items(i) != p.Current && trimmed(g.CompletionCodes.Items(i)->Code) == code)
                return refuse(
                    page, "CompletionCodeEdit",
                    "This completion code already exists.\n\rYou must enter a unique completion code");
        auto* reason = static_cast<TQDXReasonCodeDetails*>(p.Current);
        if (reason == nullptr) {
            const std::string ref = NewReference(kReasonRefKind);
            if (ref.empty())
                return false;
            auto created = std::make_unique<TQDXReasonCodeDetails>();
            created->UniqueRef = ref;
            reason = g.CompletionCodes.Add(ref, std::move(created));
            p.Rows.Add({"", ""}, reason);
        }
        reason->Code = code;
        reason->Description = description;
        reason->Permanent = "N";
        reason->ReasonType = "CCT";
        // The sort comes after both branches, so this index is still right for the two SetCell
        // calls. The assignment lists are not touched here; they pick up a new or changed code
        // when showGroupCodes next runs.
        const int row = p.Rows.RowOf(reason);
        p.Rows.SetCell(row, 0, code);
        p.Rows.SetCell(row, 1, description);
        p.Current = reason;
        p.Fields = {code, description};
        Log("UpdateCompletionCodesButtonClick() : ReasonCode=" + code + " Desc=" + description +
            " Reason_Permanent=N Reason_Type=CCT, Date/Time(" + LogDateTime() + ")");
    } else {
        const std::string name = trimmed(p.Fields.Code).substr(0, 30);
        const std::string description = trimmed(p.Fields.Description).substr(0, 50);
        if (name.empty())
            return refuse(page, "CompletionGroupNameEdit", "You must specify a completion group name.");
        if (description.empty())
            return refuse(page, "CompletionGroupDescMemo",
                          "You must specify a completion group description.");
        if (editor_detail::containsQuote(name))
            return refuse(page, "CompletionGroupNameEdit",
                          "(') and (\") are not allowed in Completion Group Code");
        if (editor_detail::containsQuote(description))
            return refuse(page, "CompletionGroupDescMemo",
                          "(') and (\") are not allowed in Completion Group Description.");
        // A match on the entry's own record is no duplicate: a group may be updated without being
        // renamed.
        const int same = g.CompletionGroups.IndexOfName(name);
        if (same >= 0 && g.CompletionGroups.Items(same) != p.Current)
            return refuse(
                page, "CompletionGroupNameEdit",
                "This completion group name already exists.\n\rYou must enter a unique completion group "
                "name");
        auto* group = static_cast<TQDXCompletionCodeGroup*>(p.Current);
        if (group == nullptr) {
            const std::string ref = NewReference(kCompletionRefKind);
            if (ref.empty())
                return false;
            auto created = std::make_unique<TQDXCompletionCodeGroup>();
            created->GroupRef = ref;
            group = g.CompletionGroups.Add(ref, std::move(created));
            p.Rows.Add({"", ""}, group);
            // A new group needs its row in the assignment list as well, because the renaming below
            // looks it up there by its record.
            AssignmentGroups.Add({""}, group);
        }
        group->GroupName = name;
        group->Description = description;
        // The choice of several codes belongs to groups alone; the Codes branch leaves it out when
        // it writes Fields back.
        group->MultiSelection = p.Fields.MultiSelection;
        const int row = p.Rows.RowOf(group);
        p.Rows.SetCell(row, 0, name);
        p.Rows.SetCell(row, 1, description);
        // The assignment page lists the group under its new name.
        AssignmentGroups.SetCell(AssignmentGroups.RowOf(group), 0, name);
        AssignmentGroups.SortByFirstColumn();
        p.Current = group;
        p.Fields = {name, description, group->MultiSelection};
        Log("UpdateCompletionGroupsButtonClick() : GroupName=" + name + " GroupDescription=" + description +
            "  Date/Time(" + LogDateTime() + ")");
    }
    // Shared by both branches and reached only after a successful write; the refusals have
    // returned earlier with Pending still set, so the user can correct the entry.
    p.Rows.SortByFirstColumn();
    p.Pending = false;
    MarkModified();
    return true;
}

bool TCallCompletionEditor::Delete(Page page) {
    TQDXStaticDetails& g = *Graph();
    TCodeListPage& p = PageOf(page);
    if (p.Current == nullptr)
        return false;
    if (page == Codes) {
        auto* code = static_cast<TQDXReasonCodeDetails*>(p.Current);
        if (!askYes("Are you sure you want to delete this completion code?"))
            return false;
        // Groups refer to codes by reference, so a code still held by one cannot go. Only applied
        // assignments count: a code just moved to Assigned without an Update is not found here.
        if (g.CompletionGroups.CodeInUse(trimmed(code->UniqueRef))) {
            inform(
                "At least one completion group is using this completion code.\nYou cannot delete this code "
                "until it is removed from all the groups that are using it.");
            return false;
        }
        const int row = p.Rows.RowOf(code);
        p.Rows.Remove(row);
        freeCode(g.CompletionCodes, code);
        // The assignment lists must not keep the freed code.
        showGroupCodes(group_);
        const int next = rowAfterRemoval(p.Rows, row);
        // The record has been freed, so Current must be cleared before SelectRow compares it with
        // the row it is given.
        p.Current = nullptr;
        SelectRow(page, next);
    } else {
        auto* group = static_cast<TQDXCompletionCodeGroup*>(p.Current);
        if (!askYes("Are you sure you want to delete this completion group?"))
            return false;
        // Queues refer to a group by its GroupRef, so one that is still in use stays. As with
        // codes, the question comes before this check.
        if (g.Queues.CompletionGroupInUse(trimmed(group->GroupRef))) {
            inform(
                "At least one queue is using this completion group.\nYou cannot delete this group until it "
                "is removed from all queues that are using it.");
            return false;
        }
        const int row = p.Rows.RowOf(group);
        p.Rows.Remove(row);
        // The group stands in two lists, and both rows must go before the record is freed below.
        AssignmentGroups.Remove(AssignmentGroups.RowOf(group));
        // group_ is the assignment page's own pointer to the group. If it is the one being
        // deleted, it is reset here, and its codes all go back to the available list.
        if (group_ == group)
            showGroupCodes(nullptr);
        for (int i = 0; i < g.CompletionGroups.Count(); ++i)
            if (g.CompletionGroups.Items(i) == group)
                g.CompletionGroups.Free(i);
        const int next = rowAfterRemoval(p.Rows, row);
        p.Current = nullptr;
        SelectRow(page, next);
    }
    MarkModified();
    return true;
}

// ---- The assignment page ----

void TCallCompletionEditor::showGroupCodes(TQDXCompletionCodeGroup* group) {
    // Shares the listed codes out between the two lists: those the group holds go to Assigned, the
    // rest to Available. It reads the group's stored codes, so calling it again undoes moves that
    // were not applied.
    group_ = group;
    std::vector<std::pair<std::vector<std::string>, void*>> available, assigned;
    const TQDXReasonCodeList& codes = Graph()->CompletionCodes;
    for (int i = 0; i < codes.Count(); ++i) {
        TQDXReasonCodeDetails* code = codes.Items(i);
        if (trimmed(code->ReasonType) != "CCT" || !listed(*code))
            continue;
        // Held is decided by the code's reference, the key under which UpdateAssignment stores it.
        // Without a group nothing is held.
        const bool held = group != nullptr && group->Codes.Find(code->UniqueRef) >= 0;
        (held ? assigned : available).push_back({{trimmed(code->Description)}, code});
    }
    fillSorted(Available, std::move(available));
    fillSorted(Assigned, std::move(assigned));
}

bool TCallCompletionEditor::SelectGroup(int row) {
    void* object = row >= 0 && row < AssignmentGroups.Count() ? AssignmentGroups.Object(row) : nullptr;
    // Clicking the group already shown keeps the moves made so far; going on would rebuild the
    // lists from the stored codes.
    if (object != nullptr && object == group_)
        return true;
    if (ConfirmAbandonChanges() == editor_detail::kAnswerNo)
        return false;
    showGroupCodes(static_cast<TQDXCompletionCodeGroup*>(object));
    assignmentPending_ = false;
    return true;
}

// Moves one row between the two lists, the step behind Add and both ways of removing. The group
// itself is not changed: its codes stay as stored until UpdateAssignment, so the moves can still
// be abandoned. A bad row or no group gives false and changes nothing.
bool TCallCompletionEditor::move(TEditorRows& from, TEditorRows& to, int row) {
    if (group_ == nullptr || row < 0 || row >= from.Count())
        return false;
    // The cell and the pointer are copied before the row is removed, and the target is sorted
    // last, so `row` still means the same entry in `from` throughout.
    to.Add({from.CellText(row, 0)}, from.Object(row));
    from.Remove(row);
    to.SortByFirstColumn();
    assignmentPending_ = true;
    return true;
}

bool TCallCompletionEditor::Add(int availableRow) {
    return move(Available, Assigned, availableRow);
}

bool TCallCompletionEditor::Remove(int assignedRow) {
    // Tested here although move tests it again, so that the question about the last code does not
    // come up for a row that does not exist.
    if (group_ == nullptr || assignedRow < 0 || assignedRow >= Assigned.Count())
        return false;
    // With one code left, removing it would empty the group, so the user confirms it. With two or
    // more no question is asked.
    if (Assigned.Count() == 1 && !askYes(kEmptyGroupQuestion))
        return false;
    return move(Assigned, Available, assignedRow);
}

bool TCallCompletionEditor::RemoveWithoutQuestion(int assignedRow) {
    return move(Assigned, Available, assignedRow);
}

bool TCallCompletionEditor::UpdateAssignment() {
    if (group_ == nullptr)
        return false;
    // The stored codes are replaced as a whole by the Assigned list, which covers additions and
    // removals in one pass. An empty list leaves the group without codes.
    group_->Codes.ClearAll();
    for (int i = 0; i < Assigned.Count(); ++i) {
        auto* code = static_cast<TQDXReasonCodeDetails*>(Assigned.Object(i));
        group_->Codes.AddKeyed(code->UniqueRef, code);
    }
    assignmentPending_ = false;
    MarkModified();
    return true;
}

// Codes, groups and the assignments between them live in the one graph and are handed over
// together.
void TCallCompletionEditor::Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
    master.SaveCompletionCodes(graph, status);
}

} // namespace admin
