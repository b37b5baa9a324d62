/*
 * Moves data between Qt editing controls, stored templates and the in-memory queue and agent
 * objects. The small helpers split and join times across hour, minute and second boxes, check
 * typed values and fetch unique references. A break template runs over the selected queue rows,
 * then over its items, and each item is validated against the entry it would join before
 * references are allocated and the break is added. A skill template runs over the selected agent
 * rows in the same way and keeps links in step on both the agent and the skill. Nothing here
 * writes the changed objects to a database.
 */
#include "admin/editing/queue_editor_routines.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/master/sql_master.h"
#include "editing_messages.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"

namespace admin {

namespace {

using editing::Inform;

constexpr int kBreakEntryKind = 17, kBreakKind = 18;

void setPosition(QSpinBox* upDown, int64_t value) {
    if (upDown)
        upDown->setValue(static_cast<int>(value));
}

// The positions as the 16-bit numbers the controls hold.
int64_t position(const QSpinBox* upDown) {
    // The result is 64-bit so that callers can multiply it without overflow: 600 hours times
    // 3600000 no longer fits an int. A null control counts as zero.
    return upDown ? static_cast<int16_t>(upDown->value()) : 0;
}

// The caller must make sure that two characters exist at this offset, since the read is not
// checked against the length of the text.
int twoDigits(std::string_view text, size_t at) {
    int value = 0;
    const char* first = text.data() + at;
    const auto [end, ec] = std::from_chars(first, first + 2, value);
    // Both characters have to be consumed, so "5:" is refused although from_chars reads a 5 from
    // it.
    if (ec != std::errc() || end != first + 2)
        throw std::invalid_argument("not a time hh:mm:ss");
    return value;
}

std::string cut(std::string_view text, size_t length) {
    return std::string(text.substr(0, length));
}

// The time of day in whole seconds: the date part and the milliseconds dropped.
int secondsOfDay(platform::TDateTime t) {
    const platform::DateTimeParts p = platform::decodeDateTime(t);
    return p.hour * 3600 + p.minute * 60 + p.second;
}

// A TDateTime keeps the time of day in its fraction, so rounding down leaves the bare date for
// lookups.
platform::TDateTime dayOf(platform::TDateTime t) {
    return std::floor(t);
}

// Validation and adding both find the entry through this function, so they judge and change the
// same one. A trimmed type of exactly "DATE" searches by date; every other type searches by day
// name. Null means the queue has no such entry yet.
TQDXOutOfHour* entryOfBreak(const TQDXQueueDetails& queue, const TBreakHoursTemplateItem& item) {
    if (platform::trim(item.BreakType) == "DATE")
        return FindOutOfHourByDate(queue, dayOf(item.BreakDate));
    return queue.BreakHours->FindByDay(platform::trim(item.DayDesc));
}

// Each skill holds plain pointers to links that the agent's list owns. They have to be taken out
// of the skills before Clear destroys the links, or the skills would keep dangling pointers.
void removeSkillLinks(TQDXAgentDetails& agent) {
    for (const auto& link : agent.Skills)
        if (link->Skill) {
            auto& links = link->Skill->AgentSkills;
            links.erase(std::remove(links.begin(), links.end(), link.get()), links.end());
        }
    agent.Skills.Clear();
}

// An agent has one link per skill here: when the skill is already linked its level is overwritten,
// so applying an item twice adds nothing. An item whose skill is not in the list is skipped.
void applySkillItem(const TQDXSkillList& skills, TQDXAgentDetails& agent, const TSkillTemplateItem& item) {
    try {
        for (const auto& link : agent.Skills)
            if (link->Skill && link->Skill->SkillRef == item.SkillRef) {
                link->SkillLevel = item.SkillLevel;
                return;
            }
        TQDXSkillDetails* skill = skills.FindByRef(item.SkillRef);
        if (!skill)
            return;
        auto link = std::make_unique<TQDXAgentSkill>();
        link->Agent = &agent;
        link->Skill = skill;
        link->SkillLevel = item.SkillLevel;
        // The agent's list takes ownership and returns the plain pointer that the skill then keeps
        // for the reverse direction.
        skill->AgentSkills.push_back(agent.Skills.Add(std::move(link)));
    } catch (const std::exception&) {
        // The agent keeps the links it had.
    }
}

void applySkillTemplate(const TQDXSkillList& skills, const platform::ui::ReportView& agents,
                        const TSkillTemplate* skillTemplate, bool append) {
    assertMainThread();
    try {
        if (!skillTemplate || agents.selectedRow() < 0)
            return;
        for (int row : agents.selectedRows()) {
            auto* agent = static_cast<TQDXAgentDetails*>(agents.rowObject(row));
            if (!agent)
                continue;
            // Replacing clears the links before the items are read, so a template without usable
            // items leaves the agent with no skills.
            if (!append)
                removeSkillLinks(*agent);
            for (int i = 0; i < skillTemplate->Items.Count(); ++i) {
                const TSkillTemplateItem* item = skillTemplate->Items.Items(i);
                if (item && !platform::trim(item->TemplateRef).empty())
                    applySkillItem(skills, *agent, *item);
            }
        }
    } catch (const std::exception& e) {
        LogException("ApplyBHTemplateBreaks", e.what());
    }
}

} // namespace

// Each box gets what the larger units leave over, and the odd milliseconds are dropped. For
// 5025678 ms: 1 hour, 83 - 60 = 23 minutes, 5025 - 4980 = 45 seconds.
void SetUpDownsFromMilliseconds(QSpinBox* hours, QSpinBox* minutes, QSpinBox* seconds, int32_t ms) {
    assertMainThread();
    setPosition(hours, ms / 3600000);
    setPosition(minutes, ms / 60000 - (ms / 3600000) * 60);
    setPosition(seconds, ms / 1000 - (ms / 60000) * 60);
}

// Reads back whole seconds, so 1:23:45 gives 5025000 and not the 5025678 that may have been set.
int32_t GetMillisecondsFromUpDowns(const QSpinBox* hours, const QSpinBox* minutes, const QSpinBox* seconds) {
    assertMainThread();
    return static_cast<int32_t>(position(minutes) * 60000 + position(hours) * 3600000 +
                                position(seconds) * 1000);
}

void SetUpDownsFromSeconds(QSpinBox* hours, QSpinBox* minutes, QSpinBox* seconds, int32_t s) {
    assertMainThread();
    const int32_t h = s / 3600;
    setPosition(hours, h);
    setPosition(minutes, s / 60 - h * 60);
    setPosition(seconds, s % 60);
}

int32_t GetSecondsFromUpDowns(const QSpinBox* hours, const QSpinBox* minutes, const QSpinBox* seconds) {
    assertMainThread();
    return static_cast<int32_t>(position(seconds) + position(hours) * 3600 + position(minutes) * 60);
}

// Unlike the other setters this one needs three non-null controls. Text after the eighth character
// is ignored.
void SetUpDownsFromHHMMSS(QSpinBox* hours, QSpinBox* minutes, QSpinBox* seconds, std::string_view text) {
    assertMainThread();
    // The length is tested first because the two index reads after it rely on it.
    if (text.size() < 8 || text[2] != ':' || text[5] != ':')
        throw std::invalid_argument("not a time hh:mm:ss");
    // All three parts are parsed before a control is touched, so a bad part throws and leaves the
    // boxes as they were.
    const int h = twoDigits(text, 0), m = twoDigits(text, 3), s = twoDigits(text, 6);
    hours->setValue(h);
    minutes->setValue(m);
    seconds->setValue(s);
}

// Text that is empty, not wholly a number or too large for an int falls back to the minimum. With
// a range of 0 to 59, "75" becomes 59 while "12x" becomes 0. The changed flag is set whatever the
// outcome.
void ClampMaskEditToUpDown(const QLineEdit& edit, QSpinBox& upDown, bool& changed) {
    assertMainThread();
    changed = true;
    const std::string text(platform::trim(platform::ui::fromQt(edit.text())));
    int value = upDown.minimum();
    int parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size())
        value = parsed;
    upDown.setValue(std::clamp(value, upDown.minimum(), upDown.maximum()));
}

// The number counts from one, and zero also means the first row: 0 and 1 both select row 0, 3
// selects row 2. A number past the end leaves the selection alone.
void SelectListViewItem(platform::ui::ReportView& list, int n) {
    assertMainThread();
    if (list.rowCount() == 0)
        return;
    const int row = n == 0 ? 0 : n - 1;
    if (row >= 0 && row < list.rowCount())
        list.setSelectedRow(row);
}

// Failure is reported through the text itself, so callers must compare the result with
// kUniqueFailed before using it.
void GetUniqueReference(int kind, TQDXSQLMaster& master, std::string& reference) {
    reference = kUniqueFailed;
    try {
        // Starting as failed means that a call which never sets the flag is not taken for a
        // success.
        bool failed = true;
        std::string allocated;
        master.GetUniqueNumber(kind, failed, allocated);
        if (!failed)
            reference = allocated;
    } catch (const std::exception&) {
        reference = kUniqueFailed;
    }
}

// The order matches the numbers of ReturnDayType, so a combo index equals the day number.
void FillDayComboBox(QComboBox& combo) {
    assertMainThread();
    combo.clear();
    for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
        combo.addItem(day);
}

// Case is ignored but surrounding blanks are not, so callers trim first. An unknown name gives 0,
// the same as Sunday, and the result alone cannot tell them apart.
int ReturnDayType(std::string_view day) {
    try {
        static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
        for (int i = 0; i < 7; ++i)
            if (platform::equalsIgnoreCase(day, days[i]))
                return i;
    } catch (const std::exception& e) {
        LogException("ReturnDayType", e.what());
    }
    return 0;
}

// The checks stop at the first failure, which shows its message and moves the focus to the combo
// box. An exception also refuses the destination, but without a message.
bool ValidateBreakForwardDestination(QComboBox& combo, const TDestinationGraph& graph,
                                     const TRegistryFields& registry) {
    assertMainThread();
    try {
        const std::string text = platform::ui::fromQt(combo.currentText());
        const auto refuse = [&](const char* message) {
            Inform(message);
            editing::FocusIfPossible(&combo);
            return false;
        };
        if (platform::trim(text).empty() || text == "None")
            return refuse("A device must be entered.");
        // The character check applies just when devices are configured as numbers; other
        // configurations may use names.
        if (registry.DeviceConfiguration == "Device Numbers" && ContainsInvalidPhoneChars(text))
            return refuse("Overflow destination device number must not contain non numeric characters.\n\r"
                          "Please enter a valid number");
        if (IsHuntGroupHeadNumber(text, graph))
            return refuse("Queue overflow destination cannot be hunt group header.\n\r"
                          "Please enter a different device number.");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The date is looked up among the breaks inside each "DATE" entry, not on the entry itself. The
// first match is returned and stays owned by the queue; an exception reads as no match.
TQDXOutOfHour* FindOutOfHourByDate(const TQDXQueueDetails& queue, platform::TDateTime date) {
    try {
        for (const auto& entry : *queue.BreakHours)
            if (entry->EntryType == "DATE" && entry->Details.FindByDate(date))
                return entry.get();
    } catch (const std::exception&) {
    }
    return nullptr;
}

void ApplyBHTemplateBreaks(TQDXSQLMaster& master, const platform::ui::ReportView& queues,
                           const TBreakHoursTemplate* breakTemplate, bool append) {
    assertMainThread();
    if (!breakTemplate || queues.selectedRow() < 0)
        return;
    // Shared by all selected queues, so the missing destination is reported once per run instead
    // of once for each queue and item.
    bool toldNoDestination = false;
    for (int row : queues.selectedRows())
        if (auto* queue = static_cast<TQDXQueueDetails*>(queues.rowObject(row)))
            ApplyBHTemplateBreaksToQueue(master, *queue, breakTemplate, append, toldNoDestination);
}

void ApplyBHTemplateBreaksToQueue(TQDXSQLMaster& master, TQDXQueueDetails& queue,
                                  const TBreakHoursTemplate* breakTemplate, bool append,
                                  bool& toldNoDestination) {
    assertMainThread();
    try {
        if (!breakTemplate)
            return;
        // Clearing first means that later overlap checks see just the breaks added from this
        // template.
        if (!append)
            queue.BreakHours->Clear();
        for (int i = 0; i < breakTemplate->Items.Count(); ++i) {
            const TBreakHoursTemplateItem* item = breakTemplate->Items.Items(i);
            if (!item)
                continue;
            const std::string_view destination = platform::trim(item->Destination);
            if (destination.empty()) {
                if (!toldNoDestination)
                    Inform("A break could not be applied because\n\rqueue forward destination has not been "
                           "specified.");
                toldNoDestination = true;
                continue;
            }
            // This depends on the queue and not on the template alone, so the message names the
            // queue and is shown for each one concerned.
            if (destination == platform::trim(queue.QueueRef)) {
                Inform("Queue: '" + queue.QueueName +
                       "'\n\r\n\rA break could not be applied because\n\r"
                       "queue forward destination cannot be set to same queue.");
                continue;
            }
            // The result is not used: a refused item is passed over and the next ones are still
            // tried.
            ApplyQueueBreak(master, queue, *item);
        }
    } catch (const std::exception& e) {
        LogException("ApplyBHTemplateBreaks", e.what());
    }
}

// Returns true once the break is in the queue. Validation comes before the references are
// requested, so a refused break uses up no number.
bool ApplyQueueBreak(TQDXSQLMaster& master, TQDXQueueDetails& queue, const TBreakHoursTemplateItem& item) {
    assertMainThread();
    try {
        TQDXOutOfHour* entry = entryOfBreak(queue, item);
        if (!ValidateQueueBreak(queue, item))
            return false;
        // A failed allocation gives no entry or break: several would share one reference.
        std::unique_ptr<TQDXOutOfHour> created;
        if (!entry) {
            std::string ref;
            GetUniqueReference(kBreakEntryKind, master, ref);
            if (ref == kUniqueFailed)
                return false;
            created = std::make_unique<TQDXOutOfHour>();
            created->BHRef = cut(ref, 9);
            created->QueueRef = std::string(platform::trim(queue.QueueRef));
            if (platform::trim(item.BreakType) == "DATE") {
                created->EntryType = "DATE";
                created->DayType = 0;
            } else {
                // The day's number from the same trimmed name the entry keeps, so that a padded
                // name does not make the entry a Sunday.
                created->DayDesc = cut(platform::trim(item.DayDesc), 40);
                created->DayType = ReturnDayType(created->DayDesc);
                created->EntryType = "DAY";
            }
        }
        std::string breakRef;
        // The break's reference is obtained before a new entry joins the queue, so a failure here
        // leaves no entry without breaks behind.
        GetUniqueReference(kBreakKind, master, breakRef);
        if (breakRef == kUniqueFailed)
            return false;
        // Ownership passes to the queue's list, and from here on the returned pointer is used for
        // new and existing entries alike.
        if (created)
            entry = queue.BreakHours->Add(std::move(created));
        entry->DateTime = platform::nowDateTime();
        auto details = std::make_unique<TQDXOutOfHourDetails>();
        details->BHIRef = cut(breakRef, 9);
        // Ties the break to its entry, whether that entry was just created or found.
        details->BHRef = std::string(platform::trim(entry->BHRef));
        details->ReasonRef = std::string(platform::trim(item.ReasonRef));
        details->BreakDate = item.BreakDate;
        details->FromTime = item.FromTime;
        details->ToTime = item.ToTime;
        details->Destination = cut(platform::trim(item.Destination), 40);
        details->DestinationType = cut(platform::trim(item.DestType), 5);
        entry->Details.Add(std::move(details));
        return true;
    } catch (const std::exception& e) {
        LogException("ApplyQueueBreak", e.what());
        return false;
    }
}

bool ValidateQueueBreak(const TQDXQueueDetails& queue, const TBreakHoursTemplateItem& item) {
    try {
        const int from = secondsOfDay(item.FromTime), to = secondsOfDay(item.ToTime);
        // A break must end later than it starts on the same day: 22:00 to 02:00 compares 79200
        // with 7200 and is refused. Times within the same second count as equal.
        if (from >= to)
            return false;
        // The entry ApplyQueueBreak adds to, found by the trimmed day: a padded name would find
        // none and let an overlapping break through.
        const TQDXOutOfHour* entry = entryOfBreak(queue, item);
        if (!entry)
            return true;
        for (const auto& existing : entry->Details) {
            const int d = secondsOfDay(existing->FromTime), f = secondsOfDay(existing->ToTime);
            // The three tests catch a new start inside an existing break, a new end inside it, and
            // a new break that encloses it. Borders count as overlap: after 12:00 to 13:00, a
            // break from 13:00 is refused and one from 13:00:01 passes.
            if ((d <= from && from <= f) || (d <= to && to <= f) || (from <= d && to >= f))
                return false;
        }
        return true;
    } catch (const std::exception& e) {
        LogException("ValidateQueueBreak", e.what());
        return false;
    }
}

// This and the web variant differ just in the graph type; both hand over its skill list, so the
// rules are the same.
void ApplySkillTemplateQdx(TQDXStaticDetails& graph, const platform::ui::ReportView& agents,
                           const TSkillTemplate* skillTemplate, bool append) {
    applySkillTemplate(graph.Skills, agents, skillTemplate, append);
}

void ApplySkillTemplateWeb(TWebStaticDetails& graph, const platform::ui::ReportView& agents,
                           const TSkillTemplate* skillTemplate, bool append) {
    applySkillTemplate(graph.Skills, agents, skillTemplate, append);
}

// Adds or updates a single link and never clears the others. The test for a blank TemplateRef
// belongs to the template loop and is not made here.
void ApplySkillTemplateItemQdx(TQDXStaticDetails& graph, TQDXAgentDetails& agent,
                               const TSkillTemplateItem& item) {
    applySkillItem(graph.Skills, agent, item);
}

void ApplySkillTemplateItemWeb(TWebStaticDetails& graph, TQDXAgentDetails& agent,
                               const TSkillTemplateItem& item) {
    applySkillItem(graph.Skills, agent, item);
}

} // namespace admin
