// What the directory client's tests share: a collector for the client's events.
#pragma once

#include "serverlink/vel_ldap.h"

#include "platform/loop.h"
#include "platform/testing/wait_while_moving.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ldaptest {

struct Event {
    int kind = 0;
    int error = 0;
    bool hadRecord = false;
    std::string dn, key, baseDN, created, changed;
    serverlink::TALDFieldList fields;
};

// Collects notification events (from any thread), error and debug texts.
class EventSink {
public:
    void attach(serverlink::TVelLDAP& client) {
        client.OnLDAPNotification = [this, &client](int kind, int error) {
            Event e;
            e.kind = kind;
            e.error = error;
            if (kind != serverlink::LDAPEVT_SEARCH_DONE && kind != serverlink::LDAPEVT_ERROR) {
                if (auto* r = client.NotificationRecord()) {
                    e.hadRecord = true;
                    e.dn = r->DN;
                    e.key = r->Key;
                    e.baseDN = r->BaseDN;
                    e.created = r->Created;
                    e.changed = r->Changed;
                    for (const auto& f : r->Fields)
                        e.fields.Add(f);
                }
            }
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back(std::move(e));
            changed_.notify_all();
            if (throwFromHandler)
                throw std::runtime_error("handler failed");
        };
        client.OnLDAPError = [this](const std::string& t) {
            std::lock_guard<std::mutex> lock(mutex_);
            errors_.push_back(t);
        };
        client.OnLDAPDebug = [this](const std::string& t) {
            std::lock_guard<std::mutex> lock(mutex_);
            debug_.push_back(t);
        };
    }

    // Waits until `n` events arrived, for as long as the client's threads or the server (`peers`)
    // still work; serves the calling thread's loop meanwhile (the search-finished event is posted
    // there). The client's threads run at the lowest priority: on busy cores they wait long for a
    // processor, and are not stuck.
    bool waitEvents(size_t n) {
        return platform::testing::waitWhileWorking(
            [&] {
                std::lock_guard<std::mutex> lock(mutex_);
                return events_.size() >= n;
            },
            peers);
    }

    std::vector<Event> events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::vector<std::string> errors() {
        std::lock_guard<std::mutex> lock(mutex_);
        return errors_;
    }
    std::vector<std::string> debug() {
        std::lock_guard<std::mutex> lock(mutex_);
        return debug_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
        errors_.clear();
        debug_.clear();
    }

    bool throwFromHandler = false;
    // The processes whose work the waits count besides this one's (the server).
    std::vector<pid_t> peers;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::vector<std::string> errors_, debug_;
};

} // namespace ldaptest
