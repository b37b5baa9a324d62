// The user editor's view ("&Users..."), over its controller (user_cfg.h): the pages
// "Supervisors", "Wallboards", "Agents" and "Operators". See docs/admin.md "The editors". Main
// thread only.
#pragma once

#include <array>

#include "admin/editors/editor_view.h"
#include "admin/users/user_cfg.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace console {
class TFilterAlignEdit;
}

namespace admin {

// The controls every user page has.
struct TUserPageControls {
    platform::ui::TableView* List = nullptr;
    QPushButton *Delete = nullptr, *New = nullptr, *Update = nullptr, *ResetPassword = nullptr;
    QGroupBox* Properties = nullptr;
    QLineEdit *Name = nullptr, *LoginName = nullptr, *Password = nullptr, *Confirmation = nullptr;
};

class TUserConfigurationForm final : public TEditorView {
public:
    TUserConfigurationForm(TAdminContext& context, TViewHost& main);
    ~TUserConfigurationForm() override;
    bool FormInitialise() override;
    TUserConfigEditor& Editor() { return editor_; }

    platform::ui::PageControl* UsersPageControl;
    std::array<TUserPageControls, 4> Pages;
    // "Call Plexa", "Campaign Plexa", "Console Plexa", "Voice Plexa", "Mail Plexa" (hidden),
    // "Web Plexa" of the supervisor and the wallboard page.
    std::array<std::array<QCheckBox*, 6>, 2> Modules;
    // Agents page.
    QGroupBox *AgentTypeGroupBox, *AgentOptionsGroupBox;
    QCheckBox *ACDCheckBox, *WebCheckBox, *AgentWallboardCheckbox, *AgentSupervisorCheckbox;
    platform::ui::PageControl* AgentOptionsPageControl;
    QCheckBox *AgentBreakModeCheckbox, *AgentQueueLogoutCheckbox, *AgentWallBoardDisableCheckBox;
    QRadioButton *RemoteAgentRadioButton, *AgentAutoLoginRadioButton;
    QLineEdit *AgentExtPrefixEdit, *AgentRemoteNoEdit, *AgentExtensionEdit;
    QRadioButton *RadioButtonHeadSet, *RadioButtonHandset, *RadioButtonUserPreference;
    QCheckBox *AgentOutboundCampaigsCheckBox, *AgentInboundScriptingCheckBox, *AgentWebDirectoryCheckBox;
    QLineEdit* WindowsLoginEdit;
    console::TFilterAlignEdit* WebDirXtnsEdit;
    // Operators page.
    QGroupBox* OperatorOptionsGroupBox;
    QCheckBox *OperatorSupervisorCheckbox, *OperatorLogoutHeldCallsCheckBox;
    std::array<QCheckBox*, 5> Permissions;
    platform::ui::PageControl* OperatorOptionsPageControl;
    QRadioButton *OperatorRadioButtonHeadSet, *OperatorRadioButtonHandset, *OperatorRadioButtonUserPreference;

private:
    using Page = TUserConfigEditor::Page;
    QWidget* buildPage(Page page);
    QWidget* buildModules(int index, const char* prefix);
    QWidget* buildAgentOptions();
    QWidget* buildOperatorOptions();
    void readFields() override;
    void showFields() override;
    int helpContext() const override;
    void edited();
    void refused();
    TUserConfigEditor editor_;
};

} // namespace admin
