/*
 * Edits the alternate texts of one contact field on working copies. SetEnvironment copies the
 * matching lines of the caller's list into Lines; Add, Replace and Delete then change Lines and
 * PendingDeletions and set Modified. OK moves both back to the caller, while Cancel leaves the
 * caller's list as it was. The list box shows Lines row by row, so showLines has to follow a
 * change of Lines before selectedLine is used as an index again.
 */
#include "console/dialogs/alternates_form.h"

#include "dialog_controls.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/message_boxes.h"
#include "console/model/settings.h"
#include "console/texts/message_text_globals.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace console::dialogs {

using platform::ui::fromQt;
using platform::ui::toQt;

TAlternatesForm::TAlternatesForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AlternatesForm");
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setFixedSize(273, 410);
    KeywordDetailsGroupBox = new QGroupBox(" Alternate Details ", this);
    KeywordDetailsGroupBox->setGeometry(8, 4, 257, 361);
    AlternatesListBox = new QListWidget(KeywordDetailsGroupBox);
    AlternatesListBox->setObjectName("AlternatesListBox");
    AlternatesListBox->setGeometry(11, 16, 235, 273);
    AlternatesListBox->installEventFilter(this);
    // Covers the mouse; selection by the arrow keys arrives through the event filter.
    connect(AlternatesListBox, &QListWidget::itemClicked, this, [this] { AlternatesListBoxClick(); });
    AlternateEdit = new QLineEdit(KeywordDetailsGroupBox);
    AlternateEdit->setObjectName("AlternateEdit");
    AlternateEdit->setGeometry(11, 296, 235, 21);
    connect(AlternateEdit, &QLineEdit::textChanged, this, [this] { AlternateEditChange(); });
    auto button = [](QWidget* owner, const char* name, const char* caption, int left, int top) {
        auto* b = new QPushButton(caption, owner);
        b->setObjectName(name);
        b->setGeometry(left, top, 75, 25);
        return b;
    };
    AddButton = button(KeywordDetailsGroupBox, "AddButton", "Add", 11, 325);
    ReplaceButton = button(KeywordDetailsGroupBox, "ReplaceButton", "Replace", 91, 325);
    DeleteButton = button(KeywordDetailsGroupBox, "DeleteButton", "Delete", 171, 325);
    OKButton = button(this, "OKButton", "&OK", 110, 376);
    CancelButton = button(this, "CancelButton", "&Cancel", 190, 376);
    OKButton->setDefault(true);
    connect(AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connect(ReplaceButton, &QPushButton::clicked, this, [this] { ReplaceButtonClick(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
}

// Keeps the addresses of list and deleted, which must still exist when OK is clicked.
void TAlternatesForm::SetEnvironment(KeywordLines& list, KeywordBin& deleted, const std::string& value,
                                     const std::string& displayName, const std::string& fieldName,
                                     bool readOnly) {
    try {
        list_ = &list;
        deleted_ = &deleted;
        value_ = value;
        displayName_ = displayName;
        fieldName_ = fieldName;
        readOnly_ = readOnly;
        setWindowTitle(toQt(strALTERNATE_TEXT + " " + displayName));
        PendingDeletions.clear();
        TConsoleContext& c = consoleContext();
        TContactProperty* property =
            c.G_ContactPropertiesList ? c.G_ContactPropertiesList->FindProperty(fieldName) : nullptr;
        // The field's own size limits the input if it is above zero; an unknown property or a size
        // of zero gives 20 characters.
        AlternateEdit->setMaxLength(property && property->Size > 0 ? property->Size : 20);
        Lines.clear();
        for (const KeywordLine& line : list)
            if (line.Keyword && line.Keyword->Item.Property && line.Keyword->Item.Property->Name == fieldName)
                InsertSorted(Lines,
                             KeywordLine{line.Text, CopyKeyword(*line.Keyword, line.Keyword->Owner())});
        showLines(-1);
        setupControls(KeywordDetailsGroupBox);
        AlternateEdit->setFocus();
        // Has to come after setupControls, which enables every button of the group box on an
        // editable form; this call then takes Add and Replace back if there is no text or
        // selection.
        AlternateEditChange();
        // AlternateEditChange leaves this button alone, so the missing selection is handled here.
        DeleteButton->setEnabled(DeleteButton->isEnabled() && selectedLine() >= 0);
        Modified = false;
    } catch (const std::exception& e) {
        EXCEPTION("TAlternatesForm.SetEnvironment", e.what());
    }
}

// Either the caller's flag or the setting makes the form read-only. Widgets of other types are
// searched in turn for their direct children. The call starts at the group box, so OK and Cancel
// outside it stay usable.
void TAlternatesForm::setupControls(QWidget* control) {
    const bool readOnly = readOnly_ || !consoleSettings().AllowContactAmendments;
    for (QWidget* w : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setReadOnly(readOnly);
            SetEditableLook(edit, !readOnly);
        } else if (qobject_cast<QPushButton*>(w)) {
            w->setEnabled(!readOnly);
        } else if (qobject_cast<QListWidget*>(w)) {
            w->setEnabled(!readOnly);
            SetEditableLook(w, !readOnly);
        } else {
            setupControls(w);
        }
    }
}

// Gives -1 for a current row that is not selected. Callers use the result as an index into Lines.
int TAlternatesForm::selectedLine() const {
    const QListWidgetItem* item = AlternatesListBox->currentItem();
    return item && item->isSelected() ? AlternatesListBox->currentRow() : -1;
}

void TAlternatesForm::showLines(int selected) {
    ShowLines(AlternatesListBox, Lines, selected);
}

// Refuses an empty text, the field's main value and a text that is already in the list, in that
// order, and reports the first that applies. Replace passes its own line as skip, so changing
// "abc" to "ABC" does not collide with itself; Add passes -1 to compare with every line.
bool TAlternatesForm::checksPass(int skip) {
    const std::string text(platform::trim(fromQt(AlternateEdit->text())));
    std::string message;
    if (text.empty()) {
        message = strMUST_ENTER_ALTERNATE + " " + displayName_;
    } else if (platform::equalsIgnoreCase(text, value_)) {
        message = strTHIS_ALTERNATE + " " + displayName_ + " " + strMUST_BE_DIFFERENT + displayName_;
    } else if (FindLine(Lines, text, skip) >= 0) {
        AlternateEdit->setCursorPosition(static_cast<int>(AlternateEdit->text().size()));
        message = strTHIS_ALTERNATE + " " + displayName_ + " " + strALREADY_EXISTS;
    }
    if (message.empty())
        return true;
    // The result is false even when there are no message boxes to show the reason.
    if (ConsoleMessageBoxes* b = consoleServices().messageBoxes)
        b->ShowInformation(message, mbOK);
    AlternateEdit->setFocus();
    return false;
}

void TAlternatesForm::afterChange() {
    // With the text selected, the next key typed overwrites it. That fires textChanged, and
    // AlternateEditChange enables Add again.
    AlternateEdit->selectAll();
    ReplaceButton->setEnabled(false);
    AddButton->setEnabled(false);
    AddButton->setDefault(false);
    OKButton->setDefault(true);
    // Depends on the selection, so showLines has to run before afterChange.
    DeleteButton->setEnabled(selectedLine() >= 0);
    Modified = true;
}

void TAlternatesForm::ReplaceButtonClick() {
    try {
        const int selected = selectedLine();
        if (selected < 0 || !checksPass(selected))
            return;
        ConsoleMessageBoxes* b = consoleServices().messageBoxes;
        // A missing message box counts as No, so nothing is replaced without a confirmation.
        if (!b || b->ShowQuestion(strCONFIRM_TEXT, strREPLACE_ALTERNATE + " " + displayName_ + "?",
                                  mbYes | mbNo, mbNo) != ModalResult::mrYes) {
            AlternateEdit->setFocus();
            return;
        }
        const std::string text(platform::trim(fromQt(AlternateEdit->text())));
        KeywordLine& line = Lines[static_cast<size_t>(selected)];
        // The keyword and the displayed text are separate copies and have to be set together. The
        // line keeps its position in Lines, so selected remains valid for showLines.
        line.Keyword->SetEditedText(text);
        line.Text = text;
        showLines(selected);
        afterChange();
    } catch (const std::exception& e) {
        EXCEPTION("TAlternatesForm.ReplaceButtonClick", e.what());
    }
}

void TAlternatesForm::AddButtonClick() {
    try {
        if (!checksPass(-1))
            return;
        const std::string text(platform::trim(fromQt(AlternateEdit->text())));
        TConsoleContext& c = consoleContext();
        TContactProperty* property =
            c.G_ContactPropertiesList ? c.G_ContactPropertiesList->FindProperty(fieldName_) : nullptr;
        // InsertSorted returns the position the line was given, which showLines then selects.
        const int at = InsertSorted(Lines, KeywordLine{text, NewKeyword(nullptr, property, text)});
        showLines(at);
        afterChange();
    } catch (const std::exception& e) {
        EXCEPTION("TAlternatesForm.AddButtonClick", e.what());
    }
}

void TAlternatesForm::DeleteButtonClick() {
    try {
        const int selected = selectedLine();
        if (selected < 0)
            return;
        ConsoleMessageBoxes* b = consoleServices().messageBoxes;
        if (!b || b->ShowQuestion(strCONFIRM_TEXT, strDELETE_ALTERNATE + " " + displayName_ + "?",
                                  mbYes | mbNo, mbNo) != ModalResult::mrYes) {
            AlternateEdit->setFocus();
            return;
        }
        // The keyword is moved out before its line is erased, so OK can still hand it to the
        // caller's deleted list.
        DiscardKeyword(std::move(Lines[static_cast<size_t>(selected)].Keyword), PendingDeletions);
        Lines.erase(Lines.begin() + selected);
        // The following line moves into the gap and gets selected. Deleting index 2 of three lines
        // selects index 1; deleting the sole line gives -1 and empties the edit.
        const int now =
            selected < static_cast<int>(Lines.size()) ? selected : static_cast<int>(Lines.size()) - 1;
        showLines(now);
        AlternateEdit->setText(now >= 0 ? toQt(Lines[static_cast<size_t>(now)].Text) : QString());
        // Runs after setText, whose textChanged signal would otherwise leave Add enabled for a
        // text that is already in the list.
        afterChange();
    } catch (const std::exception& e) {
        EXCEPTION("TAlternatesForm.DeleteButtonClick", e.what());
    }
}

void TAlternatesForm::OKButtonClick() {
    try {
        // Without changes the caller gets mrCancel, and its lists are not touched.
        if (!Modified) {
            done(static_cast<int>(ModalResult::mrCancel));
            return;
        }
        while (!PendingDeletions.empty()) {
            deleted_->push_back(std::move(PendingDeletions.back()));
            PendingDeletions.pop_back();
        }
        // The old lines of this field go before the new ones are appended; the other way round,
        // the new ones would be erased too, as they carry the same property name. Lines of other
        // fields stay, and the edited ones end up behind them.
        std::erase_if(*list_, [this](const KeywordLine& line) {
            return line.Keyword && line.Keyword->Item.Property &&
                   line.Keyword->Item.Property->Name == fieldName_;
        });
        for (KeywordLine& line : Lines)
            if (line.Keyword)
                list_->push_back(std::move(line));
        // The keywords have been moved away, so the leftover lines are dropped.
        Lines.clear();
        done(static_cast<int>(ModalResult::mrOk));
    } catch (const std::exception& e) {
        EXCEPTION("TAlternatesForm.OKButtonClick", e.what());
    }
}

void TAlternatesForm::CancelButtonClick() {
    done(static_cast<int>(ModalResult::mrCancel));
}

// QDialog calls this for Escape and for closing the window, which therefore end with the same
// result as Cancel.
void TAlternatesForm::reject() {
    CancelButtonClick();
}

void TAlternatesForm::AlternatesListBoxClick() {
    const int selected = selectedLine();
    if (selected >= 0) {
        AlternateEdit->setText(toQt(Lines[static_cast<size_t>(selected)].Text));
        AlternateEdit->setFocus();
        AlternateEdit->selectAll();
    }
    // setText emits no signal if the text is the same as before, so the buttons are updated here
    // for the new selection.
    AlternateEditChange();
    DeleteButton->setEnabled(selected >= 0 && !readOnly_ && consoleSettings().AllowContactAmendments);
}

void TAlternatesForm::AlternatesListBoxKeyUp(int key) {
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        AlternatesListBoxClick();
    else if (key == Qt::Key_Delete && DeleteButton->isEnabled())
        DeleteButton->click();
}

void TAlternatesForm::AlternateEditChange() {
    const bool editable = !readOnly_ && consoleSettings().AllowContactAmendments;
    const bool text = !platform::trim(fromQt(AlternateEdit->text())).empty();
    ReplaceButton->setEnabled(editable && selectedLine() >= 0 && text);
    AddButton->setEnabled(editable && text);
    // Add and OK take turns as default button: Return adds the text while there is one to add, and
    // otherwise confirms the dialog.
    AddButton->setDefault(AddButton->isEnabled());
    OKButton->setDefault(!AddButton->isEnabled());
}

bool TAlternatesForm::eventFilter(QObject* watched, QEvent* e) {
    // The list moves its current row on key press, so by the time of the release selectedLine
    // already gives the new row.
    if (watched == AlternatesListBox && e->type() == QEvent::KeyRelease)
        AlternatesListBoxKeyUp(static_cast<QKeyEvent*>(e)->key());
    return QDialog::eventFilter(watched, e);
}

} // namespace console::dialogs
