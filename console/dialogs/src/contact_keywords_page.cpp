// The contact dialog's keyword page, its alternate names and its assistant and alternates
// lists. Nothing is sent while the operator edits; saving sends the differences.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "console/dialogs/alternate_picker_form.h"
#include "console/dialogs/alternates_form.h"
#include "console/dialogs/form_reference.h"
#include "console/dialogs/update_contact_form.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/display_columns.h"
#include "console/model/message_boxes.h"
#include "console/texts/message_text_globals.h"
#include "dialog_controls.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace console::dialogs {

using platform::ui::fromQt;
using platform::ui::toQt;

namespace {

constexpr int kKeyUp = Qt::Key_Up, kKeyDown = Qt::Key_Down, kKeyDelete = Qt::Key_Delete;

void inform(const std::string& text) {
    if (ConsoleMessageBoxes* b = consoleServices().messageBoxes)
        b->ShowInformation(text, mbOK);
}
// Only a clear yes counts. No is the default button, and without a message box service the answer
// is no, so nothing is replaced or deleted unasked.
bool confirmed(const std::string& caption, const std::string& text, TMsgDlgButtons buttons) {
    ConsoleMessageBoxes* b = consoleServices().messageBoxes;
    return b && b->ShowQuestion(caption, text, buttons, mbNo) == ModalResult::mrYes;
}
TContactProperty* propertyNamed(std::string_view name) {
    TConsoleContext& c = consoleContext();
    return c.G_ContactPropertiesList ? c.G_ContactPropertiesList->FindProperty(name) : nullptr;
}
// The main name is in the same list as its alternates and is left out by its property name, as it
// has its own edit field. An item without a property is kept.
void copyAlternates(const TKeywordList& from, const char* mainName, TContactDetails* owner,
                    KeywordLines& to) {
    for (int i = 0; i < from.Count(); ++i) {
        const TKeyword* k = from.At(i);
        if (k->Item.Property && k->Item.Property->Name == mainName)
            continue;
        to.push_back(KeywordLine{k->Text(), CopyKeyword(*k, owner)});
    }
}

} // namespace

// Takes copies, so that keyword edits do not touch the lists of Contact and Cancel has nothing to
// put back. Keywords are inserted in text order, while alternate names keep the order of their
// list.
void TUpdateContactForm::loadKeywordsAndAlternates() {
    Keywords.clear();
    for (int i = 0; i < Contact->Keywords.Count(); ++i) {
        const TKeyword* k = Contact->Keywords.At(i);
        InsertSorted(Keywords, KeywordLine{k->Text(), CopyKeyword(*k, Contact)});
    }
    showKeywords();
    copyAlternates(Contact->FirstNameKeywords, "FIRST_NAME", Contact, AltFirstNames);
    copyAlternates(Contact->LastNameKeywords, "LAST_NAME", Contact, AltLastNames);
    copyAlternates(Contact->DepartmentKeywords, "DEPARTMENT", Contact, AltDepartments);
}

void TUpdateContactForm::showKeywords() {
    ShowLines(KeywordsListBox, Keywords, KeywordsListBox->currentRow());
}

// After an edit the box still holds the text just used, so Add and Replace stay off until
// KeywordEditChange or a click in the list calls this with false. Delete needs only a selected
// line.
void TUpdateContactForm::setKeywordButtons(bool afterEdit) {
    const bool selected = KeywordsListBox->currentRow() >= 0 && KeywordsListBox->currentItem() &&
                          KeywordsListBox->currentItem()->isSelected();
    const bool text = !platform::trim(fromQt(KeywordEdit->text())).empty();
    KeywordReplaceButton->setEnabled(!afterEdit && selected && text);
    KeywordAddButton->setEnabled(!afterEdit && text);
    KeywordDeleteButton->setEnabled(selected);
}

// A selected line is copied to the edit box with its text marked, so that typing overwrites it. If
// nothing is selected the box is emptied. Focus is set only when the box is visible and enabled.
void TUpdateContactForm::KeywordsListBoxClick() {
    try {
        if (QListWidgetItem* item = KeywordsListBox->currentItem(); item && item->isSelected()) {
            KeywordEdit->setText(item->text());
            if (KeywordEdit->isEnabled() && KeywordEdit->isVisible()) {
                KeywordEdit->setFocus();
                KeywordEdit->selectAll();
            }
        } else {
            KeywordEdit->clear();
        }
        setKeywordButtons(false);
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.KeywordsListBoxClick", e.what());
    }
}

// The arrow keys have already moved the current row when the key comes up, so they count as a
// click. Delete goes through the button, so that its enabled state and its question apply.
void TUpdateContactForm::KeywordsListBoxKeyUp(int key) {
    if (key == kKeyUp || key == kKeyDown)
        KeywordsListBoxClick();
    else if (key == kKeyDelete && KeywordDeleteButton->isEnabled())
        KeywordDeleteButton->click();
}

// While there is text to add, Enter presses Add. Otherwise Enter would press OK and save the
// contact before the typed keyword is in the list.
void TUpdateContactForm::KeywordEditChange() {
    setKeywordButtons(false);
    const bool add = KeywordAddButton->isEnabled();
    KeywordAddButton->setDefault(add);
    OKButton->setDefault(!add);
}

// Gives back the trimmed text and whether it may be used. The row in skip is the one being
// replaced, so "sales" can become "Sales" in its own row, while the same text in another row is
// refused in either case. With -1 each row is compared.
bool TUpdateContactForm::keywordTextAccepted(int skip, std::string& text) {
    text = std::string(platform::trim(fromQt(KeywordEdit->text())));
    if (text.empty()) {
        KeywordEdit->setFocus();
        inform(strMUST_ENTER_KEYWORD);
        return false;
    }
    if (FindLine(Keywords, text, skip) >= 0) {
        inform(strKEYWORD_ALREADY_EXISTS);
        return false;
    }
    return true;
}

// Common end of add, replace and delete, called once Keywords has changed. The list is redrawn
// first because the buttons are worked out from its current row. The two flags make OKButtonClick
// save and ApplyChanges send the items.
void TUpdateContactForm::keywordsChanged(int selected) {
    ShowLines(KeywordsListBox, Keywords, selected);
    KeywordEdit->selectAll();
    setKeywordButtons(true);
    KeywordAddButton->setDefault(false);
    OKButton->setDefault(true);
    DetailsChanged = Modified = true;
}

void TUpdateContactForm::KeywordAddButtonClick() {
    try {
        std::string text;
        if (!keywordTextAccepted(-1, text))
            return;
        // The new keyword has no item reference, so saving adds it as a new item, and deleting it
        // before that sends nothing.
        keywordsChanged(
            InsertSorted(Keywords, KeywordLine{text, NewKeyword(Contact, propertyNamed("KEYWORD"), text)}));
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.KeywordAddButtonClick", e.what());
    }
}

void TUpdateContactForm::KeywordReplaceButtonClick() {
    try {
        const int selected = KeywordsListBox->currentRow();
        if (selected < 0 || selected >= static_cast<int>(Keywords.size()))
            return;
        std::string text;
        if (!keywordTextAccepted(selected, text))
            return;
        if (!confirmed(strCONFIRM_TEXT, strREPLACE_KEYWORD, mbYes | mbNo)) {
            KeywordEdit->setFocus();
            return;
        }
        KeywordLine& line = Keywords[static_cast<size_t>(selected)];
        // The item keeps what the server holds, so that saving amends the same item.
        line.Keyword->SetEditedText(text);
        line.Text = text;
        KeywordEdit->setFocus();
        keywordsChanged(selected);
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.KeywordReplaceButtonClick", e.what());
    }
}

void TUpdateContactForm::KeywordDeleteButtonClick() {
    try {
        const int selected = KeywordsListBox->currentRow();
        if (selected < 0 || selected >= static_cast<int>(Keywords.size()))
            return;
        if (!confirmed(strCONFIRM_TEXT, strDELETE_KEYWORD, mbYes | mbNo)) {
            KeywordEdit->setFocus();
            return;
        }
        // Must come before the erase, which would destroy the keyword. If it has a reference it
        // waits in the bin until UpdateKeywords sends the deletion.
        DiscardKeyword(std::move(Keywords[static_cast<size_t>(selected)].Keyword), DeletedKeywords);
        Keywords.erase(Keywords.begin() + selected);
        // The selection stays on the same row number or falls back to the new last row. With three
        // lines, deleting row 1 selects row 1 again and deleting row 2 selects row 1. Deleting a
        // lone line gives -1 and empties the edit box.
        const int now =
            selected < static_cast<int>(Keywords.size()) ? selected : static_cast<int>(Keywords.size()) - 1;
        KeywordEdit->setText(now >= 0 ? toQt(Keywords[static_cast<size_t>(now)].Text) : QString());
        keywordsChanged(now);
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.KeywordDeleteButtonClick", e.what());
    }
}

// ---- alternate names -----------------------------------------------------------------------

void TUpdateContactForm::AlternatesButtonClick(QWidget* sender) {
    // The sender picks one matching set: lines, bin of deletions, main name field and property
    // name. The form is given the dialog's own lines and bin, the same ones UpdateContactItems
    // sends, so after OK only the flags are set here.
    try {
        KeywordLines* list = nullptr;
        KeywordBin* deleted = nullptr;
        const Field* field = nullptr;
        const char* name = nullptr;
        const TKeywordList* source = nullptr;
        if (sender == AlternateFirstNameButton) {
            list = &AltFirstNames, deleted = &DeletedAltFirstNames, field = FieldOf("FIRST_NAME");
            name = "ALTERNATE_FIRST_NAME", source = Contact ? &Contact->FirstNameKeywords : nullptr;
        } else if (sender == AlternateLastNameButton) {
            list = &AltLastNames, deleted = &DeletedAltLastNames, field = FieldOf("LAST_NAME");
            name = "ALTERNATE_LAST_NAME", source = Contact ? &Contact->LastNameKeywords : nullptr;
        } else if (sender == AlternateDepartmentsButton) {
            list = &AltDepartments, deleted = &DeletedAltDepartments, field = FieldOf("DEPARTMENT");
            name = "ALTERNATE_DEPARTMENT", source = Contact ? &Contact->DepartmentKeywords : nullptr;
        } else {
            return;
        }
        TAlternatesForm form(this);
        // Without a contact there is no source list, and the names count as editable.
        form.SetEnvironment(*list, *deleted, std::string(platform::trim(fromQt(field->Edit->text()))),
                            columnDisplayName(field->Column, field->DefaultName), name,
                            source && source->IsReadOnly());
        if (form.exec() == static_cast<int>(ModalResult::mrOk))
            DetailsChanged = Modified = true;
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.AlternatesButtonClick", e.what());
    }
}

// ---- assistant and alternates --------------------------------------------------------------

AlternateRows& TUpdateContactForm::rowsOf(QTreeWidget* view) {
    // Every view but the assistant one, null included, maps to the alternates.
    return view == AssistantListView ? AssistantRows : AlternateRowsList;
}

// All eight buttons go off first and are then worked out from both row lists, whichever view was
// clicked. A null sender, or a contact that may not be amended, leaves them off. Needed after each
// change of rows or selection.
void TUpdateContactForm::AlternatesListViewClick(QTreeWidget* sender) {
    try {
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
                 AssistantAddButton, AssistantReplaceButton, AssistantDeleteButton, AlternateAddButton,
                 AlternateReplaceButton, AlternateDeleteButton, AltMoveUpSpeedButton, AltMoveDownSpeedButton})
            b->setEnabled(false);
        if (!sender || !allowAmendments())
            return;
        const bool assistantRO = AssistantRows.IsReadOnly();
        // There is room for one assistant: with a row present, only Replace and Delete are
        // offered.
        AssistantAddButton->setEnabled(AssistantRows.Count() == 0 && !assistantRO);
        AssistantReplaceButton->setEnabled(AssistantRows.HasSelection() && !assistantRO);
        AssistantDeleteButton->setEnabled(AssistantRows.HasSelection() && !assistantRO);
        const bool alternatesRO = AlternateRowsList.IsReadOnly();
        const bool selected = AlternateRowsList.HasSelection();
        AlternateAddButton->setEnabled(!alternatesRO);
        AlternateReplaceButton->setEnabled(selected && !alternatesRO);
        AlternateDeleteButton->setEnabled(selected && !alternatesRO);
        // With three rows, row 0 can only go down, row 2 only up and row 1 both ways. A single row
        // cannot move.
        AltMoveUpSpeedButton->setEnabled(selected && AlternateRowsList.Selected > 0 && !alternatesRO);
        AltMoveDownSpeedButton->setEnabled(
            selected && AlternateRowsList.Selected < AlternateRowsList.Count() - 1 && !alternatesRO);
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.AlternatesListViewClick", e.what());
    }
}

void TUpdateContactForm::AlternatesListViewKeyUp(QTreeWidget* sender, int key) {
    if (key == kKeyUp || key == kKeyDown) {
        // The row lists hold their own selection, so it is copied from the view before the buttons
        // are worked out. No current item gives -1.
        rowsOf(sender).Selected = sender->indexOfTopLevelItem(sender->currentItem());
        AlternatesListViewClick(sender);
    } else if (key == kKeyDelete) {
        QPushButton* del = sender == AlternatesListView ? AlternateDeleteButton : AssistantDeleteButton;
        if (del->isEnabled())
            del->click();
    }
}

void TUpdateContactForm::AlternatesListViewDragDrop(int row) {
    try {
        if (!AlternateRowsList.HasSelection())
            return;
        const int from = AlternateRowsList.Selected;
        // A negative row counts as a drop behind the last one. With three rows, dragging row 0
        // there asks for position 3, which Move cuts to 2 once the row is out.
        AlternateRowsList.Move(from, row < 0 ? AlternateRowsList.Count() : row);
        AlternateRowsList.NotifyChanged();
        AlternatesListViewClick(AlternatesListView);
        DetailsChanged = Modified = true;
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.AlternatesListViewDragDrop", e.what());
    }
}

void TUpdateContactForm::AltMoveSpeedButtonClick(QWidget* sender) {
    try {
        AlternateRows& rows = AlternateRowsList;
        const int step = sender == AltMoveUpSpeedButton ? -1 : sender == AltMoveDownSpeedButton ? 1 : 0;
        if (step == 0 || !rows.HasSelection())
            return;
        const int from = rows.Selected, to = from + step;
        if (to < 0 || to >= rows.Count())
            return;
        // Only the order changes, but saving sends the row position as the sequence. If rows 0 and
        // 1 held sequences 1 and 2, both items are sent again.
        std::swap(rows.Rows[static_cast<size_t>(from)], rows.Rows[static_cast<size_t>(to)]);
        rows.Selected = to;
        rows.NotifyChanged();
        AlternatesListViewClick(AlternatesListView);
        DetailsChanged = Modified = true;
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.AltMoveSpeedButtonClick", e.what());
    }
}

void TUpdateContactForm::AlternateAddReplaceButtonClick(QWidget* sender) {
    try {
        const bool assistant = sender == AssistantAddButton || sender == AssistantReplaceButton;
        const bool alternate = sender == AlternateAddButton || sender == AlternateReplaceButton;
        if (!assistant && !alternate)
            return;
        const bool add = sender == AssistantAddButton || sender == AlternateAddButton;
        QTreeWidget* view = assistant ? AssistantListView : AlternatesListView;
        TAlternatePickerForm picker(this);
        // Declared after the picker and so destroyed before it, which keeps the reference from
        // outliving the form.
        TFormReference open(AlternatePickerForm, picker);
        picker.SetEnvironment(assistant ? AssistantColumn : AlternatesColumn,
                              assistant ? AlternateKind::Assistant : AlternateKind::Alternate, Contact,
                              rowsOf(view), AssistantRows, AlternateRowsList, add);
        if (picker.exec() == static_cast<int>(ModalResult::mrOk)) {
            DetailsChanged = Modified = true;
            rowsOf(view).NotifyChanged();
            AlternatesListViewClick(view);
        }
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.AlternateAddButtonClick", e.what());
    }
}

void TUpdateContactForm::AlternateDeleteButtonClick(QWidget* sender) {
    try {
        QTreeWidget* view = sender == AssistantDeleteButton   ? AssistantListView
                            : sender == AlternateDeleteButton ? AlternatesListView
                                                              : nullptr;
        // The null test has to come first, because rowsOf would turn a null view into the
        // alternates.
        if (!view || !rowsOf(view).HasSelection())
            return;
        const TDisplayColumn* column = view == AssistantListView ? AssistantColumn : AlternatesColumn;
        const std::string name =
            columnDisplayName(column, view == AssistantListView ? "Assistant" : "Alternate");
        if (!confirmed(strDELETE_TEXT + " " + name, strSURE_TO_DELETE_THIS + " " + name + "?",
                       mbYes | mbNo | mbCancel))
            return;
        AlternateRows& rows = rowsOf(view);
        // Remove passes the link to this method. One with an item reference goes to the bin that
        // both views share, to be deleted on saving; one added since the last save has none and is
        // freed here.
        std::unique_ptr<TAlternateContactDetails> link = rows.Remove(rows.Selected);
        if (link && !link->Item->ItemRef.empty())
            DeletedAlternates.push_back(std::move(link));
        rows.NotifyChanged();
        AlternatesListViewClick(view);
        DetailsChanged = Modified = true;
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.AlternateDeleteButtonClick", e.what());
    }
}

// Takes out each row that links to the contact, without a deletion on saving: the removed links
// are freed and do not go to DeletedAlternates, and links to the contact already waiting there are
// dropped too. Afterwards neither the rows nor the bin point to the contact.
void TUpdateContactForm::RemoveAlternateFromScreen(TContactDetails* contact) {
    try {
        for (AlternateRows* rows : {&AssistantRows, &AlternateRowsList}) {
            for (int i = 0; i < rows->Count();) {
                // The index stays put after a removal, as the next row has moved into its place.
                // Counting on would miss the second of two neighbouring rows.
                if (rows->Rows[static_cast<size_t>(i)].Link->LinkedContact == contact)
                    rows->Remove(i);
                else
                    ++i;
            }
            rows->NotifyChanged();
        }
        std::erase_if(DeletedAlternates,
                      [contact](const auto& link) { return link->LinkedContact == contact; });
        AlternatesListViewClick(AssistantListView);
        AlternatesListViewClick(AlternatesListView);
    } catch (const std::exception& e) {
        EXCEPTION("TUpdateContactForm.RemoveAlternateFromScreen", e.what());
    }
}

} // namespace console::dialogs
