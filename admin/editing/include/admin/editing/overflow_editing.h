// The overflow page the queue editors share: the default overflows of each queue class, the list
// view of a queue's overflows (columns "Overflow Type", "Destination Type", "Destination",
// "Data") and back, the editor controls of the selected row, and the checks before a save with
// their messages. Rows are known by their caption, each at most once. See docs/admin.md.
// Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "admin/editing/forward_destinations.h"
#include "admin/tables/config_graphs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace platform::ui {
class ReportView;
}

namespace admin {

struct TRegistryFields;

// The controls of an editor's overflow page; any may be absent where a routine does not use it.
struct TOverflowControls {
    platform::ui::ReportView* list = nullptr;
    QComboBox* typeCombo = nullptr;
    QComboBox* destinationCombo = nullptr;
    // The wait time: labels, up-downs and the edits typed into beside them.
    QLabel *hoursLabel = nullptr, *minutesLabel = nullptr, *secondsLabel = nullptr;
    QSpinBox *hours = nullptr, *minutes = nullptr, *seconds = nullptr;
    QLineEdit *hoursEdit = nullptr, *minutesEdit = nullptr, *secondsEdit = nullptr;
    // The value of the other rows (the maximum number of calls).
    QLineEdit* value = nullptr;
};

inline constexpr const char* kNoOverflowFound = "!No Overflow Found!";

// The first row whose caption equals `caption` exactly; -1.
int FindOverflowRow(const platform::ui::ReportView& list, std::string_view caption);
// Column 0 to 3 of that row; kNoOverflowFound without the row, empty for another column.
std::string GetOverflowColumn(const platform::ui::ReportView& list, std::string_view caption, int column);

// Appends an overflow of `type` without a destination to the queue when it has none of that type.
void AddOverflowIfMissing(TQDXQueueDetails& queue, std::string_view type);
// Replaces the queue's overflows with the empty defaults of its class ("ACD", "SQR", "WEB",
// "DEV", "CNSL", "SRVQ").
void CreateDefaultQueueOverflows(TQDXQueueDetails& queue, std::string_view queueClass);
// The default rows of the class, with "None", "None" and "00:00:00" or "0".
void FillDefaultOverflowListView(platform::ui::ReportView& list, std::string_view queueClass);
// One row per overflow record, the destination shown through the graph.
void FillOverflowListView(platform::ui::ReportView& list, const TQDXQueueOverflowList& overflows,
                          const TDestinationGraph& graph);
// Writes each row into the queue's record of its type; rows without one are skipped.
void ReadQueueOverflowsFromListView(const TDestinationGraph& graph, const platform::ui::ReportView& list,
                                    TQDXQueueDetails& queue);

// Mode 1 shows the selected row in the editor controls; mode 0 empties the page.
void UpdateSelectedOverflow(int mode, bool queueRow, bool editFlag, const TRegistryFields* registry,
                            std::string_view ownQueueRef, const TDestinationGraph& graph,
                            const TOverflowControls& controls);
// Enables, colours and shows the editor controls for the selected row.
void ShowOverflowEditor(bool queueRow, bool editFlag, const TOverflowControls& controls);
// The selected row's value becomes "hh:mm:ss" of the three up-downs.
void UpdateOverflowTimeColumn(const TOverflowControls& controls);

// The checks of every row before a save: false after the first refusal, with its message, the
// overflow page made current and the offending row selected. `pageControl` and `overflowPage`
// may be absent.
bool ValidateQueueOverflows(std::string_view queueName, bool nightService, QTabWidget* pageControl,
                            const TRegistryFields& registry, const TDestinationGraph& graph,
                            const TOverflowControls& controls, QWidget* overflowPage);

} // namespace admin
