#include "pending.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "environment.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "trace.h"

namespace ctdriver {

int32_t ConvertResult(int32_t status, uint32_t value) {
    switch (status) {
    case oesCompleted:
        return ACTE_SUCCESS;
    case oesTimedOut:
        return ACTE_TIMEOUT;
    case 1:
        return ACTE_NOSERVICE;
    case oesFailed:
        break;
    default:
        return ACTE_FAILURE;
    }
    switch (value) {
    case LINEERR_INVALADDRESS:
        return ACTE_INVALIDDEST;
    case LINEERR_INVALCALLPARAMS:
    case LINEERR_INVALDIALPARAMS:
    case LINEERR_INVALPARAM:
        return ACTE_INVALIDPARAM;
    case LINEERR_INVALCALLSTATE:
        return ACTE_INVALIDCALLSTATE;
    case LINEERR_INVALEXTVERSION:
    case LINEERR_OPERATIONUNAVAIL:
        return ACTE_NOSERVICE;
    case LINEERR_INVALLINESTATE:
        return ACTE_INVALIDDEVICESTATE;
    case LINEERR_NODEVICE:
        return ACTE_INVALIDDEVICE;
    case LINEERR_RESOURCEUNAVAIL:
        return ACTE_NORESOURCE;
    default:
        if (value >= 0xC0000001u && value <= 0xC0000005u)
            return -19 - static_cast<int32_t>(value - 0xC0000001u);
        return ACTE_CTFAILURE;
    }
}

// ---------------------------------------------------------------- entries

void TOnLineEventList::storeData(OnLineEventNode* e, int32_t kind, uint32_t first, uint32_t second,
                                 const void* extra, TAddrObjNode* address) {
    e->Process = kind;
    e->step = 0;
    switch (kind) {
    case oepCTfr1:
    case oepCTfr2:
    case oepBTfr1:
    case oepBTfr2:
    case oepConferenceTfr:
        e->DataPointer1 = first;
        e->DataPointer2 = second;
        e->address = address;
        copyName(e->destination, static_cast<const char*>(extra));
        break;
    case oepReconnect:
        e->DataPointer1 = first;
        e->DataPointer2 = second;
        if (extra)
            e->consultationCallId = static_cast<const TCallObj*>(extra)->CallID;
        e->address = address;
        break;
    case oepGeneralStuckCall:
    case oepCallToggle:
        e->DataPointer1 = first;
        e->DataPointer2 = second;
        e->address = address;
        break;
    default:
        break;
    }
}

void TOnLineEventList::file(OnLineEventNode* e) {
    entries_.Insert(e->InvokeID, e);
    e->filed = true;
}

OnLineEventNode* TOnLineEventList::create(uint32_t identifier, int32_t kind, uint32_t first, uint32_t second,
                                          const void* extra, TAddrObjNode* address, int32_t offline) {
    if (identifier == 0 || entries_.Find(identifier)) {
        trace::hex("TOnLineEventList::GenerateOnLineEvent(Exception).Duplicate.InvokeID", identifier);
        return nullptr;
    }
    std::unique_ptr<OnLineEventNode> e(new (std::nothrow) OnLineEventNode);
    if (!e) {
        trace::hex("TOnLineEventList::GenerateOnLineEvent(Exception).NULL.InvokeID", identifier);
        return nullptr;
    }
    e->InlineInvokeID = identifier;
    e->InvokeID = identifier;
    e->deadline = platform::tickCount() + kStepTimeoutMs;
    e->Offline = offline;
    storeData(e.get(), kind, first, second, extra, address);
    try {
        file(e.get());
    } catch (const std::bad_alloc&) {
        trace::hex("TOnLineEventList::GenerateOnLineEvent(Exception).NULL.InvokeID", identifier);
        return nullptr;
    }
    if (offline)
        watchOffline();
    // Filed: the list owns it now.
    return e.release();
}

OnLineEventNode* TOnLineEventList::GenerateOnLineEvent(uint32_t identifier, int32_t kind, uint32_t first,
                                                       uint32_t second, const void* extra,
                                                       TAddrObjNode* address) {
    return create(identifier, kind, first, second, extra, address, 0);
}

OnLineEventNode* TOnLineEventList::GenerateOfflineEvent(uint32_t identifier, int32_t kind, uint32_t first,
                                                        uint32_t second, const void* extra,
                                                        TAddrObjNode* address) {
    return create(identifier, kind, first, second, extra, address, 1);
}

OnLineEventNode* TOnLineEventList::GenerateInLineEvent(int32_t kind, int32_t offline, uint32_t first,
                                                       uint32_t second, const void* extra,
                                                       TAddrObjNode* address) {
    auto* e = new (std::nothrow) OnLineEventNode;
    if (!e) {
        trace::text("TOnLineEventList::GenerateInLineEvent(Exception).NULL.Process");
        return nullptr;
    }
    e->Offline = offline ? 1 : 0;
    storeData(e, kind, first, second, extra, address);
    return e;
}

bool TOnLineEventList::AddInLineEventToList(OnLineEventNode* e, uint32_t identifier) {
    if (!e)
        return false;
    if (identifier == 0 || entries_.Find(identifier)) {
        trace::hex("TOnLineEventList::GenerateOnLineEvent(Exception).Duplicate.InvokeID", identifier);
        return false;
    }
    e->InlineInvokeID = identifier;
    e->InvokeID = identifier;
    e->deadline = platform::tickCount() + kStepTimeoutMs;
    file(e);
    if (e->Offline)
        watchOffline();
    return true;
}

void TOnLineEventList::DeleteInlineEvent(OnLineEventNode* e) {
    if (e && !e->filed)
        delete e;
}

void TOnLineEventList::DeleteOnLineEventLink(OnLineEventNode* e) {
    if (e && e->filed) {
        entries_.RemoveEntry(e->InvokeID, e);
        e->filed = false;
    }
}

void TOnLineEventList::AddOnLineEventLink(OnLineEventNode* e) {
    if (e && !e->filed)
        file(e);
}

void TOnLineEventList::DeleteOnlineEvent(OnLineEventNode* e) {
    if (!e)
        return;
    DeleteOnLineEventLink(e);
    delete e;
}

OnLineEventNode* TOnLineEventList::FindInvokeID(uint32_t key) const {
    if (key == 0)
        return nullptr;
    return static_cast<OnLineEventNode*>(entries_.Find(key));
}

void TOnLineEventList::Clear() {
    for (int i = 0; i < entries_.Count(); ++i)
        delete static_cast<OnLineEventNode*>(entries_.ItemAt(static_cast<uint32_t>(i)));
    entries_.Reset();
    stopWatchingOffline();
}

void TOnLineEventList::ForgetObjects() {
    for (int i = 0; i < entries_.Count(); ++i) {
        auto* e = static_cast<OnLineEventNode*>(entries_.ItemAt(static_cast<uint32_t>(i)));
        e->address = nullptr;
    }
}

void TOnLineEventList::ForgetLine(const TLineObjNode* line) {
    for (int i = 0; i < entries_.Count(); ++i) {
        auto* e = static_cast<OnLineEventNode*>(entries_.ItemAt(static_cast<uint32_t>(i)));
        if (e->address && e->address->line == line)
            e->address = nullptr;
    }
}

// ---------------------------------------------------------------- deadlines of offline entries

void TOnLineEventList::watchOffline() {
    // One timer, due at the earliest deadline of the offline entries; it looks again when it runs,
    // since steps move deadlines on.
    platform::EventLoop* loop = platform::EventLoop::current();
    if (!loop)
        return;
    uint64_t earliest = UINT64_MAX;
    for (int i = 0; i < entries_.Count(); ++i) {
        auto* e = static_cast<OnLineEventNode*>(entries_.ItemAt(static_cast<uint32_t>(i)));
        if (e->Offline && e->deadline < earliest)
            earliest = e->deadline;
    }
    if (earliest == UINT64_MAX)
        return;
    if (timer_ != 0 && timerLoop_ == loop && timerDue_ <= earliest)
        return;
    stopWatchingOffline();
    uint64_t now = platform::tickCount();
    timerLoop_ = loop;
    timerDue_ = earliest;
    timer_ = loop->postDelayed(earliest > now ? earliest - now : 0, [this] {
        timer_ = 0;
        timerLoop_ = nullptr;
        ExpireOfflineEvents(platform::tickCount());
        watchOffline();
    });
}

void TOnLineEventList::stopWatchingOffline() {
    // The timer lives on the loop of the thread that filed the entries; it can only be cancelled
    // while that loop exists, which is the case when it still runs on this thread.
    if (timer_ != 0 && timerLoop_ && platform::EventLoop::current() == timerLoop_)
        timerLoop_->cancelTimer(timer_);
    timer_ = 0;
    timerLoop_ = nullptr;
}

void TOnLineEventList::ExpireOfflineEvents(uint64_t now) {
    environment_.guarded("TOnLineEventList::ExpireOfflineEvents", [&] {
        // Ending an entry calls the host, which may file or end others: look again after each.
        for (bool again = true; again;) {
            again = false;
            for (int i = 0; i < entries_.Count(); ++i) {
                auto* e = static_cast<OnLineEventNode*>(entries_.ItemAt(static_cast<uint32_t>(i)));
                if (e->Offline && e->status == oesPending && now >= e->deadline) {
                    SetOnlineEventStatus(e, oesTimedOut, 0);
                    again = true;
                    break;
                }
            }
        }
    });
}

// ---------------------------------------------------------------- waiting and advancing

int32_t TOnLineEventList::OnlineEventPollingState(OnLineEventNode* e) {
    if (!e)
        return oesPending;
    platform::EventLoop* loop = platform::EventLoop::current();
    while (true) {
        if (loop) {
            uint64_t now = platform::tickCount();
            while (loop->processPendingOnce(now) && e->status == oesPending) {
            }
        }
        uint64_t now = platform::tickCount();
        ExpireOfflineEvents(now);
        if (e->status == oesPending && now >= e->deadline)
            e->status = oesTimedOut;
        if (e->status != oesPending)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return e->status;
}

void TOnLineEventList::SetOnlineEventStatus(OnLineEventNode* e, int32_t status, int32_t code) {
    if (!e)
        return;
    e->status = status;
    e->resultCode = code;
    if (e->Offline == 1) {
        uint32_t id = e->InlineInvokeID;
        DeleteOnlineEvent(e);
        environment_.CreateConfirmationEvent(static_cast<int32_t>(id), status, static_cast<uint32_t>(code));
    }
}

void TOnLineEventList::ProcessEventResult(OnLineEventNode* e, uint32_t result) {
    if (!e)
        return;
    if (static_cast<int32_t>(result) < 0) {
        SetOnlineEventStatus(e, oesFailed, static_cast<int32_t>(result));
        return;
    }
    DeleteOnLineEventLink(e);
    e->InvokeID = result;
    file(e);
}

void TOnLineEventList::complete(OnLineEventNode* e, const char* text) {
    if (text)
        trace::text(text);
    SetOnlineEventStatus(e, oesCompleted, 0);
}

void TOnLineEventList::waitForDialTone(OnLineEventNode* e, const char* prefix) {
    std::string t = std::string(prefix) + " - LINECALLSTATE_DIALTONE - Detection Pending";
    trace::text(t.c_str());
    DeleteOnLineEventLink(e);
    e->InvokeID = e->address && e->address->line ? e->address->line->lineHandle : 0;
    file(e);
    t = std::string(prefix) + " - LINECALLSTATE_DIALTONE - OnLineEventNode->InvokeID";
    trace::hex(t.c_str(), e->InvokeID);
}

void TOnLineEventList::transferWhenRinging(OnLineEventNode* e, const char* prefix, bool dialingWaits,
                                           int32_t next) {
    uint32_t state = requests->CallState(e->DataPointer2);
    trace::hex((std::string(prefix) + " - Call State").c_str(), state);
    if (state == 0 || (state & (LINECALLSTATE_RINGBACK | LINECALLSTATE_CONNECTED))) {
        trace::hex((std::string(prefix) + " - evtTransferCall - Consultation Handle").c_str(),
                   e->DataPointer2);
        e->step = next;
        ProcessEventResult(e, requests->DirectTransfer(e));
        return;
    }
    uint32_t waiting =
        LINECALLSTATE_DIALTONE | LINECALLSTATE_PROCEEDING | (dialingWaits ? LINECALLSTATE_DIALING : 0);
    if (state & waiting) {
        DeleteOnLineEventLink(e);
        e->InvokeID = e->DataPointer2;
        file(e);
        return;
    }
    SetOnlineEventStatus(e, oesFailed, 0);
}

void TOnLineEventList::advance(OnLineEventNode* e) {
    auto dial = [&](const char* prefix) {
        if (e->address && e->address->connections.findByCallHandle(e->DataPointer2)) {
            trace::hex((std::string(prefix) + " - evtDialCall - Consultation Handle").c_str(),
                       e->DataPointer2);
            e->step = 128;
            ProcessEventResult(e, requests->DialCall(e));
            trace::text((std::string(prefix) + " - CITAPIDialCall - Executed").c_str());
        } else {
            waitForDialTone(e, prefix);
        }
    };
    auto retrieve = [&](uint32_t hCall) {
        e->step = 8;
        ProcessEventResult(e, requests->RetrieveCall(e, hCall));
    };
    switch (e->Process) {
    case oepGeneral:
    case oepGeneralStuckCall:
        complete(e, nullptr);
        return;
    case oepCTfr1:
    case oepBTfr1:
    case oepConferenceTfr: {
        const char* prefix =
            e->Process == oepCTfr1 ? "oepCTfr1" : (e->Process == oepBTfr1 ? "oepBTfr1" : "oepConferenceTfr");
        if (e->step == 0)
            dial(prefix);
        else if (e->step == 128 && e->Process != oepBTfr1)
            complete(e, e->Process == oepCTfr1 ? "oepCTfr1 - Completed." : "oepConferenceTfr - Completed.");
        else if (e->step == 128)
            transferWhenRinging(e, "oepBTfr1", true, 32);
        else if (e->step == 32 && e->Process == oepBTfr1)
            complete(e, "oepBTfr1 - Completed.");
        return;
    }
    case oepCTfr2:
    case oepBTfr2:
        if (e->step == 0) {
            trace::text(e->Process == oepCTfr2 ? "oepCTfr2 - evtMakeCall" : "oepBTfr2 - evtMakeCall");
            e->step = 64;
            ProcessEventResult(e, requests->MakeCall(e));
        } else if (e->step == 64 && e->Process == oepCTfr2) {
            complete(e, "oepCTfr2 - Completed.");
        } else if (e->step == 64) {
            transferWhenRinging(e, "oepBTfr2", false, 32);
        } else if (e->step == 32 && e->Process == oepBTfr2) {
            complete(e, "oepBTfr2 - Completed.");
        }
        return;
    case oepReconnect:
        if (e->step == 0) {
            const TCallObj* held = environment_.calls.byCallId(e->consultationCallId);
            if (held && held->state == CALLST_CONNECTED) {
                DeleteOnLineEventLink(e);
                e->InvokeID = e->address && e->address->line ? e->address->line->lineHandle : 0;
                file(e);
            } else {
                trace::hex("oepReconnect - evtRetrieveCall - Held Handle", e->DataPointer1);
                trace::hex("oepReconnect - evtRetrieveCall - Consultation Handle", e->DataPointer2);
                retrieve(e->DataPointer1);
            }
        } else if (e->step == 8) {
            complete(e, "oepReconnect - Completed.");
        }
        return;
    case oepCallToggle:
        if (e->step == 0) {
            trace::hex("oepCallToggle - evtRetrieveCall - Current Handle", e->DataPointer1);
            trace::hex("oepCallToggle - evtRetrieveCall - Held Handle", e->DataPointer2);
            retrieve(e->DataPointer2);
        } else if (e->step == 8) {
            complete(e, "oepCallToggle - Completed.");
        }
        return;
    default:
        return;
    }
}

void TOnLineEventList::SetOnlineEventState(OnLineEventNode* e, uint32_t result) {
    if (!e)
        return;
    if (result != 0) {
        const bool stuckKind =
            e->Process == oepGeneralStuckCall || e->Process == oepCTfr1 || e->Process == oepBTfr1;
        // The 1.4 build has no private services: no diagnostics, and a stuck call is taken as
        // gone without looking for it first.
        uint32_t ps1 = kTapi14 ? 0 : static_cast<uint32_t>(environment_.properties.PrivateService1);
        if (result == LINEERR_INVALLINESTATE && (ps1 & kPsStuckCallDiagnostics))
            requests->StuckCallDiagnostics(e);
        if (stuckKind && result == LINEERR_INVALLINESTATE && !(ps1 & kPsNoStuckCallIdle) &&
            (kTapi14 || e->address)) {
            TConnNode* n = e->address ? e->address->connections.findByCallHandle(e->DataPointer1) : nullptr;
            if (kTapi14 || (n && n->connection && n->connection->call)) {
                trace::send(trace::kLevelError,
                            "SetOnlineEventState - oepGeneralStuckCall - Exception - ERROR DETECTED");
                requests->CallGoneIdle(e, e->DataPointer1);
            }
        }
        SetOnlineEventStatus(e, oesFailed, static_cast<int32_t>(result));
        return;
    }
    e->deadline = platform::tickCount() + kStepTimeoutMs;
    advance(e);
}

// ---------------------------------------------------------------- the request rule

int32_t TOnLineEventList::waitInLine(uint32_t r) {
    OnLineEventNode* e = GenerateOnLineEvent(r, oepGeneral);
    if (!e)
        return ACTE_FAILURE;
    int32_t status = OnlineEventPollingState(e);
    int32_t code = e->resultCode;
    DeleteOnlineEvent(e);
    return ConvertResult(status, static_cast<uint32_t>(code));
}

int32_t TOnLineEventList::RequestRule(uint32_t r, uint32_t bit) {
    if (static_cast<int32_t>(r) < 0)
        return ConvertResult(oesFailed, r);
    uint32_t mask = static_cast<uint32_t>(environment_.GetEnvironmentProperty()->AsyncConfirmationMask);
    if (mask & bit) {
        GenerateOfflineEvent(r, oepGeneral);
        return static_cast<int32_t>(r);
    }
    return waitInLine(r);
}

int32_t TOnLineEventList::RequestRuleByMode(uint32_t r) {
    if (static_cast<int32_t>(r) < 0)
        return ConvertResult(oesFailed, r);
    if (environment_.properties.Mode == 2) {
        GenerateOfflineEvent(r, oepGeneral);
        return static_cast<int32_t>(r);
    }
    return waitInLine(r);
}

} // namespace ctdriver
