#include "admin/app/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "admin/app/db_options_forms.h"
#include "admin/app/logon_forms.h"
#include "admin/app/small_forms.h"
#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/reports/report_modules.h"
#include "admin/reports/report_preview.h"
#include "admin/sql/db_settings.h"
#include "admin/sql/sql_layer.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

struct MenuItem {
    const char* menu;
    const char* caption;
    int help; // 0: none
};

// The top-level menus' help contexts.
constexpr std::pair<const char*, int> kMenuHelp[] = {
    {"&File", 5}, {"&Database", 8}, {"&Configuration", 8}, {"&Reports", 67}, {"&Help", 4}};

// The menu bar in its order; an empty caption is a separator.
constexpr MenuItem kMenus[] = {
    {"&File", "&Logon...", 0},
    {"&File", "&Change Password...", 0},
    {"&File", "&Printer...", 0},
    {"&File", "", 0},
    {"&File", "E&xit", 0},
    {"&Database", "&Config DB...", 8},
    {"&Database", "&Log DB...", 9},
    {"&Configuration", "&Server Settings...", 0},
    {"&Configuration", "CT &Gateway...", 0},
    {"&Configuration", "&LDAP Synchronization...", 0},
    {"&Configuration", "&Messaging...", 0},
    {"&Configuration", "&Users...", 0},
    {"&Configuration", "&Reason Codes...", 0},
    {"&Configuration", "C&all Completion...", 0},
    {"&Configuration", "&Presence Management...", 0},
    {"&Configuration", "", 0},
    {"&Configuration", "&Call Plexa ACD...", 0},
    {"&Configuration", "&Voice Plexa...", 0},
    {"&Configuration", "&Developer Plexa...", 0},
    {"&Configuration", "C&onsole Plexa...", 0},
    {"&Configuration", "&Web Plexa...", 0},
    {"&Reports", "&Host PBX Configuration Report", 67},
    {"&Reports", "Vel Plexa Configuration Report", 68},
    {"&Reports", "Vel Plexa Warnings Report", 69},
    {"&Help", "&Contents", 0},
    {"&Help", "&Keyword Search", 0},
    {"&Help", "", 0},
    {"&Help", "&About", 0},
};

// The items that open views, with their kinds.
const std::map<std::string, ViewKind>& viewItems() {
    static const std::map<std::string, ViewKind> items{
        {"&Config DB...", ViewKind::ConfigDBOptions},
        {"&Log DB...", ViewKind::LogDBOptions},
        {"&Server Settings...", ViewKind::ServerSettings},
        {"CT &Gateway...", ViewKind::Gateway},
        {"&LDAP Synchronization...", ViewKind::LDAP},
        {"&Messaging...", ViewKind::Messaging},
        {"&Users...", ViewKind::Users},
        {"&Reason Codes...", ViewKind::ReasonCodes},
        {"C&all Completion...", ViewKind::CallCompletion},
        {"&Presence Management...", ViewKind::Presence},
        {"&Call Plexa ACD...", ViewKind::ACD},
        {"&Voice Plexa...", ViewKind::Voice},
        {"&Developer Plexa...", ViewKind::ApplicationQueue},
        {"C&onsole Plexa...", ViewKind::Console},
        {"&Web Plexa...", ViewKind::Web},
    };
    return items;
}

} // namespace

std::string HostReportModule(const std::string& hostType) {
    static const std::map<std::string, std::string> modules{
        {"Mediapath", "TMediaPathHostDataMod"},    {"Samsung", "TMediaPathHostDataMod"},
        {"Nitsuko", "TMediaPathHostDataMod"},      {"Halden", "THostDataMod"},
        {"Alchemy", "TNetworkAlchemyHostDataMod"}, {"Alcatel", "TAlcatelHostDataMod"},
        {"VS2000", "TAlcatelHostDataMod"},         {"Cisco", "TCiscoHostDataMod"},
    };
    const auto found = modules.find(hostType);
    return found == modules.end() ? std::string() : found->second;
}

TQdxConfigurationForm::TQdxConfigurationForm(TAdminContext& context, platform::Registry& registry)
    : context_(context), registry_(registry), panel_(new QWidget(this)) {
    setObjectName("TQdxConfigurationForm");
    setWindowTitle(kAdminCaption);
    panel_->setObjectName("Panel1");
    panel_->setLayout(new QVBoxLayout);
    panel_->layout()->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(panel_);
    buildMenus();
    // The designed size to start with; the views grow and shrink with the window.
    resize(774, 519 + menuBar()->sizeHint().height());
    views_.Add(ViewKind::ServerSettings,
               [this](TViewHost&) { return std::make_unique<TRouterSettingsForm>(*this, registry_); });
    views_.Add(ViewKind::ConfigDBOptions, [this](TViewHost&) {
        return std::make_unique<TConfigDBOptionsForm>(*this, registry_, "Config");
    });
    views_.Add(ViewKind::LogDBOptions, [this](TViewHost&) {
        return std::make_unique<TConfigDBOptionsForm>(*this, registry_, "Log");
    });
}

TQdxConfigurationForm::~TQdxConfigurationForm() {
    freeChildForms();
    if (context_.OpLog)
        context_.OpLog->WriteEntry("Admin Application Closed at \t\t: " + LogDateTime());
}

void TQdxConfigurationForm::buildMenus() {
    for (const MenuItem& item : kMenus) {
        QMenu*& menu = menus_[item.menu];
        if (!menu)
            menu = menuBar()->addMenu(QString::fromUtf8(item.menu));
        if (!*item.caption) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.caption));
        if (item.help)
            action->setProperty("helpContext", item.help);
        items_[item.caption] = action;
        const std::string caption = item.caption;
        const auto view = viewItems().find(caption);
        if (view != viewItems().end()) {
            const ViewKind kind = view->second;
            connect(action, &QAction::triggered, this, [this, kind] { OpenView(kind); });
        }
    }
    items_["&Server Settings..."]->setVisible(false);
    connect(items_["&Logon..."], &QAction::triggered, this, [this] { LogonClick(); });
    connect(items_["&Change Password..."], &QAction::triggered, this, [this] { ChangePasswordClick(); });
    connect(items_["E&xit"], &QAction::triggered, this, [this] {
        freeChildForms();
        close();
    });
    connect(items_["&Host PBX Configuration Report"], &QAction::triggered, this,
            [this] { HostReportClick(); });
    for (const auto& [caption, module] : {std::pair{"Vel Plexa Configuration Report", "TReportDataModule"},
                                          std::pair{"Vel Plexa Warnings Report", "TWarningReportDataMod"}}) {
        const std::string name = module;
        QAction* item = items_[caption];
        connect(item, &QAction::triggered, this, [this, name, item] {
            freeChildForms();
            ResetFormReferences();
            setProperty("helpContext", item->property("helpContext"));
            runReport(name);
        });
    }
    connect(items_["&About"], &QAction::triggered, this, [this] { AboutClick(); });
    connect(items_["&Contents"], &QAction::triggered, this, [] {
        if (!AdminHelpFile().showContents())
            Inform("Help is not currently available.");
    });
    connect(items_["&Keyword Search"], &QAction::triggered, this, [] {
        if (!AdminHelpFile().showKeywordSearch())
            Inform("Help is not currently available.");
    });
    connect(items_["&Printer..."], &QAction::triggered, this, [this] { PrinterClick(); });

    // F1 opens the help of what has the focus, or of the highlighted menu item while a menu is
    // open (a menu takes the keys then).
    auto* f1 = new QAction(this);
    f1->setObjectName("HelpContextAction");
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    f1->setShortcutContext(Qt::WindowShortcut);
    addAction(f1);
    connect(f1, &QAction::triggered, this, [this] {
        const QWidget* focused = QApplication::focusWidget();
        ShowHelp(platform::ui::helpContextOf(focused ? static_cast<const QObject*>(focused) : this,
                                             kMainHelpContext));
    });
    for (const auto& [caption, context] : kMenuHelp) {
        menus_[caption]->setProperty("helpContext", context);
        menus_[caption]->installEventFilter(this);
    }
}

bool TQdxConfigurationForm::eventFilter(QObject* watched, QEvent* event) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        const QObject* item = menu->activeAction();
        ShowHelp(platform::ui::helpContextOf(
            item && item->property("helpContext").isValid() ? item : static_cast<const QObject*>(menu),
            kMainHelpContext));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TQdxConfigurationForm::PrinterClick() {
    assertMainThread();
    if (platform::ui::choosePrinterSetup({this}) == platform::ui::PrinterSetup::NoPrinter)
        Inform("There is no printer installed on this machine.");
}

QAction* TQdxConfigurationForm::Item(const std::string& caption) const {
    const auto found = items_.find(caption);
    return found == items_.end() ? nullptr : found->second;
}

QMenu* TQdxConfigurationForm::Menu(const std::string& caption) const {
    const auto found = menus_.find(caption);
    return found == menus_.end() ? nullptr : found->second;
}

void TQdxConfigurationForm::FormCreate() {
    assertMainThread();
    HourglassCursor hourglass;
    setProperty("helpContext", kMainHelpContext);
    // The log, the snapshot and the lock are made whatever the files hold: a log that cannot be
    // written says so itself and writes nothing, and the snapshot reads an unreadable store as
    // empty, so every menu item finds what it uses.
    context_.OpLog = std::make_unique<TOpLogFile>(context_.ProgramFolder, kOpLogFileName);
    context_.OpLog->WriteEntry("Admin Application Started at \t\t: " + LogDateTime());
    view_.reset();
    setWindowTitle(kAdminCaption);
    context_.RegistryData = std::make_unique<TRegistryData>(registry_);
    const TRegistryData& registryData = *context_.RegistryData;
    try {
        // Only the selection that is missing is restored, so a chosen logging database keeps
        // its login and password.
        if (registryData.ConfigDatabase.empty())
            LoadDatabaseFromConfigFile("Config", registry_);
        if (registryData.LogDatabase.empty())
            LoadDatabaseFromConfigFile("Log", registry_);
    } catch (const std::exception&) {
        // The selection stays as it was; the window still opens.
    }
    // An absent switch asks for the logon: the menu lock fails closed.
    const bool display = registryData.DisplayLogin || registryData.DisplayLoginAbsent;
    SetLogonMenuState(display);
    items_["&Logon..."]->setVisible(display);
    items_["&Change Password..."]->setVisible(display);
}

void TQdxConfigurationForm::CreateStartForms() {
    assertMainThread();
    if (context_.RegistryData)
        ChangePasswordForm = new TChangePWord(*context_.RegistryData, registry_, this);
    LogonForm = new TLogon(this);
}

void TQdxConfigurationForm::SetLogonMenuState(bool locked) {
    for (const auto& [caption, menu] : menus_)
        menu->menuAction()->setEnabled(!locked || caption == "&File" || caption == "&Help");
    items_["&Change Password..."]->setEnabled(!locked);
    if (!locked)
        items_["&Logon..."]->setEnabled(true);
}

void TQdxConfigurationForm::ResetFormReferences() {
    if (view_) {
        view_->Panel().hide();
        closed_ = std::move(view_);
    }
    for (const auto& [caption, menu] : menus_)
        menu->menuAction()->setEnabled(!menu->menuAction()->isEnabled());
    setWindowTitle(kAdminCaption);
    setProperty("helpContext", kMainHelpContext);
}

void TQdxConfigurationForm::SetHelpContext(int context) {
    setProperty("helpContext", context);
}

int TQdxConfigurationForm::HelpContext() const {
    return property("helpContext").toInt();
}

void TQdxConfigurationForm::freeChildForms() {
    view_.reset();
    closed_.reset();
}

void TQdxConfigurationForm::OpenView(ViewKind kind) {
    assertMainThread();
    try {
        freeChildForms();
        ResetFormReferences();
        const TViewRegistry::ViewFactory* factory = views_.Find(kind);
        if (!factory) {
            ResetFormReferences();
            return;
        }
        std::unique_ptr<TAdminView> view = (*factory)(*this);
        TAdminView* opened = view.get();
        view_ = std::move(view);
        if (!opened->FormInitialise()) {
            if (kind == ViewKind::ServerSettings)
                ResetFormReferences();
            return;
        }
        QWidget& panel = opened->Panel();
        panel.setParent(panel_);
        panel_->layout()->addWidget(&panel);
        const bool dbOptions = kind == ViewKind::ConfigDBOptions || kind == ViewKind::LogDBOptions;
        setWindowTitle(platform::ui::toQt((dbOptions ? "CT " : "") + opened->Caption()));
        panel.show();
    } catch (const std::exception&) {
    }
}

void TQdxConfigurationForm::LogonClick() {
    assertMainThread();
    QAction* item = items_["&Logon..."];
    if (loggedOn_) {
        loggedOn_ = false;
        item->setText("&Logon");
        SetLogonMenuState(true);
        return;
    }
    delete LogonForm;
    LogonForm = new TLogon(this);
    LogonForm->SetUserDetails(*context_.RegistryData);
    item->setEnabled(false);
    if (LogonForm->exec() == QDialog::Accepted) {
        loggedOn_ = true;
        item->setText("&Logout");
        SetLogonMenuState(false);
        context_.OpLog->WriteEntry("User Logged In :  Date/Time(" + LogDateTime() + ")");
    } else {
        item->setEnabled(true);
    }
}

void TQdxConfigurationForm::ChangePasswordClick() {
    assertMainThread();
    if (!loggedOn_)
        return;
    delete ChangePasswordForm;
    ChangePasswordForm = new TChangePWord(*context_.RegistryData, registry_, this);
    if (ChangePasswordForm->exec() == QDialog::Accepted) {
        SetLogonMenuState(false);
        context_.OpLog->WriteEntry("Password Changed :  Date/Time(" + LogDateTime() + ")");
    }
    items_["&Change Password..."]->setEnabled(true);
}

void TQdxConfigurationForm::HostReportClick() {
    assertMainThread();
    freeChildForms();
    ResetFormReferences();
    runReport(HostReportModule(context_.RegistryData ? context_.RegistryData->Version : std::string()));
}

void TQdxConfigurationForm::runReport(const std::string& module) {
    std::unique_ptr<TReportModule> report = MakeReportModule(module);
    if (!report || !context_.RegistryData) {
        ResetFormReferences();
        return;
    }
    struct Captions {
        const char *logLine, *mainCaption, *previewCaption;
    };
    const Captions captions =
        module == "TReportDataModule"
            ? Captions{"Reports() -> ACD Configuration Report  Date/Time(",
                       "CT Vel Plexa Configuration Report", "Vel Plexa Configuration Report - Print Preview"}
        : module == "TWarningReportDataMod"
            ? Captions{"Reports() -> Configuration Warnings Report,  Date/Time(",
                       "CT Configuration Warnings Report", "Configuration Warnings Report - Print Preview"}
            : Captions{module == "TCiscoHostDataMod"
                           ? "Reports() -> Host PBX Configuration Report  Date/Time("
                           : nullptr,
                       "CT Host PBX Configuration Report", "Host PBX Configuration Report - Print Preview"};
    try {
        std::unique_ptr<TReportPrvForm> preview;
        {
            HourglassCursor hourglass;
            if (captions.logLine && context_.OpLog)
                context_.OpLog->WriteEntry(captions.logLine + LogDateTime() + ")");
            preview = std::make_unique<TReportPrvForm>(this);
            setWindowTitle(captions.mainCaption);
            preview->setWindowTitle(captions.previewCaption);
            report->RunReport(*context_.RegistryData);
            preview->SetReport(report->Report());
            preview->LastPage();
            preview->FirstPage();
        }
        preview->exec();
    } catch (const std::exception&) {
        // The module and the preview are freed; the window is given back as after a run.
    }
    ResetFormReferences();
}

void TQdxConfigurationForm::AboutClick() {
    assertMainThread();
    freeChildForms();
    ResetFormReferences();
    {
        TAppAboutForm about(this);
        about.FormInitialise(*context_.RegistryData);
        about.exec();
    }
    ResetFormReferences();
}

void TQdxConfigurationForm::closeEvent(QCloseEvent* event) {
    // An open view is left first; the window closes on the next close.
    if (view_) {
        event->ignore();
        view_->Leave();
        return;
    }
    event->accept();
}

} // namespace admin
