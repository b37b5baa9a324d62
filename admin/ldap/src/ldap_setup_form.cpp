/*
 * Builds the LDAP synchronisation panel from Qt widgets and connects it to the TLDAPSync object
 * sync_, which holds the values being edited and the marks for what has changed. showFields copies
 * those values to the controls of the six tabs, and readFields copies the controls back before
 * commands that save or test typed input. A user's change goes through edited, which sets a mark,
 * and states then works out from the marks which buttons are enabled. The shared flag loading_ is
 * true while the form itself changes controls, so that guarded handlers do not take this for user
 * input. The constructor has to build all six pages before showFields, readFields or states may
 * run, because these use widgets from every tab.
 */
#include "admin/ldap/ldap_setup_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "admin/base/admin_context.h"
#include "admin/editors/view_parts.h"
#include "admin/editors/view_rows.h"
#include "admin/frame/form_helpers.h"
#include "platform/ui_controls.h"
#include "platform/ui_table_view.h"

namespace admin {

namespace {

using RowsModel = platform::ui::TableModel<TEditorRows, console::TLineObserver>;

using view_parts::named;
using view_parts::qt;
using view_parts::text;
QPushButton* button(const char* caption, const char* name) {
    return view_parts::namedButton(caption, name);
}
QLineEdit* edit(const char* name, int maxLength) {
    return view_parts::namedEdit(name, maxLength);
}
// The order of entries matters: for combos built here, showFields and readFields exchange the
// index with sync_, not the text, so moving an entry changes the meaning of the stored number.
QComboBox* combo(const char* name, const std::vector<std::string>& entries) {
    auto* c = named(new QComboBox, name);
    view_rows::FillList(c, entries);
    return c;
}
platform::ui::TableView* table(const char* name) {
    return view_parts::plainTable(name);
}
QGroupBox* group(const char* caption, QLayout* layout) {
    return view_parts::titledGroup(caption, layout);
}
// Refills the list and then selects current by its text, since the old index means nothing in a
// new list. findText is exact and case-sensitive and gives -1 for no match, which leaves the combo
// without a selection: with items "cn" and "mail", "mail" selects index 1 and "Mail" selects
// nothing.
void setCombo(QComboBox* c, const std::vector<std::string>& items, const std::string& current) {
    view_rows::FillList(c, items);
    c->setCurrentIndex(c->findText(qt(current)));
}
// Takes the date part and ignores the hour, minute and second. Values that form no real date, such
// as month 0, give an invalid QDate, which QDateEdit::setDate ignores, so the picker then keeps
// the date it had.
QDate toDate(const serverlink::TScheduleStart& s) {
    return QDate(s.Year, s.Month, s.Day);
}
// The six values are positional and must stay in the order of the members of TScheduleStart.
// QTime::hour counts from 0 to 23, so a time shown as 01:05:00 PM is stored as 13, 5, 0.
serverlink::TScheduleStart fromDateTime(const QDate& d, const QTime& t) {
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

} // namespace

TLDAPSyncForm::TLDAPSyncForm(TAdminContext& context, TViewHost& main) : main_(main), sync_(context) {
    // The destructor undoes this registration, so sync_ holds the pointer to the form no longer
    // than the form is usable.
    sync_.SetView(this);
    LDAPPanel = named(new QWidget, "LDAPPanel");
    LDAPPanel->hide();
    auto* layout = new QVBoxLayout(LDAPPanel);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    auto* leftPanel = new QWidget;
    leftPanel->setFixedWidth(120); // the six tabs need the rest of the main window's panel
    auto* left = new QVBoxLayout(leftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    SourcesListView = table("SourcesListView");
    // The form owns the model through the unique_ptr and the table merely refers to it. The same
    // holds for the mapping, rule and group tables, which is why the destructor detaches all four.
    sourceModel_ = std::make_unique<RowsModel>(sync_.SourceRows());
    SourcesListView->setTableModel(sourceModel_.get());
    left->addWidget(SourcesListView, 1);
    auto* sourceButtons = new QHBoxLayout;
    sourceButtons->setSpacing(2);
    cmdDelete = button("&Delete", "cmdDelete");
    cmdNew = button("&New", "cmdNew");
    sourceButtons->addWidget(cmdDelete);
    sourceButtons->addWidget(cmdNew);
    left->addLayout(sourceButtons);
    top->addWidget(leftPanel);
    SourcePageControl = new platform::ui::PageControl("SourcePageControl");
    // The page order is part of the contract with sync_: onChanging casts the page index to
    // LDAPTab, and the help numbers are 24 plus the index. Fields Mapping, for example, is page 3
    // and has help number 27. Adding or moving a page shifts both.
    SourcePageControl->addPage(buildDetails(), "SourceDetailsTab", "Source Details");
    SourcePageControl->addPage(buildContainer(), "ContainerTab", "Container");
    SourcePageControl->addPage(buildSchedule(), "ScheduleTab", "Schedule");
    SourcePageControl->addPage(buildMapping(), "FieldsMappingTab", "Fields Mapping");
    SourcePageControl->addPage(buildRules(), "RulesTab", "Rules");
    SourcePageControl->addPage(buildGroups(), "RulesDirectoryGroupTab", "Rules Directory Group");
    top->addWidget(SourcePageControl, 1);
    layout->addLayout(top, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    cmdOK = button("&OK", "cmdOK");
    cmdCancel = button("&Cancel", "cmdCancel");
    cmdHelp = button("&Help", "cmdHelp");
    // The panel is a plain QWidget, which has no built-in Escape handling as a QDialog has, so the
    // key is bound to the button. An explicit shortcut takes the place of the one Qt derives from
    // the ampersand in the caption.
    cmdCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    // LDAPPanel is the context object of these connections, so Qt drops them when the panel is
    // destroyed.
    QObject::connect(cmdOK, &QPushButton::clicked, LDAPPanel, [this] { cmdOKClick(); });
    QObject::connect(cmdCancel, &QPushButton::clicked, LDAPPanel, [this] { cmdCancelClick(); });
    QObject::connect(cmdHelp, &QPushButton::clicked, LDAPPanel,
                     [this] { ShowHelp(24 + SourcePageControl->activePage()); });
    // NewSource can refuse, and then nothing on screen changes. With loading_ set, onChanging lets
    // the switch to the first page pass without asking ChangeTab, and onChange skips its refresh,
    // so showFields is run once, after the flag is cleared.
    QObject::connect(cmdNew, &QPushButton::clicked, LDAPPanel, [this] {
        if (sync_.NewSource()) {
            loading_ = true;
            SourcePageControl->setActivePage(0);
            loading_ = false;
            showFields();
        }
    });
    QObject::connect(cmdDelete, &QPushButton::clicked, LDAPPanel, [this] {
        if (sync_.DeleteSource())
            showFields();
    });
    // By the time this runs the table has already moved its highlight. If SelectSource refuses,
    // the highlight must go back to the source still being edited: with row 0 current and row 2
    // clicked, row 0 is selected again. loading_ marks both corrections as the form's own.
    view_rows::OnRowChosen(SourcesListView, LDAPPanel, loading_, [this](int row) {
        const bool moved = sync_.SelectSource(row);
        loading_ = true;
        if (moved)
            SourcePageControl->setActivePage(0);
        else // the abandon question kept the previous source
            SourcesListView->selectRow(sync_.SourceRows().RowOf(sync_.CurrentSource()));
        loading_ = false;
        showFields();
    });
    // ChangeTab decides whether the user may leave the page, so the controls are read first to let
    // it judge what is typed now. When loading_ is set the short circuit skips ChangeTab, and a
    // switch made by the form raises no question.
    SourcePageControl->onChanging = [this](int, int to) {
        readFields();
        return loading_ || sync_.ChangeTab(static_cast<LDAPTab>(to));
    };
    // The help context follows the page even while loading_ is set, because the visible page has
    // really changed. The refresh is left out then, since the code that set the flag calls
    // showFields itself.
    SourcePageControl->onChange = [this](int page) {
        main_.SetHelpContext(24 + page);
        if (!loading_)
            showFields();
    };
}

// The body runs before the members are destroyed, so sync_ loses its view while the form is still
// whole, and the tables lose their models before the unique_ptr members delete them. The tables
// belong to the panel's widget tree and are used here, so the panel must not be deleted before the
// form.
TLDAPSyncForm::~TLDAPSyncForm() {
    sync_.SetView(nullptr);
    for (platform::ui::TableView* t : {SourcesListView, FieldsGrid, RulesList, GroupListView})
        t->setTableModel(nullptr);
}

QWidget* TLDAPSyncForm::buildDetails() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* general = new QFormLayout;
    txtSourceName = edit("txtSourceName", 50);
    cmbPlatform = combo("cmbPlatform", kPlatformEntries);
    chkActiveStatus = named(new QCheckBox("Status Active"), "chkActiveStatus");
    general->addRow("Source Name:", txtSourceName);
    general->addRow("Platform:", cmbPlatform);
    general->addRow("", chkActiveStatus);
    v->addWidget(group("  General  ", general));
    auto* connection = new QFormLayout;
    txtHostName = edit("txtHostName", 255);
    txtHostPort = edit("txtHostPort", 6);
    // The validator must match the whole text, so "38a" is refused while empty text is accepted
    // and the field can be cleared. states keeps the Test button disabled as long as the port is
    // empty.
    txtHostPort->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), txtHostPort));
    cmbProtocolVersion = combo("cmbProtocolVersion", kProtocolEntries);
    connection->addRow("Host Name:", txtHostName);
    connection->addRow("Host Port:", txtHostPort);
    connection->addRow("Protocol Version:", cmbProtocolVersion);
    v->addWidget(group("  Connection  ", connection));
    auto* auth = new QFormLayout;
    txtUserDN = edit("txtUserDN", 255);
    txtPassword = edit("txtPassword", 255);
    txtPassword->setEchoMode(QLineEdit::Password);
    auth->addRow("User DN:", txtUserDN);
    auth->addRow("Password:", txtPassword);
    v->addWidget(group("  Authentication  ", auth));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdSourceTest = button("&Test", "cmdSourceTest");
    cmdSourceDetailsUpdate = button("&Update", "cmdSourceDetailsUpdate");
    buttons->addWidget(cmdSourceTest);
    buttons->addWidget(cmdSourceDetailsUpdate);
    v->addLayout(buttons);
    v->addStretch(1);
    // textEdited, activated and clicked are sent for user actions and not for setText,
    // setCurrentIndex or setChecked. Filling these controls from showFields therefore sets no
    // mark, even without the check of loading_ in edited.
    for (QLineEdit* e : {txtSourceName, txtHostName, txtHostPort, txtUserDN, txtPassword})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { edited(LDAPMark::Details); });
    for (QComboBox* c : {cmbPlatform, cmbProtocolVersion})
        QObject::connect(c, &QComboBox::activated, page, [this] { edited(LDAPMark::Details); });
    QObject::connect(chkActiveStatus, &QCheckBox::clicked, page, [this] { edited(LDAPMark::Details); });
    // TestLogin takes no arguments, so what is typed has to be in sync_.Fields before the call.
    // That lets the user try a login without saving the source first.
    QObject::connect(cmdSourceTest, &QPushButton::clicked, page, [this] {
        readFields();
        sync_.TestLogin();
    });
    QObject::connect(cmdSourceDetailsUpdate, &QPushButton::clicked, page, [this] {
        readFields();
        // After a successful save the row is looked up again instead of reusing the old one, as
        // the source may be new to the list. loading_ covers the selection so that it does not
        // count as the user choosing a source.
        if (sync_.UpdateSourceDetails()) {
            const int row = sync_.SourceRows().RowOf(sync_.CurrentSource());
            loading_ = true;
            SourcesListView->selectRow(row);
            loading_ = false;
        }
        // Runs after a refused save too, so the buttons match whatever marks sync_ holds at that
        // point.
        states();
    });
    return page;
}

QWidget* TLDAPSyncForm::buildContainer() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* settings = new QFormLayout;
    txtBaseDN = edit("txtBaseDN", 255);
    txtObjectClass = edit("txtObjectClass", 255);
    cmbDataAcess = combo("cmbDataAcess", kDataAccessEntries);
    cmbScope = combo("cmbScope", kScopeEntries);
    settings->addRow("Base DN:", txtBaseDN);
    settings->addRow("Object Class:", txtObjectClass);
    settings->addRow("Data Access:", cmbDataAcess);
    settings->addRow("Scope:", cmbScope);
    cmdContainerTest = button("&Test", "cmdContainerTest");
    settings->addRow("", cmdContainerTest);
    v->addWidget(group("  Container Settings  ", settings));
    auto* notify = new QVBoxLayout;
    chkMonitorChangeNotifications =
        named(new QCheckBox("Monitor Change Notifications"), "chkMonitorChangeNotifications");
    notify->addWidget(chkMonitorChangeNotifications);
    v->addWidget(group("  Notifications  ", notify));
    cmdContainerUpdate = button("&Update", "cmdContainerUpdate");
    v->addWidget(cmdContainerUpdate, 0, Qt::AlignRight);
    v->addStretch(1);
    for (QLineEdit* e : {txtBaseDN, txtObjectClass})
        QObject::connect(e, &QLineEdit::textEdited, page, [this] { edited(LDAPMark::Container); });
    for (QComboBox* c : {cmbDataAcess, cmbScope})
        QObject::connect(c, &QComboBox::activated, page, [this] { edited(LDAPMark::Container); });
    QObject::connect(chkMonitorChangeNotifications, &QCheckBox::clicked, page,
                     [this] { edited(LDAPMark::Container); });
    QObject::connect(cmdContainerTest, &QPushButton::clicked, page, [this] {
        readFields();
        sync_.TestContainer();
    });
    // showFields is not needed here: readFields has just copied the controls into sync_, so
    // refreshing the buttons from the marks is enough.
    QObject::connect(cmdContainerUpdate, &QPushButton::clicked, page, [this] {
        readFields();
        sync_.UpdateContainer();
        states();
    });
    return page;
}

QWidget* TLDAPSyncForm::buildSchedule() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* start = new QFormLayout;
    SchDateTimePicker = named(new QDateEdit, "SchDateTimePicker");
    SchDateTimePicker->setCalendarPopup(true);
    SchDateTimePicker->setDisplayFormat("MM/dd/yy");
    SchTimePicker = named(new QTimeEdit, "SchTimePicker");
    // The picker shows a 12-hour clock, but its QTime keeps the 24-hour value, so 13:05:00 appears
    // as 01:05:00 PM and is read back as hour 13.
    SchTimePicker->setDisplayFormat("hh:mm:ss AP");
    start->addRow("Date:", SchDateTimePicker);
    start->addRow("Time:", SchTimePicker);
    auto* execute = new QFormLayout;
    cmbType = combo("cmbType", kScheduleTypeEntries);
    txtExecuteEvery = edit("txtExecuteEvery", 3);
    txtExecuteEvery->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), txtExecuteEvery));
    execute->addRow("Type:", cmbType);
    auto* every = new QHBoxLayout;
    // The text is a starting value; states replaces it when a schedule type above index 0 is
    // selected.
    DaysLabel = named(new QLabel("Day(s)"), "DaysLabel");
    every->addWidget(txtExecuteEvery);
    every->addWidget(DaysLabel);
    execute->addRow("Every:", every);
    auto* autoSync = new QVBoxLayout;
    chkOnStartUp = named(new QCheckBox("On Startup"), "chkOnStartUp");
    chkOnReConnect = named(new QCheckBox("On Reconnect (following a lost connection)"), "chkOnReConnect");
    autoSync->addWidget(chkOnStartUp);
    autoSync->addWidget(chkOnReConnect);
    auto* settings = new QVBoxLayout;
    settings->addWidget(group("  Start Date/Time  ", start));
    settings->addWidget(group("  Execute  ", execute));
    settings->addWidget(group("  Auto Synchronization", autoSync));
    v->addWidget(group("  Schdeule Settings  ", settings));
    cmdScheduleUpdate = button("&Update", "cmdScheduleUpdate");
    v->addWidget(cmdScheduleUpdate, 0, Qt::AlignRight);
    v->addStretch(1);
    // Unlike textEdited or clicked, dateChanged and timeChanged are also sent when code sets the
    // value. showFields sets both pickers, so without the check of loading_ in edited, just
    // displaying a source could mark its schedule as changed.
    QObject::connect(SchDateTimePicker, &QDateEdit::dateChanged, page,
                     [this] { edited(LDAPMark::Schedule); });
    QObject::connect(SchTimePicker, &QTimeEdit::timeChanged, page, [this] { edited(LDAPMark::Schedule); });
    QObject::connect(cmbType, &QComboBox::activated, page, [this] { edited(LDAPMark::Schedule); });
    QObject::connect(txtExecuteEvery, &QLineEdit::textEdited, page, [this] { edited(LDAPMark::Schedule); });
    for (QCheckBox* c : {chkOnStartUp, chkOnReConnect})
        QObject::connect(c, &QCheckBox::clicked, page, [this] { edited(LDAPMark::Schedule); });
    QObject::connect(cmdScheduleUpdate, &QPushButton::clicked, page, [this] {
        readFields();
        sync_.UpdateSchedule();
        states();
    });
    return page;
}

QWidget* TLDAPSyncForm::buildMapping() {
    auto* page = new QWidget;
    // Wraps a command of sync_ in two steps: readFields before it, so that it works on what is
    // typed, and showFields after it, so that the tab shows the result.
    const view_rows::Actions<TLDAPSync> act{sync_, [this] { readFields(); }, [this] { showFields(); }};
    auto* v = new QVBoxLayout(page);
    auto* props = new QHBoxLayout;
    // Left empty here, as is cmbSourceFields, because the choices come from sync_.Attributes() and
    // showFields refills them on each refresh. The destination fields come from a static list and
    // are filled once.
    cmbUniqueProperty = named(new QComboBox, "cmbUniqueProperty");
    chkNativeProperty = named(new QCheckBox("Native Property"), "chkNativeProperty");
    props->addWidget(new QLabel("Unique Property:"));
    props->addWidget(cmbUniqueProperty, 1);
    props->addWidget(chkNativeProperty);
    v->addWidget(group("  Property Settings  ", props));
    auto* grid = new QGridLayout;
    cmbSourceFields = named(new QComboBox, "cmbSourceFields");
    cmbDestinationFields = named(new QComboBox, "cmbDestinationFields");
    // Inside this loop the name table means the second half of the pair and hides the helper
    // function table, which is called again further down to create the grid.
    for (const auto& [field, table] : TLDAPSync::DestinationFields())
        cmbDestinationFields->addItem(qt(field));
    txtDefaultValue = edit("txtDefaultValue", 50);
    grid->addWidget(new QLabel("Source Fields"), 0, 0);
    grid->addWidget(new QLabel("Destination Fields"), 0, 1);
    grid->addWidget(new QLabel("Default Value"), 0, 2);
    grid->addWidget(cmbSourceFields, 1, 0);
    grid->addWidget(cmbDestinationFields, 1, 1);
    grid->addWidget(txtDefaultValue, 1, 2);
    auto* rowButtons = new QHBoxLayout;
    cmdFieldsAdd = button("&Add", "cmdFieldsAdd");
    cmdFieldsUpdate = button("U&pdate", "cmdFieldsUpdate");
    cmdFieldsDelete = button("D&elete", "cmdFieldsDelete");
    rowButtons->addStretch(1);
    for (QPushButton* b : {cmdFieldsAdd, cmdFieldsUpdate, cmdFieldsDelete})
        rowButtons->addWidget(b);
    grid->addLayout(rowButtons, 2, 0, 1, 3);
    FieldsGrid = table("FieldsGrid");
    FieldsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mappingModel_ = std::make_unique<RowsModel>(sync_.MappingRows());
    FieldsGrid->setTableModel(mappingModel_.get());
    grid->addWidget(FieldsGrid, 3, 0, 1, 3);
    v->addWidget(group("  Fields Mapping  ", grid), 1);
    cmdFieldsMappingUpdate = button("&Update", "cmdFieldsMappingUpdate");
    v->addWidget(cmdFieldsMappingUpdate, 0, Qt::AlignRight);
    for (QComboBox* c : {cmbSourceFields, cmbDestinationFields})
        QObject::connect(c, &QComboBox::activated, page, [this] { edited(LDAPMark::MappingRow); });
    QObject::connect(txtDefaultValue, &QLineEdit::textEdited, page, [this] { edited(LDAPMark::MappingRow); });
    QObject::connect(cmbUniqueProperty, &QComboBox::activated, page, [this] { edited(LDAPMark::Mapping); });
    // With a native property there is no unique property to choose, so the combo is disabled while
    // the box is checked. states applies the same rule; keep the two in step.
    QObject::connect(chkNativeProperty, &QCheckBox::clicked, page, [this] {
        edited(LDAPMark::Mapping);
        cmbUniqueProperty->setEnabled(!chkNativeProperty->isChecked());
    });
    // Connect this after setTableModel: a Qt view gets a new selection model when its model is
    // set, and a connection to the earlier one would no longer follow the grid.
    QObject::connect(FieldsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, page,
                     [this](const QModelIndex& now) {
                         // showFields selects a row in this grid, which can send this signal.
                         // Without the guard the handler would call SelectMappingRow and enter
                         // showFields again while it is still filling controls.
                         if (loading_)
                             return;
                         // An invalid index, which Qt sends when no row is current, is passed on
                         // as -1. states reads a negative CurrentMappingRow the same way and keeps
                         // the row's Update button disabled.
                         sync_.SelectMappingRow(now.isValid() ? now.row() : -1);
                         showFields();
                     });
    act.OnClick(cmdFieldsAdd, page, &TLDAPSync::AddMapping);
    act.OnClick(cmdFieldsUpdate, page, &TLDAPSync::UpdateMappingRow);
    act.OnClick(cmdFieldsDelete, page, &TLDAPSync::DeleteMappingRow);
    act.OnClick(cmdFieldsMappingUpdate, page, &TLDAPSync::UpdateMappings);
    return page;
}

QWidget* TLDAPSyncForm::buildRules() {
    auto* page = new QWidget;
    // Choosing a rule reads no controls first.
    const view_rows::Actions<TLDAPSync> shown{sync_, nullptr, [this] { showFields(); }};
    const view_rows::Actions<TLDAPSync> act{sync_, [this] { readFields(); }, [this] { showFields(); }};
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    RulesList = table("RulesList");
    ruleModel_ = std::make_unique<RowsModel>(sync_.RuleRows());
    RulesList->setTableModel(ruleModel_.get());
    left->addWidget(RulesList, 1);
    auto* ruleButtons = new QHBoxLayout;
    cmdDeleteRules = button("De&lete", "cmdDeleteRules");
    cmdNewRule = button("&N&ew", "cmdNewRule");
    cmdRulesUpdate = button("&Update", "cmdRulesUpdate");
    for (QPushButton* b : {cmdDeleteRules, cmdNewRule, cmdRulesUpdate})
        ruleButtons->addWidget(b);
    left->addLayout(ruleButtons);
    h->addWidget(group("  Rules Mapping  ", left), 1);
    auto* right = new QVBoxLayout;
    auto* rule = new QFormLayout;
    txtRuleName = edit("txtRuleName", 50);
    cmbContactType = combo("cmbContactType", kContactTypeEntries);
    chkBLF = named(new QCheckBox("BLF (Busy Lamp Field)"), "chkBLF");
    rule->addRow("Rule Name:", txtRuleName);
    rule->addRow("Contact Type:", cmbContactType);
    rule->addRow("", chkBLF);
    right->addWidget(group("  Rules  ", rule));
    auto* filter = new QFormLayout;
    cmbField = named(new QComboBox, "cmbField");
    cmbOperator = combo("cmbOperator", kOperatorEntries);
    txtValue = edit("txtValue", 255);
    filter->addRow("Field:", cmbField);
    filter->addRow("Zarazeri:", cmbOperator);
    filter->addRow("Value:", txtValue);
    RulesListBox = named(new QListWidget, "RulesListBox");
    filter->addRow(RulesListBox);
    auto* filterButtons = new QHBoxLayout;
    cmdAdd = button("&Add", "cmdAdd");
    cmdRuleItemUpdate = button("U&pdate", "cmdRuleItemUpdate");
    cmdRemove = button("&Remove", "cmdRemove");
    for (QPushButton* b : {cmdAdd, cmdRuleItemUpdate, cmdRemove})
        filterButtons->addWidget(b);
    filter->addRow(filterButtons);
    right->addWidget(group("  Filter  ", filter), 1);
    h->addLayout(right, 1);
    QObject::connect(txtRuleName, &QLineEdit::textEdited, page, [this] { edited(LDAPMark::Rule); });
    QObject::connect(chkBLF, &QCheckBox::clicked, page, [this] { edited(LDAPMark::Rule); });
    // BLF applies to the contact type at index 0. Choosing that type checks and enables the box,
    // and choosing another clears and disables it, so no other type keeps a checked box.
    // setChecked does not send clicked, so the choice sets the Rule mark once, through the call
    // below.
    QObject::connect(cmbContactType, &QComboBox::activated, page, [this](int index) {
        chkBLF->setChecked(index == 0);
        chkBLF->setEnabled(index == 0);
        edited(LDAPMark::Rule);
    });
    for (QComboBox* c : {cmbField, cmbOperator})
        QObject::connect(c, &QComboBox::activated, page, [this] { edited(LDAPMark::Filter); });
    QObject::connect(txtValue, &QLineEdit::textEdited, page, [this] { edited(LDAPMark::Filter); });
    shown.OnRowChosen(RulesList, page, loading_, &TLDAPSync::SelectRule);
    // Both refilling the list and setCurrentRow in showFields can send this signal, so the guard
    // keeps a refresh from changing the selected filter or calling itself. Here row is -1 when no
    // line is current.
    QObject::connect(RulesListBox, &QListWidget::currentRowChanged, page, [this](int row) {
        if (loading_)
            return;
        sync_.SelectFilter(row);
        showFields();
    });
    act.OnClick(cmdNewRule, page, &TLDAPSync::NewRule);
    act.OnClick(cmdRulesUpdate, page, &TLDAPSync::UpdateRule);
    act.OnClick(cmdDeleteRules, page, &TLDAPSync::DeleteRule);
    act.OnClick(cmdAdd, page, &TLDAPSync::AddFilter);
    act.OnClick(cmdRuleItemUpdate, page, &TLDAPSync::UpdateFilter);
    act.OnClick(cmdRemove, page, &TLDAPSync::RemoveFilter);
    return page;
}

QWidget* TLDAPSyncForm::buildGroups() {
    auto* page = new QWidget;
    // Choosing a rule, or moving its groups, reads no controls first.
    const view_rows::Actions<TLDAPSync> shown{sync_, nullptr, [this] { showFields(); }};
    auto* h = new QHBoxLayout(page);
    GroupListView = table("GroupListView");
    GroupListView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    groupModel_ = std::make_unique<RowsModel>(sync_.GroupRuleRows());
    GroupListView->setTableModel(groupModel_.get());
    h->addWidget(GroupListView, 1);
    auto* grid = new QGridLayout;
    AvailableGroupsList = named(new QListWidget, "AvailableGroupsList");
    RuleGroupsList = named(new QListWidget, "RuleGroupsList");
    AddButton = button(">", "AddButton");
    addallbutton = button(">>", "addallbutton");
    RemoveallButton = button("<<", "RemoveallButton");
    RemoveButton = button("<", "RemoveButton");
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* b : {AddButton, addallbutton, RemoveallButton, RemoveButton})
        moves->addWidget(b);
    moves->addStretch(1);
    grid->addWidget(new QLabel("Available Groups"), 0, 0);
    grid->addWidget(new QLabel("Rule Groups"), 0, 2);
    grid->addWidget(AvailableGroupsList, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(RuleGroupsList, 1, 2);
    cmdDirectoryRulesUpdate = button("&Update", "cmdDirectoryRulesUpdate");
    grid->addWidget(cmdDirectoryRulesUpdate, 2, 2, Qt::AlignRight);
    h->addWidget(group("Directory Group Rules", grid), 2);
    shown.OnRowChosen(GroupListView, page, loading_, &TLDAPSync::SelectGroupRule);
    // The list row serves as an index into groups, which relies on showFields filling both lists
    // in the order of these vectors. With nothing selected currentRow is -1, and with 3 groups the
    // valid rows are 0 to 2; outside that range nothing moves and the lists are just redrawn.
    // toRule is true for a move into the rule.
    const auto move = [this](QListWidget* from, const std::vector<TDirectoryGroup*>& groups, bool toRule) {
        const int row = from->currentRow();
        if (row >= 0 && row < static_cast<int>(groups.size()))
            sync_.MoveGroup(groups[static_cast<size_t>(row)], toRule);
        showFields();
    };
    // move is captured by value because it is a local of buildGroups and is gone by the time a
    // button is clicked.
    QObject::connect(AddButton, &QPushButton::clicked, page,
                     [this, move] { move(AvailableGroupsList, sync_.AvailableGroups(), true); });
    QObject::connect(RemoveButton, &QPushButton::clicked, page,
                     [this, move] { move(RuleGroupsList, sync_.RuleGroups(), false); });
    // The last argument is handed to MoveAllGroups and gives the direction, with true meaning into
    // the rule, as in move.
    shown.OnClick(addallbutton, page, &TLDAPSync::MoveAllGroups, true);
    shown.OnClick(RemoveallButton, page, &TLDAPSync::MoveAllGroups, false);
    // Needs no readFields: the group buttons change sync_ directly, and the two lists just display
    // what it holds.
    shown.OnClick(cmdDirectoryRulesUpdate, page, &TLDAPSync::UpdateRuleGroups);
    return page;
}

// Prepares the form for display and returns false if sync_ cannot start, after hiding the panel
// and making the host drop its references. On success it goes to the first tab, selects the
// current source and fills the controls; making the panel visible is not done here.
bool TLDAPSyncForm::FormInitialise() {
    if (!sync_.FormInitialise()) {
        LDAPPanel->hide();
        main_.ResetFormReferences();
        return false;
    }
    loading_ = true;
    SourcePageControl->setActivePage(0);
    // With an empty list there is no row to look up, so the selection is skipped; showFields still
    // runs and displays what sync_.Fields holds.
    if (sync_.SourceRows().Count() > 0)
        SourcesListView->selectRow(sync_.SourceRows().RowOf(sync_.CurrentSource()));
    loading_ = false;
    showFields();
    SourcesListView->setFocus();
    return true;
}

// Looks the widget up by its Qt object name, so the names given in the build methods must match
// the ones callers pass, for example "txtHostName". An unknown name does nothing, and the active
// tab is not switched.
void TLDAPSyncForm::FocusControl(const std::string& control) {
    if (QWidget* w = LDAPPanel->findChild<QWidget*>(qt(control)))
        w->setFocus();
}

// Called on every keystroke, so it refreshes the buttons and not the fields: readFields has not
// run yet, and showFields would overwrite the typed text with the older values in sync_.
void TLDAPSyncForm::edited(LDAPMark mark) {
    if (loading_)
        return;
    sync_.Edited(mark);
    states();
}

// Refreshes the controls of all tabs at once, so anything typed but not yet read is replaced. Call
// readFields first where that text must survive.
void TLDAPSyncForm::showFields() {
    loading_ = true;
    const TLDAPSourceFields& f = sync_.Fields;
    txtSourceName->setText(qt(f.Name));
    cmbPlatform->setCurrentIndex(f.Platform);
    chkActiveStatus->setChecked(f.Active);
    txtHostName->setText(qt(f.HostName));
    txtHostPort->setText(qt(f.HostPort));
    cmbProtocolVersion->setCurrentIndex(f.ProtocolVersion);
    txtUserDN->setText(qt(f.UserDN));
    txtPassword->setText(qt(f.Password));
    txtBaseDN->setText(qt(f.BaseDN));
    txtObjectClass->setText(qt(f.ObjectClass));
    cmbDataAcess->setCurrentIndex(f.DataAccess);
    cmbScope->setCurrentIndex(f.Scope);
    chkMonitorChangeNotifications->setChecked(f.MonitorNotifications);
    // Date and time come from two separate structs, StartDate and StartTime, and the unused half
    // of each is ignored. readFields writes the same combined value to both.
    SchDateTimePicker->setDate(toDate(f.StartDate));
    SchTimePicker->setTime(QTime(f.StartTime.Hour, f.StartTime.Minute, f.StartTime.Second));
    cmbType->setCurrentIndex(f.ScheduleType);
    txtExecuteEvery->setText(qt(f.Every));
    chkOnStartUp->setChecked(f.OnStartup);
    chkOnReConnect->setChecked(f.OnReconnect);

    const TLDAPMappingFields& m = sync_.Mapping;
    setCombo(cmbUniqueProperty, sync_.Attributes(), m.UniqueProperty);
    setCombo(cmbSourceFields, sync_.Attributes(), m.SourceField);
    // The source field falls back to the first attribute when the stored one is not in the list:
    // with "cn" and "mail" available and "title" stored, "cn" is shown, and the next readFields
    // stores it. The unique property and the filter field have no such fallback and stay
    // unselected.
    if (cmbSourceFields->currentIndex() < 0 && cmbSourceFields->count() > 0)
        cmbSourceFields->setCurrentIndex(0);
    chkNativeProperty->setChecked(m.NativeProperty);
    cmbDestinationFields->setCurrentIndex(cmbDestinationFields->findText(qt(m.DestinationField)));
    txtDefaultValue->setText(qt(m.DefaultValue));
    FieldsGrid->selectRow(sync_.CurrentMappingRow());

    const TLDAPRuleFields& r = sync_.Rule;
    txtRuleName->setText(qt(r.Name));
    cmbContactType->setCurrentIndex(r.ContactType);
    chkBLF->setChecked(r.BLF);
    setCombo(cmbField, sync_.Attributes(), r.Field);
    cmbOperator->setCurrentIndex(r.Operator);
    txtValue->setText(qt(r.Value));
    view_rows::FillList(RulesListBox, sync_.FilterLines());
    // Must follow the refill, which loses the list's current row. A value of -1 leaves no line
    // selected.
    RulesListBox->setCurrentRow(sync_.CurrentFilter());
    // There may be no current rule, for instance before one is chosen, and then there is no row to
    // look up.
    if (sync_.CurrentRule())
        RulesList->selectRow(sync_.RuleRows().RowOf(sync_.CurrentRule()));

    const auto groupName = [](const TDirectoryGroup* g) { return g->GroupName; };
    view_rows::FillList(AvailableGroupsList, sync_.AvailableGroups(), groupName);
    view_rows::FillList(RuleGroupsList, sync_.RuleGroups(), groupName);
    // The flag is cleared outright and not put back to its earlier value. A caller that has set
    // loading_ itself must therefore finish its guarded part before calling showFields, as the
    // handlers in the constructor do.
    loading_ = false;
    states();
}

// Copies every tab, not just the visible one, so a command sees all typed input whichever page it
// sits on. The group lists are absent because moves reach sync_ at once. Combos with fixed entries
// are stored as an index, which is -1 when nothing is selected.
void TLDAPSyncForm::readFields() {
    TLDAPSourceFields& f = sync_.Fields;
    f.Name = text(txtSourceName);
    f.Platform = cmbPlatform->currentIndex();
    f.Active = chkActiveStatus->isChecked();
    f.HostName = text(txtHostName);
    f.HostPort = text(txtHostPort);
    f.ProtocolVersion = cmbProtocolVersion->currentIndex();
    f.UserDN = text(txtUserDN);
    f.Password = text(txtPassword);
    f.BaseDN = text(txtBaseDN);
    f.ObjectClass = text(txtObjectClass);
    f.DataAccess = cmbDataAcess->currentIndex();
    f.Scope = cmbScope->currentIndex();
    f.MonitorNotifications = chkMonitorChangeNotifications->isChecked();
    // One picker holds the date and the other the time, and both fields receive the joined value.
    // 15 March 2024 with 01:30:00 PM gives 2024, 3, 15, 13, 30, 0 in StartDate and in StartTime.
    f.StartDate = f.StartTime = fromDateTime(SchDateTimePicker->date(), SchTimePicker->time());
    f.ScheduleType = cmbType->currentIndex();
    f.Every = text(txtExecuteEvery);
    f.OnStartup = chkOnStartUp->isChecked();
    f.OnReconnect = chkOnReConnect->isChecked();
    TLDAPMappingFields& m = sync_.Mapping;
    // Attribute and destination names are kept as text, since an index would point to a different
    // name once the list of attributes changes.
    m.SourceField = TypedText(*cmbSourceFields);
    m.DestinationField = TypedText(*cmbDestinationFields);
    m.DefaultValue = text(txtDefaultValue);
    m.UniqueProperty = TypedText(*cmbUniqueProperty);
    m.NativeProperty = chkNativeProperty->isChecked();
    TLDAPRuleFields& r = sync_.Rule;
    r.Name = text(txtRuleName);
    r.ContactType = cmbContactType->currentIndex();
    r.BLF = chkBLF->isChecked();
    r.Field = TypedText(*cmbField);
    r.Operator = cmbOperator->currentIndex();
    r.Value = text(txtValue);
}

// Derives the enabled state from sync_ and the controls alone and changes no data, so it can be
// called after any step. A new command button with a condition needs its line here.
void TLDAPSyncForm::states() {
    const bool any = sync_.SourceRows().Count() > 0 || sync_.Mark(LDAPMark::NewSource);
    // The search is recursive and also finds nested groups. Qt keeps a child disabled while its
    // group is disabled, whatever the lines below set, so with no source and no new one begun the
    // grouped controls stay off.
    for (QGroupBox* g : LDAPPanel->findChildren<QGroupBox*>())
        g->setEnabled(any);
    cmdSourceDetailsUpdate->setEnabled(sync_.Mark(LDAPMark::Details));
    cmdContainerUpdate->setEnabled(sync_.Mark(LDAPMark::Container));
    cmdScheduleUpdate->setEnabled(sync_.Mark(LDAPMark::Schedule));
    // Stays disabled while a new source is pending, so a second one cannot be started before the
    // first is saved or dropped.
    cmdNew->setEnabled(!sync_.Mark(LDAPMark::NewSource));
    cmdDelete->setEnabled(sync_.SourceRows().Count() > 0);
    // Reads the controls and not sync_.Fields, which can lag behind the typing because edited does
    // not copy text. Spaces alone count as empty, and an empty password does not block the test.
    cmdSourceTest->setEnabled(!txtHostName->text().trimmed().isEmpty() &&
                              !txtHostPort->text().trimmed().isEmpty() &&
                              !txtUserDN->text().trimmed().isEmpty());
    // The unit follows the type: "Day(s)", "Hour(s)", "Week(s)", "Month(s)".
    const int type = cmbType->currentIndex();
    // The type at index 0 has no interval, so the number is disabled and the label keeps its last
    // text.
    txtExecuteEvery->setEnabled(type != 0);
    if (type > 0) {
        const QString caption = cmbType->currentText();
        // Cuts the last two letters from the caption and adds "(s)", so "Weekly" becomes
        // "Week(s)". "Daily" would turn into "Dai(s)", which is why index 2 has its text written
        // out. Reordering the schedule types means changing this index too.
        DaysLabel->setText(type == 2 ? "Day(s)" : caption.left(caption.size() - 2) + "(s)");
    }
    cmdFieldsMappingUpdate->setEnabled(sync_.Mark(LDAPMark::Mapping));
    cmdFieldsAdd->setEnabled(sync_.Mark(LDAPMark::MappingRow));
    // Adding needs just an edited row, while updating also needs a selected row to write to.
    cmdFieldsUpdate->setEnabled(sync_.Mark(LDAPMark::MappingRow) && sync_.CurrentMappingRow() >= 0);
    cmdFieldsDelete->setEnabled(sync_.MappingRows().Count() > 0);
    cmbUniqueProperty->setEnabled(!chkNativeProperty->isChecked());
    cmdRulesUpdate->setEnabled(sync_.Mark(LDAPMark::Rule));
    // A new rule needs a current source to belong to, and a second one cannot be started while the
    // first is pending.
    cmdNewRule->setEnabled(sync_.CurrentSource() != nullptr && !sync_.Mark(LDAPMark::NewRule));
    cmdDeleteRules->setEnabled(sync_.RuleRows().Count() > 0);
    const bool filterOn = sync_.Mark(LDAPMark::Filter) && sync_.CurrentSource() != nullptr;
    cmdAdd->setEnabled(filterOn);
    cmdRuleItemUpdate->setEnabled(filterOn);
    // Removing is also possible without any edit, as long as a filter line is selected.
    cmdRemove->setEnabled(filterOn || sync_.CurrentFilter() >= 0);
    chkBLF->setEnabled(cmbContactType->currentIndex() == 0);
    cmdDirectoryRulesUpdate->setEnabled(sync_.Mark(LDAPMark::Groups));
}

// ResetFormReferences comes last here and in FormInitialise, and no member of the form is used
// after it. Keep that order, because the host may let go of the form in that call.
void TLDAPSyncForm::close() {
    LDAPPanel->hide();
    main_.ResetFormReferences();
}

// When OK refuses, the panel stays open with the typed values still in the controls, so the user
// can correct them.
void TLDAPSyncForm::cmdOKClick() {
    readFields();
    if (sync_.OK())
        close();
}

// The controls are not read, since the edits are being dropped, and unlike OK this cannot keep the
// panel open.
void TLDAPSyncForm::cmdCancelClick() {
    sync_.Cancel();
    close();
}

// Registers a factory, so a form is built when the registry calls it and not here. The context is
// captured by reference and must outlive the registered factory and the forms it makes; ownership
// of each form passes to the caller.
void AddLDAPSyncView(TViewRegistry& views, TAdminContext& context) {
    views.Add(ViewKind::LDAP, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TLDAPSyncForm>(context, form);
    });
}

} // namespace admin
