// Reading 50,000 entries from a private slapd: TVelLDAP's paged search (AD kind) and its
// single threaded search (IP kind), beside ldapsearch reading the same entries with pages of
// 500 (the limit to compare with).
#include "serverlink/vel_ldap.h"

#include "slapd_server.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace serverlink;
using ldaptest::SlapdServer;

extern char** environ;

namespace {

constexpr int kEntries = 50'000;
const std::string kBase = std::string("ou=bench,") + SlapdServer::kSuffix;

SlapdServer& server() {
    static std::unique_ptr<SlapdServer> s = [] {
        auto srv = std::make_unique<SlapdServer>();
        std::string error;
        if (!srv->start(SlapdServer::orgUnit("bench") + SlapdServer::people(kBase, "e", kEntries), &error)) {
            std::fprintf(stderr, "slapd: %s\n", error.c_str());
            std::exit(1);
        }
        return srv;
    }();
    return *s;
}

int64_t readWithClient(int kind) {
    TVelLDAP client(nullptr);
    if (client.Init("127.0.0.1", server().port(), kind) ||
        client.Login(SlapdServer::kAdminDN, SlapdServer::kAdminPassword, 3))
        return -1;
    TALDRecord record;
    bool done = false;
    client.OnLDAPNotification = [&](int kindOfEvent, int) {
        done = done || kindOfEvent == LDAPEVT_SEARCH_DONE;
    };
    if (client.FindRecord("(objectClass=inetOrgPerson)", kBase, 0, 500, 1, &record))
        return -1;
    while (!done) // the IP kind's search thread reports directly (no loop given)
        std::this_thread::yield();
    int64_t n = 0;
    int err = 0;
    for (record.Clear(); client.GetResultRecord(&record, err); record.Clear())
        n += static_cast<int64_t>(record.Fields.Count() > 0);
    client.Logout();
    return err == 0 ? n : -1;
}

void BM_VelLDAPPagedRead(benchmark::State& state) {
    server();
    for (auto _ : state) {
        int64_t n = readWithClient(VELLDAP_AD);
        if (n != kEntries)
            state.SkipWithError("wrong entry count");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_VelLDAPPagedRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_VelLDAPThreadedRead(benchmark::State& state) {
    server();
    for (auto _ : state) {
        int64_t n = readWithClient(VELLDAP_IP);
        if (n != kEntries)
            state.SkipWithError("wrong entry count");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_VelLDAPThreadedRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_LdapsearchPagedRead(benchmark::State& state) {
    server();
    const std::string uri = "ldap://127.0.0.1:" + std::to_string(server().port());
    std::vector<std::string> args = {"/usr/bin/ldapsearch",
                                     "-x",
                                     "-LLL",
                                     "-H",
                                     uri,
                                     "-D",
                                     SlapdServer::kAdminDN,
                                     "-w",
                                     SlapdServer::kAdminPassword,
                                     "-b",
                                     kBase,
                                     "-s",
                                     "one",
                                     "-E",
                                     "pr=500/noprompt",
                                     "(objectClass=inetOrgPerson)"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("ldapsearch did not start");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("ldapsearch failed");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LdapsearchPagedRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

BENCHMARK_MAIN();
