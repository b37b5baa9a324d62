/*
 * Owns the parts of a wallboard and feeds them from the server session. The constructor wires
 * settings, sum-up rows, window templates, alarm thread and session together on the current
 * thread's event loop, and the destructor takes them down so that no part outlives what it refers
 * to. ApplySessionEvent turns an event number, with the session's current type and object, into
 * changes to the settings. Of the two settings, `full_` receives every queue that is reported,
 * while `main_` receives those the user's options allow.
 */
#include "wallboard/context.h"

#include <stdexcept>

#include "platform/loop.h"
#include "platform/text.h"
#include "serverlink/records/qdx_session_records.h"

namespace wallboard {

namespace {
platform::EventLoop& currentLoop() {
    platform::EventLoop* loop = platform::EventLoop::current();
    if (!loop)
        throw std::logic_error("the wallboard context needs a loop on its thread");
    return *loop;
}
} // namespace

TWallboardContext::TWallboardContext(const TWallboardPaths& paths)
    : loop_(&currentLoop()), exceptions_(paths.ExceptionLog), registry_(paths.Registry),
      timers_(&exceptions_) {
    services_.Loop = loop_;
    services_.Exceptions = &exceptions_;
    services_.Debug = &debug_;
    main_ = std::make_unique<TApplicationSettings>(registry_, services_);
    // Points into `main_`, so it can be set only once that object exists.
    services_.LoggingOn = &main_->LoggingOn;
    full_ = std::make_unique<TApplicationSettings>(registry_, services_);
    sumUps_ = std::make_unique<TSumUpRows>(services_);
    // Both settings share one set of rows and the address of `userOptions_`, which therefore has
    // to stay in place as long as they live.
    main_->QueueList.SetSumUps(sumUps_.get(), &userOptions_);
    full_->QueueList.SetSumUps(sumUps_.get(), &userOptions_);
    debug_.SetFile(main_->GeneralLogLocation, main_->GeneralLogFile);
    template_ = std::make_unique<TTemplateSettings>(services_);
    main_->Template = template_.get();
    alarms_ = std::make_unique<TWarningFlashThread>(*loop_, timers_, *main_, *template_, services_);
    session_ = std::make_unique<TWallboardSession>(loop_);
}

TWallboardContext::~TWallboardContext() {
    // The order matters. The session and the alarm thread go first, as the thread works on the
    // timers, the settings and the templates; only then is the list cleared. The Template pointer
    // is reset before its target is destroyed.
    session_.reset();
    alarms_.reset();
    timers_.Clear();
    main_->Template = nullptr;
    template_.reset();
    debug_.StopDebugLogging();
}

void TWallboardContext::WriteDebugLog(const std::string& text) {
    loop_->assertLoopThread();
    debug_.WriteDebugLog(main_->LoggingOn, text);
}

// Returns true only if the key was the chord, with Ctrl and Alt down and Shift up; letter case is
// ignored. Each hit switches tracing over, and the file is set anew before a start so that changed
// settings take effect.
bool TWallboardContext::TraceChord(char key, bool ctrl, bool alt, bool shift) {
    loop_->assertLoopThread();
    if (platform::asciiUpper(key) != kTraceChordKey || !ctrl || !alt || shift)
        return false;
    main_->LoggingOn = !main_->LoggingOn;
    if (main_->LoggingOn) {
        debug_.SetFile(main_->GeneralLogLocation, main_->GeneralLogFile);
        debug_.StartDebugLogging(true);
    } else {
        debug_.StopDebugLogging();
    }
    return true;
}

std::string TWallboardContext::Caption() const {
    return std::string(main_->LoggingOn ? kWallboardDebugCaption : kWallboardCaption);
}

// Must run on the loop's thread while the session still holds the event, since type, object and
// records are read from it here. Unknown numbers are ignored.
void TWallboardContext::ApplySessionEvent(int32_t event) {
    loop_->assertLoopThread();
    TWallboardSession& s = *session_;
    const int32_t id = s.InvokeIdentifier();
    TQDXInvokeIDs& ids = invokeIDs_;
    switch (event) {
    case 3:
        // A failed request frees the slot that holds its identifier. The inner break leaves only
        // this loop.
        for (int32_t* slot : {&ids.LoginInvokeID, &ids.LogoutInvokeID, &ids.ServerInformationInvokeID,
                              &ids.AgentInformationInvokeID, &ids.ConfigurationInvokeID})
            if (*slot == id) {
                *slot = 0;
                break;
            }
        break;
    case 5:
        // Type 105 empties the sum-ups, each type 5 record adds to them, and type 101 passes them
        // on to the queues in `main_`. The type also decides which record the object is cast to.
        if (s.EventType() == 5 && s.EventObject()) {
            const auto& r = *static_cast<const serverlink::TQDXCallDeliveryDetails*>(s.EventObject());
            TQInfoList& q = main_->QueueList;
            TSumUpRows& rows = *sumUps_;
            std::pair<TOwningKeyedList<TDefaultQueueInfo>*, TConsolidatedCallDeliveryDetails*> kinds[] = {
                {&q.ACDQueues, &rows.AllACDQueues()},
                {&q.ConsoleQueues, &rows.AllConsoleQueues()},
                {&q.VoiceQueues, &rows.AllVoiceSessions()},
                {&q.DataQueues, &rows.AllWebQueues()}};
            // The first list that knows the queue decides the row, and the break keeps a record
            // from counting twice in EntireSystem. A record for a queue `main_` does not hold
            // enters no sum-up at all, but still goes to UpdateQStats.
            for (auto& [list, row] : kinds)
                if (list->Find(r.Unique_Ref) >= 0) {
                    rows.EntireSystem().AddToSumups(r);
                    row->AddToSumups(r);
                    break;
                }
            main_->UpdateQStats(r);
        } else if (s.EventType() == 4 && s.EventObject()) {
            main_->UpdateAgentStats(
                *static_cast<const serverlink::TQDXCallHandlingDetails*>(s.EventObject()));
        } else if (s.EventType() == 105) {
            sumUps_->ClearAll();
        } else if (s.EventType() == 101) {
            main_->UpdateQSumupsStats(*sumUps_);
        }
        break;
    case 15:
        if (s.EventObject()) {
            const std::string& text = static_cast<const serverlink::TQDXUserMessage*>(s.EventObject())->Text;
            // The callback is told of a message even if the bar had no room for it.
            const bool listed = AddToLED(text);
            if (OnUserMessage)
                OnUserMessage(text, listed);
        }
        break;
    case 16:
        ids.ServerInformationInvokeID = 0;
        break;
    case 17:
        switch (s.EventType()) {
        case 1: {
            const auto& a = s.Records().AgentDetails;
            for (TApplicationSettings* settings : {main_.get(), full_.get()}) {
                if (a.FirstAgentValue == kAgentLoginType)
                    settings->UserList.AddAgent(a);
                else if (a.FirstAgentValue == kConsoleUserLoginType)
                    settings->UserList.AddConsoleAgent(a);
            }
            break;
        }
        case 3: {
            const auto& d = s.Records().QueueDetails;
            full_->QueueList.AddQueue(d);
            const serverlink::TQDXAgentOptions& o = userOptions_;
            const int32_t type = d.FirstQueueValue;
            // The options held at the moment the queue arrives decide. With Voice_Ind off, a voice
            // queue goes into `full_` only; a type not listed here is let through.
            const bool may = type == queuetype::ACD || type == queuetype::ACD2           ? o.QDX_Ind
                             : type == queuetype::Console || type == queuetype::Console2 ? o.Console_Ind
                             : type == queuetype::Voice                                  ? o.Voice_Ind
                             : type == queuetype::Data                                   ? o.Web_Ind
                                                                                         : true;
            if (may)
                main_->QueueList.AddQueue(d);
            break;
        }
        case 8: {
            const auto& o = s.Records().AgentOptions;
            // An empty LoginReference matches nobody, so `userOptions_` then keeps its present
            // value.
            if (!LoginReference.empty() &&
                platform::upperCase(o.AgentReference) == platform::upperCase(LoginReference))
                userOptions_ = o;
            if (main_->UserList.ApplyAgentOptions(o))
                full_->UserList.ApplyAgentOptions(o);
            break;
        }
        case 101:
            // The same end mark closes two kinds of request, and the identifier tells which one is
            // finished.
            if (id == ids.ConfigurationInvokeID)
                ids.ConfigurationInvokeID = 0;
            else if (id == ids.AgentInformationInvokeID)
                ids.AgentInformationInvokeID = 0;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

bool TWallboardContext::AddToLED(const std::string& text) {
    WriteDebugLog(serverlink::TraceFields({"TWallboardForm.AddToLED"}));
    TApplicationSettings& s = *main_;
    if (!s.DisplayMessages)
        return false;
    const std::string bar = BuildAlarmBarText(s.UserMessages, s.AlarmMessages);
    // Same limit as in BuildAlarmBarText, with 9 for the brackets and blanks. On a bar of 545
    // characters a text of 17 makes 571 and is taken, one of 18 makes 572 and is refused. A
    // refused text is not kept for later.
    if (bar.size() + text.size() + 9 >= 572) // "[ " + text + " ]     "
        return false;
    s.UserMessages.push_back(text);
    return true;
}

} // namespace wallboard
