// The ACD editor's controller: the frame every configuration editor shares (the opening, the
// pending questions, "&OK" and "&Cancel") and the "Queues" page. Qt-free: it owns the SQL
// master, the graph and the pending flags, validates, and shows its boxes through the context's
// AdminMessages; the view (ccconfigu_form.h) only shows what it holds and hands it the controls'
// values. See docs/admin.md "The editors". Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "admin/config_graphs.h"
#include "admin/editor_rows.h"
#include "admin/graph_routines.h"
#include "admin/skill_pages.h"

namespace admin {

class TAdminContext;
class TBusinessHours;
class TQDXSQLMaster;
class TRegistryData;

// The view's answer to what the controller asks of it: focusing a control after a refusal, and
// the overflow page, whose rows live in the view's list (admin/overflow_editing.h).
class TQDXConfigView {
public:
    virtual ~TQDXConfigView() = default;
    // The sub-page of "Queues" to show and the control to focus, by the control's name.
    virtual void FocusQueueControl(const std::string& subPage, const std::string& control) = 0;
    // The overflow rows: shown for a queue (or the defaults of a new one, queue null), checked
    // (false after the refusal was shown), and written into the queue.
    virtual void ShowOverflows(const TQDXQueueDetails* queue) = 0;
    virtual bool ValidateOverflows(const std::string& queueName) = 0;
    virtual void StoreOverflows(TQDXQueueDetails& queue) = 0;
    // Focuses a control of the page shown, by its name.
    virtual void FocusControl(const std::string& control) = 0;
};

// What the "Call Filters" page shows of a filter item.
struct TFilterItemFields {
    std::string Number, RouteTag;
    // The resource group of the combo; none is "None".
    TResourceGroup* Group = nullptr;
};

// What the "Skills" sub-page shows of a skill.
struct TSkillFields {
    std::string Name, Description;
};

// What the "Queue Details" and "Queue Completion Groups" sub-pages show of a queue.
struct TQueueFields {
    std::string Name, Location;
    // The skill of the skill combo; none selected.
    TQDXSkillDetails* Skill = nullptr;
    bool LongestWaiting = true, Circular = false, SkillLevel = true;
    bool AutoUnavailable = false, WrapupEnabled = false;
    int32_t WrapupMs = 10000;
    int32_t AgreedAnswerTime = 20, GoSLevel1 = 10, GoSLevel1Calls = 100, GoSLevel2 = 30, GoSLevel2Calls = 80;
    bool UseCompletionGroups = false;
    int32_t CompletionTimeoutMs = 10000;
    // The groups of the three combos; none is "None".
    std::array<TQDXCompletionCodeGroup*, 3> CompletionGroups{};
    std::array<bool, 3> SelectionRequired{};
};

enum class PendingKind { Skill, Queue, AgentSkills, FilterItem, QueueBreak, Alarm };

class TQDXConfigEditor {
public:
    // Kinds of unique reference the page takes.
    static constexpr int kQueueRefKind = 2, kFilterRefKind = 3, kFilterItemRefKind = 6, kDeviceRefKind = 35;

    explicit TQDXConfigEditor(TAdminContext& context);
    ~TQDXConfigEditor();
    TQDXConfigEditor(const TQDXConfigEditor&) = delete;
    TQDXConfigEditor& operator=(const TQDXConfigEditor&) = delete;

    void SetView(TQDXConfigView* view) { view_ = view; }

    // The opening: refuses (false) with the refusal shown and everything freed.
    bool FormInitialise();
    std::string Caption() const { return caption_; }

    // "&OK": after the pending questions, saves when something was applied. True when the
    // editor is to close: a failed save shows its text and keeps the editor, and its changes.
    bool OK();
    // "&Cancel": true when the editor is to close (nothing asked without an applied change).
    bool Cancel();

    // The pending questions in their order; 7 at the first No, else 6.
    int ConfirmAbandonChanges();
    bool Pending(PendingKind kind) const { return pending_[static_cast<size_t>(kind)]; }
    void SetPending(PendingKind kind, bool on) { pending_[static_cast<size_t>(kind)] = on; }
    void ClearPending() { pending_.fill(false); }
    bool Modified() const { return modified_; }
    void MarkModified() { modified_ = true; }
    // The "Break Hours" page (business_hours.h), set up on the opened graph.
    TBusinessHours& BusinessHours();

    TQDXStaticDetails* Graph() const { return graph_.get(); }
    TQDXSQLMaster* Master() const { return master_.get(); }
    TRegistryData* Registry() const { return registry_.get(); }

    // ---- Queues page ----
    // The ACD queues, one column "Queue Name", by name; the record is the queue.
    TEditorRows& QueueRows() { return queueRows_; }
    // Fills the list and shows its first queue (or the new-queue state).
    void FillQueuesPage();
    // The queue shown (null while a new one is entered or none is).
    TQDXQueueDetails* CurrentQueue() const { return current_; }
    bool QueueIsNew() const { return queueIsNew_; }
    // The queue's details into Fields (null: the new-queue defaults); clears QueueChanged.
    void ShowQueue(TQDXQueueDetails* queue);
    // A click on a row of the list: after the pending questions; false when the user stayed.
    bool SelectQueueRow(int row);
    // The view's controls changed: the fields it shows and QueueChanged.
    TQueueFields Fields;
    void QueueEdited() { SetPending(PendingKind::Queue, true); }
    // "&New", "&Update", "&Delete"; false when nothing was done.
    bool NewQueue();
    bool UpdateQueue();
    bool DeleteQueue();
    // The checks of an Update, in their order; the first refusal is shown and focused.
    bool ValidateQueue();
    // The skills the combo offers: not system skills, process type "TEL".
    std::vector<TQDXSkillDetails*> OfferedSkills() const;
    // The completion groups the combos offer after "None": those with a code.
    std::vector<TQDXCompletionCodeGroup*> OfferedCompletionGroups() const;

    // ---- Skills sub-page ----
    // The listed skills, columns "Skill Name" and "Skill Description", by name.
    TEditorRows& SkillRows() { return skillRows_; }
    void FillSkillsPage();
    TQDXSkillDetails* CurrentSkill() const { return skill_; }
    bool SkillIsNew() const { return skillIsNew_; }
    TSkillFields SkillFields;
    // The skill into SkillFields (null: emptied); clears SkillChanged.
    void ShowSkill(TQDXSkillDetails* skill);
    void SkillEdited() { SetPending(PendingKind::Skill, true); }
    // A click on a row: after the pending questions; false when the user stayed.
    bool SelectSkillRow(int row);
    bool NewSkill();
    bool ValidateSkill(const TQDXSkillDetails* skill);
    bool UpdateSkill();
    bool DeleteSkill();

    // ---- "Skill Set Template" sub-page: the "CALL" templates (skill_pages.h) ----
    TSkillTemplatesPage& SkillTemplates() { return templates_; }
    TEditorRows& TemplateRows() { return templates_.TemplateRows(); }
    TEditorRows& TemplateSkillRows() { return templates_.TemplateSkillRows(); }
    TEditorRows& TemplateAvailableRows() { return templates_.TemplateAvailableRows(); }
    void FillTemplateList() { templates_.Fill(graph_->SkillTemplates); }
    TSkillTemplate* CurrentTemplate() const { return templates_.CurrentTemplate(); }
    bool TemplateIsNew() const { return templates_.TemplateIsNew(); }
    bool TemplateChanged() const { return templates_.TemplateChanged(); }
    void ShowSkillTemplate(TSkillTemplate* skillTemplate) { templates_.ShowSkillTemplate(skillTemplate); }
    int ConfirmTemplateAbandon() { return templates_.ConfirmTemplateAbandon(); }
    bool SelectTemplateRow(int row) { return templates_.SelectTemplateRow(row); }
    bool UpdateTemplate() { return templates_.UpdateTemplate(); }
    bool DeleteTemplate() { return templates_.DeleteTemplate(); }
    // "Template Assignment": the agents templates may be applied to (Login_Type "AGT"), by name.
    std::vector<TQDXAgentDetails*> AssignmentAgents() const;

    // ---- Agent Skills page: the "AGT" agents with the call-distribution option and their "TEL"
    // skills (skill_pages.h) ----
    TAgentSkillsPage& AgentSkills() { return agentSkills_; }
    TEditorRows& AgentRows() { return agentSkills_.AgentRows(); }
    TEditorRows& AgentSkillRows() { return agentSkills_.AgentSkillRows(); }
    TEditorRows& AvailableSkillRows() { return agentSkills_.AvailableSkillRows(); }
    void FillAgentSkillsPage() { agentSkills_.Fill(graph_->Agents); }
    TQDXAgentDetails* CurrentAgent() const { return agentSkills_.CurrentAgent(); }
    bool SelectAgentRow(int row) { return agentSkills_.SelectAgentRow(row); }
    bool UpdateAgentSkills() { return agentSkills_.UpdateAgentSkills(); }
    void RevertAgentSkills() { agentSkills_.RevertAgentSkills(); }
    static std::string LevelText(int32_t level);
    static int32_t LevelNumber(const std::string& text);

    // ---- Call Filters page ----
    // The ACD queues ("Queue Name"), the filter types offered ("Available Filters"; the record
    // is the reason code) and the items of the queue and its call queue (the record is the item).
    TEditorRows& FilterQueueRows() { return filterQueueRows_; }
    TEditorRows& FilterTypeRows() { return filterTypeRows_; }
    TEditorRows& FilterItemRows() { return filterItemRows_; }
    // "None" and the groups that own devices, as the combo offers them.
    std::vector<TResourceGroupChoice> ResourceGroupChoices;
    void FillFiltersPage();
    TQDXQueueDetails* FilterQueue() const { return filterQueue_; }
    TQDXQueueDetails* FilterCallQueue() const;
    // The selected filter type (null when none) and item row (-1).
    const TQDXReasonCodeDetails* FilterType() const { return filterType_; }
    int FilterItemRow() const { return filterItemRow_; }
    bool FilterItemIsNew() const { return filterItemIsNew_; }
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
    bool refuse();
    std::string newRef(int kind);
    void updateDataObject(TQDXQueueDetails& queue);
    void updateCallQueue(TQDXQueueDetails& queue, TQDXQueueDetails& callQueue);
    void setSkill(TQDXQueueDetails& queue);
    void updateLocationFilter(TQDXQueueDetails& queue, const std::string& oldLocation);
    void markChanged(const std::string& ref);
    void forgetChanged(const std::string& ref);
    bool refuseField(const std::string& text, const std::string& subPage, const std::string& control);
    void focus(const std::string& subPage, const std::string& control);
    int addQueueRow(TQDXQueueDetails& queue);
    std::vector<TQDXSkillDetails*> skillsSortedByName() const;
    void updateSkillObject(TQDXSkillDetails& skill);
    TSkillPageFrame skillPageFrame(PendingKind pending);
    void showQueueFilters();
    void showFilterItem(TQDXQueueFilterItem* item);
    std::vector<std::string> filterItemCells(const TQDXQueueFilterItem& item) const;
    bool validateFilterItem(const std::string& type, const TQDXQueueFilterItem* item,
                            const TQDXQueueFilter* filter);

    TAdminContext& context_;
    TQDXConfigView* view_ = nullptr;
    std::unique_ptr<TRegistryData> registry_;
    std::unique_ptr<TQDXSQLMaster> master_;
    std::unique_ptr<TQDXStaticDetails> graph_;
    std::string caption_ = "Call Plexa Configuration ";
    std::array<bool, 6> pending_{};
    bool modified_ = false;
    bool queueIsNew_ = false;
    TQDXQueueDetails* current_ = nullptr;
    TEditorRows queueRows_{{"Queue Name"}};
    std::unique_ptr<TBusinessHours> businessHours_;
    TQDXSkillDetails* skill_ = nullptr;
    bool skillIsNew_ = false;
    TEditorRows skillRows_{{"Skill Name", "Skill Description"}};
    TAgentSkillsPage agentSkills_;
    TQDXQueueDetails* alarmQueue_ = nullptr;
    TSkillTemplatesPage templates_;
    TEditorRows filterQueueRows_{{"Queue Name"}};
    TEditorRows filterTypeRows_{{"Available Filters"}};
    TEditorRows filterItemRows_{{"Call filter type", "Number", "Routing Tag", "Resource Group"}};
    TQDXQueueDetails* filterQueue_ = nullptr;
    const TQDXReasonCodeDetails* filterType_ = nullptr;
    int filterItemRow_ = -1;
    bool filterItemIsNew_ = false;
};

// The messages of the "Queues" page and the frame that tests compare.
inline constexpr const char* kQueueChangedQuestion =
    "The current queue details have been changed.\n\rDo you want to abandon changes?";
inline constexpr const char* kRestartMessage =
    "Changes will not take effect until the Vel Plexa Server is restarted.";
inline constexpr const char* kAbandonConfigurationQuestion =
    "You have made changes to the configuration. \n\rAre you sure you want to abandon these changes?";
inline constexpr const char* kNoSkillsQuestion =
    "An agent with no skills will not be able to receive queue calls.\n\rDo you want to continue?";
inline constexpr const char* kNoReferenceMessage =
    "A unique reference could not be allocated.\n\rThe record has not been created.";

} // namespace admin
