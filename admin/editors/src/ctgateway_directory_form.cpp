// The gateway editor view's directory pages and the contact properties dialog.
#include "admin/ctgateway_directory_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "admin/ctgateway.h"
#include "admin/dir_import_form.h"
#include "admin/editor_boxes.h"

namespace admin {

namespace {

// Takes the std::string as UTF-8, and dtext gives UTF-8 back, so accented names survive the trip
// from editor to screen and back.
QString dqt(const std::string& text) {
    return QString::fromStdString(text);
}
std::string dtext(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// The button is made without a parent. The dialog or page takes ownership once the layout holding
// it is installed, so a button that is never added to a layout would leak. An ampersand in the
// caption marks the shortcut letter.
QPushButton* dbutton(const char* caption, const char* name) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// A maxLength of 0 keeps Qt's own default limit. A positive limit holds for setText as well as for
// typing.
QLineEdit* dedit(const char* name, int maxLength = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QGroupBox* dgroup(const char* caption, const char* name) {
    auto* g = new QGroupBox(caption);
    g->setObjectName(name);
    return g;
}

} // namespace

// ---- Contact Properties ----

TPropsForm::TPropsForm(TPropsEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    // The form keeps a reference to the editor, which must therefore outlive it; openProps
    // declares the editor before the form for that reason. The constructor builds the widgets,
    // then connects the signals, and only then calls ShowFields, which needs all of the widgets to
    // exist.
    setObjectName("PropsForm");
    setWindowTitle("Contact Properties");
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* general = dgroup(" General Information ", "GeneralInformationGroupBox");
    auto* g = new QGridLayout(general);
    txtTitle = dedit("txtTitle", 4);
    txtInitals = dedit("txtInitals", 40);
    txtFirstName = dedit("txtFirstName", 20);
    txtMiddleName = dedit("txtMiddleName", 20);
    txtLastName = dedit("txtLastName", 30);
    txtEmail = dedit("txtEmail", 200);
    // The object names count from 1 while the array counts from 0: txtAddressLine[0] is named
    // txtAddressLine1. The temporary string lives until the end of the statement, long enough for
    // setObjectName to copy it.
    for (int i = 0; i < 4; ++i)
        txtAddressLine[i] = dedit(("txtAddressLine" + std::to_string(i + 1)).c_str(), 100);
    txtPostCode = dedit("txtPostCode", 100);
    for (int i = 0; i < 3; ++i)
        txtUserField[i] = dedit(("txtUserField" + std::to_string(i + 1)).c_str(), 100);
    int row = 0;
    // The position in this table is the grid row. The first address line carries the label and the
    // other three have an empty one, so the four read as a single block.
    const std::pair<const char*, QLineEdit*> generalRows[] = {{"Title:", txtTitle},
                                                              {"Initials:", txtInitals},
                                                              {"First Name:", txtFirstName},
                                                              {"Middle Name:", txtMiddleName},
                                                              {"Last Name:", txtLastName},
                                                              {"Email:", txtEmail},
                                                              {"Address:", txtAddressLine[0]},
                                                              {"", txtAddressLine[1]},
                                                              {"", txtAddressLine[2]},
                                                              {"", txtAddressLine[3]},
                                                              {"Post Code:", txtPostCode},
                                                              {"User Field 1:", txtUserField[0]},
                                                              {"User Field 2:", txtUserField[1]},
                                                              {"User Field 3:", txtUserField[2]}};
    // The row number moves on only in the second call, so the label and its field share a row.
    for (const auto& [label, field] : generalRows) {
        g->addWidget(new QLabel(label), row, 0);
        g->addWidget(field, row++, 1);
    }
    cmdAltFirstName = dbutton("Alternates...", "cmdAltFirstName");
    cmdAltLastName = dbutton("Alternates...", "cmdAltLastName");
    // Rows 2 and 4 are First Name and Last Name in generalRows, counted from 0. Adding a row above
    // either one means changing these numbers too.
    g->addWidget(cmdAltFirstName, 2, 2);
    g->addWidget(cmdAltLastName, 4, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(general);
    auto* auth = dgroup(" Authentication ", "AuthenticationGroupBox");
    auto* a = new QGridLayout(auth);
    UserProfileEdit = dedit("UserProfileEdit", 254);
    txtPIN = dedit("txtPIN", 40);
    // Password mode only masks the display; text() still returns the PIN as typed, which is what
    // readFields stores.
    txtPIN->setEchoMode(QLineEdit::Password);
    a->addWidget(new QLabel("Windows Login:"), 0, 0);
    a->addWidget(UserProfileEdit, 0, 1);
    a->addWidget(new QLabel("PIN:"), 1, 0);
    a->addWidget(txtPIN, 1, 1);
    left->addWidget(auth);
    auto* category = dgroup(" Contact Category ", "ContactCategoryGroupBox");
    auto* c = new QHBoxLayout(category);
    // The two radio buttons share the group box as parent, so Qt makes them exclusive: checking
    // one unchecks the other. ShowFields and readFields rely on that and each handle a single
    // button.
    ConsoleContactRadioButton = new QRadioButton("Console Contact");
    ConsoleContactRadioButton->setObjectName("ConsoleContactRadioButton");
    WebDirContactRadioButton = new QRadioButton("Web Directory Contact");
    WebDirContactRadioButton->setObjectName("WebDirContactRadioButton");
    c->addWidget(ConsoleContactRadioButton);
    c->addWidget(WebDirContactRadioButton);
    left->addWidget(category);
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* numbers = dgroup(" Numbers ", "NumbersGroupBox");
    auto* n = new QGridLayout(numbers);
    // Unlike the other numbers, the extension is given no length limit of its own.
    txtExtension = dedit("txtExtension");
    txtBuisness = dedit("txtBuisness", 20);
    txtBuisnessNumber2 = dedit("txtBuisnessNumber2", 20);
    txtHome = dedit("txtHome", 20);
    txtFax = dedit("txtFax", 20);
    txtMobile = dedit("txtMobile", 20);
    txtPager = dedit("txtPager", 20);
    txtPickupExtension = dedit("txtPickupExtension", 20);
    // The counter starts again because this group has its own grid; cmdAltExtension below relies
    // on Extension being row 0.
    row = 0;
    const std::pair<const char*, QLineEdit*> numberRows[] = {{"Extension:", txtExtension},
                                                             {"Business:", txtBuisness},
                                                             {"Business 2:", txtBuisnessNumber2},
                                                             {"Home:", txtHome},
                                                             {"Fax:", txtFax},
                                                             {"Mobile:", txtMobile},
                                                             {"Pager:", txtPager},
                                                             {"Pickup Ext: ", txtPickupExtension}};
    for (const auto& [label, field] : numberRows) {
        n->addWidget(new QLabel(label), row, 0);
        n->addWidget(field, row++, 1);
    }
    cmdAltExtension = dbutton("Alternates...", "cmdAltExtension");
    n->addWidget(cmdAltExtension, 0, 2);
    right->addWidget(numbers);
    auto* company = dgroup(" Company Information ", "CompanyInformationGroupBox");
    auto* co = new QGridLayout(company);
    txtCompany = dedit("txtCompany", 100);
    txtRoomName = dedit("txtRoomName", 50);
    txtSection = dedit("txtSection", 100);
    txtLocation = dedit("txtLocation", 100);
    txtCostCenter = dedit("txtCostCenter", 100);
    // A plain line edit in spite of its prefix: the department is free text and goes through the
    // same tables as the other fields.
    cmbMainDept = dedit("cmbMainDept");
    row = 0;
    const std::pair<const char*, QLineEdit*> companyRows[] = {
        {"Company:", txtCompany},   {"Room Name:", txtRoomName},     {"Section:", txtSection},
        {"Location:", txtLocation}, {"Cost Centre:", txtCostCenter}, {"Department:", cmbMainDept}};
    for (const auto& [label, field] : companyRows) {
        co->addWidget(new QLabel(label), row, 0);
        co->addWidget(field, row++, 1);
    }
    right->addWidget(company);
    auto* keywords = dgroup(" Keywords ", "KeywordsGroupBox");
    auto* k = new QVBoxLayout(keywords);
    KeywordList = new QListWidget;
    KeywordList->setObjectName("KeywordList");
    KeywordList->setMaximumHeight(70);
    k->addWidget(KeywordList);
    cmdKeyword = dbutton("Edit...", "cmdKeyword");
    k->addWidget(cmdKeyword, 0, Qt::AlignRight);
    right->addWidget(keywords);
    columns->addLayout(right);
    outer->addLayout(columns);

    auto* buttons = new QHBoxLayout;
    cmdNew = dbutton("&New", "cmdNew");
    cmdContactNotes = dbutton("C&ontact Notes", "cmdContactNotes");
    cmdUpdate = dbutton("&Update", "cmdUpdate");
    // Enter in one of the line edits therefore triggers Update.
    cmdUpdate->setDefault(true);
    cmdClose = dbutton("&Close", "cmdClose");
    for (QPushButton* b : {cmdNew, cmdContactNotes, cmdUpdate, cmdClose})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    // findChildren sees only widgets already parented to the dialog. The edits get that parent
    // when the columns are added to the outer layout, so this loop has to stay below that point;
    // an edit added later would not report its changes.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        QObject::connect(e, &QLineEdit::textChanged, this, [this] {
            // ShowFields fills the edits with setText, which also emits textChanged. Without this
            // check, merely showing a contact would count as an edit by the user.
            if (loading_)
                return;
            // Edited runs first because the two enable flags are read back from the editor
            // straight after it.
            editor_.Edited();
            cmdUpdate->setEnabled(editor_.UpdateEnabled);
            cmdNew->setEnabled(editor_.NewEnabled);
        });
    for (QRadioButton* r : {ConsoleContactRadioButton, WebDirContactRadioButton})
        QObject::connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // Switching the category emits toggled twice, once from the button going off and once
            // from the one going on. Only the second counts, so a switch from Console to Web
            // Directory calls Edited once.
            if (loading_ || !on)
                return;
            editor_.Edited();
            cmdUpdate->setEnabled(true);
        });
    // The editor works on its Fields and not on the widgets, so the typed text has to be copied
    // there first. ShowFields afterwards shows whatever Update left in Fields and in the enable
    // flags.
    QObject::connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        readFields();
        editor_.Update();
        ShowFields();
    });
    QObject::connect(cmdNew, &QPushButton::clicked, this, [this] {
        editor_.New();
        ShowFields();
    });
    // Goes through the overridden reject, so the Close button, Escape and the window's close box
    // all put the same question to the editor.
    QObject::connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    const std::pair<QPushButton*, TAlternatesEditor::Kind> alternates[] = {
        {cmdAltFirstName, TAlternatesEditor::Kind::FirstName},
        {cmdAltLastName, TAlternatesEditor::Kind::LastName},
        {cmdKeyword, TAlternatesEditor::Kind::Keywords}};
    // The init capture copies kind into the handler: the loop variable is gone by the time of a
    // click, and C++17 does not let a structured binding be captured by its plain name.
    for (const auto& [b, kind] : alternates)
        QObject::connect(b, &QPushButton::clicked, this, [this, kind = kind] {
            // Saves the typed text into the editor before the sub-dialog opens. runDialog ends
            // with ShowFields, which would otherwise write the older values over what the user has
            // typed but not yet updated.
            readFields();
            // The sub-editor is declared before its dialog, so it is destroyed after it; the
            // dialog holds only a reference.
            TAlternatesEditor editor(editor_, kind);
            TAlternatesForm dialog(editor, this);
            runDialog(dialog);
        });
    QObject::connect(cmdContactNotes, &QPushButton::clicked, this, [this] {
        readFields();
        TContNotesEditor editor(editor_);
        TContNotesForm dialog(editor, this);
        runDialog(dialog);
    });
    // Kept out of the table above because this dialog has an editor type of its own and also needs
    // the graph, to turn contact references into names and numbers.
    QObject::connect(cmdAltExtension, &QPushButton::clicked, this, [this] {
        readFields();
        TAltExtnsEditor editor(editor_);
        TAltExtnsForm dialog(editor, editor_.Graph(), this);
        runDialog(dialog);
    });
    ShowFields();
}

// Runs a sub-dialog modally and then refreshes this form. Callers must have called readFields
// first, since the refresh takes the edits' text from the editor's Fields.
void TPropsForm::runDialog(QDialog& dialog) {
    // The hook is called before exec because exec does not return until the dialog is closed. This
    // is the only point at which a caller can get hold of the dialog while it is in use.
    if (OnDialogShown)
        OnDialogShown(dialog);
    dialog.exec();
    // The fields as typed stay; the lists the dialog changed are shown again.
    const TContactFields fields = editor_.Fields;
    ShowFields();
    editor_.Fields = fields;
}

// ---- The sub-dialogs ----

TAlternatesForm::TAlternatesForm(TAlternatesEditor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
    // One form serves first names, last names and keywords. The kind given to the editor decides
    // the caption and the items; nothing here depends on which one it is.
    setObjectName("AlternatesForm");
    setWindowTitle(dqt(editor.Caption()));
    auto* grid = new QGridLayout(this);
    txtName = dedit("txtName", 50);
    NameList = new QListWidget;
    NameList->setObjectName("NameList");
    cmdAdd = dbutton("&Add-->", "cmdAdd");
    cmdAmend = dbutton("A&mend", "cmdAmend");
    cmdDelete = dbutton("&Delete", "cmdDelete");
    cmdUpdate = dbutton("&Update", "cmdUpdate");
    cmdUpdate->setDefault(true);
    cmdCancel = dbutton("&Cancel", "cmdCancel");
    grid->addWidget(txtName, 0, 0);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdAmend, cmdDelete})
        side->addWidget(b);
    side->addStretch(1);
    grid->addLayout(side, 1, 0);
    // The list spans both rows of the right column, beside the name edit and the buttons below it.
    grid->addWidget(NameList, 0, 1, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdUpdate);
    bottom->addWidget(cmdCancel);
    grid->addLayout(bottom, 2, 0, 1, 2);
    // textEdited is emitted only for typing, not for setText. So the correction below does not
    // call this handler again, and showing a name from the list does not count as an edit.
    QObject::connect(txtName, &QLineEdit::textEdited, this, [this](const QString& typed) {
        QString t = typed;
        // Quotes are dropped as they are typed: with O'N in the edit, t becomes ON, differs from
        // typed and is written back. The write is skipped when nothing was removed because setText
        // moves the cursor to the end, which would disturb typing in the middle of a name.
        t.remove('"').remove('\'');
        if (t != typed)
            txtName->setText(t);
        editor_.Name = t.toStdString();
        editor_.NameEdited();
        cmdAdd->setEnabled(!t.isEmpty());
    });
    QObject::connect(NameList, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item, and item(-1) would be null.
        if (row < 0)
            return;
        // Copies the chosen item into the edit as the starting text for Amend. NameEdited is not
        // called, because setText does not emit textEdited.
        txtName->setText(NameList->item(row)->text());
        editor_.Name = txtName->text().toStdString();
        cmdAmend->setEnabled(true);
        cmdDelete->setEnabled(true);
    });
    QObject::connect(cmdAdd, &QPushButton::clicked, this, [this] {
        editor_.Name = txtName->text().toStdString();
        editor_.Add();
        showList();
    });
    // The name and the row travel separately: the new text through editor_.Name, the item to
    // change as the list's row. This works because showList adds the items in the order of
    // editor_.Items.
    QObject::connect(cmdAmend, &QPushButton::clicked, this, [this] {
        editor_.Name = txtName->text().toStdString();
        editor_.Amend(NameList->currentRow());
        showList();
    });
    QObject::connect(cmdDelete, &QPushButton::clicked, this, [this] {
        editor_.Delete(NameList->currentRow());
        showList();
    });
    // accept does not pass through reject, so the editor's Close is not asked after an update.
    QObject::connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        editor_.Update();
        accept();
    });
    QObject::connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    // showList leaves Amend and Delete alone, so they are switched off here and stay off until a
    // row is chosen.
    showList();
    cmdAmend->setEnabled(false);
    cmdDelete->setEnabled(false);
}

// Rebuilds the list from the editor after each change, so the widget never holds state of its own
// beyond the current row.
void TAlternatesForm::showList() {
    // Holds the list's signals during the refill, so that no row change runs the handler that
    // copies an item's text into editor_.Name, which is shown a few lines below.
    const QSignalBlocker block(NameList);
    NameList->clear();
    for (const TQDXContactItems& item : editor_.Items)
        NameList->addItem(dqt(item.PropertyData));
    txtName->setText(dqt(editor_.Name));
    cmdAdd->setEnabled(!editor_.Name.empty());
    cmdUpdate->setEnabled(editor_.UpdateEnabled);
}

// Leaving without Update is the editor's decision: when Close returns false the dialog stays open
// with its contents unchanged.
void TAlternatesForm::reject() {
    if (editor_.Close())
        QDialog::reject();
}

TContNotesForm::TContNotesForm(TContNotesEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    setObjectName("ContNotesForm");
    setWindowTitle("Contact Notes");
    auto* outer = new QVBoxLayout(this);
    auto* notesBox = dgroup(" Contact Notes ", "ContactNotesGroupBox");
    auto* absentBox = dgroup(" Absent Message ", "AbsentMessageGroupBox");
    // The texts go in through the constructors, before the signals are connected, so opening the
    // dialog does not enable Update.
    NotesMemo = new QPlainTextEdit(dqt(editor.Notes));
    NotesMemo->setObjectName("NotesMemo");
    AbsentMessage = new QPlainTextEdit(dqt(editor.AbsentMessage));
    AbsentMessage->setObjectName("AbsentMessage");
    (new QVBoxLayout(notesBox))->addWidget(NotesMemo);
    (new QVBoxLayout(absentBox))->addWidget(AbsentMessage);
    outer->addWidget(notesBox);
    outer->addWidget(absentBox);
    auto* bottom = new QHBoxLayout;
    cmdUpdate = dbutton("&Update", "cmdUpdate");
    cmdCancel = dbutton("&Cancel", "cmdCancel");
    bottom->addStretch(1);
    bottom->addWidget(cmdUpdate);
    bottom->addWidget(cmdCancel);
    outer->addLayout(bottom);
    cmdUpdate->setEnabled(false);
    // Both memos share one handler, and each connection keeps its own copy of the memo pointer.
    // The check is made on the whole text after the change, so pasted text is caught as well as
    // typed text.
    for (QPlainTextEdit* memo : {NotesMemo, AbsentMessage})
        QObject::connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            // Quotes are not taken, and a memo holds at most 3999 characters.
            QString t = memo->toPlainText();
            QString kept = t;
            // Quotes go before the cut, so they do not use up room: 4001 characters including two
            // quotes come down to exactly 3999 and lose nothing else. Cutting first would drop two
            // characters from the end.
            kept.remove('"').remove('\'');
            kept.truncate(static_cast<int>(TContNotesEditor::kMaxText));
            if (kept != t) {
                // setPlainText emits textChanged, so without the blocker the handler would call
                // itself once more. The cursor is moved afterwards because setPlainText puts it
                // back at the start.
                const QSignalBlocker block(memo);
                memo->setPlainText(kept);
                memo->moveCursor(QTextCursor::End);
            }
            cmdUpdate->setEnabled(true);
        });
    QObject::connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        // The only place where the memos are copied to the editor, and it has to come before
        // Update. Until then the typed text lives only in the widgets.
        editor_.Notes = NotesMemo->toPlainText().toStdString();
        editor_.AbsentMessage = AbsentMessage->toPlainText().toStdString();
        editor_.Update();
        accept();
    });
    // Calls the base class directly, with no question to the editor. What was typed is dropped
    // with the widgets.
    QObject::connect(cmdCancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

TAltExtnsForm::TAltExtnsForm(TAltExtnsEditor& editor, const TQDXStaticDetails& graph, QWidget* parent)
    : QDialog(parent), editor_(editor), graph_(graph), candidates_(editor.Candidates()) {
    // candidates_ is taken from the editor once, when the form is made, and stays parallel to the
    // Candidates list: row i of the list is candidates_[i]. Sorting or filtering the list widget
    // on its own would make candidateRef return the wrong contact.
    setObjectName("AltExtnsForm");
    setWindowTitle("Alternate Extensions");
    auto* outer = new QVBoxLayout(this);
    auto* assistant = dgroup(" Assistant ", "AssistantGroupBox");
    auto* a = new QHBoxLayout(assistant);
    AssistantGrid = new QListWidget;
    AssistantGrid->setObjectName("AssistantGrid");
    // Low enough for a single line, since showLists puts at most one assistant in this list.
    AssistantGrid->setMaximumHeight(40);
    cmdAdd = dbutton("&Add", "cmdAdd");
    cmdDelete = dbutton("De&lete", "cmdDelete");
    a->addWidget(AssistantGrid, 1);
    a->addWidget(cmdAdd);
    a->addWidget(cmdDelete);
    outer->addWidget(assistant);
    auto* alternates = dgroup(" Alternate Contacts ", "AlternateContactsGroupBox");
    auto* al = new QGridLayout(alternates);
    AlterContactGrid = new QListWidget;
    AlterContactGrid->setObjectName("AlterContactGrid");
    SpeedButton1 = dbutton("Up", "SpeedButton1");
    SpeedButton2 = dbutton("Down", "SpeedButton2");
    cmdAddAltContact = dbutton("A&dd", "cmdAddAltContact");
    BtnDelete = dbutton("Dele&te", "BtnDelete");
    al->addWidget(AlterContactGrid, 0, 0, 4, 1);
    al->addWidget(SpeedButton1, 0, 1);
    al->addWidget(SpeedButton2, 1, 1);
    al->addWidget(cmdAddAltContact, 2, 1);
    al->addWidget(BtnDelete, 3, 1);
    outer->addWidget(alternates);
    auto* contacts = dgroup(" Contacts ", "ContactsGroupBox");
    Candidates = new QListWidget;
    Candidates->setObjectName("AltContactListView");
    (new QVBoxLayout(contacts))->addWidget(Candidates);
    outer->addWidget(contacts);
    // A reference the graph does not know still gets a row, with its number and an empty name.
    // Skipping it would shift the later rows against candidates_.
    for (const auto& [ref, number] : candidates_) {
        const TContactDetails* c = graph_.InternalContacts.ByKey(ref);
        Candidates->addItem(dqt(number + "  " + (c ? c->GetFullName() : std::string())));
    }
    auto* bottom = new QHBoxLayout;
    cmdUpdate = dbutton("&Update", "cmdUpdate");
    cmdUpdate->setDefault(true);
    cmdCancel = dbutton("&Close", "cmdCancel");
    bottom->addStretch(1);
    bottom->addWidget(cmdUpdate);
    bottom->addWidget(cmdCancel);
    outer->addLayout(bottom);
    QObject::connect(cmdAdd, &QPushButton::clicked, this, [this] {
        // With no candidate selected, candidateRef gives an empty string and the editor is called
        // with that.
        editor_.ChooseAssistant(candidateRef());
        showLists();
    });
    QObject::connect(cmdAddAltContact, &QPushButton::clicked, this, [this] {
        editor_.ChooseAlternate(candidateRef());
        showLists();
    });
    QObject::connect(cmdDelete, &QPushButton::clicked, this, [this] {
        editor_.DeleteAssistant();
        showLists();
    });
    QObject::connect(BtnDelete, &QPushButton::clicked, this, [this] {
        editor_.DeleteAlternate(AlterContactGrid->currentRow());
        showLists();
    });
    QObject::connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        // The row is read before showLists, because clearing the list loses the current row.
        const int row = AlterContactGrid->currentRow();
        editor_.MoveUp(row);
        showLists();
        // Keeps the moved contact selected, so Up can be pressed repeatedly: from row 2 the
        // selection goes to row 1, and from row 0 it stays at 0. With nothing selected, row is -1
        // and the first row becomes current.
        AlterContactGrid->setCurrentRow(std::max(row - 1, 0));
    });
    QObject::connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        const int row = AlterContactGrid->currentRow();
        editor_.MoveDown(row);
        showLists();
        // The same for moving down, bounded by the last row: with three contacts, row 0 goes to 1
        // and row 2 stays at 2. The count is read after the refill.
        AlterContactGrid->setCurrentRow(std::min(row + 1, AlterContactGrid->count() - 1));
    });
    // Unlike the other two sub-dialogs, this one stays open after an update; showLists sets the
    // Update button from the editor again, and the user leaves with Close.
    QObject::connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        editor_.Update();
        showLists();
    });
    QObject::connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    showLists();
}

// Turns the selected row into a contact reference. No selection gives row -1 and an empty string;
// the upper bound keeps the index within candidates_.
std::string TAltExtnsForm::candidateRef() const {
    const int row = Candidates->currentRow();
    return row < 0 || row >= static_cast<int>(candidates_.size()) ? std::string()
                                                                  : candidates_[size_t(row)].first;
}

// Rebuilds both lists and the button states from the editor. Each handler that changes the editor
// calls this afterwards, so the widgets never have to be patched one by one.
void TAltExtnsForm::showLists() {
    // Shows a contact as number, two spaces and full name. When the graph has no contact for the
    // reference, the bare reference is shown, so the entry can still be seen and deleted.
    const auto line = [this](const std::string& ref) {
        const TContactDetails* c = graph_.InternalContacts.ByKey(ref);
        return c == nullptr ? dqt(ref) : dqt(c->Phones.GetDDINumber() + "  " + c->GetFullName());
    };
    AssistantGrid->clear();
    // An empty reference stands for no assistant, which leaves the list empty and, further down,
    // the Delete button off.
    if (!editor_.Assistant.empty())
        AssistantGrid->addItem(line(editor_.Assistant));
    AlterContactGrid->clear();
    for (const std::string& ref : editor_.Alternates)
        AlterContactGrid->addItem(line(ref));
    // Moving up or down needs at least two contacts. Both buttons are set alike, whichever row is
    // current, and the handlers cope with the ends of the list.
    const bool several = AlterContactGrid->count() > 1;
    SpeedButton1->setEnabled(several);
    SpeedButton2->setEnabled(several);
    cmdDelete->setEnabled(!editor_.Assistant.empty());
    BtnDelete->setEnabled(AlterContactGrid->count() > 0);
    cmdUpdate->setEnabled(editor_.UpdateEnabled);
}

// The editor decides whether the dialog may close, as in TAlternatesForm.
void TAltExtnsForm::reject() {
    if (editor_.Close())
        QDialog::reject();
}

// Copies the editor's state into the widgets; readFields is the way back. The two tables must list
// the same pairs: a field present only here would be shown but its changes never stored, and one
// present only in readFields would be overwritten with whatever its empty edit holds.
void TPropsForm::ShowFields() {
    // Switches off the change handlers while the widgets are filled. There must be no early return
    // before the flag is cleared at the end, or later typing would go unnoticed.
    loading_ = true;
    const TContactFields& f = editor_.Fields;
    const std::pair<QLineEdit*, const std::string*> fields[] = {{txtTitle, &f.Title},
                                                                {txtInitals, &f.Initials},
                                                                {txtFirstName, &f.FirstName},
                                                                {txtMiddleName, &f.MiddleName},
                                                                {txtLastName, &f.LastName},
                                                                {txtEmail, &f.Email},
                                                                {txtPostCode, &f.PostCode},
                                                                {UserProfileEdit, &f.WindowsLogin},
                                                                {txtPIN, &f.PIN},
                                                                {txtExtension, &f.Extension},
                                                                {txtBuisness, &f.Business},
                                                                {txtBuisnessNumber2, &f.Business2},
                                                                {txtHome, &f.Home},
                                                                {txtFax, &f.Fax},
                                                                {txtMobile, &f.Mobile},
                                                                {txtPager, &f.Pager},
                                                                {txtPickupExtension, &f.PickupExtension},
                                                                {txtCompany, &f.Company},
                                                                {txtRoomName, &f.RoomName},
                                                                {txtSection, &f.Section},
                                                                {txtLocation, &f.Location},
                                                                {txtCostCenter, &f.CostCentre},
                                                                {cmbMainDept, &f.Department}};
    for (const auto& [e, value] : fields)
        e->setText(dqt(*value));
    for (int i = 0; i < 4; ++i)
        txtAddressLine[i]->setText(dqt(f.Address[i]));
    for (int i = 0; i < 3; ++i)
        txtUserField[i]->setText(dqt(f.UserField[i]));
    (f.WebDirectory ? WebDirContactRadioButton : ConsoleContactRadioButton)->setChecked(true);
    KeywordList->clear();
    // Keywords come from the working contact and not from Fields, so they reflect what the keyword
    // dialog stored. Without a working contact the list stays empty.
    if (const TContactDetails* w = editor_.Working())
        for (const auto& item : w->Keywords)
            KeywordList->addItem(dqt(item->PropertyData));
    // The change handlers were silenced during the fill, so the two buttons are set from the
    // editor's flags here.
    cmdUpdate->setEnabled(editor_.UpdateEnabled);
    cmdNew->setEnabled(editor_.NewEnabled);
    loading_ = false;
}

// Copies each edit into the editor's Fields just as it stands, with no trimming or checking. It
// has to run before a step in which the editor uses Fields: an update, a sub-dialog or closing.
void TPropsForm::readFields() {
    TContactFields& f = editor_.Fields;
    const std::pair<QLineEdit*, std::string*> fields[] = {{txtTitle, &f.Title},
                                                          {txtInitals, &f.Initials},
                                                          {txtFirstName, &f.FirstName},
                                                          {txtMiddleName, &f.MiddleName},
                                                          {txtLastName, &f.LastName},
                                                          {txtEmail, &f.Email},
                                                          {txtPostCode, &f.PostCode},
                                                          {UserProfileEdit, &f.WindowsLogin},
                                                          {txtPIN, &f.PIN},
                                                          {txtExtension, &f.Extension},
                                                          {txtBuisness, &f.Business},
                                                          {txtBuisnessNumber2, &f.Business2},
                                                          {txtHome, &f.Home},
                                                          {txtFax, &f.Fax},
                                                          {txtMobile, &f.Mobile},
                                                          {txtPager, &f.Pager},
                                                          {txtPickupExtension, &f.PickupExtension},
                                                          {txtCompany, &f.Company},
                                                          {txtRoomName, &f.RoomName},
                                                          {txtSection, &f.Section},
                                                          {txtLocation, &f.Location},
                                                          {txtCostCenter, &f.CostCentre},
                                                          {cmbMainDept, &f.Department}};
    for (const auto& [e, value] : fields)
        *value = dtext(e);
    for (int i = 0; i < 4; ++i)
        f.Address[i] = dtext(txtAddressLine[i]);
    for (int i = 0; i < 3; ++i)
        f.UserField[i] = dtext(txtUserField[i]);
    // One button is enough, because the pair is exclusive.
    f.WebDirectory = WebDirContactRadioButton->isChecked();
}

// Reads the fields first, so that Close judges the text now on screen. If it returns false the
// dialog stays open and the typed text is still in the edits.
void TPropsForm::reject() {
    readFields();
    if (editor_.Close())
        QDialog::reject();
}

// ---- The pages ----

TGatewayDirectoryPages::TGatewayDirectoryPages(TCTGatewayEditor& editor, TAdminContext& context)
    : editor_(editor), context_(context), directory_(std::make_unique<TGatewayDirectory>(editor, context)),
      guard_(std::make_unique<QObject>()) {
    // One refresh for the entries a slice of the search added.
    directory_->OnListed = [this] {
        // Merges a burst of calls into one refresh: if 50 entries are listed before the event loop
        // runs again, the first call queues fillGrid and the other 49 return here.
        if (refreshPending_)
            return;
        refreshPending_ = true;
        // A zero timer runs once control is back in the event loop, after the current slice.
        // guard_ is the context object, so if the pages are destroyed first the queued call is
        // dropped instead of running on a dead object.
        QTimer::singleShot(0, guard_.get(), [this] {
            // Cleared before the fill, so an entry listed while fillGrid runs can queue another
            // refresh.
            refreshPending_ = false;
            fillGrid();
        });
    };
}

TGatewayDirectoryPages::~TGatewayDirectoryPages() {
    // The callback captures this, so it is removed before the members are destroyed.
    directory_->OnListed = nullptr;
}

// Builds the page and returns it without a parent; the caller places it. The grid stays empty and
// the button states are not final until PageEntered recognises the page by DirectoryTabSheet and
// calls fillGrid.
QWidget* TGatewayDirectoryPages::BuildMainDirectory() {
    auto* page = new QWidget;
    DirectoryTabSheet = page;
    auto* outer = new QVBoxLayout(page);
    const std::vector<std::string>& headings = TGatewayDirectory::GridHeadings();
    DirectoryGrid = new QTableWidget(0, static_cast<int>(headings.size()));
    DirectoryGrid->setObjectName("DirectoryGrid");
    QStringList labels;
    for (const std::string& h : headings)
        labels << dqt(h);
    DirectoryGrid->setHorizontalHeaderLabels(labels);
    // The first column is filled like the others but not shown. Hiding it keeps the column numbers
    // equal to the heading indexes.
    DirectoryGrid->setColumnHidden(0, true);
    DirectoryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DirectoryGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DirectoryGrid->verticalHeader()->setVisible(false);
    // Indexed by column up to columnCount, so GridHeadings must not return more than these 16
    // entries; a new heading needs a width here. Each gets 14 pixels on top, which makes the first
    // column 36 + 14 = 50.
    const int widths[] = {36, 56, 58, 41, 59, 51, 62, 69, 54, 46, 58, 80, 80, 80, 80, 80};
    for (int i = 0; i < DirectoryGrid->columnCount(); ++i)
        DirectoryGrid->setColumnWidth(i, widths[i] + 14);
    outer->addWidget(DirectoryGrid, 1);
    auto* row = new QHBoxLayout;
    AddDirectoryButton = dbutton("&New", "AddDirectoryButton");
    cmdDirectoryProperties = dbutton("&Properties", "cmdDirectoryProperties");
    cmdCopy = dbutton("Cop&y", "cmdCopy");
    DeleteDirectoryButton = dbutton("&Delete", "DeleteDirectoryButton");
    ClearDirectoryButton = dbutton("Cl&ear", "ClearDirectoryButton");
    // The object names of these two buttons differ from the member names, so a findChild lookup
    // has to use Button1 and ButtonExport.
    ImportButton = dbutton("&Import", "Button1");
    ExportButton = dbutton("E&xport", "ButtonExport");
    for (QPushButton* b : {AddDirectoryButton, cmdDirectoryProperties, cmdCopy, DeleteDirectoryButton,
                           ClearDirectoryButton, ImportButton, ExportButton})
        row->addWidget(b);
    outer->addLayout(row);
    auto* filters = dgroup(" Filters ", "FiltersGroupBox");
    auto* f = new QGridLayout(filters);
    txtFilterFirstName = dedit("txtFilterFirstName");
    txtFilterDepartment = dedit("txtFilterDepartment");
    txtFilterExtension = dedit("txtFilterExtension");
    txtFilterKeyword = dedit("txtFilterKeyword");
    const std::pair<const char*, QLineEdit*> filterRows[] = {{"First Name:", txtFilterFirstName},
                                                             {"Department:", txtFilterDepartment},
                                                             {"Extension:", txtFilterExtension},
                                                             {"Keyword:", txtFilterKeyword}};
    int at = 0;
    for (const auto& [label, e] : filterRows) {
        // Lays the filters out two to a row, each taking two columns. For at = 3, Keyword goes to
        // row 1, with its label in column 2 and its edit in column 3. Column 4 is left for the
        // Apply and Clear buttons.
        f->addWidget(new QLabel(label), at / 2, (at % 2) * 2);
        f->addWidget(e, at / 2, (at % 2) * 2 + 1);
        // The filter's position in filterRows, from 0 for First Name to 3 for Keyword, is what
        // FilterEdited receives, so reordering the table changes its meaning. A copy is needed
        // because at keeps counting.
        const int which = at++;
        QObject::connect(e, &QLineEdit::textChanged, guard_.get(), [this, which] {
            // Typing only hands the texts over and refreshes the two buttons; the grid is not
            // searched again until Enter or Apply. The buttons are created further down, which
            // works because they are reached through this when the signal arrives.
            readFilters();
            directory_->FilterEdited(which);
            cmdFilterApply->setEnabled(directory_->ApplyEnabled);
            cmdFilterClear->setEnabled(directory_->ClearFilterEnabled);
        });
        QObject::connect(e, &QLineEdit::returnPressed, guard_.get(), [this] {
            readFilters();
            directory_->FilterApply();
            fillGrid();
        });
    }
    cmdFilterApply = dbutton("&Apply", "cmdFilterApply");
    cmdFilterClear = dbutton("C&lear", "cmdFilterClear");
    f->addWidget(cmdFilterApply, 0, 4);
    f->addWidget(cmdFilterClear, 1, 4);
    outer->addWidget(filters);

    QObject::connect(cmdFilterApply, &QPushButton::clicked, guard_.get(), [this] {
        readFilters();
        // Apply passes true, while Enter in a filter edit uses the default argument.
        directory_->FilterApply(true);
        fillGrid();
    });
    QObject::connect(cmdFilterClear, &QPushButton::clicked, guard_.get(), [this] {
        directory_->FilterClear();
        fillGrid();
    });
    QObject::connect(
        DirectoryGrid, &QTableWidget::currentCellChanged, guard_.get(), [this](int r, int, int, int) {
            // Tells the directory which row is current; SelectedContact and DeleteSelected are
            // called without a row. The row is -1 when the grid has no current cell.
            directory_->CurrentRow = r;
            if (r >= 0) {
                // The directory's flags and the buttons are switched on together so that they
                // agree. Switching off is left to fillGrid, which blocks this signal.
                directory_->PropertiesEnabled = directory_->CopyEnabled = directory_->DeleteEnabled = true;
                cmdDirectoryProperties->setEnabled(true);
                cmdCopy->setEnabled(true);
                DeleteDirectoryButton->setEnabled(true);
            }
        });
    QObject::connect(DirectoryGrid, &QTableWidget::cellDoubleClicked, page,
                     [this](int, int) { openProps(false, true); });
    // The first argument asks for a new record, the second for the selected contact as its source.
    // New is true, false; Properties and a double click are false, true; Copy is true, true.
    QObject::connect(AddDirectoryButton, &QPushButton::clicked, guard_.get(),
                     [this] { openProps(true, false); });
    QObject::connect(cmdDirectoryProperties, &QPushButton::clicked, guard_.get(),
                     [this] { openProps(false, true); });
    QObject::connect(cmdCopy, &QPushButton::clicked, guard_.get(), [this] { openProps(true, true); });
    QObject::connect(DeleteDirectoryButton, &QPushButton::clicked, guard_.get(), [this] {
        directory_->DeleteSelected();
        fillGrid();
    });
    QObject::connect(ClearDirectoryButton, &QPushButton::clicked, guard_.get(), [this] {
        directory_->ClearDirectory();
        fillGrid();
    });
    QObject::connect(ImportButton, &QPushButton::clicked, guard_.get(), [this] {
        // Parented to the top-level window and not to the page, so the modal dialog belongs to the
        // window the user is working in.
        TDataImpSelForm choice(editor_, *directory_, context_, DirectoryGrid->window());
        // The hook is handed on to the import form for its own dialogs and is also called for the
        // form itself, before exec blocks.
        choice.OnDialogShown = OnImportShown;
        if (OnImportShown)
            OnImportShown(choice);
        choice.exec();
        editor_.MarkModified();
        fillGrid();
    });
    return page;
}

// Copies all four filter texts on every call, whichever edit changed, so FilterApply always works
// with the complete set on screen.
void TGatewayDirectoryPages::readFilters() {
    directory_->FilterFirstName = dtext(txtFilterFirstName);
    directory_->FilterDepartment = dtext(txtFilterDepartment);
    directory_->FilterExtension = dtext(txtFilterExtension);
    directory_->FilterKeyword = dtext(txtFilterKeyword);
}

void TGatewayDirectoryPages::fillGrid() {
    // The directory can report entries before the main page has been built, and then there is
    // nothing to fill.
    if (DirectoryGrid == nullptr)
        return;
    TGatewayDirectory& d = *directory_;
    // Changing the rows can move the current cell, and the currentCellChanged handler would then
    // set CurrentRow and enable the row buttons in the middle of the fill. The table's model is a
    // separate object, so the view still updates.
    const QSignalBlocker block(DirectoryGrid);
    const std::vector<std::string>& headings = TGatewayDirectory::GridHeadings();
    // Grid row r is entry r of the directory. CurrentRow depends on this, so the grid must not be
    // sorted on its own.
    DirectoryGrid->setRowCount(d.Entries.Count());
    for (int r = 0; r < d.Entries.Count(); ++r)
        for (int c = 0; c < static_cast<int>(headings.size()); ++c)
            DirectoryGrid->setItem(r, c,
                                   new QTableWidgetItem(dqt(TGatewayDirectory::CellText(
                                       *d.Entries.Entry(r), headings[size_t(c)]))));
    // After a refill the old row number may point at another contact, so the directory's selection
    // is dropped and the buttons that need a row go off until the current cell changes.
    d.CurrentRow = -1;
    AddDirectoryButton->setEnabled(d.NewEnabled);
    cmdDirectoryProperties->setEnabled(false);
    DeleteDirectoryButton->setEnabled(false);
    cmdCopy->setEnabled(false);
    // Clear and Export need both the directory's permission and at least one listed entry.
    ClearDirectoryButton->setEnabled(d.ClearEnabled && d.Entries.Count() > 0);
    ExportButton->setEnabled(d.ExportEnabled && d.Entries.Count() > 0);
    ImportButton->setEnabled(d.ImportEnabled);
    cmdFilterApply->setEnabled(d.ApplyEnabled);
    cmdFilterClear->setEnabled(d.ClearFilterEnabled);
}

// Opens the properties dialog for New, Properties and Copy, and refreshes the grid when it closes.
void TGatewayDirectoryPages::openProps(bool copyOrNew, bool selected) {
    TGatewayDirectory& d = *directory_;
    std::string ref;
    if (selected) {
        // With no selected contact there is nothing to open or copy, and the method leaves before
        // anything is marked as modified.
        const TContactDetails* c = d.SelectedContact();
        if (c == nullptr)
            return;
        // The reference is copied into a string of its own, so it does not depend on the contact
        // object while the dialog is open.
        ref = c->ContactRef;
    }
    if (!selected)
        editor_.MarkModified();
    TPropsEditor props(editor_, d, context_);
    // When the editor cannot show the contact it returns false, and no dialog opens.
    if (!props.ShowContact(copyOrNew, ref))
        return;
    TPropsForm form(props, DirectoryGrid->window());
    if (OnPropsShown)
        OnPropsShown(form);
    form.exec();
    // For an existing or copied contact, only a stored change marks the gateway as modified; a new
    // one was marked above.
    if (props.Stored)
        editor_.MarkModified();
    // Applies the filter again before the refill, since an edit may have changed whether the
    // contact matches it.
    d.FilterApply();
    fillGrid();
}

// Builds the page with both lists empty and returns it without a parent. The lists and the button
// states come from showKeywordFields once PageEntered recognises the page.
QWidget* TGatewayDirectoryPages::BuildKeywordFields() {
    auto* page = new QWidget;
    KeywordSettingsTabSheet = page;
    auto* outer = new QVBoxLayout(page);
    auto* box = dgroup(" Database Fields to use as Keywords ", "KeywordFieldsGroupBox");
    auto* g = new QGridLayout(box);
    AvailableOptions = new QListWidget;
    AvailableOptions->setObjectName("AvailableOptions");
    DisplayedOptions = new QListWidget;
    DisplayedOptions->setObjectName("DisplayedOptions");
    g->addWidget(new QLabel("Available Fields:"), 0, 0);
    g->addWidget(new QLabel("Keyword Search Fields:"), 0, 2);
    g->addWidget(AvailableOptions, 1, 0);
    g->addWidget(DisplayedOptions, 1, 2);
    auto* moves = new QVBoxLayout;
    AddButton = dbutton(">", "AddButton");
    addallbutton = dbutton(">>", "addallbutton");
    RemoveallButton = dbutton("<<", "RemoveallButton");
    RemoveButton = dbutton("<", "RemoveButton");
    for (QPushButton* b : {AddButton, addallbutton, RemoveallButton, RemoveButton})
        moves->addWidget(b);
    moves->addStretch(1);
    g->addLayout(moves, 1, 1);
    cmdDirectorySettingsUpdate = dbutton("&Update", "cmdDirectorySettingsUpdate");
    g->addWidget(cmdDirectorySettingsUpdate, 2, 2, Qt::AlignRight);
    outer->addWidget(box);
    // Collects the texts as copies, because the lists are cleared right after the move and their
    // items deleted. The lambda is captured by value since it is a local of this method.
    const auto selected = [](QListWidget* list) {
        std::vector<std::string> out;
        for (QListWidgetItem* item : list->selectedItems())
            out.push_back(item->text().toStdString());
        return out;
    };
    QObject::connect(AddButton, &QPushButton::clicked, guard_.get(), [this, selected] {
        directory_->MoveToKeywords(selected(AvailableOptions));
        showKeywordFields();
    });
    QObject::connect(RemoveButton, &QPushButton::clicked, guard_.get(), [this, selected] {
        directory_->MoveToAvailable(selected(DisplayedOptions));
        showKeywordFields();
    });
    QObject::connect(addallbutton, &QPushButton::clicked, guard_.get(), [this] {
        directory_->MoveAllToKeywords();
        showKeywordFields();
    });
    QObject::connect(RemoveallButton, &QPushButton::clicked, guard_.get(), [this] {
        directory_->MoveAllToAvailable();
        showKeywordFields();
    });
    // A double click moves the one field, as the arrow button would. The text is copied into the
    // argument before showKeywordFields deletes the item it came from.
    QObject::connect(AvailableOptions, &QListWidget::itemDoubleClicked, guard_.get(),
                     [this](QListWidgetItem* item) {
                         directory_->MoveToKeywords({item->text().toStdString()});
                         showKeywordFields();
                     });
    QObject::connect(DisplayedOptions, &QListWidget::itemDoubleClicked, guard_.get(),
                     [this](QListWidgetItem* item) {
                         directory_->MoveToAvailable({item->text().toStdString()});
                         showKeywordFields();
                     });
    // Either list changing sets both buttons, so each arrow is enabled only while its own source
    // list has a selection.
    for (QListWidget* list : {AvailableOptions, DisplayedOptions})
        QObject::connect(list, &QListWidget::itemSelectionChanged, guard_.get(), [this] {
            AddButton->setEnabled(!AvailableOptions->selectedItems().isEmpty());
            RemoveButton->setEnabled(!DisplayedOptions->selectedItems().isEmpty());
        });
    // The lists are shown again after the update so that KeywordFieldsChanged is asked anew and
    // sets the Update button.
    QObject::connect(cmdDirectorySettingsUpdate, &QPushButton::clicked, guard_.get(), [this] {
        directory_->UpdateKeywordFields();
        showKeywordFields();
    });
    return page;
}

// Rebuilds both lists from the directory after each move, so the order shown is the directory's
// own.
void TGatewayDirectoryPages::showKeywordFields() {
    AvailableOptions->clear();
    DisplayedOptions->clear();
    for (const std::string& c : directory_->AvailableFields)
        AvailableOptions->addItem(dqt(c));
    for (const std::string& c : directory_->DisplayedFields)
        DisplayedOptions->addItem(dqt(c));
    addallbutton->setEnabled(AvailableOptions->count() > 0);
    RemoveallButton->setEnabled(DisplayedOptions->count() > 0);
    // Refilling the lists drops the selection, so the single-move buttons start disabled and wait
    // for the next selection.
    AddButton->setEnabled(false);
    RemoveButton->setEnabled(false);
    cmdDirectorySettingsUpdate->setEnabled(directory_->KeywordFieldsChanged());
}

// Loads a page's data when the user comes to it, so the data is fresh on each visit. Without a
// graph there is nothing to show yet and the call does nothing.
void TGatewayDirectoryPages::PageEntered(QWidget* page) {
    if (editor_.Graph() == nullptr)
        return;
    // A page holding sub-pages: its sub-page shown is the one entered.
    if (auto* pages = qobject_cast<QTabWidget*>(page);
        pages != nullptr && pages->currentWidget() != nullptr) {
        // Calls itself with the sub-page on show, so tab widgets nested to any depth end at the
        // page that is really visible.
        PageEntered(pages->currentWidget());
        return;
    }
    // Pages are recognised by the pointers the two Build methods stored. Any other page falls
    // through without effect.
    if (page == DirectoryTabSheet) {
        directory_->ShowMainDirectory();
        fillGrid();
    } else if (page == KeywordSettingsTabSheet) {
        directory_->ShowKeywordFields();
        showKeywordFields();
    }
}

} // namespace admin
