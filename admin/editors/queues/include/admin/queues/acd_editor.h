// The ACD editor's controller: the frame every configuration editor shares (the opening, the
// pending questions, "&OK" and "&Cancel") and the "Queues" page. Qt-free: it owns the SQL
// master, the graph and the pending flags, validates, and shows its boxes through the context's
// AdminMessages; the view (acd_editor_form.h) only shows what it holds and hands it the controls'
// values. See docs/admin.md "The editors". Main thread only.
#pragma once

#include "admin/queues/queue_editor_core.h"
#include "admin/queues/skill_pages.h"

namespace admin {

// The view's answer to what the controller asks of it: besides what every queue editor asks
// (queue_editor_core.h), the sub-page of "Queues" to show and the control to focus, by the
// control's name.
class TQDXConfigView : public TQueueEditorView {
public:
    virtual void FocusQueueControl(const std::string& subPage, const std::string& control) = 0;
};

// The first five are every skill-queue editor's (queue_editor_core.h SkillQueueEditorVariant).
enum class PendingKind { Skill, Queue, AgentSkills, FilterItem, QueueBreak, Alarm };

extern template class TQueueEditorCore<TQDXStaticDetails, PendingKind>;

class TQDXConfigEditor final : public TQueueEditorCore<TQDXStaticDetails, PendingKind> {
public:
    // Kinds of unique reference the page takes.
    static constexpr int kQueueRefKind = 2, kFilterRefKind = 3, kFilterItemRefKind = 6, kDeviceRefKind = 35;

    explicit TQDXConfigEditor(TAdminContext& context);
    ~TQDXConfigEditor() override;

    void SetView(TQDXConfigView* view) { view_ = queueView_ = view; }

    bool FormInitialise() override;
    bool OK() override;

    int ConfirmAbandonChanges() override;

    // ---- Queues page: the ACD queues ----
    // Fills the list and shows its first queue (or the new-queue state).
    void FillQueuesPage();
    void ShowQueue(TQDXQueueDetails* queue) override;
    // A click on a row of the list: after the pending questions; false when the user stayed.
    bool SelectQueueRow(int row) { return selectSkillQueueRow(row); }
    // The view's controls changed: the fields it shows and QueueChanged.
    using TQueueEditorCore::Fields;
    void QueueEdited() { SetPending(PendingKind::Queue, true); }
    // "&New", "&Update", "&Delete"; false when nothing was done.
    bool NewQueue() { return newSkillQueue(); }
    bool UpdateQueue() { return updateSkillQueue(); }
    bool DeleteQueue();
    // The checks of an Update, in their order; the first refusal is shown and focused.
    bool ValidateQueue() override;
    // The skills the combo offers: not system skills, process type "TEL".
    std::vector<TQDXSkillDetails*> OfferedSkills() const override;
    // The completion groups the combos offer after "None": those with a code.
    std::vector<TQDXCompletionCodeGroup*> OfferedCompletionGroups() const;

    // ---- Skills page: the skill list and the "CALL" templates, and the Agent Skills page: the
    // "AGT" agents with the call-distribution option and their "TEL" skills
    // (queue_editor_core.h) ----
    // "Template Assignment": the agents templates may be applied to (Login_Type "AGT"), by name.
    std::vector<TQDXAgentDetails*> AssignmentAgents() const;
    static std::string LevelText(int32_t level);
    static int32_t LevelNumber(const std::string& text);

    // ---- Call Filters page: the ACD queues, the filter types offered and the items of the
    // queue and its call queue (queue_editor_core.h) ----
    void FillFiltersPage();
    TFilterItemFields FilterFields;
    // A queue, type or item row chosen: after the pending questions; false when the user stayed.
    bool SelectFilterQueueRow(int row);
    bool SelectFilterTypeRow(int row);
    bool SelectFilterItemRow(int row);
    void FilterItemEdited() { SetPending(PendingKind::FilterItem, true); }
    bool NewFilterItem();
    bool UpdateFilterItem();
    bool DeleteFilterItem();

    // ---- Queue Alarm Defaults page ----
    // The alarm kinds' captions in the list's order.
    static const std::array<const char*, kQueueAlarmCount>& AlarmCaptions();
    // The ACD queues the combo offers, by name.
    std::vector<TQDXQueueDetails*> AlarmQueues() const;
    TQDXQueueDetails* AlarmQueue() const { return alarmQueue_; }
    void SetAlarmQueue(TQDXQueueDetails* queue);
    // The alarm of a kind of the alarm queue (null without one).
    const TQueueAlarm* Alarm(int kind) const;
    // "&Update": the threshold text checked (the refusal shown), the alarm stored when it passed,
    // and the queue rewritten at "&OK" either way. False when the threshold was refused.
    bool UpdateAlarm(int kind, const std::string& thresholdText, const TQueueAlarm& shown);

private:
    void updateDataObject(TQDXQueueDetails& queue) override;
    void updateLocationFilter(TQDXQueueDetails& queue, const std::string& oldLocation);
    bool refuseOnPage(const std::string& text, const std::string& subPage, const std::string& control);
    void focusOnPage(const std::string& subPage, const std::string& control);
    void focusQueue(const std::string& control) override;
    void showQueueFilters();
    void showFilterItem(TQDXQueueFilterItem* item) override;
    std::vector<std::string> filterItemCells(const TQDXQueueFilterItem& item) const override;
    bool validateFilterItem(const std::string& type, const TQDXQueueFilterItem* item,
                            const TQDXQueueFilter* filter);

    TQDXConfigView* queueView_ = nullptr;
    TQDXQueueDetails* alarmQueue_ = nullptr;
};

} // namespace admin
