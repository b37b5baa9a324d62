// The administration source's one pass: delete the contacts of sources that no longer exist.
#include "dirsync/admin_source.h"

#include <exception>
#include <string>

#include "dirsync/external_server.h"
#include "dirsync/sync_databases.h"
#include "platform/log_text.h"
#include "serverlink/trace_log.h"

namespace dirsync::ext {

namespace dir = directory;
using serverlink::TraceFields;

// Runs the step and reports a std::exception through DoError; anything else thrown passes through.
// The result tells whether the step ended without throwing, so an early return inside a step
// counts as success. Handlers that must keep the pass moving use the result to raise the next
// event themselves.
template <class F> bool TAdminSource::guarded(const char* routine, const std::string& detail, F step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        DoError(routine, detail, e.what());
        return false;
    }
}

std::vector<std::string> TAdminSource::ReturnSourceLog() const {
    return {"AdminSource:", std::string("SS:") + SessionStatusName(SessionStatus)};
}

// Starts the chain of events: mteInitialize here, mteLogin from Initialize, mteStartSynch from
// Login, and then mteSynchMode from StartSynchProcess until mteEndSynch closes the pass.
void TAdminSource::InitializeSource() {
    guarded("InitializeSource", "AdminSource", [&] { DoTimerEvent(mteInitialize); });
}

void TAdminSource::Initialize(TTimerEventItem&) {
    guarded("Initialize", "AdminSource", [&] {
        SessionStatus = ssInitializing;
        if (Server.ActivityLog())
            DoLog(TraceFields({"Initialize", "AdminSource"}));
        DoTimerEvent(mteLogin);
    });
}

void TAdminSource::Login(TTimerEventItem&) {
    guarded("Login", "AdminSource", [&] {
        // No connection is opened, as the source works on the server's databases; logging in is a
        // change of status. ProcessSynchRecFailureRetry goes on with the pass only while the
        // status is ssConnected.
        SessionStatus = ssConnected;
        if (Server.ActivityLog())
            DoLog(TraceFields({"Login", "AdminSource"}) + "," + LogText());
        DoSessionStatus();
        DoTimerEvent(mteStartSynch);
    });
}

// Raises no further event, so the chain ends here. State and DeleteList are left as they are.
void TAdminSource::Logout(TTimerEventItem&) {
    guarded("Logout", "AdminSource", [&] {
        SessionStatus = ssDisconnected;
        if (Server.ActivityLog())
            DoLog(TraceFields({"Logout", "AdminSource"}));
        DoSessionStatus();
    });
}

void TAdminSource::StartSynchProcess() {
    const bool ran = guarded("StartSynchProcess", "", [&] {
        // Set before anything that can throw, because the recovery below acts only in this state.
        State = essSynchState;
        if (Server.ActivityLog())
            DoLog(TraceFields({"StartSynchProcess", "DefRule:0", "UserRules:0"}) + "," + LogText());
        DoSynchState();
        DoTimerEvent(mteSynchMode, tesDetectDeleted);
    });
    // Without this a failed start would leave the source in the synch state with no event to bring
    // it out.
    if (!ran && State == essSynchState)
        DoTimerEvent(mteEndSynch);
}

// Fills DeleteList with the contacts whose source is not among the present ones, then chooses the
// next stage. The count in the log line is that of the list before it is cleared, not of the new
// search.
void TAdminSource::DetectDeletedRecords() {
    const bool ran = guarded("DetectDeletedRecords", "", [&] {
        if (Server.ActivityLog())
            DoLog(TraceFields(
                      {"DetectDeletedRecords", "DeleteContCount:" + std::to_string(DeleteList.Count())}) +
                  "," + LogText());
        // When the server is neither initialising nor running the pass stops here: no event is
        // raised, and the recovery below does not run either, since the early return counts as
        // success.
        const auto status = Server.Status();
        if (status != TExternalSourcesServer::kInitialising && status != TExternalSourcesServer::kRunning)
            return;
        DeleteList.Clear();
        std::vector<std::string> others;
        {
            // The lock covers just the copying of the keys. The database search comes after the
            // block, so a slow query does not hold up other users of the source list.
            TExtSourceList& sources = Server.Sources();
            platform::Locker hold(sources.Lock());
            for (int i = 0; i < sources.Count(); ++i)
                if (const TExternalSource* s = sources.GetObjectAt(i); s && s != this)
                    others.push_back(sources.GetKeyAt(i));
        }
        // Without any LDAP source nothing is looked up; a contact with no source is never one to
        // delete. The references go as bound parameters.
        if (!others.empty() && Server.Databases()) {
            // Added only after the test for an empty list. Added earlier, it would make others
            // never empty, and with no other source left the search would list every contact that
            // has a source. Keys "1" and "2" are passed on as "1", "2" and "".
            others.emplace_back();
            Server.Databases()->FindExternalContacts(others, DeleteList);
        }
        // With three contacts found the pass goes on to tesDeleteRecord; with none it ends at
        // once.
        DoTimerEvent(DeleteList.Count() == 0 ? mteEndSynch : mteSynchMode,
                     DeleteList.Count() == 0 ? tesNoEvent : tesDeleteRecord);
    });
    if (!ran && State == essSynchState) {
        // Nothing is deleted this time.
        DeleteList.Clear();
        DoTimerEvent(mteEndSynch);
    }
}

// Handles one contact per event. When its answer arrives, ProcessSynchResponse raises the same
// event again, and the call that finds the list empty ends the pass: two contacts take three
// calls.
void TAdminSource::DeleteRecord(TTimerEventItem& event) {
    // Counted before the step so the recovery can tell how far it got: 3 before and 3 after means
    // the contact was not yet taken, 3 and 2 means it was.
    const int32_t listed = DeleteList.Count();
    const bool ran = guarded("DeleteRecord", "DeleteContCount:" + std::to_string(listed), [&] {
        const auto status = Server.Status();
        if (status != TExternalSourcesServer::kInitialising && status != TExternalSourcesServer::kRunning)
            return;
        if (Server.ActivityLog())
            DoLog(TraceFields({"DeleteRecord", "DeleteContCount:" + std::to_string(DeleteList.Count())}) +
                  "," + LogText());
        if (DeleteList.Count() == 0) {
            DoTimerEvent(mteEndSynch);
            return;
        }
        // Out of the list before any work is done on it, so a contact that cannot be deleted is
        // not met again in this pass.
        std::unique_ptr<dir::TQDXContactHeader> contact = DeleteList.Take(0);
        SynchProcess = espDeleteObsolete;
        LoadContactDetails(*contact);
        // The contact is moved away here and must not be used afterwards. On false this step
        // raises the event for the next contact itself; on true that is left to the answer.
        if (!SynchRecord(srmDelete, nullptr, event, std::move(contact), "SynchLDAPRecord")) {
            SynchProcess = espIdle;
            DoTimerEvent(event.EventType, event.SubType);
        }
    });
    if (ran || State != essSynchState)
        return;
    // The contact in hand stays (taken from the list when the step had not yet); the next follows.
    if (DeleteList.Count() == listed && listed > 0)
        DeleteList.Take(0);
    SynchProcess = espIdle;
    DoTimerEvent(event.EventType, event.SubType);
}

// Either hands a failed answer on for another try or moves the pass to its next step. The event
// type and sub type are copied first, because response may have been moved away by the time the
// recovery at the end needs them.
void TAdminSource::ProcessSynchResponse(std::unique_ptr<TSynchRecordResponse> response) {
    const TTransactionNode* step = response->Node.get();
    const TTimerEventType type = step ? step->EventType : mteNoEvent;
    const TTimerEventSubType sub = step ? step->SubType : tesNoEvent;
    bool handedOn = false;
    guarded("ProcessSynchResponse", "", [&] {
        const TSynchRecord* r = response->SynchRecord.get();
        TTransactionNode* node = response->Node.get();
        // The node's count goes first, then the record's, as either of them can be absent.
        const int32_t retries = node ? node->Retries : r ? r->Retries : 0;
        if (Server.ActivityLog())
            DoLog(TraceFields({"ProcessSynchResponse", "IID:" + std::to_string(response->TransactionNo),
                               "Reason:" + std::to_string(response->Reason),
                               std::string("OnlineRes:") + (response->Online ? "True" : "False"),
                               "SynchRetries:" + std::to_string(retries),
                               "PendActns:" + std::to_string(r ? r->PendingActions.size() : 0),
                               "DBOnlyActns:" + std::to_string(r ? r->DBOnlyActions.size() : 0)}) +
                  "," + LogText());
        // Once the retries reach kMaxRetries a failed answer is treated like a finished one, so a
        // single contact cannot hold up the pass for ever.
        if (Failed(*response) && retries < kMaxRetries) {
            // The new count is written to both the node and the record, so it is found again
            // whichever of them the next answer brings.
            if (node)
                node->Retries = retries + 1;
            if (response->SynchRecord)
                response->SynchRecord->Retries = retries + 1;
            handedOn = ProcessSynchRecFailureResponse(std::move(response));
            return;
        }
        // Set before the event is raised: if DoTimerEvent throws, the code after the step must not
        // raise the same event a second time.
        handedOn = true;
        if (node)
            DoTimerEvent(node->EventType, node->SubType);
        SynchProcess = espIdle;
    });
    // A record whose answer could not be handled, or whose retry could not be queued: the pass
    // goes on without it.
    if (!handedOn && type != mteNoEvent) {
        SynchProcess = espIdle;
        DoTimerEvent(type, sub);
    }
}

// Tries a failed record again, or goes on when nothing is left to write. The sub type and inPass
// are read before the step, since the step takes the response out of the event and step no longer
// points to anything valid after it.
void TAdminSource::ProcessSynchRecFailureRetry(TTimerEventItem& event) {
    const TTransactionNode* step = event.Response ? event.Response->Node.get() : nullptr;
    const TTimerEventSubType sub = step ? step->SubType : tesNoEvent;
    const bool inPass = step && step->EventType == mteSynchMode;
    bool handedOn = false;
    const bool ran = guarded("ProcessSynchRecFailureRetry", "", [&] {
        std::unique_ptr<TSynchRecordResponse> response = std::move(event.Response);
        if (!response || !response->Node)
            return;
        std::unique_ptr<TTransactionNode> node = std::move(response->Node);
        std::unique_ptr<TSynchRecord> record = std::move(response->SynchRecord);
        if (Server.ActivityLog())
            DoLog(TraceFields(
                      {"ProcessSynchRecFailureRetry", "TranNo:" + std::to_string(node->TransactionNo)}) +
                  "," + LogText());
        // The record may be missing, and then the mode kept in the node decides.
        const auto mode = record ? record->Mode : static_cast<TSynchRecordMode>(node->Mode);
        if (mode == srmDelete) {
            // A record that timed out is still with its writer: the retry builds its own.
            if (!record)
                record = MakeRecord(srmDelete);
            std::unique_ptr<dir::TQDXContactHeader> contact = FindDestContactByUniqueRef(node->ContactRef);
            if (contact) {
                // The actions of the failed attempt are dropped first, and Process then works from
                // the contact as it was just looked up.
                record->ClearActions();
                record->DestContact = std::move(contact);
                record->Process();
            } else {
                // Somebody else deleted it first: nothing is left to do for it.
                for (dir::TUpdateItems* l :
                     {&record->PendingActions, &record->DBOnlyActions, &record->ProcessActions})
                    for (auto& item : *l)
                        record->FailureActions.push_back(std::move(item));
                // Moving the items out leaves the lists at their old length. If they were not
                // cleared, the test below would find actions and send a record of emptied items.
                for (dir::TUpdateItems* l :
                     {&record->PendingActions, &record->DBOnlyActions, &record->ProcessActions})
                    l->clear();
            }
        }
        if (record && (!record->PendingActions.empty() || !record->DBOnlyActions.empty())) {
            // Its transaction is queued first: a record lost after it comes back by its time-out.
            handedOn = true;
            Resend(std::move(record), std::move(node));
            SynchProcess = espIdle;
            return;
        }
        handedOn = true;
        // Nothing is left to write, so the pass moves on with the rule and search result saved in
        // the node. A node from outside the pass raises no event.
        if (SessionStatus == ssConnected && node->EventType == mteSynchMode) {
            auto next = std::make_unique<TTimerEventItem>(event.EventType, platform::tickCount());
            next->SubType = node->SubType;
            next->Rule = node->Data1;
            next->SearchResult = node->Data2;
            DoTimerEvent(std::move(next));
        }
        SynchProcess = espIdle;
    });
    // Covers a throw while the contact was looked up or its actions rebuilt. Once handedOn is set
    // nothing is raised here, so the pass never gets two next events from one retry.
    if (!ran && !handedOn && inPass && SessionStatus == ssConnected) {
        SynchProcess = espIdle;
        DoTimerEvent(event.EventType, sub);
    }
}

// Leaves the synch state and then announces it, in that order. A failure while logging must not
// prevent the announcement, which is what told keeps track of.
void TAdminSource::EndSynchProcess(TTimerEventItem& event) {
    bool told = false;
    const bool ran = guarded("EndSynchProcess", "", [&] {
        State = essNormal;
        if (Server.ActivityLog())
            DoLog(TraceFields({"EndSynchProcess",
                               std::string("REventSubType:") + TimerEventSubTypeName(event.SubType)}) +
                  "," + LogText());
        // Set before the call, so a DoSynchState that throws is not called a second time below.
        told = true;
        DoSynchState();
    });
    if (!ran && !told) {
        State = essNormal;
        DoSynchState();
    }
}

} // namespace dirsync::ext
