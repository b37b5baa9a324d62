// The contact properties editor's sub-dialogs: alternates and keywords, notes, and the assistant
// with the alternate contacts.
#include "admin/gateway/props_dialogs.h"

#include <algorithm>

#include "admin/editors/editor_boxes.h"
#include "admin/gateway/ctgateway.h"
#include "admin/gateway/props_form.h"
#include "admin/sql/sql_layer.h"

#include "platform/text.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// Ignores case but not spaces: "Sales" equals "SALES", while " Sales" does not. Callers that need
// it trim both sides first.
bool sameText(std::string_view a, std::string_view b) {
    return platform::upperCase(a) == platform::upperCase(b);
}

} // namespace

// ---- Alternates and keywords ----

TAlternatesEditor::TAlternatesEditor(TPropsEditor& props, Kind kind) : props_(props), kind_(kind) {
    // The items are copied by value, so Add, Amend and Delete change this dialog's own list. The
    // contact's working copy stays as it was until Update.
    for (const auto& item : list())
        Items.push_back(*item);
    // A property the contact's directory source supplies is not for editing here.
    ReadOnly = props.SourceMaps(property());
}

// Returns the working copy's own list, not a copy, so Update can write through it. The working
// copy must exist while the dialog is in use.
TQDXContactItemsList& TAlternatesEditor::list() const {
    TContactDetails& w = *props_.Working();
    return kind_ == Kind::FirstName  ? w.AlternateFirstNames
           : kind_ == Kind::LastName ? w.AlternateLastNames
                                     : w.Keywords;
}

// The property name serves both the read-only test and the search for the database's property in
// Add.
const char* TAlternatesEditor::property() const {
    return kind_ == Kind::FirstName  ? "ALTERNATE_FIRST_NAME"
           : kind_ == Kind::LastName ? "ALTERNATE_LAST_NAME"
                                     : "KEYWORD";
}

std::string TAlternatesEditor::Caption() const {
    return kind_ == Kind::FirstName  ? "Alternate First Name Spellings"
           : kind_ == Kind::LastName ? "Alternate Last Name Spellings"
                                     : "Keyword List";
}

void TAlternatesEditor::NameEdited() {
    NameTyped = !Name.empty();
}

// Stages the typed name as a new item. Refused when read-only, blank, or already in the list in
// either case; the last two tell the user why.
bool TAlternatesEditor::Add() {
    if (ReadOnly)
        return false;
    // Spaces are trimmed for this test alone. The name is compared and kept as typed.
    if (trimmed(Name).empty()) {
        const char* label = kind_ == Kind::FirstName  ? "First Name"
                            : kind_ == Kind::LastName ? "Last Name"
                                                      : "Keywords";
        inform(std::string(label) + " cannot be empty");
        return false;
    }
    for (const TQDXContactItems& item : Items)
        if (sameText(item.PropertyData, Name)) {
            inform(kind_ == Kind::Keywords ? "Keyword is already assigned to this contact."
                                           : "Name already in the list.");
            return false;
        }
    // A property the database lacks: the name is shown but not kept.
    if (const TQDXContactProperties* p = props_.Graph().ContactProperties.FindByName(property())) {
        TQDXContactItems item;
        item.ItemRef = props_.NewReference(TPropsEditor::kItemKind);
        item.ContactRef = props_.CurrentRef();
        item.PropertyRef = p->PropertyRef;
        item.PropertyData = Name;
        // A provisional place at the end: with two items in the list the new one gets 3. Update
        // numbers them all afresh.
        item.PropertySeq = static_cast<int32_t>(Items.size()) + 1;
        Items.push_back(item);
    }
    Name.clear();
    NameTyped = false;
    UpdateEnabled = true;
    return true;
}

// Changes the chosen line's text in place, so the item keeps its reference. With no valid line the
// name is added as a new one, and a blank name also goes to Add, which refuses it with its
// message.
bool TAlternatesEditor::Amend(int line) {
    if (line < 0 || line >= static_cast<int>(Items.size()))
        return Add();
    if (trimmed(Name).empty())
        return Add();
    Items[size_t(line)].PropertyData = Name;
    UpdateEnabled = true;
    return true;
}

// Takes the line out of the staged items; a line out of range removes nothing. The working copy
// follows at Update.
void TAlternatesEditor::Delete(int line) {
    Name.clear();
    if (line >= 0 && line < static_cast<int>(Items.size()))
        Items.erase(Items.begin() + line);
    UpdateEnabled = true;
}

void TAlternatesEditor::Update() {
    if (ReadOnly)
        return;
    // The working copy's list is emptied and rebuilt from the staged items, which are copies and
    // so survive the Clear.
    TQDXContactItemsList& target = list();
    target.Clear();
    int seq = 0;
    for (const TQDXContactItems& item : Items) {
        auto copy = std::make_unique<TQDXContactItems>(item);
        // Numbered from 1 without gaps: after the second of three items was deleted, 1 and 3
        // become 1 and 2.
        copy->PropertySeq = ++seq;
        target.Add(std::move(copy));
    }
    NameTyped = false;
    props_.SubDialogApplied();
}

// The question is asked when a typed name was not yet added and an update is enabled. Without
// either of the two the dialog closes unasked.
bool TAlternatesEditor::Close() {
    return !(NameTyped && UpdateEnabled) || askYes(kGatewayGeneralQuestion);
}

// ---- Notes ----

TContNotesEditor::TContNotesEditor(TPropsEditor& props)
    : Notes(props.Working()->Information), AbsentMessage(props.Working()->AbsentMessage),
      NotesReadOnly(props.SourceMaps("NOTES")), AbsentReadOnly(props.SourceMaps("ABSENT_MESSAGE")),
      props_(props) {}

void TContNotesEditor::Update() {
    TContactDetails& w = *props_.Working();
    // A contact with no notes record yet gets its reference at the first Update; later ones keep
    // it.
    if (w.InfoRef.empty())
        w.InfoRef = props_.NewReference(TPropsEditor::kInfoKind);
    // Both texts are cut to kMaxText on the way into the working copy, while the dialog's own
    // fields keep their full length.
    w.Information = Notes.substr(0, kMaxText);
    w.AbsentMessage = AbsentMessage.substr(0, kMaxText);
    props_.Log("TContNotesForm.cmdUpdateClick() : Contact Notes : " + w.Information + " Date/Time(" +
               LogDateTime() + ")");
    props_.SubDialogApplied();
}

// ---- Alternate departments ----

TAlternateDepartmentEditor::TAlternateDepartmentEditor(TPropsEditor& props, const std::string& mainDeptRef)
    : props_(props) {
    const TContactDetails& w = *props.Working();
    const TDirectoryDetails& d = props.Graph().DirectoryDetails;
    for (int i = 0; i < d.Departments.Count(); ++i) {
        const TDirectoryDepartment* dept = d.Departments.Items(i);
        // Departments already in use, as the main one or as an alternate, are not offered. The
        // test for a blank main reference matters because two blank texts compare equal, and a
        // department with a blank reference would be hidden.
        bool listed = !trimmed(mainDeptRef).empty() && sameText(trimmed(dept->DeptRef), trimmed(mainDeptRef));
        for (const auto& item : w.AlternateDepartments)
            listed = listed || sameText(trimmed(item->PropertyData), trimmed(dept->DeptRef));
        if (!listed) {
            Entry e;
            e.Department = dept;
            e.Caption = trimmed(dept->DeptName);
            e.BranchName = d.Branches.ReturnBranchName(dept->BranchRef);
            Available.push_back(std::move(e));
        }
    }
    // An alternate whose department the directory lacks gets no entry, and so is gone from the
    // list at the next Update. The others carry their item along, with the flag that makes Update
    // keep its reference.
    for (const auto& item : w.AlternateDepartments)
        if (const TDirectoryDepartment* dept = d.Departments.ByKey(trimmed(item->PropertyData)))
            Selected.push_back(
                {dept, trimmed(dept->DeptName), d.Branches.ReturnBranchName(dept->BranchRef), true, *item});
    // A contact that came from a directory source can be looked at here but not updated.
    UpdateVisible = trimmed(w.SourceId).empty();
}

// Moves the given rows from one list to the end of the other, in list order. With A, B, C, D and
// rows 3, 1, 1 the rows become 1 and 3: B and D are moved, A and C stay. The rows come by value
// because they are sorted here.
void TAlternateDepartmentEditor::move(std::vector<Entry>& from, std::vector<Entry>& to,
                                      std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<Entry> kept;
    size_t next = 0;
    for (size_t i = 0; i < from.size(); ++i) {
        // One pass is enough because both sides ascend. A row past the end is never met and moves
        // nothing. Rows must not be negative: -1 would sort first, match no index and hold back
        // the rows behind it.
        if (next < rows.size() && rows[next] == static_cast<int>(i)) {
            to.push_back(std::move(from[i]));
            ++next;
        } else {
            kept.push_back(std::move(from[i]));
        }
    }
    from = std::move(kept);
    Changed = true;
}

void TAlternateDepartmentEditor::Add(const std::vector<int>& rows) {
    move(Available, Selected, rows);
}

void TAlternateDepartmentEditor::AddAll() {
    // The row numbers 0 to size - 1 are listed first, so that moving everything takes the same
    // path as moving a choice.
    std::vector<int> all(Available.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    move(Available, Selected, all);
}

void TAlternateDepartmentEditor::Remove(const std::vector<int>& rows) {
    move(Selected, Available, rows);
}

void TAlternateDepartmentEditor::RemoveAll() {
    std::vector<int> all(Selected.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    move(Selected, Available, all);
}

// Sorts one of the two lists by caption (column 0) or branch name (column 1), ignoring case. Each
// list and column remembers its own direction, and each call turns it round before sorting.
void TAlternateDepartmentEditor::Sort(bool selectedList, int column) {
    if (column < 0 || column > 1)
        return;
    bool& descending = descending_[selectedList ? 1 : 0][column];
    descending = !descending;
    std::vector<Entry>& list = selectedList ? Selected : Available;
    std::stable_sort(list.begin(), list.end(), [&](const Entry& a, const Entry& b) {
        const std::string x = platform::upperCase(column == 0 ? a.Caption : a.BranchName);
        const std::string y = platform::upperCase(column == 0 ? b.Caption : b.BranchName);
        // Descending swaps the operands and does not negate the result. A negated test would call
        // equal entries less than each other, which std::stable_sort does not allow.
        return descending ? y < x : x < y;
    });
}

void TAlternateDepartmentEditor::Update() {
    TContactDetails& w = *props_.Working();
    // Without the property nothing is written, and the change still counts.
    if (const TQDXContactProperties* p =
            props_.Graph().ContactProperties.FindByName("ALTERNATE_DEPARTMENT")) {
        // The list can be cleared before the rebuild because each entry holds its own copy of the
        // item.
        w.AlternateDepartments.Clear();
        int seq = 0;
        for (const Entry& e : Selected) {
            auto item = std::make_unique<TQDXContactItems>();
            // An alternate that was there before keeps its item reference, even if it was moved
            // out and back in. A newly chosen one gets its own.
            if (e.HasItem) {
                item->ItemRef = e.Item.ItemRef;
                item->PropertyData = e.Item.PropertyData;
            } else {
                item->ItemRef = props_.NewReference(TPropsEditor::kItemKind);
                item->PropertyData = e.Department->DeptRef;
            }
            item->ContactRef = w.ContactRef;
            item->PropertyRef = p->PropertyRef;
            item->PropertySeq = ++seq;
            w.AlternateDepartments.Add(std::move(item));
        }
    }
    Changed = false;
    props_.SubDialogApplied();
    // The main department list leaves out the alternates, so it is refilled once the new ones are
    // in the working copy. Before that it would still be built from the old ones.
    props_.RefillDepartments();
}

bool TAlternateDepartmentEditor::Close() {
    return !Changed || askYes(kGatewayGeneralQuestion);
}

// ---- Assistant and alternate contacts ----

TAltExtnsEditor::TAltExtnsEditor(TPropsEditor& props) : props_(props) {
    const TContactDetails& w = *props.Working();
    const TQDXStaticDetails& graph = props.Graph();
    const std::string assistant =
        w.Items.GetItemValue(w.ContactRef, "ASSISTANT_CONTACT_REF", graph.ContactProperties);
    // A reference to a contact that no longer exists is shown as no assistant.
    if (graph.InternalContacts.ByKey(assistant) != nullptr)
        Assistant = assistant;
    // In sequence order; an alternate whose contact is gone is dropped.
    std::vector<const TQDXContactItems*> items;
    // Pointers are sorted, so the working copy's own order is not disturbed.
    for (const auto& item : w.AlternateContactRefs)
        items.push_back(item.get());
    std::stable_sort(items.begin(), items.end(), [](const TQDXContactItems* a, const TQDXContactItems* b) {
        return a->PropertySeq < b->PropertySeq;
    });
    for (const TQDXContactItems* item : items)
        if (graph.InternalContacts.ByKey(item->PropertyData) != nullptr)
            Alternates.push_back(item->PropertyData);
}

// Pairs of contact reference and internal number for the choice lists. The contact being edited is
// left out, and one with two internal numbers appears twice.
std::vector<std::pair<std::string, std::string>> TAltExtnsEditor::Candidates() const {
    std::vector<std::pair<std::string, std::string>> out;
    const TContactList& contacts = props_.Graph().InternalContacts;
    for (int i = 0; i < contacts.Count(); ++i) {
        const TContactDetails& c = *contacts.Items(i);
        if (c.ContactRef == props_.CurrentRef())
            continue;
        for (const auto& phone : c.Phones)
            if (trimmed(phone->DeviceType) == "INTNL")
                out.emplace_back(c.ContactRef, phone->DeviceNumber);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        // Numbers are compared as text, so "100" comes before "20".
        return platform::upperCase(a.second) < platform::upperCase(b.second);
    });
    return out;
}

// Sets the assistant, replacing an earlier one. A contact cannot be assistant and alternate at
// once: here the alternates are searched, and ChooseAlternate tests the assistant in turn. An
// unknown reference is refused without a message.
bool TAltExtnsEditor::ChooseAssistant(const std::string& ref) {
    if (ref.empty())
        return false;
    for (const std::string& a : Alternates)
        if (sameText(a, ref)) {
            inform("This Contact is already added as an Alternate.");
            return false;
        }
    if (props_.Graph().InternalContacts.ByKey(ref) == nullptr)
        return false;
    Assistant = ref;
    Changed = UpdateEnabled = true;
    return true;
}

// Appends an alternate. Blank, repeated and unknown references are refused, as is the present
// assistant; the new one goes last, and the buttons for order work from there.
bool TAltExtnsEditor::ChooseAlternate(const std::string& ref) {
    if (ref.empty())
        return false;
    for (const std::string& a : Alternates)
        if (sameText(a, ref)) {
            inform("Alternate Contact with these details already exists in the list.");
            return false;
        }
    if (!Assistant.empty() && sameText(Assistant, ref)) {
        inform("This Contact is already added as an Assistant.");
        return false;
    }
    if (props_.Graph().InternalContacts.ByKey(ref) == nullptr)
        return false;
    Alternates.push_back(ref);
    Changed = UpdateEnabled = true;
    return true;
}

void TAltExtnsEditor::DeleteAssistant() {
    // With nothing to delete the dialog is not marked as changed, so Close will not ask.
    if (Assistant.empty())
        return;
    Assistant.clear();
    Changed = UpdateEnabled = true;
}

void TAltExtnsEditor::DeleteAlternate(int row) {
    if (row < 0 || row >= static_cast<int>(Alternates.size()))
        return;
    Alternates.erase(Alternates.begin() + row);
    Changed = UpdateEnabled = true;
}

void TAltExtnsEditor::MoveUp(int row) {
    // The first row has nowhere to go. Letting 0 through would make row - 1 wrap round as a size_t
    // index.
    if (row <= 0 || row >= static_cast<int>(Alternates.size()))
        return;
    std::swap(Alternates[size_t(row)], Alternates[size_t(row - 1)]);
    Changed = UpdateEnabled = true;
}

void TAltExtnsEditor::MoveDown(int row) {
    // The last row stays: with three alternates, row 2 gives 2 + 1 >= 3 and nothing is swapped.
    if (row < 0 || row + 1 >= static_cast<int>(Alternates.size()))
        return;
    std::swap(Alternates[size_t(row)], Alternates[size_t(row + 1)]);
    Changed = UpdateEnabled = true;
}

void TAltExtnsEditor::Update() {
    TContactDetails& w = *props_.Working();
    const TQDXContactPropertiesList& properties = props_.Graph().ContactProperties;
    const int at = w.Items.IndexOfItem(w.ContactRef, "ASSISTANT_CONTACT_REF", properties);
    // An existing item is overwritten even when the assistant is now blank, which is how a deleted
    // assistant reaches the working copy. A new item is made just for a real choice.
    if (at >= 0) {
        w.Items.Items(at)->PropertyData = Assistant;
    } else if (!trimmed(Assistant).empty()) {
        if (const TQDXContactProperties* p = properties.FindByName("ASSISTANT_CONTACT_REF")) {
            auto item = std::make_unique<TQDXContactItems>();
            item->ItemRef = props_.NewReference(TPropsEditor::kItemKind);
            item->ContactRef = w.ContactRef;
            item->PropertyRef = p->PropertyRef;
            item->PropertyData = Assistant;
            item->PropertySeq = 1;
            w.Items.Add(std::move(item));
        }
    }
    // The items kept keep their references; a new alternate gets one.
    std::vector<std::unique_ptr<TQDXContactItems>> old;
    // The old items are taken out of the list but stay alive in "old", so their references can be
    // used again. Those not claimed below are destroyed when the method ends.
    while (w.AlternateContactRefs.Count() > 0)
        old.push_back(w.AlternateContactRefs.Extract(0));
    if (const TQDXContactProperties* p = properties.FindByName("ALTERNATE_CONTACT_REF")) {
        int seq = 0;
        for (const std::string& ref : Alternates) {
            std::unique_ptr<TQDXContactItems> item;
            for (auto& o : old)
                if (o && sameText(o->PropertyData, ref)) {
                    item = std::move(o);
                    break;
                }
            if (!item) {
                item = std::make_unique<TQDXContactItems>();
                item->ItemRef = props_.NewReference(TPropsEditor::kItemKind);
                item->ContactRef = w.ContactRef;
                item->PropertyRef = p->PropertyRef;
                item->PropertyData = ref;
            }
            // Reused items are renumbered too, so that the stored order follows the order on
            // screen.
            item->PropertySeq = ++seq;
            w.AlternateContactRefs.Add(std::move(item));
        }
    }
    Changed = UpdateEnabled = false;
    props_.SubDialogApplied();
}

bool TAltExtnsEditor::Close() {
    return !(Changed && UpdateEnabled) || askYes(kGatewayGeneralQuestion);
}

} // namespace admin
