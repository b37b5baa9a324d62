// The gateway editor view's directory pages and the contact properties dialog.
#include "admin/gateway/ctgateway_directory_form.h"

#include <QComboBox>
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
#include <QTreeWidget>
#include <QVBoxLayout>

#include "admin/editors/editor_boxes.h"
#include "admin/frame/form_helpers.h"
#include "admin/gateway/ctgateway.h"
#include "admin/import/dir_export.h"
#include "admin/import/dir_import_form.h"
#include "common/controls/filter_align_edit.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

QString dqt(const std::string& text) {
    return platform::ui::toQt(text);
}
std::string dtext(const QLineEdit* edit) {
    return TypedText(*edit);
}

QPushButton* dbutton(const char* caption, const char* name) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// A maxLength of 0 leaves QLineEdit's own limit in place. The filter edits of the directory page
// are made this way, while the contact fields pass a limit of their own.
QLineEdit* dedit(const char* name, int maxLength = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// NoInsert keeps Enter in an editable list from adding the typed text as a new item. The list's
// rows must stay in step with the editor's Texts, because the current index is written back as
// Selected. The size policy stops one long entry from widening the dialog.
QComboBox* dcombo(const char* name) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(12);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QGroupBox* dgroup(const char* caption, const char* name) {
    auto* g = new QGroupBox(caption);
    g->setObjectName(name);
    return g;
}

} // namespace

// ---- Contact Properties ----

TPropsForm::TPropsForm(TPropsEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    // The object names given to the fields here are more than labels: ShowFields looks each line
    // edit up by its object name in the editor's ReadOnlyFields, and showLists does the same for
    // cmbJobTitle and cmbMainDept. Renaming a field would leave it editable although a directory
    // source maps it.
    setObjectName("PropsForm");
    setWindowTitle("Contact Properties");
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    auto* general = dgroup(" General Information ", "GeneralInformationGroupBox");
    auto* g = new QGridLayout(general);
    g->setColumnStretch(1, 1);
    txtTitle = dedit("txtTitle", 4);
    txtInitals = dedit("txtInitals", 40);
    txtFirstName = dedit("txtFirstName", 20);
    txtMiddleName = dedit("txtMiddleName", 20);
    txtLastName = dedit("txtLastName", 30);
    txtEmail = dedit("txtEmail", 200);
    // The names run from txtAddressLine1 to txtAddressLine4 while the array counts from 0. The
    // temporary string behind c_str() lives until the end of the whole statement, long enough for
    // dedit to copy it into the object name.
    for (int i = 0; i < 4; ++i)
        txtAddressLine[i] = dedit(("txtAddressLine" + std::to_string(i + 1)).c_str(), 100);
    txtPostCode = dedit("txtPostCode", 100);
    for (int i = 0; i < 3; ++i)
        txtUserField[i] = dedit(("txtUserField" + std::to_string(i + 1)).c_str(), 100);
    int row = 0;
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
    for (const auto& [label, field] : generalRows) {
        g->addWidget(new QLabel(label), row, 0);
        g->addWidget(field, row++, 1);
    }
    lblRegion = new QLabel("Region:");
    cmbRegion = dcombo("cmbRegion");
    g->addWidget(lblRegion, row, 0);
    g->addWidget(cmbRegion, row++, 1);
    cmdAltFirstName = dbutton("Alternates...", "cmdAltFirstName");
    cmdAltLastName = dbutton("Alternates...", "cmdAltLastName");
    // Rows 2 and 4 are the First Name and Last Name rows of the table above. A row inserted before
    // them must move these two numbers as well.
    g->addWidget(cmdAltFirstName, 2, 2);
    g->addWidget(cmdAltLastName, 4, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(general);
    auto* auth = dgroup(" Authentication ", "AuthenticationGroupBox");
    auto* a = new QGridLayout(auth);
    a->setColumnStretch(1, 1);
    UserProfileEdit = dedit("UserProfileEdit", 254);
    txtPIN = dedit("txtPIN", 40);
    txtPIN->setEchoMode(QLineEdit::Password);
    a->addWidget(new QLabel("Windows Login:"), 0, 0);
    a->addWidget(UserProfileEdit, 0, 1);
    a->addWidget(new QLabel("PIN:"), 1, 0);
    a->addWidget(txtPIN, 1, 1);
    left->addWidget(auth);
    auto* category = dgroup(" Contact Category ", "ContactCategoryGroupBox");
    auto* c = new QHBoxLayout(category);
    ConsoleContactRadioButton = new QRadioButton("Console Contact");
    ConsoleContactRadioButton->setObjectName("ConsoleContactRadioButton");
    WebDirContactRadioButton = new QRadioButton("Web Directory Contact");
    WebDirContactRadioButton->setObjectName("WebDirContactRadioButton");
    c->addWidget(ConsoleContactRadioButton);
    c->addWidget(WebDirContactRadioButton);
    left->addWidget(category);
    auto* icons = dgroup(" Contact Icons Information ", "ContactIconsGroupBox");
    auto* ic = new QGridLayout(icons);
    ic->setColumnStretch(1, 1);
    cmbIconSet = dcombo("cmbIconSet");
    ic->addWidget(new QLabel("Contact Icon Set:"), 0, 0);
    ic->addWidget(cmbIconSet, 0, 1);
    left->addWidget(icons);
    left->addStretch(1);
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* numbers = dgroup(" Numbers ", "NumbersGroupBox");
    auto* n = new QGridLayout(numbers);
    n->setColumnStretch(1, 1);
    // The characters each number field takes; the form drops a few more on top (below).
    const auto number = [](const char* name, const char* validChars, int maxLength) {
        // A maxLength of 0 sets no limit here. Only txtExtension uses that, since its limit
        // depends on the editor and is set in ShowFields each time the contact is shown.
        auto* e = new console::TFilterAlignEdit(name);
        e->setValidChars(validChars);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        e->setMinimumWidth(150);
        // ! " $ % & , - [ ] { } are never typed into a number.
        e->onKeyPress = [](char& key) {
            // Setting the key to 0 is how the handler refuses a character. The hyphen is in this
            // set too, so a typed "-" is refused here even though the valid lists below name it.
            if (std::string_view("!\"$%&,-[]{}").find(key) != std::string_view::npos)
                key = 0;
        };
        return e;
    };
    const char* otherChars = "[0,1,2,3,4,5,6,7,8,9, ,(,),-,+]";
    // The extension takes "." and "/" on top of the characters the other numbers take.
    txtExtension = number("txtExtension", "[0,1,2,3,4,5,6,7,8,9, ,(,),-,+,.,/]", 0);
    txtBuisness = number("txtBuisness", "[0,1,2,3,4,5,6,7,8,9, ,(,),-,+, ]", 20);
    txtBuisnessNumber2 = number("txtBuisnessNumber2", otherChars, 20);
    txtHome = number("txtHome", otherChars, 20);
    txtFax = number("txtFax", otherChars, 20);
    txtMobile = number("txtMobile", otherChars, 20);
    txtPager = number("txtPager", otherChars, 20);
    txtPickupExtension = number("txtPickupExtension", otherChars, 20);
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
    co->setColumnStretch(1, 1);
    txtCompany = dedit("txtCompany", 100);
    txtRoomName = dedit("txtRoomName", 50);
    txtSection = dedit("txtSection", 100);
    txtLocation = dedit("txtLocation", 100);
    txtCostCenter = dedit("txtCostCenter", 100);
    cmbJobTitle = dcombo("cmbJobTitle");
    cmbMainDept = dcombo("cmbMainDept");
    row = 0;
    const std::pair<const char*, QWidget*> companyRows[] = {
        {"Company:", txtCompany},    {"Room Name:", txtRoomName}, {"Job Title:", cmbJobTitle},
        {"Section:", txtSection},    {"Location:", txtLocation},  {"Cost Centre:", txtCostCenter},
        {"Department:", cmbMainDept}};
    for (const auto& [label, field] : companyRows) {
        co->addWidget(new QLabel(label), row, 0);
        co->addWidget(field, row++, 1);
    }
    cmdEditDepartment = dbutton("Alternates...", "cmdEditDepartment");
    // After the loop row is 7, one past the last of the seven company rows, so row - 1 is 6, the
    // Department row. The button stays beside the department only while that row is the last in
    // the table.
    co->addWidget(cmdEditDepartment, row - 1, 2);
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
    right->addStretch(1);
    columns->addLayout(right);
    outer->addLayout(columns);

    auto* buttons = new QHBoxLayout;
    cmdNew = dbutton("&New", "cmdNew");
    cmdContactNotes = dbutton("C&ontact Notes", "cmdContactNotes");
    cmdUpdate = dbutton("&Update", "cmdUpdate");
    cmdUpdate->setDefault(true);
    cmdClose = dbutton("&Close", "cmdClose");
    for (QPushButton* b : {cmdNew, cmdContactNotes, cmdUpdate, cmdClose})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    // The common handler for a change by the user. ShowFields and showLists write into the same
    // widgets and raise the same signals, so loading_ tells the two apart; without the check,
    // showing a contact would count as editing it. The buttons are redrawn afterwards because
    // Edited may change their flags.
    const auto edited = [this] {
        if (loading_)
            return;
        editor_.Edited();
        showButtons();
    };
    // This has to come after the columns were added to the outer layout, because only then are the
    // group boxes, and the edits in them, children of the dialog that findChildren can reach. The
    // lists are not editable yet, so their inner edits are not found here; setFreeText connects
    // those when it makes them.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        QObject::connect(e, &QLineEdit::textChanged, this, edited);
    for (QComboBox* list : {cmbRegion, cmbIconSet, cmbJobTitle}) {
        QObject::connect(list, &QComboBox::currentIndexChanged, this, edited);
        QObject::connect(list, &QComboBox::editTextChanged, this, edited);
    }
    // The department list is left out of the loop above because choosing a row has an effect of
    // its own: the editor is told which index was picked, not merely that something changed. Text
    // typed into it goes through the common handler.
    QObject::connect(cmbMainDept, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (loading_)
            return;
        editor_.DepartmentChosen(index);
        showButtons();
    });
    QObject::connect(cmbMainDept, &QComboBox::editTextChanged, this, edited);
    // The two radio buttons share a parent, so Qt keeps them exclusive and one signal covers both
    // directions: web is true on a change to the web directory and false on a change back to
    // console.
    QObject::connect(WebDirContactRadioButton, &QRadioButton::toggled, this, [this](bool web) {
        if (loading_)
            return;
        // The typed values go to the editor first, because showLists fills the title and
        // department again from Fields and would otherwise put back older text.
        readFields();
        editor_.CategoryChosen(web);
        showLists();
        showButtons();
    });
    // The order matters: the widgets are read into Fields, the editor updates from them, and
    // ShowFields then draws whatever the editor holds afterwards. Without the first step the
    // update would work on the values from the last read.
    QObject::connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        readFields();
        TellTypedTexts();
        editor_.Update();
        ShowFields();
    });
    // The widgets are not read first here, so what was typed since the last read is replaced by
    // the fields that New leaves in the editor.
    QObject::connect(cmdNew, &QPushButton::clicked, this, [this] {
        editor_.New();
        ShowFields();
    });
    // The call goes to this class's own reject, so the Close button, Esc and the window's close
    // box all take the same path through the editor's Close.
    QObject::connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });
    const std::pair<QPushButton*, TAlternatesEditor::Kind> alternates[] = {
        {cmdAltFirstName, TAlternatesEditor::Kind::FirstName},
        {cmdAltLastName, TAlternatesEditor::Kind::LastName},
        {cmdKeyword, TAlternatesEditor::Kind::Keywords}};
    // The kind is copied into each handler with an init-capture, since the loop's binding is gone
    // by the time the button is clicked and a plain capture of a structured binding is not allowed
    // before C++20.
    for (const auto& [b, kind] : alternates)
        QObject::connect(b, &QPushButton::clicked, this, [this, kind = kind] {
            // Reading first is what keeps the typed text: runDialog ends in ShowFields, which
            // overwrites each field from the editor. The sub-editor also works on the same
            // TPropsEditor and so starts from current values.
            readFields();
            TAlternatesEditor subEditor(editor_, kind);
            TAlternatesForm dialog(subEditor, this);
            runDialog(dialog);
        });
    QObject::connect(cmdContactNotes, &QPushButton::clicked, this, [this] {
        readFields();
        TContNotesEditor subEditor(editor_);
        TContNotesForm dialog(subEditor, this);
        runDialog(dialog);
    });
    QObject::connect(cmdAltExtension, &QPushButton::clicked, this, [this] {
        readFields();
        TAltExtnsEditor subEditor(editor_);
        TAltExtnsForm dialog(subEditor, editor_.Graph(), this);
        // The extensions dialog opens a contact chooser of its own, so it gets the hook too and
        // can report that second dialog in the same way.
        dialog.OnDialogShown = OnDialogShown;
        runDialog(dialog);
    });
    QObject::connect(cmdEditDepartment, &QPushButton::clicked, this, [this] {
        readFields();
        // readFields has just stored the list's current index in Departments.Selected. With no
        // department chosen the sub-editor gets an empty reference as the main department.
        const TDirectoryDepartment* main = editor_.Departments.Chosen();
        TAlternateDepartmentEditor subEditor(editor_, main != nullptr ? main->DeptRef : std::string());
        TAlternateDepartment dialog(subEditor, this);
        runDialog(dialog);
        // The departments now listed as alternates are no longer offered as the main one.
        editor_.RefillDepartments();
        // runDialog has already redrawn the lists, but from the departments as they were before
        // the refill, so they have to be drawn a second time.
        showLists();
        showButtons();
    });
    // The handlers are connected by now, so this first fill raises their signals; ShowFields sets
    // loading_ to keep them from reporting an edit.
    ShowFields();
}

// Runs a sub-dialog modally and redraws this one. Callers must call readFields beforehand, or the
// redraw at the end would bring back older values.
void TPropsForm::runDialog(QDialog& dialog) {
    // The hook runs before exec, because exec does not return until the dialog is closed.
    if (OnDialogShown)
        OnDialogShown(dialog);
    dialog.exec();
    // The fields as typed stay (they were read before); the lists the dialog changed are shown.
    ShowFields();
}

// Switches a list between picking only and free typing. Making a list not editable deletes its
// inner edit, so a new one is built and connected each time typing is turned on again.
void TPropsForm::setFreeText(QComboBox* list, bool freeText) {
    // showLists calls this on each redraw. Returning when nothing changes keeps the edit that is
    // in place, with its focus and cursor, instead of replacing it.
    if (list->isEditable() == freeText)
        return;
    list->setEditable(freeText);
    if (!freeText)
        return;
    // The typed text of a list goes through a filtered edit; no backslash in a department.
    auto* edit = new console::TFilterAlignEdit(platform::ui::fromQt((list->objectName() + "Edit")));
    if (list == cmbMainDept)
        edit->onKeyPress = [](char& key) {
            if (key == '\\')
                key = 0;
        };
    // The combo box takes ownership of the edit and drops the plain one that setEditable made. The
    // edit gets its own handler because the constructor connected the line edits before this one
    // existed.
    list->setLineEdit(edit);
    QObject::connect(edit, &QLineEdit::textChanged, this, [this] {
        if (loading_)
            return;
        editor_.Edited();
        showButtons();
    });
}

// Rebuilds the four lists and the parts that depend on the contact category. It runs both inside
// ShowFields, with loading_ already true, and straight from button handlers, with loading_ false.
// The earlier value is therefore put back at the end instead of false, so that ShowFields stays
// protected until it has finished.
void TPropsForm::showLists() {
    const bool wasLoading = loading_;
    loading_ = true;
    const TContactFields& f = editor_.Fields;
    // The rows are added in the order of the editor's texts, so a row number is also an index into
    // them. A selected value of -1 leaves the list with nothing chosen.
    const auto fill = [](QComboBox* list, const std::vector<std::string>& texts, int selected) {
        list->clear();
        for (const std::string& t : texts)
            list->addItem(dqt(t));
        list->setCurrentIndex(selected);
    };
    // A console contact types its job title and department; a web directory contact picks them.
    const bool mappedTitle = editor_.ReadOnlyFields.count("cmbJobTitle") > 0;
    const bool mappedDept = editor_.ReadOnlyFields.count("cmbMainDept") > 0;
    setFreeText(cmbJobTitle, !f.WebDirectory || mappedTitle);
    setFreeText(cmbMainDept, !f.WebDirectory || mappedDept);
    fill(cmbJobTitle, editor_.JobTitles.Texts, editor_.JobTitles.Selected);
    fill(cmbMainDept, editor_.Departments.Texts, editor_.Departments.Selected);
    fill(cmbIconSet, editor_.IconSets.Texts, editor_.IconSets.Selected);
    fill(cmbRegion, editor_.Regions.Texts, editor_.Regions.Selected);
    // The texts are set after the fill, because clearing the list and choosing an index both
    // change the edit's text. The contact's own title and department must win over the chosen
    // entry.
    if (cmbJobTitle->isEditable())
        cmbJobTitle->setEditText(dqt(f.JobTitle));
    if (cmbMainDept->isEditable())
        cmbMainDept->setEditText(dqt(f.Department));
    // lineEdit() is null for a list that is not editable, so the pointer is tested before use. The
    // colour is set either way, which also clears the grey left from a contact whose field was
    // mapped.
    for (auto [list, mapped] : {std::pair{cmbJobTitle, mappedTitle}, std::pair{cmbMainDept, mappedDept}}) {
        if (list->lineEdit() != nullptr)
            list->lineEdit()->setReadOnly(mapped);
        showReadOnly(list, mapped);
    }
    // The label is a member for this reason: it has to disappear together with its list when the
    // contact is a web directory one.
    lblRegion->setVisible(!f.WebDirectory);
    cmbRegion->setVisible(!f.WebDirectory);
    loading_ = wasLoading;
}

// The editor owns these flags and the form merely copies them. Any handler that calls into the
// editor has to end here, directly or through ShowFields, or the buttons show an old state.
void TPropsForm::showButtons() {
    cmdUpdate->setEnabled(editor_.UpdateEnabled);
    cmdUpdate->setVisible(editor_.UpdateVisible);
    cmdNew->setEnabled(editor_.NewEnabled);
    cmdKeyword->setEnabled(editor_.KeywordEditEnabled);
    cmdEditDepartment->setEnabled(editor_.DeptAlternatesEnabled);
}

// ---- The sub-dialogs ----

TAlternatesForm::TAlternatesForm(TAlternatesEditor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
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
    grid->addWidget(NameList, 0, 1, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdUpdate);
    bottom->addWidget(cmdCancel);
    grid->addLayout(bottom, 2, 0, 1, 2);
    // textEdited is raised by typing and not by setText, so writing the cleaned text back does not
    // call this handler again. Typing O'Neil leaves ONeil in the edit and in editor_.Name. For the
    // same reason choosing a row in the list does not count as an edit of the name.
    QObject::connect(txtName, &QLineEdit::textEdited, this, [this](const QString& typed) {
        QString t = typed;
        t.remove('"').remove('\'');
        if (t != typed)
            txtName->setText(t);
        editor_.Name = platform::ui::fromQt(t);
        editor_.NameEdited();
        cmdAdd->setEnabled(!t.isEmpty());
    });
    // Choosing a row copies its text into the edit, ready to be amended. Row -1 means that no row
    // is current, and item(-1) would give a null pointer.
    QObject::connect(NameList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        txtName->setText(NameList->item(row)->text());
        editor_.Name = TypedText(*txtName);
        cmdAmend->setEnabled(true);
        cmdDelete->setEnabled(true);
    });
    QObject::connect(cmdAdd, &QPushButton::clicked, this, [this] {
        editor_.Name = TypedText(*txtName);
        editor_.Add();
        showList();
    });
    // showList adds one row per item in the order of editor_.Items, so the current row is the
    // index the editor expects. The typed name must be stored before the call because Amend is
    // passed the index alone.
    QObject::connect(cmdAmend, &QPushButton::clicked, this, [this] {
        editor_.Name = TypedText(*txtName);
        editor_.Amend(NameList->currentRow());
        showList();
    });
    QObject::connect(cmdDelete, &QPushButton::clicked, this, [this] {
        editor_.Delete(NameList->currentRow());
        showList();
    });
    // accept closes the dialog directly, without passing through reject and the editor's Close.
    QObject::connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        editor_.Update();
        accept();
    });
    QObject::connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    // showList sets the Add and Update buttons but not Amend and Delete. These start disabled and
    // are enabled by the first choice of a row.
    showList();
    cmdAmend->setEnabled(false);
    cmdDelete->setEnabled(false);
    // A list the directory source fills is only shown.
    if (editor.ReadOnly) {
        for (QPushButton* b : {cmdUpdate, cmdAdd, cmdAmend, cmdDelete})
            b->setVisible(false);
        txtName->setVisible(false);
    }
}

// Redraws the list from the editor after each change. The signals are blocked so that the rebuild
// can't run the row handler, which would overwrite the edit and editor_.Name. The edit then shows
// whatever name the editor was left with.
void TAlternatesForm::showList() {
    const QSignalBlocker block(NameList);
    NameList->clear();
    for (const TQDXContactItems& item : editor_.Items)
        NameList->addItem(dqt(item.PropertyData));
    txtName->setText(dqt(editor_.Name));
    cmdAdd->setEnabled(!editor_.Name.empty());
    cmdUpdate->setEnabled(editor_.UpdateEnabled);
}

// Cancel, Esc and the window's close box all come here. When the editor's Close returns false the
// dialog stays open with its contents unchanged.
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
    // The memos got their texts when they were created, before any handler was connected, so
    // filling them does not enable Update. The first change made afterwards does.
    cmdUpdate->setEnabled(false);
    // The texts a directory source maps are shown, not edited.
    for (auto [memo, mapped] :
         {std::pair{NotesMemo, editor.NotesReadOnly}, std::pair{AbsentMessage, editor.AbsentReadOnly}}) {
        memo->setReadOnly(mapped);
        // The Button colour as the background makes the memo look like part of the dialog. The
        // palette is set once, because this dialog is built anew each time it is opened.
        if (mapped) {
            QPalette p = memo->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Button));
            memo->setPalette(p);
        }
    }
    for (QPlainTextEdit* memo : {NotesMemo, AbsentMessage})
        QObject::connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            // Quotes are not taken, and a memo holds at most 3999 characters.
            QString t = memo->toPlainText();
            // The quotes go first so that they do not count towards the limit: 4002 characters
            // with two quotes become 4000 and are then cut to 3999.
            QString kept = t;
            kept.remove('"').remove('\'');
            kept.truncate(static_cast<int>(TContNotesEditor::kMaxText));
            if (kept != t) {
                // Writing the text back would raise textChanged and run this handler again, so the
                // memo's signals are blocked meanwhile. setPlainText puts the cursor at the start,
                // hence the move to the end so that typing can go on.
                const QSignalBlocker block(memo);
                memo->setPlainText(kept);
                memo->moveCursor(QTextCursor::End);
            }
            cmdUpdate->setEnabled(true);
        });
    QObject::connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        // The texts stay in the memos until Update is clicked; nothing reaches the editor before
        // that, so Cancel has nothing to undo there.
        editor_.Notes = TypedText(*NotesMemo);
        editor_.AbsentMessage = TypedText(*AbsentMessage);
        editor_.Update();
        accept();
    });
    // The qualified call closes the dialog at once, with no question to the editor as in the other
    // sub-dialogs.
    QObject::connect(cmdCancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

TAlternateDepartment::TAlternateDepartment(TAlternateDepartmentEditor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
    setObjectName("AlternateDepartment");
    setWindowTitle("Alternate Departments");
    auto* outer = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    // Builds one of the two flat lists. Several rows can be selected for one move. The headers are
    // made clickable, but Qt's own sorting is not turned on, because the editor sorts the entries.
    const auto listView = [](const char* name, const char* caption) {
        auto* view = new QTreeWidget;
        view->setObjectName(name);
        view->setRootIsDecorated(false);
        view->setColumnCount(2);
        view->setHeaderLabels({caption, "Branch Name"});
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->header()->setSectionsClickable(true);
        view->header()->setStretchLastSection(true);
        view->setColumnWidth(0, 150);
        return view;
    };
    AvailableDepartmenListView = listView("AvailableDepartmenListView", "Available Departments");
    SelectedDepartmentListView = listView("SelectedDepartmentListView", "Selected Departments");
    auto* moves = new QVBoxLayout;
    cmdAdd = dbutton(">", "cmdAdd");
    cmdAddAll = dbutton(">>", "cmdAddAll");
    cmdRemove = dbutton("<", "cmdRemove");
    cmdRemoveAll = dbutton("<<", "cmdRemoveAll");
    moves->addStretch(1);
    for (QPushButton* b : {cmdAdd, cmdAddAll, cmdRemove, cmdRemoveAll})
        moves->addWidget(b);
    moves->addStretch(1);
    lists->addWidget(AvailableDepartmenListView, 1);
    lists->addLayout(moves);
    lists->addWidget(SelectedDepartmentListView, 1);
    outer->addLayout(lists);
    auto* bottom = new QHBoxLayout;
    cmdUpdate = dbutton("&Update", "cmdUpdate");
    cmdUpdate->setDefault(true);
    cmdCancel = dbutton("&Cancel", "cmdCancel");
    bottom->addStretch(1);
    bottom->addWidget(cmdUpdate);
    bottom->addWidget(cmdCancel);
    outer->addLayout(bottom);
    resize(620, 320);
    cmdUpdate->setVisible(editor.UpdateVisible);
    QObject::connect(cmdAdd, &QPushButton::clicked, this, [this] {
        // The rows are positions in editor_.Available. This holds because showLists draws one row
        // per entry in the same order, and it stops holding as soon as the editor moves something,
        // so the lists are redrawn straight away.
        editor_.Add(selectedRows(AvailableDepartmenListView));
        showLists();
    });
    QObject::connect(cmdAddAll, &QPushButton::clicked, this, [this] {
        editor_.AddAll();
        showLists();
    });
    QObject::connect(cmdRemove, &QPushButton::clicked, this, [this] {
        editor_.Remove(selectedRows(SelectedDepartmentListView));
        showLists();
    });
    QObject::connect(cmdRemoveAll, &QPushButton::clicked, this, [this] {
        editor_.RemoveAll();
        showLists();
    });
    // A click on a list offers only the moves out of it.
    for (QTreeWidget* view : {AvailableDepartmenListView, SelectedDepartmentListView})
        QObject::connect(view, &QTreeWidget::itemClicked, this, [this, view] {
            // showButtons comes first to undo the limits of an earlier click, then the opposite
            // moves are switched off. A click in the available list disables "<" and "<<" and
            // leaves ">" and ">>" as showButtons set them.
            showButtons();
            const bool available = view == AvailableDepartmenListView;
            (available ? cmdRemove : cmdAdd)->setEnabled(false);
            (available ? cmdRemoveAll : cmdAddAll)->setEnabled(false);
            // A Ctrl-click can take away the last selected row. The first row is then selected, so
            // that the single move has something to work on.
            if (view->selectedItems().isEmpty() && view->topLevelItemCount() > 0)
                view->topLevelItem(0)->setSelected(true);
        });
    // The editor sorts its own entries and the view is drawn again from them. Sorting inside the
    // view instead would break the match between row numbers and entries that Add and Remove rely
    // on.
    for (QTreeWidget* view : {AvailableDepartmenListView, SelectedDepartmentListView})
        QObject::connect(view->header(), &QHeaderView::sectionClicked, this, [this, view](int column) {
            editor_.Sort(view == SelectedDepartmentListView, column);
            showLists();
        });
    QObject::connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        editor_.Update();
        accept();
    });
    QObject::connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    showLists();
    // The first available row is selected so that ">" works without a click. Selecting it from
    // code does not raise itemClicked, so both directions stay as showButtons set them.
    if (AvailableDepartmenListView->topLevelItemCount() > 0)
        AvailableDepartmenListView->topLevelItem(0)->setSelected(true);
}

// Gives the selected row numbers from top to bottom, whatever order they were clicked in: choosing
// row 3 and then row 1 gives {1, 3}.
std::vector<int> TAlternateDepartment::selectedRows(QTreeWidget* view) {
    std::vector<int> rows;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        if (view->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// Draws both lists anew from the editor. The old items are deleted by clear, so selections are
// lost and no item pointer may be kept across this call. The view owns the new items.
void TAlternateDepartment::showLists() {
    const auto fill = [](QTreeWidget* view, const std::vector<TAlternateDepartmentEditor::Entry>& entries) {
        view->clear();
        for (const auto& e : entries)
            view->addTopLevelItem(new QTreeWidgetItem({dqt(e.Caption), dqt(e.BranchName)}));
    };
    fill(AvailableDepartmenListView, editor_.Available);
    fill(SelectedDepartmentListView, editor_.Selected);
    showButtons();
}

// The moves depend on whether a list has entries, not on whether a row is selected. With nothing
// selected ">" simply passes on an empty list of rows.
void TAlternateDepartment::showButtons() {
    cmdUpdate->setEnabled(editor_.UpdateEnabled());
    cmdAdd->setEnabled(!editor_.Available.empty());
    cmdAddAll->setEnabled(!editor_.Available.empty());
    cmdRemove->setEnabled(!editor_.Selected.empty());
    cmdRemoveAll->setEnabled(!editor_.Selected.empty());
}

// The same rule as in the alternates dialog: the editor's Close decides, and false keeps the
// dialog open.
void TAlternateDepartment::reject() {
    if (editor_.Close())
        QDialog::reject();
}

namespace {

// The 16 columns of the directory grid, the reference hidden, one row chosen at a time.
QTableWidget* contactGrid(const char* name) {
    const std::vector<std::string>& headings = TGatewayDirectory::GridHeadings();
    auto* grid = new QTableWidget(0, static_cast<int>(headings.size()));
    grid->setObjectName(name);
    QStringList labels;
    for (const std::string& h : headings)
        labels << dqt(h);
    grid->setHorizontalHeaderLabels(labels);
    // Hiding the column does not remove its cells. The chooser reads the contact reference back
    // from column 0 of the chosen row.
    grid->setColumnHidden(0, true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setDefaultSectionSize(84);
    return grid;
}

// One row per (contact reference, number shown); a contact the graph no longer has is left out.
void fillContactGrid(QTableWidget* grid, const std::vector<std::pair<std::string, std::string>>& rows,
                     const TQDXStaticDetails& graph) {
    // The blocked signals keep currentCellChanged handlers from running on a half-filled grid. A
    // caller whose buttons depend on the current row has to refresh them itself after the fill, as
    // TAltExtnsForm::showLists does.
    const QSignalBlocker block(grid);
    const std::vector<std::string>& headings = TGatewayDirectory::GridHeadings();
    grid->setRowCount(0);
    for (const auto& [ref, number] : rows) {
        const TContactDetails* c = graph.InternalContacts.ByKey(ref);
        if (c == nullptr)
            continue;
        auto entry = TGatewayDirectory::DisplayEntry(*c);
        // The entry's own number gives way to the one passed in the row, so a contact given twice
        // with two numbers is listed twice, each time with the right one.
        entry->DDINumber = number;
        // The position comes from the grid and not from the loop, so a contact that was left out
        // leaves no empty row behind.
        const int r = grid->rowCount();
        grid->insertRow(r);
        for (size_t col = 0; col < headings.size(); ++col)
            grid->setItem(r, static_cast<int>(col),
                          new QTableWidgetItem(dqt(TGatewayDirectory::CellText(*entry, headings[col]))));
    }
}

// Pairs a contact with the number its phones return for type "INTNL". For a reference the graph
// does not hold the number is empty, and fillContactGrid then leaves that row out.
std::pair<std::string, std::string> firstExtension(const std::string& ref, const TQDXStaticDetails& graph) {
    const TContactDetails* c = graph.InternalContacts.ByKey(ref);
    return {ref, c != nullptr ? c->Phones.ReturnNumberFromType("INTNL") : std::string()};
}

} // namespace

TAltContacts::TAltContacts(TAltExtnsEditor& editor, const TQDXStaticDetails& graph, bool assistant,
                           QWidget* parent)
    : QDialog(parent), editor_(editor), assistant_(assistant), candidates_(editor.Candidates()) {
    // The same chooser serves the assistant and the alternates; assistant_ decides which of the
    // two the editor is asked to set. The candidates are fetched once, when the dialog is built.
    setObjectName("AltContacts");
    setWindowTitle("Contacts");
    auto* outer = new QVBoxLayout(this);
    auto* box = dgroup(" Contacts ", "ContactsGroupBox");
    AltContactListView = contactGrid("AltContactListView");
    (new QVBoxLayout(box))->addWidget(AltContactListView);
    outer->addWidget(box);
    fillContactGrid(AltContactListView, candidates_, graph);
    auto* bottom = new QHBoxLayout;
    OKbtn = dbutton("&OK", "OKbtn");
    OKbtn->setDefault(true);
    btnCancel = dbutton("&Cancel", "btnCancel");
    bottom->addStretch(1);
    bottom->addWidget(OKbtn);
    bottom->addWidget(btnCancel);
    outer->addLayout(bottom);
    resize(760, 320);
    QObject::connect(OKbtn, &QPushButton::clicked, this, [this] {
        // With no row chosen OK does nothing and the dialog stays open. The reference is taken
        // from the hidden first column and not from a position in candidates_, so it does not
        // depend on rows the fill left out.
        const int row = AltContactListView->currentRow();
        if (row < 0 || AltContactListView->item(row, 0) == nullptr)
            return;
        const std::string ref = platform::ui::fromQt(AltContactListView->item(row, 0)->text());
        // A refusal keeps the chooser open; its box was shown.
        if (assistant_ ? editor_.ChooseAssistant(ref) : editor_.ChooseAlternate(ref))
            accept();
    });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
}

TAltExtnsForm::TAltExtnsForm(TAltExtnsEditor& editor, const TQDXStaticDetails& graph, QWidget* parent)
    : QDialog(parent), editor_(editor), graph_(graph) {
    setObjectName("AltExtnsForm");
    setWindowTitle("Alternate Extensions");
    auto* outer = new QVBoxLayout(this);
    auto* assistant = dgroup(" Assistant ", "AssistantGroupBox");
    auto* a = new QHBoxLayout(assistant);
    AssistantGrid = contactGrid("AssistantGrid");
    AssistantGrid->setFixedHeight(84);
    cmdAdd = dbutton("&Add", "cmdAdd");
    cmdDelete = dbutton("De&lete", "cmdDelete");
    auto* assistantButtons = new QVBoxLayout;
    assistantButtons->addWidget(cmdAdd);
    assistantButtons->addWidget(cmdDelete);
    a->addWidget(AssistantGrid, 1);
    a->addLayout(assistantButtons);
    outer->addWidget(assistant);
    auto* alternates = dgroup(" Alternate Contacts ", "AlternateContactsGroupBox");
    auto* al = new QGridLayout(alternates);
    AlterContactGrid = contactGrid("AlterContactGrid");
    SpeedButton1 = dbutton("Up", "SpeedButton1");
    SpeedButton2 = dbutton("Down", "SpeedButton2");
    cmdAddAltContact = dbutton("A&dd", "cmdAddAltContact");
    BtnDelete = dbutton("Dele&te", "BtnDelete");
    al->addWidget(AlterContactGrid, 0, 0, 5, 1);
    al->addWidget(SpeedButton1, 0, 1);
    al->addWidget(SpeedButton2, 1, 1);
    al->addWidget(cmdAddAltContact, 2, 1);
    al->addWidget(BtnDelete, 3, 1);
    al->setRowStretch(4, 1);
    outer->addWidget(alternates, 1);
    auto* bottom = new QHBoxLayout;
    cmdUpdate = dbutton("&Update", "cmdUpdate");
    cmdUpdate->setDefault(true);
    cmdCancel = dbutton("&Close", "cmdCancel");
    bottom->addStretch(1);
    bottom->addWidget(cmdUpdate);
    bottom->addWidget(cmdCancel);
    outer->addLayout(bottom);
    resize(760, 380);
    // Opens the chooser on the same editor, for the assistant or for an alternate. The chooser
    // calls the editor from its OK button alone, so after a cancel there is nothing to redraw.
    const auto choose = [this](bool forAssistant) {
        TAltContacts chooser(editor_, graph_, forAssistant, this);
        if (OnDialogShown)
            OnDialogShown(chooser);
        if (chooser.exec() == QDialog::Accepted)
            showLists();
    };
    // The helper is copied into both handlers because the local one ends with the constructor. The
    // copy holds nothing but this, and the connections end with the dialog.
    QObject::connect(cmdAdd, &QPushButton::clicked, this, [choose] { choose(true); });
    QObject::connect(cmdAddAltContact, &QPushButton::clicked, this, [choose] { choose(false); });
    QObject::connect(cmdDelete, &QPushButton::clicked, this, [this] {
        if (AssistantGrid->currentRow() < 0)
            return;
        editor_.DeleteAssistant();
        showLists();
    });
    QObject::connect(BtnDelete, &QPushButton::clicked, this, [this] {
        const int row = AlterContactGrid->currentRow();
        if (row < 0)
            return;
        // The cursor stays at the same position, or moves to the new last row when the last one
        // was deleted: with three alternates, deleting row 2 gives min(2, 1) = 1. Deleting the
        // sole alternate gives -1, which showLists does not use because the grid is then empty.
        editor_.DeleteAlternate(row);
        showLists(std::min(row, static_cast<int>(editor_.Alternates.size()) - 1));
    });
    QObject::connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        const int row = AlterContactGrid->currentRow();
        // The cursor follows the contact that moved, from row 2 to row 1 for example, so that
        // repeated clicks keep moving the same one. The max keeps it from going above the first
        // row.
        editor_.MoveUp(row);
        showLists(std::max(row - 1, 0));
    });
    QObject::connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        const int row = AlterContactGrid->currentRow();
        // The counterpart of Up: with four alternates a contact moved from row 2 is selected again
        // at row 3, and the min stops there.
        editor_.MoveDown(row);
        showLists(std::min(row + 1, static_cast<int>(editor_.Alternates.size()) - 1));
    });
    QObject::connect(AlterContactGrid, &QTableWidget::currentCellChanged, this,
                     [this](int, int, int, int) { showButtons(); });
    QObject::connect(AssistantGrid, &QTableWidget::currentCellChanged, this,
                     [this](int, int, int, int) { showButtons(); });
    // Unlike in the other sub-dialogs, Update does not close this one. The buttons are refreshed
    // because the editor's UpdateEnabled may have changed.
    QObject::connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        editor_.Update();
        showButtons();
    });
    QObject::connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    showLists();
}

// Draws both grids from the editor and puts the cursor back. The assistant is a single reference,
// so its grid gets one row or, when the reference is empty, none.
void TAltExtnsForm::showLists(int currentAlternate) {
    std::vector<std::pair<std::string, std::string>> assistant, alternates;
    if (!editor_.Assistant.empty())
        assistant.push_back(firstExtension(editor_.Assistant, graph_));
    for (const std::string& ref : editor_.Alternates)
        alternates.push_back(firstExtension(ref, graph_));
    fillContactGrid(AssistantGrid, assistant, graph_);
    fillContactGrid(AlterContactGrid, alternates, graph_);
    // Column 1 is used because column 0 is hidden. The row count is tested first, since there is
    // no cell to choose in an empty grid and std::clamp must not get an upper bound of -1 below
    // its lower bound of 0.
    if (AssistantGrid->rowCount() > 0)
        AssistantGrid->setCurrentCell(0, 1);
    if (AlterContactGrid->rowCount() > 0)
        AlterContactGrid->setCurrentCell(std::clamp(currentAlternate, 0, AlterContactGrid->rowCount() - 1),
                                         1);
    // This call is needed although the cursor handlers do the same: the fill ran with signals
    // blocked, and an empty grid sets no cursor afterwards, so no handler would switch the buttons
    // off.
    showButtons();
}

// currentRow is -1 when nothing is chosen, which disables Delete and both moves. With three rows,
// row 0 offers Down, row 1 both and row 2 Up; a single row offers neither.
void TAltExtnsForm::showButtons() {
    const int row = AlterContactGrid->currentRow(), rows = AlterContactGrid->rowCount();
    cmdDelete->setEnabled(AssistantGrid->currentRow() >= 0);
    BtnDelete->setEnabled(row >= 0);
    // Up from every row but the first, down from every row but the last.
    SpeedButton1->setEnabled(rows > 1 && row > 0);
    SpeedButton2->setEnabled(rows > 1 && row >= 0 && row < rows - 1);
    cmdUpdate->setEnabled(editor_.UpdateEnabled);
}

// Closing asks the editor first, as changes may not have been updated yet; the dialog stays when
// Close returns false.
void TAltExtnsForm::reject() {
    if (editor_.Close())
        QDialog::reject();
}

std::vector<std::pair<QLineEdit*, std::string*>> TPropsForm::fieldEdits() {
    TContactFields& f = editor_.Fields;
    return {{txtTitle, &f.Title},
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
            {txtCostCenter, &f.CostCentre}};
}

// Draws the whole dialog from the editor, overwriting what is in the widgets; readFields is its
// reverse. An ExtensionLimit of 0 or less means no limit and is replaced by 32767, QLineEdit's
// default, which also lifts the limit left by a contact shown earlier.
void TPropsForm::ShowFields() {
    // Each setText below raises textChanged. The flag stays set until the very end, so none of
    // this counts as an edit by the user.
    loading_ = true;
    const TContactFields& f = editor_.Fields;
    // The limit first: the text shown is never cut by it.
    txtExtension->setMaxLength(editor_.ExtensionLimit > 0 ? editor_.ExtensionLimit : 32767);
    for (const auto& [e, value] : fieldEdits())
        e->setText(dqt(*value));
    for (int i = 0; i < 4; ++i)
        txtAddressLine[i]->setText(dqt(f.Address[i]));
    for (int i = 0; i < 3; ++i)
        txtUserField[i]->setText(dqt(f.UserField[i]));
    (f.WebDirectory ? WebDirContactRadioButton : ConsoleContactRadioButton)->setChecked(true);
    // The fields a directory source maps are shown, not edited.
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(e->parentWidget()) != nullptr)
            continue;
        // ReadOnlyFields holds object names such as those given in the constructor. Both states
        // are set each time, so a field that was mapped for one contact becomes editable again for
        // the next.
        const bool mapped = editor_.ReadOnlyFields.count(platform::ui::fromQt(e->objectName())) > 0;
        e->setReadOnly(mapped);
        showReadOnly(e, mapped);
    }
    showLists();
    KeywordList->clear();
    // The keywords come from the working contact itself and not from Fields, since they are
    // changed in their own dialog. Without a working contact the list stays empty.
    if (const TContactDetails* w = editor_.Working())
        for (const auto& item : w->Keywords)
            KeywordList->addItem(dqt(item->PropertyData));
    showButtons();
    loading_ = false;
}

// Starts from the parent's palette instead of the widget's own, so the grey of an earlier call
// does not remain when the field becomes editable again. A widget with no parent starts from the
// default palette.
void TPropsForm::showReadOnly(QWidget* w, bool readOnly) {
    QPalette p = w->parentWidget() != nullptr ? w->parentWidget()->palette() : QPalette();
    if (readOnly)
        p.setColor(QPalette::Base, p.color(QPalette::Button));
    w->setPalette(p);
}

// Copies the widgets into editor_.Fields and the chosen rows into the editor's lists. Nothing
// typed reaches Fields before this runs, so it must come before any editor call that uses the
// values and before any redraw from them.
void TPropsForm::readFields() {
    TContactFields& f = editor_.Fields;
    for (const auto& [e, value] : fieldEdits())
        *value = dtext(e);
    for (int i = 0; i < 4; ++i)
        f.Address[i] = dtext(txtAddressLine[i]);
    for (int i = 0; i < 3; ++i)
        f.UserField[i] = dtext(txtUserField[i]);
    f.WebDirectory = WebDirContactRadioButton->isChecked();
    // Both the text and the index are kept for the title and the department. A freely typed text
    // may match no entry, so the index alone could not represent it.
    f.JobTitle = TypedText(*cmbJobTitle);
    f.Department = TypedText(*cmbMainDept);
    editor_.JobTitles.Selected = cmbJobTitle->currentIndex();
    editor_.Departments.Selected = cmbMainDept->currentIndex();
    editor_.IconSets.Selected = cmbIconSet->currentIndex();
    editor_.Regions.Selected = cmbRegion->currentIndex();
}

// The fields are read first so that Close decides on what is typed now. When it returns false the
// dialog stays open, also for Esc and the window's close box.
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
        // If fifty entries are listed in one go, the first sets the flag and queues the redraw,
        // the other forty-nine return here, and the grid is filled once when control is back in
        // the event loop.
        if (refreshPending_)
            return;
        refreshPending_ = true;
        // guard_ is the timer's context object, so a redraw still queued when the pages are
        // destroyed is dropped with it.
        QTimer::singleShot(0, guard_.get(), [this] {
            // The flag is cleared before the fill, so that entries listed while the grid is being
            // drawn can queue another refresh.
            refreshPending_ = false;
            fillGrid();
        });
    };
}

// The callback holds this, so it is removed before the members go and the directory can't call
// into a half-destroyed object. Destroying guard_ ends the widget connections that use it as
// context, which matters because the widgets belong to the page and not to this object.
TGatewayDirectoryPages::~TGatewayDirectoryPages() {
    directory_->OnListed = nullptr;
}

// The page is returned without a parent, so the caller has to place it in a widget that will own
// it. The grid starts empty; PageEntered fills it.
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
    DirectoryGrid->setColumnHidden(0, true);
    DirectoryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DirectoryGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DirectoryGrid->verticalHeader()->setVisible(false);
    // There is one width for each of the 16 columns and the loop runs over the grid's columns, so
    // a heading added to GridHeadings needs a width here too, or the loop reads past the array.
    // Each width gets 14 more pixels: the second column is 56 + 14 = 70 wide.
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
    // Two filters share a grid row, each taking a label and an edit column: number 1 gives row 0,
    // columns 2 and 3, and number 2 gives row 1, columns 0 and 1. The same number goes to
    // FilterEdited to say which filter changed, so the order of the table must not change on its
    // own.
    int at = 0;
    for (const auto& [label, e] : filterRows) {
        f->addWidget(new QLabel(label), at / 2, (at % 2) * 2);
        f->addWidget(e, at / 2, (at % 2) * 2 + 1);
        const int which = at++;
        QObject::connect(e, &QLineEdit::textChanged, guard_.get(), [this, which] {
            // All four texts are passed on before the editor logic runs, since the state of the
            // two buttons comes back from it.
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
    // The handlers above use these buttons through this when a text changes, so it is enough that
    // they exist before the user can type.
    cmdFilterApply = dbutton("&Apply", "cmdFilterApply");
    cmdFilterClear = dbutton("C&lear", "cmdFilterClear");
    f->addWidget(cmdFilterApply, 0, 4);
    f->addWidget(cmdFilterClear, 1, 4);
    outer->addWidget(filters);

    QObject::connect(cmdFilterApply, &QPushButton::clicked, guard_.get(), [this] {
        readFilters();
        directory_->FilterApply(true);
        fillGrid();
    });
    QObject::connect(cmdFilterClear, &QPushButton::clicked, guard_.get(), [this] {
        directory_->FilterClear();
        fillGrid();
    });
    QObject::connect(
        DirectoryGrid, &QTableWidget::currentCellChanged, guard_.get(), [this](int r, int, int, int) {
            // Keeps the directory's current row in step with the grid. This handler only enables
            // the buttons that need a row; fillGrid disables them and sets the row back to -1.
            directory_->CurrentRow = r;
            if (r >= 0) {
                directory_->PropertiesEnabled = directory_->CopyEnabled = directory_->DeleteEnabled = true;
                cmdDirectoryProperties->setEnabled(true);
                cmdCopy->setEnabled(true);
                DeleteDirectoryButton->setEnabled(true);
            }
        });
    QObject::connect(DirectoryGrid, &QTableWidget::cellDoubleClicked, page,
                     [this](int, int) { openProps(false, true); });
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
        TDataImpSelForm choice(editor_, *directory_, context_, DirectoryGrid->window());
        // The form gets the hook to use as its own OnDialogShown, and the hook is also called here
        // for the form itself, before exec blocks.
        choice.OnDialogShown = OnImportShown;
        if (OnImportShown)
            OnImportShown(choice);
        choice.exec();
        editor_.MarkModified();
        fillGrid();
    });
    QObject::connect(ExportButton, &QPushButton::clicked, guard_.get(), [this] {
        platform::ui::SaveFileRequest request;
        request.filter = "*.xls|*.XLS";
        request.defaultExt = "xls";
        request.parent = DirectoryGrid->window();
        // No file name comes back when the user cancels, and then nothing is written. The export
        // is given the whole graph and not the rows in the grid, so the filters do not narrow it.
        if (const std::optional<std::string> file = platform::ui::chooseSaveFile(request);
            file && editor_.Graph())
            ExportContactsToExcel(*editor_.Graph(), *file);
    });
    return page;
}

void TGatewayDirectoryPages::readFilters() {
    directory_->FilterFirstName = dtext(txtFilterFirstName);
    directory_->FilterDepartment = dtext(txtFilterDepartment);
    directory_->FilterExtension = dtext(txtFilterExtension);
    directory_->FilterKeyword = dtext(txtFilterKeyword);
}

// Redraws the grid from the directory's entries and sets the buttons to match. It can be called by
// the queued refresh before the page was built, hence the test for a missing grid.
void TGatewayDirectoryPages::fillGrid() {
    if (DirectoryGrid == nullptr)
        return;
    TGatewayDirectory& d = *directory_;
    // Without the block, changing the rows could raise currentCellChanged, and its handler would
    // set CurrentRow and enable the row buttons in the middle of the fill.
    const QSignalBlocker block(DirectoryGrid);
    const std::vector<std::string>& headings = TGatewayDirectory::GridHeadings();
    DirectoryGrid->setRowCount(d.Entries.Count());
    for (int r = 0; r < d.Entries.Count(); ++r)
        for (int c = 0; c < static_cast<int>(headings.size()); ++c)
            DirectoryGrid->setItem(r, c,
                                   new QTableWidgetItem(dqt(TGatewayDirectory::CellText(
                                       *d.Entries.Entry(r), headings[size_t(c)]))));
    // After a refill the old row number may belong to another contact, so no row counts as chosen
    // and the three buttons that act on one are disabled.
    d.CurrentRow = -1;
    AddDirectoryButton->setEnabled(d.NewEnabled);
    cmdDirectoryProperties->setEnabled(false);
    DeleteDirectoryButton->setEnabled(false);
    cmdCopy->setEnabled(false);
    // Clear and Export need both the directory's permission and at least one listed entry, so a
    // filter that finds nothing disables them.
    ClearDirectoryButton->setEnabled(d.ClearEnabled && d.Entries.Count() > 0);
    ExportButton->setEnabled(d.ExportEnabled && d.Entries.Count() > 0);
    ImportButton->setEnabled(d.ImportEnabled);
    cmdFilterApply->setEnabled(d.ApplyEnabled);
    cmdFilterClear->setEnabled(d.ClearFilterEnabled);
}

// Opens the contact dialog for three cases: New passes (true, false), Properties and a double
// click pass (false, true), and Copy passes (true, true). Without selected the reference stays
// empty, which is how ShowContact is asked for a new contact. With selected but no contact chosen
// nothing happens.
void TGatewayDirectoryPages::openProps(bool copyOrNew, bool selected) {
    TGatewayDirectory& d = *directory_;
    std::string ref;
    if (selected) {
        const TContactDetails* c = d.SelectedContact();
        if (c == nullptr)
            return;
        ref = c->ContactRef;
    }
    // A new contact marks the gateway as modified at once, before the dialog opens. Properties and
    // Copy do so after the dialog, and only if something was stored.
    if (!selected)
        editor_.MarkModified();
    TPropsEditor props(editor_, d, context_);
    // When ShowContact returns false there is nothing to edit, so no dialog is opened and the grid
    // stays as it is.
    if (!props.ShowContact(copyOrNew, ref))
        return;
    TPropsForm form(props, DirectoryGrid->window());
    if (OnPropsShown)
        OnPropsShown(form);
    form.exec();
    if (props.Stored)
        editor_.MarkModified();
    // The filter runs again before the redraw because a stored change may make a contact match or
    // stop matching. The filter texts used are the ones last read, as the edits are not read here.
    d.FilterApply();
    fillGrid();
}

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
    // Collects the texts of the selected items. The fields are identified by their text and not by
    // row, so the text shown must be exactly the name the directory knows.
    const auto selected = [](QListWidget* list) {
        std::vector<std::string> out;
        for (QListWidgetItem* item : list->selectedItems())
            out.push_back(platform::ui::fromQt(item->text()));
        return out;
    };
    // The local helper is copied into the handler, as it ends with this method. After each move
    // both lists are redrawn from the directory, which holds the real order.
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
    QObject::connect(AvailableOptions, &QListWidget::itemDoubleClicked, guard_.get(),
                     [this](QListWidgetItem* item) {
                         // The text is taken out of the item before anything moves. The redraw
                         // clears the lists and deletes the item, so the pointer must not be used
                         // after it.
                         directory_->MoveToKeywords({platform::ui::fromQt(item->text())});
                         showKeywordFields();
                     });
    QObject::connect(DisplayedOptions, &QListWidget::itemDoubleClicked, guard_.get(),
                     [this](QListWidgetItem* item) {
                         directory_->MoveToAvailable({platform::ui::fromQt(item->text())});
                         showKeywordFields();
                     });
    // One handler sets both buttons from the two selections, so a single move is offered only for
    // a list with something selected in it.
    for (QListWidget* list : {AvailableOptions, DisplayedOptions})
        QObject::connect(list, &QListWidget::itemSelectionChanged, guard_.get(), [this] {
            AddButton->setEnabled(!AvailableOptions->selectedItems().isEmpty());
            RemoveButton->setEnabled(!DisplayedOptions->selectedItems().isEmpty());
        });
    QObject::connect(cmdDirectorySettingsUpdate, &QPushButton::clicked, guard_.get(), [this] {
        directory_->UpdateKeywordFields();
        showKeywordFields();
    });
    return page;
}

// Rebuilds both lists from the directory. Clearing them loses the selections, so the two
// single-move buttons are disabled until a new choice is made. Update is offered only while the
// directory reports that the fields were changed.
void TGatewayDirectoryPages::showKeywordFields() {
    AvailableOptions->clear();
    DisplayedOptions->clear();
    for (const std::string& c : directory_->AvailableFields)
        AvailableOptions->addItem(dqt(c));
    for (const std::string& c : directory_->DisplayedFields)
        DisplayedOptions->addItem(dqt(c));
    addallbutton->setEnabled(AvailableOptions->count() > 0);
    RemoveallButton->setEnabled(DisplayedOptions->count() > 0);
    AddButton->setEnabled(false);
    RemoveButton->setEnabled(false);
    cmdDirectorySettingsUpdate->setEnabled(directory_->KeywordFieldsChanged());
}

// Has to be called when a page comes to the front, since the pages are built empty and get their
// contents here. Without a graph nothing is loaded.
void TGatewayDirectoryPages::PageEntered(QWidget* page) {
    if (editor_.Graph() == nullptr)
        return;
    // A page holding sub-pages: its sub-page shown is the one entered.
    if (auto* pages = qobject_cast<QTabWidget*>(page);
        pages != nullptr && pages->currentWidget() != nullptr) {
        // The call repeats for the sub-page in front, so tab widgets nested at any depth are
        // followed down. A tab widget with no current page falls through and matches neither test
        // below.
        PageEntered(pages->currentWidget());
        return;
    }
    // The directory loads its state first and the widgets are then drawn from it, on each entry
    // and not just the first, so changes made elsewhere meanwhile can show up.
    if (page == DirectoryTabSheet) {
        directory_->ShowMainDirectory();
        fillGrid();
    } else if (page == KeywordSettingsTabSheet) {
        directory_->ShowKeywordFields();
        showKeywordFields();
    }
}

} // namespace admin
