// The directory sync service as a service: its program-wide state and the service handlers
// that drive the synchronisation manager.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include "dirsync/synch_manager.h"
#include "platform/registry.h"
#include "platform/service.h"

namespace dirsync {

inline constexpr const char* kServiceName = "Vel LDAP Server";

// The program-wide state of velldapserver, built by main (tests build their own).
struct VelLDAPContext {
    // The machine's settings store; the default file when not set before the start.
    std::unique_ptr<platform::Registry> Registry;
    // Where "Log/" lies; the program folder when empty.
    std::filesystem::path Folder;
    // Makes the manager's components; the real ones (TSynchComponents' own) when not set.
    std::unique_ptr<TSynchComponents> Components;
    std::unique_ptr<TVELSynchManager> SynchManager;
};

class TLDAPService : public platform::Service {
public:
    explicit TLDAPService(VelLDAPContext& ctx) : ctx_(ctx) {}

    void onCreate(platform::ServiceContext& sc) override;
    bool onStart(platform::ServiceContext& sc) override;
    void onExecute(platform::ServiceContext& sc) override;
    bool onStop(platform::ServiceContext& sc) override;
    void onDestroy(platform::ServiceContext& sc) override;

    int32_t Step() const { return step_.load(); }

private:
    void LogServiceError(const char* subCode, const std::exception& e);

    VelLDAPContext& ctx_;
    std::atomic<int32_t> step_{0};
    bool started_ = false;
};

// main() of velldapserver.
int VelLDAPMain(int argc, const char* const* argv);

} // namespace dirsync
