// The gateway editor's DDI and CLI tags.
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/editors/editor_boxes.h"
#include "admin/gateway/ctgateway.h"
#include "admin/sql/sql_layer.h"

#include <algorithm>

#include "platform/text.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

// The tag lists are kept in the order of their numbers (SortByFirstColumn after each fill and change).

void TCTGatewayEditor::ShowDDITagPage() {
    NewDDI = DDIEdited = false;
    DDISearchColumn = 0;
    // The rows are filled from the graph just once; a later visit to the page finds them there and
    // keeps them. Each row carries a bare pointer to its graph item, so an item that leaves the
    // graph must lose its row as well.
    if (DDIRows.Count() == 0)
        for (const auto& item : Graph()->DDINumbers)
            DDIRows.Add({item->DDINumber, item->DDITag}, item.get());
    DDIRows.SortByFirstColumn();
    showDDI(DDIRows.Count() > 0 ? static_cast<TQDXDDINumberItem*>(DDIRows.Object(0)) : nullptr);
}

// Makes an item the current one and puts its values in the edit fields; null leaves them blank.
// NewDDI is not touched here: UpdateDDITag clears it before its call.
void TCTGatewayEditor::showDDI(TQDXDDINumberItem* item) {
    ddi_ = item;
    DDINumber = item == nullptr ? "" : item->DDINumber;
    DDITag = item == nullptr ? "" : item->DDITag;
    DDIEdited = false;
}

bool TCTGatewayEditor::SelectDDIRow(int row) {
    if (row < 0 || row >= DDIRows.Count())
        return false;
    auto* item = static_cast<TQDXDDINumberItem*>(DDIRows.Object(row));
    // A click on the row already shown asks nothing and keeps what was typed.
    if (item == ddi_ && !NewDDI)
        return true;
    if (ConfirmAbandonChanges() != editor_detail::kAnswerYes)
        return false;
    showDDI(item);
    return true;
}

void TCTGatewayEditor::NewDDITag() {
    // showDDI clears DDIEdited, so both flags are set after it. The other way round, the blank
    // entry would not count as an edit.
    showDDI(nullptr);
    NewDDI = DDIEdited = true;
}

// Checks the fields, takes a reference, then writes the item and its row. Each refusal comes
// before the first write, so a false return leaves the graph and the rows as they were.
bool TCTGatewayEditor::UpdateDDITag() {
    FocusControl = "DDINumberEdit";
    const std::string number = trimmed(DDINumber);
    if (number.empty()) {
        inform("DDI Number must not be blank.\n\rPlease set a DDI number.");
        return false;
    }
    if (DeviceNumbers() && !validDeviceNumber(number)) {
        inform("DDI number must not contain non numeric characters.\n\rPlease enter a valid number");
        return false;
    }
    TQDXDDINumberItem* item = NewDDI ? nullptr : ddi_;
    // A null item stands for a new tag from here on, so an update with nothing selected has to
    // stop now or it would add one.
    if (item == nullptr && !NewDDI)
        return false;
    // Cut before the duplicate search, so that the search sees the number as it will be stored.
    const std::string stored = number.substr(0, 40);
    // An unchanged number needs no search. For a new or changed one, a hit on the item itself is
    // no clash.
    if (item == nullptr || trimmed(item->DDINumber) != stored) {
        TQDXDDINumberItem* other = Graph()->DDINumbers.FindByStrippedNumber(stored);
        if (other != nullptr && other != item) {
            inform("A DDI tag with this number already exists.\n\rPlease enter a different number.");
            return false;
        }
    }
    FocusControl.clear();
    // An edited tag gets a new reference too, not just an added one. It is taken before Add, so
    // that a failure leaves no blank entry in the list.
    const std::string ref = NewReference(kDDIRefKind);
    if (ref.empty())
        return false;
    const std::string tag = trimmed(DDITag).substr(0, 30);
    if (item == nullptr) {
        item = Graph()->DDINumbers.Add(std::make_unique<TQDXDDINumberItem>());
        DDIRows.Add({}, item);
        Log("UpdateDataObject() : DDI Number=" + stored + " DDI Tag=" + tag + " Date/Time(" + LogDateTime() +
            ")");
    }
    item->DDINumber = stored;
    item->StrippedNumber = LeadingDigits(stored);
    item->DDITag = tag;
    item->UniqueRef = ref;
    // The row is found by its item, because sorting moves rows about. The cells are set before the
    // sort, which orders by column 0.
    const int row = DDIRows.RowOf(item);
    DDIRows.SetCell(row, 0, item->DDINumber);
    DDIRows.SetCell(row, 1, item->DDITag);
    DDIRows.SortByFirstColumn();
    NewDDI = false;
    showDDI(item);
    MarkModified();
    return true;
}

bool TCTGatewayEditor::DeleteDDITag() {
    if (!askYes("Are you sure you want to delete the selected DDI?") || ddi_ == nullptr || NewDDI)
        return false;
    // Looked up while ddi_ still names a live entry. After the item is deleted the pointer must
    // not be followed; showDDI replaces it below.
    const int row = DDIRows.RowOf(ddi_);
    TQDXDDINumbersList& list = Graph()->DDINumbers;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) == ddi_) {
            list.Delete(i);
            break;
        }
    DDIRows.Remove(row);
    // The row above is shown next: deleting row 2 of 3 shows row 1, deleting row 0 shows the new
    // row 0, and an emptied list gives -1 and blank fields.
    const int next = DDIRows.Count() == 0 ? -1 : std::max(row - 1, 0);
    showDDI(next < 0 ? nullptr : static_cast<TQDXDDINumberItem*>(DDIRows.Object(next)));
    MarkModified();
    return true;
}

// Finds the first row whose cell in DDISearchColumn begins with the text, in either case: "sa"
// finds "Sales" but not "Visa". Returns -1 for blank text, for no match, and when SelectDDIRow
// refuses the row.
int TCTGatewayEditor::SearchDDI(const std::string& text) {
    const std::string wanted = platform::upperCase(trimmed(text));
    if (wanted.empty())
        return -1;
    for (int row = 0; row < DDIRows.Count(); ++row)
        if (platform::upperCase(DDIRows.CellText(row, DDISearchColumn)).rfind(wanted, 0) == 0)
            // The found row is shown as a click shows it, so that an Update writes its own row.
            return SelectDDIRow(row) ? row : -1;
    return -1;
}

// ---- CLI tags ----

void TCTGatewayEditor::ShowCLITagPage() {
    NewCLI = CLIEdited = false;
    if (CLIRows.Count() == 0)
        for (const auto& item : Graph()->CLINumbers)
            CLIRows.Add({item->CLINumber, item->CLITag, item->RefData}, item.get());
    CLIRows.SortByFirstColumn();
    showCLI(CLIRows.Count() > 0 ? static_cast<TQDXCLINumberItem*>(CLIRows.Object(0)) : nullptr);
}

void TCTGatewayEditor::showCLI(TQDXCLINumberItem* item) {
    cli_ = item;
    CLINumber = item == nullptr ? "" : item->CLINumber;
    CLITag = item == nullptr ? "" : item->CLITag;
    CLIRefData = item == nullptr ? "" : item->RefData;
    CLIEdited = false;
}

bool TCTGatewayEditor::SelectCLIRow(int row) {
    if (row < 0 || row >= CLIRows.Count())
        return false;
    auto* item = static_cast<TQDXCLINumberItem*>(CLIRows.Object(row));
    if (item == cli_ && !NewCLI)
        return true;
    if (ConfirmAbandonChanges() != editor_detail::kAnswerYes)
        return false;
    showCLI(item);
    return true;
}

void TCTGatewayEditor::NewCLITag() {
    // The flags follow showCLI, which clears CLIEdited.
    showCLI(nullptr);
    NewCLI = CLIEdited = true;
}

// Works as UpdateDDITag does, with reference data of up to 50 characters as a third value. Nothing
// is written until all checks have passed and a reference was had.
bool TCTGatewayEditor::UpdateCLITag() {
    FocusControl = "CLINumberEdit";
    const std::string number = trimmed(CLINumber);
    if (number.empty()) {
        inform("CLI Number must not be blank.\n\rPlease set a CLI number.");
        return false;
    }
    if (DeviceNumbers() && !validDeviceNumber(number)) {
        inform("CLI number must not contain non numeric characters.\n\rPlease enter a valid number");
        return false;
    }
    TQDXCLINumberItem* item = NewCLI ? nullptr : cli_;
    if (item == nullptr && !NewCLI)
        return false;
    const std::string stored = number.substr(0, 40);
    if (item == nullptr || trimmed(item->CLINumber) != stored) {
        TQDXCLINumberItem* other = Graph()->CLINumbers.FindByStrippedNumber(stored);
        if (other != nullptr && other != item) {
            inform("A CLI tag with this number already exists.\n\rPlease enter a different number.");
            return false;
        }
    }
    FocusControl.clear();
    const std::string ref = NewReference(kCLIRefKind);
    if (ref.empty())
        return false;
    const std::string tag = trimmed(CLITag).substr(0, 30), data = trimmed(CLIRefData).substr(0, 50);
    if (item == nullptr) {
        item = Graph()->CLINumbers.Add(std::make_unique<TQDXCLINumberItem>());
        CLIRows.Add({}, item);
        Log("UpdateDataObject() : CLI Number=" + stored + " CLI Tag=" + tag + " CLI Ref Data=" + data +
            " Date/Time(" + LogDateTime() + ")");
    }
    item->CLINumber = stored;
    item->StrippedNumber = LeadingDigits(stored);
    item->CLITag = tag;
    item->RefData = data;
    item->UniqueRef = ref;
    const int row = CLIRows.RowOf(item);
    CLIRows.SetCell(row, 0, item->CLINumber);
    CLIRows.SetCell(row, 1, item->CLITag);
    CLIRows.SetCell(row, 2, item->RefData);
    CLIRows.SortByFirstColumn();
    NewCLI = false;
    showCLI(item);
    MarkModified();
    return true;
}

bool TCTGatewayEditor::DeleteCLITag() {
    if (!askYes("Are you sure you want to delete the selected CLI?") || cli_ == nullptr || NewCLI)
        return false;
    // The row is needed after the item has gone from the graph, so it is taken first.
    const int row = CLIRows.RowOf(cli_);
    TQDXCLINumbersList& list = Graph()->CLINumbers;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) == cli_) {
            list.Delete(i);
            break;
        }
    CLIRows.Remove(row);
    const int next = CLIRows.Count() == 0 ? -1 : std::max(row - 1, 0);
    showCLI(next < 0 ? nullptr : static_cast<TQDXCLINumberItem*>(CLIRows.Object(next)));
    MarkModified();
    return true;
}

} // namespace admin
