// The ACD editor's view: the pages and controls over its controller (acd_editor.h), hosted by the
// main window as the "&Call Plexa ACD..." view. It only moves values between the controls and the
// controller and asks it for every decision; the overflow rows are its list, kept by the shared
// overflow routines (admin/overflow_editing.h). See docs/admin.md "The editors". Main thread only.
#pragma once

#include <functional>
#include <optional>

#include <QColor>

#include "admin/queues/queue_editor_form.h"

class QLabel;

namespace admin {

// Besides the controls it shares with the web view (TSkillQueueControls), its own.
class TQDXConfigForm final : public TQueueEditorForm<TQDXConfigForm, TQDXConfigEditor>,
                             public TSkillQueueControls {
public:
    TQDXConfigForm(TAdminContext& context, TViewHost& main);
    ~TQDXConfigForm() override;

    QWidget& Panel() override { return *ConfigPanel; }
    bool FormInitialise() override;
    void CloseButtonClick();

    // The controls, by their names in the form.
    QWidget* ConfigPanel;
    platform::ui::PageControl* PageControl1;
    // Queues page.
    platform::ui::PageControl* QueueDetailsPageControl;
    QLineEdit* QueueLocationEdit;
    QSpinBox *spinAgreedAnswerTime, *spinGoSLevel1, *spinGoSLevel2, *spinGoSLevel2Calls;
    QLineEdit* txtGoSLevel1Calls;
    QCheckBox* UseCompGroupsCheckBox;
    QGroupBox* QueueCompletionGroupsGroupBox;
    QLineEdit *CompTimeoutHrsMaskEdit, *CompTimeoutMinsMaskEdit, *CompTimeoutSecsMaskEdit;
    QSpinBox *CompTimeoutHrsUpDown, *CompTimeoutMinsUpDown, *CompTimeoutSecsUpDown;
    QComboBox* CompGroupComboBox[3];
    QCheckBox* CompGroupSelReqCheckBox[3];
    // Queue Overflow sub-page.
    QWidget* QueueOverflowTabSheet;
    // Skills page: its sub-pages, the skill template's skills group, the assignment's group.
    platform::ui::PageControl* SkillsSetTemplateSubPageControl;
    QGroupBox *AgentSkillGroupBox, *SkillSetTemplateGroupBox;
    // Call Filters page.
    QLineEdit* FilterNumberEdit;
    QComboBox* ResourceGroupComboBox;
    // Queue Alarm Defaults page.
    QComboBox* AlarmQCombo;
    platform::ui::TableView* AlarmListView;
    QGroupBox* AlarmGroupBox;
    QLabel *BackPanel, *FontPanel;
    QPushButton *BackColButton, *FontColButton, *AlrmUpdButton;
    QLineEdit *ThresholdEdit, *ThresHours, *ThresMins, *ThresSec;
    QSpinBox *ThresHrsUD, *ThresMinUD, *ThresSecUD;
    QCheckBox *WarningCheck, *FlashCheck;
    // The colour dialog of both "Change" buttons: the colour chosen, none on Cancel.
    std::function<std::optional<QColor>(const QColor& initial)> ColorDialog1;

private:
    friend TQueueEditorForm;
    // TQDXConfigView
    void FocusQueueControl(const std::string& subPage, const std::string& control) override;
    bool ValidateOverflows(const std::string& queueName) override;

    QWidget* buildQueuesPage();
    QWidget* buildDetailsPage();
    QWidget* buildOverflowPage();
    QWidget* buildCompletionPage();
    void fillQueuesPage();
    void showFields();
    void readFields();
    void edited();
    void selectCurrentRow();
    void queueRowChanged(int row);
    void updateControlStates();
    void updateOverflowControls();
    void overflowRowChanged();
    // The pages of acd_editor_form_skills.cpp.
    QWidget* buildSkillsPage();
    QWidget* buildAgentSkillsPage();
    QWidget* buildTemplatePage();
    void fillTemplatePage();
    QWidget* buildAssignmentPage();
    void fillAssignmentPage();
    void updateAssignmentControls();
    void showTemplate();
    void updateTemplateControls();
    QWidget* buildAlarmPage();
    void fillSkillsPage();
    void showSkill();
    void selectSkillRow();
    void skillRowChanged(int row);
    void updateSkillControls();
    void fillAgentSkillsPage();
    void selectAgentRow();
    void agentRowChanged(int row);
    void showAgentSkills();
    void updateAgentSkillControls();
    QWidget* buildFiltersPage();
    void fillFiltersPage();
    void showFilterItem();
    void selectFilterRows();
    void readFilterFields();
    void updateFilterControls();
    void fillAlarmPage();
    void showAlarm(int kind);
    void alarmRowChanged(int row);
    void alarmEdited();
    void setAlarmColours(int32_t back, int32_t font);
    void updateAlarmControls();

    std::unique_ptr<platform::ui::TableModelBase> queueModel_;
    int queueRow_ = -1;
    int skillRow_ = -1, agentRow_ = -1, alarmRow_ = -1, filterQueueRow_ = -1, filterTypeRow_ = -1,
        templateRow_ = -1;
    // The alarm's colours as the panels show them (colour values as stored).
    int32_t backColour_ = 255, fontColour_ = 0;
    TEditorRows alarmRows_{{"Queue Alarms"}};
};

extern template class TQueueEditorForm<TQDXConfigForm, TQDXConfigEditor>;

// Adds the makers of the editors built so far to the views' registry.
void AddEditorViews(TViewRegistry& views, TAdminContext& context);

} // namespace admin
