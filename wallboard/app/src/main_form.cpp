/*
 * Runs a wallboard's main window and its login dialog on one shared session. Requests go out with
 * an invoke id slot, and answers come back as numbered events to whichever handler is attached, so
 * the code waits on flags while the event loop keeps serving. The login dialog holds the handler
 * while a login is pending, then gives it back to the main window for the downloads that follow. A
 * completed login builds the data windows, from a template or one per permitted queue; a lost
 * connection tears them down and offers the login again.
 */
#include "wallboard/app/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <exception>

#include "platform/log_text.h"
#include "platform/loop.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui_app.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"
#include "wallboard/alarms.h"
#include "wallboard/app/board_windows.h"
#include "wallboard/app/preferences.h"
#include "wallboard/app/small_forms.h"
#include "wallboard/app/window_dialogs.h"
#include "wallboard/context.h"
#include "wallboard/controls/led_bar.h"

namespace wallboard {

namespace {

// Returns true once done() holds and false when ms milliseconds pass first. Session events and
// clicks are handled during the wait, which is how the flags tested by done() get to change, so
// callers have to expect re-entry.
bool waitFor(const std::function<bool()>& done, int ms) {
    return platform::EventLoop::waitServing(done, std::chrono::milliseconds(ms));
}

// Letters typed into the field become capitals.
void upperCaseField(QLineEdit* edit) {
    // textEdited fires for the user's edits but not for setText, so the setText below does not
    // call this handler again, and text filled in by code keeps its case.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        // setText moves the cursor to the end, so its place is kept and put back; otherwise a
        // letter typed into the middle of a name would throw the cursor behind the last letter.
        const int at = edit->cursorPosition();
        const QString upper = platform::ui::toQt(platform::upperCase(platform::ui::fromQt(text)));
        if (upper != text) {
            edit->setText(upper);
            edit->setCursorPosition(at);
        }
    });
}

} // namespace

// Gives the message for a failure reason, or an empty string for a code without a text, such as 5
// or 6. Both event handlers take the empty string to mean that no message box is shown. The login
// flag changes only the wording of reason 7.
std::string FailureReasonText(int32_t reason, bool login) {
    switch (reason) {
    case 0:
        return "Unknown reason.";
    case 1:
        return "Client not logged in.";
    case 2:
        return "Client already logged in.";
    case 3:
        return "Invalid login name.";
    case 4:
        return "Invalid password.";
    case 7:
        return login ? "Insufficient privileges." : "Incorrect privileges.";
    case 8:
        return "Administrator control.";
    case 9:
        return "Communication failure.";
    case 10:
        return "Invalid parameter.";
    case 11:
        return "Invalid state.";
    case 12:
        return "Request already being processed.";
    case 13:
        return "Invalid request.";
    case 14:
        return "Invalid reference.";
    default:
        return {};
    }
}

// --- login dialog ----------------------------------------------------------------------------

TLoginForm::TLoginForm(TWallBoardForm& main, QWidget* parent)
    : QDialog(parent), main_(main), context_(main.Context()) {
    setObjectName("TLoginForm");
    setWindowTitle("Login");
    setProperty("helpContext", 14);
    auto* layout = new QVBoxLayout(this);
    UserDetailsGroupBox = new QGroupBox(" User Details ", this);
    UserDetailsGroupBox->setObjectName("UserDetailsGroupBox");
    auto* user = new QGridLayout(UserDetailsGroupBox);
    NameEdit = new QLineEdit(UserDetailsGroupBox);
    NameEdit->setObjectName("NameEdit");
    PassWordEdit = new QLineEdit(UserDetailsGroupBox);
    PassWordEdit->setObjectName("PassWordEdit");
    PassWordEdit->setEchoMode(QLineEdit::Password);
    // Both fields are capitalised as they are typed, so the login request carries the typed name
    // and password in capitals.
    upperCaseField(NameEdit);
    upperCaseField(PassWordEdit);
    user->addWidget(new QLabel("Name: ", UserDetailsGroupBox), 0, 0);
    user->addWidget(NameEdit, 0, 1);
    user->addWidget(new QLabel("Password: ", UserDetailsGroupBox), 1, 0);
    user->addWidget(PassWordEdit, 1, 1);
    layout->addWidget(UserDetailsGroupBox);
    QDXConnectionGroupBox = new QGroupBox("Vel CT Server Connection", this);
    QDXConnectionGroupBox->setObjectName("QDXConnectionGroupBox");
    auto* server = new QGridLayout(QDXConnectionGroupBox);
    ServerAddrCheck = new QRadioButton("Server Address", QDXConnectionGroupBox);
    ServerAddrCheck->setObjectName("ServerAddrCheck");
    ServerNameCheck = new QRadioButton("Server Name", QDXConnectionGroupBox);
    ServerNameCheck->setObjectName("ServerNameCheck");
    QDXServerAddrEdit = new QLineEdit(QDXConnectionGroupBox);
    QDXServerAddrEdit->setObjectName("QDXServerAddrEdit");
    QDXServerNameEdit = new QLineEdit(QDXConnectionGroupBox);
    QDXServerNameEdit->setObjectName("QDXServerNameEdit");
    server->addWidget(ServerAddrCheck, 0, 0);
    server->addWidget(QDXServerAddrEdit, 0, 1);
    server->addWidget(ServerNameCheck, 1, 0);
    server->addWidget(QDXServerNameEdit, 1, 1);
    layout->addWidget(QDXConnectionGroupBox);
    auto* buttons = new QHBoxLayout;
    LoginButton = new QPushButton("&Login", this);
    LoginButton->setObjectName("LoginButton");
    LoginButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    CancelButton->setObjectName("CancelButton");
    HelpButton = new QPushButton("&Help", this);
    HelpButton->setObjectName("HelpButton");
    buttons->addStretch(1);
    for (QPushButton* b : {LoginButton, CancelButton, HelpButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(LoginButton, &QPushButton::clicked, this, [this] { LoginButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowHelp(14, this); });
    // clicked is sent for the user's clicks and not for setChecked, so selectServer can check a
    // button itself without being called a second time.
    connect(ServerAddrCheck, &QRadioButton::clicked, this, [this] { selectServer(true); });
    connect(ServerNameCheck, &QRadioButton::clicked, this, [this] { selectServer(false); });
    resize(321, 232);
    NameEdit->setFocus();
}

// Makes one of the two server fields the one in use. The other is emptied and disabled, so at most
// one field holds text. The own field keeps its text, which lets SetEnvironment call this first
// and fill the field afterwards.
void TLoginForm::selectServer(bool address) {
    QLineEdit* own = address ? QDXServerAddrEdit : QDXServerNameEdit;
    QLineEdit* other = address ? QDXServerNameEdit : QDXServerAddrEdit;
    (address ? ServerAddrCheck : ServerNameCheck)->setChecked(true);
    other->clear();
    other->setEnabled(false);
    own->setEnabled(true);
}

// Prepares the dialog before exec: the stored server name goes into the address field when it
// parses as an IP address and into the name field otherwise. With nothing stored, the address
// field is chosen and left empty.
void TLoginForm::SetEnvironment() {
    try {
        // LoginButtonClick reads false as a refused or cancelled attempt, so the flag has to start
        // as true.
        AttemptOK = true;
        const std::string name(platform::trim(context_.MainSettings().ServerName));
        if (!name.empty() && IsIPAddress(name)) {
            selectServer(true);
            QDXServerAddrEdit->setText(platform::ui::toQt(name));
        } else if (!name.empty()) {
            selectServer(false);
            QDXServerNameEdit->setText(platform::ui::toQt(name));
        } else {
            selectServer(true);
            QDXServerAddrEdit->clear();
        }
        // With a connection already up the server fields have no use: LoginButtonClick skips the
        // whole connect step while Connected() holds.
        if (context_.Session().Connected())
            QDXConnectionGroupBox->hide();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TLoginForm.SetEnvironment", e.what());
    }
}

// Waits for a request's id slot to return to zero, which marks the answer as complete. The slot is
// taken by reference because its value has to be read again on each test; a copy would never
// change. A dropped connection ends the wait early, as does the timeout, and the caller is not
// told which of the three it was.
void TLoginForm::waitSlot(const int32_t& slot) {
    TWallboardSession& s = context_.Session();
    waitFor([&] { return slot == 0 || !s.Connected(); }, kRequestTimeoutMs);
}

// Takes one login attempt from start to finish: connect if needed, send the login, wait for the
// reply, download the server, agent and configuration data, build the windows, then accept the
// dialog. A return before accept() leaves the dialog open for another try, unless Cancel closed it
// meanwhile. The waits serve events, so QDXClientEvent, CancelButtonClick and further clicks can
// run in the middle of this method.
void TLoginForm::LoginButtonClick() {
    // A second click during one of the waits below ends here and does not start a parallel
    // attempt.
    if (attempting_)
        return;
    try {
        attempting_ = true;
        // Clears attempting_ on each way out, early returns and exceptions included; if the flag
        // stayed set, the Login button would do nothing from then on.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{attempting_};
        TWallboardSession& s = context_.Session();
        TQDXInvokeIDs& ids = context_.InvokeIDs();
        // Only the field of the checked button is read and tested. The address field must hold a
        // valid IP address, while the name field only has to be non-blank.
        if (!s.Connected()) {
            const bool address = ServerAddrCheck->isChecked();
            QLineEdit* field = address ? QDXServerAddrEdit : QDXServerNameEdit;
            const std::string typed = platform::ui::fromQt(field->text());
            const std::string text(platform::trim(typed));
            std::string problem;
            if (address && text.empty())
                problem = "Server address must be entered.";
            else if (!address && text.empty())
                problem = "Server name must be entered.";
            else if (address && !IsIPAddress(text))
                problem = "Server address must be a valid IP address.";
            // Nothing has been stored or sent yet at this point, so a bad entry leaves the saved
            // server name as it was.
            if (!problem.empty()) {
                platform::ui::showInformation(problem, {}, this);
                if (field->isEnabled())
                    field->setFocus();
                return;
            }
            // Stored before connecting, so the entry is kept even when the connection fails;
            // SetEnvironment shows it the next time.
            context_.MainSettings().ServerName = text;
            // Returns after its own wait, with its own messages on failure. Whether it worked is
            // read from Connected() afterwards.
            main_.ConnectUser(text, static_cast<uint16_t>(context_.MainSettings().ServerPort));
            if (!s.Connected())
                return;
        }
        // A nonzero slot means that a login request is still unanswered, so no second one is sent.
        if (ids.LoginInvokeID != 0)
            return;
        // From here the dialog gets the session's events. The handler holds a pointer to this
        // dialog, so it has to be replaced before the dialog is destroyed; the code that runs the
        // dialog calls AttachMainHandler after exec for that reason.
        s.SetOnQDXClientEvent([this](serverlink::TQDXVelMultiSession& sender, int32_t event) {
            QDXClientEvent(sender, event);
        });
        // Reset before the request goes out; a value left from an earlier attempt would end the
        // wait at once.
        ReplyReceived = false;
        const std::string name = platform::ui::fromQt(NameEdit->text());
        if (s.ClientLoginReq(ids.LoginInvokeID, "", name, platform::ui::fromQt(PassWordEdit->text()), "", 0,
                             0, 2) == 0) {
            // ReplyReceived is set by event 1, 3 or 4 and by Cancel. Only a timeout gives false
            // here, and the slot is then freed because the test above would otherwise turn away
            // each later click.
            if (!waitFor([&] { return ReplyReceived || !s.Connected(); }, kRequestTimeoutMs))
                ids.LoginInvokeID = 0; // no answer: the next click asks again
        }
        // False after a failure event or Cancel. The flag is set back for the next attempt, and
        // the events go back to the main window.
        if (!AttemptOK) {
            AttemptOK = true;
            main_.AttachMainHandler();
            return;
        }
        // A reply alone is not a login: the session has to report it, and event 4 has to have
        // delivered details with LoginFlag set. A timeout ends up here as well.
        if (!s.LoggedIn() || !main_.LoginDetails || !main_.LoginDetails->LoginFlag) {
            main_.AttachMainHandler();
            return;
        }
        // ExitEntireApplication needs this name for the logout request and sends none while it is
        // empty.
        main_.LogoutName = name;
        context_.LastLoginName = name;
        // The downloads need the main window's handler, since it passes events on to
        // ApplySessionEvent and the dialog's own handler does not. Attaching it after the first
        // request could lose an answer.
        main_.AttachMainHandler();
        // The three downloads run one after the other, each waited for before the next is sent. A
        // nonzero return means that the request did not go out, so there is nothing to wait for.
        if (s.ServerInformationReq(ids.ServerInformationInvokeID) == 0)
            waitSlot(ids.ServerInformationInvokeID);
        // Zeroed after the wait in any case, so a request that timed out does not leave its id
        // behind.
        ids.ServerInformationInvokeID = 0;
        if (s.ConfigurationReq(ids.AgentInformationInvokeID, 1, "", 9999) == 0)
            waitSlot(ids.AgentInformationInvokeID);
        ids.AgentInformationInvokeID = 0;
        if (s.ConfigurationReq(ids.ConfigurationInvokeID, 2, "", 9999) == 0)
            waitSlot(ids.ConfigurationInvokeID);
        ids.ConfigurationInvokeID = 0;
        if (!s.Connected())
            return; // the link dropped during the download: the main window has said so
        // The layout is built on the first login and again after a lost connection, which resets
        // LayoutDone. With a layout still standing, building it again would double the windows.
        if (!main_.LayoutDone)
            main_.AdjustTemplateSettings();
        main_.ConnectionChanged = false;
        accept();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TLoginForm.LoginButtonClick", e.what());
    }
}

// Can run while LoginButtonClick is waiting. ReplyReceived ends that wait and AttemptOK as false
// makes the method stop before the downloads; reject() then closes the dialog once the click
// handler has unwound.
void TLoginForm::CancelButtonClick() {
    AttemptOK = false;
    ReplyReceived = true;
    reject();
}

// Handles session events while a login is pending: 1 is the end of a connection or a failed one, 3
// a refused request and 4 the login answer. Each of them sets ReplyReceived, since
// LoginButtonClick waits for it.
void TLoginForm::QDXClientEvent(serverlink::TQDXVelMultiSession& sender, int32_t event) {
    try {
        context_.WriteDebugLog("\"TLoginForm.QDXClientEvent\", \"Event:\"" + GP_GetEventName(event));
        TQDXInvokeIDs& ids = context_.InvokeIDs();
        switch (event) {
        case 1:
            ReplyReceived = true;
            if (sender.ReasonCode() == 2)
                platform::ui::showInformation(
                    "Unable to connect to specified server\n\rdue to lost connection.", {}, this);
            else if (sender.ReasonCode() == 1)
                platform::ui::showInformation(
                    "Unable to connect to specified server.\n\rCheck details are correct and try again", {},
                    this);
            // Both flags belong to the main window, which does not get this event while the dialog
            // holds the handler. DisconnectDone ends a wait in ConnectUser, and ConnectionChanged
            // takes the Cancel choice out of CloseTemplate's question.
            main_.ConnectionChanged = true;
            main_.DisconnectDone = true;
            break;
        case 3: {
            std::string prefix;
            // Only a failure of the login request itself gets the prefix and frees the slot. A
            // failure of another request is shown without a prefix, yet still ends the attempt
            // below.
            if (sender.InvokeIdentifier() == ids.LoginInvokeID) {
                prefix = "Login failed because : \n\r";
                ids.LoginInvokeID = 0;
            }
            const std::string reason = FailureReasonText(sender.ReasonCode(), true);
            if (!reason.empty())
                platform::ui::showInformation(prefix + reason, {}, this);
            AttemptOK = false;
            ReplyReceived = true;
            break;
        }
        case 4:
            ReplyReceived = true;
            // The event object is read as session information, which holds for event 4 only. It is
            // copied, so the details outlast the event.
            if (sender.EventObject()) {
                main_.LoginDetails =
                    *static_cast<const serverlink::TQDXSessionInformation*>(sender.EventObject());
                context_.LoginReference = main_.LoginDetails->AgentReference;
            }
            if (!sender.LoggedIn())
                platform::ui::showInformation(
                    "Unable to Logon.\n\rCheck username and password are correct and try again", {}, this);
            ids.LoginInvokeID = 0;
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TLoginForm.QDXClientEvent", e.what());
    }
}

// --- main window -----------------------------------------------------------------------------

TWallBoardForm::TWallBoardForm(TWallboardContext& context)
    : HelpLocation(platform::programFolder() / "HELP"), context_(context) {
    // Builds the alarm bar, the MDI area and the menus, then hooks the window into the alarm
    // engine and the context. The help numbers and the event filter come after the menu bar's
    // menus, because they work on actions and menus that must already exist. The callbacks capture
    // this, so the destructor has to take them back.
    setObjectName("TWallboardForm");
    setWindowTitle("WallboardForm");
    resize(674, 428);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Black, lime dots on grey, still and showing three spaces until the settings are applied.
    AlarmBar = new TLEDBar(central);
    AlarmBar->setObjectName("AlarmBar");
    AlarmBar->setFixedHeight(41);
    AlarmBar->SetFontColour(QColor(0, 255, 0));
    AlarmBar->SetUnlitColour(QColor(128, 128, 128));
    AlarmBar->SetBackColour(Qt::black);
    AlarmBar->SetText("   ");
    layout->addWidget(AlarmBar);
    MdiArea = new QMdiArea(central);
    MdiArea->setObjectName("MdiArea");
    // The most recently activated window's model goes first in the template's list.
    connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (auto* w = sub ? dynamic_cast<TDataWindow*>(sub->widget()) : nullptr)
            context_.Template().ChangeChildPosition(&w->Model());
    });
    layout->addWidget(MdiArea, 1);
    setCentralWidget(central);
    QMenu* file = FileMenu = menuBar()->addMenu("&File");
    NewTemplateAction = file->addAction("&New Template");
    connect(NewTemplateAction, &QAction::triggered, this, [this] { NewTemplate1Click(); });
    OpenTemplateAction = file->addAction("&Open Template...");
    OpenTemplateAction->setShortcut(QKeySequence("Ctrl+O"));
    connect(OpenTemplateAction, &QAction::triggered, this, [this] { OpenTemplate1Click(); });
    SaveTemplateAction = file->addAction("&Save Template");
    SaveTemplateAction->setShortcut(QKeySequence("Ctrl+S"));
    connect(SaveTemplateAction, &QAction::triggered, this, [this] { SaveTemplate1Click(); });
    SaveAsTemplateAction = file->addAction("Save Template &As...");
    connect(SaveAsTemplateAction, &QAction::triggered, this, [this] { SaveAsTemplate1Click(); });
    CloseTemplateAction = file->addAction("&Close Template");
    connect(CloseTemplateAction, &QAction::triggered, this, [this] { CloseTemplate1Click(); });
    file->addSeparator();
    // Exit goes through close(), so it meets the same question in closeEvent as the window's own
    // close button.
    connect(file->addAction("E&xit"), &QAction::triggered, this, &QWidget::close);
    QueueMenu = menuBar()->addMenu("&Queue/User");
    QMenu* newMenu = QueueMenu->addMenu("&New");
    NewQueueAction = newMenu->addAction("&Queue");
    connect(NewQueueAction, &QAction::triggered, this, [this] { NewQueueClick(false); });
    NewUserAction = newMenu->addAction("&User");
    connect(NewUserAction, &QAction::triggered, this, [this] { NewQueueClick(true); });
    DeleteAction = QueueMenu->addAction("&Delete");
    connect(DeleteAction, &QAction::triggered, this, [this] { DeleteQueue1Click(); });
    PropertiesAction = QueueMenu->addAction("&Properties");
    connect(PropertiesAction, &QAction::triggered, this, [this] { EditQueue1Click(); });
    QMenu* layoutMenu = QueueMenu->addMenu("Layout");
    LayoutTileAction = layoutMenu->addAction("Tile");
    connect(LayoutTileAction, &QAction::triggered, this, [this] { Tile1Click(); });
    connect(layoutMenu->addAction("Row"), &QAction::triggered, this, [this] { Row1Click(); });
    connect(layoutMenu->addAction("Column"), &QAction::triggered, this, [this] { Column1Click(); });
    QMenu* configuration = menuBar()->addMenu("&Configuration");
    PreferencesAction = configuration->addAction("&Preferences...");
    connect(PreferencesAction, &QAction::triggered, this, [this] { Preferences1Click(); });
    QMenu* alarms = menuBar()->addMenu("&Alarm Log");
    ViewAction = alarms->addAction("&View");
    connect(ViewAction, &QAction::triggered, this, [this] { ViewAlarmLogClick(); });
    WindowMenu = menuBar()->addMenu("&Window");
    QAction* cascade = CascadeAction = WindowMenu->addAction("&Cascade");
    cascade->setShortcut(QKeySequence("Shift+F5"));
    connect(cascade, &QAction::triggered, this, [this] { Cascade1Click(); });
    const std::pair<const char*, TArrangement> arrangements[] = {
        {"Tile", TArrangement::Tile}, {"Row", TArrangement::Row}, {"Column", TArrangement::Column}};
    // The init-capture how = how is needed because a structured binding cannot be captured by its
    // plain name in C++17.
    for (const auto& [caption, how] : arrangements) {
        QMenu* sub = WindowMenu->addMenu(caption);
        connect(sub->addAction("Horizontally"), &QAction::triggered, this,
                [this, how = how] { ArrangeWindows(how, true); });
        connect(sub->addAction("Vertically"), &QAction::triggered, this,
                [this, how = how] { ArrangeWindows(how, false); });
    }
    ArrangeIconsAction = WindowMenu->addAction("&Arrange Icons");
    ArrangeIconsAction->setVisible(false);
    connect(ArrangeIconsAction, &QAction::triggered, this, [this] { ArrangeIcons1Click(); });
    WindowMenu->addSeparator();
    // The window list below the commands, as the platform's MDI window menu shows it.
    connect(WindowMenu, &QMenu::aboutToShow, this, [this] {
        // The entries are rebuilt each time the menu opens. The old ones hold pointers to
        // sub-windows that may be gone by now, so they are deleted before the current list is
        // added.
        for (QAction* a : windowListActions_)
            delete a;
        windowListActions_.clear();
        int n = 0;
        for (QMdiSubWindow* sub : MdiArea->subWindowList()) {
            // The title is put in last, so a percent sign followed by a digit inside a title is
            // not taken for a placeholder. A second window titled Sales becomes "&2 Sales", with 2
            // as its access key.
            QAction* a = WindowMenu->addAction(QString("&%1 %2").arg(++n).arg(sub->windowTitle()));
            a->setCheckable(true);
            a->setChecked(sub == MdiArea->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, sub] { MdiArea->setActiveSubWindow(sub); });
            windowListActions_.push_back(a);
        }
    });
    QMenu* help = menuBar()->addMenu("&Help");
    HelpContentsAction = help->addAction("&Contents");
    connect(HelpContentsAction, &QAction::triggered, this, [this] { Help1Click(); });
    KeywordSearchAction = help->addAction("&Keyword Search");
    connect(KeywordSearchAction, &QAction::triggered, this, [this] { KeywordSearch1Click(); });
    help->addSeparator();
    AboutAction = help->addAction("&About...");
    connect(AboutAction, &QAction::triggered, this, [this] { AboutClick(); });
    // F1 opens the help of what has the focus; in an open menu (which takes the keys) the
    // highlighted item's (eventFilter).
    auto* f1 = new QAction(this);
    f1->setObjectName("HelpContextAction");
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(f1);
    connect(f1, &QAction::triggered, this, [this] {
        const QWidget* focused = QApplication::focusWidget();
        showHelpOf(focused ? static_cast<const QObject*>(focused) : this);
    });
    // An open menu takes the key presses, so the F1 shortcut above does not reach it; eventFilter
    // sees them first. addWindow does the same for the menus of each data window.
    for (QMenu* menu : findChildren<QMenu*>())
        menu->installEventFilter(this);
    SetHelpJumps();

    TWarningFlashThread& engine = context_.Alarms();
    engine.OnAlarmBarChanged = [this] { RefreshWallboardLEDInfo(); };
    engine.OnBeep = [] { QApplication::beep(); };
    context_.OnUserMessage = [this](const std::string& text, bool listed) {
        // Only a listed message gets an entry in the Clear Message menu. The entry's text has to
        // equal the stored message, because ClearAllMessages1Click finds the message by that text.
        if (listed) {
            QAction* item = ClearMessageMenu->addAction(platform::ui::toQt(text));
            const TApplicationSettings& s = context_.MainSettings();
            if (s.AutoClearMessages) {
                // With AutoClearTime at 30, the event is due 30 seconds from now. Its Target is
                // the menu item, which is how OnClearMessage learns which message to clear.
                auto clear = std::make_unique<TRuntimeTimerEventItem>();
                clear->RunAt = platform::wallNow() + std::chrono::seconds(s.AutoClearTime);
                clear->EventType = TRuntimeEventType::rtAutoClear;
                clear->FirstRun = 1;
                clear->Owner = this;
                clear->Target = item;
                // The timer list takes ownership of the event in the next statement, so the plain
                // pointer is noted first. autoClear_ only looks events up: its entry must go when
                // the event leaves the list, or RemoveEvent would get a stale pointer.
                autoClear_[item] = clear.get();
                context_.Alarms().Timers().AddEvent(std::move(clear));
                context_.Alarms().Wake();
            }
        }
        RefreshWallboardLEDInfo();
    };
    // A due auto-clear event (already off the list) clears its message as its menu item would;
    // an item cleared by hand took its event off the list, so it is not met here.
    engine.OnClearMessage = [this](void* target) {
        // Target was set from a QAction pointer, so it has to be cast back to exactly that type.
        // The pointer is only compared with the map's keys until it is found there.
        auto* item = static_cast<QAction*>(target);
        if (autoClear_.erase(item) != 0)
            ClearAllMessages1Click(item);
    };
    AlarmBarMenu = new QMenu(this);
    AlarmBarMenu->setObjectName("AlarmBarMenu");
    ClearAllAction = AlarmBarMenu->addAction("Clear All User Messages");
    connect(ClearAllAction, &QAction::triggered, this, [this] { ClearAllMessages1Click(nullptr); });
    ClearMessageMenu = AlarmBarMenu->addMenu("Clear Message");
    // One connection to the menu serves all its entries, those added later included, and hands
    // over the entry that was chosen.
    connect(ClearMessageMenu, &QMenu::triggered, this,
            [this](QAction* item) { ClearAllMessages1Click(item); });
    connect(AlarmBarMenu, &QMenu::aboutToShow, this, [this] {
        // Checked at each opening, because messages come and go between openings. With none
        // stored, both commands are greyed out.
        const bool any = !context_.MainSettings().UserMessages.empty();
        ClearAllAction->setEnabled(any);
        ClearMessageMenu->setEnabled(any);
    });
    AlarmBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes relative to the bar, while popup wants screen coordinates.
    connect(AlarmBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { AlarmBarMenu->popup(AlarmBar->mapToGlobal(at)); });
}

TWallBoardForm::~TWallBoardForm() {
    // Set before the sub-windows are deleted below: their destroyed handlers still run and would
    // otherwise call SetQueueMenuState on menu actions during teardown.
    destroying_ = true; // the menus go with the window
    TWarningFlashThread& engine = context_.Alarms();
    engine.OnAlarmBarChanged = nullptr;
    engine.OnBeep = nullptr;
    engine.OnClearMessage = nullptr;
    // The pending auto-clear events point at menu items that go with this window, so they are
    // taken off the engine's list, which outlives it.
    for (const auto& [item, event] : autoClear_)
        engine.Timers().RemoveEvent(event);
    context_.OnUserMessage = nullptr;
    // The handler captures this window; with it detached, no session event can reach the window
    // after it is gone.
    context_.Session().SetOnQDXClientEvent(nullptr);
    // subWindowList returns a copy, so deleting the windows does not disturb the loop. It also
    // runs while the members used by the destroyed handlers still exist.
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        delete w;
}

void TWallBoardForm::SetCaption() {
    // Qt adds a set display name to window titles on some platforms; an empty one is passed along
    // so that the caption stands alone.
    setWindowTitle(platform::ui::toQt(context_.Caption()));
    QApplication::setApplicationDisplayName({});
}

// Routes the session's events to this window, replacing the handler attached before. It is called
// again after each use of the login dialog, whose handler points at a dialog about to be
// destroyed.
void TWallBoardForm::AttachMainHandler() {
    context_.Session().SetOnQDXClientEvent(
        [this](serverlink::TQDXVelMultiSession& sender, int32_t event) { AppQDXClientEvent(sender, event); });
}

// Runs the start-up up to a finished login and returns true only when the dialog was accepted. A
// stored server is tried first, so that the dialog can open with the connection already up and ask
// for name and password only. An exception is logged and counts as no login.
bool TWallBoardForm::InitializeEntireApplication() {
    try {
        // Optional, so that the hourglass can be dropped before the dialog opens and not at the
        // end of the block; the user would otherwise type under a waiting cursor.
        std::optional<platform::ui::HourglassScope> hourglass(std::in_place);
        SetHelpFile(HelpLocation / "WALLBOARD1");
        TApplicationSettings& settings = context_.MainSettings();
        if (settings.LoggingOn)
            context_.Debug().StartDebugLogging(true);
        SetCaption();
        // Attached before connecting, because event 1 has to reach a handler that sets
        // DisconnectDone; ConnectUser would otherwise sit out its full timeout on a failure.
        AttachMainHandler();
        DisconnectDone = false;
        if (!platform::trim(settings.ServerName).empty())
            ConnectUser(std::string(platform::trim(settings.ServerName)),
                        static_cast<uint16_t>(settings.ServerPort));
        TLoginForm login(*this, this);
        // Points at a local object, so it is set only while the dialog runs and cleared on both
        // the normal and the exception path.
        LoginForm = &login;
        login.SetEnvironment();
        hourglass.reset();
        const int result = login.exec();
        LoginForm = nullptr;
        // Done while the dialog still exists, so there is no moment at which an event could go to
        // a destroyed handler target.
        AttachMainHandler();
        if (result == QDialog::Accepted) {
            platform::ui::HourglassScope loading;
            // The help file changes with the state: WALLBOARD1 up to the login and WALLBOARD2
            // after it.
            SetHelpFile(HelpLocation / "WALLBOARD2");
        }
        return result == QDialog::Accepted;
    } catch (const std::exception& e) {
        LoginForm = nullptr;
        context_.Exceptions().LogException("TMDIForm.InitializeEntireApplication", e.what());
        return false;
    }
}

// Starts a connection and waits until it stands, fails or times out. The first argument to Connect
// is 2 for an IP address and 1 for a name. It returns nothing; callers ask Connected() afterwards.
void TWallBoardForm::ConnectUser(const std::string& server, uint16_t port) {
    try {
        TWallboardSession& s = context_.Session();
        const int32_t rc = s.Connect(IsIPAddress(server) ? 2 : 1, server, port);
        if (rc == 0) {
            // The wait needs DisconnectDone to start as false, but an earlier true must not be
            // lost. If it was true before and the connection succeeds, the flag is false during
            // the wait and true again after it.
            const bool before = DisconnectDone;
            DisconnectDone = false;
            waitFor([&] { return s.Connected() || DisconnectDone; }, kConnectTimeoutMs);
            DisconnectDone = DisconnectDone || before;
            // Called after a timeout or a failure too; it checks for itself that there is a
            // connection.
            EnableAndServerInfo();
        } else if (rc == 1) {
            platform::ui::showWarning("It was not possible to connect with the server", {}, this);
        } else if (rc == 2) {
            platform::ui::showWarning(
                "Server was not found. Please check connection server name and port number.", {}, this);
        }
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.ConnectUser", e.what());
    }
}

// Sends two requests that belong between connecting and logging in, so it does nothing without a
// connection or with a user already logged in.
void TWallBoardForm::EnableAndServerInfo() {
    TWallboardSession& s = context_.Session();
    if (!s.Connected() || s.LoggedIn())
        return;
    // A local id, kept out of the shared slots, as no code here waits for these answers. The two
    // requests are simply held one second apart.
    int32_t id = 0;
    s.EnableDisableReq(id, 1);
    WaitMilliseconds(1000);
    s.Req600(id, 32);
}

// The main window's handler, in force whenever no login is pending. It works out what a failure
// refers to, lets the context apply the event to the shared data, and then updates the window's
// flags and messages.
void TWallBoardForm::AppQDXClientEvent(serverlink::TQDXVelMultiSession& sender, int32_t event) {
    try {
        context_.WriteDebugLog("\"TWallboardForm.AppQDXClientEvent\", \"Event:\"" + GP_GetEventName(event) +
                               ", \"Invoke:\"" + std::to_string(sender.InvokeIdentifier()));
        TQDXInvokeIDs& ids = context_.InvokeIDs();
        std::string prefix;
        // Done before ApplySessionEvent, so the failed id is compared with the slots as they stood
        // when the event came in.
        if (event == 3) {
            const int32_t id = sender.InvokeIdentifier();
            if (id == ids.LoginInvokeID)
                prefix = "Login failed because : \n\r";
            else if (id == ids.LogoutInvokeID) {
                prefix = "Logout failed because : \n\r";
                // A refused logout ends the wait in ExitEntireApplication as an accepted one does;
                // the program would otherwise hang on until the timeout.
                LogoutDone = true;
            } else if (id == ids.ServerInformationInvokeID)
                prefix = "Unable to load server information because : \n\r";
            else if (id == ids.AgentInformationInvokeID)
                prefix = "Unable to load agent information because : \n\r";
            else if (id == ids.ConfigurationInvokeID)
                prefix = "Unable to load configuration information because : \n\r";
        }
        context_.ApplySessionEvent(event);
        switch (event) {
        case 1: {
            ConnectionChanged = true;
            // Ends the waits in ConnectUser and ExitEntireApplication, whatever the reason code
            // is.
            DisconnectDone = true;
            const int32_t reason = sender.ReasonCode();
            if (reason == 1) {
                platform::ui::showInformation("Vel Server : Connection failed.", {}, this);
            } else if (reason == 2) {
                const platform::ui::ModalResult answer =
                    platform::ui::showMessage({platform::ui::MessageKind::Information,
                                               platform::ui::MessageButtons::Ok,
                                               {},
                                               "Vel Server : Lost connection.",
                                               platform::ui::ModalResult::None,
                                               this});
                // The windows and lists belong to the lost session, so they are emptied before the
                // login is offered; the next login downloads them afresh.
                RollBackApplication();
                if (answer == platform::ui::ModalResult::Ok) {
                    // Makes the next successful login call AdjustTemplateSettings again, since the
                    // windows have just been closed.
                    LayoutDone = false;
                    // While the user is leaving the program no login is offered. Otherwise it is
                    // queued with a zero timer, so the dialog opens after this handler has
                    // returned and not inside the session's callback.
                    if (!CloseRequested)
                        QTimer::singleShot(0, this, [this] { ShowLoginForm(); });
                }
            } else if (reason == 4) {
                platform::ui::showInformation("Vel Server : Unable to disconnect.", {}, this);
                RollBackApplication();
            }
            break;
        }
        case 3: {
            const std::string reason = FailureReasonText(sender.ReasonCode(), false);
            if (!reason.empty())
                platform::ui::showInformation(prefix + reason, {}, this);
            break;
        }
        case 4:
            // Copied as in the login dialog, so LoginFlag and the agent reference follow the
            // latest answer. An event without an object leaves the old details in place.
            if (sender.EventObject()) {
                LoginDetails = *static_cast<const serverlink::TQDXSessionInformation*>(sender.EventObject());
                context_.LoginReference = LoginDetails->AgentReference;
            }
            ids.LogoutInvokeID = 0;
            // Event 4 is also the answer to a logout request, which is what ExitEntireApplication
            // waits for.
            LogoutDone = true;
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TWallboardForm.AppQDXClientEvent", e.what());
    }
}

// Offers the login again after a lost connection. When it succeeds, the dialog has already rebuilt
// the windows through AdjustTemplateSettings; when it does not, the main window stays open with
// reduced menus.
void TWallBoardForm::ShowLoginForm() {
    TLoginForm login(*this, this);
    LoginForm = &login;
    login.SetEnvironment();
    const bool ok = login.exec() == QDialog::Accepted;
    LoginForm = nullptr;
    AttachMainHandler();
    if (!ok) {
        // Without a session only the settings, the alarm log, help and exit stay usable.
        QueueMenu->setEnabled(false);
        WindowMenu->setEnabled(false);
        for (QAction* a : {NewTemplateAction, OpenTemplateAction, SaveTemplateAction, SaveAsTemplateAction,
                           CloseTemplateAction})
            a->setEnabled(false);
    }
}

// Brings the menus in line with the number of data windows. The listed actions go off first and on
// again only if a window exists, so the empty case needs no list of its own. Open Template is not
// among them, as it has to work with no window open.
void TWallBoardForm::SetMenuState() {
    trace("SetMenuState");
    const auto onOrOff = [this](bool on) {
        for (QAction* a : {NewTemplateAction, SaveTemplateAction, SaveAsTemplateAction, CloseTemplateAction,
                           DeleteAction, PropertiesAction, LayoutTileAction})
            a->setEnabled(on);
    };
    onOrOff(false);
    if (DataWindowCount > 0) {
        onOrOff(true);
        SetQueueMenuState();
    } else {
        // With no windows left there is no current template. An empty name makes
        // AdjustTemplateSettings create one window per permitted queue and not load a file.
        context_.MainSettings().CurrentTemplate.clear();
    }
}

void TWallBoardForm::SetQueueMenuState() {
    trace("SetQueueMenuState");
    // Runs from the destroyed handler of a data window too, after the count has been lowered, so
    // deleting the last window turns both commands off.
    DeleteAction->setEnabled(DataWindowCount > 0);
    PropertiesAction->setEnabled(DataWindowCount > 0);
}

// Stacking order lists the topmost window last, so this activates the window on top; with no
// windows it does nothing.
void TWallBoardForm::ActivateLastChild() {
    const QList<QMdiSubWindow*> subs = MdiArea->subWindowList(QMdiArea::StackingOrder);
    if (!subs.isEmpty())
        MdiArea->setActiveSubWindow(subs.back());
}

// The common end of the window-making methods. The model goes into the template's list first, and
// the window then works on the reference that comes back. Each call raises DataWindowCount by one;
// the destroyed handler lowers it again.
TDataWindow* TWallBoardForm::addWindow(std::unique_ptr<TWindowProperties> model, bool fromTemplate) {
    TWindowProperties& m = context_.Template().AddNewChild(std::move(model));
    auto* window = new TDataWindow(m);
    window->OnLayoutChanged = [this] { context_.Template().TemplateModified = true; };
    window->FocusedWindow = &context_.MainSettings().FocusedWindow;
    for (QMenu* menu : window->findChildren<QMenu*>())
        menu->installEventFilter(this);
    QMdiSubWindow* sub = MdiArea->addSubWindow(window);
    // Closing then destroys the data window as well, which is what lowers the count; a window that
    // was only hidden would still be counted.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The window's own menus run the main window's commands on it.
    window->OnProperties = [this, sub] {
        MdiArea->setActiveSubWindow(sub);
        EditQueue1Click();
    };
    window->OnLayoutCommand = [this, sub](TDataWindow::TLayoutCommand command) {
        MdiArea->setActiveSubWindow(sub);
        if (command == TDataWindow::TLayoutCommand::Tile)
            Tile1Click();
        else if (command == TDataWindow::TLayoutCommand::Row)
            Row1Click();
        else
            Column1Click();
    };
    ++DataWindowCount;
    // destroyed is sent from the QObject destructor, when the data window's own part is already
    // gone, so the handler touches only the main window.
    connect(window, &QObject::destroyed, this, [this] {
        --DataWindowCount;
        if (!destroying_)
            SetQueueMenuState();
    });
    sub->show();
    window->Creating = fromTemplate; // a template window is set up once it stands in its place
    // Set for template windows as well; OpenTemplate clears it again once the whole file is
    // loaded.
    context_.Template().TemplateModified = true;
    return window;
}

TDataWindow* TWallBoardForm::CreateNewChildFromINI(const std::string& file, int n, TDefaultQueueInfo* queue,
                                                   TDefaultAgent* agent) {
    // Makes one window from entry n of a template file. A queue takes precedence over an agent,
    // and with neither the method returns null without touching the template's list.
    std::unique_ptr<TWindowProperties> model;
    if (queue)
        model = std::make_unique<TQueueProperties>(*queue, context_.Alarms(), context_.MainSettings(),
                                                   context_.Services());
    else if (agent)
        model = std::make_unique<TAgentProperties>(*agent, context_.Alarms(), context_.MainSettings(),
                                                   context_.Services());
    else
        return nullptr;
    // One flag per panel, all off, has to be in place before LoadTemplate works on the model.
    model->ShownItems.assign(static_cast<size_t>(model->Panels()), false);
    context_.Template().LoadTemplate(file, *model, n, context_.MainSettings());
    // The model is loaded before the window is built on it. The window is shown with Creating set,
    // moved to its stored place, and only then released from that state.
    TDataWindow* w = addWindow(std::move(model), true);
    w->ApplyTemplatePlacement();
    w->Creating = false;
    return w;
}

// Makes a window for a queue without a template: the model keeps what its constructor gives it,
// and placing the window is left to the caller.
TDataWindow* TWallBoardForm::CreateNewChildWindow(TDefaultQueueInfo& queue) {
    return addWindow(std::make_unique<TQueueProperties>(queue, context_.Alarms(), context_.MainSettings(),
                                                        context_.Services()));
}

TDataWindow* TWallBoardForm::CreateNewChildWindow(TDefaultAgent& agent) {
    return addWindow(std::make_unique<TAgentProperties>(agent, context_.Alarms(), context_.MainSettings(),
                                                        context_.Services()));
}

// Lays out the main window after a login: it stores a first position if there is none, maximises,
// then creates the data windows from the current template or from the permitted queues.
void TWallBoardForm::AdjustTemplateSettings() {
    try {
        // Stays false until the last step, so a layout broken off by an exception is built again
        // at the next login.
        LayoutDone = false;
        TApplicationSettings& settings = context_.MainSettings();
        // Four zeros mean that no position was ever stored. The present geometry is taken before
        // showMaximized, since it would afterwards be the maximised one.
        if (settings.Left == 0 && settings.Top == 0 && settings.Width == 0 && settings.Height == 0) {
            const QRect frame = geometry();
            settings.Left = frame.left();
            settings.Top = frame.top();
            settings.Width = frame.width();
            settings.Height = frame.height();
        }
        showMaximized();
        setWindowTitle("VEL Plexa Wallboard");
        SetCaption();
        TQInfoList& queues = context_.MainSettings().QueueList;
        const serverlink::TQDXAgentOptions& o = context_.UserOptions();
        // Pairs each queue list with the permission that opens it. AppQueues carry a plain true,
        // as they depend on no permission here.
        const std::pair<TOwningKeyedList<TDefaultQueueInfo>*, bool> lists[] = {
            {&queues.ACDQueues, o.QDX_Ind},
            {&queues.ConsoleQueues, o.Console_Ind},
            {&queues.VoiceQueues, o.Voice_Ind},
            {&queues.AppQueues, true},
            {&queues.DataQueues, o.Web_Ind}};
        if (context_.MainSettings().CurrentTemplate.empty()) {
            for (const auto& [list, permitted] : lists)
                if (permitted)
                    for (int i = 0; i < list->Count(); ++i)
                        CreateNewChildWindow(*list->Record(i));
            MdiArea->tileSubWindows();
        } else {
            OpenTemplate(context_.MainSettings().CurrentTemplate);
        }
        ActivateLastChild();
        SetMenuState();
        // Until this first layout is done WindowHasMoved ignores moves and sizes, so the
        // showMaximized above does not overwrite the stored position during start-up.
        StartingUp = false;
        LayoutDone = true;
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.AdjustTemplateSettings", e.what());
    }
}

// Collects the data windows in creation order. The cast leaves out a sub-window that holds another
// kind of widget.
std::vector<TDataWindow*> TWallBoardForm::DataWindows() const {
    std::vector<TDataWindow*> all;
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (auto* w = dynamic_cast<TDataWindow*>(sub->widget()))
            all.push_back(w);
    return all;
}

TDataWindow* TWallBoardForm::ActiveDataWindow() const {
    QMdiSubWindow* sub = MdiArea->activeSubWindow();
    // The area may report no active window although some exist. The most recently created one
    // stands in then, so the commands still have a target; null means that there are no windows,
    // or not a data window.
    if (!sub && !MdiArea->subWindowList().isEmpty())
        sub = MdiArea->subWindowList().back();
    return sub ? dynamic_cast<TDataWindow*>(sub->widget()) : nullptr;
}

// Does two jobs, depending on how the last properties dialog ended. Normally it tiles the panels;
// after a cancelled dialog it closes the window, which is how NewQueueClick gets rid of a window
// the user did not want.
void TWallBoardForm::Tile1Click() {
    trace("Tile1Click");
    TDataWindow* w = ActiveDataWindow();
    if (!w)
        return;
    if (PropertiesAccepted)
        w->TileAllPanels();
    else if (QWidget* sub = w->parentWidget())
        sub->close(); // a new window whose properties were cancelled
}

void TWallBoardForm::Row1Click() {
    trace("Row1Click");
    if (TDataWindow* w = ActiveDataWindow())
        w->RowAllPanels();
}

void TWallBoardForm::Column1Click() {
    trace("Column1Click");
    if (TDataWindow* w = ActiveDataWindow())
        w->ColumnAllPanels();
}

// --- the Window menu ---

void TWallBoardForm::Cascade1Click() {
    // Cascading changes the windows' sizes, so the panels inside are laid out again for the new
    // ones.
    MdiArea->cascadeSubWindows();
    for (TDataWindow* w : DataWindows())
        w->TileAllPanels();
}

// Arranges the sub-windows over the area and then the panels in each of them. The direction
// applies to the windows, while how applies to the panels.
void TWallBoardForm::ArrangeWindows(TArrangement how, bool horizontally) {
    try {
        std::vector<QMdiSubWindow*> subs;
        // Minimised windows take no share of the area and stay minimised. Their panels are still
        // arranged in the last loop, which goes over all data windows.
        for (QMdiSubWindow* sub : MdiArea->subWindowList())
            if (!sub->isMinimized())
                subs.push_back(sub);
        const std::vector<QRect> places =
            TileWindowRects(static_cast<int>(subs.size()), MdiArea->viewport()->rect(), horizontally);
        for (size_t i = 0; i < subs.size(); ++i) {
            // A maximised window has to be restored first, or it would not take its place among
            // the others.
            subs[i]->showNormal();
            subs[i]->setGeometry(places[i]);
        }
        for (TDataWindow* w : DataWindows()) {
            if (how == TArrangement::Tile)
                w->TileAllPanels();
            else if (how == TArrangement::Row)
                w->RowAllPanels();
            else
                w->ColumnAllPanels();
        }
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.ArrangeWindows", e.what());
    }
}

// Lines the minimised windows up along the bottom edge from the left, each one starting where the
// one before it ends. Different heights are allowed for, as each is set on the edge by its own
// height.
void TWallBoardForm::ArrangeIcons1Click() {
    trace("ArrangeIcons1Click");
    int left = 0;
    const int bottom = MdiArea->viewport()->height();
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (sub->isMinimized()) {
            const QSize size = sub->size();
            sub->move(left, bottom - size.height());
            left += size.width();
        }
}

// Splits an area into n rectangles that cover it without gaps. Seven windows tiled horizontally in
// 600 by 400 give depth 2, three lines and one deeper line: two rows of two windows 300 wide, then
// a row of three 200 wide. For n of zero or less the list is empty.
std::vector<QRect> TileWindowRects(int n, const QRect& area, bool horizontally) {
    std::vector<QRect> places;
    if (n <= 0)
        return places;
    // Lines across the tiling direction: floor(sqrt(n)) windows deep, the last lines one deeper
    // when the windows do not divide evenly.
    int depth = 1;
    while ((depth + 1) * (depth + 1) <= n)
        ++depth;
    const int lines = n / depth;
    // The remainder is smaller than depth, and depth is never more than lines because its square
    // is at most n. So there are enough lines to give each left-over window to a different one.
    const int deeper = n - depth * lines;
    const int across = horizontally ? area.height() : area.width();
    const int along = horizontally ? area.width() : area.height();
    for (int line = 0; line < lines; ++line) {
        const int count = line >= lines - deeper ? depth + 1 : depth;
        // Multiplied before dividing, so each line starts exactly where the last one ended and
        // rounding leaves no gap: 400 over three lines gives the edges 0, 133, 266 and 400.
        const int start = line * across / lines, end = (line + 1) * across / lines;
        for (int k = 0; k < count; ++k) {
            const int from = k * along / count, to = (k + 1) * along / count;
            places.push_back(horizontally
                                 ? QRect(area.left() + from, area.top() + start, to - from, end - start)
                                 : QRect(area.left() + start, area.top() + from, end - start, to - from));
        }
    }
    return places;
}

// --- data window commands --------------------------------------------------------------------

void TWallBoardForm::NewQueueClick(bool users) {
    try {
        trace("NewQueueClick");
        TQueueSelectionForm selection(this);
        if (users)
            selection.SetEnvironmentForAgents(context_.MainSettings(), context_.UserOptions());
        else
            selection.SetEnvironment(context_.MainSettings(), context_.SumUps(), context_.UserOptions());
        if (selection.exec() != QDialog::Accepted)
            return;
        // The entry's type decides which window is made; an entry that is neither an agent nor a
        // queue is skipped.
        for (console::TObject* entry : selection.Selected()) {
            TDataWindow* w = nullptr;
            if (auto* agent = dynamic_cast<TDefaultAgent*>(entry))
                w = CreateNewChildWindow(*agent);
            else if (auto* queue = dynamic_cast<TDefaultQueueInfo*>(entry))
                w = CreateNewChildWindow(*queue);
            if (!w)
                continue;
            // Placed and sized by the area's tiling, as the windows made at login are: on its own a
            // new window would open no larger than its title.
            MdiArea->tileSubWindows();
            // EditQueue1Click and Tile1Click work on the active window, so the new one has to be
            // active before they run. The parent of a data window is the sub-window that addWindow
            // put around it.
            MdiArea->setActiveSubWindow(static_cast<QMdiSubWindow*>(w->parentWidget()));
            EditQueue1Click();
            // Has to follow EditQueue1Click directly: it reads PropertiesAccepted, and an
            // activation of the main window handled in between would set that back to true and
            // keep a cancelled window.
            Tile1Click(); // a window whose properties were cancelled goes again
        }
        if (!selection.Selected().empty())
            MdiArea->tileSubWindows(); // without the windows that went again
        ActivateLastChild();
        SetMenuState();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.NewQueueClick", e.what());
    }
}

void TWallBoardForm::EditQueue1Click() {
    trace("EditQueue1Click");
    TDataWindow* w = ActiveDataWindow();
    if (!w)
        return;
    TPropertiesForm properties(this);
    properties.SetEnvironment(*w);
    // Marks the template as changed as soon as the form applies something, whether or not the
    // dialog is accepted in the end.
    properties.OnApplied = [this] { context_.Template().TemplateModified = true; };
    // Left for Tile1Click, which treats false as an order to close the window. changeEvent sets it
    // back to true when the main window becomes active.
    PropertiesAccepted = properties.exec() == QDialog::Accepted;
    if (PropertiesAccepted) {
        // The shown statistics may have changed with the properties, so they are refreshed first
        // and the panels positioned after that.
        w->ShowQueueStats();
        w->SetPanelPosition();
    }
}

// Removes the active window after a question whose default is No, so pressing Enter by mistake
// deletes nothing.
void TWallBoardForm::DeleteQueue1Click() {
    trace("DeleteQueue1Click");
    TDataWindow* w = ActiveDataWindow();
    if (!w)
        return;
    const TWindowProperties& m = w->Model();
    std::string name;
    // Kind() tells which derived type the model has, so the static casts hold only as long as each
    // branch matches its kind. A model without a queue or an agent gives an empty name in the
    // question.
    if (m.Kind() == TWindowProperties::TKind::Queue) {
        const TDefaultQueueInfo* q = static_cast<const TQueueProperties&>(m).QueueInfo;
        name = q ? q->QueueName : std::string();
    } else {
        const TDefaultAgent* a = static_cast<const TAgentProperties&>(m).AgentInfo;
        name = a ? a->FullName : std::string();
    }
    if (platform::ui::askYesNo("Are you sure you want to remove " + name + " from the template?",
                               platform::ui::ModalResult::No, {}, this) == platform::ui::ModalResult::Yes)
        delete w->parentWidget();
    SetQueueMenuState();
}

// --- template commands -----------------------------------------------------------------------

namespace {
constexpr const char* kTemplateFilter = "Template Files (*.tpl)|*.tpl";
} // namespace

// A new template is simply the empty state, so this does the same as closing. If the user cancels,
// the windows stay and SetMenuState keeps the menus on.
void TWallBoardForm::NewTemplate1Click() {
    trace("NewTemplate1Click");
    CloseTemplate();
    SetMenuState();
}

void TWallBoardForm::CloseTemplate1Click() {
    trace("CloseTemplate1Click");
    CloseTemplate();
    SetMenuState();
}

// Closes all data windows and empties the template, after asking what the state calls for. Returns
// false when the user backs out or an exception is caught; OpenTemplate1Click then opens nothing.
bool TWallBoardForm::CloseTemplate() {
    try {
        trace("CloseTemplate");
        TTemplateSettings& t = context_.Template();
        // Changes are worth a question only while windows exist; with none the template has
        // nothing to save.
        if (t.TemplateModified && DataWindowCount != 0) {
            const std::string question = "Save changes to " + t.TemplatePathAndFileName + "?";
            const platform::ui::ModalResult answer =
                ConnectionChanged ? platform::ui::askYesNo(question, platform::ui::ModalResult::Yes, {}, this)
                                  : platform::ui::showMessage({platform::ui::MessageKind::Confirmation,
                                                               platform::ui::MessageButtons::YesNoCancel,
                                                               {},
                                                               question,
                                                               platform::ui::ModalResult::Yes,
                                                               this});
            if (answer == platform::ui::ModalResult::Cancel)
                return false;
            if (answer == platform::ui::ModalResult::Yes)
                saveTemplateAs(t.TemplatePathAndFileName == "Untitled");
        }
        // Asked only on the way to opening another template, signalled by the flag from
        // OpenTemplate1Click. New and Close have already said what they want.
        if (OpeningTemplate && DataWindowCount != 0 &&
            platform::ui::askYesNo("You cannot open more than one template.\r\rDo you want to close the "
                                   "existing template?",
                                   platform::ui::ModalResult::No, {}, this) != platform::ui::ModalResult::Yes)
            return false;
        for (QMdiSubWindow* sub : MdiArea->subWindowList())
            delete sub; // the window hands its model to the destroy event
        // Comes after the windows are gone, because until then they work on the models held by the
        // template.
        t.Clear();
        return true;
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.CloseTemplate", e.what());
        return false;
    }
}

// Where the template dialogs open: the default folder of the Preferences, else the data root
// (never the folder the program was started from).
std::string TWallBoardForm::templateFolder() const {
    const std::string folder(platform::trim(context_.MainSettings().DefaultDirectory));
    return folder.empty() ? platform::dataRoot().string() : folder;
}

// Writes the template to its own file, or to a chosen one when ask is set. Returns false when the
// user cancels the file dialog, and nothing is collected or written in that case.
bool TWallBoardForm::saveTemplateAs(bool ask) {
    TTemplateSettings& t = context_.Template();
    std::string file = t.TemplatePathAndFileName;
    if (ask) {
        platform::ui::SaveFileRequest request;
        request.title = "Save template";
        request.filter = kTemplateFilter;
        request.defaultExt = "tpl";
        request.initialDir = templateFolder();
        request.parent = this;
        const std::optional<std::string> chosen = platform::ui::chooseSaveFile(request);
        if (!chosen)
            return false;
        file = *chosen;
    }
    // What the windows show now: their places and their panels' places.
    for (TDataWindow* w : DataWindows())
        w->StorePlacement();
    TDataWindow* active = ActiveDataWindow();
    return t.SaveTemplate(file, context_.MainSettings(),
                          active ? active->Model().FormCaption : std::string());
}

void TWallBoardForm::SaveTemplate1Click() {
    try {
        trace("SaveTemplate1Click");
        if (DataWindowCount == 0) {
            platform::ui::showInformation("There is no data window present under this template to save.", {},
                                          this);
            return;
        }
        saveTemplateAs(context_.Template().TemplatePathAndFileName == "Untitled");
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.SaveTemplate1Click", e.what());
    }
}

void TWallBoardForm::SaveAsTemplate1Click() {
    try {
        trace("SaveAsTemplate1Click");
        if (DataWindowCount == 0) {
            platform::ui::showInformation("There is no data window present under this template to save.", {},
                                          this);
            return;
        }
        saveTemplateAs(true);
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.SaveAsTemplate1Click", e.what());
    }
}

// Closes the present template, asks for a file and loads it. The menus are updated even when the
// file dialog is cancelled, because the old windows are already gone by then.
void TWallBoardForm::OpenTemplate1Click() {
    trace("OpenTemplate1Click");
    platform::ui::HourglassScope hourglass; // restored on every way out, as is the flag
    // Makes CloseTemplate ask its extra question about a template that is still open. The guard
    // below clears the flag on the early return and after exceptions, so a later Close is not met
    // by that question.
    OpeningTemplate = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{OpeningTemplate};
    try {
        if (!CloseTemplate())
            return;
        platform::ui::OpenFileRequest request;
        request.title = "Select a template to open";
        request.filter = "Template files (*.tpl)|*.TPL";
        request.defaultExt = "tpl";
        request.initialDir = templateFolder();
        request.parent = this;
        if (const std::optional<std::string> chosen = platform::ui::chooseOpenFile(request))
            OpenTemplate(*chosen);
        SetMenuState();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.OpenTemplate1Click", e.what());
    }
}

// Tells whether the user lacks the permission for a template entry. Each missing permission blocks
// its own queues, its sum-up and its users. The entire-system sum-up is blocked by a missing QDX,
// Console, Voice or Web permission, so it needs all four.
bool TWallBoardForm::refused(const std::string& ref) const {
    const serverlink::TQDXAgentOptions& o = context_.UserOptions();
    // Looked up in the full lists, whereas OpenTemplate resolves entries in the main settings. A
    // forbidden queue found only in the full lists is thus reported as not permitted and not as
    // missing.
    TApplicationSettings& full = context_.FullSettings();
    const TQInfoList& q = full.QueueList;
    const TAgentInfoList& u = full.UserList;
    auto in = [&](const auto& list) { return list.Find(ref) >= 0; };
    auto is = [&](std::string_view name) { return ref == name; };
    return (!o.QDX_Ind &&
            (in(q.ACDQueues) || is(kSumUpEntireSystem) || is(kSumUpAllACDQueues) || in(u.ACDAgents))) ||
           (!o.Console_Ind && (in(q.ConsoleQueues) || is(kSumUpEntireSystem) || is(kSumUpAllConsoleQueues) ||
                               in(u.ConsoleAgents))) ||
           (!o.Voice_Ind && (in(q.VoiceQueues) || is(kSumUpEntireSystem) || is(kSumUpAllVoiceSessions))) ||
           (!o.Web_Ind &&
            (in(q.DataQueues) || is(kSumUpEntireSystem) || is(kSumUpAllWebQueues) || in(u.WebAgents))) ||
           (!o.Wallboard_Ind && in(u.WallboardAgents));
}

// Loads the entries of a template file, which are numbered from 1. An entry that is refused or no
// longer known gets a message and is skipped, and the rest still load.
void TWallBoardForm::OpenTemplate(const std::string& file) {
    try {
        trace("OpenTemplate", ", " + serverlink::TraceFields({"FileName:" + file}));
        TTemplateSettings& t = context_.Template();
        TApplicationSettings& settings = context_.MainSettings();
        const int total = t.GetTotalTemplateWindows(file);
        for (int n = 1; n <= total; ++n) {
            const std::string ref = t.GetQueueRef(file, n);
            const std::string title = t.GetQueueTitle(file, n);
            if (refused(ref)) {
                platform::ui::showInformation("You do not have permission to view statistics for " + title,
                                              {}, this);
                continue;
            }
            TDefaultQueueInfo* queue = settings.QueueList.GetDefaultInfoFromRef(ref);
            // The users are searched only when no queue has the reference, so a reference found in
            // both gives a queue window.
            TDefaultAgent* agent = queue ? nullptr : settings.UserList.FindAgent(ref);
            if (!queue && !agent) {
                platform::ui::showInformation("Reference to " + title + " No longer exists.", {}, this);
                continue;
            }
            CreateNewChildFromINI(file, n, queue, agent);
        }
        ActivateLastChild();
        // A stored size is used only if both sides are above zero; an empty position leaves the
        // window where it is.
        if (settings.Maximized)
            showMaximized();
        else if (settings.Width > 0 && settings.Height > 0)
            setGeometry(settings.Left, settings.Top, settings.Width, settings.Height);
        // Building the windows has marked the template as changed. Cleared here, so closing a
        // freshly opened template does not ask to save it.
        t.TemplateModified = false;
        const QList<QMdiSubWindow*> subs = MdiArea->subWindowList();
        // Searched from the newest window back, so of several windows with the same caption the
        // last created gets the focus. Without a match the window chosen by ActivateLastChild
        // stays active.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            if (auto* w = dynamic_cast<TDataWindow*>((*it)->widget());
                w && w->Model().FormCaption == settings.FocusedWindow) {
                MdiArea->setActiveSubWindow(*it);
                break;
            }
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.OpenTemplate", e.what());
    }
}

// Drops what belongs to a lost session: windows, queues, users, messages and sum-ups. The settings
// themselves stay.
void TWallBoardForm::RollBackApplication() {
    try {
        // The windows go before the lists are emptied, because their models refer to queues and
        // users in those lists.
        for (QMdiSubWindow* w : MdiArea->subWindowList())
            w->close();
        TApplicationSettings& s = context_.MainSettings();
        s.QueueList.ClearAll();
        s.UserList.ClearAll();
        s.AlarmMessages.clear();
        ClearAllMessages1Click(nullptr); // with their menu items and auto-clear events
        context_.SumUps().ClearAll();
        RefreshWallboardLEDInfo();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TWallboardForm.RollBackApplication", e.what());
    }
}

// Clears one message, given by its menu item, or all of them for null. Three things have to stay
// in step here: the stored text, the menu item and the pending auto-clear event.
void TWallBoardForm::ClearAllMessages1Click(QAction* item) {
    try {
        trace("ClearAllMessages1Click");
        std::vector<std::string>& messages = context_.MainSettings().UserMessages;
        TRuntimeTimerEventList& timers = context_.Alarms().Timers();
        // Removes the item's event from the engine and from the map together. An item without an
        // event is passed over, as after OnClearMessage, which has already taken its entry out of
        // the map.
        const auto dropEvent = [&](QAction* of) {
            if (auto at = autoClear_.find(of); at != autoClear_.end()) {
                timers.RemoveEvent(at->second);
                autoClear_.erase(at);
            }
        };
        if (!item) {
            messages.clear();
            // The events are dropped while the items still exist, since clear() deletes them and a
            // remaining event would point at a deleted item.
            for (QAction* each : ClearMessageMenu->actions())
                dropEvent(each);
            ClearMessageMenu->clear();
        } else {
            const std::string text = platform::ui::fromQt(item->text());
            // Finds the first equal text. With the same message stored twice, one copy goes along
            // with the chosen item and the other copy keeps its own item.
            auto found = std::find(messages.begin(), messages.end(), text);
            if (found != messages.end()) {
                messages.erase(found);
                dropEvent(item);
                ClearMessageMenu->removeAction(item);
                // Deleted later and not at once, because this can run inside the triggered signal
                // of the very item.
                item->deleteLater();
            }
        }
        RefreshWallboardLEDInfo();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.ClearAllMessages1Click", e.what());
    }
}

void TWallBoardForm::Preferences1Click() {
    trace("Preferences1Click");
    TConfigForm preferences(context_, this);
    preferences.OnSetAlarmState = [this] { SetAlarmState(); };
    preferences.OnClearUserMessages = [this] { ClearAllMessages1Click(nullptr); };
    preferences.SetEnvironment();
    preferences.exec();
}

// Applies the alarm bar's style after a change in the preferences. The LED and the plain style
// each have their own pair of colours. With messages switched off the colours are left alone, as
// the refresh hides the bar anyway.
void TWallBoardForm::SetAlarmState() {
    trace("SetAlarmState");
    const TApplicationSettings& s = context_.MainSettings();
    if (s.DisplayMessages) {
        ApplyLEDStyle(*AlarmBar, s.AlarmScrollMessageLEDStyle,
                      s.AlarmScrollMessageLEDStyle ? s.AlarmScrollBackPanelColour
                                                   : s.AlarmScrollPlainBackPanelColour,
                      s.AlarmScrollMessageLEDStyle ? s.AlarmScrollFontColour : s.AlarmScrollPlainFontColour);
    }
    RefreshWallboardLEDInfo();
}

// Brings the bar's speed, text and visibility in line with the settings and the current messages.
// It is called after each change to either, so the bar holds no state of its own that could fall
// behind.
void TWallBoardForm::RefreshWallboardLEDInfo() {
    trace("RefreshWallboardLEDInfo");
    const TApplicationSettings& s = context_.MainSettings();
    if (s.DisplayMessages)
        AlarmBar->SetInterval(AlarmScrollInterval(std::clamp(s.AlarmScrollSpeed, 1, 20)));
    AlarmBar->SetText(platform::ui::toQt(BuildAlarmBarText(s.UserMessages, s.AlarmMessages)));
    AlarmBar->setVisible(s.DisplayMessages);
    AlarmBar->SetScrolling(s.DisplayMessages);
}

void ApplyLEDStyle(TLEDBar& bar, bool led, int32_t background, int32_t font) {
    const QColor back = platform::ui::toQColor(static_cast<uint32_t>(background));
    bar.SetDotSpace(1);
    bar.SetFontSize(8);
    bar.SetFontColour(platform::ui::toQColor(static_cast<uint32_t>(font)));
    bar.SetBackColour(back);
    // In LED style the unlit dots are grey and show as a grid. In plain style they take the
    // background's colour, so only the lit ones can be seen.
    bar.SetUnlitColour(led ? QColor(128, 128, 128) : back);
}

void TWallBoardForm::AboutClick() {
    trace("About1Click");
    TAppAboutForm about(context_, this);
    about.SetAboutText();
    // The caption is worked out again while the dialog is still open, so the title follows a
    // change of the trace setting at once.
    about.OnTraceChanged = [this] { SetCaption(); };
    about.exec();
}

void TWallBoardForm::Help1Click() {
    try {
        trace("Help1Click");
        ShowHelpContents(this);
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TWallboardForm.Help1Click", e.what());
    }
}

void TWallBoardForm::KeywordSearch1Click() {
    try {
        trace("KeywordSearch1Click");
        ShowHelpKeywordSearch(this);
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TWallboardForm.KeywordSearch1Click", e.what());
    }
}

// Stores a help number on menus and actions as the helpContext property. showHelpOf starts from
// the object under F1 and looks the number up through helpContextOf.
void TWallBoardForm::SetHelpJumps() {
    FileMenu->setProperty("helpContext", 4);
    for (QAction* a : {NewTemplateAction, OpenTemplateAction, SaveTemplateAction, SaveAsTemplateAction,
                       CloseTemplateAction})
        a->setProperty("helpContext", 1);
    const std::pair<QAction*, int> items[] = {
        {NewQueueAction, 16},     {NewUserAction, 17}, {PropertiesAction, 27}, {LayoutTileAction, 30},
        {PreferencesAction, 6},   {ViewAction, 7},     {CascadeAction, 8},     {HelpContentsAction, 9},
        {KeywordSearchAction, 9}, {AboutAction, 9}};
    for (const auto& [item, context] : items)
        item->setProperty("helpContext", context);
}

void TWallBoardForm::showHelpOf(const QObject* object) {
    ShowHelp(platform::ui::helpContextOf(object, 0), this);
}

// Catches F1 in an open menu and shows the help of the highlighted item, or of the menu itself
// when none is highlighted. Returning true keeps the key from the menu; all other events go on as
// usual.
bool TWallBoardForm::eventFilter(QObject* watched, QEvent* event) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        const QAction* item = menu->activeAction();
        showHelpOf(item ? static_cast<const QObject*>(item) : menu);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Writes a debug line under this window's name. The extra text is added as it stands, so a caller
// has to begin it with its own separator, as OpenTemplate does with a comma.
void TWallBoardForm::trace(const char* routine, const std::string& more) {
    context_.WriteDebugLog(serverlink::TraceFields({std::string("TWallboardForm.") + routine}) + more);
}

void TWallBoardForm::ViewAlarmLogClick() {
    trace("View1Click");
    TLogForm log(context_, this);
    log.SetEnvironment();
    log.exec();
}

// Saves the settings if asked, logs out and disconnects, in that order, since the logout needs the
// connection. The waits are limited, so a silent server delays the exit but does not prevent it.
void TWallBoardForm::ExitEntireApplication(bool save) {
    // Runs once only; a second call, for instance during one of the waits, returns at once.
    if (Exited)
        return;
    Exited = true;
    try {
        TWallboardSession& s = context_.Session();
        TQDXInvokeIDs& ids = context_.InvokeIDs();
        if (save)
            context_.MainSettings().RegistryManager(TApplicationSettings::kWrite);
        // A logout goes out only for a logged-in user with a known name and with no logout already
        // pending.
        if (LoginDetails && LoginDetails->LoginFlag && ids.LogoutInvokeID == 0 && !LogoutName.empty()) {
            LogoutDone = false;
            if (s.ClientLogoutReq(ids.LogoutInvokeID, "", LogoutName) == 0)
                waitFor([&] { return LogoutDone || !s.Connected(); }, kRequestTimeoutMs);
        }
        // Reset right before the request, because a true left from an earlier disconnection would
        // end the wait before the new one is complete.
        DisconnectDone = false;
        if (s.Connected() && s.Disconnect() == 0)
            waitFor([&] { return DisconnectDone; }, kRequestTimeoutMs);
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.ExitEntireApplication", e.what());
    }
}

// Notes the main window's place for the next start. Changes during start-up, on closing or while
// hidden are not the user's and are ignored.
void TWallBoardForm::WindowHasMoved() {
    try {
        if (StartingUp || Closing || !isVisible())
            return;
        TApplicationSettings& s = context_.MainSettings();
        // Only the flag is stored for a maximised window, so the last normal position survives and
        // is there when the window is restored.
        if (isMaximized()) {
            s.Maximized = true;
            return;
        }
        s.Maximized = false;
        const QRect frame = geometry();
        s.Left = frame.left();
        s.Top = frame.top();
        s.Width = frame.width();
        s.Height = frame.height();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.WindowHasMoved", e.what());
    }
}

void TWallBoardForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    WindowHasMoved();
}

void TWallBoardForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    WindowHasMoved();
}

void TWallBoardForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Maximising and restoring are also reported as a state change, so the Maximized flag is
    // brought up to date here too.
    if (event->type() == QEvent::WindowStateChange)
        WindowHasMoved();
    else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Back to true once the user returns to the main window; otherwise, after a cancelled
        // properties dialog, a later Tile command would close the window and not tile it.
        PropertiesAccepted = true;
        update();
        ConnectionChanged = false;
    }
}

// Asks before the program ends, with No as the default. On Yes the session is ended first and the
// loop is left afterwards, because the waits for logout and disconnection still need the loop.
void TWallBoardForm::closeEvent(QCloseEvent* event) {
    const platform::ui::ModalResult answer =
        platform::ui::askYesNo("If you exit this application, you will not recieve any\rmore "
                               "information\r\rAre you sure you wish to exit.",
                               platform::ui::ModalResult::No, {}, this);
    // Set before the disconnection, so that a connection lost during the exit does not bring up
    // the login dialog again.
    CloseRequested = answer == platform::ui::ModalResult::Yes;
    if (!CloseRequested) {
        event->ignore();
        return;
    }
    // Stops WindowHasMoved from recording changes that come from the closing itself.
    Closing = true;
    ExitEntireApplication(true);
    event->accept();
    context_.Loop().quit();
}

} // namespace wallboard
