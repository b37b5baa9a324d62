// The sync service manager's program-wide state: its connection settings, the management
// client, the service's settings as last loaded, the pending property requests, the timed-event
// list that queues all work with the service, and the activity log that test mode shows. `main`
// builds one on the GUI loop; tests build a fresh one. No Qt.
//
// The timed events run on the loop thread: adding one arms a loop timer for the first due time,
// and when it fires every event then due runs, in list order (docs/design.md, "Loops that work
// off a queue"). The list and the pending requests are locked, so any thread may add to them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/lists/owning_line_list.h"
#include "dirsync/protocol/mgmt_records.h"
#include "managers/ldap/configuration.h"
#include "managers/ldap/ldap_client.h"
#include "platform/loop.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "platform/thread_safety.h"

namespace managers::ldap {

// The kinds of timed events.
enum class TTimedEventKind : uint8_t {
    Connect = 1,
    Disconnect = 2,
    Register = 3,
    Unregister = 4,
    Realtime = 5,
    DebugReport = 6,
    Property = 7,
};
// Sub-kinds of Realtime and Property events.
inline constexpr uint8_t kVersionRequest = 8, kStatisticsRequest = 9, kPropertyRead = 6, kPropertyWrite = 7;

struct TTimerEventItem {
    uint64_t Due = 0; // platform::tickCount()
    TTimedEventKind Kind = TTimedEventKind::Connect;
    uint8_t SubKind = 0;
    std::optional<dirsync::mgmt::TProperty> Property;
    uint64_t Created = 0;
};

// Events in due order. Thread safe.
class TTimerEventList {
public:
    // Placed before an event of the same due time, after every earlier one.
    void Add(TTimerEventItem item);
    // The first event when it is due at `now`.
    std::optional<TTimerEventItem> Take(uint64_t now);
    std::optional<uint64_t> NextDue() const;
    std::vector<TTimerEventItem> Items() const;
    void Clear();

private:
    mutable platform::Mutex lock_;
    std::vector<TTimerEventItem> items_ GUARDED_BY(lock_);
};

// The invoke IDs of the property requests sent and not yet confirmed. Thread safe.
class TPendingRequests {
public:
    void Add(int32_t id);
    void Remove(int32_t id);
    bool Empty() const;
    size_t Count() const;
    void Clear();

private:
    mutable platform::Mutex lock_;
    std::set<int32_t> ids_ GUARDED_BY(lock_);
};

// A line of the activity log.
class TLogLine : public console::TObject {
public:
    explicit TLogLine(std::string text) : Text(std::move(text)) {}
    std::string Text;
};

class TLDAPManagerContext {
public:
    // The client name of the register request.
    static constexpr const char* kClientName = "MASTER LDAP CLIENT";
    static constexpr uint64_t kStatisticsIntervalMs = 5000;
    // How long a batch of property requests may take, and how long each wait at close.
    static constexpr uint64_t kPropertyBatchMs = 15000;
    static constexpr uint64_t kCloseWaitMs = 5000;

    // On `loop`, or the calling thread's loop when null; the registry file of the data root.
    explicit TLDAPManagerContext(platform::EventLoop* loop = nullptr);
    ~TLDAPManagerContext();

    platform::EventLoop& Loop() const { return *loop_; }
    platform::Registry& Registry() { return registry_; }
    TLDAPClient& Client() { return *client_; }

    // Connection settings: "Server Name" and "Server Port No." of the service's "Defaults" key,
    // read only when the service's key exists (nothing is created). Loop thread only.
    void ReadConnectionSettings();
    // Writes both (keys created) and reads them again. Loop thread only.
    void WriteConnectionSettings(const std::string& name, uint16_t port);
    std::string ServerName;
    uint16_t ServerPort = kDefaultManagementPort;
    // The server name, or the host name of a dotted server name (the address when it has none).
    std::string ConnectName;
    // The connected service's address, resolved to a host name when dotted, names this computer.
    bool ConnectedServiceIsHere() const;
    // The service whose settings Preferences edits runs on this computer: the one logged in to,
    // or (offline) the one of this computer's registry.
    bool SettingsServiceIsHere() const;

    // Adds an event due `delayMs` from now. Thread safe.
    void AddTimedEvent(TTimedEventKind kind, uint8_t subKind = 0, uint64_t delayMs = 0,
                       std::optional<dirsync::mgmt::TProperty> property = std::nullopt);
    TTimerEventList& TimedEvents() { return events_; }
    // Runs every event due now, in order. Loop thread only.
    void RunDueEvents();
    // Executes one event by its kind. Loop thread only.
    void ProcessTimedEvent(const TTimerEventItem& item);

    TPendingRequests PendingRequests;
    int32_t LastRealtimeRequest = 0;
    TConfiguration Settings;
    std::string VersionText;
    std::optional<dirsync::mgmt::TGlobalStats> Statistics;
    bool TestMode = false;
    // The test-mode log.
    console::TOwningLineList Activity;
    void AddLog(const std::string& line);

    // Serves the loop until `done` or `limitMs` passed. Loop thread only.
    bool WaitFor(const std::function<bool()>& done, uint64_t limitMs);

private:
    void arm();
    platform::EventLoop* loop_;
    platform::Registry registry_;
    std::unique_ptr<TLDAPClient> client_;
    TTimerEventList events_;
    platform::EventLoop::TimerId timer_ = 0;
    uint64_t armedFor_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace managers::ldap
