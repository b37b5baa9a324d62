/*
 * Builds the contact dialog's six pages in code, fills them from a contact or from a bare number,
 * and records what the user changes. The constructor creates the controls once. SetEnvironment
 * then resets them, applies the operator's captions and permissions, and either puts in the given
 * number or runs loadContact, so it has to run before the dialog is of use. Static tables tie each
 * field or number type to its column, its control and the contact's item. Edits reach small
 * handlers that raise the per-area change flags, and loading raises the same flags, so
 * SetEnvironment clears them as its last act. The assistant and alternates pages work on row
 * lists, from which the tree views are redrawn.
 */
#include "console/dialogs/update_contact_form.h"

#include "dialog_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <stdexcept>

#include "common/controls/filter_align_edit.h"
#include "common/lists/search_list.h"
#include "console/controls/mail_link.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/contact_items.h"
#include "console/model/display_columns.h"
#include "console/model/message_boxes.h"
#include "console/model/paging.h"
#include "console/model/settings.h"
#include "console/texts/message_text_globals.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/ui_controls.h"
#include "platform/ui_text.h"

namespace console::dialogs {

using platform::ui::fromQt;
using platform::ui::toQt;

namespace {

constexpr const char* kLabel = "TUpdateContactForm.";
// Each value is a number type and also the index into Numbers, so screen order and storage order
// differ: the second row is type 4, "Business 1". positionNumberControls relies on types 1 and 4
// being neighbours to measure the row height.
constexpr int kNumberTypesByRow[] = {1, 4, 5, 2, 3, 7, 6}; // the rows of the numbers page, top down
constexpr const char* kNumericChars = "[0..9,(,), ,-,+,.,#,*]";

// The field table: column default name, item name, design maximum length, in saving order.
struct FieldRow {
    // Matched by text against the Name of a display column, so it must stay unchanged even when
    // the operator gives the column another caption.
    const char* defaultName;
    const char* item;
    // Only the starting limit of the edit; SetEnvironment replaces it when the column's contact
    // property has a positive Size. The region row has 0 because it is shown as a combo box, which
    // takes no length.
    int maxLength;
};
// The constructor copies the rows into Fields in this order. The pages have their own order: the
// details page, for instance, puts the region before the user fields.
constexpr FieldRow kFieldTable[] = {
    {"Title", "TITLE", 20},
    {"Initials", "INITIALS", 20},
    {"First Name", "FIRST_NAME", 20},
    {"Middle Name", "MIDDLE_NAME", 5},
    {"Last Name", "LAST_NAME", 30},
    {"Email", "EMAIL", 30},
    {"Address Line 1", "HOME_ADDRESS_LINE_1", 30},
    {"Address Line 2", "HOME_ADDRESS_LINE_2", 30},
    {"Address Line 3", "HOME_ADDRESS_LINE_3", 30},
    {"Address Line 4", "HOME_ADDRESS_LINE_4", 30},
    {"Post/Zip Code", "HOME_POSTCODE", 30},
    {"User Field 1", "USER_FIELD_1", 30},
    {"User Field 2", "USER_FIELD_2", 30},
    {"User Field 3", "USER_FIELD_3", 30},
    {"Job Title", "FULL_JOB_TITLE", 30},
    {"Company", "COMPANY_NAME", 50},
    {"Department", "DEPARTMENT", 50},
    {"Room Name", "ROOM_NAME", 30},
    {"Section", "COMPANY_SECTION", 30},
    {"Location", "LOCATION", 30},
    {"Cost Center", "COST_CENTER", 30},
    {"Region", "REGION_REF", 0},
};

// The table's row of an item; every item the pages lay out is in the table.
const FieldRow& fieldRow(std::string_view item) {
    // A linear search by text. A miss can only come from a page list and this table disagreeing,
    // so it throws instead of returning a null that the page builders would have to test.
    const FieldRow* row = std::find_if(std::begin(kFieldTable), std::end(kFieldTable),
                                       [item](const FieldRow& r) { return item == r.item; });
    if (row == std::end(kFieldTable))
        throw std::logic_error("no field row for " + std::string(item));
    return *row;
}

// Gives the built-in caption of a number type, which is also the key for finding its display
// column. Index 0 only pads the array so that types 1 to 7 index it directly; a type outside that
// range gives an empty text.
const char* numberDefaultName(int type) {
    static const char* const names[] = {"",           "Main Extension", "Home", "Mobile",
                                        "Business 1", "Business 2",     "Fax",  "Pager"};
    return type >= 1 && type <= 7 ? names[type] : "";
}

// The contact's item of a field (named fields and the address).
TContactItemDetails* contactItem(TContactDetails* contact, std::string_view itemName) {
    // A new contact has no details object yet, so null is an ordinary input here and gives a null
    // item.
    if (!contact)
        return nullptr;
    // Named fields are tried first and address lines second. The pointer returned leads into the
    // contact itself, so it is valid only as long as the contact is.
    for (int i = 0; i < kContactFieldCount; ++i)
        if (itemName == ContactFieldName(static_cast<ContactField>(i)))
            return &contact->Item(static_cast<ContactField>(i));
    for (int i = 0; i < kAddressFieldCount; ++i)
        if (itemName == AddressFieldName(static_cast<AddressField>(i)))
            return &contact->Address.Item(static_cast<AddressField>(i));
    return nullptr;
}

// Looks a property up in the shared list. Either a missing context or a missing list gives null,
// so callers test the result before reading its Size.
TContactProperty* propertyNamed(std::string_view name) {
    TConsoleContext* c = currentConsoleContext();
    return c && c->G_ContactPropertiesList ? c->G_ContactPropertiesList->FindProperty(name) : nullptr;
}

void moveBy(QWidget* w, int dx, int dy) {
    w->move(w->x() + dx, w->y() + dy);
}

// True for a descendant at any depth, but not for the group itself; a null group contains nothing.
bool inside(const QWidget* w, const QWidget* group) {
    return group && group->isAncestorOf(w);
}

// The application's key handling while the dialog runs: sees every key before its control.
class ApplicationKeyHook : public QObject {
public:
    explicit ApplicationKeyHook(std::function<void(const QKeyEvent&)> onKey, QObject* parent)
        : QObject(parent), onKey_(std::move(onKey)) {}

protected:
    // Key events also pass through the window object before they reach a widget, so objects that
    // are not widgets are skipped. An unaccepted key can still climb through several parents and
    // call onKey_ more than once, which is harmless while the callback only sets a flag.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && watched->isWidgetType())
            onKey_(*static_cast<QKeyEvent*>(e));
        return false; // never handled here
    }

private:
    std::function<void(const QKeyEvent&)> onKey_;
};

} // namespace

// Fields has to be filled before build runs, because addFieldRow finds its entry there and stores
// the label and edit in it.
TUpdateContactForm::TUpdateContactForm(ContactDialogHost& host, QWidget* parent)
    : QDialog(parent), host_(host) {
    for (const FieldRow& f : kFieldTable)
        Fields.push_back(Field{f.defaultName, f.item});
    build();
}

TUpdateContactForm::~TUpdateContactForm() {
    // The application's key handling goes back first; then no control reaches the dialog while
    // the controls go (the copies go with their lists).
    delete keyHook_;
    // The child controls are destroyed by the base class, after this class's own members are gone.
    // Cutting the connections and event filters here keeps a late signal or focus event from
    // running a handler on those dead members.
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
        child->removeEventFilter(this);
    }
    // onExit is a plain callback and not a signal, so the disconnect above does not reach it and
    // it is cleared by hand.
    for (int type = 1; type <= 7; ++type)
        Numbers[static_cast<size_t>(type)].Edit->onExit = nullptr;
    ConfirmedNumberRefs.clear();
}

// The console-wide switch for editing contacts. setReadOnlyState lets it override an item's own
// permission, while setupControls still opens the form for a new contact when it is off.
bool TUpdateContactForm::allowAmendments() {
    return consoleSettings().AllowContactAmendments;
}

bool TUpdateContactForm::HasConfirmedNumberRef(const std::string& numberRef) const {
    return std::find(ConfirmedNumberRefs.begin(), ConfirmedNumberRefs.end(), numberRef) !=
           ConfirmedNumberRefs.end();
}

// Removes the first match only; a reference that is not in the list is ignored.
void TUpdateContactForm::RemoveConfirmedNumberRef(const std::string& numberRef) {
    if (auto it = std::find(ConfirmedNumberRefs.begin(), ConfirmedNumberRefs.end(), numberRef);
        it != ConfirmedNumberRefs.end())
        ConfirmedNumberRefs.erase(it);
}

// Compares the text, not the pointer, so any equal name will do. The result points into Fields and
// is null for an unknown name; callers that pass a name from kFieldTable use it untested.
TUpdateContactForm::Field* TUpdateContactForm::FieldOf(const char* itemName) {
    for (Field& f : Fields)
        if (std::string_view(f.ItemName) == itemName)
            return &f;
    return nullptr;
}

// ---- building ----------------------------------------------------------------------------

void TUpdateContactForm::build() {
    // The sheets are created before the page builders run, since each builder parents its group
    // box to its sheet. The sizes set here are the ones for the default captions; SetEnvironment
    // adjusts them to the operator's captions.
    setObjectName("UpdateContactForm");
    setWindowTitle("Contact Details");
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setFixedSize(351, 478);

    PropertiesPageControl = new platform::ui::PageControl("PropertiesPageControl", this);
    PropertiesPageControl->setGeometry(5, 5, 340, 436);
    auto page = [this](QWidget*& sheet, const char* name, const char* caption) {
        sheet = new QWidget;
        PropertiesPageControl->addPage(sheet, name, caption);
    };
    page(ContactTabSheet, "ContactTabSheet", "Details");
    page(NumbersTabSheet, "NumbersTabSheet", "Contact Numbers");
    page(AlternateNumbersTabSheet, "AlternateNumbersTabSheet", "Alternate Numbers");
    page(CompanyTabSheet, "CompanyTabSheet", "Company");
    page(KeywordsTabSheet, "KeywordsTabSheet", "Keywords");
    page(InfoTabSheet, "InfoTabSheet", "Notes");
    buildDetailsPage();
    buildNumbersPage();
    buildAlternatesPage();
    buildCompanyPage();
    buildKeywordsPage();
    buildInfoPage();

    auto button = [this](const char* name, const char* caption, int left, int width) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(left, 449, width, 23);
        return b;
    };
    OKButton = button("OKButton", "&OK", 99, 75);
    OKButton->setDefault(true);
    CancelButton = button("CancelButton", "&Cancel", 179, 75);
    DeleteButton = button("DeleteButton", "&Delete", 259, 86);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    // Page switches made by SetEnvironment and refusal happen with loading_ set, so they do not
    // start the focus and default-button handling meant for the user's own switches.
    PropertiesPageControl->onChange = [this](int index) {
        if (!loading_)
            PropertiesPageControlChange(index);
    };
}

// Lays out one caption and its control, and stores them in the matching Field. Rows are 24 pixels
// apart from 16 down, so row 2 is at 16 + 48 = 64. Returns null for the region, which has no line
// edit.
QLineEdit* TUpdateContactForm::addFieldRow(QWidget* group, int row, const char* defaultName,
                                           const char* itemName, int width, int maxLength) {
    Field* field = FieldOf(itemName);
    const int top = 16 + 24 * row;
    field->Label = new QLabel(QString(defaultName) + ":", group);
    field->Label->setGeometry(8, top + 3, 87, 16);
    // The region is chosen from a list. Its Field gets a label but no Edit, and loadContact uses
    // that missing Edit to tell that the value belongs in the combo box.
    if (std::string_view(itemName) == "REGION_REF") {
        RegionComboBox = new QComboBox(group);
        RegionComboBox->setObjectName("RegionComboBox");
        RegionComboBox->setGeometry(96, top, width, 21);
        connect(RegionComboBox, &QComboBox::currentIndexChanged, this,
                [this] { ContactEditChange(RegionComboBox); });
        return nullptr;
    }
    auto* edit = new QLineEdit(group);
    edit->setGeometry(96, top, width, 21);
    edit->setMaxLength(maxLength);
    field->Edit = edit;
    // Fires for setText as well as for typing, so filling the form counts as a change until
    // SetEnvironment clears the flags.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { ContactEditChange(edit); });
    return edit;
}

// Builds the personal fields in screen order. A field's position in the order array is its row,
// and the three side buttons depend on those positions.
void TUpdateContactForm::buildDetailsPage() {
    ContactDetailsGroupBox = new QGroupBox(" Contact Details ", ContactTabSheet);
    ContactDetailsGroupBox->setGeometry(8, 0, 313, 404);
    auto* g = ContactDetailsGroupBox;
    const char* order[] = {"TITLE",
                           "INITIALS",
                           "FIRST_NAME",
                           "MIDDLE_NAME",
                           "LAST_NAME",
                           "EMAIL",
                           "HOME_ADDRESS_LINE_1",
                           "HOME_ADDRESS_LINE_2",
                           "HOME_ADDRESS_LINE_3",
                           "HOME_ADDRESS_LINE_4",
                           "HOME_POSTCODE",
                           "REGION_REF",
                           "USER_FIELD_1",
                           "USER_FIELD_2",
                           "USER_FIELD_3"};
    int row = 0;
    for (const char* item : order) {
        const FieldRow& field = fieldRow(item);
        // These three rows leave room for a button on the right: an edit of 172 ends at 96 + 172 =
        // 268, just before the button at 272. The others, at 205, end at 301, level with the right
        // edge of the buttons.
        const bool narrow = std::string_view(item) == "FIRST_NAME" || std::string_view(item) == "LAST_NAME" ||
                            std::string_view(item) == "EMAIL";
        QLineEdit* edit = addFieldRow(g, row++, field.defaultName, item, narrow ? 172 : 205, field.maxLength);
        if (edit)
            edit->setObjectName(QString::fromStdString(std::string(item)));
    }
    FieldOf("TITLE")->Edit->setObjectName("TitleEdit");
    FieldOf("FIRST_NAME")->Edit->setObjectName("FirstNameEdit");
    FieldOf("LAST_NAME")->Edit->setObjectName("LastNameEdit");
    FieldOf("EMAIL")->Edit->setObjectName("EMailEdit");
    // The line passed in must be the row of the field the button serves: 2 for FIRST_NAME, 4 for
    // LAST_NAME and 5 for EMAIL. Moving an entry in the order array means changing these numbers
    // too.
    auto sideButton = [g](const char* name, const char* hint, int line) {
        auto* b = new QToolButton(g);
        b->setObjectName(name);
        b->setText("...");
        b->setToolTip(hint);
        b->setGeometry(272, 16 + 24 * line, 29, 21);
        return b;
    };
    AlternateFirstNameButton = sideButton("AlternateFirstNameButton", "Alternate First Names", 2);
    AlternateLastNameButton = sideButton("AlternateLastNameButton", "Alternate Last Names", 4);
    SendEMailBitBtn = sideButton("SendEMailBitBtn", "Send Email", 5);
    SendEMailBitBtn->setText("@");
    connect(AlternateFirstNameButton, &QToolButton::clicked, this,
            [this] { AlternatesButtonClick(AlternateFirstNameButton); });
    connect(AlternateLastNameButton, &QToolButton::clicked, this,
            [this] { AlternatesButtonClick(AlternateLastNameButton); });
    connect(SendEMailBitBtn, &QToolButton::clicked, this, [this] { SendEMailBitBtnClick(); });
}

// Builds one row for each number type, top down, and stores it in Numbers under the type, not
// under the row.
void TUpdateContactForm::buildNumbersPage() {
    ContactNumbersGroupBox = new QGroupBox(" Contact Numbers ", NumbersTabSheet);
    ContactNumbersGroupBox->setGeometry(8, 0, 313, 188);
    auto* g = ContactNumbersGroupBox;
    int row = 0;
    for (int type : kNumberTypesByRow) {
        NumberRow& n = Numbers[static_cast<size_t>(type)];
        n.DefaultName = numberDefaultName(type);
        const int top = 16 + 24 * row++;
        n.Label = new QLabel(QString(n.DefaultName) + ":", g);
        n.Label->setGeometry(8, top + 3, 87, 16);
        // Object names may not carry the caption's blanks, so "Business 1" becomes
        // "Business1FilterAlignEdit". Type 1 gets a name of its own in place of the one built from
        // "Main Extension".
        std::string name = std::string(n.DefaultName) + "FilterAlignEdit";
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        if (type == 1)
            name = "ExtensionFilterAlignEdit";
        n.Edit = new TFilterAlignEdit(name, g);
        // The extension field is shorter because the BLF box shares its row: it ends at 96 + 153 =
        // 249 and the box starts at 256.
        n.Edit->setGeometry(96, top, type == 1 ? 153 : 205, 21);
        n.Edit->setMaxLength(40);
        // The filter reports focus coming in, which leads to ControlEnter; focus going out comes
        // through onExit below. Together they keep the Use Number button in step with the field in
        // use.
        n.Edit->installEventFilter(this);
        TFilterAlignEdit* edit = n.Edit;
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { NumberEditChange(edit); });
        edit->onExit = [this, edit] { ControlExit(edit); };
    }
    IntBLFCheckBox = new QCheckBox("BLF", g);
    IntBLFCheckBox->setObjectName("IntBLFCheckBox");
    IntBLFCheckBox->setGeometry(256, 16, 50, 21);
    connect(IntBLFCheckBox, &QCheckBox::clicked, this, [this] { BLFCheckBoxClick(); });
    UseNumberButton = new QPushButton("&Use Number", NumbersTabSheet);
    UseNumberButton->setObjectName("UseNumberButton");
    UseNumberButton->setGeometry(8, 196, 90, 25);
    connect(UseNumberButton, &QPushButton::clicked, this, [this] { UseNumberButtonClick(); });
}

// Builds the two lists and connects both sets of buttons to shared handlers, which receive the
// clicked button and so can tell the assistant from the alternates.
void TUpdateContactForm::buildAlternatesPage() {
    auto list = [this](QGroupBox* g, const char* name, int w, int h) {
        auto* v = new QTreeWidget(g);
        v->setObjectName(name);
        v->setGeometry(11, 16, w, h);
        v->setRootIsDecorated(false);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->header()->setStretchLastSection(false);
        v->installEventFilter(this);
        connect(v, &QTreeWidget::itemClicked, this, [this, v] {
            // The selection the handlers work with is the one in the row list, not the view's own,
            // so it is copied over before the click handler reads it.
            rowsOf(v).Selected = v->indexOfTopLevelItem(v->currentItem());
            AlternatesListViewClick(v);
        });
        return v;
    };
    auto button = [](QGroupBox* g, const char* name, const char* caption, int left, int top) {
        auto* b = new QPushButton(caption, g);
        b->setObjectName(name);
        b->setGeometry(left, top, 75, 23);
        return b;
    };
    AssistantGroupBox = new QGroupBox(" Assistant ", AlternateNumbersTabSheet);
    AssistantGroupBox->setGeometry(8, 0, 313, 137);
    AssistantListView = list(AssistantGroupBox, "AssistantListView", 286, 80);
    AssistantAddButton = button(AssistantGroupBox, "AssistantAddButton", "Add", 11, 103);
    AssistantReplaceButton = button(AssistantGroupBox, "AssistantReplaceButton", "Replace", 91, 103);
    AssistantDeleteButton = button(AssistantGroupBox, "AssistantDeleteButton", "Delete", 171, 103);

    AlternatesGroupBox = new QGroupBox(" Alternate ", AlternateNumbersTabSheet);
    AlternatesGroupBox->setGeometry(8, 144, 313, 201);
    AlternatesListView = list(AlternatesGroupBox, "AlternatesListView", 270, 147);
    AltMoveUpSpeedButton = new QToolButton(AlternatesGroupBox);
    AltMoveUpSpeedButton->setObjectName("AltMoveUpSpeedButton");
    AltMoveUpSpeedButton->setArrowType(Qt::UpArrow);
    AltMoveUpSpeedButton->setGeometry(286, 71, 20, 20);
    AltMoveDownSpeedButton = new QToolButton(AlternatesGroupBox);
    AltMoveDownSpeedButton->setObjectName("AltMoveDownSpeedButton");
    AltMoveDownSpeedButton->setArrowType(Qt::DownArrow);
    AltMoveDownSpeedButton->setGeometry(286, 95, 20, 20);
    AlternateAddButton = button(AlternatesGroupBox, "AlternateAddButton", "Add", 11, 168);
    AlternateReplaceButton = button(AlternatesGroupBox, "AlternateReplaceButton", "Replace", 91, 168);
    AlternateDeleteButton = button(AlternatesGroupBox, "AlternateDeleteButton", "Delete", 171, 168);
    // Rows are dragged within the alternates list only; the dialog moves them itself.
    AlternatesListView->setDragEnabled(true);
    AlternatesListView->setDragDropMode(QAbstractItemView::DragDrop);
    AlternatesListView->setDefaultDropAction(Qt::MoveAction);
    AlternatesListView->viewport()->setAcceptDrops(true);
    // Drag and drop events go to the viewport of a view and not to the view, while key events go
    // to the view. That is why the alternates list needs a filter on both.
    AlternatesListView->viewport()->installEventFilter(this);

    for (QPushButton* b :
         {AssistantAddButton, AssistantReplaceButton, AlternateAddButton, AlternateReplaceButton})
        connect(b, &QPushButton::clicked, this, [this, b] { AlternateAddReplaceButtonClick(b); });
    for (QPushButton* b : {AssistantDeleteButton, AlternateDeleteButton})
        connect(b, &QPushButton::clicked, this, [this, b] { AlternateDeleteButtonClick(b); });
    for (QToolButton* b : {AltMoveUpSpeedButton, AltMoveDownSpeedButton})
        connect(b, &QToolButton::clicked, this, [this, b] { AltMoveSpeedButtonClick(b); });
    // The row lists hold the data and the trees only show it. Code that changes rows goes through
    // this callback to be seen, and should not edit tree items directly.
    AssistantRows.Changed = [this] { showRows(AssistantListView, AssistantRows); };
    AlternateRowsList.Changed = [this] { showRows(AlternatesListView, AlternateRowsList); };
}

// Builds the company fields in the same way as the details page. DEPARTMENT is row 2 and gets the
// short edit, which is also where the 2 in the button's position comes from.
void TUpdateContactForm::buildCompanyPage() {
    CompanyDetailsGroupBox = new QGroupBox(" Company Details ", CompanyTabSheet);
    CompanyDetailsGroupBox->setGeometry(8, 0, 313, 188);
    int row = 0;
    for (const char* item : {"FULL_JOB_TITLE", "COMPANY_NAME", "DEPARTMENT", "ROOM_NAME", "COMPANY_SECTION",
                             "LOCATION", "COST_CENTER"}) {
        const FieldRow& field = fieldRow(item);
        QLineEdit* edit = addFieldRow(CompanyDetailsGroupBox, row++, field.defaultName, item,
                                      std::string_view(item) == "DEPARTMENT" ? 172 : 205, field.maxLength);
        // The result needs no null test because REGION_REF, the one item without a line edit, is
        // not in this list.
        edit->setObjectName(item);
    }
    AlternateDepartmentsButton = new QToolButton(CompanyDetailsGroupBox);
    AlternateDepartmentsButton->setObjectName("AlternateDepartmentsButton");
    AlternateDepartmentsButton->setText("...");
    AlternateDepartmentsButton->setToolTip("Alternate Departments");
    AlternateDepartmentsButton->setGeometry(272, 16 + 24 * 2, 29, 21);
    connect(AlternateDepartmentsButton, &QToolButton::clicked, this,
            [this] { AlternatesButtonClick(AlternateDepartmentsButton); });
}

// Builds the keyword list with its edit and buttons. The list reports clicks by signal and key
// releases through the event filter, so that moving with the arrow keys is noticed as well.
void TUpdateContactForm::buildKeywordsPage() {
    KeywordDetailsGroupBox = new QGroupBox(" Keyword Details ", KeywordsTabSheet);
    KeywordDetailsGroupBox->setGeometry(8, 0, 257, 361);
    KeywordsListBox = new QListWidget(KeywordDetailsGroupBox);
    KeywordsListBox->setObjectName("KeywordsListBox");
    KeywordsListBox->setGeometry(11, 16, 235, 273);
    KeywordsListBox->installEventFilter(this);
    connect(KeywordsListBox, &QListWidget::itemClicked, this, [this] { KeywordsListBoxClick(); });
    KeywordEdit = new QLineEdit(KeywordDetailsGroupBox);
    KeywordEdit->setObjectName("KeywordEdit");
    KeywordEdit->setGeometry(11, 296, 235, 21);
    connect(KeywordEdit, &QLineEdit::textChanged, this, [this] { KeywordEditChange(); });
    auto button = [this](const char* name, const char* caption, int left) {
        auto* b = new QPushButton(caption, KeywordDetailsGroupBox);
        b->setObjectName(name);
        b->setGeometry(left, 325, 75, 25);
        return b;
    };
    KeywordAddButton = button("KeywordAddButton", "Add", 11);
    KeywordReplaceButton = button("KeywordReplaceButton", "Replace", 91);
    KeywordDeleteButton = button("KeywordDeleteButton", "Delete", 171);
    connect(KeywordAddButton, &QPushButton::clicked, this, [this] { KeywordAddButtonClick(); });
    connect(KeywordReplaceButton, &QPushButton::clicked, this, [this] { KeywordReplaceButtonClick(); });
    connect(KeywordDeleteButton, &QPushButton::clicked, this, [this] { KeywordDeleteButtonClick(); });
}

// Builds the two notes boxes from one pattern. Each memo starts at 32 and is 40 shorter than its
// box, which leaves 8 pixels below it: a box of 220 holds a memo of 180.
void TUpdateContactForm::buildInfoPage() {
    auto group = [this](QGroupBox*& box, QPlainTextEdit*& memo, const char* caption, const char* name,
                        int top, int height) {
        box = new QGroupBox(caption, InfoTabSheet);
        box->setGeometry(8, top, 313, height);
        memo = new QPlainTextEdit(box);
        memo->setObjectName(name);
        memo->setGeometry(11, 32, 291, height - 40);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->installEventFilter(this);
        // A plain text edit has no length limit of its own, so the limit travels as a dynamic
        // property. The change handler reads it anew each time, which lets loadContact alter it
        // later.
        memo->setProperty("maxLength", 255);
        auto* hint = new QLabel("Press Ctrl+Enter for a new line.", box);
        QFont bold = hint->font();
        bold.setBold(true);
        hint->setFont(bold);
        hint->setGeometry(11, 15, 291, 16);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            // The memo's length limit (its information type's size).
            const int limit = memo->property("maxLength").toInt();
            // With a limit of 255, pasting up to 300 characters keeps the first 255 and puts the
            // caret at their end. Replacing the text also clears the undo history.
            if (limit > 0 && memo->toPlainText().size() > limit) {
                QTextCursor cursor = memo->textCursor();
                memo->setPlainText(memo->toPlainText().left(limit));
                cursor.setPosition(limit);
                memo->setTextCursor(cursor);
                // setPlainText has already run this handler again with the shortened text, and
                // that inner run called MemoChanged, so the outer one stops here.
                return;
            }
            MemoChanged();
        });
    };
    group(InformationGroupBox, InformationMemo, " Contact Information ", "InformationMemo", 0, 220);
    group(AbsentMessageGroupBox, AbsentMessageMemo, " Contact Absent Message ", "AbsentMessageMemo", 228,
          170);
}

// ---- filling -------------------------------------------------------------------------------

std::string TUpdateContactForm::columnDisplayName(const TDisplayColumn* column, const char* fallback) const {
    return column ? column->DisplayName : std::string(fallback);
}

// Looks for a field's property from the most specific source to the least: the operator's column,
// then the loaded item, then the list entry under the item's name. The result is null when all
// three fail.
TContactProperty* TUpdateContactForm::fieldProperty(const Field& field) const {
    if (field.Column && !field.Column->FieldName.empty())
        if (TContactProperty* p = propertyNamed(field.Column->FieldName))
            return p;
    if (field.Item && field.Item->Property)
        return field.Item->Property;
    return propertyNamed(field.ItemName);
}

// Prepares the dialog for one contact. A null contact means a new one, and only then are number
// and blf used. An error is logged and not passed on, and the closing steps still run, so the form
// ends in a usable state with no change recorded.
void TUpdateContactForm::SetEnvironment(TContactDetails* contact, int contactType, const std::string& number,
                                        bool blf) {
    loading_ = true;
    try {
        ConfirmedNumberRefs.clear();
        NewContactRef.clear();
        // The arrow keys on the tabs keep the focus there (see PropertiesPageControlChange).
        delete keyHook_;
        auto* hook = new ApplicationKeyHook(
            [this](const QKeyEvent& k) {
                const int key = k.key();
                QWidget* focus = QApplication::focusWidget();
                // Only an arrow key pressed while the tabs have the focus counts. The same key
                // inside an edit or a list moves a caret or a row and must leave the flag alone.
                if ((key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right ||
                     key == Qt::Key_Down) &&
                    focus && (focus == PropertiesPageControl || focus == PropertiesPageControl->tabBar()))
                    PageChangedByArrowKey = true;
            },
            this);
        qApp->installEventFilter(hook);
        keyHook_ = hook;

        PageChangedByArrowKey = false;
        LastNumberEdit = nullptr;
        SelectedNumber.clear();
        CreatedContactRef.clear();
        ContactType = contactType;
        NumberSlots.fill(nullptr);
        Contact = contact;
        IsNewContact = contact == nullptr;
        PropertiesPageControl->setCurrentWidget(ContactTabSheet);
        InfoRef.clear();

        // The columns must be in place before loadContact draws rows into them.
        rebuildListColumns();

        // Captions from the operator's column names, and the width they need beyond the defaults.
        TConsoleContext& c = consoleContext();
        const QFontMetrics metrics(font());
        int widestDisplay = 0, widestDefault = 0;
        // Tracks the widest caption in use and the widest default one, measured only for columns
        // that were found. Both include the colon, as the labels do.
        auto measure = [&](const std::string& display, const char* defaultName) {
            widestDisplay = std::max(widestDisplay, metrics.horizontalAdvance(toQt(display + ":")));
            widestDefault = std::max(widestDefault, metrics.horizontalAdvance(QString(defaultName) + ":"));
        };
        if (c.G_DisplayNamesList) {
            for (int i = 0; i < c.G_DisplayNamesList->Count(); ++i) {
                TDisplayColumn* column = c.G_DisplayNamesList->Items(i);
                // The keyword column has no caption on the form, so only its length limit is used.
                // For an existing contact loadContact sets that limit again.
                if (column->Name == "Keyword") {
                    if (TContactProperty* p = propertyNamed(column->FieldName); p && p->Size > 0)
                        KeywordEdit->setMaxLength(p->Size);
                    continue;
                }
                for (Field& f : Fields) {
                    if (column->Name != f.DefaultName)
                        continue;
                    // Every row of the field table is laid out on the details or the company page,
                    // so each Field has a label. Only Edit can be null, for the region.
                    f.Label->setText(toQt(column->DisplayName + ":"));
                    f.Column = column;
                    if (f.Edit)
                        if (TContactProperty* p = propertyNamed(column->FieldName); p && p->Size > 0)
                            f.Edit->setMaxLength(p->Size);
                    measure(column->DisplayName, f.DefaultName);
                }
            }
        }
        if (c.G_DisplayNoNamesList) {
            for (int i = 0; i < c.G_DisplayNoNamesList->Count(); ++i) {
                TDisplayColumn* column = c.G_DisplayNoNamesList->Items(i);
                for (int type = 1; type <= 7; ++type) {
                    NumberRow& n = Numbers[static_cast<size_t>(type)];
                    if (column->Name != n.DefaultName)
                        continue;
                    n.Label->setText(toQt(column->DisplayName + ":"));
                    n.Column = column;
                    measure(column->DisplayName, n.DefaultName);
                }
                if (column->Name == "Assistant") {
                    AssistantGroupBox->setTitle(toQt(" " + column->DisplayName + " "));
                    AssistantColumn = column;
                } else if (column->Name == "Alternate") {
                    AlternatesGroupBox->setTitle(toQt(" " + column->DisplayName + " "));
                    AlternatesColumn = column;
                }
            }
        }
        // If the widest default caption takes 80 pixels and the operator's widest takes 93, delta
        // is 13: labels grow from 87 to 100, edits move from 96 to 109, and the groups and the
        // dialog grow by 13. With shorter names delta is negative and everything closes up.
        const int delta = widestDisplay - widestDefault;
        auto widen = [delta](QWidget* w) { w->resize(w->width() + delta, w->height()); };
        for (QWidget* w : std::initializer_list<QWidget*>{PropertiesPageControl, ContactDetailsGroupBox,
                                                          ContactNumbersGroupBox, CompanyDetailsGroupBox,
                                                          InformationGroupBox, AbsentMessageGroupBox,
                                                          InformationMemo, AbsentMessageMemo})
            widen(w);
        setFixedSize(width() + delta, height());
        for (Field& f : Fields)
            f.Label->resize(f.Label->width() + delta, f.Label->height());
        for (int type = 1; type <= 7; ++type)
            Numbers[static_cast<size_t>(type)].Label->resize(
                Numbers[static_cast<size_t>(type)].Label->width() + delta,
                Numbers[static_cast<size_t>(type)].Label->height());
        // Clears the controls, so it has to come before any value is put in. It also moves edits
        // and buttons by delta to make room for the wider labels.
        setupControls(this, delta);

        // Taken after setupControls has moved the buttons. setupFormPositions computes from these
        // stored places, so running it again does not shift the buttons further.
        okLeft_ = OKButton->x();
        cancelLeft_ = CancelButton->x();
        deleteLeft_ = DeleteButton->x();
        FieldOf("TITLE")->Edit->setFocus();
        DeleteButton->setEnabled(false);
        setKeywordButtons(false);
        UseNumberButton->setEnabled(false);
        SendEMailBitBtn->setEnabled(!platform::trim(fromQt(FieldOf("EMAIL")->Edit->text())).empty());

        // Clearing an edit that is already empty sends no signal, so the handler is called
        // directly to bring the Use Number button and the BLF box into line with the empty
        // extension.
        NumberEditChange(Numbers[1].Edit);
        positionNumberControls();

        // Regions, sorted by name, "None" first.
        RegionComboBox->clear();
        std::vector<TPageLocation*> regions;
        // "None" is left out here because it is added by hand below, ahead of the sorted names;
        // otherwise it would appear twice.
        if (c.G_RegionList)
            for (int i = 0; i < c.G_RegionList->Count(); ++i)
                if (c.G_RegionList->At(i)->RegionName != "None")
                    regions.push_back(c.G_RegionList->At(i));
        std::stable_sort(regions.begin(), regions.end(), [](const TPageLocation* a, const TPageLocation* b) {
            return AnsiCompareText(a->RegionName, b->RegionName) < 0;
        });
        // Each entry carries its region as a bare pointer, and the first one carries null. Index 0
        // therefore always means no region, which loadContact relies on.
        RegionComboBox->addItem(toQt(strNONE_TEXT.empty() ? std::string("None") : strNONE_TEXT),
                                QVariant::fromValue<void*>(nullptr));
        for (TPageLocation* region : regions)
            RegionComboBox->addItem(toQt(region->RegionName), QVariant::fromValue<void*>(region));
        RegionComboBox->setCurrentIndex(0);

        if (IsNewContact) {
            // An internal contact takes the number as its extension together with the BLF state.
            // Any other type takes it as "Business 1", and blf is not used.
            if (ContactType == 1) {
                Numbers[1].Edit->setText(toQt(number));
                IntBLFCheckBox->setChecked(blf);
            } else {
                Numbers[4].Edit->setText(toQt(number));
            }
        } else {
            loadContact();
        }
    } catch (const std::exception& e) {
        EXCEPTION(std::string(kLabel) + "SetEnvironment", e.what());
    }
    // Always: positions, list buttons, and no change counted from loading.
    try {
        setupFormPositions();
        // These follow loadContact because setReadOnlyState switches all buttons inside the two
        // groups on or off alike, whatever is selected in the lists.
        AlternatesListViewClick(AssistantListView);
        AlternatesListViewClick(AlternatesListView);
    } catch (const std::exception& e) {
        EXCEPTION(std::string(kLabel) + "SetEnvironment", e.what());
    }
    // The change handlers do not look at loading_, so every value set above has marked the form as
    // changed. Clearing the flags any earlier would make an untouched contact look edited.
    DetailsChanged = NumbersChanged = InfoChanged = BLFChanged = Modified = false;
    loading_ = false;
}

// Copies an existing contact into the cleared controls and applies its permissions. It needs
// Contact to be set, and each Field keeps a pointer to its item in that contact. Fields without an
// item keep their cleared control.
void TUpdateContactForm::loadContact() {
    for (Field& f : Fields) {
        f.Item = contactItem(Contact, f.ItemName);
        if (!f.Item)
            continue;
        if (f.Edit) {
            f.Edit->setText(toQt(f.Item->Value));
            setReadOnlyState(f.Label, f.Item->IsReadOnly());
            setReadOnlyState(f.Edit, f.Item->IsReadOnly());
        } else {
            // The search starts at 1 because entry 0 is "None". A reference that matches no
            // region, such as one that has left the list, falls back to entry 0.
            int index = -1;
            for (int i = 1; i < RegionComboBox->count(); ++i) {
                auto* region = static_cast<TPageLocation*>(RegionComboBox->itemData(i).value<void*>());
                if (region && region->RegionRef == f.Item->Value) {
                    index = i;
                    break;
                }
            }
            RegionComboBox->setCurrentIndex(index < 0 ? 0 : index);
            setReadOnlyState(f.Label, f.Item->IsReadOnly());
            setReadOnlyState(RegionComboBox, f.Item->IsReadOnly());
        }
    }
    TContactProperty* keyword = propertyNamed("KEYWORD");
    // 50 is the limit when the property is missing or has no size.
    KeywordEdit->setMaxLength(keyword && keyword->Size > 0 ? keyword->Size : 50);
    loadKeywordsAndAlternates();
    setReadOnlyState(KeywordDetailsGroupBox, Contact->Keywords.IsReadOnly());

    // Notes.
    TContactInfoList* info = &Contact->InfoList();
    // A missing type or a size of zero gives 255, the limit the memos were built with.
    const int notesSize = info && info->NotesType && info->NotesType->Size > 0 ? info->NotesType->Size : 255;
    const int absentSize = info && info->AbsentMessageType && info->AbsentMessageType->Size > 0
                               ? info->AbsentMessageType->Size
                               : 255;
    // The limits must be set before the texts. With the old limit of 255 still in force, a stored
    // note of 400 characters would be cut by the change handler as it was loaded.
    InformationMemo->setProperty("maxLength", notesSize);
    AbsentMessageMemo->setProperty("maxLength", absentSize);
    // Only the first entry is shown, its two texts going to the two memos. Its reference is kept
    // in InfoRef, which stays empty when the contact has no entry.
    if (info && info->Count() > 0) {
        InformationMemo->setPlainText(toQt(info->At(0)->FirstText));
        AbsentMessageMemo->setPlainText(toQt(info->At(0)->SecondText));
        InfoRef = info->At(0)->InfoRef;
    }
    setReadOnlyState(InformationMemo, info && info->IsNotesReadOnly());
    setReadOnlyState(AbsentMessageMemo, info && info->IsAbsentMessageReadOnly());

    // Numbers.
    for (int i = 0; i < Contact->Phones.Count(); ++i) {
        TPhoneDetails* phone = Contact->Phones.At(i);
        // Other types have no row on the page and would index outside Numbers and NumberSlots. If
        // two phones share a type, the later one takes both the slot and the text.
        if (phone->Type < 1 || phone->Type > 7)
            continue;
        NumberSlots[static_cast<size_t>(phone->Type)] = phone;
        Numbers[static_cast<size_t>(phone->Type)].Edit->setText(toQt(phone->NumberText));
        if (phone->Type == 1)
            IntBLFCheckBox->setChecked(phone->HasBLFGroup());
    }
    // Runs over the types and not over the phones, so that a type without a number still gets its
    // permission.
    for (int type = 1; type <= 7; ++type) {
        const bool ro = Contact->Phones.IsTypeReadOnly(type);
        setReadOnlyState(Numbers[static_cast<size_t>(type)].Label, ro);
        setReadOnlyState(Numbers[static_cast<size_t>(type)].Edit, ro);
        if (type == 1)
            setReadOnlyState(IntBLFCheckBox, ro);
    }

    // The assistant and the alternates.
    AssistantRows.Rows.clear();
    // The raw pointer is borrowed; the contact stays the owner of the item.
    AssistantRows.Item = Contact->Assistant->Item.get();
    if (Contact->Assistant.LinkedContact()) {
        // The list works on a copy of the link, so changes to the row do not touch the contact's
        // own link.
        auto copy = CopyLink(*Contact->Assistant, Contact, AlternateKind::Assistant);
        // The cells are read before the copy is moved. Doing both in the Append call would leave
        // the order of evaluation open and could read an emptied pointer.
        std::vector<std::string> cells = AssistantRows.CellsOf(*copy);
        AssistantRows.Append(std::move(copy), std::move(cells));
        AssistantRows.Selected = 0;
    }
    AssistantRows.NotifyChanged();
    setReadOnlyState(AssistantGroupBox, Contact->Assistant->IsReadOnly());
    AlternateRowsList.Rows.clear();
    AlternateRowsList.Item = Contact->Alternates.Item.get();
    for (int i = 0; i < Contact->Alternates.Count(); ++i) {
        const TAlternateContactDetails* link = Contact->Alternates.At(i);
        // Links without a linked contact are left out, so a row's index is not necessarily its
        // index in Contact->Alternates.
        if (!link || !link->LinkedContact)
            continue;
        auto copy = CopyLink(*link, Contact, AlternateKind::Alternate);
        std::vector<std::string> cells = AlternateRowsList.CellsOf(*copy);
        AlternateRowsList.Append(std::move(copy), std::move(cells));
    }
    // The first row is selected when there is one; -1 stands for no selection.
    AlternateRowsList.Selected = AlternateRowsList.Count() > 0 ? 0 : -1;
    AlternateRowsList.NotifyChanged();
    setReadOnlyState(AlternatesGroupBox, Contact->Alternates.IsReadOnly());
}

// Gives both lists the same columns, namely the configured ones without the phone type. Only
// pointers are stored, so the settings' columns must outlive the row lists' use of them.
void TUpdateContactForm::rebuildListColumns() {
    std::vector<TDisplayColumn*> columns;
    const TRegistryObject& settings = consoleSettings();
    const std::string type = strPHONE_TYPE_TEXT.empty() ? std::string("Type") : strPHONE_TYPE_TEXT;
    for (int i = 0; i < settings.AlternateNumbersColumns.Count(); ++i) {
        TDisplayColumn* column = settings.AlternateNumbersColumns.Items(i);
        if (column->Name != type)
            columns.push_back(column);
    }
    AssistantRows.Columns = columns;
    AlternateRowsList.Columns = columns;
    for (QTreeWidget* view : {AssistantListView, AlternatesListView}) {
        view->clear();
        view->setColumnCount(static_cast<int>(columns.size()));
        QStringList captions;
        for (const TDisplayColumn* column : columns)
            captions << toQt(column->DisplayName);
        view->setHeaderLabels(captions);
        const QFontMetrics metrics(view->font());
        // A width starts at the caption plus 12 pixels. showRows may widen the column afterwards
        // but never narrows it.
        for (int i = 0; i < static_cast<int>(columns.size()); ++i)
            view->setColumnWidth(i, metrics.horizontalAdvance(captions[i]) + 12);
    }
}

// Redraws a view from its rows. Clearing loses the view's current item, so it is set again from
// rows.Selected. That does not raise itemClicked, so the redraw cannot start the click handler.
void TUpdateContactForm::showRows(QTreeWidget* view, const AlternateRows& rows) {
    view->clear();
    const QFontMetrics metrics(view->font());
    for (const AlternateRow& row : rows.Rows) {
        auto* item = new QTreeWidgetItem(view);
        for (int i = 0; i < static_cast<int>(row.Cells.size()); ++i) {
            item->setText(i, toQt(row.Cells[static_cast<size_t>(i)]));
            const int needed = metrics.horizontalAdvance(item->text(i)) + 8;
            // Columns only grow: a cell needing 90 pixels widens a column of 60, and a later
            // shorter text leaves it at 90.
            if (view->columnWidth(i) < needed)
                view->setColumnWidth(i, needed);
        }
    }
    if (rows.HasSelection())
        view->setCurrentItem(view->topLevelItem(rows.Selected));
}

// ---- controls ------------------------------------------------------------------------------

void TUpdateContactForm::setupControls(QWidget* parent, int delta) {
    // Empties the controls under parent and sets whether they can be edited. A new contact is
    // always editable, even where amendments are switched off, since otherwise nothing could be
    // entered.
    const bool editable = allowAmendments() || IsNewContact;
    const std::string& numberType = consoleSettings().ContactNumberType;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QTabBar*>(w))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setEnabled(editable);
        } else if (auto* number = dynamic_cast<TFilterAlignEdit*>(w)) {
            number->clear();
            number->setModified(false);
            number->setValidChars(numberType == "Numeric" ? kNumericChars : "[]");
            number->setReadOnly(!editable);
            SetEditableLook(number, editable);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->clear();
            edit->setModified(false);
            edit->setReadOnly(!editable);
            SetEditableLook(edit, editable);
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            list->clear();
            list->setEnabled(editable);
            SetEditableLook(list, editable);
        } else if (auto* view = qobject_cast<QTreeWidget*>(w)) {
            // Removes the rows only; the headers set by rebuildListColumns stay.
            view->clear();
            view->setEnabled(editable);
            SetEditableLook(view, editable);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            // Only the text is cleared here. Whether a memo can be edited is decided by
            // loadContact.
            memo->clear();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->setCurrentIndex(-1);
            combo->setEnabled(editable);
            SetEditableLook(combo, editable);
        } else if (!qobject_cast<QAbstractButton*>(w)) {
            // What is left are containers, so the walk goes one level down. It passes 0 because
            // the outermost call moves all descendants itself; passing delta on would move nested
            // controls several times.
            setupControls(w, 0);
        }
    }
    if (delta == 0)
        return;
    for (QWidget* w : parent->findChildren<QWidget*>()) {
        const bool moves =
            qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w);
        // The keyword, assistant and alternates groups are not widened, so their controls stay in
        // place, and so does the Use Number button at the left edge of its page. The buttons
        // inside a tab bar and the parts of a combo box are placed by their owners.
        if (!moves || w == UseNumberButton || qobject_cast<QTabBar*>(w->parentWidget()) ||
            inside(w, KeywordDetailsGroupBox) || inside(w, AssistantGroupBox) ||
            inside(w, AlternatesGroupBox) || qobject_cast<QComboBox*>(w->parentWidget()) || w == KeywordEdit)
            continue;
        moveBy(w, delta, 0);
    }
}

// Applies a permission to a control, or to everything in a container. Amendments being off makes
// the result read-only whatever the caller passes; the reverse is not possible.
void TUpdateContactForm::setReadOnlyState(QWidget* control, bool readOnly) {
    readOnly = readOnly || !allowAmendments();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setModified(false);
        edit->setReadOnly(readOnly);
        SetEditableLook(edit, !readOnly);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->setReadOnly(readOnly);
        SetEditableLook(memo, !readOnly);
    } else if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control)) {
        // Buttons and labels have no read-only mode, so they are disabled instead.
        control->setEnabled(!readOnly);
    } else if (qobject_cast<QTreeWidget*>(control) || qobject_cast<QComboBox*>(control) ||
               qobject_cast<QListWidget*>(control)) {
        control->setEnabled(!readOnly);
        SetEditableLook(control, !readOnly);
    } else {
        // A container itself stays enabled and only its contents change. Disabling the group box
        // would also take away scrolling and copying in the controls that are merely read-only.
        for (QWidget* w : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            setReadOnlyState(w, readOnly);
    }
}

// Shows the extension row for contact type 1 and hides it for other types, closing the gap. Hiding
// it moves the other rows up by 40 - 16 = 24, shrinks the group from 188 to 164 and lifts the Use
// Number button from 196 to 172.
void TUpdateContactForm::positionNumberControls() {
    NumberRow& ext = Numbers[1];
    const int pitch = Numbers[4].Edit->y() - ext.Edit->y();
    int sign = 0;
    // isHidden tells whether the control itself was hidden. isVisible would be false for every
    // control until the dialog is on screen and could not be used here.
    if (ContactType == 1 && ext.Edit->isHidden()) {
        ext.Edit->show();
        ext.Label->show();
        IntBLFCheckBox->show();
        sign = 1;
    } else if (ContactType != 1 && !ext.Edit->isHidden()) {
        ext.Edit->hide();
        ext.Label->hide();
        IntBLFCheckBox->hide();
        sign = -1;
    }
    // The row is already in the wanted state, so nothing may move; this keeps repeated calls from
    // shifting the rows again.
    if (sign == 0)
        return;
    const int shift = sign * std::abs(pitch);
    for (int type = 2; type <= 7; ++type) {
        moveBy(Numbers[static_cast<size_t>(type)].Edit, 0, shift);
        moveBy(Numbers[static_cast<size_t>(type)].Label, 0, shift);
    }
    ContactNumbersGroupBox->resize(ContactNumbersGroupBox->width(), ContactNumbersGroupBox->height() + shift);
    moveBy(UseNumberButton, 0, shift);
}

// Places the bottom buttons and divides the notes page. It works from the stored button positions,
// not the current ones, so it can be called repeatedly.
void TUpdateContactForm::setupFormPositions() {
    auto besideDelete = [this] {
        // Without a Delete button the other two move to the right edge. With the built positions
        // Cancel goes to 259 + 86 - 75 = 270, a shift of 91, and OK follows from 99 to 190.
        const int cancel = deleteLeft_ + DeleteButton->width() - CancelButton->width();
        const int shift = cancel - cancelLeft_;
        CancelButton->move(cancel, CancelButton->y());
        OKButton->move(okLeft_ + shift, OKButton->y());
    };
    // Returns before the code below, which reads Contact; a new contact has none.
    if (IsNewContact) {
        DeleteButton->hide();
        besideDelete();
        return;
    }
    PropertiesPageControl->setPageVisible(PropertiesPageControl->indexOf(InfoTabSheet), true);
    // Deletion needs both the console setting and a contact that is not read-only. Otherwise the
    // button is hidden, not just disabled, and its place is taken by Cancel.
    DeleteButton->setVisible(consoleSettings().AllowContactDeletions && !Contact->IsReadOnly());
    const int pageHeight = PropertiesPageControl->currentWidget()->height();
    // This contact type has no absent message, so the information box takes the whole page.
    // Otherwise it ends 8 pixels above the absent message box: 228 - 8 = 220.
    if (Contact->Type == 2) {
        AbsentMessageGroupBox->hide();
        InformationGroupBox->resize(InformationGroupBox->width(), pageHeight - 8);
    } else {
        AbsentMessageGroupBox->show();
        InformationGroupBox->resize(InformationGroupBox->width(), AbsentMessageGroupBox->y() - 8);
    }
    InformationMemo->resize(InformationMemo->width(),
                            InformationGroupBox->height() - InformationMemo->y() - 8);
    if (!DeleteButton->isHidden()) {
        DeleteButton->setEnabled(true);
        OKButton->move(okLeft_, OKButton->y());
        CancelButton->move(cancelLeft_, CancelButton->y());
        DeleteButton->move(deleteLeft_, DeleteButton->y());
    } else {
        besideDelete();
    }
}

// ---- change tracking -----------------------------------------------------------------------

void TUpdateContactForm::ContactEditChange(QWidget*) {
    // Serves the line edits and the region alike and does not need to know which one changed. The
    // mail button is worked out again each time, and an address of blanks alone counts as empty.
    DetailsChanged = true;
    Modified = true;
    if (Field* email = FieldOf("EMAIL"); email && email->Edit)
        SendEMailBitBtn->setEnabled(!platform::trim(fromQt(email->Edit->text())).empty());
}

// Marks the numbers as changed; a null sender does only that. The Use Number button follows the
// field being edited, and the BLF box is available only while the extension is not blank and
// amendments are allowed.
void TUpdateContactForm::NumberEditChange(TFilterAlignEdit* sender) {
    if (sender) {
        const bool filled = !platform::trim(sender->textValue()).empty();
        UseNumberButton->setEnabled(filled);
        if (sender == Numbers[1].Edit)
            IntBLFCheckBox->setEnabled(allowAmendments() && filled);
    }
    NumbersChanged = true;
    Modified = true;
}

// Sets its own flag beside NumbersChanged, so a change of the BLF state can be told from a change
// of the numbers.
void TUpdateContactForm::BLFCheckBoxClick() {
    NumbersChanged = true;
    BLFChanged = true;
    Modified = true;
}

void TUpdateContactForm::MemoChanged() {
    InfoChanged = true;
    Modified = true;
}

// Runs when a number field receives the focus, at which point focusWidget already gives that
// field. Moving on to the button does not run it, so the button stays enabled long enough to be
// clicked.
void TUpdateContactForm::ControlEnter() {
    auto* number = dynamic_cast<TFilterAlignEdit*>(QApplication::focusWidget());
    UseNumberButton->setEnabled(number && !number->text().isEmpty());
}

// Clicking the Use Number button takes the focus away from the number, so the field just left is
// remembered for UseNumberButtonClick.
void TUpdateContactForm::ControlExit(TFilterAlignEdit* sender) {
    LastNumberEdit = sender;
}

void TUpdateContactForm::UseNumberButtonClick() {
    try {
        // The remembered field comes first. The focused one is asked only when no number field has
        // been left yet, and if neither exists SelectedNumber keeps its value.
        if (LastNumberEdit)
            SelectedNumber = LastNumberEdit->textValue();
        else if (auto* number = dynamic_cast<TFilterAlignEdit*>(QApplication::focusWidget()))
            SelectedNumber = number->textValue();
    } catch (const std::exception& e) {
        EXCEPTION(std::string(kLabel) + "UseNumberButtonClick", e.what());
    }
}

// Builds the mail link from the address as it stands in the edit, saved or not. The subject
// describes the selected call and is empty when no call is selected. The cast is needed because
// FieldOf is not const; nothing is changed through it.
std::string TUpdateContactForm::MailLink() const {
    const Field* email = const_cast<TUpdateContactForm*>(this)->FieldOf("EMAIL");
    const std::optional<std::string> cli = host_.SelectedCallCLI();
    return MailtoLink(fromQt(email->Edit->text()),
                      cli ? CallMailSubject(*cli, MailTimeFormat::Long) : std::string());
}

void TUpdateContactForm::SendEMailBitBtnClick() {
    try {
        const std::string link = MailLink();
        if (link.empty()) {
            // No address, or one that would carry more than one plain address.
            GP_LogFields({std::string(kLabel) + "SendEMailBitBtnClick", "No plain address"});
            return;
        }
        if (!host_.OpenUrl(link))
            GP_LogFields({std::string(kLabel) + "SendEMailBitBtnClick", "Not opened:" + link});
    } catch (const std::exception& e) {
        EXCEPTION(std::string(kLabel) + "SendEMailBitBtnClick", e.what());
    }
}

// The dialog closes only when the server call returns 0; on any other result it stays open with
// its contents. It closes with mrCancel, the same result as reject gives.
void TUpdateContactForm::DeleteButtonClick() {
    try {
        if (Contact && GP_DeleteContactFromServer(Contact) == 0)
            done(static_cast<int>(ModalResult::mrCancel));
    } catch (const std::exception& e) {
        EXCEPTION(std::string(kLabel) + "DeleteButtonClick", e.what());
    }
}

// After a page switch, puts the focus on the first usable control of the page and picks the button
// that Enter presses. While the user walks the tabs with the arrow keys the first step is skipped,
// since it would pull the focus off the tabs after one key.
void TUpdateContactForm::PropertiesPageControlChange(int page) {
    try {
        QWidget* sheet = PropertiesPageControl->widget(page);
        if (!PageChangedByArrowKey && sheet) {
            for (QWidget* w : sheet->findChildren<QWidget*>()) {
                if (qobject_cast<QGroupBox*>(w) || qobject_cast<QLabel*>(w) || !w->isEnabled() ||
                    w->focusPolicy() == Qt::NoFocus || w->isHidden())
                    continue;
                // A read-only line edit is still enabled and takes the focus, so the test above
                // lets it through and it needs this one.
                if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isReadOnly())
                    continue;
                w->setFocus();
                break;
            }
        }
        if (sheet == KeywordsTabSheet) {
            if (KeywordEdit->isEnabled() && !KeywordEdit->isReadOnly())
                KeywordEdit->setFocus();
            // On the keywords page Enter adds the typed keyword while Add is enabled, and
            // otherwise presses OK. Leaving the page gives Enter back to OK.
            const bool add = KeywordAddButton->isEnabled();
            KeywordAddButton->setDefault(add);
            OKButton->setDefault(!add);
        } else {
            KeywordAddButton->setDefault(false);
            OKButton->setDefault(true);
        }
    } catch (const std::exception& e) {
        EXCEPTION(std::string(kLabel) + "PropertiesPageControlChange", e.what());
    }
    // Cleared after each switch, even a failed one, so that a later click on a tab moves the focus
    // as usual.
    PageChangedByArrowKey = false;
}

// Handles drags over the alternates, focus entering a number field, Enter in the notes and key
// releases in the lists. Returning true keeps the event from the control; the rest goes on to the
// base class.
bool TUpdateContactForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == AlternatesListView->viewport() &&
        (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove || e->type() == QEvent::Drop)) {
        // Enter and move events derive from the drop event, so one cast serves all three types.
        auto* drop = static_cast<QDropEvent*>(e);
        // Rows from the assistant list or from another program are refused, and the event ends
        // here so that the view does not accept them after all.
        if (drop->source() != AlternatesListView) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        if (e->type() == QEvent::Drop) {
            // A drag raises no itemClicked, so the row list may still hold an older selection. It
            // is set to the dragged row before the move is made.
            AlternateRowsList.Selected =
                AlternatesListView->indexOfTopLevelItem(AlternatesListView->currentItem());
            const QModelIndex at = AlternatesListView->indexAt(drop->position().toPoint());
            // A drop on the empty area below the rows has no valid index and is passed on as -1.
            AlternatesListViewDragDrop(at.isValid() ? at.row() : -1);
        }
        // The view must not see the event, or it would move the item itself beside the move made
        // in the row list.
        return true;
    }
    if (e->type() == QEvent::FocusIn && dynamic_cast<TFilterAlignEdit*>(watched)) {
        ControlEnter();
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The notes take no plain Enter: Ctrl+Enter makes a new line, Enter presses the default button.
        if ((watched == InformationMemo || watched == AbsentMessageMemo) &&
            (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & Qt::ControlModifier)) {
            if (KeywordAddButton->isDefault())
                KeywordAddButton->click();
            else
                OKButton->click();
            return true;
        }
    } else if (e->type() == QEvent::KeyRelease) {
        // The lists are watched on release because the control has already moved its current row
        // on the key press, so the handlers see the new one.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (watched == KeywordsListBox)
            KeywordsListBoxKeyUp(key);
        else if (watched == AssistantListView || watched == AlternatesListView)
            AlternatesListViewKeyUp(static_cast<QTreeWidget*>(watched), key);
    }
    return QDialog::eventFilter(watched, e);
}

// Escape and the window's close button both end here. The base version would return QDialog's own
// code, while callers of this dialog work with ModalResult values.
void TUpdateContactForm::reject() {
    done(static_cast<int>(ModalResult::mrCancel));
}

void TUpdateContactForm::setBusy(bool on) {
    busy_ = on;
    if (on)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// Tells the user why an entry was refused and takes them to it. The wait cursor goes first so that
// it does not stay on while the message is open. Without a message box service the page and focus
// still change.
void TUpdateContactForm::refusal(QWidget* page, QWidget* control, const std::string& text) {
    setBusy(false);
    if (ConsoleMessageBoxes* boxes = consoleContext().Services.messageBoxes)
        boxes->ShowInformation(text, mbOK);
    // With loading_ set, the page switch does not run PropertiesPageControlChange, so its choice
    // of the first control does not interfere with the focus set below.
    loading_ = true;
    PropertiesPageControl->setCurrentWidget(page);
    loading_ = false;
    if (control)
        control->setFocus();
}

// Hands the link to the desktop's opener as one separate argument. True means only that the opener
// was started; nothing waits for it, so a failure to open the link is not reported here.
bool OpenUrlWithDesktop(const std::string& url) {
    platform::Process viewer;
    if (!viewer.start("/usr/bin/xdg-open", {url}))
        return false;
    viewer.detach();
    return true;
}

} // namespace console::dialogs
