// The ACD editor's view: the pages and controls over its controller (ccconfigu.h), hosted by the
// main window as the "&Call Plexa ACD..." view. It only moves values between the controls and the
// controller and asks it for every decision; the overflow rows are its list, kept by the shared
// overflow routines (admin/overflow_editing.h). See docs/admin.md "The editors". Main thread only.
#pragma once

#include <memory>
#include <string>

#include "admin/ccconfigu.h"
#include "admin/main_form.h"
#include "admin/overflow_editing.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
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

class TQDXConfigForm final : public TAdminView, private TQDXConfigView {
public:
    TQDXConfigForm(TAdminContext& context, TQdxConfigurationForm& main);
    ~TQDXConfigForm() override;

    QWidget& Panel() override { return *ConfigPanel; }
    std::string Caption() const override { return editor_.Caption(); }
    bool FormInitialise() override;
    void Leave() override { CancelButtonClick(); }

    TQDXConfigEditor& Editor() { return editor_; }

    void CloseButtonClick();
    void CancelButtonClick();

    // The controls, by their names in the form.
    QWidget* ConfigPanel;
    platform::ui::PageControl* PageControl1;
    QPushButton *CloseButton, *CancelButton, *HelpButton;
    // Queues page.
    platform::ui::TableView* QueuesListView;
    QPushButton *QueueNewButton, *QueueUpdateButton, *QueueDeleteButton;
    platform::ui::PageControl* QueueDetailsPageControl;
    QLineEdit *QueueNameEdit, *QueueLocationEdit;
    QComboBox* QueueSkillSelectCombo;
    QRadioButton *DistributionTypePriorityLongestWaitingRadioButton, *DistributionTypeCircularRadioButton;
    QCheckBox *DistributionTypePriorityCheckBox, *QAutoUnavEnabled, *QWrapupEnabled;
    QLineEdit *QueueWrapUpTimeEdit, *MaskEdit5, *MaskEdit6;
    QSpinBox *QWrapUpDownHours, *QWrapUpDownMins, *QWrapUpDownSecs;
    QSpinBox *spinAgreedAnswerTime, *spinGoSLevel1, *spinGoSLevel2, *spinGoSLevel2Calls;
    QLineEdit* txtGoSLevel1Calls;
    QCheckBox* UseCompGroupsCheckBox;
    QGroupBox* QueueCompletionGroupsGroupBox;
    QLineEdit *CompTimeoutHrsMaskEdit, *CompTimeoutMinsMaskEdit, *CompTimeoutSecsMaskEdit;
    QSpinBox *CompTimeoutHrsUpDown, *CompTimeoutMinsUpDown, *CompTimeoutSecsUpDown;
    QComboBox* CompGroupComboBox[3];
    QCheckBox* CompGroupSelReqCheckBox[3];
    // Queue Overflow sub-page.
    QGroupBox* OverflowPropertiesGroupBox;
    TOverflowControls Overflow;
    QWidget* QueueOverflowTabSheet;
    // Break Hours page (business_hours_form.h).
    std::unique_ptr<TBusinessHoursForm> BreakHoursPage;

private:
    // TQDXConfigView
    void FocusQueueControl(const std::string& subPage, const std::string& control) override;
    void ShowOverflows(const TQDXQueueDetails* queue) override;
    bool ValidateOverflows(const std::string& queueName) override;
    void StoreOverflows(TQDXQueueDetails& queue) override;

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
    void closeEditor();

    TAdminContext& context_;
    TQdxConfigurationForm& main_;
    TQDXConfigEditor editor_;
    std::unique_ptr<platform::ui::TableModelBase> queueModel_;
    // While the controls are filled from the controller, their signals are not edits.
    bool loading_ = false;
    int queueRow_ = -1;
};

// Adds the makers of the editors built so far to the main window.
void AddEditorViews(TQdxConfigurationForm& main, TAdminContext& context);

} // namespace admin
