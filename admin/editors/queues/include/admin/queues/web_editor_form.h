// The web queue editor's view: the pages and controls over its controller (web_editor.h), hosted
// by the main window as the "&Web Plexa..." view. It moves values between the controls and the
// controller and asks it for every decision; the overflow rows are its list, kept by the shared
// overflow routines (admin/overflow_editing.h). See docs/admin.md "The web queue editor".
// Main thread only.
#pragma once

#include "admin/queues/queue_editor_form.h"
#include "admin/queues/web_editor.h"

class QProgressDialog;

namespace admin {

// Besides the controls it shares with the ACD view (TSkillQueueControls), its own.
class TWebConfigForm final : public TQueueEditorForm<TWebConfigForm, TWebConfigEditor, TWebConfigView>,
                             public TSkillQueueControls {
public:
    TWebConfigForm(TAdminContext& context, TViewHost& main);
    ~TWebConfigForm() override;

    QWidget& Panel() override { return *ConfigPanel; }
    bool FormInitialise() override;
    void CloseButtonClick();

    QWidget* ConfigPanel;
    platform::ui::PageControl* PageControl1;
    // General.
    QLineEdit *CallBackRetriesEdit, *BusyRetryMins, *UnansweredRetryMins;
    QSpinBox *CallBackRetriesUpDown, *BusyRetryUpDown, *UnansweredRetryUpDown;
    QPushButton* LoginUpdateButton;
    // Skills, its sub-pages.
    platform::ui::PageControl* AgentSkillsSubPageControl;
    // Queues, with the overflow group on the page itself.
    QGroupBox* QueuePropertiesGroupBox;
    // Data Filters.
    QLineEdit *DataLabelEdit, *DataEdit;
    // Chat Phrases.
    platform::ui::TableView* PhrasesListView;
    QPushButton *PhraseDeleteButton, *NewChatPhraseButton, *PhraseUpdateButton, *UpdateJLPhrasesButton,
        *UploadPhrasesButton;
    QLineEdit *PhraseDescriptionEdit, *JoiningPhraseEdit, *LeavingPhraseEdit, *WebServerEdit, *UserNameEdit,
        *UserPasswordEdit, *TxtWebPath;
    // The last upload's progress window; null before the first.
    QProgressDialog* ProgressForm = nullptr;

private:
    friend TQueueEditorForm;
    // TWebConfigView
    bool ValidateOverflows(const std::string& queueName) override;
    void ShowProgress(const std::string& caption) override;
    void SetProgress(int position) override;
    void CloseProgress() override;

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
};

extern template class TQueueEditorForm<TWebConfigForm, TWebConfigEditor, TWebConfigView>;

// Adds the web editor's maker to the views' registry.
void AddWebEditorView(TViewRegistry& views, TAdminContext& context);

} // namespace admin
