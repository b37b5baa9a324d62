/*
 * Holds the working state behind the presence status screen: rows in display order, the fields of
 * one status and a date style. FormInitialise loads the graph through Open, FillStatusList turns
 * it into Rows, and show copies one status into Fields. Edits wait there until ApplyStatusDetails
 * or UpdateOrder writes them to the graph and calls MarkModified; Save hands the graph to the
 * master. Rows keep plain pointers to statuses held by the graph, and current_ is null when none
 * is shown or a new one is being typed.
 */
#include "admin/users/presence_status.h"

#include <algorithm>
#include <cctype>

#include "admin/base/admin_messages.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/sql/sql_layer.h"
#include "admin/tables/environment_records.h"

#include "platform/text.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

constexpr const char* kDetailsQuestion =
    "The current presence status details have been changed.\n\rDo you want to abandon changes?";

bool reserved(std::string_view name) {
    return platform::upperCase(trimmed(name)) == "AVAILABLE";
}

} // namespace

// An unknown or empty code gives an empty text, which show and the form use to test whether a code
// is valid. The match is exact: "R" gives "Required", "r" gives nothing.
std::string RequirementText(std::string_view code) {
    return code == "R" ? "Required" : code == "O" ? "Optional" : code == "N" ? "Not Required" : "";
}

std::string RequirementCode(std::string_view text) {
    return text == "Required" ? "R" : text == "Optional" ? "O" : text == "Not Required" ? "N" : "";
}

bool TPresenceStatusEditor::FormInitialise() {
    TEditorOpening opening;
    opening.Title = "Presence Management";
    opening.ConnectionTexts = true;
    opening.Load = [](TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
        // Contact statuses are loaded only if the first load left status at 0, so its failure is
        // not overwritten. Delete consults them to see whether a status is in use.
        master.LoadPresenceStatuses(graph, status);
        if (status == 0)
            master.LoadContactStatuses(graph, status);
    };
    if (!Open(opening))
        return false;
    FillStatusList();
    ShowDateFormat();
    return true;
}

// Walks sequence numbers, not list positions, so the rows come out in display order. A status
// numbered outside 1 to Count() gets no row: with numbers 1, 2 and 4 the count is 3, and the one
// at 4 is left out. The numbers must therefore stay free of gaps.
void TPresenceStatusEditor::FillStatusList() {
    Rows.Clear();
    current_ = nullptr;
    const TPresenceStatusList& list = Graph()->PresenceStatuses;
    for (int n = 1; n <= list.Count(); ++n)
        if (TPresenceStatus* status = list.FindBySequence(n))
            Rows.Add({status->DisplayName}, status);
    orderChanged_ = false;
    show(Rows.Count() > 0 ? static_cast<TPresenceStatus*>(Rows.Object(0)) : nullptr);
}

void TPresenceStatusEditor::show(TPresenceStatus* status) {
    current_ = status;
    Fields = {};
    if (status != nullptr) {
        Fields.Name = status->DisplayName;
        Fields.DND = status->DND == "Y";
        // A code without a known text is shown as empty: "X" becomes "", while "N" stays "N".
        Fields.ExpiryDate = RequirementText(status->ExpiryDate).empty() ? "" : status->ExpiryDate;
        Fields.ExpiryTime = RequirementText(status->ExpiryTime).empty() ? "" : status->ExpiryTime;
        Fields.AltNumber = RequirementText(status->DefaultContactNo).empty() ? "" : status->DefaultContactNo;
        Fields.FreeFormat = RequirementText(status->AllowFFT).empty() ? "" : status->AllowFFT;
    }
    detailsChanged_ = false;
}

// Gives kAnswerNo when the user wants to stay, with FocusPage set to the page holding the unsaved
// change, and kAnswerYes when nothing is pending or the changes may go.
int TPresenceStatusEditor::ConfirmAbandonChanges() {
    if (dateStylePending_) {
        if (!askYes("The current Date Format option has been changed.\n\rDo you want to abandon changes?")) {
            FocusPage = 0;
            return editor_detail::kAnswerNo;
        }
        ShowDateFormat();
        return editor_detail::kAnswerYes;
    }
    if (orderChanged_ || detailsChanged_) {
        if (!askYes(kDetailsQuestion)) {
            FocusPage = 1;
            return editor_detail::kAnswerNo;
        }
        // The stored order stays; the rows show it again.
        if (orderChanged_) {
            // FillStatusList moves current_ to the first row, so the open status is remembered and
            // shown again with its stored details.
            TPresenceStatus* keep = current_;
            FillStatusList();
            if (keep != nullptr)
                show(keep);
        }
        orderChanged_ = detailsChanged_ = false;
    }
    return editor_detail::kAnswerYes;
}

// Picking the status already shown succeeds without a question or a reload, so typed text is kept.
// If the user declines, current_ and the edits stay as they are. A row outside the list empties
// the fields.
bool TPresenceStatusEditor::SelectRow(int row) {
    auto* status = row >= 0 && row < Rows.Count() ? static_cast<TPresenceStatus*>(Rows.Object(row)) : nullptr;
    if (status != nullptr && status == current_)
        return true;
    if (detailsChanged_) {
        if (!askYes(kDetailsQuestion)) {
            FocusPage = 1;
            return false;
        }
    }
    show(status);
    return true;
}

bool TPresenceStatusEditor::New() {
    if (detailsChanged_ && !askYes(kDetailsQuestion))
        return false;
    show(nullptr);
    // Must follow show, which clears the flag. With current_ null, ApplyStatusDetails will create
    // a status.
    detailsChanged_ = true;
    return true;
}

// The checks come before the first write to a status, so a refused name leaves the stored details
// as they were.
bool TPresenceStatusEditor::ApplyStatusDetails() {
    const std::string name = trimmed(Fields.Name).substr(0, 99);
    if (name.empty()) {
        inform("You must specify status.");
        return false;
    }
    // Ignores case and skips the current status: "Lunch" may be renamed to "LUNCH", but not if
    // another row is called "lunch".
    for (int i = 0; i < Rows.Count(); ++i)
        if (platform::upperCase(Rows.CellText(i, 0)) == platform::upperCase(name) &&
            Rows.Object(i) != current_) {
            inform(kPresenceStatusExists);
            return false;
        }
    for (int i = 0; i < Rows.Count(); ++i) {
        if (Rows.CellText(i, 0) != name && reserved(name)) {
            inform("This status name is reserved.\nChoose any other name.");
            return false;
        }
        if (Rows.CellText(i, 0) == name && Rows.Object(i) != current_) {
            inform("Status name already exists.");
            return false;
        }
    }
    TPresenceStatus* status = current_;
    if (status == nullptr) {
        if (reserved(name)) {
            inform("This status name is reserved.\nChoose any other name.");
            return false;
        }
        const std::string ref = NewReference(kPresenceRefKind);
        if (ref.empty())
            return false;
        auto created = std::make_unique<TPresenceStatus>();
        created->PresenceStatusRef = ref;
        created->PresenceStatusType = "USER";
        // Places the new status last: its row is not added yet, so four rows give sequence 5.
        created->DisplaySeq = Rows.Count() + 1;
        created->PresencePriority = 99;
        status = Graph()->PresenceStatuses.Add(std::move(created));
        Rows.Add({name}, status);
    }
    status->DisplayName = name;
    status->DND = Fields.DND ? "Y" : "N";
    status->AllowFFT = Fields.FreeFormat;
    status->ExpiryDate = Fields.ExpiryDate;
    status->ExpiryTime = Fields.ExpiryTime;
    status->DefaultContactNo = Fields.AltNumber;
    Rows.SetCell(Rows.RowOf(status), 0, name);
    current_ = status;
    Fields.Name = name;
    detailsChanged_ = false;
    MarkModified();
    Log("UpdatePresenceStatus() : StatusName=" + name + " Date/Time(" + LogDateTime() + ")");
    return true;
}

bool TPresenceStatusEditor::Delete() {
    TPresenceStatus* status = current_;
    if (status == nullptr)
        return false;
    if (!askYes("Are you sure you want to delete the selected Presence Status?"))
        return false;
    if (Graph()->ContactStatuses.StatusInUse(status->PresenceStatusRef)) {
        inform(
            "At least one Contact is using this status.\nYou cannot delete this status until it is removed "
            "from all the contacts that are using it.");
        return false;
    }
    TPresenceStatusList& list = Graph()->PresenceStatuses;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) == status) {
            // Copied out before list.Delete, after which status must not be read. The row is
            // removed first too, because RowOf looks it up by that pointer.
            const int32_t sequence = status->DisplaySeq;
            Rows.Remove(Rows.RowOf(status));
            list.Delete(i);
            list.RenumberFrom(sequence);
            break;
        }
    current_ = nullptr;
    MarkModified();
    show(Rows.Count() > 0 ? static_cast<TPresenceStatus*>(Rows.Object(0)) : nullptr);
    return true;
}

// Swaps two rows on screen only; stored sequence numbers change in UpdateOrder. With rows A, B, C,
// D, Exchange(0, 2) gives C, B, A, D and leaves A current. Caption and pointer move together, or a
// row would show one status and select another.
bool TPresenceStatusEditor::Exchange(int row, int other) {
    if (row < 0 || other < 0 || row >= Rows.Count() || other >= Rows.Count() || row == other)
        return false;
    void* a = Rows.Object(row);
    void* b = Rows.Object(other);
    const std::string captionA = Rows.CellText(row, 0), captionB = Rows.CellText(other, 0);
    // Rebuilt with the two swapped: the rows between them keep their places.
    std::vector<std::pair<std::string, void*>> rows;
    for (int i = 0; i < Rows.Count(); ++i)
        rows.emplace_back(i == row     ? captionB
                          : i == other ? captionA
                                       : Rows.CellText(i, 0),
                          i == row     ? b
                          : i == other ? a
                                       : Rows.Object(i));
    Rows.Clear();
    for (auto& [caption, object] : rows)
        Rows.Add({caption}, object);
    current_ = static_cast<TPresenceStatus*>(a);
    orderChanged_ = true;
    return true;
}

void TPresenceStatusEditor::UpdateOrder() {
    // Numbers from 1 without gaps, which is what FillStatusList looks up.
    for (int i = 0; i < Rows.Count(); ++i)
        static_cast<TPresenceStatus*>(Rows.Object(i))->DisplaySeq = i + 1;
    orderChanged_ = false;
    MarkModified();
}

// Only this exact text means European; any other value is taken as American.
bool TPresenceStatusEditor::StoredEuropean() const {
    return Graph()->PresenceServerProperties.GetValue(kDateStyleProperty) == "dd-mm-yyyy";
}

void TPresenceStatusEditor::UpdateDateFormat() {
    TEnvironmentPropertyList& properties = Graph()->PresenceServerProperties;
    const std::string value = European ? "dd-mm-yyyy" : "mm-dd-yyyy";
    // A database without the property gets it, so the choice is not lost.
    if (properties.Find(TEnvironmentPropertyList::KeyOf(kDateStyleProperty)) < 0) {
        auto property = std::make_unique<TEnvironmentProperty>();
        property->PropertyName = "DATE_FORMAT";
        property->PropertyUnique = "PSTATUSRV";
        property->PropertyDescription = "Date format";
        property->PropertyType = "PSTAT";
        properties.Add(std::move(property));
    }
    // Runs for an existing property and for one just added, which was given no value above.
    properties.SetValue(kDateStyleProperty, value);
    dateStylePending_ = false;
    MarkModified();
}

void TPresenceStatusEditor::Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
    master.SavePresenceStatuses(graph, status);
}

} // namespace admin
