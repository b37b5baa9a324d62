// The running `voicehub` process on a data root of its own, over the simulated line API: a client
// sends a ping over loopback and waits for its answer, against a loopback echo of the same bytes
// in the same run. The echo is the floor: measured as the pings are, interleaved with them (which
// goes first alternating) and as many times, and read at the same low percentile, since one
// run's echo median swings with the machine's load as much as the server's does. Then the stop: SIGTERM to a
// server with 400 and 1,000 voice ports running, the time until the process has ended and its exit status;
// and the same just after a manager has flooded the management port with 200,000 version requests
// and never read an answer. The round trip also counts the system calls the server's threads
// make per ping (strace attached for a run of pings after the timed ones, less an idle stretch
// as long), a figure the machine's load does not move.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../voiceserver/tests/mgmt_flood.h"
#include "../voiceserver/tests/voicehub_fixture.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/free_port.h"
#include "serverlink/records/record_writer.h"
#include "voiceserver/service/voice_service.h"

namespace {

using Clock = std::chrono::steady_clock;

using platform::testing::freePort;

int connectTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool readAll(int fd, char* out, size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(fd, out, n);
        if (got <= 0)
            return false;
        out += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

// One frame: a 4-byte little-endian length, then the record.
bool readFrame(int fd, std::string& record) {
    unsigned char prefix[4];
    if (!readAll(fd, reinterpret_cast<char*>(prefix), 4))
        return false;
    const uint32_t n = prefix[0] | prefix[1] << 8 | prefix[2] << 16 | static_cast<uint32_t>(prefix[3]) << 24;
    record.resize(n);
    return readAll(fd, record.data(), n);
}

int32_t codeOf(const std::string& record) {
    int32_t code = 0;
    if (record.size() >= 4)
        std::memcpy(&code, record.data(), 4);
    return code;
}

// A voicehub run with `ports` voice ports on lines of the simulated switch.
class Server {
public:
    explicit Server(int ports) : dir_("vhbench") {
        const std::string root = dir_.file("root");
        std::filesystem::create_directories(root);
        voicehub_testing::createVoiceDatabase(root + "/VHB.db");
        {
            auto db = platform::db::Connection::open(platform::db::sqliteConnectionString(root + "/VHB.db"));
            db.execute("Begin");
            std::ofstream config(dir_.file("switch.txt"));
            for (int i = 0; i < ports; ++i) {
                const std::string device = std::to_string(20000 + i);
                db.execute("Insert into Voice_Ports values (?, ?)", {device, "V" + std::to_string(i + 1)});
                config << "line add name=V" << i + 1 << " addresses=" << device << "\n";
            }
            db.execute("Commit");
        }
        port = freePort();
        managementPort = freePort();
        {
            platform::Registry reg(root + "/registry.txt");
            reg.openKey(std::string(voiceserver::kSettingsKey) + "\\Database", true);
            reg.writeString("Database Location", root + "/");
            reg.openKey(std::string(voiceserver::kSettingsKey) + "\\Defaults", true);
            reg.writeString("Auto Start", "Yes");
            reg.writeDword("Auto Start Delay", 0);
            reg.writeDword("Port No", port);
            reg.writeDword("Service Port No.", managementPort);
        }
        const auto& sandbox = voicehub_testing::odbcSandbox();
        const platform::Process::Environment env = {{"CALLPLEXA_ROOT", root},
                                                    {"CALLPLEXA_LIBDIR", VOICE_BENCH_LIBDIR},
                                                    {"CALLPLEXA_TAPISIM_CONFIG", dir_.file("switch.txt")},
                                                    {"ODBCSYSINI", sandbox.dir()},
                                                    {"ODBCINI", sandbox.userIni()}};
        if (!process.start(VOICEHUB_PROGRAM, {}, env))
            std::fprintf(stderr, "voicehub: %s\n", process.error().c_str());
    }
    // A client connection once the engine listens, or -1.
    int connect(std::chrono::seconds within) {
        const auto deadline = Clock::now() + within;
        while (Clock::now() < deadline && process.running()) {
            const int fd = connectTo(port);
            if (fd >= 0)
                return fd;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    platform::db::testing::TempDir dir_;
    uint16_t port = 0;
    uint16_t managementPort = 0;
    platform::Process process;
};

// A ping for the server's own address and port, which the server answers itself.
std::string pingFrame(uint16_t port) {
    const std::vector<std::string> own = platform::resolveHost(platform::localHostName());
    serverlink::TRecordWriter w(48);
    w.i32(4, 30);
    w.text(12, 33, 32, own.empty() ? "127.0.0.1" : own.front());
    w.u16(46, port);
    std::string record = w.take();
    const uint32_t n = static_cast<uint32_t>(record.size());
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return frame + record;
}

// `name` found on the PATH, or "".
std::string programOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Whether every thread of `pid` is traced by `tracer`.
bool tracedBy(pid_t pid, pid_t tracer) {
    std::error_code ec;
    int threads = 0;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        bool traced = false;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("TracerPid:", 0) == 0) {
                traced = std::atol(line.c_str() + 10) == tracer;
                break;
            }
        if (!traced)
            return false;
        ++threads;
    }
    return !ec && threads > 0;
}

// The calls on the "total" line of an `strace -c` summary, or -1.
long totalCalls(const std::string& summaryFile) {
    std::ifstream in(summaryFile);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        // "% time, seconds, usecs/call, calls, [errors,] total"
        if (f.size() >= 5 && f.back() == "total")
            return std::atol(f[3].c_str());
    }
    return -1;
}

// The system calls every thread of `pid` makes while `work` runs, counted by `strace -f -c`
// attached for the time; -1 when there is no strace or it could not attach.
long systemCallsDuring(pid_t pid, const std::string& summaryFile, const std::function<void()>& work) {
    const std::string strace = programOnPath("strace");
    if (strace.empty()) {
        std::fprintf(stderr, "no strace on the PATH: system calls not counted\n");
        return -1;
    }
    platform::Process tracer;
    if (!tracer.start(strace, {"-f", "-c", "-q", "-o", summaryFile, "-p", std::to_string(pid)})) {
        std::fprintf(stderr, "strace: %s\n", tracer.error().c_str());
        return -1;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!tracedBy(pid, tracer.pid())) {
        if (!tracer.running() || Clock::now() > deadline) {
            std::fprintf(stderr, "strace could not attach to the server: system calls not counted\n");
            tracer.kill(SIGKILL);
            tracer.wait(30'000);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    work();
    tracer.kill(SIGINT); // detaches and writes the summary
    const auto status = tracer.wait(60'000);
    return status ? totalCalls(summaryFile) : -1;
}

double at(const std::vector<double>& sorted, int percent) {
    return sorted[sorted.size() * percent / 100];
}

void report(benchmark::State& state, const char* name, std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    if (us.empty())
        return;
    state.counters[std::string(name) + "_min_us"] = us.front();
    state.counters[std::string(name) + "_p5_us"] = at(us, 5);
    state.counters[std::string(name) + "_median_us"] = at(us, 50);
    state.counters[std::string(name) + "_p99_us"] = at(us, 99);
}

void RoundTrip(benchmark::State& state) {
    const int requests = static_cast<int>(state.range(0));
    Server server(2);
    const int fd = server.connect(std::chrono::seconds(30));
    if (fd < 0) {
        state.SkipWithError("the voice-processing port did not open");
        return;
    }
    const std::string frame = pingFrame(server.port);

    // A plain echo of the same bytes over loopback, served by a thread of this process.
    platform::TcpListener echoListener;
    echoListener.listen("127.0.0.1", 0);
    const uint16_t echoPort = echoListener.port();
    // Connected before the thread accepts: the listener does not block, so an accept that came
    // first would find nothing and end the echo.
    const int efd = connectTo(echoPort);
    std::thread echo([&] {
        const int c = ::accept(echoListener.fd(), nullptr, nullptr);
        const int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::string buffer(frame.size(), '\0');
        while (readAll(c, buffer.data(), buffer.size()))
            if (::write(c, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size()))
                break;
        ::close(c);
    });

    std::vector<double> server_us, echo_us;
    bool ok = true;
    const auto exchange = [&] {
        ok = ok && ::write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
        std::string record;
        ok = ok && readFrame(fd, record) && codeOf(record) == 0;
    };
    const auto ping = [&] {
        const auto t0 = Clock::now();
        exchange();
        server_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    };
    const auto echoOnce = [&] {
        const auto t0 = Clock::now();
        std::string back(frame.size(), '\0');
        ok = ok && ::write(efd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size()) &&
             readAll(efd, back.data(), back.size());
        echo_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    };
    for (auto _ : state) {
        for (int i = 0; i < requests && ok; ++i) {
            if (i % 2 == 0) {
                ping();
                echoOnce();
            } else {
                echoOnce();
                ping();
            }
        }
    }
    // Untimed: the tracer slows every call down. Less the calls of an idle stretch as long, which
    // the server's timers make whether it is asked or not.
    constexpr int kCountedPings = 2000;
    auto pinging = Clock::duration::zero();
    const long busy = ok ? systemCallsDuring(server.process.pid(), server.dir_.file("strace-busy.txt"),
                                             [&] {
                                                 const auto t0 = Clock::now();
                                                 for (int i = 0; i < kCountedPings && ok; ++i)
                                                     exchange();
                                                 pinging = Clock::now() - t0;
                                             })
                         : -1;
    const long idle = busy >= 0 ? systemCallsDuring(server.process.pid(), server.dir_.file("strace-idle.txt"),
                                                    [&] { std::this_thread::sleep_for(pinging); })
                                : -1;
    ::close(efd);
    echo.join();
    ::close(fd);
    if (!ok)
        state.SkipWithError("a request went unanswered");
    report(state, "server", server_us);
    report(state, "echo", echo_us);
    if (!echo_us.empty() && !server_us.empty()) {
        state.counters["p5_ratio"] = at(server_us, 5) / at(echo_us, 5);
        state.counters["median_ratio"] = at(server_us, 50) / at(echo_us, 50);
    }
    if (busy >= 0 && idle >= 0)
        state.counters["syscalls_per_request"] =
            static_cast<double>(std::max(busy - idle, 0L)) / kCountedPings;
    state.SetLabel("target: median under 1 ms; limit: 5 times the interleaved echo at the 5th percentile, "
                   "4 system calls per request");
    server.process.kill(SIGTERM);
    server.process.wait(30'000);
}

void StopWithPorts(benchmark::State& state) {
    const int ports = static_cast<int>(state.range(0));
    const bool flooded = state.range(1) != 0;
    for (auto _ : state) {
        Server server(ports);
        const int fd = server.connect(std::chrono::seconds(120));
        if (fd < 0) {
            state.SkipWithError("the voice-processing port did not open");
            return;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::seconds(3)); // the ports monitored, the announce tried
        // The ports the engine reports ready in the service log, so one sees the stop was of them all.
        std::ifstream log(server.dir_.file("root/ServiceLog.txt"));
        int ready = 0;
        for (std::string line; std::getline(log, line);)
            ready += line.find("State: PS_READY") != std::string::npos;
        state.counters["ports_ready"] = ready;
        platform::TcpSocket manager; // open until the process has ended, as a manager that never reads
        if (flooded) {
            if (manager.connectBlocking("127.0.0.1", server.managementPort, 2000)) {
                state.SkipWithError("the management port did not open");
                return;
            }
            state.counters["flood_frames"] = voicehub_testing::floodWithVersionRequests(manager, 200, 200);
            // Whether the server had closed the connection by the stop (seen without reading).
            pollfd p{manager.fd(), POLLRDHUP, 0};
            state.counters["flooder_dropped"] =
                ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
        }
        const auto t0 = Clock::now();
        server.process.kill(SIGTERM);
        const auto status = server.process.wait(120'000);
        state.counters["stop_s"] = std::chrono::duration<double>(Clock::now() - t0).count();
        state.counters["exit_code"] = status && status->exited ? status->exitCode : -1;
    }
}

} // namespace

BENCHMARK(RoundTrip)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StopWithPorts)
    ->ArgNames({"ports", "flood"})
    ->ArgsProduct({{400, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
