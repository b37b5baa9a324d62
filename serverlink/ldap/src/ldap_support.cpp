// Library helpers shared by the directory client's units.
#include "ldap_internal.h"
#include "serverlink/ldap_filter.h"

#include <poll.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "platform/text.h"

namespace serverlink {

std::string EscapeLDAPFilterValue(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == 0) {
            out += '\\';
            platform::appendHex(out, c, platform::HexCase::Lower);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

TVelLDAP::Session::~Session() {
    if (ld)
        ldap_unbind_ext(ld, nullptr, nullptr);
}

int TVelLDAP::Session::unbind() {
    if (!ld)
        return 0;
    int rc = ldap_unbind_ext(ld, nullptr, nullptr);
    ld = nullptr;
    return ldapimpl::classicCode(rc);
}

namespace ldapimpl {

namespace {
constexpr int kSliceMs = 20;
}

void lowerThreadPriority() {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

int waitResult(LDAP* ld, std::timed_mutex& calls, int msgid, bool all, uint64_t timeoutMs,
               platform::WorkerThread* thread, LDAPMessage** result, bool abandonOnTimeout) {
    *result = nullptr;
    uint64_t waited = 0;
    for (;;) {
        if (thread && thread->terminated()) {
            ldap_abandon_ext(ld, msgid, nullptr, nullptr);
            return classicCode(LDAP_USER_CANCELLED);
        }
        // A zero time-out only takes what has arrived, so the library's result lock is held
        // briefly and other threads on the session are not held up by this wait.
        bool polled = false;
        if (std::unique_lock lock(calls, std::chrono::milliseconds(kSliceMs)); lock.owns_lock()) {
            polled = true;
            int before = 0;
            ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &before);
            struct timeval zero = {0, 0};
            LDAPMessage* msg = nullptr;
            int rc = ldap_result(ld, msgid, all ? LDAP_MSG_ALL : LDAP_MSG_ONE, &zero, &msg);
            if (rc > 0 && msg) {
                *result = msg;
                return 0;
            }
            if (rc < 0) {
                int err = 0;
                ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &err);
                return classicCode(err != 0 ? err : LDAP_SERVER_DOWN);
            }
            // Nothing yet, which the library records as a time-out of the session: the code it
            // had goes back, for the call of another thread that has yet to return it.
            ldap_set_option(ld, LDAP_OPT_RESULT_CODE, &before);
        }
        if (timeoutMs != 0 && waited >= timeoutMs) {
            if (abandonOnTimeout)
                ldap_abandon_ext(ld, msgid, nullptr, nullptr);
            return classicCode(LDAP_TIMEOUT);
        }
        if (!polled) { // the slice went waiting for the owner's search on the session
            waited += kSliceMs;
            continue;
        }
        int fd = -1;
        ldap_get_option(ld, LDAP_OPT_DESC, &fd);
        if (fd >= 0) {
            struct pollfd p = {fd, POLLIN, 0};
            poll(&p, 1, kSliceMs);
        } else {
            usleep(kSliceMs * 1000);
        }
        waited += kSliceMs;
    }
}

std::string escapeField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            platform::appendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string fields(std::initializer_list<std::string> items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty())
            out += ',';
        out += '"';
        out += item;
        out += '"';
    }
    return out;
}

bool equalsNoCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

} // namespace ldapimpl
} // namespace serverlink
