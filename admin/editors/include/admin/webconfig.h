// The web queue editor's controller: the call-back retry settings, the web skills, the web queues
// with their call queues and overflow rules, their data filters, the chat phrases with their
// phrase file and its upload, and the break hours of the web queues. Qt-free, on the ACD editor's
// pattern (ccconfigu.h): it owns the SQL master, the graph and the pending flags, validates, and
// shows its boxes through the context's AdminMessages; the view (webconfig_form.h) shows what it
// holds and keeps the overflow rows. See docs/admin.md "The web queue editor". Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "admin/ccconfigu.h"
#include "admin/config_graphs.h"
#include "admin/editor_rows.h"
#include "admin/ftp_upload.h"

namespace admin {

class TAdminContext;
class TBusinessHours;
class TQDXSQLMaster;
class TRegistryData;

// What the web editor asks of its view: focus, the overflow rows of the Queues page, and the
// upload's progress window.
class TWebConfigView {
public:
    virtual ~TWebConfigView() = default;
    // Focuses a control by its form name (showing its page).
    virtual void FocusControl(const std::string& control) = 0;
    // The overflow rows: shown for a queue (or the defaults of a new one, queue null), checked
    // (false after the refusal was shown), and written into the queue.
    virtual void ShowOverflows(const TQDXQueueDetails* queue) = 0;
    virtual bool ValidateOverflows(const std::string& queueName) = 0;
    virtual void StoreOverflows(TQDXQueueDetails& queue) = 0;
    // The upload's progress window: shown with a caption, its position (0..1000), closed.
    virtual void ShowProgress(const std::string& caption) = 0;
    virtual void SetProgress(int position) = 0;
    virtual void CloseProgress() = 0;
};

// The three retry fields of the General page, as typed.
struct TCallBackFields {
    std::string Retries = "3", BusyMins = "5", UnansweredMins = "10";
};

// The upload group's four edits, as typed.
struct TUploadFields {
    std::string WebServer, UserName, Password, Path;
};

// What the Data Filters page shows of an item.
struct TDataFilterFields {
    std::string RouteTag, DataLabel, Data;
};

enum class WebPending { Skill, Queue, AgentSkills, FilterItem, QueueBreak, General, Phrase };

class TWebConfigEditor {
public:
    static constexpr int kQueueRefKind = 2, kFilterRefKind = 3, kFilterItemRefKind = 6, kSkillRefKind = 1,
                         kPhraseRefKind = 16, kTemplateRefKind = 38;

    explicit TWebConfigEditor(TAdminContext& context);
    ~TWebConfigEditor();
    TWebConfigEditor(const TWebConfigEditor&) = delete;
    TWebConfigEditor& operator=(const TWebConfigEditor&) = delete;

    void SetView(TWebConfigView* view) { view_ = view; }

    // The opening: refuses (false) with the refusal shown and everything freed.
    bool FormInitialise();
    std::string Caption() const { return caption_; }
    // "&OK": after the pending questions, writes the registry values and saves the graph when
    // something was applied; a failed save keeps the editor open with its changes.
    bool OK();
    bool Cancel();

    // The pending questions in their order; 7 at the first No, else 6.
    int ConfirmAbandonChanges();
    bool Pending(WebPending kind) const { return pending_[static_cast<size_t>(kind)]; }
    void SetPending(WebPending kind, bool on) { pending_[static_cast<size_t>(kind)] = on; }
    // The flags a page change clears: all but General and a new phrase.
    void ClearPageFlags();
    bool Modified() const { return modified_; }
    TBusinessHours& BusinessHours();

    TWebStaticDetails* Graph() const { return graph_.get(); }
    TQDXSQLMaster* Master() const { return master_.get(); }
    TRegistryData* Registry() const { return registry_.get(); }

    // ---- General ----
    TCallBackFields CallBack;
    // From the registry when the scheduler user exists, else 3, 5 and 10; clears GeneralChanged.
    void ShowCallBackSettings();
    void GeneralEdited() { SetPending(WebPending::General, true); }
    // "&Update": the fields become the snapshot's values (written at "&OK").
    void UpdateGeneral();

    // ---- Skills ----
    TEditorRows& SkillRows() { return skillRows_; }
    void FillSkillsPage();
    TQDXSkillDetails* CurrentSkill() const { return skill_; }
    bool SkillIsNew() const { return skillIsNew_; }
    TSkillFields SkillFields;
    void ShowSkill(TQDXSkillDetails* skill);
    void SkillEdited() { SetPending(WebPending::Skill, true); }
    bool SelectSkillRow(int row);
    bool NewSkill();
    bool UpdateSkill();
    bool DeleteSkill();
    // The skills this editor lists: not system skills, process type "INT".
    std::vector<TQDXSkillDetails*> OfferedSkills() const;

    // ---- "Skill Sets Template" and "Template Assignment": the "DATA" templates of the web
    // skills (skill_pages.h); a name edit is an applied change too, and a rename is not checked ----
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
    std::vector<TSkillTemplate*> DataTemplates() const { return templates_.Templates(); }
    // The agents a template may be applied to: the web option set, and a login type none of
    // "CNSLA", "GMOD", "SUP", "DEF", "WAL"; by name.
    std::vector<TQDXAgentDetails*> AssignmentAgents() const;
    void MarkModified() { modified_ = true; }

    // ---- Agent Skills: the "AGT" agents with the web option and their "INT" skills
    // (skill_pages.h); only "&Update" sets `Modified` and it does not list the agent again ----
    TAgentSkillsPage& AgentSkills() { return agentSkills_; }
    TEditorRows& AgentRows() { return agentSkills_.AgentRows(); }
    TEditorRows& AgentSkillRows() { return agentSkills_.AgentSkillRows(); }
    TEditorRows& AvailableSkillRows() { return agentSkills_.AvailableSkillRows(); }
    void FillAgentSkillsPage() { agentSkills_.Fill(graph_->Agents); }
    TQDXAgentDetails* CurrentAgent() const { return agentSkills_.CurrentAgent(); }
    bool SelectAgentRow(int row) { return agentSkills_.SelectAgentRow(row); }
    bool UpdateAgentSkills() { return agentSkills_.UpdateAgentSkills(); }
    void RevertAgentSkills() { agentSkills_.RevertAgentSkills(); }

    // ---- Queues ----
    TEditorRows& QueueRows() { return queueRows_; }
    void FillQueuesPage();
    TQDXQueueDetails* CurrentQueue() const { return current_; }
    bool QueueIsNew() const { return queueIsNew_; }
    TQueueFields Fields;
    void ShowQueue(TQDXQueueDetails* queue);
    bool SelectQueueRow(int row);
    void QueueEdited() { SetPending(WebPending::Queue, true); }
    bool NewQueue();
    bool UpdateQueue();
    bool DeleteQueue();
    bool ValidateQueue();
    // The web queues other than `except`, by name.
    std::vector<TQDXQueueDetails*> WebQueues(const TQDXQueueDetails* except = nullptr) const;

    // ---- Data Filters ----
    TEditorRows& FilterQueueRows() { return filterQueueRows_; }
    TEditorRows& FilterTypeRows() { return filterTypeRows_; }
    TEditorRows& FilterItemRows() { return filterItemRows_; }
    void FillFiltersPage();
    TQDXQueueDetails* FilterQueue() const { return filterQueue_; }
    TQDXQueueDetails* FilterCallQueue() const;
    const TQDXReasonCodeDetails* FilterType() const { return filterType_; }
    int FilterItemRow() const { return filterItemRow_; }
    bool FilterItemIsNew() const { return filterItemIsNew_; }
    TDataFilterFields FilterFields;
    bool SelectFilterQueueRow(int row);
    void SelectFilterTypeRow(int row);
    // After the pending questions; false when the user stayed.
    bool SelectFilterItemRow(int row);
    // A key typed in "Data:" (the other edits set no flag).
    void FilterDataTyped() { SetPending(WebPending::FilterItem, true); }
    void NewFilterItem();
    bool UpdateFilterItem();
    bool DeleteFilterItem();
    // The type of the selected row's filter, else of the selected type ("" without either).
    std::string FilterItemType() const;

    // ---- Chat Phrases ----
    // The ordinary phrases ("Phrases", by text); the record is the phrase.
    TEditorRows& PhraseRows() { return phraseRows_; }
    void ShowPhrasePage();
    TChatPhrases* CurrentPhrase() const { return phrase_; }
    bool PhraseIsNew() const { return phraseIsNew_; }
    bool PhraseChanged() const { return phraseChanged_; }
    bool JoinLeaveChanged() const { return joinLeaveChanged_; }
    std::string PhraseText, JoiningText = "has joined Conversation.", LeavingText = "has left Conversation.";
    TUploadFields Upload;
    // The edits changed: the flags follow the texts.
    void PhraseTextEdited();
    void JoinLeaveEdited();
    void ShowPhrase(TChatPhrases* phrase);
    bool SelectPhraseRow(int row);
    bool NewPhrase();
    void UpdatePhrase();
    void UpdateJoinLeave();
    bool DeletePhrase();
    // "Phrase" and the number of entries plus 1, cut to 15.
    std::string NextPhraseName() const;
    // The phrase file's text (CR LF lines), the list sorted by text first; empty without phrases.
    std::string BuildPhraseText();
    // "Up&load": the checks, the file in the working folder, the transfer and its messages.
    // True when the file was stored.
    bool UploadPhrases();
    // What the last upload that reached the transfer came to; a failed transfer may be tried
    // again at once.
    FtpOutcome LastUploadOutcome() const { return lastUpload_; }
    // The FTP port (21); tests point it at their own server.
    uint16_t FtpPort = 21;

private:
    bool refuse();
    std::string newRef(int kind);
    bool refuseField(const std::string& text, const std::string& control);
    void focus(const std::string& control);
    void markChanged(const std::string& ref);
    void forgetChanged(const std::string& ref);
    void setSkill(TQDXQueueDetails& queue);
    void updateDataObject(TQDXQueueDetails& queue);
    void updateCallQueue(TQDXQueueDetails& queue, TQDXQueueDetails& callQueue);
    int addQueueRow(TQDXQueueDetails& queue);
    void updateSkillObject(TQDXSkillDetails& skill);
    void showQueueFilters();
    void showFilterItem(TQDXQueueFilterItem* item);
    // An item row shown without a question.
    void showFilterItemRow(int row);
    std::vector<std::string> filterItemCells(const TQDXQueueFilterItem& item) const;
    bool validateFilterItem(const std::string& type, const TQDXQueueFilterItem* item,
                            const TQDXQueueFilter* filter);
    void storeFilterItem(TQDXQueueFilterItem& item, const std::string& type);
    void renumberPhrases();
    TSkillPageFrame skillPageFrame(WebPending pending);
    void writeLog(const std::string& line);

    TAdminContext& context_;
    TWebConfigView* view_ = nullptr;
    std::unique_ptr<TRegistryData> registry_;
    std::unique_ptr<TQDXSQLMaster> master_;
    std::unique_ptr<TWebStaticDetails> graph_;
    std::string caption_ = "Web Plexa Configuration ";
    std::array<bool, 7> pending_{};
    bool modified_ = false;
    std::unique_ptr<TBusinessHours> businessHours_;
    TEditorRows skillRows_{{"Skill Name", "Skill Description"}};
    TQDXSkillDetails* skill_ = nullptr;
    bool skillIsNew_ = false;
    TSkillTemplatesPage templates_;
    TAgentSkillsPage agentSkills_;
    TEditorRows queueRows_{{"Queue Name"}};
    TQDXQueueDetails* current_ = nullptr;
    bool queueIsNew_ = false;
    TEditorRows filterQueueRows_{{"Queue Name"}};
    TEditorRows filterTypeRows_{{"Available Filters"}};
    TEditorRows filterItemRows_{{"Data filter type", "Data", "Data Label", "Routing Tag"}};
    TQDXQueueDetails* filterQueue_ = nullptr;
    const TQDXReasonCodeDetails* filterType_ = nullptr;
    int filterItemRow_ = -1;
    bool filterItemIsNew_ = false;
    TEditorRows phraseRows_{{"Phrases"}};
    TChatPhrases* phrase_ = nullptr;
    bool phraseIsNew_ = false, phraseChanged_ = false, joinLeaveChanged_ = false;
    FtpOutcome lastUpload_ = FtpOutcome::Success;
};

// The texts of the web editor that tests compare.
inline constexpr const char* kUploadSettingsMessage = "Please enter valid connection information.";
inline constexpr const char* kUploadDoneMessage = "Upload Completed Successfully.";
inline constexpr const char* kUploadAuthenticationMessage =
    "Authentication Failed!\rPlease check User Name and Password.";
inline constexpr const char* kUploadInvalidHostMessage =
    "Invalid Host Name!\rPlease check the Web Server name.";
inline constexpr const char* kUploadConnectionMessage =
    "Unable to connect with the Web Server!\rPlease contact the Network Administrator.";
inline constexpr const char* kPhraseFileName = "Phrases.js";

// A text inside the double quotes of a script string: backslash, double quote, "<" and the
// control characters escaped, so that the line stays one string whatever was pasted.
std::string PhraseScriptString(const std::string& text);

} // namespace admin
