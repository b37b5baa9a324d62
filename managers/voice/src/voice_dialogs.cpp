/*
 * Builds the three dialogs and carries values between their controls and the management client.
 * Both configuration dialogs use the client's settings object, and the port dialog also its port
 * list, as a buffer: a read fills it and the controls are set from it, an apply writes the
 * controls back and sends it. The server dialog catches its answer by hooking the client's event
 * callback for one wait, whereas the port dialog is handed events through ClientEvent and keeps
 * its place in pending_. A port session is opened by the constructor, read once the opening is
 * confirmed, written by each apply and closed from done().
 */
#include "managers/voice/voice_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "admin/dirtree/dir_tree.h"
#include "common/controls/filter_align_edit.h"
#include "common/controls/numeric_only_edit.h"
#include "managers/voice/service_client.h"
#include "platform/loop.h"
#include "platform/text.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

namespace managers::voice {

namespace fs = std::filesystem;
using platform::ui::ModalResult;

namespace {

QString q(const std::string& s) {
    return platform::ui::toQt(s);
}

std::string s(const QString& t) {
    return platform::ui::fromQt(t);
}

std::string trimmed(const QString& t) {
    return s(t.trimmed());
}

// Callers judge the outcome by their own answer variable rather than by this result, so a timeout
// shows up as an answer that is still 0.
bool wait(const std::function<bool()>& done, uint64_t limitMs) {
    return platform::EventLoop::waitServing(done, std::chrono::milliseconds(limitMs));
}

// The first event of request `id` that `wanted` takes, or 0 when none comes within `limitMs`.
// Each event is seen as it is raised: one pass of the loop can bring the answer and a status
// event after it, and the client's last event would then hide the answer.
int32_t waitForAnswer(TServiceClient& client, int32_t id, const std::function<bool(int32_t)>& wanted,
                      uint64_t limitMs) {
    // 0 stands for "no answer yet", which is why the hook, the wait and the callers can all test
    // this one value.
    int32_t answer = 0;
    const TServiceClient::ClientEvent previous = client.OnServiceClientEvent;
    // Stands in for the client's handler only during the wait. It passes each event on to the
    // former handler, so the main window misses nothing meanwhile.
    client.OnServiceClientEvent = [&](int32_t event) {
        if (answer == 0 && client.InvokeIdentifier() == id && wanted(event))
            answer = event;
        if (previous)
            previous(event);
    };
    wait([&] { return answer != 0; }, limitMs);
    // The hook refers to locals of this call, so it must be taken out before returning; a later
    // event would otherwise reach variables that are gone.
    client.OnServiceClientEvent = previous;
    return answer;
}

// Drops everything but 0 to 9 and keeps the order: "12a-3" gives "123". Signs and points are lost
// too, so the result is never negative.
std::string digitsOnly(const std::string& text) {
    std::string d;
    for (char c : text)
        if (c >= '0' && c <= '9')
            d += c;
    return d;
}

void info(const std::string& text, QWidget* parent) {
    platform::ui::showMessage({platform::ui::MessageKind::Information,
                               platform::ui::MessageButtons::Ok,
                               {},
                               text,
                               ModalResult::None,
                               parent});
}

void errorBox(const std::string& text, QWidget* parent) {
    platform::ui::showMessage({platform::ui::MessageKind::Error,
                               platform::ui::MessageButtons::Ok,
                               {},
                               text,
                               ModalResult::None,
                               parent});
}

} // namespace

// ---- Connection -------------------------------------------------------------------------------

TConnectionForm::TConnectionForm(const std::string& machine, uint16_t port, QWidget* parent)
    : QDialog(parent), port_(port) {
    setWindowTitle("Service Connection");
    auto* form = new QFormLayout;
    MachineEdit = new QLineEdit(q(machine));
    PortEdit = new console::TFilterAlignEdit("PortEdit");
    // Port() hands this text to std::stoul, which throws when it finds no number, so the field
    // must admit digits only.
    PortEdit->setValidChars("[0..9]");
    PortEdit->setRequiredField(false);
    PortEdit->setTextValue("11659");
    PortEdit->setTextValue(std::to_string(port));
    form->addRow("Service Machine Name:", MachineEdit);
    form->addRow("Service Port No:", PortEdit);
    ConnectButton = new QPushButton("C&onnect");
    ConnectButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel");
    connect(ConnectButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ConnectButton);
    buttons->addWidget(CancelButton);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
}

std::string TConnectionForm::Machine() const {
    return s(MachineEdit->text());
}

// Falls back to the port given to the constructor when the text cannot be a port. "8080" gives
// 8080; an empty field, "123456" (too long) and "70000" (above 65535) give the fallback. The
// length test comes first and keeps the number small enough for std::stoul.
uint16_t TConnectionForm::Port() const {
    const std::string text = PortEdit->textValue();
    if (text.empty() || text.size() > 5)
        return port_;
    const unsigned long v = std::stoul(text);
    return v <= 65535 ? static_cast<uint16_t>(v) : port_;
}

// ---- Server configuration ---------------------------------------------------------------------

namespace {
// The index links these tables with Folders and folderField, so all must keep one order. Index 2,
// for example, is the user phrases in the caption, the title, the message and UserPhrasesLocation.
const char* const kFolderCaptions[5] = {
    "Server Database: ", "Default Phrases: ", "User Phrases: ", "System Phrases: ", "Scripts: "};
const char* const kFolderTitles[5] = {"Server Database", "Default Phrases", "User Phrases", "System Phrases",
                                      "Scripts"};
const char* const kFolderMissing[5] = {
    "The path you have specified for the voice server database does not exist.",
    "The path you have specified for the default phrases does not exist.",
    "The path you have specified for the user phrases does not exist.",
    "The path you have specified for the system phrases does not exist.",
    "The path you have specified for the scripts does not exist."};
// Same order as Logging and loggingField: index 3 is the digit logging box and LogDigit.
const char* const kLoggingCaptions[6] = {"Communications Logging", "Voice Logging",    "CT Logging",
                                         "CT Digit Logging",       "Database Logging", "Voice Tapi Logging"};

// Returns a pointer into the settings object, so one loop can both read and write the five
// folders. The index is not checked and must be 0 to 4.
std::string* folderField(voiceserver::TApplicationSettings& c, int i) {
    std::string* f[5] = {&c.DatabaseLocation, &c.DefaultPhrasesLocation, &c.UserPhrasesLocation,
                         &c.SystemPhrasesLocation, &c.ScriptsLocation};
    return f[i];
}

bool* loggingField(voiceserver::TApplicationSettings& c, int i) {
    bool* f[6] = {&c.LogComms, &c.LogVoice, &c.LogCT, &c.LogDigit, &c.LogDB, &c.LogTapiWave};
    return f[i];
}

// Nine digits always fit in an int32_t (999999999 is below 2147483647), while ten might not and
// would make std::stoi throw. Empty and longer texts therefore give 0.
int32_t number(const QString& text) {
    const std::string d = digitsOnly(s(text));
    if (d.empty() || d.size() > 9)
        return 0;
    return std::stoi(d);
}
} // namespace

TServerConfigForm::TServerConfigForm(TServiceClient& client, bool serverLocal, QWidget* parent)
    : QDialog(parent), client_(client), serverLocal_(serverLocal) {
    setWindowTitle("Server Configuration");
    Pages = new QTabWidget;

    auto* folders = new QWidget;
    auto* grid = new QGridLayout(folders);
    for (int i = 0; i < 5; ++i) {
        Folders[i] = new QLineEdit;
        FolderButtons[i] = new QPushButton("...");
        FolderButtons[i]->setFixedWidth(28);
        grid->addWidget(new QLabel(kFolderCaptions[i]), i, 0);
        grid->addWidget(Folders[i], i, 1);
        grid->addWidget(FolderButtons[i], i, 2);
        connect(Folders[i], &QLineEdit::textChanged, this, [this] { changed(); });
        // The index is captured by value, since the click comes long after the loop variable is
        // gone.
        connect(FolderButtons[i], &QPushButton::clicked, this, [this, i] {
            std::string folder = trimmed(Folders[i]->text());
            admin::TDirectorySelectionForm f(folder, this);
            f.setWindowTitle(QString(kFolderTitles[i]) + " Folder Selection");
            if (f.exec() == QDialog::Accepted && !f.SelectedDirectory.empty()) {
                Folders[i]->setText(q(f.SelectedDirectory));
                Folders[i]->end(false);
                // Needed besides the textChanged connection: choosing the folder that is already
                // shown changes no text and so sends no signal, yet it should still count as an
                // entry.
                ApplyButton->setEnabled(true);
            }
        });
    }
    grid->setRowStretch(5, 1);
    Pages->addTab(folders, "Folder Details");

    auto* general = new QWidget;
    auto* gl = new QVBoxLayout(general);
    IncludeMinutes = new QCheckBox("Include 'Minute(s)' phrase when playing estimated answer time messages.");
    gl->addWidget(IncludeMinutes);
    // Builds one check box with its delay and stores both in the members passed by reference. The
    // signals are connected after the starting values are set. applyAutoBoxes touches both rows,
    // so no box may be toggled until both calls below have been made.
    auto delayRow = [&](QCheckBox*& box, QSpinBox*& delay, const char* caption, const char* after) {
        auto* group = new QGroupBox;
        auto* row = new QHBoxLayout(group);
        box = new QCheckBox(caption);
        delay = new QSpinBox;
        // Whole seconds. ApplyClick multiplies by 1000, so the largest delay sent is 100000
        // milliseconds.
        delay->setRange(0, 100);
        delay->setValue(0);
        row->addWidget(box);
        row->addWidget(new QLabel(after));
        row->addWidget(delay);
        row->addWidget(new QLabel("Second(s)"));
        row->addStretch();
        gl->addWidget(group);
        connect(box, &QCheckBox::toggled, this, [this] {
            applyAutoBoxes();
            changed();
        });
        connect(delay, &QSpinBox::valueChanged, this, [this] { changed(); });
    };
    delayRow(AutoStart, AutoStartDelay, "Auto Start", "Start after");
    delayRow(AutoRestart, AutoRestartDelay, "Auto Restart", "Restart after");
    gl->addStretch();
    connect(IncludeMinutes, &QCheckBox::toggled, this, [this] { changed(); });
    Pages->addTab(general, "General");

    auto* logging = new QWidget;
    auto* ll = new QGridLayout(logging);
    for (int i = 0; i < 6; ++i) {
        Logging[i] = new QCheckBox(kLoggingCaptions[i]);
        // Two boxes to a row: box 3 goes to row 1, column 1. The six boxes fill rows 0 to 2, which
        // is why the log path starts at row 3.
        ll->addWidget(Logging[i], i / 2, i % 2);
        connect(Logging[i], &QCheckBox::toggled, this, [this] { changed(); });
    }
    LogFile = new QLineEdit;
    BrowseButton = new QPushButton("&Browse");
    LogFiles = new QLineEdit;
    LogLines = new QLineEdit;
    ll->addWidget(new QLabel("Logging Path and Filename:"), 3, 0, 1, 2);
    ll->addWidget(LogFile, 4, 0, 1, 2);
    ll->addWidget(BrowseButton, 4, 2);
    ll->addWidget(new QLabel("No Of Files:"), 5, 0);
    ll->addWidget(LogFiles, 5, 1);
    ll->addWidget(new QLabel("Lines Per File:"), 6, 0);
    ll->addWidget(LogLines, 6, 1);
    ll->setRowStretch(7, 1);
    connect(LogFile, &QLineEdit::textChanged, this, [this] { changed(); });
    // Typed or pasted text is reduced to its digits. For "1x2" setText("12") calls this handler
    // again, but the inner call finds nothing to remove, so the recursion ends after one step.
    for (QLineEdit* e : {LogFiles, LogLines})
        connect(e, &QLineEdit::textChanged, this, [this, e](const QString& t) {
            const std::string d = digitsOnly(s(t));
            if (d != s(t))
                e->setText(q(d));
            changed();
        });
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        std::string current = trimmed(LogFile->text());
        // Without a path, the file dialog opens at log/Log.txt beside this program. This is only a
        // starting point; the field changes when a file is chosen.
        if (current.empty())
            current = (fs::path(s(QCoreApplication::applicationDirPath())) / "log" / "Log.txt").string();
        const QString chosen = QFileDialog::getOpenFileName(this, "Please enter the log path and filename",
                                                            q(current), "Text Files (*.txt)");
        if (!chosen.isEmpty()) {
            LogFile->setText(chosen);
            LogFile->end(false);
            ApplyButton->setEnabled(true);
        }
    });
    Pages->addTab(logging, "Logging");

    OKButton = new QPushButton("&OK");
    OKButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel");
    ApplyButton = new QPushButton("&Apply");
    auto* help = new QPushButton("&Help");
    help->setEnabled(false);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {OKButton, CancelButton, ApplyButton, help})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Pages);
    top->addLayout(buttons);
    // No toggled signal has been sent yet, so the delay fields are matched to their unchecked
    // boxes by hand.
    applyAutoBoxes();
    // Apply doubles as the "something changed" mark that OKClick reads, so it starts disabled.
    ApplyButton->setEnabled(false);
}

void TServerConfigForm::changed() {
    if (!filling_)
        ApplyButton->setEnabled(true);
}

// A disabled delay keeps its value, and ApplyClick sends it along with the unchecked box.
void TServerConfigForm::applyAutoBoxes() {
    AutoStartDelay->setEnabled(AutoStart->isChecked());
    AutoRestartDelay->setEnabled(AutoRestart->isChecked());
}

void TServerConfigForm::fill() {
    // Setting the controls fires the same signals as the user's typing. While this flag is set,
    // changed() ignores them, so loaded values do not count as edits.
    filling_ = true;
    voiceserver::TApplicationSettings& c = client_.Configuration();
    for (int i = 0; i < 5; ++i)
        Folders[i]->setText(q(*folderField(c, i)));
    IncludeMinutes->setChecked(c.IncludeEATSystemPhrases);
    AutoStart->setChecked(c.AutoStart);
    AutoRestart->setChecked(c.AutoRestart);
    // The server works in milliseconds, the box in whole seconds with the fraction dropped: 5000
    // shows as 5, 1500 as 1.
    if (c.AutoStartDelay > 0)
        AutoStartDelay->setValue(c.AutoStartDelay / 1000);
    if (c.AutoRestartDelay > 0)
        AutoRestartDelay->setValue(c.AutoRestartDelay / 1000);
    for (int i = 0; i < 6; ++i)
        Logging[i]->setChecked(*loggingField(c, i));
    LogFile->setText(q(c.LogFileName));
    LogFiles->setText(QString::number(c.MaximumLogFiles));
    LogLines->setText(QString::number(c.MaximumLogLines));
    Pages->setCurrentIndex(0);
    filling_ = false;
}

void TServerConfigForm::Load() {
    bool answered = false;
    {
        // The inner block ends the hourglass before an error box can appear.
        platform::ui::HourglassScope hourglass;
        int32_t id = 0;
        // A request that cannot be sent skips the wait and ends in the same error box as one that
        // gets no answer in time.
        if (client_.SCGetUserRegistrySettings(id) == 0) {
            answered =
                waitForAnswer(
                    client_, id, [](int32_t event) { return event == SC_EVENT_SETTINGS; }, LoadWaitMs) != 0;
        }
    }
    if (answered)
        fill();
    else
        errorBox(kServerProblem, this);
    applyAutoBoxes();
    ApplyButton->setEnabled(false);
}

std::string TServerConfigForm::Validate() {
    // Shows the page before focusing the field, because a field on a hidden page cannot take the
    // focus visibly. The page numbers follow the order of the addTab calls: 0 is the folders, 2
    // the logging.
    auto fail = [this](int page, QLineEdit* field, const std::string& message) {
        Pages->setCurrentIndex(page);
        field->selectAll();
        field->setFocus();
        info(message, this);
        return message;
    };
    for (int i = 0; i < 5; ++i) {
        const std::string folder = trimmed(Folders[i]->text());
        // An empty folder is the server's data root, as the server reads it (a fresh root's).
        // Only a server on this computer has its folders here to look at; a remote one checks
        // them itself and refuses what it cannot use.
        if (!folder.empty() && serverLocal_ && !fs::is_directory(folder))
            return fail(0, Folders[i], kFolderMissing[i]);
    }
    const std::string log = trimmed(LogFile->text());
    if (log.empty())
        return fail(2, LogFile, "You must enter the logging path and filename.");
    // On a local server, "Log.txt" passes because it has no parent folder to check,
    // "/nowhere/Log.txt" fails if that folder is missing, and "/tmp/" passes the folder test but
    // is stopped below because it names no file.
    const fs::path path(log);
    if (serverLocal_ && path.has_parent_path() && !fs::is_directory(path.parent_path()))
        return fail(2, LogFile, "The logging path you have specified does not exist.");
    if (!path.has_filename())
        return fail(2, LogFile, "You must enter a log filename.");
    return {};
}

bool TServerConfigForm::ApplyClick() {
    // Leaves before the shared settings are touched; Validate has already told the user why.
    if (!Validate().empty())
        return false;
    voiceserver::TApplicationSettings& c = client_.Configuration();
    bool confirmed = false;
    {
        platform::ui::HourglassScope hourglass;
        for (int i = 0; i < 5; ++i) {
            // Gives a folder its closing slash: "/srv/db" is sent as "/srv/db/". An empty one must
            // stay empty, since adding the slash would turn the server's data root into the root
            // of the file system.
            std::string folder = trimmed(Folders[i]->text());
            if (!folder.empty() && folder.back() != '/')
                folder += '/';
            *folderField(c, i) = folder;
        }
        c.IncludeEATSystemPhrases = IncludeMinutes->isChecked();
        c.AutoStart = AutoStart->isChecked();
        c.AutoRestart = AutoRestart->isChecked();
        c.AutoStartDelay = AutoStartDelay->value() * 1000;
        c.AutoRestartDelay = AutoRestartDelay->value() * 1000;
        for (int i = 0; i < 6; ++i)
            *loggingField(c, i) = Logging[i]->isChecked();
        c.LogFileName = trimmed(LogFile->text());
        // The fields hold only digits, but they may be empty or too long for an int32_t; number()
        // sends 0 in both cases.
        c.MaximumLogFiles = number(LogFiles->text());
        c.MaximumLogLines = number(LogLines->text());
        int32_t id = 0;
        if (client_.SCSetUserRegistrySettings(id) == 0) {
            // The answer is 0 on a timeout. A timeout and a failure event both leave confirmed
            // false and lead to the same error box.
            const int32_t answer = waitForAnswer(
                client_, id,
                [](int32_t event) { return event == SC_EVENT_CONFIRMATION || event == SC_EVENT_FAILURE; },
                ApplyWaitMs);
            // A refusal (a folder outside the server's data root) is no success either.
            confirmed = answer == SC_EVENT_CONFIRMATION;
        }
    }
    // After a failure Apply stays enabled, so the user can try again and OK will not close the
    // dialog as if nothing were unsaved.
    ApplyButton->setEnabled(!confirmed);
    if (!confirmed)
        errorBox(kServerProblem, this);
    return confirmed;
}

// A disabled Apply means there is nothing to send, so OK just closes. Otherwise it closes only
// when the write is confirmed, and the entries stay on screen after a failure.
void TServerConfigForm::OKClick() {
    if (!ApplyButton->isEnabled() || ApplyClick())
        accept();
}

// ---- Voice port configuration -----------------------------------------------------------------

TVoicePortCfgForm::TVoicePortCfgForm(TServiceClient& client, QTreeWidget& staticPorts, QWidget* parent)
    : QDialog(parent), client_(client), staticPorts_(staticPorts),
      portOnly_(client.Configuration().PortSetupType == "PORT ONLY") {
    setWindowTitle("Voice Port Configuration");
    auto* available = new QGroupBox(" Available Ports ");
    auto* al = new QGridLayout(available);
    PortCombo = new QComboBox;
    DeviceLabel = new QLabel("Device: ");
    DeviceEdit = new console::TNumericOnlyEdit("DeviceEdit");
    DeviceEdit->setCharSet(console::TNumericOnlyEdit::TCharSets::csNumeric);
    DeviceEdit->setAllowSpace(false);
    DeviceEdit->setAllowDot(false);
    DeviceEdit->setBeepOnInvalid(false);
    AddButton = new QPushButton("&Add");
    al->addWidget(new QLabel("Voice Port: "), 0, 0);
    al->addWidget(PortCombo, 0, 1);
    al->addWidget(DeviceLabel, 1, 0);
    al->addWidget(DeviceEdit, 1, 1);
    al->addWidget(AddButton, 2, 1);

    auto* used = new QGroupBox(" Used Ports ");
    auto* ul = new QVBoxLayout(used);
    UsedList = new QTreeWidget;
    UsedList->setRootIsDecorated(false);
    UsedList->setHeaderLabels({"Port", "Device"});
    // Rows are sorted as text, so port "10" comes before "2", and a new row may land anywhere.
    // Code must not take a row's index for the order of adding.
    UsedList->setSortingEnabled(true);
    UsedList->sortByColumn(0, Qt::AscendingOrder);
    RemoveButton = new QPushButton("&Remove");
    RemoveAllButton = new QPushButton("R&emove All");
    ul->addWidget(UsedList);
    auto* ub = new QHBoxLayout;
    ub->addWidget(RemoveButton);
    ub->addWidget(RemoveAllButton);
    ul->addLayout(ub);

    auto* allocation = new QGroupBox(" Port Allocation ");
    auto* pl = new QVBoxLayout(allocation);
    AllocationCombo = new QComboBox;
    pl->addWidget(AllocationCombo);

    OKButton = new QPushButton("&OK");
    OKButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel");
    ApplyButton = new QPushButton("A&pply");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {OKButton, CancelButton, ApplyButton})
        buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(available);
    row->addWidget(used);
    top->addLayout(row);
    top->addWidget(allocation);
    top->addLayout(buttons);

    connect(PortCombo, &QComboBox::currentIndexChanged, this, [this] { evaluateAdd(); });
    connect(DeviceEdit, &QLineEdit::textChanged, this, [this] { evaluateAdd(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveClick(); });
    connect(RemoveAllButton, &QPushButton::clicked, this, [this] { RemoveAllClick(); });
    connect(UsedList, &QTreeWidget::itemSelectionChanged, this, [this] { evaluateRemove(); });
    // Uses activated, which comes only from the user's choice, so filling the box in ClientEvent
    // does not enable Apply. PortCombo uses currentIndexChanged instead, because Add must also
    // follow changes made by code.
    connect(AllocationCombo, &QComboBox::activated, this, [this] { ApplyButton->setEnabled(true); });
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (!ApplyButton->isEnabled() || ApplyClick())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyClick(); });

    // portOnly_ was fixed when the dialog was constructed, so the server's settings must have been
    // received before then. In this mode the port is the only entry, and the device column and
    // field are not used.
    if (portOnly_) {
        DeviceLabel->hide();
        DeviceEdit->hide();
        UsedList->setColumnCount(1);
    }
    // Sends the opening request without waiting; the lists are filled later by ClientEvent. If the
    // send fails, pending_ stays None and no configuration is read.
    if (client_.SCInitialiseVoicePortConfiguration(pendingId_) == 0)
        pending_ = TPending::Open;
    AddButton->setEnabled(false);
    RemoveButton->setEnabled(false);
    ApplyButton->setEnabled(false);
    evaluateRemove();
}

// Offers a port once, at its place in text order. Adding "10" to "1" and "2" passes "1", stops at
// "2" and inserts at index 1. A port already offered is left alone.
void TVoicePortCfgForm::addAvailable(const std::string& port) {
    if (PortCombo->findText(q(port)) >= 0)
        return;
    int at = 0;
    while (at < PortCombo->count() && PortCombo->itemText(at) < q(port))
        ++at;
    PortCombo->insertItem(at, q(port));
}

void TVoicePortCfgForm::ClientEvent(int32_t event) {
    // During a write, any event with the write's number ends the wait, and ApplyClick decides what
    // it means. Returning here keeps the lists as the user left them while the write is under way.
    if (client_.InvokeIdentifier() == pendingId_ && pending_ == TPending::Write) {
        answer_ = event;
        return;
    }
    if (event == SC_EVENT_CONFIRMATION && client_.InvokeIdentifier() == pendingId_ &&
        pending_ == TPending::Open) {
        // pendingId_ now takes the read's number. If the opening was request 5 and the read is 6,
        // only a configuration answering 6 is taken below.
        pending_ = client_.SCGetVoicePortConfiguration(pendingId_) == 0 ? TPending::Read : TPending::None;
    } else if (event == SC_EVENT_VOICE_PORT_CFG && client_.InvokeIdentifier() == pendingId_ &&
               pending_ == TPending::Read) {
        pending_ = TPending::None;
        AllocationCombo->clear();
        AllocationCombo->addItems({"Circular", "Terminal"});
        // An allocation that is neither of the two texts gives index -1 and leaves the box without
        // a selection.
        AllocationCombo->setCurrentIndex(
            AllocationCombo->findText(q(client_.Configuration().PortAllocation)));
        UsedList->clear();
        for (const TVPItem& p : client_.VoicePorts()) {
            auto* row = new QTreeWidgetItem(UsedList);
            row->setText(0, q(p.Port));
            if (!portOnly_)
                row->setText(1, q(p.Device));
        }
        PortCombo->clear();
        for (const std::string& p : client_.AvailablePorts())
            addAvailable(p);
        // Qt selects the first entry put into an empty combo box. Taking the selection off makes
        // the user, or a port selection event, pick the port.
        PortCombo->setCurrentIndex(-1);
        AddButton->setEnabled(false);
        RemoveButton->setEnabled(false);
        ApplyButton->setEnabled(false);
        evaluateRemove();
    } else if (event == SC_EVENT_PORT_SELECTION) {
        // Not matched with a request number. Only ports still on offer can be found, so a
        // selection of a port already in use changes nothing.
        const int at = PortCombo->findText(q(client_.PortSelection()));
        if (at >= 0) {
            PortCombo->setCurrentIndex(at);
            if (!portOnly_)
                DeviceEdit->setFocus();
            // Called directly because selecting the entry that is already current sends no signal.
            evaluateAdd();
        }
    }
}

// Also moves the default button: Enter adds the port while the entry is complete and means OK the
// rest of the time.
void TVoicePortCfgForm::evaluateAdd() {
    const bool on = PortCombo->currentIndex() >= 0 && (portOnly_ || !DeviceEdit->text().trimmed().isEmpty());
    AddButton->setEnabled(on);
    AddButton->setDefault(on);
    OKButton->setDefault(!on);
}

// Must be called after rows are added or removed by code, since the selection signal alone says
// nothing about the number of rows.
void TVoicePortCfgForm::evaluateRemove() {
    RemoveAllButton->setEnabled(UsedList->topLevelItemCount() > 0);
    RemoveButton->setEnabled(!UsedList->selectedItems().isEmpty());
}

void TVoicePortCfgForm::AddClick() {
    if (PortCombo->currentIndex() < 0) {
        info("You must enter a voice port.", this);
        PortCombo->setFocus();
        return;
    }
    const QString device = DeviceEdit->text().trimmed();
    if (!portOnly_ && device.isEmpty()) {
        info("You must enter a voice port device.", this);
        DeviceEdit->setFocus();
        return;
    }
    // Devices must be unique and are compared as text with the trimmed entry. Ports need no such
    // check, because a port in use is no longer offered in PortCombo.
    if (!portOnly_)
        for (int i = 0; i < UsedList->topLevelItemCount(); ++i)
            if (UsedList->topLevelItem(i)->text(1) == device) {
                info("This device is already being used. Please enter another device.", this);
                DeviceEdit->setFocus();
                return;
            }
    auto* row = new QTreeWidgetItem(UsedList);
    // The text must be read before removeItem below takes the entry away. Together the two steps
    // move the port, so it is either on offer or in use.
    row->setText(0, PortCombo->currentText());
    if (!portOnly_)
        row->setText(1, device);
    PortCombo->removeItem(PortCombo->currentIndex());
    // Removing the current entry makes Qt select a neighbour, so the selection is cleared to keep
    // the next Add from taking a port nobody chose.
    PortCombo->setCurrentIndex(-1);
    DeviceEdit->clear();
    PortCombo->setFocus();
    evaluateAdd();
    evaluateRemove();
    ApplyButton->setEnabled(true);
}

void TVoicePortCfgForm::RemoveClick() {
    const auto selected = UsedList->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.front();
    // No is the preset answer, and any answer but Yes leaves the list as it is.
    if (platform::ui::askYesNoCancel("Are you sure you want to remove port " + s(row->text(0)) + "?",
                                     ModalResult::No, "Remove Port Confirmation", this) != ModalResult::Yes) {
        PortCombo->setFocus();
        return;
    }
    // The port goes back on offer before the row is deleted, because its name is read from the
    // row. Deleting the item also takes it out of the list.
    addAvailable(s(row->text(0)));
    delete row;
    evaluateRemove();
    ApplyButton->setEnabled(true);
}

void TVoicePortCfgForm::RemoveAllClick() {
    if (platform::ui::askYesNoCancel("Are you sure you want to remove all the ports?", ModalResult::No,
                                     "Remove All Ports Confirmation", this) != ModalResult::Yes) {
        PortCombo->setFocus();
        return;
    }
    // All names are collected before clear(), which deletes the rows.
    for (int i = 0; i < UsedList->topLevelItemCount(); ++i)
        addAvailable(s(UsedList->topLevelItem(i)->text(0)));
    UsedList->clear();
    evaluateRemove();
    ApplyButton->setEnabled(true);
}

bool TVoicePortCfgForm::ApplyClick() {
    bool ok = false;
    {
        platform::ui::HourglassScope hourglass;
        staticPorts_.clear();
        // This is the client's own list, which SCSetVoicePortConfiguration sends, so it must be
        // complete before that call.
        std::vector<TVPItem>& ports = client_.VoicePorts();
        ports.clear();
        for (int i = 0; i < UsedList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = UsedList->topLevelItem(i);
            const std::string port = s(row->text(0));
            // In port-only mode the port's name also serves as its device: port "3" is sent as "3"
            // and "3".
            ports.push_back({port, portOnly_ ? port : s(row->text(1))});
        }
        client_.Configuration().PortAllocation = s(AllocationCombo->currentText());
        // An answer left from an earlier apply would end the wait at once and be taken for this
        // write's result.
        answer_ = 0;
        if (client_.SCSetVoicePortConfiguration(pendingId_) == 0) {
            // From here ClientEvent directs events with this number into answer_. The state goes
            // back to None below whatever the outcome, so later events are handled normally again.
            pending_ = TPending::Write;
            wait([this] { return answer_ != 0; }, ApplyWaitMs);
            // A failure event, or 0 after a timeout, leaves ok false.
            ok = answer_ == SC_EVENT_CONFIRMATION || answer_ == SC_EVENT_VOICE_PORT_INFO;
        }
        pending_ = TPending::None;
    }
    ApplyButton->setEnabled(!ok);
    if (!ok)
        errorBox(kServerProblem, this);
    return ok;
}

// Can be called by the owner as well as from done(); the flag makes sure the server gets one
// closing request.
void TVoicePortCfgForm::Shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    platform::ui::HourglassScope hourglass;
    // No branch of ClientEvent acts on Close, so a late configuration answer no longer refills the
    // lists. The closing request is sent without waiting for its confirmation.
    pending_ = TPending::Close;
    client_.SCShutdownVoicePortConfiguration(pendingId_);
}

// accept() and reject() both end here, so OK, Cancel and closing the window all end the server's
// session before the dialog goes.
void TVoicePortCfgForm::done(int result) {
    Shutdown();
    QDialog::done(result);
}

} // namespace managers::voice
