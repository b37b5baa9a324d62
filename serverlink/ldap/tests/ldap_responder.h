// A small scripted LDAP server for the requests slapd cannot answer: it accepts binds, keeps a
// search that carries a change-notification or persistent-search control open and sends the
// change entries a test scripts on it, answers other searches from its own entry table, and
// records every request. Runs on its own loop thread; every method is thread safe.
#pragma once

#include "platform/net.h"
#include "platform/thread.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ldaptest {

struct Entry {
    std::string dn;
    std::vector<std::pair<std::string, std::vector<std::string>>> attrs;
};

struct SeenControl {
    std::string oid;
    bool critical = false;
    bool hasValue = false;
    std::string value;
};

struct SeenSearch {
    int msgid = 0;
    std::string base;
    int scope = 0;
    int sizeLimit = 0;
    bool typesOnly = false;
    std::string filterAttr, filterValue; // an equality filter
    std::vector<std::string> attrs;
    std::vector<SeenControl> controls;
    bool notification = false;
};

class LdapResponder {
public:
    LdapResponder();
    ~LdapResponder();

    uint16_t port() const { return port_; }

    void putEntry(const Entry& e);
    void removeEntry(const std::string& dn);
    // Ordinary searches get no answer while set.
    void setSilent(bool silent);

    // Sends a change entry on the last notification search; `noticeType` 0 sends no
    // entry-change notice control.
    void sendChange(const Entry& e, int noticeType);
    // The same with the notice control's value as given (none: no control).
    void sendChange(const Entry& e, const std::optional<std::string>& notice);
    // Ends the last notification search with a result code.
    void endNotification(int resultCode);
    // Closes every connection.
    void dropConnections();

    // Wait until `n` notification searches (abandons, unbinds) arrived, for as long as the
    // threads of this process still work (platform::testing::ScheduledWork).
    bool waitNotificationSearches(size_t n);
    bool waitAbandons(size_t n);
    bool waitUnbinds(size_t n);
    std::vector<SeenSearch> searches();
    std::vector<SeenSearch> notificationSearches();
    size_t abandons();
    std::vector<std::string> bindDNs();

private:
    struct Conn;
    void accept();
    void onReadable(Conn* c);
    void handle(Conn* c, const std::string& element);
    void send(Conn* c, const std::string& bytes);
    void closeLater(Conn* c);
    bool waitFor(const std::function<bool()>& pred);

    std::unique_ptr<platform::LoopThread> thread_;
    platform::TcpListener listener_;
    uint16_t port_ = 0;
    std::map<Conn*, std::unique_ptr<Conn>> conns_; // loop thread only

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Entry> entries_;
    bool silent_ = false;
    std::vector<SeenSearch> searches_;
    size_t abandons_ = 0, unbinds_ = 0;
    std::vector<std::string> binds_;
    Conn* notifyConn_ = nullptr;
    int notifyMsgId_ = -1;
};

} // namespace ldaptest
