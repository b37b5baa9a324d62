#include "wallboard/app/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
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
#include "platform/text.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"
#include "wallboard/app/board_windows.h"
#include "wallboard/app/preferences.h"
#include "wallboard/app/small_forms.h"
#include "wallboard/app/window_dialogs.h"
#include "wallboard/context.h"

namespace wallboard {

namespace {

bool waitFor(const std::function<bool()>& done, int ms) {
    return platform::EventLoop::waitServing(done, std::chrono::milliseconds(ms));
}

// Letters typed into the field become capitals.
void upperCaseField(QLineEdit* edit) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int at = edit->cursorPosition();
        const QString upper = platform::ui::toQt(platform::upperCase(platform::ui::fromQt(text)));
        if (upper != text) {
            edit->setText(upper);
            edit->setCursorPosition(at);
        }
    });
}

} // namespace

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
    connect(ServerAddrCheck, &QRadioButton::clicked, this, [this] { selectServer(true); });
    connect(ServerNameCheck, &QRadioButton::clicked, this, [this] { selectServer(false); });
    resize(321, 232);
    NameEdit->setFocus();
}

void TLoginForm::selectServer(bool address) {
    QLineEdit* own = address ? QDXServerAddrEdit : QDXServerNameEdit;
    QLineEdit* other = address ? QDXServerNameEdit : QDXServerAddrEdit;
    (address ? ServerAddrCheck : ServerNameCheck)->setChecked(true);
    other->clear();
    other->setEnabled(false);
    own->setEnabled(true);
}

void TLoginForm::SetEnvironment() {
    try {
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
        if (context_.Session().Connected())
            QDXConnectionGroupBox->hide();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TLoginForm.SetEnvironment", e.what());
    }
}

void TLoginForm::waitSlot(const int32_t& slot) {
    TWallboardSession& s = context_.Session();
    waitFor([&] { return slot == 0 || !s.Connected(); }, kRequestTimeoutMs);
}

void TLoginForm::LoginButtonClick() {
    if (attempting_)
        return;
    try {
        attempting_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{attempting_};
        TWallboardSession& s = context_.Session();
        TQDXInvokeIDs& ids = context_.InvokeIDs();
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
            if (!problem.empty()) {
                platform::ui::showInformation(problem, {}, this);
                if (field->isEnabled())
                    field->setFocus();
                return;
            }
            context_.MainSettings().ServerName = text;
            main_.ConnectUser(text, static_cast<uint16_t>(context_.MainSettings().ServerPort));
            if (!s.Connected())
                return;
        }
        if (ids.LoginInvokeID != 0)
            return;
        s.SetOnQDXClientEvent([this](serverlink::TQDXVelMultiSession& sender, int32_t event) {
            QDXClientEvent(sender, event);
        });
        ReplyReceived = false;
        const std::string name = platform::ui::fromQt(NameEdit->text());
        if (s.ClientLoginReq(ids.LoginInvokeID, "", name, platform::ui::fromQt(PassWordEdit->text()), "", 0,
                             0, 2) == 0) {
            if (!waitFor([&] { return ReplyReceived || !s.Connected(); }, kRequestTimeoutMs))
                ids.LoginInvokeID = 0; // no answer: the next click asks again
        }
        if (!AttemptOK) {
            AttemptOK = true;
            main_.AttachMainHandler();
            return;
        }
        if (!s.LoggedIn() || !main_.LoginDetails || !main_.LoginDetails->LoginFlag) {
            main_.AttachMainHandler();
            return;
        }
        main_.LogoutName = name;
        context_.LastLoginName = name;
        main_.AttachMainHandler();
        if (s.ServerInformationReq(ids.ServerInformationInvokeID) == 0)
            waitSlot(ids.ServerInformationInvokeID);
        ids.ServerInformationInvokeID = 0;
        if (s.ConfigurationReq(ids.AgentInformationInvokeID, 1, "", 9999) == 0)
            waitSlot(ids.AgentInformationInvokeID);
        ids.AgentInformationInvokeID = 0;
        if (s.ConfigurationReq(ids.ConfigurationInvokeID, 2, "", 9999) == 0)
            waitSlot(ids.ConfigurationInvokeID);
        ids.ConfigurationInvokeID = 0;
        if (!s.Connected())
            return; // the link dropped during the download: the main window has said so
        if (!main_.LayoutDone)
            main_.AdjustTemplateSettings();
        main_.ConnectionChanged = false;
        accept();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TLoginForm.LoginButtonClick", e.what());
    }
}

void TLoginForm::CancelButtonClick() {
    AttemptOK = false;
    ReplyReceived = true;
    reject();
}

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
            main_.ConnectionChanged = true;
            main_.DisconnectDone = true;
            break;
        case 3: {
            std::string prefix;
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

TWallBoardForm::TWallBoardForm(TWallboardContext& context) : context_(context) {
    setObjectName("TWallboardForm");
    setWindowTitle("WallboardForm");
    resize(674, 428);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    AlarmBar = new QLabel(central);
    AlarmBar->setObjectName("AlarmBar");
    AlarmBar->setMinimumHeight(24);
    AlarmBar->setStyleSheet("background: black; color: #ff4040; font-weight: bold; padding: 2px;");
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
    QMenu* file = menuBar()->addMenu("&File");
    connect(file->addAction("&New Template"), &QAction::triggered, this, [this] { NewTemplate1Click(); });
    QAction* open = file->addAction("&Open Template...");
    open->setShortcut(QKeySequence("Ctrl+O"));
    connect(open, &QAction::triggered, this, [this] { OpenTemplate1Click(); });
    QAction* save = file->addAction("&Save Template");
    save->setShortcut(QKeySequence("Ctrl+S"));
    connect(save, &QAction::triggered, this, [this] { SaveTemplate1Click(); });
    connect(file->addAction("Save Template &As..."), &QAction::triggered, this,
            [this] { SaveAsTemplate1Click(); });
    connect(file->addAction("&Close Template"), &QAction::triggered, this, [this] { CloseTemplate1Click(); });
    file->addSeparator();
    connect(file->addAction("E&xit"), &QAction::triggered, this, &QWidget::close);
    QMenu* queueMenu = menuBar()->addMenu("&Queue/User");
    QMenu* newMenu = queueMenu->addMenu("&New");
    connect(newMenu->addAction("&Queue"), &QAction::triggered, this, [this] { NewQueueClick(false); });
    connect(newMenu->addAction("&User"), &QAction::triggered, this, [this] { NewQueueClick(true); });
    connect(queueMenu->addAction("&Delete"), &QAction::triggered, this, [this] { DeleteQueue1Click(); });
    connect(queueMenu->addAction("&Properties"), &QAction::triggered, this, [this] { EditQueue1Click(); });
    QMenu* layoutMenu = queueMenu->addMenu("Layout");
    connect(layoutMenu->addAction("Tile"), &QAction::triggered, this, [this] { Tile1Click(); });
    connect(layoutMenu->addAction("Row"), &QAction::triggered, this, [this] { Row1Click(); });
    connect(layoutMenu->addAction("Column"), &QAction::triggered, this, [this] { Column1Click(); });
    QMenu* configuration = menuBar()->addMenu("&Configuration");
    connect(configuration->addAction("&Preferences..."), &QAction::triggered, this,
            [this] { Preferences1Click(); });
    QMenu* alarms = menuBar()->addMenu("&Alarm Log");
    connect(alarms->addAction("&View"), &QAction::triggered, this, [this] { ViewAlarmLogClick(); });
    QMenu* help = menuBar()->addMenu("&Help");
    connect(help->addAction("&About"), &QAction::triggered, this, [this] { AboutClick(); });

    TWarningFlashThread& engine = context_.Alarms();
    engine.OnAlarmBarChanged = [this] { RefreshWallboardLEDInfo(); };
    engine.OnBeep = [] { QApplication::beep(); };
    context_.OnUserMessage = [this](const std::string& text, bool listed) {
        if (listed)
            ClearMessageMenu->addAction(platform::ui::toQt(text));
        RefreshWallboardLEDInfo();
    };
    AlarmBarMenu = new QMenu(this);
    AlarmBarMenu->setObjectName("AlarmBarMenu");
    ClearAllAction = AlarmBarMenu->addAction("Clear All User Messages");
    connect(ClearAllAction, &QAction::triggered, this, [this] { ClearAllMessages1Click(nullptr); });
    ClearMessageMenu = AlarmBarMenu->addMenu("Clear Message");
    connect(ClearMessageMenu, &QMenu::triggered, this,
            [this](QAction* item) { ClearAllMessages1Click(item); });
    connect(AlarmBarMenu, &QMenu::aboutToShow, this, [this] {
        const bool any = !context_.MainSettings().UserMessages.empty();
        ClearAllAction->setEnabled(any);
        ClearMessageMenu->setEnabled(any);
    });
    AlarmBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AlarmBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { AlarmBarMenu->popup(AlarmBar->mapToGlobal(at)); });
}

TWallBoardForm::~TWallBoardForm() {
    TWarningFlashThread& engine = context_.Alarms();
    engine.OnAlarmBarChanged = nullptr;
    engine.OnBeep = nullptr;
    context_.OnUserMessage = nullptr;
    context_.Session().SetOnQDXClientEvent(nullptr);
    for (QMdiSubWindow* w : MdiArea->subWindowList())
        delete w;
}

void TWallBoardForm::SetCaption() {
    setWindowTitle(platform::ui::toQt(context_.Caption()));
    QApplication::setApplicationDisplayName({});
}

void TWallBoardForm::AttachMainHandler() {
    context_.Session().SetOnQDXClientEvent(
        [this](serverlink::TQDXVelMultiSession& sender, int32_t event) { AppQDXClientEvent(sender, event); });
}

bool TWallBoardForm::InitializeEntireApplication() {
    try {
        TApplicationSettings& settings = context_.MainSettings();
        if (settings.LoggingOn)
            context_.Debug().StartDebugLogging(true);
        SetCaption();
        AttachMainHandler();
        DisconnectDone = false;
        if (!platform::trim(settings.ServerName).empty())
            ConnectUser(std::string(platform::trim(settings.ServerName)),
                        static_cast<uint16_t>(settings.ServerPort));
        TLoginForm login(*this, this);
        LoginForm = &login;
        login.SetEnvironment();
        const int result = login.exec();
        LoginForm = nullptr;
        AttachMainHandler();
        return result == QDialog::Accepted;
    } catch (const std::exception& e) {
        LoginForm = nullptr;
        context_.Exceptions().LogException("TMDIForm.InitializeEntireApplication", e.what());
        return false;
    }
}

void TWallBoardForm::ConnectUser(const std::string& server, uint16_t port) {
    try {
        TWallboardSession& s = context_.Session();
        const int32_t rc = s.Connect(IsIPAddress(server) ? 2 : 1, server, port);
        if (rc == 0) {
            const bool before = DisconnectDone;
            DisconnectDone = false;
            waitFor([&] { return s.Connected() || DisconnectDone; }, kConnectTimeoutMs);
            DisconnectDone = DisconnectDone || before;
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

void TWallBoardForm::EnableAndServerInfo() {
    TWallboardSession& s = context_.Session();
    if (!s.Connected() || s.LoggedIn())
        return;
    int32_t id = 0;
    s.EnableDisableReq(id, 1);
    WaitMilliseconds(1000);
    s.Req600(id, 32);
}

void TWallBoardForm::AppQDXClientEvent(serverlink::TQDXVelMultiSession& sender, int32_t event) {
    try {
        context_.WriteDebugLog("\"TWallboardForm.AppQDXClientEvent\", \"Event:\"" + GP_GetEventName(event) +
                               ", \"Invoke:\"" + std::to_string(sender.InvokeIdentifier()));
        TQDXInvokeIDs& ids = context_.InvokeIDs();
        std::string prefix;
        if (event == 3) {
            const int32_t id = sender.InvokeIdentifier();
            if (id == ids.LoginInvokeID)
                prefix = "Login failed because : \n\r";
            else if (id == ids.LogoutInvokeID) {
                prefix = "Logout failed because : \n\r";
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
                RollBackApplication();
                if (answer == platform::ui::ModalResult::Ok) {
                    LayoutDone = false;
                    if (!CloseRequested)
                        QTimer::singleShot(0, this, [this] { showLoginForm(); });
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
            if (sender.EventObject()) {
                LoginDetails = *static_cast<const serverlink::TQDXSessionInformation*>(sender.EventObject());
                context_.LoginReference = LoginDetails->AgentReference;
            }
            ids.LogoutInvokeID = 0;
            LogoutDone = true;
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TWallboardForm.AppQDXClientEvent", e.what());
    }
}

void TWallBoardForm::showLoginForm() {
    TLoginForm login(*this, this);
    LoginForm = &login;
    login.SetEnvironment();
    login.exec();
    LoginForm = nullptr;
    AttachMainHandler();
}

TDataWindow* TWallBoardForm::addWindow(std::unique_ptr<TWindowProperties> model) {
    TWindowProperties& m = context_.Template().AddNewChild(std::move(model));
    auto* window = new TDataWindow(m);
    window->OnLayoutChanged = [this] { context_.Template().TemplateModified = true; };
    QMdiSubWindow* sub = MdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    ++DataWindowCount;
    connect(window, &QObject::destroyed, this, [this] { --DataWindowCount; });
    sub->show();
    context_.Template().TemplateModified = true;
    return window;
}

TDataWindow* TWallBoardForm::CreateNewChildFromINI(const std::string& file, int n, TDefaultQueueInfo* queue,
                                                   TDefaultAgent* agent) {
    std::unique_ptr<TWindowProperties> model;
    if (queue)
        model = std::make_unique<TQueueProperties>(*queue, context_.Alarms(), context_.MainSettings(),
                                                   context_.Services());
    else if (agent)
        model = std::make_unique<TAgentProperties>(*agent, context_.Alarms(), context_.MainSettings(),
                                                   context_.Services());
    else
        return nullptr;
    model->ShownItems.assign(static_cast<size_t>(model->Panels()), false);
    context_.Template().LoadTemplate(file, *model, n, context_.MainSettings());
    TDataWindow* w = addWindow(std::move(model));
    w->ApplyTemplatePlacement();
    return w;
}

TDataWindow* TWallBoardForm::CreateNewChildWindow(TDefaultQueueInfo& queue) {
    return addWindow(std::make_unique<TQueueProperties>(queue, context_.Alarms(), context_.MainSettings(),
                                                        context_.Services()));
}

TDataWindow* TWallBoardForm::CreateNewChildWindow(TDefaultAgent& agent) {
    return addWindow(std::make_unique<TAgentProperties>(agent, context_.Alarms(), context_.MainSettings(),
                                                        context_.Services()));
}

void TWallBoardForm::AdjustTemplateSettings() {
    try {
        LayoutDone = false;
        TApplicationSettings& settings = context_.MainSettings();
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
        StartingUp = false;
        LayoutDone = true;
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.AdjustTemplateSettings", e.what());
    }
}

std::vector<TDataWindow*> TWallBoardForm::DataWindows() const {
    std::vector<TDataWindow*> all;
    for (QMdiSubWindow* sub : MdiArea->subWindowList())
        if (auto* w = dynamic_cast<TDataWindow*>(sub->widget()))
            all.push_back(w);
    return all;
}

TDataWindow* TWallBoardForm::ActiveDataWindow() const {
    QMdiSubWindow* sub = MdiArea->activeSubWindow();
    if (!sub && !MdiArea->subWindowList().isEmpty())
        sub = MdiArea->subWindowList().back();
    return sub ? dynamic_cast<TDataWindow*>(sub->widget()) : nullptr;
}

void TWallBoardForm::Tile1Click() {
    TDataWindow* w = ActiveDataWindow();
    if (!w)
        return;
    if (PropertiesAccepted)
        w->TileAllPanels();
    else if (QWidget* sub = w->parentWidget())
        sub->close(); // a new window whose properties were cancelled
}

void TWallBoardForm::Row1Click() {
    if (TDataWindow* w = ActiveDataWindow())
        w->RowAllPanels();
}

void TWallBoardForm::Column1Click() {
    if (TDataWindow* w = ActiveDataWindow())
        w->ColumnAllPanels();
}

// --- data window commands --------------------------------------------------------------------

void TWallBoardForm::NewQueueClick(bool users) {
    try {
        TQueueSelectionForm selection(this);
        if (users)
            selection.SetEnvironmentForAgents(context_.MainSettings(), context_.UserOptions());
        else
            selection.SetEnvironment(context_.MainSettings(), context_.SumUps(), context_.UserOptions());
        if (selection.exec() != QDialog::Accepted)
            return;
        for (console::TObject* entry : selection.Selected()) {
            TDataWindow* w = nullptr;
            if (auto* agent = dynamic_cast<TDefaultAgent*>(entry))
                w = CreateNewChildWindow(*agent);
            else if (auto* queue = dynamic_cast<TDefaultQueueInfo*>(entry))
                w = CreateNewChildWindow(*queue);
            if (!w)
                continue;
            MdiArea->setActiveSubWindow(static_cast<QMdiSubWindow*>(w->parentWidget()));
            EditQueue1Click();
            Tile1Click(); // a window whose properties were cancelled goes again
        }
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.NewQueueClick", e.what());
    }
}

void TWallBoardForm::EditQueue1Click() {
    TDataWindow* w = ActiveDataWindow();
    if (!w)
        return;
    TPropertiesForm properties(this);
    properties.SetEnvironment(*w);
    properties.OnApplied = [this] { context_.Template().TemplateModified = true; };
    PropertiesAccepted = properties.exec() == QDialog::Accepted;
    if (PropertiesAccepted)
        w->ShowQueueStats();
}

void TWallBoardForm::DeleteQueue1Click() {
    TDataWindow* w = ActiveDataWindow();
    if (!w)
        return;
    const TWindowProperties& m = w->Model();
    std::string name;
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
}

// --- template commands -----------------------------------------------------------------------

namespace {
constexpr const char* kTemplateFilter = "Template Files (*.tpl)|*.tpl";
} // namespace

void TWallBoardForm::NewTemplate1Click() {
    CloseTemplate();
}

void TWallBoardForm::CloseTemplate1Click() {
    CloseTemplate();
}

bool TWallBoardForm::CloseTemplate() {
    try {
        TTemplateSettings& t = context_.Template();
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
        if (OpeningTemplate && DataWindowCount != 0 &&
            platform::ui::askYesNo("You cannot open more than one template.\r\rDo you want to close the "
                                   "existing template?",
                                   platform::ui::ModalResult::No, {}, this) != platform::ui::ModalResult::Yes)
            return false;
        for (QMdiSubWindow* sub : MdiArea->subWindowList())
            delete sub; // the window hands its model to the destroy event
        t.Clear();
        return true;
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.CloseTemplate", e.what());
        return false;
    }
}

bool TWallBoardForm::saveTemplateAs(bool ask) {
    TTemplateSettings& t = context_.Template();
    std::string file = t.TemplatePathAndFileName;
    if (ask) {
        platform::ui::SaveFileRequest request;
        request.title = "Save template";
        request.filter = kTemplateFilter;
        request.defaultExt = "tpl";
        request.initialDir = context_.MainSettings().DefaultDirectory;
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

void TWallBoardForm::OpenTemplate1Click() {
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
        request.initialDir = context_.MainSettings().DefaultDirectory;
        request.parent = this;
        if (const std::optional<std::string> chosen = platform::ui::chooseOpenFile(request))
            OpenTemplate(*chosen);
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.OpenTemplate1Click", e.what());
    }
}

bool TWallBoardForm::refused(const std::string& ref) const {
    const serverlink::TQDXAgentOptions& o = context_.UserOptions();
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

void TWallBoardForm::OpenTemplate(const std::string& file) {
    try {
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
            TDefaultAgent* agent = queue ? nullptr : settings.UserList.FindAgent(ref);
            if (!queue && !agent) {
                platform::ui::showInformation("Reference to " + title + " No longer exists.", {}, this);
                continue;
            }
            CreateNewChildFromINI(file, n, queue, agent);
        }
        if (settings.Maximized)
            showMaximized();
        else if (settings.Width > 0 && settings.Height > 0)
            setGeometry(settings.Left, settings.Top, settings.Width, settings.Height);
        t.TemplateModified = false;
        const QList<QMdiSubWindow*> subs = MdiArea->subWindowList();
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

void TWallBoardForm::RollBackApplication() {
    try {
        for (QMdiSubWindow* w : MdiArea->subWindowList())
            w->close();
        TApplicationSettings& s = context_.MainSettings();
        s.QueueList.ClearAll();
        s.UserList.ClearAll();
        s.AlarmMessages.clear();
        s.UserMessages.clear();
        context_.SumUps().ClearAll();
        RefreshWallboardLEDInfo();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TWallboardForm.RollBackApplication", e.what());
    }
}

void TWallBoardForm::ClearAllMessages1Click(QAction* item) {
    try {
        std::vector<std::string>& messages = context_.MainSettings().UserMessages;
        if (!item) {
            messages.clear();
            ClearMessageMenu->clear();
        } else {
            const std::string text = platform::ui::fromQt(item->text());
            auto found = std::find(messages.begin(), messages.end(), text);
            if (found != messages.end()) {
                messages.erase(found);
                ClearMessageMenu->removeAction(item);
                item->deleteLater();
            }
        }
        RefreshWallboardLEDInfo();
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.ClearAllMessages1Click", e.what());
    }
}

void TWallBoardForm::Preferences1Click() {
    TConfigForm preferences(context_, this);
    preferences.OnSetAlarmState = [this] { SetAlarmState(); };
    preferences.SetEnvironment();
    preferences.exec();
}

void TWallBoardForm::SetAlarmState() {
    const TApplicationSettings& s = context_.MainSettings();
    if (s.DisplayMessages) {
        const bool led = s.AlarmScrollMessageLEDStyle;
        const QColor back = platform::ui::toQColor(
            static_cast<uint32_t>(led ? s.AlarmScrollBackPanelColour : s.AlarmScrollPlainBackPanelColour));
        const QColor text = platform::ui::toQColor(
            static_cast<uint32_t>(led ? s.AlarmScrollFontColour : s.AlarmScrollPlainFontColour));
        AlarmBar->setStyleSheet(QString("background: %1; color: %2; font-weight: bold; padding: 2px;")
                                    .arg(back.name(), text.name()));
    }
    AlarmBar->setVisible(s.DisplayMessages);
    RefreshWallboardLEDInfo();
}

void TWallBoardForm::RefreshWallboardLEDInfo() {
    const TApplicationSettings& s = context_.MainSettings();
    AlarmBar->setText(platform::ui::toQt(BuildAlarmBarText(s.UserMessages, s.AlarmMessages)));
}

void TWallBoardForm::AboutClick() {
    TAppAboutForm about(context_, this);
    about.SetAboutText();
    about.OnTraceChanged = [this] { SetCaption(); };
    about.exec();
}

void TWallBoardForm::ViewAlarmLogClick() {
    TLogForm log(context_, this);
    log.SetEnvironment();
    log.exec();
}

void TWallBoardForm::ExitEntireApplication(bool save) {
    if (Exited)
        return;
    Exited = true;
    try {
        TWallboardSession& s = context_.Session();
        TQDXInvokeIDs& ids = context_.InvokeIDs();
        if (save)
            context_.MainSettings().RegistryManager(TApplicationSettings::kWrite);
        if (LoginDetails && LoginDetails->LoginFlag && ids.LogoutInvokeID == 0 && !LogoutName.empty()) {
            LogoutDone = false;
            if (s.ClientLogoutReq(ids.LogoutInvokeID, "", LogoutName) == 0)
                waitFor([&] { return LogoutDone || !s.Connected(); }, kRequestTimeoutMs);
        }
        DisconnectDone = false;
        if (s.Connected() && s.Disconnect() == 0)
            waitFor([&] { return DisconnectDone; }, kRequestTimeoutMs);
    } catch (const std::exception& e) {
        context_.Exceptions().LogException("TMDIForm.ExitEntireApplication", e.what());
    }
}

void TWallBoardForm::WindowHasMoved() {
    try {
        if (StartingUp || Closing || !isVisible())
            return;
        TApplicationSettings& s = context_.MainSettings();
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
    if (event->type() == QEvent::WindowStateChange)
        WindowHasMoved();
    else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        PropertiesAccepted = true;
        update();
        ConnectionChanged = false;
    }
}

void TWallBoardForm::closeEvent(QCloseEvent* event) {
    const platform::ui::ModalResult answer =
        platform::ui::askYesNo("If you exit this application, you will not recieve any\rmore "
                               "information\r\rAre you sure you wish to exit.",
                               platform::ui::ModalResult::No, {}, this);
    CloseRequested = answer == platform::ui::ModalResult::Yes;
    if (!CloseRequested) {
        event->ignore();
        return;
    }
    Closing = true;
    ExitEntireApplication(true);
    event->accept();
    context_.Loop().quit();
}

} // namespace wallboard
