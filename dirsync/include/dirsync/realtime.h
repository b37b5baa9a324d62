// The realtime details the sync manager program reads: the statistics of each source and the
// connections of the program to the service.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "dirsync/general_procedures.h"
#include "platform/thread.h"

namespace dirsync {

class TExternalSource;

// Nine counters of one source, 0 at creation. Thread safe: online results, offline results and
// synchronisation runs are counted by three threads, so each counter is atomic.
class TRealtimeSourceStats {
public:
    enum Counter {
        SynchRuns,
        OnlineTimeouts,
        OfflineFailures,
        OnlineSuccesses,
        OfflineSuccesses,
        ContactsAdded,
        ContactsUpdated,
        ContactsDeleted,
        NotificationSuccesses,
        kCounters
    };
    void Increment(Counter c) { counters_[c].fetch_add(1, std::memory_order_relaxed); }
    int32_t Value(Counter c) const { return counters_[c].load(std::memory_order_relaxed); }

    const TExternalSource* Source = nullptr;

private:
    std::atomic<int32_t> counters_[kCounters] = {};
};

// One statistics object per source, keyed by its reference ("ADMSOURCE" for the administration
// source).
using TRealtimeSourceList = TGenericObjectList<TRealtimeSourceStats>;

// A connection of the sync manager program as the manager answers it. Thread safe.
class TLDAPClientConn {
public:
    explicit TLDAPClientConn(uint32_t id) : id_(id) {}
    uint32_t Id() const { return id_; }
    bool Registered() const {
        platform::Locker hold(lock_);
        return registered_;
    }
    void SetRegistered(bool on) {
        platform::Locker hold(lock_);
        registered_ = on;
    }
    uint16_t ClientType() const {
        platform::Locker hold(lock_);
        return clientType_;
    }
    // A register of the program: its client type and application name as sent.
    void Register(uint16_t clientType, std::string applicationName) {
        platform::Locker hold(lock_);
        registered_ = true;
        clientType_ = clientType;
        applicationName_ = std::move(applicationName);
    }
    // The connection's fields for log lines, as they stand.
    std::vector<std::string> LogFields() const {
        platform::Locker hold(lock_);
        return logFields_;
    }
    // The connection's log text: client type, connected and registered flags, then the fields
    // above.
    std::vector<std::string> ClientConnText() const {
        platform::Locker hold(lock_);
        std::vector<std::string> out{"CT:" + std::to_string(clientType_), "CCS:YES",
                                     std::string("CLS:") + (registered_ ? "YES" : "NO")};
        out.insert(out.end(), logFields_.begin(), logFields_.end());
        return out;
    }
    void SetLogFields(std::vector<std::string> fields) {
        platform::Locker hold(lock_);
        logFields_ = std::move(fields);
    }

private:
    const uint32_t id_;
    mutable platform::CriticalSection lock_;
    bool registered_ GUARDED_BY(lock_) = false;
    uint16_t clientType_ GUARDED_BY(lock_) = 0;
    std::string applicationName_ GUARDED_BY(lock_);
    std::vector<std::string> logFields_ GUARDED_BY(lock_);
};

// The open connections, keyed by their identifier; a closed connection leaves the list.
class TLDAPClientConnList : public TGenericObjectList<TLDAPClientConn> {
public:
    static std::string Key(uint32_t id) { return std::to_string(id); }
    void Add(std::unique_ptr<TLDAPClientConn> conn) {
        const std::string key = Key(conn->Id());
        AddOrReplace(key, std::move(conn));
    }
    // Hold Lock() while the connection is used: it may be closed on another thread.
    TLDAPClientConn* Find(uint32_t id) const { return FindObject(Key(id)); }
    bool Remove(uint32_t id) { return Delete(Key(id)); }
    // The registered connections of this client type.
    int CountRegistered(uint16_t clientType) const {
        platform::Locker hold(Lock());
        int n = 0;
        for (int i = 0; i < Count(); ++i)
            if (const TLDAPClientConn* c = GetObjectAt(i);
                c && c->Registered() && c->ClientType() == clientType)
                ++n;
        return n;
    }
};

struct TRealtimeDetails {
    TLDAPClientConnList Connections;
    TRealtimeSourceList Sources;
};

} // namespace dirsync
