// The view of the "Break Hours" page (business_hours.h): the sub-pages "Queue Breaks", "Break
// Hours Templates" (with "Templates" and "Template Configuration") and "Template Assignment",
// their controls under their form names. It moves values between the controls and the component
// and asks it for every decision. An editor's form puts Page() on its "Break Hours" page.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "admin/queues/business_hours.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QWidget;

namespace platform::ui {
class PageControl;
class TableView;
class TableModelBase;
} // namespace platform::ui

namespace admin {

// The controls of one break's properties.
struct TBreakControls {
    QGroupBox* group = nullptr;
    QRadioButton *dateRadio = nullptr, *dayRadio = nullptr;
    QDateEdit* date = nullptr;
    QComboBox *day = nullptr, *reason = nullptr, *destType = nullptr, *dest = nullptr;
    QTimeEdit *start = nullptr, *end = nullptr;
};

class TBusinessHoursForm final : private TBusinessHoursView {
public:
    explicit TBusinessHoursForm(TBusinessHours& hours);
    ~TBusinessHoursForm() override;
    TBusinessHoursForm(const TBusinessHoursForm&) = delete;
    TBusinessHoursForm& operator=(const TBusinessHoursForm&) = delete;

    // The page's widget; its parent page owns it.
    QWidget* Page() const { return page_; }
    // Entering the page or changing its sub-page: loads the queue breaks and the other sub-pages.
    void Load();

    platform::ui::PageControl *NightServiceSubPageControl, *TemplatePageControl;
    // Queue Breaks.
    QComboBox* NightSeviceQueueCombo;
    platform::ui::TableView *BHDaysListView, *BHDatesListView;
    TBreakControls Break;
    QPushButton *BHNewButton, *BHUpdateButton, *DeleteBHDateButton;
    // Templates.
    platform::ui::TableView* BHTemplatesListView;
    QLineEdit* BHTemplateNameEdit;
    QPushButton *BHTemplateNewButton, *BHTemplateUpdateButton, *BHTemplateDeleteButton,
        *BHSetAsDefaultTemplateButton, *BHTemplateCopyButton;
    // Template Configuration.
    QComboBox* TemplateComboBox;
    platform::ui::TableView *BHTemplateBreakDaysListView, *BHTemplateBreakDatesListView;
    TBreakControls TemplateBreak;
    QPushButton *BHTemplateBreakNewButton, *BHTemplateBreakUpdateButton, *BHTemplateBreakDeleteButton;
    // Template Assignment.
    platform::ui::TableView* BHTemplateAssignmentQueuesListView;
    QComboBox* BHTemplatesComboBox;
    QPushButton* ApplyBHTemplateButton;

private:
    void FocusBreakControl(const std::string& control) override;
    QWidget* buildQueueBreaksPage();
    QWidget* buildTemplatesPage();
    QWidget* buildConfigurationPage();
    QWidget* buildAssignmentPage();
    QGroupBox* buildBreakControls(TBreakControls& c, const char* const names[9], bool templateBreak);
    void showBreak(TBreakControls& c, const TBreakFields& f, bool templateBreak);
    void readBreak(const TBreakControls& c, TBreakFields& f) const;
    void fillDestinations(TBreakControls& c, const TBreakFields& f, bool templateBreak);
    void showQueueBreaks();
    void showTemplates();
    void showAssignment();
    void readAssignment();
    void updateControlStates();
    // The template choice and its "&Update": after each reload, and in some editors after each
    // click on the queue list.
    void updateAssignmentStates();

    TBusinessHours& hours_;
    QWidget* page_;
    std::unique_ptr<platform::ui::TableModelBase> dayModel_, dateModel_, templateModel_, templateDayModel_,
        templateDateModel_, assignmentModel_;
    bool loading_ = false;
};

} // namespace admin
