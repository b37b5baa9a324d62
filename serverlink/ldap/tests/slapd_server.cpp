/*
 * Builds a throwaway directory server for a test: it makes a folder, a self-signed certificate, a
 * configuration and a seeded database, then runs slapd as a child process and waits until its
 * plain port accepts a connection. Each step in start() feeds the next through paths below dir_,
 * and the first that fails ends it with a reason. pause() and stop() act on the same child through
 * signals. stop() also removes the folder, so the certificate path handed to clients is good only
 * until then.
 */
#include "slapd_server.h"

#include "platform/net.h"
#include "platform/testing/free_port.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace ldaptest {

namespace {

using platform::testing::freePort;

// Runs a helper program to its end, for at most 120 seconds. A program that cannot start, one that
// outlasts the wait and one that exits with a failure all give false, with `error` naming the
// program.
bool run(const std::string& program, const std::vector<std::string>& args, std::string* error) {
    platform::Process p;
    if (!p.start(program, args)) {
        *error = program + ": " + p.error();
        return false;
    }
    auto status = p.wait(120'000);
    if (!status || !status->success()) {
        *error = program + " failed";
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return static_cast<bool>(f);
}

} // namespace

std::string SlapdServer::orgUnit(const std::string& ou) {
    return "dn: ou=" + ou + "," + kSuffix + "\nobjectClass: organizationalUnit\nou: " + ou + "\n\n";
}

// The number is padded to five digits, so prefix "u" and count 2 give u00001 and u00002, and names
// sort in numeric order up to 99999. A count of 0 gives an empty string. The parent entry must
// come earlier in the LDIF, for instance from orgUnit().
std::string SlapdServer::people(const std::string& parent, const std::string& prefix, int count) {
    std::string out;
    // About 200 bytes an entry is an estimate that saves reallocations; a longer entry still fits,
    // as the string grows.
    out.reserve(size_t(count) * 200);
    char num[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(num, sizeof num, "%05d", i);
        std::string cn = prefix + num;
        out += "dn: cn=" + cn + "," + parent + "\nobjectClass: inetOrgPerson\ncn: " + cn + "\nsn: Surname" +
               num + "\ngivenName: Given" + num + "\ntelephoneNumber: +44 20 7946 " + num + "\nmail: " + cn +
               "@example.com\n\n";
    }
    return out;
}

bool SlapdServer::start(const std::string& ldif, std::string* error) {
    std::string scratch;
    if (!error)
        error = &scratch;
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/slapdtest.XXXXXX";
    if (!mkdtemp(tmpl)) {
        *error = "mkdtemp failed";
        return false;
    }
    // Kept before anything else can fail, so that stop() or the destructor removes the folder
    // after a failed start as well.
    dir_ = tmpl;
    std::filesystem::create_directory(dir_ + "/db");
    caFile_ = dir_ + "/cert.pem";
    const std::string key = dir_ + "/key.pem";
    // The certificate signs itself, so the one file serves as the server's certificate and as the
    // CA file for clients. The address is in subjectAltName because clients connect by IP, and
    // -nodes leaves the key without a passphrase that slapd would have to ask for.
    if (!run("/usr/bin/openssl",
             {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
              "-keyout", key, "-out", caFile_, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
              "subjectAltName=IP:127.0.0.1", "-batch"},
             error))
        return false;

    const std::string conf = dir_ + "/slapd.conf";
    std::string config = "include /etc/ldap/schema/core.schema\n"
                         "include /etc/ldap/schema/cosine.schema\n"
                         "include /etc/ldap/schema/inetorgperson.schema\n"
                         "modulepath /usr/lib/ldap\n"
                         "moduleload back_mdb\n"
                         "pidfile " +
                         dir_ +
                         "/slapd.pid\n"
                         "TLSCertificateFile " +
                         caFile_ +
                         "\n"
                         "TLSCertificateKeyFile " +
                         key +
                         "\n"
                         "sizelimit 500\n"
                         "database mdb\n"
                         "maxsize 1073741824\n"
                         "suffix \"" +
                         kSuffix +
                         "\"\n"
                         "rootdn \"" +
                         kAdminDN +
                         "\"\n"
                         "rootpw " +
                         kAdminPassword +
                         "\n"
                         "directory " +
                         dir_ +
                         "/db\n"
                         "access to * by * read\n";
    const std::string data = dir_ + "/seed.ldif";
    // The suffix entry goes first because slapadd needs a parent before its children; the blank
    // line after it separates it from the caller's entries.
    std::string seed = std::string("dn: ") + kSuffix +
                       "\nobjectClass: dcObject\nobjectClass: organization\n"
                       "dc: example\no: Example\n\n" +
                       ldif;
    if (!writeFile(conf, config) || !writeFile(data, seed)) {
        *error = "cannot write the configuration";
        return false;
    }
    // Seeding writes the database files directly, so it has to finish before slapd opens them.
    if (!run("/usr/sbin/slapadd", {"-q", "-f", conf, "-l", data}, error))
        return false;

    port_ = freePort();
    tlsPort_ = freePort();
    const std::string urls =
        "ldap://127.0.0.1:" + std::to_string(port_) + "/ ldaps://127.0.0.1:" + std::to_string(tlsPort_) + "/";
    // In the foreground (-d 0), so it is our child; setpriv ends it should this process die.
    std::vector<std::string> args = {"-f", conf, "-h", urls, "-d", "0"};
    bool started;
    if (std::filesystem::exists("/usr/bin/setpriv")) {
        // "--" ends setpriv's own options, so the -f and -h that follow reach slapd. setpriv
        // replaces itself with slapd, which keeps the process id, so later signals reach the
        // server itself.
        std::vector<std::string> wrapped = {"--pdeathsig", "KILL", "--", "/usr/sbin/slapd"};
        wrapped.insert(wrapped.end(), args.begin(), args.end());
        started = slapd_.start("/usr/bin/setpriv", wrapped);
    } else {
        started = slapd_.start("/usr/sbin/slapd", args);
    }
    if (!started) {
        *error = "slapd: " + slapd_.error();
        return false;
    }
    // For as long as it runs, to a minute: a loaded machine is slow to start it, not stuck.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        platform::TcpSocket probe;
        if (!probe.connectBlocking("127.0.0.1", port_, 200))
            return true;
        // Tells a server that gave up, over a bad configuration for example, from one that is
        // still starting, without waiting out the minute.
        if (!slapd_.running()) {
            *error = "slapd ended at start";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = "slapd did not listen";
    return false;
}

void SlapdServer::pause(bool paused) {
    if (!slapd_.started() || !slapd_.running())
        return;
    slapd_.kill(paused ? SIGSTOP : SIGCONT);
    // The signal takes effect when the server's threads are next scheduled: on a loaded machine a
    // request sent right after could still be answered. Wait until the kernel shows it stopped
    // (or running again).
    const std::string stat = "/proc/" + std::to_string(slapd_.pid()) + "/stat";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(stat);
        std::string line;
        std::getline(in, line);
        // The process name stands in parentheses and may itself hold spaces or ")", so the search
        // runs from the end. In "123 (slapd) S 1" the last ")" is at index 10 and the state letter
        // at 12. An empty line, as when the process is gone, ends the wait.
        const size_t close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size())
            return;
        const char state = line[close + 2];
        if ((state == 'T' || state == 't') == paused)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Can be called again, or after a start that failed halfway: a process that is not running is
// skipped, and dir_ is cleared once its folder has been dealt with.
void SlapdServer::stop() {
    if (slapd_.started() && slapd_.running()) {
        slapd_.kill(SIGTERM);
        slapd_.kill(SIGCONT); // a paused server ends too
        if (!slapd_.wait(10'000)) {
            slapd_.kill(SIGKILL);
            slapd_.wait(5'000);
        }
    }
    if (!dir_.empty()) {
        // With an error code remove_all reports a failure instead of throwing, which matters
        // because the destructor comes through here.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}

} // namespace ldaptest
