// The administration program's main window: the menus, the host panel every view's panel moves
// into, the menu rules, the logon, the password change and the About box. See docs/admin.md.
// Main thread only.
#pragma once

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>

#include "admin/frame/admin_views.h"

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

class TQdxConfigurationForm : public QMainWindow, public TViewHost {
public:
    TQdxConfigurationForm(TAdminContext& context, platform::Registry& registry);
    ~TQdxConfigurationForm() override;

    // The start: the log's start line, the registry snapshot, the restore of a missing database
    // selection from Config.db, the logon state. The log and the snapshot are made whatever the
    // files hold (a log that cannot be written is said); a failed restore is swallowed. The window
    // still opens.
    void FormCreate();
    // The program-wide forms the start makes after the window, in their order; the window owns
    // them. The editors' forms join them as the editors come.
    void CreateStartForms();
    // The makers of the views the menu opens; the editors add theirs.
    TViewRegistry& Views() { return views_; }

    void SetLogonMenuState(bool locked);
    QWidget& Window() override { return *this; }
    void ResetFormReferences() override;
    void SetHelpContext(int context) override;
    int HelpContext() const override;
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
    TViewRegistry views_;
    std::unique_ptr<TAdminView> view_;
    // A view that has closed itself; freed at the next opening, since it may still be running.
    std::unique_ptr<TAdminView> closed_;
    bool loggedOn_ = false;
};

// The caption of the main window and the program's title.
inline constexpr const char* kAdminCaption = "Vel Plexa Administration";
// The main window's help context, which a report's context replaces while it runs.
inline constexpr int kMainHelpContext = 1;

// The host PBX report module of a host type ("Cisco" and so on), empty for none.
std::string HostReportModule(const std::string& hostType);

// The editors' libraries put their views' makers on a registry (acd_editor_form.h,
// ldap_setup_form.h, paging_messages_form.h, sqr_config_form.h); these put them on the window's.
void AddEditorViews(TViewRegistry& views, TAdminContext& context);
void AddLDAPSyncView(TViewRegistry& views, TAdminContext& context);
void AddPagingMsgView(TViewRegistry& views, TAdminContext& context);
void AddVoiceView(TViewRegistry& views, TAdminContext& context);
inline void AddEditorViews(TQdxConfigurationForm& main, TAdminContext& context) {
    AddEditorViews(main.Views(), context);
}
inline void AddLDAPSyncView(TQdxConfigurationForm& main, TAdminContext& context) {
    AddLDAPSyncView(main.Views(), context);
}
inline void AddPagingMsgView(TQdxConfigurationForm& main, TAdminContext& context) {
    AddPagingMsgView(main.Views(), context);
}
inline void AddVoiceView(TQdxConfigurationForm& main, TAdminContext& context) {
    AddVoiceView(main.Views(), context);
}

} // namespace admin
