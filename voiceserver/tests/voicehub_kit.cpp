/*
 * Runs the voice server for tests in two ways: inside the test program (VoiceHubKit) or as a
 * process of its own (VoiceHubProgram). Both constructors prepare a data root with a database,
 * folders and settings, and start an announce listener; nothing of the server runs until a start
 * method is called. The listener has to be up before the settings are written, since its port goes
 * into them. Each start then polls until the server is usable, and each destructor stops it before
 * the listener goes away.
 */
#include "voicehub_kit.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>

#include "cdssim/announce.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/riff.h"
#include "platform/service_control.h"
#include "platform/tapi_control.h"
#include "platform/testing/free_port.h"
#include "platform/testing/scoped_env.h"
#include "platform/thread.h"
#include "voicehub_fixture.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_objects.h"
#include "voiceserver/service/voice_service.h"
#include <sstream>

namespace voicehub_testing {

namespace fs = std::filesystem;
using namespace voiceserver;

// The loop is declared first because the listener is built on it: members are destroyed in reverse
// order, so the listener goes while its loop still exists.
struct VoiceHubKit::Parts {
    platform::LoopThread announceLoop{"announce"};
    cdssim::TAnnounceListener announce{&announceLoop.loop()};
};

namespace {

using platform::testing::freePort;
using platform::testing::ScopedEnv;

// Waits on the program clock, polling `done` every few milliseconds.
bool waitFor(const std::function<bool()>& done, uint64_t ms) {
    // The deadline counts program-clock ticks while the sleep below takes real time, so a program
    // clock that stands still never reaches it.
    const uint64_t end = platform::tickCount() + ms;
    while (!done()) {
        // `done` is asked once more at the deadline, as it may have turned true between the loop's
        // test and the reading of the clock.
        if (platform::tickCount() >= end)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The voice database of a data root, with the ports V1 (2001) and V2 (2002). A test program
// that has its ODBC configuration already keeps it: the installer reads it once per process.
void makeVoiceDatabase(const std::string& root) {
    if (getenv("ODBCSYSINI") == nullptr)
        odbcSandbox();
    platform::db::createDatabaseFile(root + "/VHB.db");
    auto c = platform::db::Connection::open(platform::db::sqliteConnectionString(root + "/VHB.db"));
    std::ifstream in(VOICE_DATABASE_SCHEMA);
    std::stringstream text;
    // Lines that begin with "--" are dropped before the text is cut at each ';', so a semicolon in
    // such a line does not split a statement. A comment further along a line stays in, and a ';'
    // there, or inside a quoted value, would cut the statement in two.
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("--"))
            text << line << "\n";
    // The piece after the last ';' is usually just a line end: "A;\nB;\n" gives "A", "\nB" and
    // "\n", and the last is skipped rather than executed as an empty statement.
    for (std::string statement; std::getline(text, statement, ';');)
        if (statement.find_first_not_of(" \n") != std::string::npos)
            c.execute(statement);
    c.execute("Insert into Unique_Numbers values (?, ?, ?, ?, ?, ?, ?, ?)",
              {"PHS", "MSG", "SCR", "SYSPHRASE", 41, 0, 7, 0});
    // The device numbers must match the addresses of the switch's lines "Voice 1" and "Voice 2".
    // The start checks wait for exactly these two ports, so a port added here changes what they
    // must count.
    c.execute("Insert into Voice_Ports values (?, ?)", {"2001", "V1"});
    c.execute("Insert into Voice_Ports values (?, ?)", {"2002", "V2"});
}

// The settings of a data root: its folders, its port, the announce port, the terminal allocation.
void writeSettings(platform::Registry& reg, const std::string& root, uint16_t port, uint16_t announce) {
    reg.openKey(std::string(kSettingsKey) + "\\Database", true);
    reg.writeString("Database Location", root + "/");
    reg.openKey(std::string(kSettingsKey) + "\\Defaults", true);
    reg.writeString("Auto Start", "Yes");
    reg.writeDword("Auto Start Delay", 0);
    reg.writeDword("Port No", port);
    reg.writeDword("Service Port No.", 0);
    reg.writeDword("Port Allocation Delay Miliseconds", 0);
    reg.writeString("QDX Server Machine Name", "127.0.0.1");
    reg.writeDword("QDX Server Port No", announce);
    const std::pair<const char*, const char*> folders[] = {{"prompts", "Default Phrases Location"},
                                                           {"user", "User Phrases Location"},
                                                           {"system", "System Phrases Location"},
                                                           {"scripts", "Scripts Location"}};
    // The stored path ends in "/" and has the same form as Folder(sub) returns, so a test and the
    // server name the same file alike.
    for (const auto& [sub, setting] : folders) {
        fs::create_directories(root + "/" + sub);
        reg.writeString(setting, root + "/" + sub + "/");
    }
    reg.writeString("Port Allocation", kTerminalAllocation); // V1, device 2001, each time
}

// The prompts of the recording dialogue, a short tone each, so a recording over the switch runs
// its whole dialogue.
void writeRecordingPrompts(const std::string& root) {
    std::vector<std::string> files(std::begin(kRecordingPromptFiles), std::end(kRecordingPromptFiles));
    files.insert(files.end(), {"StopRcrd.wav", "PConfmed.wav", "PAborted.wav"});
    // 400 samples of one byte at 8000 a second make each prompt 50 ms long, which keeps the
    // dialogue short.
    for (const std::string& file : files)
        if (!platform::writeWaveFile(root + "/prompts/" + file, platform::WaveFormat::pcm(1, 8000, 8),
                                     std::string(400, 'p'))
                 .ok())
            throw std::runtime_error("cannot write the prompt " + file);
}

} // namespace

// The process is declared last and so destroyed first, ahead of the announce listener whose port
// its settings name.
struct VoiceHubProgram::Child {
    platform::LoopThread announceLoop{"announce"};
    cdssim::TAnnounceListener announce{&announceLoop.loop()};
    platform::Process process;
};

VoiceHubProgram::VoiceHubProgram(const std::string& root) : root_(root), child_(std::make_unique<Child>()) {
    fs::create_directories(root_);
    makeVoiceDatabase(root_);
    // Port 0 lets the system choose; the real number is known only after this succeeds, and
    // writeSettings needs it.
    if (!child_->announce.Start(0))
        throw std::runtime_error("the announce listener did not start");
    port_ = freePort();
    platform::Registry reg(root_ + "/registry.txt");
    writeSettings(reg, root_, port_, child_->announce.Port());
    writeRecordingPrompts(root_);
    // A recording's start then shows in its switch's log, as the silence watch it asks for.
    reg.openKey(std::string(kSettingsKey) + "\\Defaults", true);
    reg.writeString("Silence Detect", "Yes");
    switchPort_ = freePort();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a server can be started on it.
    std::ofstream(root_ + "/switch.txt") << "line add name=\"Voice 1\" addresses=2001\n"
                                         << "line add name=\"Voice 2\" addresses=2002\n";
}

VoiceHubProgram::~VoiceHubProgram() {
    Stop();
}

std::vector<std::pair<std::string, std::string>> VoiceHubProgram::Environment() const {
    std::vector<std::pair<std::string, std::string>> env = {
        {"CALLPLEXA_ROOT", root_},
        {"CALLPLEXA_UNITDIR", UnitFolder()},
        {"CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR},
        {"CALLPLEXA_TAPISIM_CONFIG", root_ + "/switch.txt"},
        {"CALLPLEXA_TAPISIM_CONTROL_PORT", std::to_string(switchPort_)}};
    // Once Install has set `host_`, every later start also gets the ODBC paths: with the host
    // "/h", the driver list is looked for in /h/odbc.
    if (!host_.empty())
        env.insert(env.end(), {{"ODBCINI", root_ + "/odbc.ini"}, {"ODBCSYSINI", host_ + "/odbc"}});
    return env;
}

// A log that does not exist yet counts as length 0, so a first run is read from its beginning.
std::streamoff VoiceHubProgram::LogLength() const {
    std::error_code ec;
    const auto logged = fs::file_size(root_ + "/ServiceLog.txt", ec);
    return ec ? 0 : static_cast<std::streamoff>(logged);
}

// Each poll opens the log anew and counts the ready lines after byte `from`. If the log was 5000
// bytes long before the start, two ready lines within those 5000 do not count.
bool VoiceHubProgram::WaitReady(std::streamoff from, const std::function<bool()>& running) {
    const auto ready = [&] {
        std::ifstream in(root_ + "/ServiceLog.txt");
        in.seekg(from);
        int ports = 0;
        for (std::string line; std::getline(in, line);)
            ports += line.find("State: PS_READY") != std::string::npos;
        // The port is tried only after both ready lines are there, so the server sees no probing
        // connection before that.
        if (ports < 2)
            return false;
        platform::TcpSocket s;
        // connectBlocking returns an error, so a false value means connected.
        return !s.connectBlocking("127.0.0.1", port_, 500);
    };
    // A server that ends early also ends the wait, instead of using up the 20 s; the last
    // running() then turns that case into false.
    return waitFor([&] { return !running() || ready(); }, 20000) && running();
}

bool VoiceHubProgram::Start(const std::vector<std::pair<std::string, std::string>>& more,
                            const std::string& errors) {
    platform::Process::Environment env = Environment();
    env.insert(env.end(), more.begin(), more.end());
    // Only this run's lines count: a run before it left its own.
    const std::streamoff from = LogLength();
    // With an error file the shell only sets up the redirection. `exec` replaces it by the server
    // under the same pid, so Pid, Killed and the signals of Stop reach the server and not a shell.
    // Program and file are passed as $0 and $1, so their paths need no quoting.
    if (!(errors.empty() ? child_->process.start(VOICEHUB_PROGRAM, {}, env)
                         : child_->process.start(
                               "/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", VOICEHUB_PROGRAM, errors}, env)))
        return false;
    return WaitReady(from, [&] { return child_->process.running(); });
}

bool VoiceHubProgram::Install(const std::string& user, const std::string& host, std::string& said) {
    // Set before Environment() is called below, which takes the unit folder and the ODBC paths
    // from it. It stays set even when the install fails.
    host_ = host;
    fs::create_directories(host_ + "/units");
    fs::create_directories(host_ + "/odbc");
    std::error_code ec;
    fs::copy_file(fs::path(odbcSandbox().dir()) / "odbcinst.ini", host_ + "/odbc/odbcinst.ini",
                  fs::copy_options::overwrite_existing, ec);
    platform::Process::Environment env = Environment();
    env.emplace_back("CALLPLEXA_SERVICE_USER", user);
    const std::string errors = host_ + "/install.err";
    platform::Process p;
    if (ec ||
        !p.start("/bin/sh", {"-c", "exec \"$0\" -INSTALL -SILENT 2>\"$1\"", VOICEHUB_PROGRAM, errors}, env))
        return false;
    // An installer still running after 30 s leaves no status and counts as failed. Its error text
    // is read in either case; `said` is left alone only when the copy or the launch failed.
    const std::optional<platform::ExitStatus> status = p.wait(30000);
    std::stringstream text;
    text << std::ifstream(errors).rdbuf();
    said = text.str();
    return status && status->success();
}

std::string VoiceHubProgram::UnitFolder() const {
    return host_.empty() ? root_ : host_ + "/units";
}

bool VoiceHubProgram::StartFromUnit() {
    // As a manager run on this data root starts it.
    const ScopedEnv root("CALLPLEXA_ROOT", root_), units("CALLPLEXA_UNITDIR", UnitFolder());
    const std::streamoff from = LogLength();
    platform::ServiceControl control;
    control.setPollInterval(50);
    control.setWaitLimit(30000);
    if (!control.startService("", kServiceName))
        return false;
    // This server is not a child of `child_->process`, so its pid comes from the service status
    // and its life is judged by whether that pid has a start time.
    unitPid_ = platform::readServiceStatus(kServiceName).pid;
    return WaitReady(from, [&] { return platform::processStartTime(unitPid_).has_value(); });
}

// A server started from the unit comes first, and its pid is kept until Stop even if it has ended;
// a child's pid is given only while it runs.
pid_t VoiceHubProgram::Pid() const {
    return unitPid_ ? unitPid_ : child_->process.running() ? child_->process.pid() : 0;
}

std::string SwitchCommand(uint16_t port, const std::string& command) {
    platform::TcpSocket s;
    if (s.connectBlocking("127.0.0.1", port, 2000))
        return "";
    const std::string line = command + "\n";
    if (s.writeAll(line.data(), line.size(), 2000))
        return "";
    // "log" answers "ok <n>" and then n lines.
    const auto lines = [&](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    // How many lines the reply must have, judged anew as it grows. Until the first line is
    // complete the answer is 1, so that "ok 1", the beginning of "ok 12", is not taken for the
    // count. "ok 3\n" then asks for 4 lines: itself and three more.
    const auto wanted = [&](const std::string& text) -> long {
        if (command != "log" || lines(text) == 0 || !text.starts_with("ok "))
            return 1;
        return 1 + std::atol(text.c_str() + 3);
    };
    std::string reply;
    // The 30 s apply to each wait for more data, not to the whole reply. A connection closed early
    // gives an empty answer rather than a cut one, but a close that comes with the last line is
    // fine.
    while (lines(reply) < wanted(reply) && s.waitReadable(30000))
        if (s.readAvailable(reply).closed && lines(reply) < wanted(reply))
            return "";
    if (lines(reply) < wanted(reply))
        return "";
    reply.pop_back();
    return reply;
}

// False both when the program still runs after `ms` and when it ended in another way, such as a
// normal exit or SIGTERM.
bool VoiceHubProgram::Killed(uint64_t ms) {
    const std::optional<platform::ExitStatus> status = child_->process.wait(ms);
    return status && status->signal == SIGKILL;
}

void VoiceHubProgram::Stop() {
    if (unitPid_) {
        // The same two variables as in StartFromUnit, so that the service control looks at this
        // install's unit.
        const ScopedEnv root("CALLPLEXA_ROOT", root_), units("CALLPLEXA_UNITDIR", UnitFolder());
        platform::ServiceControl control;
        control.setPollInterval(50);
        control.stopService("", kServiceName);
        // Cleared so that a second Stop, such as the destructor's after a test's own, does not
        // stop the service again.
        unitPid_ = 0;
    }
    if (child_->process.running()) {
        child_->process.kill(SIGTERM);
        // SIGTERM leaves the server 20 s to shut down by itself before it is killed.
        if (!child_->process.wait(20000))
            child_->process.kill(SIGKILL);
    }
}

VoiceHubKit::VoiceHubKit(const std::string& root, std::vector<std::string> moreLines)
    : root_(root), parts_(std::make_unique<Parts>()), ctx_(std::make_unique<VoiceHubContext>()) {
    fs::create_directories(root_);
    setenv("CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR, 1);
    setenv("CALLPLEXA_ROOT", root_.c_str(), 1);
    char reply[256] = {};
    // The simulated switch belongs to the whole process, so lines left by an earlier test are
    // removed before this kit adds its own.
    tapisim_reset();
    moreLines.insert(moreLines.begin(), {"line add name=\"Voice 1\" addresses=2001",
                                         "line add name=\"Voice 2\" addresses=2002"});
    for (const std::string& line : moreLines)
        if (tapisim_command(line.c_str(), reply, sizeof reply) != 0)
            throw std::runtime_error("tapisim: " + line + ": " + reply);
    makeVoiceDatabase(root_);
    if (!parts_->announce.Start(0))
        throw std::runtime_error("the announce listener did not start");
    port_ = freePort();
    platform::Registry reg;
    writeSettings(reg, root_, port_, parts_->announce.Port());
    ctx_->ServiceLog.OpenServiceLog(root_ + "/ServiceLog.txt");
}

// The service stops first, so it does not run on with its log closed and its lines gone.
// CALLPLEXA_ROOT is removed, not set back to a value it had before the kit.
VoiceHubKit::~VoiceHubKit() {
    Stop();
    ctx_->ServiceLog.CloseServiceLog();
    tapisim_reset();
    unsetenv("CALLPLEXA_ROOT");
}

// Goes in stages, each wait with its own 20 s: the service must report running before its engine
// is fetched, and then the engine must listen and monitor both ports.
bool VoiceHubKit::Start() {
    if (!ServiceStart(*ctx_))
        return false;
    if (!waitFor([&] { return ctx_->MainServiceObject->Status() == TEngineStatus::vhbssRunning; }, 20000))
        return false;
    TProcessThread* engine = ctx_->MainServiceObject->VoiceServer->Engine();
    return waitFor(
        [&] {
            // Asked on the engine thread, which owns these objects; while the engine has no loop
            // yet, OnEngine gives false and the poll goes on.
            return OnEngine([engine](TDBInfo& db) {
                return engine->Server() && engine->Server()->Listening() &&
                       db.VoicePorts.MonitoredCount() == 2;
            });
        },
        20000);
}

void VoiceHubKit::Stop() {
    if (ctx_->MainServiceObject)
        ServiceStop(*ctx_);
}

// False can mean that `f` said so or that it was not run, because the service, its loop or its
// database is not there. A test that expects false should therefore make sure the server is up.
bool VoiceHubKit::OnEngine(const std::function<bool(TDBInfo&)>& f) {
    if (!ctx_->MainServiceObject || !ctx_->MainServiceObject->VoiceServer)
        return false;
    TProcessThread* engine = ctx_->MainServiceObject->VoiceServer->Engine();
    platform::EventLoop* loop = engine ? engine->Loop() : nullptr;
    TDBInfo* db = ctx_->MainServiceObject->VoiceServer->Database();
    if (!loop || !db)
        return false;
    bool result = false;
    loop->invoke([&] { result = f(*db); }, std::chrono::seconds(20));
    return result;
}

} // namespace voicehub_testing
