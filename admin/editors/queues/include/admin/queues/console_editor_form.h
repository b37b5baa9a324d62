// The console queue editor's view over its controller (console_editor.h), the "C&onsole Plexa..." view
// of the main window, and the application queue editor's view over its controller (app_queue_editor.h),
// the "&Developer Plexa..." view. They only move values between the controls and the
// controllers and ask them for every decision; the overflow rows are their lists, kept by the
// shared overflow routines (admin/overflow_editing.h). See docs/admin.md "The editors".
// Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "admin/queues/app_queue_editor.h"
#include "admin/queues/console_editor.h"
#include "admin/queues/queue_editor_form.h"

namespace admin {

// The controls of one owners page (console_editor.h TAssignmentPage).
struct TAssignmentControls {
    platform::ui::TableView *owners = nullptr, *available = nullptr, *used = nullptr;
    QGroupBox* group = nullptr;
    QPushButton *add = nullptr, *update = nullptr, *remove = nullptr;
};

class TConsoleConfigForm final : public TQueueEditorForm<TConsoleConfigForm, TConsoleConfigEditor> {
public:
    TConsoleConfigForm(TAdminContext& context, TViewHost& main);
    ~TConsoleConfigForm() override;

    QWidget& Panel() override { return *ConsolePanel; }
    bool FormInitialise() override;
    void CloseButtonClick();

    QWidget* ConsolePanel;
    platform::ui::PageControl* ConsolePageControl;
    // Console Queues.
    platform::ui::TableView* QueueListView;
    QPushButton *NewQueueButton, *UpdateQueueButton, *DeleteQueueButton;
    platform::ui::PageControl* QueueDetailsPageControl;
    QLineEdit *QueueNameEdit, *QueueLocationEdit;
    QCheckBox* QueueAutomaticDistributionCbx;
    QGroupBox* QueueDistributionTypeGroupBox;
    QRadioButton *LongestWaitingRadioButton, *CircularWaitingRadioButton;
    // Zarazeri Queues, Zarazeri Groups (Directory Group, Page Group), Routing Tag Groups.
    std::array<TAssignmentControls, 4> Assignment;
    platform::ui::PageControl* OperatorGroupsPageControl;
    QComboBox* RoutingGroupQueuesComboBox;
    // Console Call Filters.
    platform::ui::TableView *QueueFiltersListView, *FiltersListView, *AllFiltersListView;
    QGroupBox* QueueFilterPropertiesGroupBox;
    QComboBox* ResourceGroupComboBox;
    QLineEdit *FilterNumberEdit, *FilterTagEdit, *FilterSalutationEdit, *PriorityDeviceEdit;
    QSpinBox* PriorityUpDown;
    QPushButton *NewFilterItemButton, *UpdateFilterButton, *FiltersDeleteButton;

    // The pages' indexes.
    enum { kGeneral, kQueues, kOperatorQueues, kOperatorGroups, kFilters, kRouting, kBreakHours };

private:
    friend TQueueEditorForm;
    void FocusQueueControl(const std::string& subPage, const std::string& control) override;
    bool ValidateOverflows(const std::string& queueName) override;

    QWidget* buildQueuesPage();
    QWidget* buildAssignmentPage(TConsoleConfigEditor::Page page, const char* ownersName,
                                 const char* groupCaption, const std::array<const char*, 6>& names);
    QWidget* buildFiltersPage();
    void pageChanged(int page);
    void showFields();
    void readFields();
    void edited();
    void updateControlStates();
    void updateOverflowControls();
    void showAssignment(TConsoleConfigEditor::Page page);
    void showFilter();
    void readFilterFields();
    void updateFilterControls();
    void fillRoutingCombo();

    // The Update button's state over a change of the queue's sub-page.
    bool updateBeforeSubPage_ = false;
};

class TAQConfigForm final : public TQueueEditorForm<TAQConfigForm, TAQConfigEditor> {
public:
    TAQConfigForm(TAdminContext& context, TViewHost& main);
    ~TAQConfigForm() override;

    QWidget& Panel() override { return *AQPanel; }
    bool FormInitialise() override;
    void CloseButtonClick();

    QWidget* AQPanel;
    platform::ui::PageControl* ApplicationQueuesPageControl;
    platform::ui::TableView* QueueListView;
    QPushButton *NewQueueButton, *UpdateQueueButton, *DeleteQueueButton;
    QGroupBox* QueuePropertiesGroupBox;
    QLineEdit *QueueNameEdit, *QueueLocationEdit;
    platform::ui::TableView *QueueFiltersListView, *FiltersListView, *AllFiltersListView;
    QGroupBox* QueueFilterPropertiesGroupBox;
    QComboBox* ResourceGroupComboBox;
    QLineEdit *FilterNumberEdit, *FilterTagEdit;
    QPushButton *NewFilterItemButton, *UpDateFilterButton, *FiltersDeleteButton;

private:
    friend TQueueEditorForm;
    void FocusQueueControl(const std::string& subPage, const std::string& control) override;
    bool ValidateOverflows(const std::string& queueName) override;

    QWidget* buildQueuesPage();
    QWidget* buildFiltersPage();
    void showFields();
    void readFields();
    void updateControlStates();
    void updateOverflowControls();
    void showFilter();
    void readFilterFields();
    void updateFilterControls();
};

extern template class TQueueEditorForm<TConsoleConfigForm, TConsoleConfigEditor>;
extern template class TQueueEditorForm<TAQConfigForm, TAQConfigEditor>;

// Adds the console and application queue editors' makers to the views' registry.
void AddQueuePairEditorViews(TViewRegistry& views, TAdminContext& context);

} // namespace admin
