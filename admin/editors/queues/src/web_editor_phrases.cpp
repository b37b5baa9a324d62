// The web queue editor's "Chat Phrases" page (web_editor.h): the phrases, the joining and leaving
// texts, the phrase file and its FTP upload. See docs/admin.md "The web queue editor".
#include <algorithm>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/queues/web_editor.h"
#include "platform/paths.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

constexpr const char* kJoining = "JoiningPhrase";
constexpr const char* kLeaving = "LeavingPhrase";

// Tells the joining and leaving entries, which share the phrase list, from ordinary phrases. The
// name is trimmed first, so a padded "JoiningPhrase " still matches, but case must agree. The
// page's rows, the renumbering and the script's phrase count all leave out what this returns true
// for.
bool reserved(const TChatPhrases& phrase) {
    const std::string name = trimmed(phrase.PhraseName);
    return name == kJoining || name == kLeaving;
}

// Character codes, with a to z folded to upper case and no locale rules.
bool phraseTextLess(const std::unique_ptr<TChatPhrases>& a, const std::unique_ptr<TChatPhrases>& b) {
    // Strict ordering for BuildPhraseText's sort. 'a' (97) folds to 65, so "apple" and "Apple"
    // compare equal and the stable sort keeps their order. Going through unsigned char puts bytes
    // above 127 after ASCII whether or not char is signed.
    const std::string& x = a->PhraseDescription;
    const std::string& y = b->PhraseDescription;
    const auto fold = [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : static_cast<unsigned char>(c);
    };
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [&](char p, char q) { return fold(p) < fold(q); });
}

} // namespace

// Escapes a text for a double-quoted script string. Quotes and backslashes get a backslash, while
// '<', control characters and 127 become a hex escape: '<' is 0x3C, so hex[3] and hex[12] give
// \x3C. Bytes from 128 up pass through unchanged.
std::string PhraseScriptString(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The loop variable must be unsigned: as a negative char, a byte above 127 would pass the c <
    // 32 test and index hex below its start.
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '<' || c < 32 || c == 127) {
            // "</script>" or a line break would end the string or the script early.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void TWebConfigEditor::ShowPhrasePage() {
    phraseRows_.Clear();
    std::vector<TChatPhrases*> phrases;
    for (const auto& phrase : graph_->ChatPhrases)
        if (!reserved(*phrase))
            phrases.push_back(phrase.get());
    // The list is sorted by caption.
    std::stable_sort(phrases.begin(), phrases.end(), [](const TChatPhrases* a, const TChatPhrases* b) {
        // A plain byte comparison, so "Zebra" comes before "apple" here, while the file's order
        // folds case and puts "apple" first.
        return a->PhraseDescription < b->PhraseDescription;
    });
    // Each row carries a raw pointer to a phrase the graph owns, so a row must go when its phrase
    // is deleted.
    for (TChatPhrases* phrase : phrases)
        phraseRows_.Add({phrase->PhraseDescription}, phrase);
    // Loaded here directly because ShowPhrase fills these texts only when it has a phrase and no
    // joining or leaving edit is pending. With no ordinary phrases it would leave them as they
    // were.
    if (const TChatPhrases* joining = FindChatPhraseByName(graph_->ChatPhrases, kJoining))
        JoiningText = joining->PhraseDescription;
    if (const TChatPhrases* leaving = FindChatPhraseByName(graph_->ChatPhrases, kLeaving))
        LeavingText = leaving->PhraseDescription;
    phraseIsNew_ = false;
    ShowPhrase(phrases.empty() ? nullptr : phrases.front());
    Upload.WebServer = registry_->WebServer;
    Upload.UserName = registry_->WebServerUserName;
    phraseChanged_ = joinLeaveChanged_ = false;
}

// Makes a phrase current, or none for null, which empties the text box. It leaves phraseIsNew_
// alone, so callers set that flag themselves.
void TWebConfigEditor::ShowPhrase(TChatPhrases* phrase) {
    phrase_ = phrase;
    PhraseText = phrase == nullptr ? std::string() : phrase->PhraseDescription;
    // A pending joining or leaving edit must survive a change of row, so the stored texts are not
    // copied over it.
    if (phrase != nullptr && !joinLeaveChanged_) {
        if (const TChatPhrases* joining = FindChatPhraseByName(graph_->ChatPhrases, kJoining))
            JoiningText = joining->PhraseDescription;
        if (const TChatPhrases* leaving = FindChatPhraseByName(graph_->ChatPhrases, kLeaving))
            LeavingText = leaving->PhraseDescription;
    }
    phraseChanged_ = false;
}

void TWebConfigEditor::PhraseTextEdited() {
    // Blank text does not count as a change, so UpdatePhrase returns without storing an empty
    // phrase.
    phraseChanged_ = !trimmed(PhraseText).empty();
}

void TWebConfigEditor::JoinLeaveEdited() {
    // Both texts must be filled in. If either is blank the edit is not pending and UpdateJoinLeave
    // does nothing.
    joinLeaveChanged_ = !trimmed(JoiningText).empty() && !trimmed(LeavingText).empty();
}

bool TWebConfigEditor::SelectPhraseRow(int row) {
    // Only the joining or leaving texts pending: they stay, unasked and not refilled.
    const bool onlyJoinLeave = !phraseChanged_ && !phraseIsNew_ && joinLeaveChanged_;
    if (!onlyJoinLeave && ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    phraseIsNew_ = false;
    // A row outside the list, such as -1 for no selection, shows no phrase.
    ShowPhrase(row >= 0 && row < phraseRows_.Count() ? static_cast<TChatPhrases*>(phraseRows_.Object(row))
                                                     : nullptr);
    return true;
}

bool TWebConfigEditor::NewPhrase() {
    if (ConfirmAbandonChanges() != static_cast<int>(ModalAnswer::Yes))
        return false;
    ShowPhrase(nullptr);
    // Sends the next UpdatePhrase down its adding branch. Until then phrase_ is null, so
    // DeletePhrase has nothing to delete.
    phraseIsNew_ = true;
    focus("PhraseDescriptionEdit");
    return true;
}

std::string TWebConfigEditor::NextPhraseName() const {
    // The count includes the reserved entries: with both of them and three ordinary phrases the
    // next name is "Phrase6". The cut to 15 characters leaves nine for the digits.
    return ("Phrase" + std::to_string(graph_->ChatPhrases.Count() + 1)).substr(0, 15);
}

void TWebConfigEditor::UpdatePhrase() {
    assertMainThread();
    if (!phraseChanged_)
        return;
    if (phraseIsNew_) {
        const std::string ref = newRef(kPhraseRefKind);
        // Returning before anything is changed keeps the text and its flags, so the update can be
        // tried again.
        if (ref == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return;
        }
        auto made = std::make_unique<TChatPhrases>();
        made->PhraseName = NextPhraseName();
        made->PhraseRef = ref;
        made->PhraseDescription = PhraseText;
        writeLog("UpdateDataObject() : Chat Phrases: PhraseName=" + made->PhraseName + " ChatUniqueRef=" +
                 ref + " PhraseDescription=" + PhraseText + " Date/Time(" + LogDateTime() + ")");
        TChatPhrases* phrase = graph_->ChatPhrases.Add(std::move(made));
        phraseRows_.Add({phrase->PhraseDescription}, phrase);
        // The added phrase becomes the current one, so a further edit changes it instead of adding
        // another.
        phrase_ = phrase;
    } else if (phrase_ != nullptr) {
        phrase_->PhraseDescription = PhraseText;
        const int row = phraseRows_.RowOf(phrase_);
        if (row >= 0)
            phraseRows_.SetCell(row, 0, PhraseText);
    }
    phraseIsNew_ = phraseChanged_ = joinLeaveChanged_ = false;
    modified_ = true;
}

void TWebConfigEditor::UpdateJoinLeave() {
    if (!joinLeaveChanged_)
        return;
    // Only entries already in the list are updated; none is created for a missing name.
    if (TChatPhrases* joining = FindChatPhraseByName(graph_->ChatPhrases, kJoining))
        joining->PhraseDescription = JoiningText;
    if (TChatPhrases* leaving = FindChatPhraseByName(graph_->ChatPhrases, kLeaving))
        leaving->PhraseDescription = LeavingText;
    joinLeaveChanged_ = false;
    modified_ = true;
}

// Closes the gap a deletion leaves, following list order: JoiningPhrase, Phrase1, Phrase3 become
// JoiningPhrase, Phrase1, Phrase2.
void TWebConfigEditor::renumberPhrases() {
    int n = 0;
    for (const auto& phrase : graph_->ChatPhrases)
        if (!reserved(*phrase))
            phrase->PhraseName = "Phrase" + std::to_string(++n);
}

bool TWebConfigEditor::DeletePhrase() {
    assertMainThread();
    if (phrase_ == nullptr)
        return false;
    if (!askYes("Are you sure you want to delete the selected Phrase?"))
        return false;
    // The row is looked up while phrase_ is still valid, since Delete below ends the phrase's
    // life.
    const int row = phraseRows_.RowOf(phrase_);
    for (int i = 0; i < graph_->ChatPhrases.Count(); ++i)
        if (graph_->ChatPhrases.Items(i) == phrase_) {
            graph_->ChatPhrases.Delete(i);
            break;
        }
    phrase_ = nullptr;
    if (row >= 0)
        phraseRows_.Remove(row);
    // Selects the row above the deleted one: deleting row 3 selects row 2, and deleting row 0
    // selects the new row 0. The count check below covers a list left empty.
    const int select = row <= 0 ? 0 : row - 1;
    ShowPhrase(phraseRows_.Count() > 0 ? static_cast<TChatPhrases*>(phraseRows_.Object(select)) : nullptr);
    modified_ = true;
    renumberPhrases();
    return true;
}

// Builds the script text and, as a side effect, leaves the graph's own list sorted by caption. An
// empty result means the list holds nothing at all; with just the reserved entries a script with
// PhrasesCount=0 is still produced.
std::string TWebConfigEditor::BuildPhraseText() {
    auto& list = graph_->ChatPhrases;
    std::vector<std::unique_ptr<TChatPhrases>> sorted;
    // Ownership moves out and back while the phrase objects stay where they are, so phrase_ and
    // the row pointers remain valid.
    while (list.Count() > 0)
        sorted.push_back(list.Extract(0));
    std::stable_sort(sorted.begin(), sorted.end(), &phraseTextLess);
    for (auto& phrase : sorted)
        list.Add(std::move(phrase));
    if (list.Count() == 0)
        return {};
    std::vector<const TChatPhrases*> ordinary;
    for (const auto& phrase : list)
        if (!reserved(*phrase))
            ordinary.push_back(phrase.get());
    // The count is that of the phrases written, whether or not the reserved entries exist.
    std::string out = "var PhrasesCount=" + std::to_string(ordinary.size()) + ";\r\n\r\n";
    // These come from the page's fields, not the stored entries, so text not yet applied by
    // UpdateJoinLeave is written too.
    out += "var JoiningPhrase=\"" + PhraseScriptString(trimmed(JoiningText)) + "\";\r\n";
    out += "var LeavingPhrase=\"" + PhraseScriptString(trimmed(LeavingText)) + "\";\r\n\r\n";
    // Script names follow sorted position, starting at 1, and may differ from the PhraseName
    // stored in the entry.
    for (size_t i = 0; i < ordinary.size(); ++i)
        out += "var Phrase" + std::to_string(i + 1) + "=\"" +
               PhraseScriptString(ordinary[i]->PhraseDescription) + "\";\r\n";
    return out;
}

bool TWebConfigEditor::UploadPhrases() {
    assertMainThread();
    const std::string server = trimmed(Upload.WebServer), user = trimmed(Upload.UserName),
                      path = trimmed(Upload.Path);
    if (server.empty() || user.empty() || path.empty()) {
        inform(kUploadSettingsMessage);
        focus(server.empty() ? "WebServerEdit" : path.empty() ? "TxtWebPath" : "UserNameEdit");
        return false;
    }
    lastUpload_ = FtpOutcome::Success;
    bool stored = false;
    try {
        if (webView_ != nullptr)
            webView_->ShowProgress("Building Phrases File....");
        const std::string text = BuildPhraseText();
        bool built = false;
        if (text.empty()) {
            inform("No Phrase in list to Upload");
        } else {
            // The upload below reads this local file by name, so it must be written in full first.
            built = platform::replaceFile(kPhraseFileName, text);
            if (!built)
                inform("Could not create Phrases file.");
        }
        if (built) {
            if (webView_ != nullptr)
                webView_->ShowProgress("Connecting....");
            TFtpUploadRequest request;
            request.Host = Upload.WebServer;
            request.UserID = Upload.UserName;
            request.Password = Upload.Password;
            request.Port = FtpPort;
            request.LocalFile = kPhraseFileName;
            request.RemoteName = path + "/" + kPhraseFileName;
            if (webView_ != nullptr)
                webView_->ShowProgress("Uploading Phrases....");
            const TFtpUploadResult result = FtpUploadFile(request, [this](uint64_t sent, uint64_t total) {
                // A zero total would divide by zero. The percentage is rounded, then scaled by
                // ten: 2 of 3 bytes gives (200 + 1) / 3 = 67, so 670, and a finished upload gives
                // 1000.
                if (webView_ != nullptr && total > 0)
                    webView_->SetProgress(static_cast<int>((sent * 100 + total / 2) / total) * 10);
            });
            lastUpload_ = result.Outcome;
            // Failing to allocate or to store still means the server accepted the login, so the
            // server and user name are worth remembering below.
            const bool connected = result.Outcome == FtpOutcome::Success ||
                                   result.Outcome == FtpOutcome::AllocateFailed ||
                                   result.Outcome == FtpOutcome::UploadFailed;
            if (webView_ != nullptr && !connected)
                webView_->CloseProgress();
            switch (result.Outcome) {
            case FtpOutcome::Success:
                stored = true;
                inform(kUploadDoneMessage);
                break;
            case FtpOutcome::InvalidHost:
                inform(kUploadInvalidHostMessage);
                break;
            case FtpOutcome::ConnectionFailed:
                inform(kUploadConnectionMessage);
                break;
            case FtpOutcome::AuthenticationFailed:
                inform(kUploadAuthenticationMessage);
                focus("UserNameEdit");
                break;
            case FtpOutcome::AllocateFailed:
                inform("Space for phrases could not be allocated on Web Server.");
                break;
            case FtpOutcome::UploadFailed:
                inform("Phrases cannot be uploaded successfully.");
                break;
            }
            if (!result.Error.empty())
                LogException("TWebConfigForm.UploadPhrases", result.Error);
            if (connected) {
                // Kept in the snapshot, written to the registry when the editor saves.
                registry_->WebServer = server;
                registry_->WebServerUserName = user;
            }
        }
    } catch (const std::exception& e) {
        LogException("TWebConfigForm.UploadPhrases", e.what());
    }
    // Reached after success, failure or a caught exception alike, so the progress display does not
    // stay open.
    if (webView_ != nullptr) {
        webView_->CloseProgress();
        webView_->FocusControl("WebServerEdit");
    }
    return stored;
}

} // namespace admin
