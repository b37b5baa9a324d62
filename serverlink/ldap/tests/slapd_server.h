// A private slapd for tests and benchmarks: generated configuration and certificate in a temp
// folder, an mdb database seeded with slapadd, plain and LDAPS listeners on 127.0.0.1 with
// ports the system picked. Stopped by stop() or the destructor; the server also dies with the
// process that started it.
#pragma once

#include "platform/process.h"

#include <cstdint>
#include <string>

namespace ldaptest {

class SlapdServer {
public:
    static constexpr const char* kSuffix = "dc=example,dc=com";
    static constexpr const char* kAdminDN = "cn=admin,dc=example,dc=com";
    static constexpr const char* kAdminPassword = "secret";

    SlapdServer() = default;
    ~SlapdServer() { stop(); }
    SlapdServer(const SlapdServer&) = delete;
    SlapdServer& operator=(const SlapdServer&) = delete;

    // `ldif`: entries below the suffix (the suffix entry itself is added). False with `error` set
    // when the server could not be started.
    bool start(const std::string& ldif, std::string* error);
    void stop();
    // Stops the server's process where it stands (it answers nothing) or lets it go on.
    void pause(bool paused);

    uint16_t port() const { return port_; }
    uint16_t tlsPort() const { return tlsPort_; }
    const std::string& caFile() const { return caFile_; }
    const std::string& folder() const { return dir_; }
    pid_t pid() const { return slapd_.pid(); }

    // "dn: cn=<prefix>NNNNN,<parent>" inetOrgPerson entries, numbered from 1.
    static std::string people(const std::string& parent, const std::string& prefix, int count);
    static std::string orgUnit(const std::string& ou);

private:
    std::string dir_;
    std::string caFile_;
    uint16_t port_ = 0, tlsPort_ = 0;
    platform::Process slapd_;
};

} // namespace ldaptest
