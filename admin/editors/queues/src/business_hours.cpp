/*
 * Holds the editing state for the break hours of queues and for reusable templates of such breaks,
 * and writes accepted edits to the in-memory lists. Selecting a row copies a stored break into a
 * field set; an update validates that set, writes it back, reports the modification and rebuilds
 * the sorted rows. Queue breaks and template breaks have their own current pointer, flags and
 * field set, but share the destination and clash checks. Rows keep raw pointers into the stored
 * lists, so after a removal the rows must be refilled before they are used. Applying a template
 * adds its breaks to the selected queues and reloads the queue shown.
 */
#include "admin/queues/business_hours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/master/graph_routines.h"
#include "admin/master/sql_master.h"
#include "admin/queues/acd_editor.h"
#include "admin/sql/sql_layer.h"
#include "platform/text.h"

namespace admin {

namespace {

// The index is the day number used by dayOfWeek and DayType. The names are also stored in DayDesc
// and compared exactly, so a changed spelling would stop matching stored breaks.
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

std::string bhTrim(std::string_view text) {
    return std::string(platform::trim(text));
}

// Trims and then raises ASCII letters only. Other bytes stay as they are, so names that differ in
// the case of an accented letter count as different.
std::string bhUpper(std::string_view text) {
    std::string out(platform::trim(text));
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Without a message service the text is dropped, and callers still carry on with their refusal.
void bhInform(const std::string& text) {
    if (AdminMessages* m = adminMessages())
        m->Information(text);
}

ModalAnswer bhAsk(const std::string& text) {
    return ConfirmYesNo(text);
}

// Whole seconds since midnight, with the date part ignored: 09:30:15 gives 9 * 3600 + 30 * 60 + 15
// = 34215. The validation and clash checks work on these integers, not on fractions of a day.
int secondsOf(platform::TDateTime t) {
    const platform::DateTimeParts p = platform::decodeDateTime(t);
    return p.hour * 3600 + p.minute * 60 + p.second;
}

// A time is stored as a fraction of a day, so 43200 seconds become 0.5.
platform::TDateTime timeOf(int seconds) {
    return seconds / 86400.0;
}

// Dropping the time of day lets today's date compare equal to a stored whole date, so a break for
// today is not taken as past.
platform::TDateTime bhToday() {
    return std::floor(platform::nowDateTime());
}

// 0 Sunday ... 6 Saturday; day 0 of the date counts was a Saturday.
int dayOfWeek(platform::TDateTime t) {
    // Day 0 gives (0 + 13) % 7 = 6, Saturday, and day 1 gives 14 % 7 = 0, Sunday. Adding 13 keeps
    // the sum positive for dates before day 0, where % is negative: day -1 gives 12 % 7 = 5,
    // Friday.
    return static_cast<int>((static_cast<int64_t>(std::floor(t)) % 7 + 13) % 7);
}

// A number outside 0 to 6 gives an empty name instead of reading past the table.
std::string dayName(int day) {
    return day >= 0 && day < 7 ? kDayNames[day] : std::string();
}

std::string timeText(platform::TDateTime t) {
    const int s = secondsOf(t);
    char out[16];
    // For 34215 seconds the parts are 9, 570 % 60 = 30 and 15, written as 09:30:15.
    std::snprintf(out, sizeof out, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return out;
}

// The short date format the data layer reads breaks with.
std::string dateText(platform::TDateTime t) {
    const platform::DateTimeParts p = platform::decodeDateTime(std::floor(t));
    char out[16];
    // Day first, with leading zeros: 5 March 2024 becomes 05/03/2024.
    std::snprintf(out, sizeof out, "%02d/%02d/%04d", p.day, p.month, p.year);
    return out;
}

// Counts bytes, not characters. Text already short enough comes back whole.
std::string bhCut(std::string_view text, size_t length) {
    return std::string(text.substr(0, length));
}

// The combos use the word None for no choice, so it counts as blank. The comparison is
// case-sensitive.
bool noneOrEmpty(std::string_view text) {
    const std::string_view t = platform::trim(text);
    return t.empty() || t == "None";
}

// Breaks clash when they share any second, ends included (docs/admin.md "Break hours").
bool clash(int from, int to, int otherFrom, int otherTo) {
    // 09:00-10:00 and 10:00-11:00 clash because both hold the second 10:00:00. The later break can
    // start at 10:00:01 at the earliest.
    return from <= otherTo && to >= otherFrom;
}

// Sort keys and cell texts for one list row. The key is a day number or a whole date, from is the
// start in seconds, and object is the stored break, which the row does not own.
struct SortedRow {
    int64_t key;
    int from;
    std::vector<std::string> cells;
    void* object;
};

// Rows by day (or date), then by start.
void fillRows(TEditorRows& rows, std::vector<SortedRow> sorted) {
    // A stable sort keeps breaks with the same day and start in their stored order, so rows do not
    // swap places between refills.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SortedRow& a, const SortedRow& b) {
        return a.key != b.key ? a.key < b.key : a.from < b.from;
    });
    rows.Clear();
    for (SortedRow& r : sorted)
        rows.Add(std::move(r.cells), r.object);
}

} // namespace

TBusinessHoursVariant WebBusinessHoursVariant() {
    TBusinessHoursVariant v;
    v.DestinationTypes = {"None", "Web Queue", "Device"};
    v.SortQueues = v.SortQueueReasons = false;
    // Turns round the INTRQ test in validateDefaultDestination: here a default that names an INTRQ
    // queue leads to a question, and one that names another type of queue is refused.
    v.DefaultQueueRuleReversed = true;
    v.TemplateReasonFirst = true;
    v.TemplateDateDescIsDayName = true;
    v.BreakLogPrefix = "UpdateDataObject() -> Webplexa : TQDXOutOfHourDetails : Break_Date";
    v.ReasonLogPrefix = "UpdateDataObject() -> Webplexa : ReasonCodeDetails : ReasonCodeUNiqueRef=";
    v.NewTemplateLogPrefix = "UpdateBHTemplateDetails() -> Webplexa BHTemplateName=";
    v.TemplateNewCaption = "&New";
    v.TemplateBreakNewCaption = "N&ew";
    v.TemplateBreakUpdateCaption = "U&pdate";
    v.NewBreakDestinationEmpty = true;
    v.UpdateDisabledWithBreak = true;
    v.AssignmentEnablingOnClick = false;
    v.AnyKeyShowsBreak = true;
    return v;
}

// Settings not assigned here keep the defaults of TBusinessHoursVariant, so a changed default
// there also changes this variant.
TBusinessHoursVariant ConsoleBusinessHoursVariant() {
    TBusinessHoursVariant v;
    v.TemplateReasonFirst = true;
    v.TemplateDateDescIsDayName = true;
    v.TemplateBreakDateKeepsTime = true;
    v.ShownTemplateBreakClickIgnored = true;
    v.TemplateRadioFocuses = true;
    // SelectQueue then changes queue without a question, and pending break edits are dropped by
    // the load.
    v.QueueChangeAsks = false;
    v.AbandonedBreakLoadsFirstQueue = true;
    v.BreakLogPrefix = "UpdateDataObject() -> TQDXOutOfHourDetails : Console : Break_Date";
    v.ReasonLogPrefix = "UpdateDataObject() -> Console : ReasonCodeDetails : ReasonCodeUNiqueRef=";
    v.TemplateBreakNewCaption = "N&ew";
    v.TemplateBreakUpdateCaption = "U&pdate";
    v.UpdateDisabledWithBreak = true;
    v.AssignmentEnablingOnClick = false;
    v.AssignmentAlwaysEnabled = true;
    v.AnyKeyShowsBreak = true;
    return v;
}

// The setup has to be in place before the fields are reset, because resetFields takes the first
// reason from s_.Reasons.
TBusinessHours::TBusinessHours(TBusinessHoursSetup setup) : s_(std::move(setup)) {
    resetFields(Fields, false);
    resetFields(TemplateBreakFields, true);
}

// Starts over with other lists. The pointers and rows refer to objects of the previous setup, so
// they are cleared here. Nothing is shown until LoadQueueBreaks and FillTemplatesPage run.
void TBusinessHours::SetUp(TBusinessHoursSetup setup) {
    s_ = std::move(setup);
    queue_ = nullptr;
    current_ = nullptr;
    template_ = nullptr;
    templateBreak_ = nullptr;
    AssignmentTemplate = nullptr;
    breakIsNew_ = breakChanged_ = templateIsNew_ = templateChanged_ = false;
    templateBreakIsNew_ = templateBreakChanged_ = false;
    for (TEditorRows* rows :
         {&dayRows_, &dateRows_, &templateRows_, &templateDayRows_, &templateDateRows_, &assignmentRows_})
        rows->Clear();
    AssignmentSelected.clear();
    resetFields(Fields, false);
    resetFields(TemplateBreakFields, true);
}

// Returns a ModalAnswer as an int, and Yes when nothing is pending. The questions come in turn: a
// Yes to the first drops the name edit at once, even if the second is then answered No.
int TBusinessHours::ConfirmTemplateChanges() {
    if (templateIsNew_ || templateChanged_) {
        if (bhAsk("Break hours template details have changed.\n\rDo you want to abandon changes?") !=
            ModalAnswer::Yes)
            return static_cast<int>(ModalAnswer::No);
        templateIsNew_ = templateChanged_ = false;
        // The stored name comes back. A template that was still new has no template_, so its name
        // becomes blank.
        TemplateName = template_ != nullptr ? bhTrim(template_->Description) : std::string();
    }
    if (templateBreakIsNew_ || templateBreakChanged_) {
        if (bhAsk("Break hours template configuration have changed.\n\rDo you want to abandon changes?") !=
            ModalAnswer::Yes)
            return static_cast<int>(ModalAnswer::No);
        // Showing the current break again reloads its stored values and clears both flags. For a
        // new break the pointer is null and the fields fall back to their defaults.
        showTemplateBreak(templateBreak_);
    }
    return static_cast<int>(ModalAnswer::Yes);
}

// The host decides whether to ask; without a callback the answer counts as yes. Only the changed
// flag is cleared here, so the caller has to load other fields after it.
bool TBusinessHours::confirm() {
    if (s_.ConfirmAbandonChanges && s_.ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    setBreakChanged(false);
    return true;
}

void TBusinessHours::modified() {
    if (s_.SetModified)
        s_.SetModified();
}

// The host is told on each call, even when the value stays the same. Setting breakChanged_
// directly would leave the host with an old state.
void TBusinessHours::setBreakChanged(bool on) {
    breakChanged_ = on;
    if (s_.SetBreakChanged)
        s_.SetBreakChanged(on);
}

void TBusinessHours::focus(const std::string& control) {
    if (view_ != nullptr)
        view_->FocusBreakControl(control);
}

// Gives the message first and then moves the focus to the field at fault. The result is false so
// that a check can refuse in a single return statement.
bool TBusinessHours::refuse(const std::string& text, const std::string& control) {
    bhInform(text);
    focus(control);
    return false;
}

// Failure has one form: no master and an empty reference both come back as kUniqueFailed. Callers
// must compare with it before they store the result.
std::string TBusinessHours::newRef(int kind) {
    std::string ref;
    if (s_.Master == nullptr)
        return std::string(kUniqueFailed);
    GetUniqueReference(kind, *s_.Master, ref);
    return ref.empty() ? std::string(kUniqueFailed) : ref;
}

// ---- Queue breaks ----

std::vector<TQDXQueueDetails*> TBusinessHours::OfferedQueues() const {
    return queuesOfTypes(s_.Variant.SortQueues);
}

// Picks the queues whose trimmed type is among the setup's types. Unsorted, they keep the order of
// the queue list, which stays their owner.
std::vector<TQDXQueueDetails*> TBusinessHours::queuesOfTypes(bool sorted) const {
    std::vector<TQDXQueueDetails*> out;
    if (s_.Queues != nullptr)
        for (const auto& q : *s_.Queues)
            if (std::find(s_.QueueTypes.begin(), s_.QueueTypes.end(), bhTrim(q->QueueType)) !=
                s_.QueueTypes.end())
                out.push_back(q.get());
    if (sorted)
        std::stable_sort(out.begin(), out.end(), [](const TQDXQueueDetails* a, const TQDXQueueDetails* b) {
            return a->QueueName < b->QueueName;
        });
    return out;
}

// Offers the reasons whose Permanent mark is N. Template breaks get them sorted by description,
// while queue breaks do so only if the variant asks for it.
std::vector<const TQDXReasonCodeDetails*> TBusinessHours::OfferedReasons(bool templateBreak) const {
    std::vector<const TQDXReasonCodeDetails*> out;
    if (s_.Reasons != nullptr)
        for (int i = 0; i < s_.Reasons->Count(); ++i)
            if (const TQDXReasonCodeDetails* r = s_.Reasons->Items(i); r && bhTrim(r->Permanent) == "N")
                out.push_back(r);
    if (templateBreak || s_.Variant.SortQueueReasons)
        std::stable_sort(out.begin(), out.end(),
                         [](const TQDXReasonCodeDetails* a, const TQDXReasonCodeDetails* b) {
                             return a->Description < b->Description;
                         });
    return out;
}

// Defaults for a break with no stored values: today, today's weekday and the first offered reason.
// With no reasons on offer the pointer is null, and validation then refuses the break.
void TBusinessHours::resetFields(TBreakFields& f, bool templateBreak) {
    f = TBreakFields{};
    f.Date = bhToday();
    f.Day = dayOfWeek(f.Date);
    const std::vector<const TQDXReasonCodeDetails*> reasons = OfferedReasons(templateBreak);
    f.Reason = reasons.empty() ? nullptr : reasons.front();
}

// A null queue selects the first one offered. The first day break is shown if there is one,
// otherwise the first date break, otherwise the default fields stay.
void TBusinessHours::LoadQueueBreaks(TQDXQueueDetails* queue) {
    assertMainThread();
    const std::vector<TQDXQueueDetails*> queues = OfferedQueues();
    queue_ = queue != nullptr ? queue : (queues.empty() ? nullptr : queues.front());
    current_ = nullptr;
    breakIsNew_ = false;
    resetFields(Fields, false);
    fillBreakRows();
    if (dayRows_.Count() > 0)
        showBreak(static_cast<TQDXOutOfHourDetails*>(dayRows_.Object(0)));
    else if (dateRows_.Count() > 0)
        showBreak(static_cast<TQDXOutOfHourDetails*>(dateRows_.Object(0)));
    // Needed for a queue without breaks, where showBreak was not called and has not cleared the
    // flag.
    setBreakChanged(false);
    fillAssignment();
}

bool TBusinessHours::SelectQueue(TQDXQueueDetails* queue) {
    // Without the question the pending edits go with the queue shown (the load clears them).
    if (s_.Variant.QueueChangeAsks && !confirm())
        return false;
    LoadQueueBreaks(queue);
    return true;
}

// Flattens two levels into two lists: a queue has entries for a day or a date, and each entry
// holds its breaks. The entry's type decides the list, and anything other than DATE counts as a
// day.
void TBusinessHours::fillBreakRows() {
    std::vector<SortedRow> days, dates;
    if (queue_ != nullptr)
        for (const auto& entry : *queue_->BreakHours)
            for (const auto& b : entry->Details) {
                // An unknown reason reference gives an empty cell, so the break still appears in
                // the list.
                const TQDXReasonCodeDetails* reason =
                    s_.Reasons ? s_.Reasons->FindByKey(bhTrim(b->ReasonRef)) : nullptr;
                const std::string reasonText = reason ? reason->Description : std::string();
                if (entry->EntryType == "DATE")
                    dates.push_back(
                        {static_cast<int64_t>(std::floor(b->BreakDate)),
                         secondsOf(b->FromTime),
                         {dateText(b->BreakDate), timeText(b->FromTime), timeText(b->ToTime), reasonText},
                         b.get()});
                else
                    days.push_back({ReturnDayType(entry->DayDesc),
                                    secondsOf(b->FromTime),
                                    {entry->DayDesc, timeText(b->FromTime), timeText(b->ToTime), reasonText},
                                    b.get()});
            }
    fillRows(dayRows_, std::move(days));
    fillRows(dateRows_, std::move(dates));
}

void TBusinessHours::showBreak(TQDXOutOfHourDetails* item) {
    current_ = item;
    breakIsNew_ = false;
    if (item == nullptr || queue_ == nullptr) {
        resetFields(Fields, false);
        setBreakChanged(false);
        return;
    }
    TBreakFields f = Fields;
    // The day and the mode are properties of the entry, not of the break, so the entry has to be
    // found through BHRef.
    const TQDXOutOfHour* entry = FindOutOfHourByRef(*queue_->BreakHours, item->BHRef);
    f.Date = item->BreakDate;
    if (entry != nullptr) {
        f.Day = entry->DayType;
        f.DateMode = entry->EntryType != "DAY";
    }
    const TQDXReasonCodeDetails* reason =
        s_.Reasons ? s_.Reasons->FindByKey(bhTrim(item->ReasonRef)) : nullptr;
    if (reason != nullptr) {
        const std::vector<const TQDXReasonCodeDetails*> offered = OfferedReasons();
        // A reason that is no longer offered becomes null, so the next update asks the user to
        // pick one from the list.
        f.Reason = std::find(offered.begin(), offered.end(), reason) != offered.end() ? reason : nullptr;
    }
    f.From = secondsOf(item->FromTime);
    f.To = secondsOf(item->ToTime);
    f.DestType = DestinationCodeToType(s_.Graph, item->DestinationType, item->Destination);
    f.Destination = ResolveDestinationName(s_.Graph, item->DestinationType, item->Destination);
    Fields = f;
    setBreakChanged(false);
}

// The row is checked against its own list first, so a click that selects nothing asks no question.
// A refused question leaves the current break and its edits in place.
bool TBusinessHours::SelectBreakRow(bool dayList, int row) {
    TEditorRows& rows = dayList ? dayRows_ : dateRows_;
    if (row < 0 || row >= rows.Count())
        return false;
    if (!confirm())
        return false;
    showBreak(static_cast<TQDXOutOfHourDetails*>(rows.Object(row)));
    return true;
}

void TBusinessHours::BreakEdited() {
    setBreakChanged(true);
}

bool TBusinessHours::NewBreak() {
    if (breakChanged_ && !confirm())
        return false;
    current_ = nullptr;
    // Nothing is stored yet. The flag makes UpdateBreak take its branch for adding, since current_
    // is null.
    breakIsNew_ = true;
    resetFields(Fields, false);
    // A new break counts as changed from the start, so starting another one asks before it is
    // dropped.
    setBreakChanged(true);
    focus("BHDateDateTimePicker");
    return true;
}

// Applies when no forward type was chosen and the default would be saved instead. A default that
// names a queue is refused or put to the user according to its type, an RDEV default is put to the
// user, and other defaults raise no question. A chosen type other than None passes at once.
bool TBusinessHours::validateDefaultDestination(const TBreakFields& f, bool refuseOwnQueue) {
    if (!platform::trim(f.DestType).empty() && f.DestType != "None")
        return true;
    static constexpr const char* kBlankQuestion = "Leaving the Forward Destination information blank will "
                                                  "save the Default Break Hours Overflow Destination";
    const auto askBlank = [&] {
        AdminMessages* m = adminMessages();
        // Without a message service the blank destination counts as accepted. Any answer other
        // than Ok returns the user to the destination type.
        if (m != nullptr && m->InformOkCancel(kBlankQuestion) != ModalAnswer::Ok) {
            focus("BHDestTypeComboBox");
            return false;
        }
        return true;
    };
    const TQDXDefaultDetails* d = s_.Defaults;
    if (d == nullptr)
        return true;
    const TQDXQueueDetails* named =
        s_.Queues != nullptr ? s_.Queues->FindByRef(d->Default_BHDevice_Number) : nullptr;
    if (named != nullptr && !bhTrim(d->Default_BHDevice_Number).empty()) {
        // With the rule not reversed, an INTRQ default gives true != false and is refused, while
        // another queue type goes on to the question. Reversed, the two outcomes change places.
        if ((bhTrim(named->QueueType) == "INTRQ") != s_.Variant.DefaultQueueRuleReversed)
            return refuse(
                "Please select the Forward Destination information or change the Default Break Hours "
                "Overflow Destination.",
                "BHDestTypeComboBox");
        if (!askBlank())
            return false;
    } else if (bhTrim(d->Default_BHDevice_Type) == "RDEV" && !askBlank()) {
        return false;
    }
    // The default would send calls from this queue back to itself during the break. Template
    // checks pass false, because a template belongs to no queue.
    if (refuseOwnQueue && queue_ != nullptr && noneOrEmpty(f.Destination) &&
        bhTrim(d->Default_BHDevice_Number) == bhTrim(queue_->QueueRef))
        return refuse(
            "The Default Forward Destination cannot be same as the Queue itself. Please select another "
            "Forward Destination.",
            "BHDestTypeComboBox");
    return true;
}

// Runs after the default check and covers an explicit choice: a queue type needs a queue, and a
// device needs an entry that passes the number and hunt group tests. Other types pass.
bool TBusinessHours::validateDestination(const TBreakFields& f) {
    if (IsQueueDestinationType(f.DestType) && noneOrEmpty(f.Destination))
        return refuse("Queue overflow destination must be selected.", "BHDestComboBox");
    if (f.DestType == kDestDevice) {
        if (noneOrEmpty(f.Destination))
            return refuse("A device must be entered.", "BHDestComboBox");
        // With no registry the stricter rule applies, as if devices were set up by number.
        if ((s_.Registry == nullptr || s_.Registry->DeviceConfiguration == "Device Numbers") &&
            ContainsInvalidPhoneChars(f.Destination))
            return refuse("Overflow destination device number must not contain non numeric characters.\n\r"
                          "Please enter a valid number",
                          "BHDestComboBox");
        if (IsHuntGroupHeadNumber(f.Destination, s_.Graph))
            return refuse("Queue overflow destination cannot be hunt group header.\n\r"
                          "Please enter a different device number.",
                          "BHDestComboBox");
    }
    return true;
}

// Checks Fields before they are stored; both arguments are null for a new break. The first failure
// ends the check with one message, so the order of the tests decides which one the user sees.
bool TBusinessHours::validateBreak(TQDXOutOfHour* entry, TQDXOutOfHourDetails* item) {
    // A reference, not a copy: the refusals below put the stored day or date back into Fields.
    TBreakFields& f = Fields;
    if (f.Reason == nullptr)
        return refuse("Reason for break must be selected.\n\rPlease select a reason.", "BHReasonComboBox");
    if (!f.DateMode && (f.Day < 0 || f.Day > 6))
        return refuse("Please select a break day.", "BHDaysComboBox");
    // Equal times are refused too, so a break lasts at least one second. It cannot run past
    // midnight either: 22:00 to 06:00 compares 79200 with 21600 and fails.
    if (f.From >= f.To)
        return refuse("End time must be greater than start time.", "BHEndTimeDateTimePicker");
    if (entry != nullptr && item != nullptr) {
        // A stored break stays under the entry of its day or date, because the update changes it
        // in place and does not move it. Each mismatch restores the stored value before it
        // refuses.
        const bool dateEntry = entry->EntryType == "DATE";
        if (!f.DateMode && dateEntry) {
            f.DateMode = true;
            f.Date = item->BreakDate;
            return refuse(kBreakDateFixedMessage, "BHDateDateTimePicker");
        }
        if (!f.DateMode && f.Day != entry->DayType) {
            f.Day = entry->DayType;
            return refuse(kBreakDayFixedMessage, "BHDaysComboBox");
        }
        if (f.DateMode && !dateEntry) {
            f.DateMode = false;
            f.Day = entry->DayType;
            return refuse(kBreakDayFixedMessage, "BHDaysComboBox");
        }
        if (f.DateMode && std::floor(f.Date) != std::floor(item->BreakDate)) {
            f.Date = item->BreakDate;
            return refuse(kBreakDateFixedMessage, "BHDateDateTimePicker");
        }
    }
    if (queue_ != nullptr) {
        // Only breaks under the same weekday or the same date are compared. A Monday break and a
        // dated break that falls on a Monday do not clash here.
        const TQDXOutOfHour* slot = f.DateMode ? FindOutOfHourByDate(*queue_, std::floor(f.Date))
                                               : queue_->BreakHours->FindByDay(dayName(f.Day));
        if (slot != nullptr)
            for (const auto& b : slot->Details)
                if (b.get() != item && clash(f.From, f.To, secondsOf(b->FromTime), secondsOf(b->ToTime)))
                    return refuse(kBreakClashMessage, "BHSTimeDateTimePicker");
    }
    // Applies to new breaks only, so a stored break whose date has passed can still be edited.
    if (item == nullptr && f.DateMode && std::floor(f.Date) < bhToday())
        return refuse("A previous date cannot be selected.", "BHDateDateTimePicker");
    if (!validateDefaultDestination(f, true))
        return false;
    return validateDestination(f);
}

// Writes validated Fields into a stored or new break. It sets neither BHRef nor BHIRef; the caller
// links a new break to its entry first.
void TBusinessHours::copyFields(TQDXOutOfHourDetails& item) {
    const TBreakFields& f = Fields;
    item.FromTime = timeOf(f.From);
    item.ToTime = timeOf(f.To);
    item.BreakDate = std::floor(f.Date);
    item.DestinationType = DestinationTypeToCode(f.DestType);
    item.Destination = bhCut(ResolveDestinationRef(s_.Graph, f.DestType, f.Destination), 40);
    // Logged before the default is filled in below, so the log shows the destination the user
    // chose.
    if (s_.WriteLog)
        s_.WriteLog(s_.Variant.BreakLogPrefix + dateText(item.BreakDate) +
                    " FromTime=" + timeText(item.FromTime) + " ToTime=" + timeText(item.ToTime) +
                    " Destination_Type=" + f.DestType + " Destination=" + item.Destination + " Date/Time(" +
                    LogDateTime() + ")");
    // A break without a destination takes the default as it stands now.
    if (item.DestinationType == "RNONE" && s_.Defaults != nullptr) {
        // The values are copied, so a later change of the default does not reach breaks already
        // saved.
        item.DestinationType = s_.Defaults->Default_BHDevice_Type;
        item.Destination = s_.Defaults->Default_BHDevice_Number;
    }
    if (f.Reason != nullptr) {
        item.ReasonRef = bhTrim(f.Reason->UniqueRef);
        if (s_.WriteLog)
            s_.WriteLog(s_.Variant.ReasonLogPrefix + f.Reason->UniqueRef +
                        "\r Reason_Code=" + f.Reason->Code + " Date/Time(" + LogDateTime() + ")");
    }
}

// Stores the fields in the current break or in a new one, and returns false with the lists
// unchanged if there is nothing to save, a check fails or no reference can be had.
bool TBusinessHours::UpdateBreak() {
    assertMainThread();
    if (queue_ == nullptr)
        return false;
    if (current_ != nullptr && !breakIsNew_) {
        TQDXOutOfHour* entry = FindOutOfHourByRef(*queue_->BreakHours, current_->BHRef);
        if (entry == nullptr || !validateBreak(entry, current_))
            return false;
        copyFields(*current_);
        // The time stamp is kept on the entry, so a change to any of its breaks marks the whole
        // entry.
        entry->DateTime = platform::nowDateTime();
    } else if (breakIsNew_) {
        // An entry that already exists for this day or date is reused, so breaks for the same slot
        // stay together and the clash check finds them.
        TQDXOutOfHour* entry = Fields.DateMode ? FindOutOfHourByDate(*queue_, std::floor(Fields.Date))
                                               : queue_->BreakHours->FindByDay(dayName(Fields.Day));
        if (!validateBreak(nullptr, nullptr))
            return false;
        // Both references first: a failed one makes neither the entry nor the break.
        const std::string entryRef = entry != nullptr ? entry->BHRef : newRef(kEntryRefKind);
        // A failed first reference is passed on, so that no second one is requested in vain.
        const std::string breakRef = entryRef == kUniqueFailed ? entryRef : newRef(kBreakRefKind);
        if (entryRef == kUniqueFailed || breakRef == kUniqueFailed) {
            bhInform(kNoReferenceMessage);
            return false;
        }
        if (entry == nullptr) {
            auto made = std::make_unique<TQDXOutOfHour>();
            made->BHRef = bhCut(entryRef, 9);
            made->QueueRef = bhTrim(queue_->QueueRef);
            // A date entry gets no date of its own; the date is in the BreakDate of its breaks. A
            // day entry needs its name, by which FindByDay looks it up.
            if (Fields.DateMode) {
                made->EntryType = "DATE";
            } else {
                made->EntryType = "DAY";
                made->DayDesc = dayName(Fields.Day);
                made->DayType = Fields.Day;
            }
            entry = queue_->BreakHours->Add(std::move(made));
        }
        auto made = std::make_unique<TQDXOutOfHourDetails>();
        // This link is how showBreak, UpdateBreak and DeleteBreak get from a break to its entry.
        made->BHRef = entry->BHRef;
        made->BHIRef = bhCut(breakRef, 9);
        copyFields(*made);
        // The list takes ownership, and current_ keeps the pointer that Add returns, since made is
        // empty after the move.
        current_ = entry->Details.Add(std::move(made));
        entry->DateTime = platform::nowDateTime();
        breakIsNew_ = false;
    } else {
        return false;
    }
    modified();
    // The start time may have changed, so the rows are sorted again. Showing the break then
    // reloads Fields from what was stored, including a default destination, and clears the changed
    // flag.
    fillBreakRows();
    showBreak(current_);
    return true;
}

bool TBusinessHours::DeleteBreak() {
    assertMainThread();
    if (queue_ == nullptr || current_ == nullptr || breakIsNew_)
        return false;
    TQDXOutOfHourList& entries = *queue_->BreakHours;
    TQDXOutOfHour* entry = FindOutOfHourByRef(entries, current_->BHRef);
    if (entry == nullptr)
        return false;
    // Decided before anything is deleted, because the entry itself may be gone by the time the
    // next row is chosen.
    const bool dayList = entry->EntryType != "DATE";
    if (bhAsk(dayList ? "Are you sure you want to delete the selected Days?"
                      : "Are you sure you want to delete the selected Dates?") != ModalAnswer::Yes)
        return false;
    TEditorRows& rows = dayList ? dayRows_ : dateRows_;
    // Looked up while the break is still listed; after the refill its row could not be found.
    const int row = rows.RowOf(current_);
    for (int i = 0; i < entry->Details.Count(); ++i)
        if (entry->Details.Items(i) == current_)
            entry->Details.Delete(i);
    // An entry without breaks is removed as well, so the next break for that day or date makes a
    // new one.
    if (entry->Details.Count() == 0)
        for (int i = 0; i < entries.Count(); ++i)
            if (entries.Items(i) == entry)
                entries.Delete(i);
    current_ = nullptr;
    fillBreakRows();
    // Moves to the row above in the same list: after row 3 goes, row 2 is shown. After row 0 the
    // new row 0 is shown, and an empty list resets the fields.
    const int next = std::max(0, row - 1);
    showBreak(next < rows.Count() ? static_cast<TQDXOutOfHourDetails*>(rows.Object(next)) : nullptr);
    modified();
    return true;
}

// ---- Templates ----

void TBusinessHours::FillTemplatesPage() {
    assertMainThread();
    std::vector<TBreakHoursTemplate*> listed;
    // The built-in template is left out of the list, so it cannot be selected here for renaming or
    // deletion.
    if (s_.Templates != nullptr)
        for (int i = 0; i < s_.Templates->Count(); ++i)
            if (TBreakHoursTemplate* t = s_.Templates->Items(i);
                t && bhTrim(t->TemplateRef) != s_.BuiltInTemplate)
                listed.push_back(t);
    std::stable_sort(listed.begin(), listed.end(),
                     [](const TBreakHoursTemplate* a, const TBreakHoursTemplate* b) {
                         return bhTrim(a->Description) < bhTrim(b->Description);
                     });
    templateRows_.Clear();
    for (TBreakHoursTemplate* t : listed)
        templateRows_.Add({bhTrim(t->Description)}, t);
    // The template already shown is kept if it is still listed, so callers set template_ first and
    // then refill. Otherwise the first row is taken.
    TBreakHoursTemplate* shown =
        template_ != nullptr && templateRows_.RowOf(template_) >= 0 ? template_ : nullptr;
    if (shown == nullptr && templateRows_.Count() > 0)
        shown = static_cast<TBreakHoursTemplate*>(templateRows_.Object(0));
    template_ = shown;
    // A refill drops a pending new template or name edit, so questions about them have to be asked
    // before this is called.
    templateIsNew_ = templateChanged_ = false;
    TemplateName = shown != nullptr ? bhTrim(shown->Description) : std::string();
    fillTemplateBreakRows();
    showTemplateBreak(
        templateDayRows_.Count() > 0    ? static_cast<TBreakHoursTemplateItem*>(templateDayRows_.Object(0))
        : templateDateRows_.Count() > 0 ? static_cast<TBreakHoursTemplateItem*>(templateDateRows_.Object(0))
                                        : nullptr);
}

bool TBusinessHours::SelectTemplateRow(int row) {
    if (row < 0 || row >= templateRows_.Count())
        return false;
    if ((templateIsNew_ || templateChanged_) &&
        bhAsk("Break hours template details have changed.\n\rDo you want to abandon changes?") !=
            ModalAnswer::Yes)
        return false;
    // Set before the refill, which keeps a listed template_ and loads its name and breaks.
    template_ = static_cast<TBreakHoursTemplate*>(templateRows_.Object(row));
    FillTemplatesPage();
    return true;
}

// Nothing is stored until UpdateTemplate. With template_ null, the methods that add, update or
// delete a template's breaks return false until the template exists.
void TBusinessHours::NewTemplate() {
    templateIsNew_ = true;
    templateChanged_ = false;
    template_ = nullptr;
    templateBreak_ = nullptr;
    TemplateName.clear();
    templateDayRows_.Clear();
    templateDateRows_.Clear();
    focus("BHTemplateNameEdit");
}

bool TBusinessHours::validateTemplateName() {
    const std::string name = bhTrim(TemplateName);
    if (name.empty())
        return refuse("Please specify a Break Hours Template Name.", "BHTemplateNameEdit");
    if (ContainsForbiddenChars(name))
        return refuse(kTemplateInvalidMessage, "BHTemplateNameEdit");
    // A template may keep its own name with other case or spacing, such as "Summer" to "SUMMER".
    // Without this the search below could find the template itself and refuse.
    if (templateChanged_ && template_ != nullptr && bhUpper(template_->Description) == bhUpper(name))
        return true;
    if (s_.Templates != nullptr && s_.Templates->FindBreakTemplateByName(name) != nullptr)
        return refuse(kTemplateExistsMessage, "BHTemplateNameEdit");
    return true;
}

// Saves a new template or a changed name. It returns false if neither is pending, the name is
// refused or no reference can be had.
bool TBusinessHours::UpdateTemplate() {
    assertMainThread();
    if (s_.Templates == nullptr || !(templateIsNew_ || (templateChanged_ && template_ != nullptr)))
        return false;
    if (!validateTemplateName())
        return false;
    const std::string name = bhCut(bhTrim(TemplateName), 50);
    if (templateIsNew_) {
        const std::string ref = newRef(kTemplateRefKind);
        if (ref == kUniqueFailed) {
            bhInform(kNoReferenceMessage);
            return false;
        }
        auto made = std::make_unique<TBreakHoursTemplate>();
        made->TemplateRef = bhCut(ref, 9);
        made->Description = name;
        made->TemplateType = s_.TemplateType;
        made->DateTime = platform::nowDateTime();
        // The key is copied out first, because the order in which arguments are evaluated is not
        // fixed and made may already be moved from when its reference is read.
        const std::string key = made->TemplateRef;
        template_ = s_.Templates->Add(key, std::move(made));
        // Count already includes the template just added, so it becomes the default only if the
        // list was empty before.
        template_->IsDefault = s_.Templates->Count() == 1;
        if (s_.WriteLog && !s_.Variant.NewTemplateLogPrefix.empty())
            s_.WriteLog(s_.Variant.NewTemplateLogPrefix + TemplateName + " BHTemplateUniqueRef=" +
                        template_->TemplateRef + " Date/Time(" + LogDateTime() + ")");
    } else {
        template_->Description = name;
        template_->DateTime = platform::nowDateTime();
    }
    templateIsNew_ = templateChanged_ = false;
    modified();
    FillTemplatesPage();
    return true;
}

bool TBusinessHours::DeleteTemplate() {
    assertMainThread();
    if (s_.Templates == nullptr || template_ == nullptr)
        return false;
    if (bhAsk("Are you sure you want to delete the selected Break Hours Template?") != ModalAnswer::Yes)
        return false;
    const int i = s_.Templates->Find(template_->TemplateRef);
    if (i < 0)
        return false;
    // The queues keep the breaks the template gave them: they are their own copies.
    s_.Templates->Free(i);
    // Both pointers refer to the removed template or one of its breaks. They are cleared before
    // the refill, which tests template_ against the new rows.
    template_ = nullptr;
    templateBreak_ = nullptr;
    modified();
    FillTemplatesPage();
    return true;
}

bool TBusinessHours::SetAsDefault() {
    if (s_.Templates == nullptr || template_ == nullptr || template_->IsDefault)
        return false;
    // Every question first, so that a No leaves every flag as it was.
    std::vector<TBreakHoursTemplate*> defaults;
    for (int i = 0; i < s_.Templates->Count(); ++i)
        if (TBreakHoursTemplate* t = s_.Templates->Items(i); t && t->IsDefault) {
            // The question comes up once for each template now marked as default, and not at all
            // if there is none.
            if (bhAsk(kChangeDefaultQuestion) != ModalAnswer::Yes)
                return false;
            defaults.push_back(t);
        }
    for (TBreakHoursTemplate* t : defaults)
        t->IsDefault = false;
    template_->IsDefault = true;
    modified();
    return true;
}

bool TBusinessHours::CopyTemplate() {
    if (s_.Templates == nullptr || s_.Master == nullptr || template_ == nullptr)
        return false;
    std::unique_ptr<TBreakHoursTemplate> copy = CopyBreakHoursTemplate(*template_, *s_.Master, *s_.Templates);
    // No copy means that no reference could be had, and the list is left as it was.
    if (!copy) {
        bhInform(kNoReferenceMessage);
        return false;
    }
    const std::string key = copy->TemplateRef;
    s_.Templates->Add(key, std::move(copy));
    modified();
    // template_ still points to the original, so the copy appears in the list but the original
    // stays selected.
    FillTemplatesPage();
    return true;
}

// A template holds its breaks in one flat list, so the type is read from each break and not from
// an entry above it.
void TBusinessHours::fillTemplateBreakRows() {
    std::vector<SortedRow> days, dates;
    if (template_ != nullptr)
        for (int i = 0; i < template_->Items.Count(); ++i) {
            TBreakHoursTemplateItem* b = template_->Items.Items(i);
            const TQDXReasonCodeDetails* reason =
                s_.Reasons ? s_.Reasons->FindByKey(bhTrim(b->ReasonRef)) : nullptr;
            const std::string reasonText = reason ? reason->Description : std::string();
            if (bhTrim(b->BreakType) == "DATE")
                dates.push_back(
                    {static_cast<int64_t>(std::floor(b->BreakDate)),
                     secondsOf(b->FromTime),
                     {dateText(b->BreakDate), timeText(b->FromTime), timeText(b->ToTime), reasonText},
                     b});
            else
                days.push_back({ReturnDayType(bhTrim(b->DayDesc)),
                                secondsOf(b->FromTime),
                                {bhTrim(b->DayDesc), timeText(b->FromTime), timeText(b->ToTime), reasonText},
                                b});
        }
    fillRows(templateDayRows_, std::move(days));
    fillRows(templateDateRows_, std::move(dates));
}

void TBusinessHours::showTemplateBreak(TBreakHoursTemplateItem* item) {
    templateBreak_ = item;
    templateBreakIsNew_ = templateBreakChanged_ = false;
    TBreakFields& f = TemplateBreakFields;
    // Starts from defaults, so nothing of the break shown before remains. With a null item these
    // defaults are the result.
    resetFields(f, true);
    if (item == nullptr)
        return;
    f.DateMode = bhTrim(item->BreakType) == "DATE";
    f.Date = item->BreakDate;
    // For a date break the weekday is worked out from the date, because its DayDesc may hold
    // either a day name or the date as text, depending on the variant.
    f.Day = f.DateMode ? dayOfWeek(item->BreakDate) : ReturnDayType(bhTrim(item->DayDesc));
    f.Reason = s_.Reasons ? s_.Reasons->FindByKey(bhTrim(item->ReasonRef)) : nullptr;
    f.From = secondsOf(item->FromTime);
    f.To = secondsOf(item->ToTime);
    f.DestType = DestinationCodeToType(s_.Graph, item->DestType, item->Destination);
    f.Destination = ResolveDestinationName(s_.Graph, item->DestType, item->Destination);
}

bool TBusinessHours::SelectTemplateBreakRow(bool dayList, int row) {
    TEditorRows& rows = dayList ? templateDayRows_ : templateDateRows_;
    if (row < 0 || row >= rows.Count())
        return false;
    // In variants with this setting a click on the break already shown does nothing, so its
    // pending edits stay and no question appears.
    if (s_.Variant.ShownTemplateBreakClickIgnored && templateBreak_ != nullptr &&
        rows.Object(row) == templateBreak_)
        return false;
    // The question depends on the changed flag. A new break does not raise it merely by being new.
    if (templateBreakChanged_ &&
        bhAsk("Break hours template details have changed.\n\rDo you want to abandon changes?") !=
            ModalAnswer::Yes)
        return false;
    showTemplateBreak(static_cast<TBreakHoursTemplateItem*>(rows.Object(row)));
    return true;
}

bool TBusinessHours::NewTemplateBreak() {
    if (template_ == nullptr)
        return false;
    // Must come before the flag is set, since showTemplateBreak clears templateBreakIsNew_.
    showTemplateBreak(nullptr);
    templateBreakIsNew_ = true;
    focus("BHTemplateBreakDateRadioButton");
    return true;
}

// The template counterpart of validateBreak; the caller must have made sure that template_ is set.
// The variant decides whether the default destination is checked before or after the reason and
// day, and it is checked once in either case, so its question is not repeated.
bool TBusinessHours::validateTemplateBreak() {
    TBreakFields& f = TemplateBreakFields;
    const bool reasonFirst = s_.Variant.TemplateReasonFirst;
    if (!reasonFirst && !validateDefaultDestination(f, false))
        return false;
    if (f.Reason == nullptr)
        return refuse("Reason for break must be selected.\n\rPlease select a reason.",
                      "BHTemplateBreakReasonComboBox");
    if (!f.DateMode && (f.Day < 0 || f.Day > 6))
        return refuse("Please select a break day.", "BHTemplateBreakDayComboBox");
    if (reasonFirst && !validateDefaultDestination(f, false))
        return false;
    if (f.From >= f.To)
        return refuse("End time must be greater than start time.", "BHTemplateBreakEndTimeDateTimePicker");
    if (templateBreakIsNew_ && f.DateMode && std::floor(f.Date) < bhToday())
        return refuse("A previous date cannot be selected.", "BHTemplateBreakDateTimePicker");
    // Null for a new break, which skips the fixed-day checks and lets the clash loop compare with
    // all the stored breaks.
    TBreakHoursTemplateItem* item = templateBreakIsNew_ ? nullptr : templateBreak_;
    if (item != nullptr) {
        const bool dateBreak = bhTrim(item->BreakType) == "DATE";
        const int itemDay = ReturnDayType(bhTrim(item->DayDesc));
        // As with queue breaks, a stored break keeps its day or date. The field is set back to the
        // stored value before the refusal, so the user sees what applies.
        if (!f.DateMode && dateBreak) {
            f.DateMode = true;
            f.Date = item->BreakDate;
            return refuse(kBreakDateFixedMessage, "BHTemplateBreakDateTimePicker");
        }
        if (!f.DateMode && f.Day != itemDay) {
            f.Day = itemDay;
            return refuse(kBreakDayFixedMessage, "BHTemplateBreakDayComboBox");
        }
        if (f.DateMode && !dateBreak) {
            f.DateMode = false;
            f.Day = itemDay;
            return refuse(kBreakDayFixedMessage, "BHTemplateBreakDayComboBox");
        }
        if (f.DateMode && std::floor(f.Date) != std::floor(item->BreakDate)) {
            f.Date = item->BreakDate;
            return refuse(kBreakDateFixedMessage, "BHTemplateBreakDateTimePicker");
        }
    }
    for (int i = 0; i < template_->Items.Count(); ++i) {
        const TBreakHoursTemplateItem* b = template_->Items.Items(i);
        if (b == item)
            continue;
        // Same date, or same weekday by exact name. A weekday break and a date break are never in
        // the same slot.
        const bool sameSlot =
            f.DateMode ? bhTrim(b->BreakType) == "DATE" && std::floor(b->BreakDate) == std::floor(f.Date)
                       : bhTrim(b->BreakType) != "DATE" && bhTrim(b->DayDesc) == dayName(f.Day);
        if (sameSlot && clash(f.From, f.To, secondsOf(b->FromTime), secondsOf(b->ToTime)))
            return refuse(kBreakClashMessage, "BHTemplateBreakDateTimePicker");
    }
    return validateDestination(f);
}

// Saves the fields to the current template break or to a new one. Validation and the reference
// come first, so a failure leaves the template's list unchanged.
bool TBusinessHours::UpdateTemplateBreak() {
    assertMainThread();
    if (template_ == nullptr ||
        !(templateBreakIsNew_ || (templateBreakChanged_ && templateBreak_ != nullptr)))
        return false;
    if (!validateTemplateBreak())
        return false;
    TBreakHoursTemplateItem* item = templateBreak_;
    if (templateBreakIsNew_) {
        const std::string ref = newRef(kTemplateItemRefKind);
        if (ref == kUniqueFailed) {
            bhInform(kNoReferenceMessage);
            return false;
        }
        auto made = std::make_unique<TBreakHoursTemplateItem>();
        made->ItemRef = bhCut(bhTrim(ref), 9);
        made->TemplateRef = template_->TemplateRef;
        // The type is taken from the template, so a break always matches the template it belongs
        // to when it is made.
        made->TemplateType = template_->TemplateType;
        const std::string key = made->ItemRef;
        item = template_->Items.Add(key, std::move(made));
    }
    const TBreakFields& f = TemplateBreakFields;
    item->BreakType = f.DateMode ? "DATE" : "DAY";
    item->FromTime = timeOf(f.From);
    item->ToTime = timeOf(f.To);
    const bool keepTime = s_.Variant.TemplateBreakDateKeepsTime;
    if (f.DateMode) {
        item->BreakDate = keepTime ? f.Date : std::floor(f.Date);
        // For 5 March 2024 this stores either "Tuesday" or "05/03/2024", depending on the variant.
        item->DayDesc = s_.Variant.TemplateDateDescIsDayName ? dayName(dayOfWeek(f.Date)) : dateText(f.Date);
        // 0 is also the number of Sunday, so BreakType has to be read before DayType means
        // anything.
        item->DayType = 0;
    } else {
        // A weekday break has no date of its own and gets the current day, with or without the
        // time as the variant says.
        item->BreakDate = keepTime ? platform::nowDateTime() : bhToday();
        item->DayDesc = dayName(f.Day);
        item->DayType = f.Day;
    }
    item->ReasonRef = f.Reason != nullptr ? bhCut(bhTrim(f.Reason->UniqueRef), 9) : std::string();
    item->DestType = DestinationTypeToCode(f.DestType);
    item->Destination = bhCut(ResolveDestinationRef(s_.Graph, f.DestType, f.Destination), 40);
    // As for queue breaks, the default is copied at the time of saving and does not follow later
    // changes.
    if (item->DestType == "RNONE" && s_.Defaults != nullptr) {
        item->DestType = s_.Defaults->Default_BHDevice_Type;
        item->Destination = s_.Defaults->Default_BHDevice_Number;
    }
    modified();
    // The rows are rebuilt first because the times may have changed their order. Reading the break
    // back then shows a default that was filled in and clears the flags.
    fillTemplateBreakRows();
    showTemplateBreak(item);
    return true;
}

bool TBusinessHours::DeleteTemplateBreak() {
    if (template_ == nullptr || templateBreak_ == nullptr || templateBreakIsNew_)
        return false;
    // The index is looked up by reference, and a negative one means the break is not in the list,
    // so nothing is removed.
    const int i = template_->Items.Find(templateBreak_->ItemRef);
    if (i < 0)
        return false;
    template_->Items.Free(i);
    templateBreak_ = nullptr;
    fillTemplateBreakRows();
    // Falls back to the first day break, then the first date break, and not to the neighbouring
    // row as DeleteBreak does.
    showTemplateBreak(
        templateDayRows_.Count() > 0    ? static_cast<TBreakHoursTemplateItem*>(templateDayRows_.Object(0))
        : templateDateRows_.Count() > 0 ? static_cast<TBreakHoursTemplateItem*>(templateDateRows_.Object(0))
                                        : nullptr);
    modified();
    return true;
}

// ---- Assignment ----

std::vector<TBreakHoursTemplate*> TBusinessHours::AssignmentTemplates() const {
    // The same selection as the templates page, but in stored order and not sorted by name.
    std::vector<TBreakHoursTemplate*> out;
    if (s_.Templates != nullptr)
        for (int i = 0; i < s_.Templates->Count(); ++i)
            if (TBreakHoursTemplate* t = s_.Templates->Items(i);
                t && bhTrim(t->TemplateRef) != s_.BuiltInTemplate)
                out.push_back(t);
    return out;
}

// A default template named Summer reads "Summer - (Default)".
std::string TBusinessHours::AssignmentText(const TBreakHoursTemplate& t) {
    return bhTrim(t.Description) + (t.IsDefault ? " - (Default)" : "");
}

void TBusinessHours::fillAssignment() {
    assignmentRows_.Clear();
    // Sorted by name whatever the variant says about the queue list elsewhere.
    for (TQDXQueueDetails* q : queuesOfTypes(true))
        assignmentRows_.Add({q->QueueName}, q);
    // AssignmentSelected runs parallel to the rows, one flag per row index, and a refill selects
    // every queue again.
    AssignmentSelected.assign(static_cast<size_t>(assignmentRows_.Count()), true);
    const std::vector<TBreakHoursTemplate*> offered = AssignmentTemplates();
    // The earlier choice is kept while it is still offered. Otherwise the first template is taken,
    // or null when there are none.
    if (std::find(offered.begin(), offered.end(), AssignmentTemplate) == offered.end())
        AssignmentTemplate = offered.empty() ? nullptr : offered.front();
}

// Puts the chosen template's breaks on the selected queues. It returns false with no queue touched
// if there is no template, no master or no selected queue, or if the user cancels.
bool TBusinessHours::ApplyTemplate() {
    assertMainThread();
    if (AssignmentTemplate == nullptr || s_.Master == nullptr ||
        std::find(AssignmentSelected.begin(), AssignmentSelected.end(), true) == AssignmentSelected.end())
        return false;
    AdminMessages* m = adminMessages();
    // Without a message service the answer is Cancel, so queues are not changed without a
    // decision.
    const ModalAnswer answer = m ? m->ConfirmYesNoCancel(kAppendOrOverwriteQuestion) : ModalAnswer::Cancel;
    if (answer != ModalAnswer::Yes && answer != ModalAnswer::No)
        return false;
    // Declared outside the loop so that a single flag serves the whole run over the queues.
    bool toldNoDestination = false;
    for (int row = 0; row < assignmentRows_.Count(); ++row)
        if (row < static_cast<int>(AssignmentSelected.size()) && AssignmentSelected[static_cast<size_t>(row)])
            ApplyBHTemplateBreaksToQueue(*s_.Master,
                                         *static_cast<TQDXQueueDetails*>(assignmentRows_.Object(row)),
                                         AssignmentTemplate, answer == ModalAnswer::Yes, toldNoDestination);
    modified();
    // The reload keeps the administrator's selection and choice.
    const std::vector<bool> selected = AssignmentSelected;
    TBreakHoursTemplate* chosen = AssignmentTemplate;
    // The queue shown may be among those just changed, so its rows are rebuilt from the current
    // breaks.
    LoadQueueBreaks(queue_);
    AssignmentSelected = selected;
    AssignmentTemplate = chosen;
    return true;
}

} // namespace admin
