// The administration program's main window: the menus, the host panel every view's panel moves
// into, the menu rules, the logon, the password change and the About box. See docs/admin.md.
// Main thread only.
#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui_app.h"

class QAction;
class QMenu;
class QWidget;

namespace platform {
class Registry;
}

namespace admin {

class TAdminContext;
class TChangePWord;
class TLogon;

// What the main window asks of a view: the panel holding all its controls, its caption and its
// initialisation (false: it refused, showed its own message, hid its panel and called
// ResetFormReferences).
class TAdminView {
public:
    virtual ~TAdminView() = default;
    virtual QWidget& Panel() = 0;
    virtual std::string Caption() const = 0;
    virtual bool FormInitialise() = 0;
    // What the main window's close does while the view is open: its cancel (or OK) button.
    virtual void Leave() = 0;
};

// The views of the "&Database" and "&Configuration" menus, in the menu's order.
enum class ViewKind {
    ConfigDBOptions,
    LogDBOptions,
    ServerSettings,
    Gateway,
    LDAP,
    Messaging,
    Users,
    ReasonCodes,
    CallCompletion,
    Presence,
    ACD,
    Voice,
    ApplicationQueue,
    Console,
    Web
};

class TQdxConfigurationForm : public QMainWindow {
public:
    // The views' makers; a kind without one opens nothing.
    using ViewFactory = std::function<std::unique_ptr<TAdminView>(TQdxConfigurationForm&)>;

    TQdxConfigurationForm(TAdminContext& context, platform::Registry& registry);
    ~TQdxConfigurationForm() override;

    // The start: the log's start line, the registry snapshot, the restore of a missing database
    // selection from Config.db, the logon state. Errors are swallowed; the window still opens.
    void FormCreate();
    // The program-wide forms the start makes after the window, in their order; the window owns
    // them. The editors' forms join them as the editors come.
    void CreateStartForms();
    std::map<ViewKind, ViewFactory> ViewFactories;

    void SetLogonMenuState(bool locked);
    void ResetFormReferences();
    void OpenView(ViewKind kind);
    // The open view, or none.
    TAdminView* CurrentView() const { return view_.get(); }

    // The menu items by caption ("&Logon..." is also found while it reads "&Logout").
    QAction* Item(const std::string& caption) const;
    QMenu* Menu(const std::string& caption) const;
    QWidget& HostPanel() const { return *panel_; }
    bool LoggedOn() const { return loggedOn_; }
    // The last logon and password dialogs made (at start, then at each showing); the window owns
    // them.
    TLogon* LogonForm = nullptr;
    TChangePWord* ChangePasswordForm = nullptr;

    // The menu actions.
    void LogonClick();
    void ChangePasswordClick();
    void HostReportClick();
    void AboutClick();
    // The printer set-up; a system without a printer is said.
    void PrinterClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void freeChildForms();
    void runReport(const std::string& module);

    TAdminContext& context_;
    platform::Registry& registry_;
    QWidget* panel_;
    std::map<std::string, QMenu*> menus_;
    std::map<std::string, QAction*> items_;
    std::unique_ptr<TAdminView> view_;
    // A view that has closed itself; freed at the next opening, since it may still be running.
    std::unique_ptr<TAdminView> closed_;
    bool loggedOn_ = false;
};

// The caption of the main window and the program's title.
inline constexpr const char* kAdminCaption = "Vel Plexa Administration";
// The main window's help context, which a report's context replaces while it runs.
inline constexpr int kMainHelpContext = 1;

// The help pages of the program: the folder HELP/CONFIG2 in the program folder, one page per
// context number (see platform::ui::HelpFolder).
platform::ui::HelpFolder AdminHelpFile();
// Opens the page of a help context; says "Help is not currently available." when it cannot.
void ShowHelp(int context);

// The host PBX report module of a host type ("Cisco" and so on), empty for none.
std::string HostReportModule(const std::string& hostType);

// An information box through the context's messages (none without them).
void Inform(const std::string& text);

} // namespace admin
