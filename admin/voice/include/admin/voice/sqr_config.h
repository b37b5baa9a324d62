// The voice configuration editor's controller: the opening on the configuration database and the
// voice server, the marks of unsaved edits and their questions, "&OK" and "&Cancel", and the link
// to the voice server (TVPClient) and to the CT driver (console::TTSAPI) through which phrases
// and messages are recorded over the administrator's telephone. Qt-free: the view
// (sqr_config_form.h) shows what it holds. See docs/admin.md "The voice editor".
//
// Main thread only, but for the CT event thread, which hands queued CT events to the main loop
// one at a time through the lock-guarded event list; the release joins it before the list goes.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/sql/voice_requests.h"
#include "admin/tables/config_graphs.h"
#include "admin/voice/voice_script.h"
#include "admin/voice/vp_client.h"
#include "platform/thread.h"

namespace console {
class TTSAPI;
}

namespace admin {

class TAdminContext;
class TQDXSQLMaster;
class TRegistryData;

// What the controller asks of its view.
class TSQRConfigView {
public:
    virtual ~TSQRConfigView() = default;
    // The voice state changed (labels and buttons of the Phrases and Messages pages).
    virtual void ShowVoiceStatus(int state) = 0;
    // The page to show (0 General ... 7 Break Hours) and the control to focus, by name.
    virtual void ShowPage(int page, const std::string& control) = 0;
    // The "Connect" dialog ("Please pickup your handset.") shown or hidden.
    virtual void ShowOutgoingCall(bool shown) = 0;
    // The "Login Confirmation" dialog of a Halden host shown or hidden.
    virtual void ShowLoginConfirmation(bool shown) = 0;
    // A recording, a playing or a stop ended: the update and delete buttons of the pages again.
    virtual void RestoreVoiceButtons() {}
};

// The CT events queued for the main thread, under their own lock.
class TCTIEventList {
public:
    void Add(const TCTIEventStruc& event);
    // The oldest event into `out`; false when there is none.
    bool Oldest(TCTIEventStruc& out) const;
    void DeleteOldest();
    size_t Count() const;
    void Clear();

private:
    mutable platform::CriticalSection lock_;
    std::deque<TCTIEventStruc> events_ GUARDED_BY(lock_);
};

// The marks of unsaved edits, in the order their questions are asked.
enum class VoiceMark { InQueueMessage, General, Script, Session, Filter, Phrase, Message, Break, Count };

class TSQRConfigEditor {
public:
    enum Page {
        GeneralPage,
        PhrasesPage,
        MessagePage,
        InQueueMessagePage,
        VoiceScriptsPage,
        VoiceSessionPage,
        VoiceCallFiltersPage,
        BreakHoursPage
    };
    static constexpr const char* kClientName = "Vel Administrator";
    static constexpr const char* kApplicationName = "QDXCfg";

    explicit TSQRConfigEditor(TAdminContext& context);
    ~TSQRConfigEditor();
    TSQRConfigEditor(const TSQRConfigEditor&) = delete;
    TSQRConfigEditor& operator=(const TSQRConfigEditor&) = delete;

    void SetView(TSQRConfigView* view) { view_ = view; }

    // The opening; false when the editor must not open (its reason has been shown and whatever
    // was opened released).
    bool FormInitialise();
    const std::string& Caption() const { return caption_; }
    bool QueueLocationShown() const { return queueLocationShown_; }
    bool FreeFormatEntry() const { return freeFormat_; }
    bool VoiceProcessingAvailable() const { return voiceAvailable_; }
    // The administrator's telephones: the CT driver's devices, or the "UNK" devices of the
    // default resource group.
    const std::vector<std::string>& LocalDevices() const { return localDevices_; }

    bool Mark(VoiceMark m) const { return marks_[static_cast<size_t>(m)]; }
    void SetMark(VoiceMark m, bool on) { marks_[static_cast<size_t>(m)] = on; }
    bool ConfigChanged() const { return configChanged_; }
    void SetConfigChanged(bool on) { configChanged_ = on; }
    // The questions of the set marks in their order; 7 at the first No, else 6.
    int ConfirmAbandonChanges();
    void ClearChangeMarks();

    // "&OK" and "&Cancel": true when the editor is to close (its resources then released).
    bool OK();
    bool Cancel();
    // The common end of OK and Cancel; safe to call twice.
    void ReleaseVoiceResources();

    // ---- the voice-server and CT link ----
    TVPClient* Client() const { return client_.get(); }
    TVHBEventList& Events() { return events_; }
    bool VoiceServerConnected() const { return voiceServerConnected_; }
    int VoiceState() const { return voiceState_; }
    void SetVoiceStatus(int state);
    TPhrase& CurrentPhrase() { return phrase_; }
    TMessage& CurrentMessage() { return message_; }
    bool PhraseHoldsCall() const { return phraseHoldsCall_; }
    bool MessageHoldsCall() const { return messageHoldsCall_; }
    // The texts of the two local-device combos, kept by the view.
    std::string PhrasesLocalDevice, MessagesLocalDevice;
    // "Connect" of the Phrases and Messages pages: rings a voice port from the local device.
    void ConnectPhraseBtnClick();
    void ConnectMessageBtnClick();
    // "&Cancel" of the "Connect" dialog.
    void OutgoingCallCancel();
    // A Halden host confirms a telephone's login by a hang-up on it: the confirmation awaited by
    // the Messages page (else the Phrases page); closing its dialog ends it unconfirmed.
    bool LoginConfirmationPending() const {
        return messageConfirmation_.Pending || phraseConfirmation_.Pending;
    }
    void LoginConfirmationClosed();
    // The Messages page's device changed: its confirmation is awaited afresh.
    void MessagesLocalDevicesChange() { messageConfirmation_.Result = -1; }
    const std::vector<std::string>& ConfirmedDevices() const { return confirmedDevices_; }
    // The client's notification.
    void VPSClientEvent(int32_t event);
    // The CT driver's callbacks and the main thread's handling of the oldest queued event.
    void CTLineEvent(const CTLineEventRecord* record);
    void CTEnvironmentEvent(const CTEnvironmentRecord* record);
    void ProcessCTEvent();
    TCTIEventList& CTEvents() { return ctEvents_; }

    TSQRStaticDetails* Graph() const { return graph_.get(); }
    TRegistryData* Registry() const { return registry_.get(); }
    TQDXSQLMaster* Master() const { return master_.get(); }
    TScript& Script() { return script_; }

    // ---- the phrases and messages of the voice server (Phrases and Messages pages) ----
    // The phrases by kind: "PHS" user phrases, "SYS" system phrases; other references are
    // never kept.
    std::vector<TPhraseItem> UserPhrases, SystemPhrases;
    // Every message reported or saved: reference, description, type; Text1/Text2 the start and
    // end phrase references, Text3/Text4 their descriptions.
    std::vector<TMessageItem> Messages;
    // Asks for the phrases and the messages; false when either request failed.
    bool LoadPhrasesAndMessages();
    void AddPhrase(const std::string& ref, const std::string& description);
    void AddMessage(const std::string& ref, const std::string& description, const std::string& startRef,
                    const std::string& endRef, int32_t type);
    // The description of a phrase; empty when it is not kept.
    std::string PhraseDescriptionOf(const std::string& ref) const;
    // Whether a message starts or ends with the phrase.
    bool PhraseInUse(const std::string& ref) const;
    void RemovePhrase(const std::string& ref);
    // The message's entries go from every list that offers it (the script model's included);
    // `item` enters them again (a saved message) unless its reference is empty.
    void RemoveMessage(const std::string& ref);
    void AddMessageToLists(const TMessageItem& item);
    // The requests of the two pages: 0 done, 1 failed, 2 not sent.
    int Request(const std::function<int32_t(int32_t&)>& send, bool completion);

    // ---- the stored scripts (the Voice Scripts page) ----
    // Every script the voice server reported, each with its text; shown by description.
    TScriptsStringList& Scripts() { return scripts_; }
    // Asks the voice server for its scripts (each arrives as CreateNewScript); false when the
    // request was not sent or not confirmed.
    bool SetUpScripts();
    void CreateNewScript(const std::string& path, const std::string& ref,
                         const std::vector<std::string>& lines, const std::string& description);
    // The voice server's script folder and a new script reference; empty on failure.
    std::string RetrieveScriptDirectory();
    std::string RetrieveScriptID();
    // Sends the whole text; false when not sent or not confirmed.
    bool StoreScript(const TScriptLocation& location, const std::vector<std::string>& lines);
    bool DeleteScript(const std::string& ref);
    // Whether a voice session plays the script (a queue's in-queue message names it).
    bool ScriptUsedBySession(const std::string& ref) const;
    // The program's version text and the host's device configuration, as the box dialogs read
    // them.
    std::string VersionText() const;
    // An entry of the administration log.
    void WriteLog(const std::string& line);
    bool DeviceNumbers() const;

private:
    bool openDatabases();
    // The site details of the databases whose version differs from the program's, rewritten
    // with the program's version and their stored names.
    void rewriteSites();
    std::vector<int> siteRewrites_;
    bool OpenVoiceServerLink();
    bool LoginCTDriver();
    void connectPort(bool phrasePage);
    void refuse();
    bool closing_ = false;

    TAdminContext& context_;
    TSQRConfigView* view_ = nullptr;
    std::string caption_;
    std::unique_ptr<TRegistryData> registry_;
    std::unique_ptr<TQDXSQLMaster> master_;
    std::unique_ptr<TSQRStaticDetails> graph_;
    bool queueLocationShown_ = true, freeFormat_ = false;

    std::array<bool, static_cast<size_t>(VoiceMark::Count)> marks_{};
    bool configChanged_ = false;

    TScript script_;
    TScriptsStringList scripts_;

    TVHBEventList events_;
    std::unique_ptr<TVPClient> client_;
    bool voiceServerConnected_ = false;
    // A kind-1 notification came since the connect; none within the wait (silent_): the voice
    // server never answered it.
    bool connectAnswered_ = false, silent_ = false;
    TPhrase phrase_;   // Flag1 loaded, Flag2 new, Flag3 changed
    TMessage message_; // Flag1 open, Flag2 new, Flag3 changed
    bool phraseHoldsCall_ = false, messageHoldsCall_ = false;
    int voiceState_ = 0;
    struct TLoginConfirmation {
        bool Pending = false;
        int Result = -1; // -1 waiting, 0 confirmed, 1 cancelled
    };
    TLoginConfirmation phraseConfirmation_, messageConfirmation_;
    bool halden() const;
    // Sends through `send` and waits for its confirmation: false when not sent or it failed.
    bool confirmed(const std::function<int32_t(int32_t&)>& send);

    std::unique_ptr<console::TTSAPI> tsapi_;
    bool ctLoginConfirmed_ = false, ctLoginEnded_ = false, voiceAvailable_ = false;
    std::vector<std::string> localDevices_;
    std::vector<std::string> confirmedDevices_;
    TCTIEventList ctEvents_;
    std::unique_ptr<platform::FunctionThread> ctThread_;
    bool released_ = false;
};

} // namespace admin
