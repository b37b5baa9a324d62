/*
 * Builds two dialogs: the preferences of the sync service and a small prompt for the machine and
 * port to connect to. ShowSettings keeps a working copy of the settings and turns it into text for
 * the fields. OK reads the text back, validates it and folds it into the copy. The result then
 * goes property by property to a logged-in service, or into the registry when there is none. Line
 * edits are found by object name, so the constructor, Values, SetValues and the faults from
 * ValidateValues must agree on those strings.
 */
#include "managers/ldap/server_config_form.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "managers/ldap/ldap_context.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

namespace managers::ldap {

using platform::ui::fromQt;
using platform::ui::toQt;

namespace {

// These patterns limit the characters that can be typed, not the value: the star lets an empty
// field through, and ranges are left to ValidateValues on OK.
constexpr const char* kDigits = "[0-9]*";
constexpr const char* kHex = "[0-9A-Fa-f]*";
constexpr const char* kServerName = "[^#$%@]*";

// Makes the object name of a trace field from its group name by dropping the spaces: "MSI Server"
// with "LevelEdit" gives "MSIServerLevelEdit". Construction, reading and filling all go through
// here, so the names cannot drift apart.
std::string groupControl(const char* group, const char* what) {
    std::string name;
    for (const char* c = group; *c != '\0'; ++c)
        if (*c != ' ')
            name += *c;
    return name + what;
}

} // namespace

// The object name is the key Field searches by, so it has to be unique within the dialog. A null
// pattern means no validator, and a maxLength of zero or less keeps Qt's own limit.
QLineEdit* TServerConfigForm::edit(QWidget* parent, const char* name, const char* pattern, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // The validator is a child of the edit and is deleted with it.
    if (pattern != nullptr)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    // Qt applies this limit to text set by code too, so a longer value from SetValues would be
    // cut.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// Tabs are added in the order General, CT Server, Logging; Button1Click uses a fault's page number
// as the tab index, so a moved tab needs the same change in TConfigPage.
TServerConfigForm::TServerConfigForm(TLDAPManagerContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName("ServerConfigForm");
    setWindowTitle("Preferences");
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl1");
    layout->addWidget(PageControl);

    // General
    auto* general = new QWidget;
    general->setProperty("helpContext", 8);
    auto* generalLayout = new QVBoxLayout(general);
    auto* ldapGroup = new QGroupBox("LDAP Server ", general);
    auto* ldapForm = new QFormLayout(ldapGroup);
    ldapForm->addRow("Server Name:", edit(ldapGroup, "LDAPServerNameEdit", kServerName));
    // Five digits are enough for 65535 but also admit 70000, which ValidateValues has to refuse.
    ldapForm->addRow("Server Port Number:", edit(ldapGroup, "LDAPPortEdit", kDigits, 5));
    DeleteObsoleteCheck = new QCheckBox("Delete Obsolete Contact Properties:", ldapGroup);
    DeleteObsoleteCheck->setObjectName("DeleteObsoleteCheck");
    ldapForm->addRow(DeleteObsoleteCheck);
    generalLayout->addWidget(ldapGroup);
    generalLayout->addStretch();
    // The page was made without a parent; addTab takes ownership and puts it under the dialog,
    // which is what lets Field find its edits.
    PageControl->addTab(general, "General");

    // CT Server
    auto* ct = new QWidget;
    ct->setProperty("helpContext", 9);
    auto* ctLayout = new QVBoxLayout(ct);
    auto* primary = new QGroupBox(" Primary CT Server ", ct);
    auto* ctForm = new QFormLayout(primary);
    ctForm->addRow("Server Name:", edit(primary, "CTServerNameEdit", kServerName));
    ctForm->addRow("Server Port Number:", edit(primary, "CTPortEdit", kDigits, 5));
    // Adds three edits sharing one prefix: "AutoStart" gives AutoStartHours, AutoStartMins and
    // AutoStartSecs. The delay helpers in Values and SetValues append the same suffixes.
    const auto delayRow = [&](const char* caption, const char* name) {
        auto* row = new QHBoxLayout;
        const std::string n(name);
        row->addWidget(edit(primary, (n + "Hours").c_str(), kDigits, 4));
        row->addWidget(new QLabel("Hrs.", primary));
        // Two digits still allow 60 to 99, so the upper bound of minutes and seconds is a matter
        // for validation.
        row->addWidget(edit(primary, (n + "Mins").c_str(), kDigits, 2));
        row->addWidget(new QLabel("Mins.", primary));
        row->addWidget(edit(primary, (n + "Secs").c_str(), kDigits, 2));
        row->addWidget(new QLabel("Secs.", primary));
        ctForm->addRow(caption, row);
    };
    delayRow("Auto Start Delay:", "AutoStart");
    delayRow("Connection Interval:", "ConnInterval");
    ctForm->addRow("Connection Retries:", edit(primary, "ConnRetriesEdit", kDigits, 9));
    delayRow("Keep Alive Interval:", "KeepAlive");
    ctForm->addRow("Keep Alive Retries:", edit(primary, "KeepAliveRetriesEdit", kDigits, 9));
    ctLayout->addWidget(primary);
    auto* generalCt = new QGroupBox(" General ", ct);
    auto* generalCtForm = new QFormLayout(generalCt);
    generalCtForm->addRow("Request Timeout Delay:", edit(generalCt, "RequestTimeoutEdit", kDigits, 10));
    ctLayout->addWidget(generalCt);
    PageControl->addTab(ct, "CT Server");

    // Logging
    auto* logging = new QWidget;
    logging->setProperty("helpContext", 10);
    auto* loggingLayout = new QVBoxLayout(logging);
    auto* levels = new QGroupBox("Logging  Levels", logging);
    levels->setProperty("helpContext", 12);
    auto* levelsLayout = new QGridLayout(levels);
    // Captions are paired by index with kLevelGroups and with the Levels array in Values and
    // SetValues, so all three must keep one order.
    static const char* const kGroupCaptions[5] = {" Management Level ", " Network Level ",
                                                  "MSI Server Level ", "Vel Source Level ",
                                                  "External Source Level "};
    for (int i = 0; i < 5; ++i) {
        auto* group = new QGroupBox(kGroupCaptions[i], levels);
        auto* form = new QFormLayout(group);
        // Level and feature are four hex digits each, 16 bits, because CopyBackValues packs the
        // pair into one 32-bit number.
        QLineEdit* level = edit(group, groupControl(kLevelGroups[i], "LevelEdit").c_str(), kHex, 4);
        level->setProperty("helpContext", 13);
        QLineEdit* feature = edit(group, groupControl(kLevelGroups[i], "FeatureEdit").c_str(), kHex, 4);
        feature->setProperty("helpContext", 14);
        level->setFixedWidth(56);
        feature->setFixedWidth(56);
        form->addRow("Trace Level:", level);
        form->addRow("Trace Feature:", feature);
        // Three groups to a row: index 3 lands in row 1, column 0.
        levelsLayout->addWidget(group, i / 3, i % 3);
    }
    loggingLayout->addWidget(levels);
    auto* file = new QGroupBox(" Logging File ", logging);
    file->setProperty("helpContext", 15);
    auto* fileForm = new QFormLayout(file);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edit(file, "LoggingFileEdit", nullptr));
    auto* browse = new QPushButton("&Browse...", file);
    browse->setObjectName("BrowseButton");
    connect(browse, &QPushButton::clicked, this, [this] { BrowseClick(); });
    fileRow->addWidget(browse);
    fileForm->addRow("Logging Path and File Name:", fileRow);
    fileForm->addRow("No. of Logging Files:", edit(file, "LoggingFilesEdit", kDigits, 4));
    fileForm->addRow("Lines Per File:", edit(file, "LinesPerFileEdit", kDigits, 9));
    loggingLayout->addWidget(file);
    PageControl->addTab(logging, "Logging");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKButton = new QPushButton("&OK", this);
    OKButton->setObjectName("Button1");
    OKButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    CancelButton->setObjectName("Button2");
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// Searches the whole widget tree below the dialog and gives null when no line edit has that name.
// Values, SetValues and BrowseClick use the result unchecked, so they may pass only names given in
// the constructor.
QLineEdit* TServerConfigForm::Field(const std::string& name) const {
    return findChild<QLineEdit*>(toQt(name));
}

// Returns the text just as typed, without trimming or converting, so that ValidateValues can still
// tell an empty or malformed entry from a number.
TServerConfigValues TServerConfigForm::Values() const {
    const auto text = [this](const std::string& name) { return fromQt(Field(name)->text()); };
    const auto delay = [&](const std::string& n) {
        return TDelayFields{text(n + "Hours"), text(n + "Mins"), text(n + "Secs")};
    };
    TServerConfigValues v;
    v.LDAPServerName = text("LDAPServerNameEdit");
    v.LDAPServerPort = text("LDAPPortEdit");
    v.DeleteObsolete = DeleteObsoleteCheck->isChecked();
    v.CTServerName = text("CTServerNameEdit");
    v.CTServerPort = text("CTPortEdit");
    v.AutoStart = delay("AutoStart");
    v.ConnectionInterval = delay("ConnInterval");
    v.KeepAliveInterval = delay("KeepAlive");
    v.ConnectionRetries = text("ConnRetriesEdit");
    v.KeepAliveRetries = text("KeepAliveRetriesEdit");
    v.RequestTimeout = text("RequestTimeoutEdit");
    for (int i = 0; i < 5; ++i)
        v.Levels[i] = {text(groupControl(kLevelGroups[i], "LevelEdit")),
                       text(groupControl(kLevelGroups[i], "FeatureEdit"))};
    v.LoggingFile = text("LoggingFileEdit");
    v.LoggingFiles = text("LoggingFilesEdit");
    v.LinesPerFile = text("LinesPerFileEdit");
    return v;
}

// The mirror of Values: a field added to one needs its line in the other, or an edit is lost or a
// stale text is read back.
void TServerConfigForm::SetValues(const TServerConfigValues& v) {
    const auto set = [this](const std::string& name, const std::string& value) {
        Field(name)->setText(toQt(value));
    };
    const auto delay = [&](const std::string& n, const TDelayFields& d) {
        set(n + "Hours", d.Hours);
        set(n + "Mins", d.Minutes);
        set(n + "Secs", d.Seconds);
    };
    set("LDAPServerNameEdit", v.LDAPServerName);
    set("LDAPPortEdit", v.LDAPServerPort);
    DeleteObsoleteCheck->setChecked(v.DeleteObsolete);
    set("CTServerNameEdit", v.CTServerName);
    set("CTPortEdit", v.CTServerPort);
    delay("AutoStart", v.AutoStart);
    delay("ConnInterval", v.ConnectionInterval);
    delay("KeepAlive", v.KeepAliveInterval);
    set("ConnRetriesEdit", v.ConnectionRetries);
    set("KeepAliveRetriesEdit", v.KeepAliveRetries);
    set("RequestTimeoutEdit", v.RequestTimeout);
    for (int i = 0; i < 5; ++i) {
        set(groupControl(kLevelGroups[i], "LevelEdit"), v.Levels[i].Level);
        set(groupControl(kLevelGroups[i], "FeatureEdit"), v.Levels[i].Feature);
    }
    set("LoggingFileEdit", v.LoggingFile);
    set("LoggingFilesEdit", v.LoggingFiles);
    set("LinesPerFileEdit", v.LinesPerFile);
}

// To be called before the dialog is opened, since the constructor leaves the fields empty. The
// copy is kept beside the text because the text can be coarser: a delay of 30500 ms has no exact
// form in hours, minutes and seconds.
void TServerConfigForm::ShowSettings(const TConfiguration& settings) {
    copy_ = settings;
    SetValues(ValuesFromSettings(copy_));
    PageControl->setCurrentIndex(0);
}

// Stays open on a fault or a timeout; accept is reached only once the settings were answered for
// by the service or stored locally.
void TServerConfigForm::Button1Click() {
    const TServerConfigValues values = Values();
    // The second argument tells whether the service runs on this computer; only then is the log
    // folder looked for on the local disk.
    if (const auto fault = ValidateValues(values, context_.SettingsServiceIsHere())) {
        platform::ui::showMessage({platform::ui::MessageKind::Warning,
                                   platform::ui::MessageButtons::Ok,
                                   {},
                                   fault->Message,
                                   platform::ui::ModalResult::None,
                                   this});
        // The page is switched first, so that the field is visible when it receives the focus.
        PageControl->setCurrentIndex(static_cast<int>(fault->Page));
        if (QLineEdit* field = Field(fault->Field))
            field->setFocus();
        return;
    }
    // Only validated text gets here, so a refused entry leaves copy_ as it was.
    CopyBackValues(values, copy_);
    TLDAPClient& client = context_.Client();
    if (client.Connected() && client.LoggedIn()) {
        // The comparison is with the context's current settings, not with those the dialog opened
        // with, so pressing OK again after a timeout works out afresh what still differs.
        const auto writes = ChangedProperties(context_.Settings, copy_);
        // The wait below ends only when no request is pending, so leftovers from earlier requests
        // are dropped before the new writes are queued.
        context_.PendingRequests.Clear();
        for (const auto& p : writes)
            context_.AddTimedEvent(TTimedEventKind::Property, kPropertyWrite, 0, p);
        // Both conditions are needed. The pending list has just been cleared, so on its own it
        // could look finished while writes are still waiting in the timed events.
        const bool answered = context_.WaitFor(
            [this] {
                for (const auto& e : context_.TimedEvents().Items())
                    if (e.Kind == TTimedEventKind::Property)
                        return false;
                return context_.PendingRequests.Empty();
            },
            TLDAPManagerContext::kPropertyBatchMs);
        // The dialog stays open with the typed values, and this method has not touched
        // context_.Settings on this path.
        if (!answered) {
            platform::ui::showMessage({platform::ui::MessageKind::Warning,
                                       platform::ui::MessageButtons::Ok,
                                       {},
                                       "No response from server. Using default values",
                                       platform::ui::ModalResult::None,
                                       this});
            return;
        }
    } else {
        // With no logged-in service to answer, the copy takes effect directly. It is stored before
        // the connection settings are read again, and the connect event comes last, so the attempt
        // is queued with the new values in place.
        context_.Settings = copy_;
        WriteSettingsToRegistry(context_.Registry(), copy_);
        context_.ReadConnectionSettings();
        context_.AddTimedEvent(TTimedEventKind::Connect);
    }
    accept();
}

void TServerConfigForm::Button2Click() {
    reject();
}

// Opens the file chooser at the path already in the field; when nothing is chosen, the field keeps
// its text.
void TServerConfigForm::BrowseClick() {
    QLineEdit* field = Field("LoggingFileEdit");
    const std::string current(platform::trim(fromQt(field->text())));
    platform::ui::OpenFileRequest request;
    request.title = "Please enter the log path and filename";
    request.filter = "Text Files (*.TXT)|*.TXT|Log Files (*.LOG)|*.LOG|All Files (*.*)|*.*";
    request.defaultExt = "TXT";
    request.parent = this;
    if (current.empty()) {
        request.initialDir = platform::programFolder().string();
    } else {
        // "/var/log/trace.txt" opens in "/var/log" with "trace.txt" filled in. A bare file name
        // has no parent path, so the start folder is then empty.
        const std::filesystem::path p(current);
        request.initialDir = p.parent_path().string();
        request.fileName = p.filename().string();
    }
    if (const auto chosen = platform::ui::chooseOpenFile(request))
        field->setText(toQt(*chosen));
}

// The given port is shown and also kept in port_, as the fallback for Port. The buttons merely
// accept or reject; the caller reads Name and Port afterwards.
TConnectionForm::TConnectionForm(const std::string& name, uint16_t port, QWidget* parent)
    : QDialog(parent), port_(port) {
    setObjectName("ConnectionForm");
    setWindowTitle("Service Connection");
    setProperty("helpContext", 4);
    auto* layout = new QFormLayout(this);
    NameEdit = new QLineEdit(toQt(name), this);
    NameEdit->setObjectName("NameEdit");
    PortEdit = new QLineEdit("1861", this);
    PortEdit->setObjectName("PortEdit");
    PortEdit->setText(QString::number(port));
    layout->addRow("Service Machine Name:", NameEdit);
    layout->addRow("Server Port No:", PortEdit);
    auto* buttons = new QHBoxLayout;
    ConnectButton = new QPushButton("C&onnect", this);
    ConnectButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    buttons->addWidget(ConnectButton);
    buttons->addWidget(CancelButton);
    layout->addRow(buttons);
    connect(ConnectButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TConnectionForm::Name() const {
    return fromQt(NameEdit->text());
}

// The field has no validator, so anything may be in it. Text that is not a number, or a number
// outside 0 to 65535, yields the port the dialog was opened with. The range is checked before the
// cast, which would otherwise turn 65536 into 0.
uint16_t TConnectionForm::Port() const {
    const auto v = ParseInteger(fromQt(PortEdit->text()));
    return v && *v >= 0 && *v <= 65535 ? static_cast<uint16_t>(*v) : port_;
}

} // namespace managers::ldap
