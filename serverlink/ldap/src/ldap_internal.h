// What the directory client's units share: the session handle, the hidden window, the two
// worker threads and the library helpers.
#pragma once

#include "serverlink/vel_ldap.h"

#include "platform/thread.h"

#include <ldap.h>

#include <mutex>
#include <set>
#include <string>

namespace serverlink {

// The library's session. Shared with the worker threads that use it, so it is unbound only
// when the last user is done with it.
struct TVelLDAP::Session {
    LDAP* ld = nullptr;
    // The library keeps one error code per session, which many of its calls set and then return
    // (the paged-results control's making among them); a result wait that finds nothing sets it
    // to a time-out, so a search of the owner returned another thread's time-out as its own. The
    // owner's searches hold this lock; the worker threads' waits take it a slice at a time (so
    // they still see their stop while the owner searches) and put back the code they found.
    std::timed_mutex calls;
    ~Session();
    // Unbinds now; returns the result (classic numbering).
    int unbind();
};

// The stand-in for the hidden window: posts reach the owner object while it exists.
struct TVelLDAP::Window {
    std::recursive_mutex mutex;
    TVelLDAP* self = nullptr;
    platform::EventLoop* loop = nullptr;
};

struct TVelLDAP::SearchRegistry {
    std::mutex mutex;
    std::set<TSearchThread*> threads;
};

// Runs one IP-kind search for its record.
class TSearchThread : public platform::WorkerThread {
public:
    TSearchThread(TVelLDAP* owner, std::shared_ptr<TVelLDAP::Session> session, TALDRecord* record);
    ~TSearchThread() override;

protected:
    void execute() override;

private:
    TVelLDAP* owner_;
    std::shared_ptr<TVelLDAP::Session> session_;
    std::shared_ptr<TVelLDAP::SearchRegistry> registry_;
    TALDRecord* record_;
};

// Waits for change notifications and reports them.
class TNotificationThread : public platform::WorkerThread {
public:
    TNotificationThread(TVelLDAP* owner, std::shared_ptr<TVelLDAP::Session> session, int msgid);
    ~TNotificationThread() override;

protected:
    void execute() override;

private:
    TVelLDAP* owner_;
    std::shared_ptr<TVelLDAP::Session> session_;
    int msgid_;
};

namespace ldapimpl {

// The library's client-side codes (negative in this library) in the classic numbering.
inline int classicCode(int rc) {
    return rc < 0 ? 80 - rc : rc;
}
// Back to the library's numbering, for its texts.
inline int libraryCode(int code) {
    return (code >= 81 && code <= 98) ? 80 - code : code;
}

// Lowers the calling thread's priority (the workers run at idle priority).
void lowerThreadPriority();

// Waits for the result of `msgid` without holding the library's result lock for long, so other
// threads on the same session keep going. `all`: the whole search result chain. Gives up after
// `timeoutMs` (0 = no limit) with 85, or when `thread` is terminated with 88; both abandon the
// request. Returns 0 with `*result` set, or a classic code.
int waitResult(LDAP* ld, std::timed_mutex& calls, int msgid, bool all, uint64_t timeoutMs,
               platform::WorkerThread* thread, LDAPMessage** result, bool abandonOnTimeout = true);

// Debug texts carry server data: quotes, backslashes and control bytes are escaped so that a
// value cannot forge fields or lines.
std::string escapeField(const std::string& text);
// Fields in double quotes, separated by commas.
std::string fields(std::initializer_list<std::string> items);

bool equalsNoCase(const std::string& a, const char* b);

} // namespace ldapimpl
} // namespace serverlink
