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

#include "admin/editing/overflow_editing.h"
#include "admin/frame/admin_views.h"
#include "admin/queues/app_queue_editor.h"
#include "admin/queues/console_editor.h"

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
class TableView;
class TableModelBase;
} // namespace platform::ui

namespace admin {

class TBusinessHoursForm;

// The controls of one owners page (console_editor.h TAssignmentPage).
struct TAssignmentControls {
    platform::ui::TableView *owners = nullptr, *available = nullptr, *used = nullptr;
    QGroupBox* group = nullptr;
    QPushButton *add = nullptr, *update = nullptr, *remove = nullptr;
};

class TConsoleConfigForm final : public TAdminView, private TQDXConfigView {
public:
    TConsoleConfigForm(TAdminContext& context, TViewHost& main);
    ~TConsoleConfigForm() override;

    QWidget& Panel() override { return *ConsolePanel; }
    std::string Caption() const override { return editor_.Caption(); }
    bool FormInitialise() override;
    void Leave() override { CancelButtonClick(); }
    TConsoleConfigEditor& Editor() { return editor_; }

    void CloseButtonClick();
    void CancelButtonClick();

    QWidget* ConsolePanel;
    platform::ui::PageControl* ConsolePageControl;
    QPushButton *CloseButton, *CancelButton, *HelpButton;
    // Console Queues.
    platform::ui::TableView* QueueListView;
    QPushButton *NewQueueButton, *UpdateQueueButton, *DeleteQueueButton;
    platform::ui::PageControl* QueueDetailsPageControl;
    QLineEdit *QueueNameEdit, *QueueLocationEdit;
    QCheckBox* QueueAutomaticDistributionCbx;
    QGroupBox* QueueDistributionTypeGroupBox;
    QRadioButton *LongestWaitingRadioButton, *CircularWaitingRadioButton;
    QGroupBox* OverflowPropertiesGroupBox;
    TOverflowControls Overflow;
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
    // Break Hours.
    std::unique_ptr<TBusinessHoursForm> BreakHoursPage;

    // The pages' indexes.
    enum { kGeneral, kQueues, kOperatorQueues, kOperatorGroups, kFilters, kRouting, kBreakHours };

private:
    void FocusQueueControl(const std::string& subPage, const std::string& control) override;
    void ShowOverflows(const TQDXQueueDetails* queue) override;
    bool ValidateOverflows(const std::string& queueName) override;
    void StoreOverflows(TQDXQueueDetails& queue) override;
    void FocusControl(const std::string& control) override;

    QWidget* buildQueuesPage();
    QWidget* buildAssignmentPage(TConsoleConfigEditor::Page page, const char* ownersName,
                                 const char* groupCaption, const std::array<const char*, 6>& names);
    QWidget* buildFiltersPage();
    void pageChanged(int page);
    void showFields();
    void readFields();
    void edited();
    void selectRow(platform::ui::TableView& view, int row);
    void updateControlStates();
    void updateOverflowControls();
    void showAssignment(TConsoleConfigEditor::Page page);
    void showFilter();
    void readFilterFields();
    void updateFilterControls();
    void fillRoutingCombo();
    void closeEditor();

    TAdminContext& context_;
    TViewHost& main_;
    TConsoleConfigEditor editor_;
    std::vector<std::unique_ptr<platform::ui::TableModelBase>> models_;
    bool loading_ = false;
    // The Update button's state over a change of the queue's sub-page.
    bool updateBeforeSubPage_ = false;
};

class TAQConfigForm final : public TAdminView, private TQDXConfigView {
public:
    TAQConfigForm(TAdminContext& context, TViewHost& main);
    ~TAQConfigForm() override;

    QWidget& Panel() override { return *AQPanel; }
    std::string Caption() const override { return editor_.Caption(); }
    bool FormInitialise() override;
    void Leave() override { CancelButtonClick(); }
    TAQConfigEditor& Editor() { return editor_; }

    void CloseButtonClick();
    void CancelButtonClick();

    QWidget* AQPanel;
    platform::ui::PageControl* ApplicationQueuesPageControl;
    QPushButton *CloseButton, *CancelButton, *HelpButton;
    platform::ui::TableView* QueueListView;
    QPushButton *NewQueueButton, *UpdateQueueButton, *DeleteQueueButton;
    QGroupBox* QueuePropertiesGroupBox;
    QLineEdit *QueueNameEdit, *QueueLocationEdit;
    QGroupBox* OverflowPropertiesGroupBox;
    TOverflowControls Overflow;
    platform::ui::TableView *QueueFiltersListView, *FiltersListView, *AllFiltersListView;
    QGroupBox* QueueFilterPropertiesGroupBox;
    QComboBox* ResourceGroupComboBox;
    QLineEdit *FilterNumberEdit, *FilterTagEdit;
    QPushButton *NewFilterItemButton, *UpDateFilterButton, *FiltersDeleteButton;

private:
    void FocusQueueControl(const std::string& subPage, const std::string& control) override;
    void ShowOverflows(const TQDXQueueDetails* queue) override;
    bool ValidateOverflows(const std::string& queueName) override;
    void StoreOverflows(TQDXQueueDetails& queue) override;
    void FocusControl(const std::string& control) override;

    QWidget* buildQueuesPage();
    QWidget* buildFiltersPage();
    void showFields();
    void readFields();
    void selectRow(platform::ui::TableView& view, int row);
    void updateControlStates();
    void showFilter();
    void readFilterFields();
    void updateFilterControls();
    void closeEditor();

    TAdminContext& context_;
    TViewHost& main_;
    TAQConfigEditor editor_;
    std::vector<std::unique_ptr<platform::ui::TableModelBase>> models_;
    bool loading_ = false;
};

// Adds the console and application queue editors' makers to the views' registry.
void AddQueuePairEditorViews(TViewRegistry& views, TAdminContext& context);

} // namespace admin
