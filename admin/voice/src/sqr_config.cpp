#include "admin/voice/sqr_config.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/master/sql_master.h"
#include "admin/sql/db_settings.h"
#include "admin/sql/status_texts.h"
#include "common/ctbinding/tsapi.h"
#include "platform/db.h"
#include "platform/loop.h"
#include "platform/text.h"

namespace admin {

namespace {

constexpr const char* kLostVoiceServer = "You have lost connection with the voice server.";
constexpr const char* kUnknownConnectError =
    "Unable to continue because an unknown error occured during connection.";
constexpr const char* kNoVoiceServer = "Unable to continue due to lost connection with the voice server.";
constexpr const char* kChangesLost =
    "Connection to the voice server has been terminated. Changes will be lost.";

// The waits of 300 rounds of 10 ms and of 300 rounds of 100 ms, on the program clock.
constexpr std::chrono::milliseconds kConfirmWait{3000}, kLogoutWait{30000}, kThreadWait{5000};
// The connect's outcome and the CT driver's login confirmation are on their way once the connect
// and the login were made: they are waited for as long as an answer of the voice server, not
// 300 rounds of 5 ms, which a loaded machine exceeds (the editor then did not open).
constexpr std::chrono::milliseconds kConnectWait{TVHBEventList::kWaitMs};
constexpr const char* kVoiceServerSilent =
    "The voice server did not answer the connection within a minute. Please open the editor again to retry.";

void inform(const std::string& text) {
    if (AdminMessages* m = adminMessages())
        m->Information(text);
}

bool askYes(const std::string& text) {
    return ConfirmYesNo(text) == ModalAnswer::Yes;
}

void hourglass(bool on) {
    if (AdminMessages* m = adminMessages())
        m->SetHourglass(on);
}

std::string trimmed(std::string_view text, size_t most = std::string::npos) {
    std::string t(platform::trim(text));
    if (t.size() > most)
        t.resize(most);
    return t;
}

constexpr const char* kMarkQuestions[] = {
    "The current In Queue Message details have been changed.\n\rDo you want to abandon changes?",
    "The general details have been changed.\n\rDo you want to abandon changes?",
    "The current Voice Script details have been changed.\n\rDo you want to abandon changes?",
    "The current Voice Session details have been changed.\n\rDo you want to abandon changes?",
    "The current Voice Filter details have been changed.\n\rDo you want to abandon changes?",
    "The current phrase details have been changed.\n\rDo you want to abandon changes?",
    "The current message details have been changed.\n\rDo you want to abandon changes?",
    "The current break hours details have been changed.\n\rDo you want to abandon changes?",
};

} // namespace

void TCTIEventList::Add(const TCTIEventStruc& event) {
    platform::Locker g(lock_);
    events_.push_back(event);
}

bool TCTIEventList::Oldest(TCTIEventStruc& out) const {
    platform::Locker g(lock_);
    if (events_.empty())
        return false;
    out = events_.front();
    return true;
}

void TCTIEventList::DeleteOldest() {
    platform::Locker g(lock_);
    if (!events_.empty())
        events_.pop_front();
}

size_t TCTIEventList::Count() const {
    platform::Locker g(lock_);
    return events_.size();
}

void TCTIEventList::Clear() {
    platform::Locker g(lock_);
    events_.clear();
}

TSQRConfigEditor::TSQRConfigEditor(TAdminContext& context) : context_(context) {}

TSQRConfigEditor::~TSQRConfigEditor() {
    ReleaseVoiceResources();
}

void TSQRConfigEditor::refuse() {
    ReleaseVoiceResources();
    hourglass(false);
}

bool TSQRConfigEditor::openDatabases() {
    TRegistryData& r = *registry_;
    if (r.ConfigStatus == "Closed" || r.ConfigDatabase.empty()) {
        inform("A Configuration database has not been selected. Please go to the main menu and select "
               "'Database', followed by 'Config DB' and either open an existing configuration databse or "
               "create and open a new configuration database");
        return false;
    }
    if (r.LogDatabase.empty()) {
        inform("A Log database has not been selected. This is required when using a configuration database.");
        return false;
    }
    std::string name = std::filesystem::path(r.ConfigDatabase).filename().string();
    if (name.empty())
        name = r.ConfigDatabase;
    caption_ = "Database " + name;
    if (!ConfigureDSN(r.LogDatabase, 0, r.LogDriver, r.LogServer, false) ||
        !ConfigureDSN(r.ConfigDatabase, 1, r.ConfigDriver, r.ConfigServer, false))
        return false;
    master_ = std::make_unique<TQDXSQLMaster>();
    graph_ = std::make_unique<TSQRStaticDetails>();
    try {
        SetConfigConnection(master_->Environment(), r);
    } catch (const std::exception&) {
        inform("Incorrect ACD database connection details.");
    }
    try {
        SetLogConnection(master_->Environment(), r);
    } catch (const std::exception&) {
        inform("Incorrect Log database connection details.");
    }
    int32_t status = 0;
    try {
        master_->LoadSQRStaticDetails(*graph_, status);
    } catch (const std::exception&) {
        inform("Failed to connect, database connection details may be incorrect.");
        return false;
    }
    if (status != 0) {
        inform(ReadErrorTextOf(master_->Environment(), status));
        return false;
    }
    std::string configVersion, logVersion;
    int32_t configMajor = 0, configMinor = 0, logMajor = 0, logMinor = 0;
    if (!CheckDatabaseVersion(r.ConfigDatabase, 1, r.ConfigVersionNo, r.ConfigMajorNo, r.ConfigMinorNo,
                              configVersion, configMajor, configMinor, r.ConfigLogin, r.ConfigPassword) ||
        !CheckDatabaseVersion(r.LogDatabase, 0, r.LogVersionNo, r.LogMajorNo, r.LogMinorNo, logVersion,
                              logMajor, logMinor, r.LogLogin, r.LogPassword))
        return false;
    siteRewrites_.clear();
    if (SiteVersionDiffers(configVersion, configMajor, configMinor, r.Version, r.Major, r.Minor))
        siteRewrites_.push_back(1);
    if (SiteVersionDiffers(logVersion, logMajor, logMinor, r.Version, r.Major, r.Minor))
        siteRewrites_.push_back(0);
    return true;
}

void TSQRConfigEditor::rewriteSites() {
    const TRegistryData& r = *registry_;
    for (const int kind : siteRewrites_) {
        const bool config = kind == 1;
        std::string company, user, product;
        if (ReadSiteNames(kind, config ? r.ConfigLogin : r.LogLogin,
                          config ? r.ConfigPassword : r.LogPassword, company, user, product))
            WriteSiteDetails(config ? r.ConfigDatabase : r.LogDatabase, kind, company, user, product,
                             r.Version, r.Major, r.Minor, config ? r.ConfigLogin : r.LogLogin,
                             config ? r.ConfigPassword : r.LogPassword);
    }
    siteRewrites_.clear();
}

bool TSQRConfigEditor::FormInitialise() {
    try {
        hourglass(true);
        released_ = false;
        closing_ = false;
        registry_ = std::make_unique<TRegistryData>(*context_.Registry);
        queueLocationShown_ = registry_->VoiceQueueLocationRequired;
        freeFormat_ = registry_->AllowFreeFormatEntry;
        context_.ChangedQueues.clear();
        context_.ChangedQueuesOnly = true;
        if (!openDatabases()) {
            refuse();
            return false;
        }
        silent_ = false;
        if (!OpenVoiceServerLink()) {
            // Only a voice-server failure says so; the others have shown their own reason.
            inform(silent_ ? kVoiceServerSilent : kLostVoiceServer);
            refuse();
            return false;
        }
        phraseHoldsCall_ = messageHoldsCall_ = false;
        script_.Agents.Items.clear();
        for (int i = 0; i < graph_->Agents.Count(); ++i)
            script_.Agents.Items.push_back(graph_->Agents.Items(i));
        script_.Queues.Items.clear();
        for (int i = 0; i < graph_->Queues.Count(); ++i)
            script_.Queues.Items.push_back(graph_->Queues.Items(i));
        scripts_.Items.clear();
        UserPhrases.clear();
        SystemPhrases.clear();
        Messages.clear();
        script_.Messages.Items.clear();
        LoadPhrasesAndMessages();
        SetUpScripts();
        voiceAvailable_ = LoginCTDriver();
        rewriteSites();
        ClearChangeMarks();
        configChanged_ = false;
        hourglass(false);
        if (!voiceAvailable_) {
            inform("Unable to connect phone lines, Voice processing will not be available.");
            SetVoiceStatus(0);
        } else {
            SetVoiceStatus(1);
        }
        confirmedDevices_.clear();
        return true;
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.FormInitialise", e.what());
        refuse();
        return false;
    }
}

bool TSQRConfigEditor::OpenVoiceServerLink() {
    try {
        client_ = std::make_unique<TVPClient>(context_.MainLoop);
        client_->SetOnVPSClientEvent([this](int32_t event) { VPSClientEvent(event); });
        voiceServerConnected_ = false;
        connectAnswered_ = false;
        const std::string& name = registry_->VoiceServerName;
        if (client_->Connect(IsIPAddress(name) ? 2 : 1, name,
                             static_cast<uint16_t>(registry_->VoiceServerPort)) != 0)
            return false;
        hourglass(true);
        platform::EventLoop::waitServing([this] { return connectAnswered_; }, kConnectWait);
        hourglass(false);
        if (!connectAnswered_)
            silent_ = true;
        if (!voiceServerConnected_)
            return false;
        int32_t id = 0, value = 0;
        if (client_->Register(kClientName, id) != 0 || events_.WaitForCompletion(id, value) != 0) {
            client_->Disconnect();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.OpenVoiceServerLink", e.what());
        return false;
    }
}

bool TSQRConfigEditor::LoginCTDriver() {
    try {
        tsapi_ = std::make_unique<console::TTSAPI>();
        tsapi_->SetLineEventCBProc([this](const CTLineEventRecord* r) { CTLineEvent(r); });
        tsapi_->SetEnvironmentEventCBProc([this](const CTEnvironmentRecord* r) { CTEnvironmentEvent(r); });
        ctLoginConfirmed_ = ctLoginEnded_ = false;
        if (!tsapi_->IsLoggedIn() &&
            tsapi_->TLoginServer(0, "", "", registry_->CTDriverName, kApplicationName) != 0)
            return false;
        hourglass(true);
        platform::EventLoop::waitServing([this] { return ctLoginConfirmed_ || ctLoginEnded_; }, kConnectWait);
        hourglass(false);
        if (!ctLoginConfirmed_)
            return false;
        localDevices_.clear();
        if (registry_->TSPDeviceListAvailable) {
            for (bool more = tsapi_->SetFirstDeviceInList(); more; more = tsapi_->SetNextDeviceInList())
                if (const char* d = tsapi_->GetCurrentDeviceInList())
                    localDevices_.push_back(trimmed(d));
        } else if (TResourceGroup* group = graph_->ResourceGroups.DefaultGroup) {
            if (const TQDXDeviceList* list = TResourceGroupList::DeviceListOfKind(*group, "UNK"))
                for (int i = 0; i < list->Count(); ++i)
                    localDevices_.push_back(trimmed(list->Items(i)->DeviceName));
        }
        script_.Devices = localDevices_;
        platform::EventLoop* loop = context_.MainLoop ? context_.MainLoop : platform::EventLoop::current();
        ctThread_ = std::make_unique<platform::FunctionThread>(
            "ct events", [this, loop](platform::FunctionThread& t) {
                while (!t.terminated()) {
                    while (ctEvents_.Count() > 0 && !t.terminated()) {
                        loop->invoke([this] { ProcessCTEvent(); });
                        ctEvents_.DeleteOldest();
                        if (!t.sleepFor(50))
                            return;
                    }
                    if (!t.sleepFor(50))
                        return;
                }
            });
        ctThread_->start();
        return true;
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.LoginCTDriver", e.what());
        return false;
    }
}

int TSQRConfigEditor::ConfirmAbandonChanges() {
    for (size_t i = 0; i < marks_.size(); ++i) {
        if (!marks_[i])
            continue;
        if (!askYes(kMarkQuestions[i]))
            return 7; // the first No keeps every edit
        if (i == static_cast<size_t>(VoiceMark::Phrase) || i == static_cast<size_t>(VoiceMark::Message))
            marks_[i] = false;
    }
    return 6;
}

void TSQRConfigEditor::ClearChangeMarks() {
    for (const VoiceMark m : {VoiceMark::InQueueMessage, VoiceMark::Session, VoiceMark::Script,
                              VoiceMark::Break, VoiceMark::Filter})
        SetMark(m, false);
}

bool TSQRConfigEditor::OK() {
    try {
        if (ConfirmAbandonChanges() != 6)
            return false;
        hourglass(true);
        if (graph_->InQueueMessages.Count() > 0 &&
            trimmed(graph_->DefaultDetails.IQP_Threshold_Message_ID).empty()) {
            inform("Exceeded Threshold Override Message cannot be none.");
            hourglass(false);
            if (view_)
                view_->ShowPage(GeneralPage, "IQP_ThresholdOverideMessageList");
            return false;
        }
        if (configChanged_) {
            int32_t status = 0;
            master_->SaveSQRStaticDetails(*graph_, status);
            if (status != 0) {
                // The edits stay so that the save can be tried again or cancelled.
                inform(ReturnWriteErrorText(status));
                hourglass(false);
                return false;
            }
            inform("Changes will not take effect until the Vel Plexa Server is restarted.");
            configChanged_ = false;
        }
        const bool call = phraseHoldsCall_ || messageHoldsCall_;
        if (tsapi_ && phraseHoldsCall_)
            tsapi_->TClearCall(phrase_.CallNumber, trimmed(PhrasesLocalDevice, 63));
        else if (tsapi_ && messageHoldsCall_)
            tsapi_->TClearCall(message_.CallNumber, trimmed(MessagesLocalDevice, 63));
        if (call && client_ && client_->Connected()) {
            int32_t id = 0, value = 0;
            if (client_->FreePort(client_->PortIdentifier(), id) == 0)
                events_.WaitForConfirmation(id, value);
        }
        ReleaseVoiceResources();
        hourglass(false);
        return true;
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.CloseButtonClick", e.what());
        hourglass(false);
        return false;
    }
}

bool TSQRConfigEditor::Cancel() {
    try {
        if (ConfirmAbandonChanges() != 6)
            return false;
        if (configChanged_ && !askYes("You have made changes to the configuration. \n\rAre you sure you want "
                                      "to abandon these changes?"))
            return false;
        hourglass(true);
        SetMark(VoiceMark::Phrase, false);
        SetMark(VoiceMark::Message, false);
        const bool call = phraseHoldsCall_ || messageHoldsCall_;
        if (tsapi_ && phraseHoldsCall_)
            tsapi_->TClearCall(phrase_.CallNumber, trimmed(PhrasesLocalDevice, 63));
        else if (tsapi_ && messageHoldsCall_)
            tsapi_->TClearCall(message_.CallNumber, trimmed(MessagesLocalDevice, 63));
        if (call && client_) {
            int32_t id = 0, value = 0;
            if (client_->FreePort(client_->PortIdentifier(), id) == 0)
                events_.WaitForConfirmation(id, value);
        }
        ReleaseVoiceResources();
        hourglass(false);
        return true;
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.CancelButtonClick", e.what());
        hourglass(false);
        return false;
    }
}

void TSQRConfigEditor::ReleaseVoiceResources() {
    if (released_)
        return;
    released_ = true;
    try {
        if (tsapi_) {
            tsapi_->TLogOutServer();
            platform::EventLoop::waitServing([this] { return !tsapi_->IsLoggedIn(); }, kLogoutWait);
        }
        // The CT event thread is joined before the list it reads goes.
        if (ctThread_) {
            ctThread_->stop(kThreadWait);
            ctThread_.reset();
        }
        if (client_) {
            if (client_->Connected() && client_->Registered()) {
                int32_t id = 0, value = 0;
                if (client_->Unregister(id) == 0)
                    events_.WaitForConfirmation(id, value);
            }
            if (client_->Connected()) {
                closing_ = true;
                client_->Disconnect();
            }
            client_.reset();
        }
        voiceServerConnected_ = false;
        phrase_ = {};
        message_ = {};
        phraseHoldsCall_ = messageHoldsCall_ = false;
        ctEvents_.Clear();
        confirmedDevices_.clear();
        script_.Clear();
        tsapi_.reset();
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.ReleaseVoiceResources", e.what());
    }
}

void TSQRConfigEditor::SetVoiceStatus(int state) {
    voiceState_ = state;
    phrase_.Status = state;
    message_.Status = state;
    if (view_)
        view_->ShowVoiceStatus(state);
}

void TSQRConfigEditor::VPSClientEvent(int32_t event) {
    try {
        TVPClient& c = *client_;
        switch (event) {
        case TVPClient::kConnection:
            connectAnswered_ = true;
            if (c.Connected()) {
                voiceServerConnected_ = true;
            } else {
                const bool was = voiceServerConnected_;
                voiceServerConnected_ = false;
                if (!closing_ && was)
                    inform("You have lost connection with the Voice Server.");
            }
            break;
        case TVPClient::kConfirmed:
            events_.SetEventConfirmed(c.InvokeIdentifier());
            break;
        case TVPClient::kFailed:
            events_.SetEventFailed(c.InvokeIdentifier(), c.ReasonCode());
            break;
        case TVPClient::kSession:
            if (c.Registered())
                events_.SetEventCompleted(c.InvokeIdentifier());
            else
                events_.SetEventResult(c.InvokeIdentifier(), -1);
            break;
        case TVPClient::kPhraseStored:
        case TVPClient::kPhraseDeleted:
            if (!c.PhraseIdentifier().empty())
                events_.SetEventCompleted(c.InvokeIdentifier());
            else
                events_.SetEventResult(c.InvokeIdentifier(), -1);
            break;
        case TVPClient::kPhraseRecorded:
        case TVPClient::kPhraseStopped:
        case TVPClient::kRecordStopped:
        case TVPClient::kMessageStopped:
            if (event == TVPClient::kPhraseRecorded)
                phrase_.Flag1 = true;
            SetVoiceStatus(3);
            if (view_)
                view_->RestoreVoiceButtons();
            break;
        case TVPClient::kPhrase:
            AddPhrase(c.PhraseIdentifier(), c.Description());
            break;
        case TVPClient::kMessage:
            AddMessage(c.MessageIdentifier(), c.Description(), c.StartPhraseIdentifier(),
                       c.EndPhraseIdentifier(), c.MessageType());
            break;
        case TVPClient::kScript:
            CreateNewScript(c.Directory(), c.ScriptIdentifier(), c.ScriptDetail(), c.Description());
            break;
        case TVPClient::kMessageStored:
        case TVPClient::kMessageDeleted:
            if (!c.MessageIdentifier().empty())
                events_.SetEventCompleted(c.InvokeIdentifier());
            else
                events_.SetEventResult(c.InvokeIdentifier(), -1);
            break;
        default:
            break;
        }
    } catch (...) {
    }
}

void TSQRConfigEditor::CTLineEvent(const CTLineEventRecord* record) {
    try {
        if (record)
            ctEvents_.Add(*record);
    } catch (...) {
    }
}

void TSQRConfigEditor::CTEnvironmentEvent(const CTEnvironmentRecord* record) {
    if (!record || record->P != SEVT_LOGIN)
        return;
    if (record->E == EEVT_ON) {
        ctLoginConfirmed_ = true;
    } else if (record->E == EEVT_OFF) {
        ctLoginEnded_ = true;
        hourglass(false);
    }
}

void TSQRConfigEditor::ProcessCTEvent() {
    try {
        TCTIEventStruc e;
        if (!tsapi_ || !tsapi_->IsLoggedIn() || !ctEvents_.Oldest(e))
            return;
        const bool either = phraseHoldsCall_ || messageHoldsCall_;
        switch (e.ET) {
        case DEVT_DIALING:
            if (phraseHoldsCall_)
                phrase_.CallNumber = e.CID;
            else if (messageHoldsCall_)
                message_.CallNumber = e.CID;
            if (either && view_)
                view_->ShowOutgoingCall(true);
            break;
        case DEVT_RINGINGOUT:
            if (either && halden()) {
                if (phraseHoldsCall_)
                    phrase_.CallNumber = e.CID;
                else
                    message_.CallNumber = e.CID;
            }
            if (either && view_)
                view_->ShowOutgoingCall(false);
            break;
        case DEVT_CONNECTED:
            if (phraseHoldsCall_) {
                if (!trimmed(phrase_.PhraseRef).empty()) {
                    int32_t id = 0, value = 0;
                    if (client_->LoadPhrase(client_->PortIdentifier(), phrase_.PhraseRef, id) != 0) {
                        inform("An unknown voice server communication error has occrued");
                        break;
                    }
                    if (events_.WaitForConfirmation(id, value) != 0)
                        inform("This phrase contains an unknown problem.");
                    else
                        phrase_.Flag1 = true;
                }
                SetVoiceStatus(3);
            } else if (messageHoldsCall_) {
                SetVoiceStatus(3);
            }
            break;
        case DEVT_ONHOOK: {
            const bool connected = voiceServerConnected_;
            if ((phraseHoldsCall_ && connected && Mark(VoiceMark::Phrase) && phrase_.Flag1) ||
                (!phraseHoldsCall_ && messageHoldsCall_ && connected && Mark(VoiceMark::Message) &&
                 message_.Flag1))
                inform(kChangesLost);
            if (either)
                tsapi_->MonitorStopDevice(
                    trimmed(phraseHoldsCall_ ? PhrasesLocalDevice : MessagesLocalDevice, 63));
            if (connected && either) {
                int32_t id = 0, value = 0;
                if (client_->FreePort(client_->PortIdentifier(), id) == 0)
                    events_.WaitForConfirmation(id, value);
            }
            if (phraseHoldsCall_) {
                phrase_ = {};
                phraseHoldsCall_ = false;
                SetMark(VoiceMark::Phrase, false);
                SetVoiceStatus(1);
            } else if (messageHoldsCall_) {
                message_ = {};
                messageHoldsCall_ = false;
                SetMark(VoiceMark::Message, false);
                SetVoiceStatus(1);
            }
            // A hang-up is how a Halden host confirms a telephone's login.
            if (messageConfirmation_.Pending) {
                messageConfirmation_.Result = 0;
                confirmedDevices_.push_back(trimmed(MessagesLocalDevice));
            } else if (phraseConfirmation_.Pending) {
                phraseConfirmation_.Result = 0;
                confirmedDevices_.push_back(trimmed(PhrasesLocalDevice));
            }
            break;
        }
        default:
            break;
        }
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.ProcessCTEvent", e.what());
    }
}

void TSQRConfigEditor::ConnectPhraseBtnClick() {
    connectPort(true);
}

void TSQRConfigEditor::ConnectMessageBtnClick() {
    connectPort(false);
}

void TSQRConfigEditor::connectPort(bool phrasePage) {
    try {
        if (!voiceServerConnected_ || !client_) {
            inform(kNoVoiceServer);
            return;
        }
        const std::string device = trimmed(phrasePage ? PhrasesLocalDevice : MessagesLocalDevice, 63);
        if (device.empty()) {
            inform("Please specify your local device.");
            return;
        }
        bool monitored = false;
        if (halden() && std::find(confirmedDevices_.begin(), confirmedDevices_.end(), device) ==
                            confirmedDevices_.end()) {
            if (!tsapi_ || tsapi_->MonitorStartDevice(device, MT_CONTROL) != 0) {
                inform(kUnknownConnectError);
                return;
            }
            TLoginConfirmation& c = phrasePage ? phraseConfirmation_ : messageConfirmation_;
            c.Pending = true;
            c.Result = -1;
            if (view_)
                view_->ShowLoginConfirmation(true);
            hourglass(true);
            platform::EventLoop::waitServing([&c] { return c.Result != -1; }, kConfirmWait);
            hourglass(false);
            c.Pending = false;
            if (view_)
                view_->ShowLoginConfirmation(false);
            if (c.Result != 0) {
                tsapi_->MonitorStopDevice(device);
                return;
            }
            monitored = true;
        }
        if (!voiceServerConnected_) {
            inform(kNoVoiceServer);
            return;
        }
        hourglass(true);
        int32_t id = 0, value = 0;
        if (client_->AllocatePort(id) != 0 || events_.WaitForConfirmation(id, value) != 0) {
            hourglass(false);
            inform(kUnknownConnectError);
            return;
        }
        if (!monitored)
            monitored = tsapi_ && tsapi_->MonitorStartDevice(device, MT_CONTROL) == 0;
        if (!monitored) {
            client_->FreePort(client_->PortIdentifier(), id);
            hourglass(false);
            inform(kUnknownConnectError);
            return;
        }
        if (tsapi_->TMakeCall(device, trimmed(client_->PortIdentifier(), 63)) != 0) {
            client_->FreePort(client_->PortIdentifier(), id);
            tsapi_->MonitorStopDevice(device);
            hourglass(false);
            inform("Unable to continue because and error occured when connecting to a voice port");
            SetVoiceStatus(1);
            return;
        }
        PhrasesLocalDevice = MessagesLocalDevice = device;
        phraseHoldsCall_ = messageHoldsCall_ = true;
        SetVoiceStatus(2);
        hourglass(false);
    } catch (const std::exception& e) {
        LogException(phrasePage ? "TSQRConfigForm.ConnectPhraseBtnClick"
                                : "TSQRConfigForm.ConnectMessageBtnClick",
                     e.what());
        hourglass(false);
    }
}

bool TSQRConfigEditor::confirmed(const std::function<int32_t(int32_t&)>& send) {
    if (!client_)
        return false;
    int32_t id = -1, value = 0;
    return send(id) == 0 && events_.WaitForConfirmation(id, value) == 0;
}

int TSQRConfigEditor::Request(const std::function<int32_t(int32_t&)>& send, bool completion) {
    if (!client_)
        return 2;
    int32_t id = -1, value = 0;
    if (send(id) != 0)
        return 2;
    return (completion ? events_.WaitForCompletion(id, value) : events_.WaitForConfirmation(id, value)) == 0
               ? 0
               : 1;
}

bool TSQRConfigEditor::LoadPhrasesAndMessages() {
    try {
        if (!confirmed([this](int32_t& id) { return client_->GetPhrases(id); }))
            return false;
        if (!confirmed([this](int32_t& id) { return client_->GetMessages(id); }))
            return false;
        // The phrase descriptions of the messages are known once every phrase arrived.
        for (TMessageItem& m : Messages) {
            m.Text3 = PhraseDescriptionOf(m.Text1);
            m.Text4 = PhraseDescriptionOf(m.Text2);
        }
        const std::vector<TMessageItem> reported = Messages;
        Messages.clear();
        for (const TMessageItem& m : reported)
            AddMessageToLists(m);
        return true;
    } catch (const std::exception& e) {
        LogException("TSQRConfigForm.LoadPhrasesAndMessages", e.what());
        return false;
    }
}

void TSQRConfigEditor::AddPhrase(const std::string& ref, const std::string& description) {
    const std::string kind = platform::upperCase(ref.substr(0, 3));
    std::vector<TPhraseItem>* list = kind == "SYS" ? &SystemPhrases : kind == "PHS" ? &UserPhrases : nullptr;
    if (!list)
        return;
    for (TPhraseItem& p : *list)
        if (p.PhraseRef == ref) {
            p.Description = description;
            return;
        }
    list->push_back({ref, description});
}

void TSQRConfigEditor::AddMessage(const std::string& ref, const std::string& description,
                                  const std::string& startRef, const std::string& endRef, int32_t type) {
    TMessageItem m;
    m.MessageRef = ref;
    m.Description = description;
    m.MessageType = type;
    m.Text1 = startRef;
    m.Text2 = endRef;
    m.Text3 = PhraseDescriptionOf(startRef);
    m.Text4 = PhraseDescriptionOf(endRef);
    Messages.push_back(std::move(m));
}

std::string TSQRConfigEditor::PhraseDescriptionOf(const std::string& ref) const {
    std::string found;
    for (const auto* list : {&UserPhrases, &SystemPhrases})
        for (const TPhraseItem& p : *list)
            if (p.PhraseRef == ref)
                found = p.Description;
    return found;
}

bool TSQRConfigEditor::PhraseInUse(const std::string& ref) const {
    const std::string r = trimmed(ref);
    for (const TMessageItem& m : Messages)
        if (trimmed(m.Text1) == r || trimmed(m.Text2) == r)
            return true;
    return false;
}

void TSQRConfigEditor::RemovePhrase(const std::string& ref) {
    for (auto* list : {&UserPhrases, &SystemPhrases})
        std::erase_if(*list, [&ref](const TPhraseItem& p) { return p.PhraseRef == ref; });
}

void TSQRConfigEditor::RemoveMessage(const std::string& ref) {
    std::erase_if(Messages, [&ref](const TMessageItem& m) { return m.MessageRef == ref; });
    std::erase_if(script_.Messages.Items,
                  [&ref](const TMessageStringList::Entry& e) { return e.Message.MessageRef == ref; });
}

void TSQRConfigEditor::AddMessageToLists(const TMessageItem& item) {
    RemoveMessage(item.MessageRef);
    Messages.push_back(item);
    if (item.MessageType == 1)
        script_.Messages.Add(item);
}

bool TSQRConfigEditor::SetUpScripts() {
    return confirmed([this](int32_t& id) { return client_->GetScripts(id); });
}

void TSQRConfigEditor::CreateNewScript(const std::string& path, const std::string& ref,
                                       const std::vector<std::string>& lines,
                                       const std::string& description) {
    auto location = std::make_unique<TScriptLocation>();
    location->Path = path;
    location->SetID(ref);
    location->Description = description;
    location->Lines = lines;
    scripts_.Items.push_back(std::move(location));
}

std::string TSQRConfigEditor::RetrieveScriptDirectory() {
    if (!confirmed([this](int32_t& id) { return client_->GetScriptDirectory(id); }))
        return {};
    return client_->Directory();
}

std::string TSQRConfigEditor::RetrieveScriptID() {
    if (!confirmed([this](int32_t& id) { return client_->AllocateScriptID(id); }))
        return {};
    return client_->ScriptIdentifier();
}

bool TSQRConfigEditor::StoreScript(const TScriptLocation& location, const std::vector<std::string>& lines) {
    return confirmed([&](int32_t& id) {
        return client_->StoreScript(location.Description, location.ID, location.Path, lines, id);
    });
}

bool TSQRConfigEditor::DeleteScript(const std::string& ref) {
    return confirmed([&](int32_t& id) { return client_->DeleteScript(ref, id); });
}

bool TSQRConfigEditor::ScriptUsedBySession(const std::string& ref) const {
    if (!graph_)
        return false;
    for (int i = 0; i < graph_->Queues.Count(); ++i) {
        const TQDXQueueDetails* q = graph_->Queues.Items(i);
        if (q && q->ScriptMessage && trimmed(q->ScriptMessage->MessageRef) == trimmed(ref))
            return true;
    }
    return false;
}

void TSQRConfigEditor::WriteLog(const std::string& line) {
    if (context_.OpLog)
        context_.OpLog->WriteEntry(line);
}

std::string TSQRConfigEditor::VersionText() const {
    return registry_ ? registry_->Version : std::string();
}

bool TSQRConfigEditor::DeviceNumbers() const {
    return registry_ && registry_->DeviceConfiguration == "Device Numbers";
}

bool TSQRConfigEditor::halden() const {
    return registry_ && registry_->Version == "Halden";
}

void TSQRConfigEditor::LoginConfirmationClosed() {
    if (messageConfirmation_.Pending)
        messageConfirmation_.Result = 1;
    else if (phraseConfirmation_.Pending)
        phraseConfirmation_.Result = 1;
}

void TSQRConfigEditor::OutgoingCallCancel() {
    hourglass(true);
    if (tsapi_ && phraseHoldsCall_)
        tsapi_->TClearCall(phrase_.CallNumber, trimmed(PhrasesLocalDevice, 63));
    else if (tsapi_ && messageHoldsCall_)
        tsapi_->TClearCall(message_.CallNumber, trimmed(MessagesLocalDevice, 63));
    SetVoiceStatus(1);
    hourglass(false);
    if (view_)
        view_->ShowOutgoingCall(false);
}

} // namespace admin
