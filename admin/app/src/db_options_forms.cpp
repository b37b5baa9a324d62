/*
 * Builds the database options panel and the modal dialogs it opens, in one form for the
 * configuration databases and one for the logging databases. The view owns the list, and each
 * dialog holds a reference to it and acts on its selected row. A click in the list sets that
 * selection, UpdateButtons turns the row's status into enabled buttons, and a handler opens a
 * dialog or calls a database function. Handlers that may change rows then call RefreshList, since
 * the list on screen reads its cells from the same rows. Setup has to run before the panel is
 * used, because it loads the list and fits the buttons to the kind.
 */
#include "admin/app/db_options_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>
#include <system_error>

#include "admin/app/small_forms.h"
#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/dirtree/dir_tree.h"
#include "admin/frame/form_helpers.h"
#include "admin/sql/db_settings.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"

namespace admin {

namespace {

QString qs(const std::string& text) {
    return platform::ui::toQt(text);
}

std::string text(const QLineEdit* edit) {
    return TypedText(*edit);
}

// Makes a button without a parent. It gets its owner when the layout it is put in belongs to a
// widget, so each button made here has to end up in a layout.
QPushButton* button(const char* name, const char* caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// A maxLength of 0 keeps Qt's own limit; a positive one also cuts text set by code, not just typed
// text.
QLineEdit* edit(const char* name, int maxLength = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Hands both buttons back through the caller's members, so the caller can connect them afterwards.
// The row and its buttons have no owner until the caller adds the row to the dialog's layout. OK
// is the default button, so Enter presses it.
QHBoxLayout* okCancel(QPushButton*& ok, QPushButton*& cancel) {
    auto* row = new QHBoxLayout;
    ok = button("OKButton", "&OK");
    ok->setDefault(true);
    cancel = button("CancelButton", "&Cancel");
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// The characters a SQL Server database name may be typed with.
QValidator* sqlNameValidator(QObject* parent) {
    // The pattern has to match the whole text, and a space is not among its characters: "Sales-01"
    // can be typed, while "Sales 01" stops at the space. The star lets the edit be empty, so an
    // empty name needs a check of its own. The parent owns the validator.
    return new QRegularExpressionValidator(QRegularExpression("[!#$%&()\\-0-9@A-Z^_`a-z~]*"), parent);
}

// The login group of the creation, copy and properties dialogs: ticked, the edits are enabled
// in window colour; unticked, disabled in button face and emptied.
void followAuthentication(QCheckBox* box, QLineEdit* user, QLineEdit* password) {
    // Enabling and colour are set together because the palette is changed by hand here; one
    // without the other would leave a disabled edit looking ready for typing.
    const bool on = box->isChecked();
    for (QLineEdit* e : {user, password}) {
        e->setEnabled(on);
        QPalette palette = e->palette();
        palette.setColor(QPalette::Base, on ? WindowColour() : ButtonFaceColour());
        e->setPalette(palette);
        // A disabled edit still returns its text, and the OK handlers read these edits without
        // asking the tick box. Emptying them is what makes an unticked box mean no login. Ticking
        // the box again brings back empty edits, not the earlier text.
        if (!on)
            e->clear();
    }
}

// Makes the group and hands its three controls back through the caller's members. The box starts
// ticked and the edits enabled, which agree with each other; the caller then adjusts both to its
// engine or row. The caller must also put the group into a layout, which gives it an owner.
QGroupBox* authenticationGroup(QCheckBox*& check, QLineEdit*& user, QLineEdit*& password) {
    auto* group = new QGroupBox;
    group->setObjectName("AuthenticationGroupBox");
    auto* form = new QFormLayout(group);
    check = new QCheckBox("SQL Server Authentication");
    check->setObjectName("chkUseSQLAuthintication");
    check->setChecked(true);
    user = edit("DBUserNameEdit");
    password = edit("DBPassWordEdit");
    password->setEchoMode(QLineEdit::Password);
    form->addRow(check);
    form->addRow("User Name: ", user);
    form->addRow("Password: ", password);
    return group;
}

// Asks for a server or a folder, depending on the engine, and returns the choice. When nothing is
// chosen it returns the current text, so callers can put the result into the path edit without
// testing for a cancel.
std::string browse(const std::string& driver, platform::Registry& registry, QWidget* parent,
                   const std::string& current) {
    if (IsSqlServerDriver(driver)) {
        TServerSelectionForm selection(registry, parent);
        selection.exec();
        return selection.SelectedServer.empty() ? current : selection.SelectedServer;
    }
    // The directory form fills this string by reference; if it is still empty afterwards, that
    // counts as no choice.
    std::string directory;
    LaunchDirectorySelectionForm(directory);
    return directory.empty() ? current : directory;
}

} // namespace

// The label starts empty: the caller sets the title and text before showing the box.
TCompactRepairProgress::TCompactRepairProgress(QWidget* parent) : QDialog(parent) {
    setObjectName("TCompactRepairProgress");
    auto* layout = new QVBoxLayout(this);
    ProgressLabel = new QLabel;
    ProgressLabel->setObjectName("ProgressLabel");
    layout->addWidget(ProgressLabel);
}

// The customised hints leave the title bar with its caption and no close button, so the window
// offers none while the purge runs.
TProgressForm::TProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("TProgressForm");
    auto* layout = new QVBoxLayout(this);
    Gauge1 = new QProgressBar;
    Gauge1->setObjectName("Gauge1");
    // Positions from the purge go straight to the gauge, in thousandths: 250 shows as a quarter.
    // QProgressBar ignores a value outside the range, so a position of 1001 would leave the gauge
    // where it was.
    Gauge1->setRange(0, 1000);
    Gauge1->setValue(0);
    layout->addWidget(Gauge1);
    resize(320, 60);
}

// ---- The options view ----

TConfigDBOptionsForm::TConfigDBOptionsForm(TQdxConfigurationForm& main, platform::Registry& registry,
                                           std::string kind)
    : DBOptionsPanel(new QWidget), main_(main), registry_(registry), kind_(std::move(kind)) {
    // The panel is made without a parent and holds all the view's controls, so moving this one
    // widget into the main window's host panel moves the whole view.
    DBOptionsPanel->setObjectName("DBOptionsPanel");
    auto* layout = new QVBoxLayout(DBOptionsPanel);
    DBListView = new platform::ui::ReportView("DBListView");
    DBListView->setColumns({{"Name", 130}, {"Description", 250}, {"Server Name", 250}, {"Status", 90}});
    // The list widget asks for its cell texts through this callback and gets them from list_, so
    // its row count must follow list_.Rows. A row past the end would make at() throw, which is why
    // RefreshList sets the count before it redraws.
    DBListView->setOwnerData([this](int row, int column) -> std::string {
        const TDatabaseEntry& e = list_.Rows.at(static_cast<size_t>(row));
        switch (column) {
        case 0:
            return e.Name;
        case 1:
            return e.Description;
        case 2:
            return e.Location;
        default:
            return e.Status;
        }
    });
    // Selecting a row on screen ends in list_.Selected, which the button handlers and the dialogs
    // go by.
    DBListView->onSelectionChanged = [this](int) { selectFromView(); };
    layout->addWidget(DBListView, 1);

    DBPageControl = new QTabWidget;
    DBPageControl->setObjectName("DBPageControl");
    // Makes one tab page with its buttons in a row; the stretch after them keeps them at the left.
    // Adding the tab gives the page to the tab widget, and the page's layout owns its place in
    // turn, so nothing here is freed by hand.
    auto page = [&](const char* name, const char* caption, std::initializer_list<QPushButton*> buttons) {
        auto* p = new QWidget;
        p->setObjectName(name);
        auto* row = new QHBoxLayout(p);
        for (QPushButton* b : buttons)
            row->addWidget(b);
        row->addStretch();
        DBPageControl->addTab(p, caption);
        return p;
    };
    OpenButton = button("OpenButton", "O&pen");
    CloseButton = button("CloseButton", "&Close");
    NewButton = button("NewButton", "&New");
    PropertiesButton = button("PropertiesButton", "&Properties");
    CopyButton = button("CopyButton", "&Copy");
    MoveButton = button("MoveButton", "&Move");
    btnNewLogDb = button("btnNewLogDb", "&New");
    PurgeButton = button("PurgeButton", "&Purge");
    CompactDBButton = button("CompactDBButton", "&Compact");
    RepairDBButton = button("RepairDBButton", "&Repair");
    DeleteDBButton = button("DeleteDBButton", "&Delete");
    // The order of these three calls fixes the tab numbers. Setup hides tab 0 for the log kind and
    // relies on that being the Select page.
    SelectPage = page("Select", "Select", {OpenButton, CloseButton});
    MaintenancePage = page("Maintenance", "Maintenance",
                           {NewButton, btnNewLogDb, PropertiesButton, CopyButton, MoveButton});
    HousekeepingPage =
        page("Housekeeping", "Housekeeping", {PurgeButton, CompactDBButton, RepairDBButton, DeleteDBButton});
    layout->addWidget(DBPageControl);
    auto* bottom = new QHBoxLayout;
    OKButton = button("OKButton", "&OK");
    bottom->addStretch();
    bottom->addWidget(OKButton);
    layout->addLayout(bottom);

    // Pairs each button with its method, so that one loop makes all the connections. A new button
    // needs an entry here, or its click does nothing.
    const std::pair<QPushButton*, void (TConfigDBOptionsForm::*)()> handlers[] = {
        {OpenButton, &TConfigDBOptionsForm::OpenButtonClick},
        {CloseButton, &TConfigDBOptionsForm::CloseButtonClick},
        {NewButton, &TConfigDBOptionsForm::NewButtonClick},
        {btnNewLogDb, &TConfigDBOptionsForm::btnNewLogDbClick},
        {PropertiesButton, &TConfigDBOptionsForm::PropertiesButtonClick},
        {CopyButton, &TConfigDBOptionsForm::CopyButtonClick},
        {MoveButton, &TConfigDBOptionsForm::MoveButtonClick},
        {PurgeButton, &TConfigDBOptionsForm::PurgeButtonClick},
        {CompactDBButton, &TConfigDBOptionsForm::CompactDBButtonClick},
        {RepairDBButton, &TConfigDBOptionsForm::RepairDBButtonClick},
        {DeleteDBButton, &TConfigDBOptionsForm::DeleteDBButtonClick},
        {OKButton, &TConfigDBOptionsForm::OKButtonClick}};
    // The method pointer is copied into the lambda, because the table is gone once the constructor
    // ends. The panel is the context object, so the connections end when the panel is deleted.
    for (const auto& [b, handler] : handlers)
        QObject::connect(b, &QPushButton::clicked, DBOptionsPanel, [this, h = handler] { (this->*h)(); });
    // Connected after the pages are added, because adding the first tab already changes the
    // current page and would call the handler in the middle of construction.
    QObject::connect(DBPageControl, &QTabWidget::currentChanged, DBOptionsPanel,
                     [this] { DBPageControlChange(); });
}

TConfigDBOptionsForm::~TConfigDBOptionsForm() {
    // Deleted in the destructor's body, while list_ still exists, because the list widget's
    // callbacks reach into this object. Qt takes the panel out of its parent at the same time, so
    // the host panel does not delete it again.
    delete DBOptionsPanel;
}

bool TConfigDBOptionsForm::FormInitialise() {
    try {
        Setup();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Fits the one set of controls to the kind, then loads the list. Buttons that depend on a row
// start disabled and are enabled by UpdateButtons once a row is selected; buttons the kind does
// not use are hidden.
void TConfigDBOptionsForm::Setup() {
    assertMainThread();
    const bool log = kind_ == "Log";
    DBOptionsPanel->setProperty("helpContext", log ? 9 : 8);
    PurgeButton->setProperty("helpContext", 131);
    if (log) {
        caption_ = "Log Database Options";
        const TAdminContext& context = adminContext();
        // The pointer is tested before the flag is read, so without registry data the button is
        // hidden.
        btnNewLogDb->setVisible(context.RegistryData && context.RegistryData->CreateNewLogFile);
        DBPageControl->setTabVisible(0, false);
        PropertiesButton->setEnabled(false);
        NewButton->setVisible(false);
        CopyButton->setVisible(false);
        MoveButton->setEnabled(false);
        PurgeButton->setEnabled(false);
        CompactDBButton->setEnabled(false);
        RepairDBButton->setEnabled(false);
        DeleteDBButton->setVisible(false);
        // Open and Close move onto the maintenance page.
        auto* row = static_cast<QHBoxLayout*>(MaintenancePage->layout());
        // Both go in at position 0, Close first and then Open, so the row reads Open, Close, New
        // and so on. Inserting a button into this layout takes it out of the Select page, which is
        // hidden for the log kind.
        row->insertWidget(0, CloseButton);
        row->insertWidget(0, OpenButton);
        OpenButton->setEnabled(false);
        CloseButton->setEnabled(false);
        DBPageControl->setCurrentWidget(MaintenancePage);
    } else {
        caption_ = "Configuration Database Options";
        DBPageControl->setCurrentWidget(SelectPage);
        OpenButton->setEnabled(false);
        PropertiesButton->setEnabled(false);
        CopyButton->setEnabled(false);
        MoveButton->setEnabled(false);
        CompactDBButton->setVisible(false);
        RepairDBButton->setEnabled(false);
        DeleteDBButton->setEnabled(false);
        CloseButton->setEnabled(false);
        PurgeButton->setVisible(false);
        btnNewLogDb->setVisible(false);
    }
    list_ = LoadDatabaseList(kind_, registry_);
    RefreshList();
    // Called directly because the tab widget signals a change only when the current page really
    // changes, and the right page may already be the current one.
    DBPageControlChange();
}

// Matches the screen to list_ after rows were added, removed or edited. The selection is saved
// first, because changing the row count can move the widget's own selection, and selectFromView
// would then write that into list_.Selected.
void TConfigDBOptionsForm::RefreshList() {
    const int selected = list_.Selected;
    DBListView->setRowCount(static_cast<int>(list_.Rows.size()));
    DBListView->refreshRows();
    if (selected >= 0 && selected < static_cast<int>(list_.Rows.size()))
        DBListView->setSelectedRow(selected);
    // An index past the end becomes -1, meaning no selection. With three rows and index 2
    // selected, removing one row leaves two; 2 is not below 2, so the selection is dropped. A
    // negative index stays as it is.
    list_.Selected = selected < static_cast<int>(list_.Rows.size()) ? selected : -1;
}

void TConfigDBOptionsForm::selectFromView() {
    list_.Selected = DBListView->selectedRow();
    UpdateButtons();
}

// Sets the buttons from the selected row's status. Closed: Open, Copy, Move and Delete are on,
// Close and Repair off. Open: the other way round. Not found: Delete is on again, Repair off.
// Properties and Purge are on for a row of any status, and without a row everything is off.
void TConfigDBOptionsForm::UpdateButtons() {
    const TDatabaseEntry* row = list_.SelectedRow();
    if (row == nullptr) {
        for (QPushButton* b : {OpenButton, PropertiesButton, CopyButton, MoveButton, PurgeButton,
                               RepairDBButton, DeleteDBButton, CloseButton})
            b->setEnabled(false);
        CompactDBButton->setVisible(false);
        return;
    }
    const bool closed = row->Status == kStatusClosed;
    for (QPushButton* b : {OpenButton, CopyButton, MoveButton, DeleteDBButton})
        b->setEnabled(closed);
    if (closed) {
        CloseButton->setEnabled(false);
        RepairDBButton->setEnabled(false);
    }
    if (row->Status == kStatusOpen) {
        CloseButton->setEnabled(true);
        RepairDBButton->setEnabled(true);
        DeleteDBButton->setEnabled(false);
    }
    PropertiesButton->setEnabled(true);
    PurgeButton->setEnabled(true);
    // Comes after the general rules because it overrides them: the loop above has just disabled
    // Delete, as the status is not closed, and a database that cannot be found must still be
    // deletable.
    if (row->Status == kStatusNotFound) {
        RepairDBButton->setEnabled(false);
        DeleteDBButton->setEnabled(true);
    }
    CompactDBButton->setVisible(false);
}

// Opens the selected database in steps that each may stop it: the file must exist, the test
// connection must work and the version check must pass. Only then are tables or indexes added, the
// statuses set and the list saved, so a refusal at any of those checks leaves the rows as they
// were.
void TConfigDBOptionsForm::OpenButtonClick() {
    assertMainThread();
    try {
        TDatabaseEntry* row = list_.SelectedRow();
        if (row == nullptr)
            return;
        TAdminContext& context = adminContext();
        // The database opens on the engine it was made on, whatever the one open before.
        const std::string driver = EntryDriver(kind_, *row);
        const bool sqlServer = IsSqlServerDriver(driver);
        const std::string location = row->Location;
        // A file that has gone is not made again, empty, by the test connection.
        std::error_code ec;
        // With the error code argument, exists() returns false on a failed lookup instead of
        // throwing, so a path that cannot be reached gets the same message as a missing file.
        if (!sqlServer && !std::filesystem::exists(DatabaseFile(location, row->Name), ec)) {
            Inform("Unable to open " + location + row->Name + ".");
            return;
        }
        // A file database is tested without a login and with ".mdb" after its name, so "Calls" is
        // tried as "Calls.mdb". A server database uses the row's login and its bare name, with the
        // location as the server.
        const bool opened =
            sqlServer ? CreateDSNAndTest(kind_, row->Login, row->Password, location, row->Name, driver, "")
                      : CreateDSNAndTest(kind_, "", "", location, row->Name + ".mdb", driver, "");
        if (!opened) {
            Inform("Unable to open " + location + row->Name + ".");
            return;
        }
        TRegistryData& r = *context.RegistryData;
        const bool config = kind_ == "Config";
        // The checks log in as the chosen database's engine does; a refusal keeps the one before.
        std::string& kindDriver = config ? r.ConfigDriver : r.LogDriver;
        // kindDriver is a reference into the shared registry data, so setting it takes effect for
        // the check at once; the old value has to be kept here to put it back after a refusal.
        const std::string before = kindDriver;
        kindDriver = driver;
        std::string version;
        int32_t major = 0, minor = 0;
        if (!CheckDatabaseVersion(row->Name, config ? 1 : 0, config ? r.ConfigVersionNo : r.LogVersionNo,
                                  config ? r.ConfigMajorNo : r.LogMajorNo,
                                  config ? r.ConfigMinorNo : r.LogMinorNo, version, major, minor, row->Login,
                                  row->Password)) {
            kindDriver = before;
            return;
        }
        // A database made by an earlier version gets the tables and indexes added since.
        if (config)
            AddMissingConfigTables(row->Login, row->Password);
        else
            AddMissingLogIndexes(row->Login, row->Password);
        // Works out each row's status anew with that row's own engine and login. The selected row
        // is in the loop too, so it is marked open afterwards; the other way round, the loop would
        // overwrite the mark.
        for (TDatabaseEntry& each : list_.Rows)
            each.Status = EntryStatus(kind_, EntryDriver(kind_, each), each.Location, each.Name, "",
                                      each.Login, each.Password);
        row->Status = kStatusOpen;
        SaveDatabaseList(list_, kind_, registry_);
        RefreshList();
        UpdateButtons();
    } catch (const std::exception&) {
    }
}

// Closing marks the row as closed and saves the list. The buttons are then set again, because a
// closed row allows Copy, Move and Delete, which an open one does not.
void TConfigDBOptionsForm::CloseButtonClick() {
    if (TDatabaseEntry* row = list_.SelectedRow()) {
        row->Status = kStatusClosed;
        SaveDatabaseList(list_, kind_, registry_);
        RefreshList();
        UpdateButtons();
    }
}

void TConfigDBOptionsForm::NewButtonClick() {
    // The dialog works on list_ itself, so a created database is already in the rows when exec
    // returns. The list is refreshed after a cancel as well, which changes nothing on screen.
    TNewDBForm form(list_, kind_, registry_, DBOptionsPanel);
    form.exec();
    RefreshList();
    UpdateButtons();
}

void TConfigDBOptionsForm::btnNewLogDbClick() {
    NewButtonClick();
    const TAdminContext& context = adminContext();
    // The flag is read again after the dialog, so the button disappears if it no longer holds.
    btnNewLogDb->setVisible(context.RegistryData && context.RegistryData->CreateNewLogFile);
}

void TConfigDBOptionsForm::CopyButtonClick() {
    if (list_.SelectedRow() == nullptr)
        return;
    TCopyDBForm form(list_, false, kind_, registry_, DBOptionsPanel);
    form.exec();
    RefreshList();
    UpdateButtons();
}

void TConfigDBOptionsForm::MoveButtonClick() {
    if (list_.SelectedRow() == nullptr)
        return;
    // The selected row's own engine decides, not the kind's current one, since a list can hold
    // databases of both engines. A server database is moved with the copy dialog in its move mode;
    // a file database has a dialog that asks for just the new path.
    if (IsSqlServerDriver(EntryDriver(kind_, *list_.SelectedRow()))) {
        TCopyDBForm form(list_, true, kind_, registry_, DBOptionsPanel);
        form.exec();
    } else {
        TMoveDBForm form(list_, kind_, registry_, DBOptionsPanel);
        form.exec();
    }
    RefreshList();
    UpdateButtons();
}

void TConfigDBOptionsForm::PropertiesButtonClick() {
    if (list_.SelectedRow() == nullptr) {
        PropertiesButton->setEnabled(false);
        return;
    }
    TDBPropertiesForm form(list_, kind_, registry_, DBOptionsPanel);
    form.exec();
    // The dialog edits the description and the login but not the status, so the buttons need no
    // update.
    RefreshList();
}

void TConfigDBOptionsForm::PurgeButtonClick() {
    TDeleteDatesForm form(list_, DBOptionsPanel);
    form.exec();
}

void TConfigDBOptionsForm::DeleteDBButtonClick() {
    if (list_.SelectedRow() == nullptr) {
        DeleteDBButton->setEnabled(false);
        return;
    }
    DeleteDatabase(list_, kind_, registry_);
    // Runs before the selection is tested, because this is what turns an index past the end into
    // no selection, as after deleting the last row.
    RefreshList();
    if (list_.SelectedRow() == nullptr)
        for (QPushButton* b :
             {DeleteDBButton, RepairDBButton, CompactDBButton, PropertiesButton, CopyButton, MoveButton})
            b->setEnabled(false);
    UpdateButtons();
}

void TConfigDBOptionsForm::RepairDBButtonClick() {
    TCompactRepairProgress progress(DBOptionsPanel);
    progress.setWindowTitle("Repair Database");
    progress.ProgressLabel->setText("Repair in progress...");
    progress.show();
    // The repair runs on this thread and holds up the event loop, so the box must be painted now
    // or it could stay blank throughout. It closes by itself on either way out, when the local
    // object is destroyed.
    QApplication::processEvents();
    if (list_.SelectedRow() == nullptr) {
        RepairDBButton->setEnabled(false);
        return;
    }
    RepairDatabase(list_, kind_);
}

void TConfigDBOptionsForm::CompactDBButtonClick() {
    TCompactRepairProgress progress(DBOptionsPanel);
    progress.setWindowTitle("Compacting Database");
    progress.ProgressLabel->setText("Compaction in progress...");
    progress.show();
    // As with the repair, the box is painted before the blocking call and goes away when the
    // method returns.
    QApplication::processEvents();
    if (list_.SelectedRow() == nullptr) {
        CompactDBButton->setEnabled(false);
        return;
    }
    CompactDatabase(list_, kind_);
}

// Also the way out when the main window closes, through Leave. There is nothing to save here:
// Open, Close and the properties dialog save the list themselves. ResetFormReferences comes last
// because the main window then lets go of this view.
void TConfigDBOptionsForm::OKButtonClick() {
    DBOptionsPanel->hide();
    main_.ResetFormReferences();
}

void TConfigDBOptionsForm::DBPageControlChange() {
    // The number goes on the main window, whereas Setup puts the view's general one on the panel.
    // The Select page has no number here, so choosing it leaves the main window's as it is.
    const bool config = kind_ == "Config";
    QWidget* page = DBPageControl->currentWidget();
    if (page == MaintenancePage)
        main_.setProperty("helpContext", config ? 123 : 71);
    else if (page == HousekeepingPage)
        main_.setProperty("helpContext", config ? 127 : 128);
}

// ---- Creation ----

TNewDBForm::TNewDBForm(TDatabaseList& list, std::string kind, platform::Registry& registry, QWidget* parent)
    : QDialog(parent), list_(list), kind_(std::move(kind)), registry_(registry), driver_(KindDriver(kind_)) {
    // driver_ is worked out from kind_, because the parameter has been moved from by then. This
    // depends on kind_ being declared before driver_ in the class.
    setObjectName("TNewDBForm");
    setMinimumWidth(460);
    setWindowTitle(kind_ == "Log" ? "Create Logging Database" : "Create Configuration Database");
    setProperty("helpContext", 70);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox;
    auto* form = new QFormLayout(box);
    EngineCombo = new QComboBox;
    EngineCombo->setObjectName("EngineCombo");
    // The order matters: index 0 is the file engine and index 1 the server engine, both in the
    // next statement and in the handler for a changed choice.
    EngineCombo->addItems({kSQLiteEngine, kPostgreSQLEngine});
    EngineCombo->setCurrentIndex(IsSqlServerDriver(driver_) ? 1 : 0);
    // An installation that has not chosen an engine yet makes what the dialog shows.
    if (driver_.empty())
        driver_ = kAccessDriver;
    form->addRow("Engine: ", EngineCombo);
    DBNameEdit = edit("DBNameEdit", 15);
    DBDescriptionEdit = edit("DBDescriptionEdit", 250);
    DBPathEdit = edit("DBPathEdit");
    BrowseButton = button("BrowseButton", "&Browse");
    Label1 = new QLabel("Path: ");
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(DBPathEdit, 1);
    pathRow->addWidget(BrowseButton);
    form->addRow("Name: ", DBNameEdit);
    form->addRow("Description: ", DBDescriptionEdit);
    form->addRow(Label1, pathRow);
    layout->addWidget(box);
    AuthenticationGroupBox = authenticationGroup(chkUseSQLAuthintication, DBUserNameEdit, DBPassWordEdit);
    layout->addWidget(AuthenticationGroupBox);
    layout->addLayout(okCancel(OKButton, CancelButton));
    if (kind_ == "Log")
        DBNameEdit->setText("VelLogDB");
    // Connected after the starting index is set, so the handler does not run before the controls
    // it changes exist. The PostgreSQL choice is held as kSqlServerDriver, and the rest of the
    // dialog goes by that value.
    connect(EngineCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        driver_ = index == 1 ? kSqlServerDriver : kAccessDriver;
        SetControlsState();
    });
    connect(chkUseSQLAuthintication, &QCheckBox::clicked, this, [this] { chkUseSQLAuthinticationClick(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    SetControlsState();
}

// Fits the dialog to the engine and runs again at each change of engine. A server needs a server
// name, a login and a restricted database name; a file needs a folder, with no login group and no
// limit on the characters.
void TNewDBForm::SetControlsState() {
    const bool sqlServer = IsSqlServerDriver(driver_);
    DBNameEdit->setValidator(sqlServer ? sqlNameValidator(DBNameEdit) : nullptr);
    DBUserNameEdit->setEnabled(sqlServer);
    DBPassWordEdit->setEnabled(sqlServer);
    Label1->setText(sqlServer ? "Server: " : "Path: ");
    chkUseSQLAuthintication->setVisible(sqlServer);
    AuthenticationGroupBox->setVisible(sqlServer);
    // Showing or hiding the login group changes the height needed, so the window is fitted again.
    adjustSize();
}

void TNewDBForm::chkUseSQLAuthinticationClick() {
    followAuthentication(chkUseSQLAuthintication, DBUserNameEdit, DBPassWordEdit);
}

void TNewDBForm::BrowseButtonClick() {
    DBPathEdit->setText(qs(browse(driver_, registry_, this, text(DBPathEdit))));
}

void TNewDBForm::OKButtonClick() {
    assertMainThread();
    const bool sqlServer = IsSqlServerDriver(driver_);
    // Shows the message and moves the focus to the entry at fault. It returns nothing, so a check
    // can leave the handler in the same statement, and the user sees one message at a time.
    auto refuse = [](const std::string& message, QLineEdit* focus) {
        Inform(message);
        focus->setFocus();
    };
    if (DBNameEdit->text().isEmpty())
        return refuse("You must specify a database name.", DBNameEdit);
    // The validator limits typing, but it does not alter text already there. A name such as "My
    // Log", typed while the file engine was chosen, is still in the edit after a switch to the
    // server engine and is caught here.
    if (sqlServer && DBNameEdit->text().contains(' '))
        return refuse("Spaces are not allowed in database name.", DBNameEdit);
    if (DBPathEdit->text().isEmpty())
        return refuse(MissingLocationText(sqlServer), DBPathEdit);
    if (DBDescriptionEdit->text().isEmpty())
        return refuse("You must specify a description.", DBDescriptionEdit);
    // The name is trimmed for this test, so spaces alone do not count as a user name. With the box
    // unticked no name is needed, as both edits have been emptied.
    if (sqlServer && chkUseSQLAuthintication->isChecked() && DBUserNameEdit->text().trimmed().isEmpty())
        return refuse("You must specify a user name for SQL Server Authentication.", DBUserNameEdit);
    // Made with the chosen engine; the other databases of the kind keep theirs.
    bool made = false;
    try {
        // Lives inside the try block, so it is destroyed before the catch block shows its message.
        HourglassCursor hourglass;
        // For a file database the login and password are passed as empty strings, whatever the
        // hidden edits hold. If this returns false or throws, the dialog stays open with the
        // entries kept.
        made = CreateDatabase(list_,
                              {kind_, text(DBNameEdit), text(DBDescriptionEdit), text(DBPathEdit),
                               sqlServer ? text(DBUserNameEdit) : std::string(),
                               sqlServer ? text(DBPassWordEdit) : std::string(), driver_},
                              registry_);
    } catch (const std::exception& e) {
        Inform(e.what());
    }
    if (made)
        accept();
}

// ---- Copy and move ----

TCopyDBForm::TCopyDBForm(TDatabaseList& list, bool move, std::string kind, platform::Registry& registry,
                         QWidget* parent)
    : QDialog(parent), list_(list), move_(move), kind_(std::move(kind)), registry_(registry),
      driver_(list_.SelectedRow() ? EntryDriver(kind_, *list_.SelectedRow()) : KindDriver(kind_)) {
    // The engine comes from the selected row, so a copy stays on its source's engine and the
    // dialog offers no choice of one. Without a row it falls back to the kind's engine and an
    // empty source name.
    setObjectName("TCopyDBForm");
    setMinimumWidth(460);
    const TDatabaseEntry* source = list_.SelectedRow();
    const std::string sourceName = source ? source->Name : std::string();
    setWindowTitle(qs((move_ ? "Move Database " : "Copy Database ") + sourceName));
    setProperty("helpContext", move_ ? 126 : 125);
    auto* layout = new QVBoxLayout(this);
    CopyDBGroupBox = new QGroupBox(" Copy To ");
    CopyDBGroupBox->setObjectName("CopyDBGroupBox");
    auto* form = new QFormLayout(CopyDBGroupBox);
    DBNameEdit = edit("DBNameEdit", 15);
    DBDescriptionEdit = edit("DBDescriptionEdit", 250);
    DBPathEdit = edit("DBPathEdit");
    BrowseButton = button("BrowseButton", "&Browse");
    Label1 = new QLabel("Path: ");
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(DBPathEdit, 1);
    pathRow->addWidget(BrowseButton);
    form->addRow("Name: ", DBNameEdit);
    form->addRow("Description: ", DBDescriptionEdit);
    form->addRow(Label1, pathRow);
    AuthenticationGroupBox = authenticationGroup(chkUseSQLAuthintication, DBUserNameEdit, DBPassWordEdit);
    form->addRow(AuthenticationGroupBox);
    layout->addWidget(CopyDBGroupBox);
    layout->addLayout(okCancel(OKButton, CancelButton));
    if (IsSqlServerDriver(driver_))
        DBNameEdit->setValidator(sqlNameValidator(DBNameEdit));
    connect(chkUseSQLAuthintication, &QCheckBox::clicked, this, [this] { chkUseSQLAuthinticationClick(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    SetControlsState();
}

void TCopyDBForm::SetControlsState() {
    const bool sqlServer = IsSqlServerDriver(driver_);
    DBUserNameEdit->setEnabled(sqlServer);
    DBPassWordEdit->setEnabled(sqlServer);
    chkUseSQLAuthintication->setEnabled(sqlServer);
    Label1->setText(sqlServer ? "Server: " : "Path: ");
    // For a server database the name starts as the source's. A copy may change it; a move keeps
    // it, so the edit is disabled and just the server and the rest can be entered. For a file
    // database the name starts empty.
    if (sqlServer) {
        const TDatabaseEntry* source = list_.SelectedRow();
        DBNameEdit->setText(qs(source ? source->Name : std::string()));
        DBNameEdit->setEnabled(!move_);
        if (move_)
            CopyDBGroupBox->setTitle(" Move To ");
    }
}

void TCopyDBForm::chkUseSQLAuthinticationClick() {
    followAuthentication(chkUseSQLAuthintication, DBUserNameEdit, DBPassWordEdit);
}

void TCopyDBForm::BrowseButtonClick() {
    DBPathEdit->setText(qs(browse(driver_, registry_, this, text(DBPathEdit))));
}

void TCopyDBForm::OKButtonClick() {
    try {
        const bool sqlServer = IsSqlServerDriver(driver_);
        // The entries go on as typed, with the login left empty for a file database; move_ tells
        // the call whether this is a move. The dialog closes on success, and otherwise stays open
        // so that the entries can be corrected.
        if (CopyDatabase(list_,
                         {kind_, text(DBNameEdit), text(DBDescriptionEdit), text(DBPathEdit),
                          sqlServer ? text(DBUserNameEdit) : std::string(),
                          sqlServer ? text(DBPassWordEdit) : std::string(), move_},
                         registry_))
            accept();
    } catch (const std::exception& e) {
        Inform(e.what());
    }
}

TMoveDBForm::TMoveDBForm(TDatabaseList& list, std::string kind, platform::Registry& registry, QWidget* parent)
    : QDialog(parent), list_(list), kind_(std::move(kind)), registry_(registry) {
    // Moves a file database to another folder. Name and description are shown for information and
    // cannot be edited, so the path is the one entry that OK passes on.
    setObjectName("TMoveDBForm");
    setMinimumWidth(460);
    const TDatabaseEntry* source = list_.SelectedRow();
    setWindowTitle(qs("Move Database " + (source ? source->Name : std::string())));
    setProperty("helpContext", 126);
    auto* layout = new QVBoxLayout(this);
    MoveDBGroupBox = new QGroupBox(" Move To ");
    MoveDBGroupBox->setObjectName("MoveDBGroupBox");
    auto* form = new QFormLayout(MoveDBGroupBox);
    DBNameEdit = edit("DBNameEdit");
    DBDescriptionEdit = edit("DBDescriptionEdit");
    DBNameEdit->setReadOnly(true);
    DBDescriptionEdit->setReadOnly(true);
    if (source) {
        DBNameEdit->setText(qs(source->Name));
        DBDescriptionEdit->setText(qs(source->Description));
    }
    DBPathEdit = edit("DBPathEdit");
    BrowseButton = button("BrowseButton", "&Browse");
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(DBPathEdit, 1);
    pathRow->addWidget(BrowseButton);
    form->addRow("Name: ", DBNameEdit);
    form->addRow("Description: ", DBDescriptionEdit);
    form->addRow("Path: ", pathRow);
    layout->addWidget(MoveDBGroupBox);
    layout->addLayout(okCancel(OKButton, CancelButton));
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    DBPathEdit->setFocus();
}

void TMoveDBForm::BrowseButtonClick() {
    // The empty driver stands for no server engine, so the folder selection opens; this dialog is
    // used for file databases.
    DBPathEdit->setText(qs(browse("", registry_, this, text(DBPathEdit))));
}

void TMoveDBForm::OKButtonClick() {
    // On failure the dialog stays open with the focus on the path, the one thing the user can
    // change here.
    if (MoveFileDatabase(list_, kind_, text(DBPathEdit), registry_))
        accept();
    else
        DBPathEdit->setFocus();
}

// ---- Properties ----

TDBPropertiesForm::TDBPropertiesForm(TDatabaseList& list, std::string kind, platform::Registry& registry,
                                     QWidget* parent)
    : QDialog(parent), list_(list), kind_(std::move(kind)), registry_(registry) {
    setObjectName("TDBPropertiesForm");
    setMinimumWidth(460);
    setWindowTitle("Database Properties");
    setProperty("helpContext", kind_ == "Log" ? 281 : 124);
    auto* layout = new QVBoxLayout(this);
    PropertiesGroupBox = new QGroupBox(" Properties ");
    PropertiesGroupBox->setObjectName("PropertiesGroupBox");
    auto* form = new QFormLayout(PropertiesGroupBox);
    DBNameEdit = edit("DBNameEdit");
    DBPathEdit = edit("DBPathEdit");
    DBNameEdit->setReadOnly(true);
    DBPathEdit->setReadOnly(true);
    DBDescriptionEdit = edit("DBDescriptionEdit", 250);
    const TDatabaseEntry* selected = list_.SelectedRow();
    // The row's own engine picks the label, so in a list with both engines each database shows
    // "Server" or "Path" correctly.
    const bool sqlServer = IsSqlServerDriver(selected ? EntryDriver(kind_, *selected) : KindDriver(kind_));
    Label1 = new QLabel(sqlServer ? "Server: " : "Path: ");
    form->addRow("Name: ", DBNameEdit);
    form->addRow("Description: ", DBDescriptionEdit);
    form->addRow(Label1, DBPathEdit);
    AuthenticationGroupBox = authenticationGroup(chkUseSQLAuthintication, DBUserNameEdit, DBPassWordEdit);
    form->addRow(AuthenticationGroupBox);
    layout->addWidget(PropertiesGroupBox);
    layout->addLayout(okCancel(OKButton, CancelButton));
    connect(chkUseSQLAuthintication, &QCheckBox::clicked, this, [this] { chkUseSQLAuthinticationClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    if (const TDatabaseEntry* row = list_.SelectedRow()) {
        DBNameEdit->setText(qs(row->Name));
        DBPathEdit->setText(qs(row->Location));
        DBDescriptionEdit->setText(qs(row->Description));
        DBUserNameEdit->setText(qs(row->Login));
        DBPassWordEdit->setText(qs(row->Password));
        // Only a closed database's login may change.
        const bool closed = row->Status == kStatusClosed;
        chkUseSQLAuthintication->setEnabled(closed);
        SetGroupBoxEnableState(*AuthenticationGroupBox, closed);
        // The tick follows from the login filled in above, so the edits must be filled first.
        // setChecked does not send the clicked signal, which is why the handler is called by hand
        // below.
        chkUseSQLAuthintication->setChecked(!DBUserNameEdit->text().isEmpty());
        // A closed row with a login gets enabled edits; a row without one gets empty, disabled
        // edits, whether open or closed. An open row with a login is left out, so its login stays
        // visible but cannot be changed.
        if (!chkUseSQLAuthintication->isChecked() || closed)
            chkUseSQLAuthinticationClick();
    }
    DBDescriptionEdit->setFocus();
}

void TDBPropertiesForm::chkUseSQLAuthinticationClick() {
    // A box that is disabled and ticked belongs to an open database with a login. Following the
    // tick would enable its edits, so nothing is done in that case.
    if (chkUseSQLAuthintication->isEnabled() || !chkUseSQLAuthintication->isChecked())
        followAuthentication(chkUseSQLAuthintication, DBUserNameEdit, DBPassWordEdit);
}

void TDBPropertiesForm::OKButtonClick() {
    try {
        // Trimmed for the test, so a description made of spaces is refused; the text is stored as
        // the edit returns it.
        if (platform::trim(text(DBDescriptionEdit)).empty()) {
            Inform("You must specify a description.");
            DBDescriptionEdit->setFocus();
            return;
        }
        if (text(DBDescriptionEdit).find(',') != std::string::npos) {
            Inform("The description may not hold a comma.");
            DBDescriptionEdit->setFocus();
            return;
        }
        TDatabaseEntry* row = list_.SelectedRow();
        if (row == nullptr)
            return;
        // Changes the row in place and then saves the whole list. For an open database the login
        // edits are disabled but still hold the values shown, so these are written back. An
        // unticked box has emptied them, which removes the login.
        row->Description = text(DBDescriptionEdit);
        row->Login = text(DBUserNameEdit);
        row->Password = text(DBPassWordEdit);
        SaveDatabaseList(list_, kind_, registry_);
        accept();
    } catch (const std::exception&) {
    }
}

// ---- Purge ----

TDeleteDatesForm::TDeleteDatesForm(TDatabaseList& list, QWidget* parent) : QDialog(parent), list_(list) {
    setObjectName("TDeleteDatesForm");
    setWindowTitle("Delete Data");
    setProperty("helpContext", 131);
    auto* layout = new QVBoxLayout(this);
    DeleteDatesGroupBox = new QGroupBox(" Purge Date ");
    DeleteDatesGroupBox->setObjectName("DeleteDatesGroupBox");
    auto* row = new QHBoxLayout(DeleteDatesGroupBox);
    row->addWidget(new QLabel("Delete All Data Before And Including: "));
    DateTimePicker = new QDateEdit;
    DateTimePicker->setObjectName("DateTimePicker");
    DateTimePicker->setCalendarPopup(true);
    DateTimePicker->setDisplayFormat("dd/MM/yyyy");
    // Today comes from the same clock that ValidatePurgeDate uses, so the date offered at the
    // start passes the check.
    const platform::DateTimeParts today = platform::decodeDateTime(platform::nowDateTime());
    DateTimePicker->setDate(QDate(today.year, today.month, today.day));
    row->addWidget(DateTimePicker);
    layout->addWidget(DeleteDatesGroupBox);
    layout->addLayout(okCancel(OKButton, CancelButton));
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TDeleteDatesForm::ValidatePurgeDate() {
    const QDate d = DateTimePicker->date();
    // Just the day is encoded, which gives its midnight. At 14:30 on 15 March, the 15th becomes
    // 00:00 that day and passes, while the 16th lies ahead of the clock and is refused. So today
    // itself can be picked.
    const platform::TDateTime picked = platform::encodeDateTime({d.year(), d.month(), d.day()});
    if (picked > platform::nowDateTime()) {
        Inform("Date must be less than today");
        return false;
    }
    return true;
}

void TDeleteDatesForm::OKButtonClick() {
    if (!ValidatePurgeDate()) {
        DateTimePicker->setFocus();
        return;
    }
    const QDate d = DateTimePicker->date();
    // The date dialog makes way for the progress window. Hiding also tells exec to end, but it
    // returns only after this handler does, so the purge is finished before the view goes on.
    hide();
    TProgressForm progress(this);
    progress.show();
    // Both callbacks use the progress window by reference, which holds because the purge runs
    // inside this method. It blocks the event loop, so a new caption is painted and events are
    // handled at once; otherwise the window would not show which table is being purged.
    PurgeProgress shown{[&](const std::string& caption) {
                            progress.setWindowTitle(qs(caption));
                            progress.repaint();
                            QApplication::processEvents();
                        },
                        [&](int position) { progress.Gauge1->setValue(position); }};
    // The purge gets the picked day as its midnight, the same value that was checked against the
    // clock.
    DeleteLogData(list_, platform::encodeDateTime({d.year(), d.month(), d.day()}), shown);
    progress.hide();
    accept();
}

} // namespace admin
