// The "Break Hours" page of the queue editors: a queue's breaks (its business hours and night
// service), the break-hours templates with their breaks, and the copying of a template into
// queues. Qt-free, like the editor controllers it serves: each editor sets it up with its graph's
// lists, its queue types, its template type and its frame (the pending questions, `Modified`);
// the view (business_hours_form.h) shows what it holds. See docs/admin.md "The editors".
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "admin/editing/forward_destinations.h"
#include "admin/editors/editor_rows.h"
#include "admin/tables/config_graphs.h"

namespace admin {

class TQDXSQLMaster;
struct TRegistryFields;

// Where an editor's page differs from the ACD editor's, whose page the defaults give;
// WebBusinessHoursVariant() is the web queue editor's, ConsoleBusinessHoursVariant() the console
// editor's. See docs/admin.md "Break hours".
struct TBusinessHoursVariant {
    // The forward destination types offered, in order.
    std::vector<std::string> DestinationTypes{"None",          "Queue", "Voice session", "Application queue",
                                              "Console Queue", "Device"};
    // The queue combo by name, else in graph order; the queue breaks' reasons by description,
    // else in graph order (the template breaks' are by description in every editor).
    bool SortQueues = true, SortQueueReasons = true;
    // A default break destination that is a queue: a web queue ("INTRQ") is refused and any
    // other asked about; reversed, any other is refused and a web queue asked about.
    bool DefaultQueueRuleReversed = false;
    // A template break's reason and day are checked before its default destination.
    bool TemplateReasonFirst = false;
    // A template date break's Day_Desc: the long day name of its date, else the date.
    bool TemplateDateDescIsDayName = false;
    // A template break's Break_Date keeps the time: now for a day break, the picker's date and
    // time as held for a date break; else the date alone (today for a day break).
    bool TemplateBreakDateKeepsTime = false;
    // A click on the template break row already shown is ignored, else it is a click (the
    // pending question first).
    bool ShownTemplateBreakClickIgnored = false;
    // A template break's radio button also moves the focus to the date picker or day combo it
    // enables.
    bool TemplateRadioFocuses = false;
    // Choosing another queue asks about the pending break edits first; else it drops them and
    // loads at once.
    bool QueueChangeAsks = true;
    // Pending break edits abandoned when the sub-page changes leave the first queue loaded,
    // else the queue shown.
    bool AbandonedBreakLoadsFirstQueue = false;
    // The operation-log lines of a queue break, and of a new template (none when empty).
    std::string BreakLogPrefix = "UpdateDataObject() -> TQDXOutOfHourDetails : Break_Date",
                ReasonLogPrefix = "UpdateDataObject() -> ReasonCodeDetails : ReasonCodeUNiqueRef=",
                NewTemplateLogPrefix;
    // The captions of the template "New" and of the template break's "New" and "Update".
    std::string TemplateNewCaption = "N&ew", TemplateBreakNewCaption = "&New",
                TemplateBreakUpdateCaption = "&Update";
    // A new queue break leaves its destination combo empty (disabled while the type is "None").
    bool NewBreakDestinationEmpty = false;
    // The queue breaks' "&Update" is disabled with the break controls, whatever is pending.
    bool UpdateDisabledWithBreak = false;
    // " Break Hours Template " of "Template Assignment" follows each click on its queue list,
    // else only each reload.
    bool AssignmentEnablingOnClick = true;
    // " Break Hours Template " is never disabled: only its template choice, while it is empty.
    bool AssignmentAlwaysEnabled = false;
    // Any key released on a queue break list shows its current row, else Up and Down only.
    bool AnyKeyShowsBreak = false;
};
TBusinessHoursVariant WebBusinessHoursVariant();
TBusinessHoursVariant ConsoleBusinessHoursVariant();

// What an editor gives the component.
struct TBusinessHoursSetup {
    TQDXSQLMaster* Master = nullptr;
    TDestinationGraph Graph;
    TQDXQueueList* Queues = nullptr;
    TQDXReasonCodeList* Reasons = nullptr;
    TBreakHoursTemplatesList* Templates = nullptr;
    const TQDXDefaultDetails* Defaults = nullptr;
    const TRegistryFields* Registry = nullptr;
    // The queue types whose breaks are edited; the template type; the unlisted built-in template.
    std::vector<std::string> QueueTypes{"ACDQ"};
    std::string TemplateType = "CALL", BuiltInTemplate = "OHT000001";
    TBusinessHoursVariant Variant;
    // The frame: its pending questions (6 go on, 7 stay), its `Modified`, its break flag.
    std::function<int()> ConfirmAbandonChanges;
    std::function<void()> SetModified;
    std::function<void(bool)> SetBreakChanged;
    // A line of the operation log.
    std::function<void(const std::string&)> WriteLog;
};

// The controls of one break, as the view shows them and hands them back.
struct TBreakFields {
    bool DateMode = true;
    platform::TDateTime Date = 0;
    // 0 Sunday ... 6 Saturday; -1 none chosen.
    int Day = 0;
    const TQDXReasonCodeDetails* Reason = nullptr;
    // Seconds of the day.
    int From = 0, To = 86399;
    // The shown destination type and destination name (a device number as typed).
    std::string DestType = "None", Destination = "None";
};

// The focus the component asks for after a refusal, by the control's form name.
class TBusinessHoursView {
public:
    virtual ~TBusinessHoursView() = default;
    virtual void FocusBreakControl(const std::string& control) = 0;
};

class TBusinessHours {
public:
    static constexpr int kEntryRefKind = 17, kBreakRefKind = 18, kTemplateRefKind = 30,
                         kTemplateItemRefKind = 31;

    explicit TBusinessHours(TBusinessHoursSetup setup);
    void SetView(TBusinessHoursView* view) { view_ = view; }
    const TBusinessHoursSetup& Setup() const { return s_; }
    // A new graph (or none): everything shown is forgotten.
    void SetUp(TBusinessHoursSetup setup);

    // The frame's questions for unapplied template details and template breaks; 7 at a No
    // (the edit is kept), else 6 with the edits dropped.
    int ConfirmTemplateChanges();

    // ---- Queue breaks ----
    // The queues of the editor's types, by name unless the variant keeps graph order.
    std::vector<TQDXQueueDetails*> OfferedQueues() const;
    // The break reasons of permanent flag "N", for a queue break or a template break, by
    // description unless the variant keeps graph order.
    std::vector<const TQDXReasonCodeDetails*> OfferedReasons(bool templateBreak = false) const;
    // Loads the page for the queue (null: the first offered); refreshes the assignment list.
    void LoadQueueBreaks(TQDXQueueDetails* queue);
    // Another queue chosen: after the pending questions; false when the user stayed.
    bool SelectQueue(TQDXQueueDetails* queue);
    TQDXQueueDetails* Queue() const { return queue_; }
    // Rows "Day"/"Date", "Start Time", "End Time", "Reason", ordered by day or date and start.
    TEditorRows& DayRows() { return dayRows_; }
    TEditorRows& DateRows() { return dateRows_; }
    TQDXOutOfHourDetails* CurrentBreak() const { return current_; }
    bool BreakIsNew() const { return breakIsNew_; }
    bool BreakChanged() const { return breakChanged_; }
    // A row clicked: after the pending questions; false when the user stayed.
    bool SelectBreakRow(bool dayList, int row);
    TBreakFields Fields;
    void BreakEdited();
    bool NewBreak();
    bool UpdateBreak();
    bool DeleteBreak();

    // ---- Templates ----
    // Rows "Templates": the listed templates by description (the built-in one is not listed).
    TEditorRows& TemplateRows() { return templateRows_; }
    void FillTemplatesPage();
    TBreakHoursTemplate* CurrentTemplate() const { return template_; }
    bool TemplateIsNew() const { return templateIsNew_; }
    bool TemplateChanged() const { return templateChanged_; }
    bool SelectTemplateRow(int row);
    std::string TemplateName;
    void TemplateNameEdited() { templateChanged_ = !templateIsNew_; }
    void NewTemplate();
    bool UpdateTemplate();
    bool DeleteTemplate();
    bool SetAsDefault();
    bool CopyTemplate();
    // The shown template's breaks, rows as the queue's.
    TEditorRows& TemplateDayRows() { return templateDayRows_; }
    TEditorRows& TemplateDateRows() { return templateDateRows_; }
    TBreakHoursTemplateItem* CurrentTemplateBreak() const { return templateBreak_; }
    bool TemplateBreakIsNew() const { return templateBreakIsNew_; }
    bool TemplateBreakChanged() const { return templateBreakChanged_; }
    bool SelectTemplateBreakRow(bool dayList, int row);
    TBreakFields TemplateBreakFields;
    void TemplateBreakEdited() { templateBreakChanged_ = !templateBreakIsNew_; }
    bool NewTemplateBreak();
    bool UpdateTemplateBreak();
    bool DeleteTemplateBreak();

    // ---- Assignment ----
    // Rows "Queue Name", every row selected after each load.
    TEditorRows& AssignmentRows() { return assignmentRows_; }
    std::vector<bool> AssignmentSelected;
    // The templates offered, by reference, and their texts (" - (Default)" for the default).
    std::vector<TBreakHoursTemplate*> AssignmentTemplates() const;
    static std::string AssignmentText(const TBreakHoursTemplate& t);
    TBreakHoursTemplate* AssignmentTemplate = nullptr;
    // Asks append, overwrite or cancel; false when nothing was applied.
    bool ApplyTemplate();

private:
    bool confirm();
    void modified();
    void setBreakChanged(bool on);
    void focus(const std::string& control);
    bool refuse(const std::string& text, const std::string& control);
    std::string newRef(int kind);
    void fillBreakRows();
    void showBreak(TQDXOutOfHourDetails* item);
    void resetFields(TBreakFields& f, bool templateBreak);
    std::vector<TQDXQueueDetails*> queuesOfTypes(bool sorted) const;
    bool validateBreak(TQDXOutOfHour* entry, TQDXOutOfHourDetails* item);
    bool validateDefaultDestination(const TBreakFields& f, bool refuseOwnQueue);
    bool validateDestination(const TBreakFields& f);
    void copyFields(TQDXOutOfHourDetails& item);
    void fillTemplateBreakRows();
    void showTemplateBreak(TBreakHoursTemplateItem* item);
    bool validateTemplateName();
    bool validateTemplateBreak();
    void fillAssignment();

    TBusinessHoursSetup s_;
    TBusinessHoursView* view_ = nullptr;
    TQDXQueueDetails* queue_ = nullptr;
    TQDXOutOfHourDetails* current_ = nullptr;
    bool breakIsNew_ = false, breakChanged_ = false;
    TEditorRows dayRows_{{"Day", "Start Time", "End Time", "Reason"}};
    TEditorRows dateRows_{{"Date", "Start Time", "End Time", "Reason"}};
    TBreakHoursTemplate* template_ = nullptr;
    bool templateIsNew_ = false, templateChanged_ = false;
    TBreakHoursTemplateItem* templateBreak_ = nullptr;
    bool templateBreakIsNew_ = false, templateBreakChanged_ = false;
    TEditorRows templateRows_{{"Templates"}};
    TEditorRows templateDayRows_{{"Day", "Start Time", "End Time", "Reason"}};
    TEditorRows templateDateRows_{{"Date", "Start Time", "End Time", "Reason"}};
    TEditorRows assignmentRows_{{"Queue Name"}};
};

// The texts the page shows that tests compare.
inline constexpr const char* kBreakClashMessage =
    "Break with this time already exists.\n\rPlease select other time.";
inline constexpr const char* kBreakDayFixedMessage = "Break day may not be changed. Delete and add new item.";
inline constexpr const char* kBreakDateFixedMessage =
    "Break date may not be changed. Delete and add new item.";
inline constexpr const char* kAppendOrOverwriteQuestion =
    "Do you want to Append Break Details to Queue(s)?\n\r\n\rPress 'Yes' to Append, 'No' to Overwrite or "
    "'Cancel' to return.";
inline constexpr const char* kTemplateExistsMessage = "A Break Hours Template with this name already exists.";
inline constexpr const char* kTemplateInvalidMessage = "Template contains invalid characters.";
inline constexpr const char* kChangeDefaultQuestion = "Are you sure you want to change the Default Template.";
inline constexpr const char* kNoDestinationMessage =
    "A break could not be applied because\n\rqueue forward destination has not been specified.";

} // namespace admin
