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

template <class F> void TAdminSource::guarded(const char* routine, const std::string& detail, F step) {
    try {
        step();
    } catch (const std::exception& e) {
        DoError(routine, detail, e.what());
    }
}

std::vector<std::string> TAdminSource::ReturnSourceLog() const {
    return {"AdminSource:", std::string("SS:") + SessionStatusName(SessionStatus)};
}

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
        SessionStatus = ssConnected;
        if (Server.ActivityLog())
            DoLog(TraceFields({"Login", "AdminSource"}) + "," + LogText());
        DoSessionStatus();
        DoTimerEvent(mteStartSynch);
    });
}

void TAdminSource::Logout(TTimerEventItem&) {
    guarded("Logout", "AdminSource", [&] {
        SessionStatus = ssDisconnected;
        if (Server.ActivityLog())
            DoLog(TraceFields({"Logout", "AdminSource"}));
        DoSessionStatus();
    });
}

void TAdminSource::StartSynchProcess() {
    guarded("StartSynchProcess", "", [&] {
        State = essSynchState;
        if (Server.ActivityLog())
            DoLog(TraceFields({"StartSynchProcess", "DefRule:0", "UserRules:0"}) + "," + LogText());
        DoSynchState();
        DoTimerEvent(mteSynchMode, tesDetectDeleted);
    });
}

void TAdminSource::DetectDeletedRecords() {
    guarded("DetectDeletedRecords", "", [&] {
        if (Server.ActivityLog())
            DoLog(TraceFields(
                      {"DetectDeletedRecords", "DeleteContCount:" + std::to_string(DeleteList.Count())}) +
                  "," + LogText());
        const auto status = Server.Status();
        if (status != TExternalSourcesServer::kInitialising && status != TExternalSourcesServer::kRunning)
            return;
        DeleteList.Clear();
        std::vector<std::string> others;
        {
            TExtSourceList& sources = Server.Sources();
            platform::Locker hold(sources.Lock());
            for (int i = 0; i < sources.Count(); ++i)
                if (const TExternalSource* s = sources.GetObjectAt(i); s && s != this)
                    others.push_back(sources.GetKeyAt(i));
        }
        // Without any LDAP source nothing is looked up; a contact with no source is never one to
        // delete. The references go as bound parameters.
        if (!others.empty() && Server.Databases()) {
            others.emplace_back();
            Server.Databases()->FindExternalContacts(others, DeleteList);
        }
        DoTimerEvent(DeleteList.Count() == 0 ? mteEndSynch : mteSynchMode,
                     DeleteList.Count() == 0 ? tesNoEvent : tesDeleteRecord);
    });
}

void TAdminSource::DeleteRecord(TTimerEventItem& event) {
    guarded("DeleteRecord", "DeleteContCount:" + std::to_string(DeleteList.Count()), [&] {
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
        std::unique_ptr<dir::TQDXContactHeader> contact = DeleteList.Take(0);
        SynchProcess = espDeleteObsolete;
        LoadContactDetails(*contact);
        if (!SynchRecord(srmDelete, nullptr, event, std::move(contact), "SynchLDAPRecord")) {
            SynchProcess = espIdle;
            DoTimerEvent(event.EventType, event.SubType);
        }
    });
}

void TAdminSource::ProcessSynchResponse(std::unique_ptr<TSynchRecordResponse> response) {
    guarded("ProcessSynchResponse", "", [&] {
        const TSynchRecord* r = response->SynchRecord.get();
        TTransactionNode* node = response->Node.get();
        const int32_t retries = node ? node->Retries : r ? r->Retries : 0;
        if (Server.ActivityLog())
            DoLog(TraceFields({"ProcessSynchResponse", "IID:" + std::to_string(response->TransactionNo),
                               "Reason:" + std::to_string(response->Reason),
                               std::string("OnlineRes:") + (response->Online ? "True" : "False"),
                               "SynchRetries:" + std::to_string(retries),
                               "PendActns:" + std::to_string(r ? r->PendingActions.size() : 0),
                               "DBOnlyActns:" + std::to_string(r ? r->DBOnlyActions.size() : 0)}) +
                  "," + LogText());
        if (Failed(*response) && retries < kMaxRetries) {
            if (node)
                node->Retries = retries + 1;
            if (response->SynchRecord)
                response->SynchRecord->Retries = retries + 1;
            ProcessSynchRecFailureResponse(std::move(response));
            return;
        }
        if (node)
            DoTimerEvent(node->EventType, node->SubType);
        SynchProcess = espIdle;
    });
}

void TAdminSource::ProcessSynchRecFailureRetry(TTimerEventItem& event) {
    guarded("ProcessSynchRecFailureRetry", "", [&] {
        std::unique_ptr<TSynchRecordResponse> response = std::move(event.Response);
        if (!response || !response->Node)
            return;
        std::unique_ptr<TTransactionNode> node = std::move(response->Node);
        std::unique_ptr<TSynchRecord> record = std::move(response->SynchRecord);
        if (Server.ActivityLog())
            DoLog(TraceFields(
                      {"ProcessSynchRecFailureRetry", "TranNo:" + std::to_string(node->TransactionNo)}) +
                  "," + LogText());
        const auto mode = record ? record->Mode : static_cast<TSynchRecordMode>(node->Mode);
        if (mode == srmDelete) {
            // A record that timed out is still with its writer: the retry builds its own.
            if (!record)
                record = MakeRecord(srmDelete);
            std::unique_ptr<dir::TQDXContactHeader> contact = FindDestContactByUniqueRef(node->ContactRef);
            if (contact) {
                record->ClearActions();
                record->DestContact = std::move(contact);
                record->Process();
            } else {
                // Somebody else deleted it first: nothing is left to do for it.
                for (dir::TUpdateItems* l :
                     {&record->PendingActions, &record->DBOnlyActions, &record->ProcessActions})
                    for (auto& item : *l)
                        record->FailureActions.push_back(std::move(item));
                for (dir::TUpdateItems* l :
                     {&record->PendingActions, &record->DBOnlyActions, &record->ProcessActions})
                    l->clear();
            }
        }
        if (record && (!record->PendingActions.empty() || !record->DBOnlyActions.empty())) {
            Resend(std::move(record), std::move(node));
            SynchProcess = espIdle;
            return;
        }
        if (SessionStatus == ssConnected && node->EventType == mteSynchMode) {
            auto next = std::make_unique<TTimerEventItem>(event.EventType, platform::tickCount());
            next->SubType = node->SubType;
            next->Rule = node->Data1;
            next->SearchResult = node->Data2;
            DoTimerEvent(std::move(next));
        }
        SynchProcess = espIdle;
    });
}

void TAdminSource::EndSynchProcess(TTimerEventItem& event) {
    guarded("EndSynchProcess", "", [&] {
        State = essNormal;
        if (Server.ActivityLog())
            DoLog(TraceFields({"EndSynchProcess",
                               std::string("REventSubType:") + TimerEventSubTypeName(event.SubType)}) +
                  "," + LogText());
        DoSynchState();
    });
}

} // namespace dirsync::ext
