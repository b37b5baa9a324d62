// The web queue editor's view: the pages and controls over its controller (web_editor.h), hosted
// by the main window as the "&Web Plexa..." view. It moves values between the controls and the
// controller and asks it for every decision; the overflow rows are its list, kept by the shared
// overflow routines (admin/overflow_editing.h). See docs/admin.md "The web queue editor".
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "admin/editing/overflow_editing.h"
#include "admin/frame/admin_views.h"
#include "admin/queues/web_editor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace platform::ui {
class PageControl;
class ReportView;
class TableView;
class TableModelBase;
} // namespace platform::ui

namespace admin {

class TBusinessHoursForm;

class TWebConfigForm final : public TAdminView, private TWebConfigView {
public:
    TWebConfigForm(TAdminContext& context, TViewHost& main);
    ~TWebConfigForm() override;

    QWidget& Panel() override { return *ConfigPanel; }
    std::string Caption() const override { return editor_.Caption(); }
    bool FormInitialise() override;
    void Leave() override { CancelButtonClick(); }

    TWebConfigEditor& Editor() { return editor_; }
    void CloseButtonClick();
    void CancelButtonClick();

    QWidget* ConfigPanel;
    platform::ui::PageControl* PageControl1;
    QPushButton *CloseButton, *CancelButton, *HelpButton;
    // General.
    QLineEdit *CallBackRetriesEdit, *BusyRetryMins, *UnansweredRetryMins;
    QSpinBox *CallBackRetriesUpDown, *BusyRetryUpDown, *UnansweredRetryUpDown;
    QPushButton* LoginUpdateButton;
    // Skills, its "Skills" sub-page.
    platform::ui::PageControl* AgentSkillsSubPageControl;
    platform::ui::TableView* SkillsListView;
    QGroupBox* SkillPropertiesGroupBox;
    QLineEdit *SkillNameEdit, *SkillDescriptionMemo;
    QPushButton *SkillApplyButton, *SkillNewButton, *SkillDeleteButton;
    // Skills, its "Skill Sets Template" sub-page.
    platform::ui::TableView *TemplatesListView, *AssignedSkillTemplateListView,
        *AgentTemplateAvailableSkillsListView;
    QGroupBox* TemplateConfigGroupBox;
    QLineEdit* txtTemplateName;
    QComboBox* cmbTemplatesSkillLevel;
    QPushButton *cmdTemplateSkillAdd, *cmdTemplateSkillRemove, *cmdNewTemplate, *cmdUpdateTemplate,
        *SSTDeleteButton;
    // Skills, its "Template Assignment" sub-page.
    platform::ui::ReportView* SkillSetTemplateAssignment;
    QComboBox* cmbSkillTemplate;
    QPushButton* cmdTemplateAssignmentUpdate;
    // Agent Skills.
    platform::ui::TableView *AgentsWithSkillsListView, *AgentSkillsListView, *AgentSkillsAvailableListView;
    QGroupBox* AgentSkillsGroupBox;
    QComboBox* SkillLevelCombo;
    QPushButton *AddAgentSkillButton, *RemoveAgentSkillbutton, *AgentSkillUpdateButton;
    // Queues, with the overflow group on the page itself.
    platform::ui::TableView* QueuesListView;
    QGroupBox* QueuePropertiesGroupBox;
    QLineEdit* QueueNameEdit;
    QComboBox* QueueSkillSelectCombo;
    QRadioButton *DistributionTypePriorityLongestWaitingRadioButton, *DistributionTypeCircularRadioButton;
    QCheckBox *DistributionTypePriorityCheckBox, *QAutoUnavEnabled, *QWrapupEnabled;
    QLineEdit *QueueWrapUpTimeEdit, *MaskEdit5, *MaskEdit6;
    QSpinBox *QWrapUpDownHours, *QWrapUpDownMins, *QWrapUpDownSecs;
    QPushButton *QueueNewButton, *QueueUpdateButton, *QueueDeleteButton;
    QGroupBox* OverflowPropertiesGroupBox;
    TOverflowControls Overflow;
    // Data Filters.
    platform::ui::TableView *QueuesWithFiltersListView, *FiltersListView, *AllFiltersListView;
    QGroupBox* FilterPropertiesGroupBox;
    QLineEdit *FilterTagEdit, *DataLabelEdit, *DataEdit;
    QPushButton *NewFilterItemButton, *UpDateFilterButton, *FilterPropertyDeleteButton;
    // Chat Phrases.
    platform::ui::TableView* PhrasesListView;
    QPushButton *PhraseDeleteButton, *NewChatPhraseButton, *PhraseUpdateButton, *UpdateJLPhrasesButton,
        *UploadPhrasesButton;
    QLineEdit *PhraseDescriptionEdit, *JoiningPhraseEdit, *LeavingPhraseEdit, *WebServerEdit, *UserNameEdit,
        *UserPasswordEdit, *TxtWebPath;
    // Break Hours (business_hours_form.h).
    std::unique_ptr<TBusinessHoursForm> BreakHoursPage;
    // The last upload's progress window; null before the first.
    QProgressDialog* ProgressForm = nullptr;

private:
    // TWebConfigView
    void FocusControl(const std::string& control) override;
    void ShowOverflows(const TQDXQueueDetails* queue) override;
    bool ValidateOverflows(const std::string& queueName) override;
    void StoreOverflows(TQDXQueueDetails& queue) override;
    void ShowProgress(const std::string& caption) override;
    void SetProgress(int position) override;
    void CloseProgress() override;

    platform::ui::TableView* listView(const char* name, TEditorRows& rows, std::vector<int> widths);
    QWidget* buildGeneralPage();
    QWidget* buildSkillsPage();
    void fillSkillsSubPage(int subPage);
    QWidget* buildTemplatePage();
    void showTemplate();
    void updateTemplateControls();
    QWidget* buildAssignmentPage();
    void fillAssignmentPage();
    QWidget* buildAgentSkillsPage();
    void showAgentSkills();
    void updateAgentSkillControls();
    QWidget* buildQueuesPage();
    QWidget* buildFiltersPage();
    QWidget* buildPhrasesPage();
    void pageChanged(int page);
    void showGeneral();
    void showSkill();
    void updateSkillControls();
    void fillQueuesPage();
    void showQueue();
    void readQueue();
    void queueEdited();
    void updateQueueControls();
    void overflowRowChanged();
    void updateOverflowControls();
    void resetOverflowEditor();
    void fillFiltersPage();
    void showFilter();
    void readFilterFields();
    void updateFilterControls();
    void showPhrases();
    void updatePhraseControls();
    void closeEditor();

    TAdminContext& context_;
    TViewHost& main_;
    TWebConfigEditor editor_;
    std::vector<std::unique_ptr<platform::ui::TableModelBase>> models_;
    bool loading_ = false;
};

// Adds the web editor's maker to the views' registry.
void AddWebEditorView(TViewRegistry& views, TAdminContext& context);

} // namespace admin
