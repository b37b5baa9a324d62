// The administration source: once per start of the service it deletes, one by one, every
// directory contact whose source is none of the running service's LDAP sources. It has no
// directory session; its session steps only move its status. See docs/dirsync.md.
//
// Thread rules: every step runs on the external server's worker thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dirsync/external_source.h"

namespace dirsync::ext {

class TAdminSource : public TExternalSource {
public:
    explicit TAdminSource(TExternalSourcesServer& server) : TExternalSource(server, kAdminSource, nullptr) {}

    std::vector<std::string> ReturnSourceLog() const override;
    void InitializeSource() override;
    void Initialize(TTimerEventItem& event) override;
    void Login(TTimerEventItem& event) override;
    void Logout(TTimerEventItem& event) override;
    void StartSynchProcess() override;
    void DetectDeletedRecords() override;
    void DeleteRecord(TTimerEventItem& event) override;
    void ProcessSynchResponse(std::unique_ptr<TSynchRecordResponse> response) override;
    void ProcessSynchRecFailureRetry(TTimerEventItem& event) override;
    void EndSynchProcess(TTimerEventItem& event) override;

private:
    // Runs `step`; an exception is reported under `routine` and gives false. A step of the pass
    // that threw before it queued what follows goes on without what it was doing, or ends the
    // pass, so the source never stays synchronising.
    template <class F> bool guarded(const char* routine, const std::string& detail, F step);
};

} // namespace dirsync::ext
