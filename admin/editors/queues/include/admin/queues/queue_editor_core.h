// The core of the four queue editors (the ACD, console, application-queue and web queue editors):
// the frame (the opened graph, the pending flags and their questions, "&OK" and "&Cancel", the
// operation log), the queue list with each queue's companion call queue, the skill-queue and the
// system-skill-queue pages, the skill list, the filters page and the break hours. Each editor
// derives from it and states only where it differs (TQueueEditorVariant, and the pages of its own).
// Qt-free; the views only show what it holds. See docs/admin.md "The editors". Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "admin/editors/editor_boxes.h"
#include "admin/editors/editor_rows.h"
#include "admin/master/graph_routines.h"
#include "admin/queues/business_hours.h"
#include "admin/queues/skill_pages.h"
#include "admin/tables/config_graphs.h"

namespace admin {

class TAdminContext;
class TQDXSQLMaster;
class TRegistryData;

// What every queue editor asks of its view: focusing a control after a refusal, and the overflow
// page, whose rows live in the view's list (admin/overflow_editing.h).
class TQueueEditorView {
public:
    virtual ~TQueueEditorView() = default;
    // Focuses a control of the page shown, by its name.
    virtual void FocusControl(const std::string& control) = 0;
    // The overflow rows: shown for a queue (or the defaults of a new one, queue null), checked
    // (false after the refusal was shown), and written into the queue.
    virtual void ShowOverflows(const TQDXQueueDetails* queue) = 0;
    virtual bool ValidateOverflows(const std::string& queueName) = 0;
    virtual void StoreOverflows(TQDXQueueDetails& queue) = 0;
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

// What the "Queue Details" and "Queue Completion Groups" sub-pages show of a queue that takes a
// chosen skill.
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

// The messages the queue editors share and tests compare.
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
inline constexpr const char* kFilterChangedQuestion =
    "The current filter item details have been changed.\n\rDo you want to abandon changes?";
inline constexpr const char* kFilterExistsMessage =
    "Filter already exists.\n\rPlease enter a different filter number.";
inline constexpr const char* kFilterUsedMessage = "You cannot use this filter as it is already being used.";

// Where a queue editor differs from the others in what the core does for it.
struct TQueueEditorVariant {
    // The caption before the opening names the database.
    std::string Caption;
    // The queues the editor lists and makes: their type, process type and default overflows' kind.
    std::string QueueType, ProcessType, OverflowKind;
    // The pending questions in the order they are asked, and the flags of the queue, filter item
    // and skill edits among them (-1: none).
    std::vector<const char*> PendingQuestions;
    int QueuePending = 0, FilterPending = -1, SkillPending = -1;
    // The filter items' columns.
    std::vector<std::string> FilterItemHeadings{"Call filter type", "Number", "Routing Tag",
                                                "Resource Group"};
    // The break hours page: its flag (-1: the editor has none), and the setup's variant, queue
    // types, template type and built-in template.
    int BreakPending = -1;
    TBusinessHoursSetup BreakHours;

    // ---- The skill list and the queues that take a chosen skill (ACD and web) ----
    // A skill shown gets priority 1.
    bool ShownSkillGetsPriority = false;
    // "&New" of the skill list focuses the name even when the user stayed.
    bool NewSkillFocusesOnNo = false;
    // A new skill's reference is had before it is made (a failed one refuses); else when it is
    // stored, whatever came.
    bool SkillRefFirst = false;
    // The question of the skill list's "&Delete", and whether template use is checked first.
    const char* DeleteSkillQuestion = "Are you sure you want to delete the selected Skill?";
    bool SkillTemplatesCheckedFirst = true;
    // The operation-log line of a skill stored.
    std::function<std::string(const TQDXSkillDetails&)> SkillLog;
    // "&New" of the queue list: the queue is marked new before its defaults are shown, and nothing
    // is pending until a detail is typed; else it is marked new after them, its edit pending.
    bool NewQueueWaitsForDetail = false;
    // An update clears the queue flag before the queue is shown again.
    bool UpdateClearsQueueFlagFirst = false;
    // The agent skills and skill-set template pages, and the agent skills' flag.
    TAgentSkillsSetup AgentSkills;
    TSkillTemplatesSetup Templates;
    int AgentSkillsPending = -1;
    // A new queue's companion starts with no service levels.
    bool CompanionWithoutService = false;
    // A new queue's overflows are given its reference again after the view stored them.
    bool OverflowRefsAfterStore = false;
};

// A variant with its caption, its queues' type, process type and overflows' kind, and its
// pending questions in their order.
TQueueEditorVariant QueueEditorVariant(std::string caption, std::string queueType, std::string processType,
                                       std::string overflowKind, std::vector<const char*> questions);
// The same for an editor whose queues take a chosen skill: its first questions are those of the
// skill, queue, agent skills, filter item and break hours edits, `more` follow.
TQueueEditorVariant SkillQueueEditorVariant(std::string caption, std::string queueType,
                                            std::string processType, std::string overflowKind,
                                            std::vector<const char*> more);

// G is the editor's graph, K the enumeration of its pending flags.
template <class G, class K> class TQueueEditorCore {
public:
    TQueueEditorCore(const TQueueEditorCore&) = delete;
    TQueueEditorCore& operator=(const TQueueEditorCore&) = delete;

    // The opening: refuses (false) with the refusal shown and everything freed.
    virtual bool FormInitialise() = 0;
    std::string Caption() const { return caption_; }
    // "&OK": after the pending questions, saves when something was applied. True when the
    // editor is to close: a failed save shows its text and keeps the editor, and its changes.
    virtual bool OK() = 0;
    // "&Cancel": true when the editor is to close (nothing asked without an applied change).
    bool Cancel();
    // The pending questions in their order; 7 at the first No, else 6.
    virtual int ConfirmAbandonChanges() = 0;
    bool Pending(K kind) const { return pending_[static_cast<size_t>(kind)]; }
    void SetPending(K kind, bool on) { pending_[static_cast<size_t>(kind)] = on; }
    void ClearPending() { pending_.fill(false); }
    bool Modified() const { return modified_; }
    void MarkModified() { modified_ = true; }

    G* Graph() const { return graph_.get(); }
    TQDXSQLMaster* Master() const { return master_.get(); }
    TRegistryData* Registry() const { return registry_.get(); }
    // The "Break Hours" page (business_hours.h), set up on the opened graph.
    TBusinessHours& BusinessHours() requires requires(G& g) { g.BreakReasonCodes; };

    // ---- The queue list ----
    // The editor's queues, one column "Queue Name", by name; the record is the queue.
    TEditorRows& QueueRows() { return queueRows_; }
    // The queue shown (null while a new one is entered or none is).
    TQDXQueueDetails* CurrentQueue() const { return current_; }
    bool QueueIsNew() const { return queueIsNew_; }
    // The queue's details into the fields (null: the new-queue defaults); clears the queue flag.
    virtual void ShowQueue(TQDXQueueDetails* queue) = 0;
    // The companion of a queue (the queue whose link is its reference).
    TQDXQueueDetails* Companion(const TQDXQueueDetails* queue) const;

    // ---- The filters page: the queues, the filter types offered ("Available Filters"; the
    // record is the reason code) and the items of the queue and its companion (the record is
    // the item) ----
    TEditorRows& FilterQueueRows() { return filterQueueRows_; }
    TEditorRows& FilterTypeRows() { return filterTypeRows_; }
    TEditorRows& FilterItemRows() { return filterItemRows_; }
    // "None" and the groups that own devices, as the combo offers them.
    std::vector<TResourceGroupChoice> ResourceGroupChoices;
    TQDXQueueDetails* FilterQueue() const { return filterQueue_; }
    // The call queue the filter queue links to.
    TQDXQueueDetails* FilterCallQueue() const;
    // The selected filter type (null when none) and item row (-1).
    const TQDXReasonCodeDetails* FilterType() const { return filterType_; }
    int FilterItemRow() const { return filterItemRow_; }
    bool FilterItemIsNew() const { return filterItemIsNew_; }
    // A shown item of the filter type that may be deleted: not a location or no-queue item.
    bool FilterItemDeletable() const;

    // ---- The skill list of the skill-queue editors: the listed skills, columns "Skill Name"
    // and "Skill Description", by name ----
    TEditorRows& SkillRows() { return skillRows_; }
    void FillSkillsPage();
    TQDXSkillDetails* CurrentSkill() const { return skill_; }
    bool SkillIsNew() const { return skillIsNew_; }
    TSkillFields SkillFields;
    // The skill into SkillFields (null: emptied); clears the skill flag.
    void ShowSkill(TQDXSkillDetails* skill);
    void SkillEdited() { setPending(v_.SkillPending, true); }
    // A click on a row: after the pending questions; false when the user stayed.
    bool SelectSkillRow(int row);
    bool NewSkill();
    bool ValidateSkill(const TQDXSkillDetails* skill);
    void storeSkill(TQDXSkillDetails& skill);
    bool UpdateSkill();
    bool DeleteSkill() requires requires(G& g) { g.SkillTemplates; };

    // ---- The skill-queue editors' skill-set templates and agent skills (skill_pages.h) ----
    TSkillTemplatesPage& SkillTemplates() { return templates_; }
    TEditorRows& TemplateRows() { return templates_.TemplateRows(); }
    TEditorRows& TemplateSkillRows() { return templates_.TemplateSkillRows(); }
    TEditorRows& TemplateAvailableRows() { return templates_.TemplateAvailableRows(); }
    void FillTemplateList() requires requires(G& g) { g.SkillTemplates; };
    TSkillTemplate* CurrentTemplate() const { return templates_.CurrentTemplate(); }
    bool TemplateIsNew() const { return templates_.TemplateIsNew(); }
    bool TemplateChanged() const { return templates_.TemplateChanged(); }
    void ShowSkillTemplate(TSkillTemplate* skillTemplate) { templates_.ShowSkillTemplate(skillTemplate); }
    int ConfirmTemplateAbandon() { return templates_.ConfirmTemplateAbandon(); }
    bool SelectTemplateRow(int row) { return templates_.SelectTemplateRow(row); }
    bool UpdateTemplate() { return templates_.UpdateTemplate(); }
    bool DeleteTemplate() { return templates_.DeleteTemplate(); }
    TAgentSkillsPage& AgentSkills() { return agentSkills_; }
    TEditorRows& AgentRows() { return agentSkills_.AgentRows(); }
    TEditorRows& AgentSkillRows() { return agentSkills_.AgentSkillRows(); }
    TEditorRows& AvailableSkillRows() { return agentSkills_.AvailableSkillRows(); }
    void FillAgentSkillsPage() { agentSkills_.Fill(graph_->Agents); }
    TQDXAgentDetails* CurrentAgent() const { return agentSkills_.CurrentAgent(); }
    bool SelectAgentRow(int row) { return agentSkills_.SelectAgentRow(row); }
    bool UpdateAgentSkills() { return agentSkills_.UpdateAgentSkills(); }
    void RevertAgentSkills() { agentSkills_.RevertAgentSkills(); }

protected:
    TQueueEditorCore(TAdminContext& context, TQueueEditorVariant variant);
    virtual ~TQueueEditorCore();

    bool pending(size_t kind) const { return pending_[kind]; }
    void setPending(int kind, bool on) {
        if (kind >= 0)
            pending_[static_cast<size_t>(kind)] = on;
    }
    // The pending questions asked in their order, as `asked` tells which, `answered` told of each
    // answer; then the break templates' changes. Answers the index of the question answered No,
    // kTemplatesNo when the templates' was, or -1 when every question was answered Yes.
    static constexpr int kTemplatesNo = 1000;
    int askPendingQuestions(const std::function<bool(size_t)>& asked,
                            const std::function<void(size_t, bool)>& answered);
    int confirmAnswer(int asked) const;
    // "&OK": after the pending questions, saves when something was applied.
    bool save(const std::function<void(int32_t& status)>& store);
    // The opening refused: the graph, master and snapshot freed, the break hours set up blank.
    bool refuse();
    // The skill pages' frame (skill_pages.h) over the flag of `kind`.
    TSkillPageFrame skillPageFrame(int kind);
    // The opening done: nothing pending or applied, the changed-queues list started.
    void opened();
    // The opening of an editor that makes its own graph (`load` makes and fills graph_), the
    // lists then filled (`populate`); the caption is the title's, or without one the database's
    // alone. False when refused.
    bool openOwnGraph(const std::string& title,
                      const std::function<void(TQDXSQLMaster& master, int32_t& status)>& load,
                      const std::function<void()>& populate);
    std::string newRef(int kind);
    void writeLog(const std::string& line);
    void markChanged(const std::string& ref);
    void forgetChanged(const std::string& ref);
    void focus(const std::string& control);
    bool refuseField(const std::string& text, const std::string& control);
    // A refusal of the queue details (the ACD and console editors show their sub-page first).
    virtual void focusQueue(const std::string& control) { focus(control); }
    bool refuseQueueField(const std::string& text, const std::string& control);
    template <class T> static T* rowObject(const TEditorRows& rows, int row) {
        return row >= 0 && row < rows.Count() ? static_cast<T*>(rows.Object(row)) : nullptr;
    }
    int addQueueRow(TQDXQueueDetails& queue);
    // The rows of the queue take its name; rows with it removed.
    void renameQueueRows(std::initializer_list<TEditorRows*> lists, const TQDXQueueDetails& queue);
    void removeQueueRows(std::initializer_list<TEditorRows*> lists, const TQDXQueueDetails& queue);
    // The queue after a row removed: the row above it, else the first.
    TQDXQueueDetails* queueAfterRemoved(int row) const;

    // ---- The queues that take a chosen skill (ACD and web) ----
    // The skills the combo offers.
    virtual std::vector<TQDXSkillDetails*> OfferedSkills() const { return {}; }
    // The fields both editors show of a queue (null: the defaults of a new one).
    TQueueFields skillQueueFields(TQDXQueueDetails* queue);
    // The fields shown, the overflows shown, the queue flag cleared.
    void queueShown(TQDXQueueDetails* queue);
    bool selectSkillQueueRow(int row);
    bool newSkillQueue();
    // The checks before and after the editor's own (skill, name and quotes; the skill's queue,
    // the skill, the wrap-up time and the overflows).
    bool validateSkillQueueName();
    bool validateSkillQueueSkill();
    // What every update writes first and last into the queue; the companion's fields.
    void stampSkillQueue(TQDXQueueDetails& queue);
    void finishSkillQueue(TQDXQueueDetails& queue);
    void updateCallQueue(TQDXQueueDetails& queue, TQDXQueueDetails& callQueue);
    bool updateSkillQueue() requires requires(G& g) { g.BreakHoursTemplates; };
    // "&Delete": `refuseMore` may refuse after the default-destination checks.
    bool deleteSkillQueue(const std::function<bool(const std::string& ref)>& refuseMore);
    virtual bool ValidateQueue() = 0;
    // The fields written into the queue.
    virtual void updateDataObject(TQDXQueueDetails& queue) = 0;
    TQueueFields Fields;

    // ---- The queues with a system skill of their own (console and application queues) ----
    // A row clicked: after the queue question; false when the user stayed.
    bool selectOwnQueueRow(int row);
    // The name and location typed.
    virtual std::string ownQueueName() const { return {}; }
    virtual std::string ownQueueLocation() const { return {}; }
    // The name and location checks both make (`routing` adds the console's service and routing
    // devices); `blankOK` tells of a blank location allowed.
    bool validateOwnQueue(bool routing, bool& blankOK);
    bool validOwnQueueNumber(bool blankOK);
    void movePreQueueDevice(const std::string& oldLocation, const std::string& location);
    // What both write into their queues: the name (cut to 30), location (cut to 40) and type, in
    // service, of process type "TEL".
    void stampOwnQueue(TQDXQueueDetails& queue, const std::string& type);
    // The view's overflow rows written into the queue.
    void storeOverflows(TQDXQueueDetails& queue) {
        if (view_ != nullptr)
            view_->StoreOverflows(queue);
    }
    // The queue rewritten from the fields, its device moved; answers its old location.
    std::string rewriteOwnQueue(TQDXQueueDetails& queue);
    // "&Update": the queue shown marked changed, the checks, then (under the hourglass) the queue
    // shown rewritten and `rewritten` told with its old location, or a new one `make` answers
    // (null: nothing made); the change applied and the queue shown. False when refused.
    bool updateOwnQueue(
        const std::function<void(TQDXQueueDetails& queue, const std::string& oldLocation)>& rewritten,
        const std::function<TQDXQueueDetails*()>& make);
    // The companion takes the queue's name, its row marked changed; answers it.
    TQDXQueueDetails* renameCompanion(const TQDXQueueDetails& queue);
    // A new queue of the fields, its system skill (of the description), its companion (`companion`
    // gives its own fields) and its location filter, listed; every reference had first (with one
    // of `extraRefKind` into `extraRef`, when given): null when one failed, the message shown.
    TQDXQueueDetails* makeOwnQueue(
        const std::string& skillDescription, int extraRefKind, std::string* extraRef,
        const std::function<void(const TQDXQueueDetails& queue, TQDXQueueDetails& companion)>& companion);
    // The location filter follows the location; answers its item.
    virtual TQDXQueueFilterItem* updateOwnLocationFilter(TQDXQueueDetails& queue,
                                                         const std::string& oldLocation);
    // "&Delete" (after the question when `ask`): the default-destination checks (the break
    // hours' too when `breakHours`), then the pre-queue device freed, the companion deleted
    // (`companionGoes` told first), the rows removed, `beforeSkill`, and the system skill and the
    // queue itself. False when nothing was deleted.
    bool deleteOwnQueue(bool ask, bool breakHours,
                        const std::function<void(TQDXQueueDetails&)>& companionGoes,
                        const std::function<void(TQDXQueueDetails&)>& beforeSkill);

    // ---- The filters page ----
    // The filter types of the reason codes not in `never`, sorted by description or in graph order.
    void fillFilterTypes(std::initializer_list<const char*> never, bool sorted);
    // The items of the owners' filters (of the types `shown` takes, all without it).
    void listFilterItems(std::initializer_list<TQDXQueueDetails*> owners,
                         const std::function<bool(const std::string& type)>& shown = {});
    // The item of a row shown (none selected for another), no type chosen.
    void showFilterItemRow(int row);
    // A row clicked: after the pending questions; false when the user stayed.
    bool selectFilterItemRow(int row);
    // "&New" of the filter item: the chosen type for the chosen queue, after `ask` (when given);
    // a type only one queue may use is refused when one does.
    bool newFilterItem(const std::function<bool(const std::string& type)>& oneQueueOnly,
                       const std::function<bool()>& ask = {});
    TQDXQueueFilterItem* filterItemAt(int row) const {
        return rowObject<TQDXQueueFilterItem>(filterItemRows_, row);
    }
    // The selected item's filter type, else the chosen type's ("" without either).
    std::string filterTypeOfShown() const;
    void rewriteFilterItemRow(int row, const TQDXQueueFilterItem& item);
    virtual std::vector<std::string> filterItemCells(const TQDXQueueFilterItem& item) const = 0;
    // The items of the filter queue and its companion listed, none selected.
    void showCompanionFilters();
    // The new item of the chosen type in the companion's filter (made when it has none); null
    // when a reference failed.
    TQDXQueueFilterItem* addCompanionFilterItem(TQDXQueueDetails& companion);
    // An item applied: none selected, the change applied.
    void filterItemApplied();
    // The number checks of the companion's items: digits under "Device Numbers", and no other
    // item of the filter with the number. False after the refusal was shown.
    bool validFilterNumber(const std::string& number);
    bool filterNumberFree(const std::string& type, const std::string& number);
    // A fixed item's refusal shown; true when refused.
    bool refuseFixedFilter(const TQDXQueueFilterItem& item);
    // The number, route tag and resource group of the fields into the item.
    template <class F> static void storeFilterFields(TQDXQueueFilterItem& item, const F& fields) {
        item.FilterData = editor_detail::trimmed(fields.Number).substr(0, 40);
        item.RouteTag = editor_detail::trimmed(fields.RouteTag).substr(0, 30);
        item.ResourceGroupRef = fields.Group == nullptr ? std::string() : fields.Group->ResourceGroupRef;
    }
    virtual void showFilterItem(TQDXQueueFilterItem* item) = 0;

    TAdminContext& context_;
    const TQueueEditorVariant v_;
    TAgentSkillsPage agentSkills_;
    TSkillTemplatesPage templates_;
    TQueueEditorView* view_ = nullptr;
    std::unique_ptr<TRegistryData> registry_;
    std::unique_ptr<TQDXSQLMaster> master_;
    std::unique_ptr<G> graph_;
    std::string caption_;
    std::array<bool, 8> pending_{};
    bool modified_ = false;
    std::unique_ptr<TBusinessHours> businessHours_;
    bool queueIsNew_ = false;
    TQDXQueueDetails* current_ = nullptr;
    TEditorRows queueRows_{{"Queue Name"}};
    TQDXSkillDetails* skill_ = nullptr;
    bool skillIsNew_ = false;
    TEditorRows skillRows_{{"Skill Name", "Skill Description"}};
    TEditorRows filterQueueRows_{{"Queue Name"}};
    TEditorRows filterTypeRows_{{"Available Filters"}};
    TEditorRows filterItemRows_;
    TQDXQueueDetails* filterQueue_ = nullptr;
    const TQDXReasonCodeDetails* filterType_ = nullptr;
    int filterItemRow_ = -1;
    bool filterItemIsNew_ = false;
};

} // namespace admin
