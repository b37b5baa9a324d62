// The web queue editor's controller: the call-back retry settings, the web skills, the web queues
// with their call queues and overflow rules, their data filters, the chat phrases with their
// phrase file and its upload, and the break hours of the web queues. Qt-free, on the ACD editor's
// pattern (acd_editor.h): it owns the SQL master, the graph and the pending flags, validates, and
// shows its boxes through the context's AdminMessages; the view (web_editor_form.h) shows what it
// holds and keeps the overflow rows. See docs/admin.md "The web queue editor". Main thread only.
#pragma once

#include "admin/base/ftp_upload.h"
#include "admin/queues/queue_editor_core.h"
#include "admin/queues/skill_pages.h"

namespace admin {

// What the web editor asks of its view: besides what every queue editor asks (focus, shown
// with its page, and the overflow rows of the Queues page; queue_editor_core.h), the upload's
// progress window.
class TWebConfigView : public TQueueEditorView {
public:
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

// The first five are every skill-queue editor's (queue_editor_core.h SkillQueueEditorVariant).
enum class WebPending { Skill, Queue, AgentSkills, FilterItem, QueueBreak, General, Phrase };

extern template class TQueueEditorCore<TWebStaticDetails, WebPending>;

class TWebConfigEditor final : public TQueueEditorCore<TWebStaticDetails, WebPending> {
public:
    static constexpr int kQueueRefKind = 2, kFilterRefKind = 3, kFilterItemRefKind = 6, kSkillRefKind = 1,
                         kPhraseRefKind = 16, kTemplateRefKind = 38;

    explicit TWebConfigEditor(TAdminContext& context);
    ~TWebConfigEditor() override;

    void SetView(TWebConfigView* view) { view_ = webView_ = view; }

    bool FormInitialise() override;
    // Also writes the registry values before the graph is saved.
    bool OK() override;

    int ConfirmAbandonChanges() override;
    // The flags a page change clears: all but General and a new phrase.
    void ClearPageFlags();

    // ---- General ----
    TCallBackFields CallBack;
    // From the registry when the scheduler user exists, else 3, 5 and 10; clears GeneralChanged.
    void ShowCallBackSettings();
    void GeneralEdited() { SetPending(WebPending::General, true); }
    // "&Update": the fields become the snapshot's values (written at "&OK").
    void UpdateGeneral();

    // ---- Skills (queue_editor_core.h) ----
    // The skills this editor lists: not system skills, process type "INT".
    std::vector<TQDXSkillDetails*> OfferedSkills() const override;

    // ---- "Skill Sets Template" and "Template Assignment": the "DATA" templates of the web
    // skills (skill_pages.h); a name edit is an applied change too, and a rename is not checked ----
    std::vector<TSkillTemplate*> DataTemplates() const { return templates_.Templates(); }
    // The agents a template may be applied to: the web option set, and a login type none of
    // "CNSLA", "GMOD", "SUP", "DEF", "WAL"; by name.
    std::vector<TQDXAgentDetails*> AssignmentAgents() const;

    // ---- Agent Skills: the "AGT" agents with the web option and their "INT" skills
    // (skill_pages.h); only "&Update" sets `Modified` and it does not list the agent again ----

    // ---- Queues: the web queues ----
    void FillQueuesPage();
    using TQueueEditorCore::Fields;
    void ShowQueue(TQDXQueueDetails* queue) override;
    bool SelectQueueRow(int row) { return selectSkillQueueRow(row); }
    void QueueEdited() { SetPending(WebPending::Queue, true); }
    bool NewQueue() { return newSkillQueue(); }
    bool UpdateQueue() { return updateSkillQueue(); }
    bool DeleteQueue() { return deleteSkillQueue({}); }
    bool ValidateQueue() override;
    // The web queues other than `except`, by name.
    std::vector<TQDXQueueDetails*> WebQueues(const TQDXQueueDetails* except = nullptr) const;

    // ---- Data Filters: the web queues and the "RTAG" and "LABEL" items of their call queues ----
    void FillFiltersPage();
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
    void updateDataObject(TQDXQueueDetails& queue) override;
    void showQueueFilters();
    void showFilterItem(TQDXQueueFilterItem* item) override;
    std::vector<std::string> filterItemCells(const TQDXQueueFilterItem& item) const override;
    bool validateFilterItem(const std::string& type, const TQDXQueueFilterItem* item,
                            const TQDXQueueFilter* filter);
    void storeFilterItem(TQDXQueueFilterItem& item, const std::string& type);
    void renumberPhrases();

    TWebConfigView* webView_ = nullptr;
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
