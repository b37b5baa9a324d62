// Routines the queue and agent editors share: times between milliseconds or seconds and three
// up-downs, row selection, references that never raise, the day list of the break pages, the
// check of a break's device destination, and applying break-hours and skill templates to the
// selected queues or agents. Absent up-downs are skipped when set and count 0 when read.
// See docs/admin.md. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "admin/editing/forward_destinations.h"
#include "admin/sql/sql_layer.h"
#include "admin/tables/config_graphs.h"

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace platform::ui {
class ReportView;
}

namespace admin {

class TQDXSQLMaster;
struct TRegistryFields;

void SetUpDownsFromMilliseconds(QSpinBox* hours, QSpinBox* minutes, QSpinBox* seconds, int32_t milliseconds);
int32_t GetMillisecondsFromUpDowns(const QSpinBox* hours, const QSpinBox* minutes, const QSpinBox* seconds);
void SetUpDownsFromSeconds(QSpinBox* hours, QSpinBox* minutes, QSpinBox* seconds, int32_t seconds_);
int32_t GetSecondsFromUpDowns(const QSpinBox* hours, const QSpinBox* minutes, const QSpinBox* seconds);
// The positions of "hh:mm:ss" (characters 1-2, 4-5, 7-8); raises std::invalid_argument for any
// other text.
void SetUpDownsFromHHMMSS(QSpinBox* hours, QSpinBox* minutes, QSpinBox* seconds, std::string_view text);
// Sets `changed`; the edit's trimmed number (the minimum when it is none), clamped to the up-down's
// range, becomes its position.
void ClampMaskEditToUpDown(const QLineEdit& edit, QSpinBox& upDown, bool& changed);
// n 0 and 1 select the first row, n the row n-1; beyond the rows nothing changes.
void SelectListViewItem(platform::ui::ReportView& list, int n);
// A reference of the kind, or kUniqueFailed ("UNIQUE_FAILED") when none could be had.
void GetUniqueReference(int kind, TQDXSQLMaster& master, std::string& reference);
void FillDayComboBox(QComboBox& combo);
// 0 "Sunday" ... 6 "Saturday", any letter case, untrimmed; 0 for anything else.
int ReturnDayType(std::string_view day);

// The device typed as a break's destination: refused with a message when empty or "None", not a
// number under "Device Numbers", or the hunt group's head.
bool ValidateBreakForwardDestination(QComboBox& combo, const TDestinationGraph& graph,
                                     const TRegistryFields& registry);
// The queue's first "DATE" entry with a break on the calendar date.
TQDXOutOfHour* FindOutOfHourByDate(const TQDXQueueDetails& queue, platform::TDateTime date);
// Applies the template's breaks to each selected queue of the list (rows carrying their queue);
// `append` false empties the queues' breaks first. Refused breaks are skipped.
void ApplyBHTemplateBreaks(TQDXSQLMaster& master, const platform::ui::ReportView& queues,
                           const TBreakHoursTemplate* breakTemplate, bool append);
// The same for one queue; `toldNoDestination` keeps the box of a break without a destination to
// one over several queues.
void ApplyBHTemplateBreaksToQueue(TQDXSQLMaster& master, TQDXQueueDetails& queue,
                                  const TBreakHoursTemplate* breakTemplate, bool append,
                                  bool& toldNoDestination);
// Adds the break to the queue's entry of its day or date, made when missing; false when the break
// is refused or no reference could be had for a new entry or break (nothing is then changed).
bool ApplyQueueBreak(TQDXSQLMaster& master, TQDXQueueDetails& queue, const TBreakHoursTemplateItem& item);
// False when the break is empty or overlaps, or touches, a break of the same day or date.
bool ValidateQueueBreak(const TQDXQueueDetails& queue, const TBreakHoursTemplateItem& item);

// Applies the template's skills to each selected agent of the list (rows carrying their agent);
// `append` false removes the agents' skill links first.
void ApplySkillTemplateQdx(TQDXStaticDetails& graph, const platform::ui::ReportView& agents,
                           const TSkillTemplate* skillTemplate, bool append);
void ApplySkillTemplateWeb(TWebStaticDetails& graph, const platform::ui::ReportView& agents,
                           const TSkillTemplate* skillTemplate, bool append);
// Sets the level of the agent's link to the item's skill, or links the skill when the graph has it.
void ApplySkillTemplateItemQdx(TQDXStaticDetails& graph, TQDXAgentDetails& agent,
                               const TSkillTemplateItem& item);
void ApplySkillTemplateItemWeb(TWebStaticDetails& graph, TQDXAgentDetails& agent,
                               const TSkillTemplateItem& item);

} // namespace admin
