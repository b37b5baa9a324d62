/*
 * Shows the state of one service and starts or stops it on request. Prepare has to run before the
 * form is shown: it settles whether the service is local and picks the first state, and both
 * button handlers return at once unless local_ is set. showState sets text, picture and buttons
 * together, while the status callback of control_ changes just the text during a wait. After a
 * failed start or stop the handlers query the service again instead of assuming an outcome.
 */
#include "managers/service_manager_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "managers/routines.h"
#include "platform/text.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

namespace managers {

QPixmap LoadResourceBitmap(const std::string& name) {
    const bool go = name == "GOBMP";
    // Unknown names leave here, before a pixmap is made, so callers get a null picture and not a
    // blank white one.
    if (!go && name != "STOPPEDBMP")
        return {};
    QPixmap picture(64, 64);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    if (go) {
        p.setBrush(QColor(0, 160, 0));
        const QPoint arrow[] = {{16, 10}, {54, 32}, {16, 54}};
        p.drawPolygon(arrow, 3);
    } else {
        p.setBrush(QColor(200, 0, 0));
        p.drawRect(14, 14, 36, 36);
    }
    return picture;
}

TSCMForm::TSCMForm(TSCMVariant variant, QWidget* parent) : QDialog(parent), variant_(std::move(variant)) {
    setWindowTitle("Service Manager");
    setObjectName("SCMForm");
    setProperty("helpContext", variant_.HelpContext);
    auto* layout = new QVBoxLayout(this);
    Picture = new QLabel(this);
    Picture->setObjectName("Image1");
    Picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(Picture);
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName("Panel1");
    StatusPanel->setAlignment(Qt::AlignCenter);
    StatusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusPanel->setMinimumWidth(200);
    layout->addWidget(StatusPanel);
    auto* row = new QHBoxLayout;
    StartButton = new QPushButton("&Start Service", this);
    StartButton->setObjectName("Button1");
    StopButton = new QPushButton("S&top Service", this);
    StopButton->setObjectName("Button2");
    CloseButton = new QPushButton("&Close", this);
    CloseButton->setObjectName("OK");
    CloseButton->setDefault(true);
    row->addWidget(StartButton);
    row->addWidget(StopButton);
    row->addWidget(CloseButton);
    layout->addLayout(row);
    connect(StartButton, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { OKClick(); });

    control_.setWaitLimit(kWaitLimitMs);
    // The callback captures the form itself; that holds because control_ is a member and cannot
    // outlive it.
    control_.onStatus([this](uint32_t kind, uint32_t) { status(kind); });
    // A placeholder until Prepare puts up the real state. local_ is still false here, so
    // Button1Click would do nothing yet.
    showState("Stopped", false, true, false);
}

void TSCMForm::showState(const char* state, bool running, bool startEnabled, bool stopEnabled) {
    StatusPanel->setText(state);
    Picture->setPixmap(LoadResourceBitmap(running ? "GOBMP" : "STOPPEDBMP"));
    StartButton->setEnabled(startEnabled);
    StopButton->setEnabled(stopEnabled);
}

// Runs during a start or stop. Kinds other than 2 and 3 leave the text alone, and the picture and
// buttons keep what the button handler gave them.
void TSCMForm::status(uint32_t kind) {
    if (kind == 2)
        StatusPanel->setText("Starting");
    else if (kind == 3)
        StatusPanel->setText("Stopping");
    // repaint draws at once, where update would wait for the event loop, so the new text is
    // visible while the operation is still going on.
    repaint();
}

void TSCMForm::Prepare(const std::string& machine, std::function<bool()> linkUp) {
    computerName_ = platform::upperCase(GetComputerNameText());
    {
        // The braces confine the hourglass to finding the name, since looking up a dotted address
        // can take a while.
        platform::ui::HourglassScope hourglass;
        machineName_ =
            variant_.ResolveDottedName ? ResolvedMachineName(machine) : platform::upperCase(machine);
    }
    // Three ways to be local: no machine given, the same name as this computer, or a text the
    // platform recognises as local. Both names are upper-cased, so "pc7" matches "PC7". The last
    // test gets the text as given, not the resolved name.
    local_ =
        machine.empty() || machineName_ == computerName_ || platform::ServiceControl::isLocalMachine(machine);
    const std::string& service = variant_.ServiceName;
    if (!local_) {
        // An empty linkUp counts as a link that is down. It is asked once, so the state shown is
        // that of this moment.
        const bool up = linkUp && linkUp();
        showState(up ? "Running" : "Stopped", up, false, false);
        return;
    }
    // The empty machine name stands for this computer in the calls on control_. Existence is
    // checked first because showQueried would show an unrecognised status as "Stopped" and enable
    // Start for a service that is not there.
    if (!control_.serviceExists("", service))
        showState("Service Not Installed", false, false, false);
    else
        showQueried();
}

void TSCMForm::showQueried() {
    // The state of the unit's own process (a status naming another process counts for nothing).
    using platform::ServiceState;
    // Just one of Start and Stop is enabled in each outcome. Pending states keep Stop available, a
    // paused service is shown as "Stopping", and any status without a case of its own falls to
    // "Stopped" with Start enabled.
    switch (static_cast<ServiceState>(control_.queryStatus("", variant_.ServiceName))) {
    case ServiceState::Running:
        showState("Running", true, false, true);
        break;
    case ServiceState::StartPending:
    case ServiceState::ContinuePending:
        showState("Starting", true, false, true);
        break;
    case ServiceState::StopPending:
    case ServiceState::PausePending:
    case ServiceState::Paused:
        showState("Stopping", true, false, true);
        break;
    default:
        showState("Stopped", false, true, false);
    }
}

void TSCMForm::Button1Click() {
    if (!local_)
        return;
    const std::string& service = variant_.ServiceName;
    // A service that is already running skips the start and joins the success path below, so the
    // form is corrected and OnStarted is still called.
    if (control_.queryStatus("", service) != static_cast<uint32_t>(platform::ServiceState::Running)) {
        // Both buttons are disabled first because the wait serves the event loop, and a second
        // click would enter a handler again while this one is still inside it.
        StartButton->setEnabled(false);
        StopButton->setEnabled(false);
        if (!control_.startService("", service)) {
            // Why, as the service or the check said it: the user has to mend that.
            const std::string why = control_.lastErrorText();
            // Puts up the state the service really has and enables the matching button again. The
            // error text is copied beforehand because this makes further calls on control_, which
            // may replace it.
            showQueried();
            platform::ui::showMessage({platform::ui::MessageKind::Error,
                                       platform::ui::MessageButtons::Ok,
                                       {},
                                       variant_.StartFailed + "\n\n" + why,
                                       platform::ui::ModalResult::None,
                                       this});
            return;
        }
    }
    showState("Running", true, false, true);
    if (OnStarted)
        OnStarted();
}

void TSCMForm::Button2Click() {
    if (!local_)
        return;
    const std::string& service = variant_.ServiceName;
    // The service may have stopped since the form last looked; then the display is refreshed and
    // no question is asked. Any other status, pending ones included, goes on to the question.
    if (control_.queryStatus("", service) == static_cast<uint32_t>(platform::ServiceState::Stopped)) {
        showQueried();
        return;
    }
    if (platform::ui::askYesNo(variant_.StopQuestion, platform::ui::ModalResult::No, {}, this) !=
        platform::ui::ModalResult::Yes)
        return;
    // Redraws the area the question box covered before the wait begins.
    repaint();
    // Disabled for the same reason as in Button1Click: clicks are still delivered during the wait.
    StartButton->setEnabled(false);
    StopButton->setEnabled(false);
    if (control_.stopService("", service)) {
        showState("Stopped", false, true, false);
    } else {
        // Taken before showQueried, whose own query could overwrite it.
        const std::string why = control_.lastErrorText();
        showQueried();
        platform::ui::showMessage({platform::ui::MessageKind::Error,
                                   platform::ui::MessageButtons::Ok,
                                   {},
                                   why,
                                   platform::ui::ModalResult::None,
                                   this});
    }
}

void TSCMForm::OKClick() {
    accept();
}

} // namespace managers
