// The voice server from the start sequence on, over the real CT driver and the simulated switch
// (lines "Voice 1" 2001 and "Voice 2" 2002, configured as the ports V1 and V2, and any lines a
// test adds), with the call-distribution server's announce listener, on a manual clock that the
// test moves. Shared by the engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

#include "cdssim/announce.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/net.h"
#include "platform/registry.h"
#include "platform/tapi_control.h"
#include "platform/testing/free_port.h"
#include "platform/thread.h"
#include "voicehub_fixture.h"
#include "voiceserver/service/voice_service.h"

namespace voicehub_testing {

class EngineFixture : public ::testing::Test {
    // Real time for the threads to catch up with a held clock: far more than a sanitizer build on
    // two loaded cores takes for what one wait's span made due.
    static constexpr int kCatchUpSeconds = 30;

protected:
    explicit EngineFixture(const char* folder, std::initializer_list<const char*> moreLines = {})
        : dir(folder) {
        setenv("CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR, 1);
        setenv("CALLPLEXA_ROOT", dir.path().c_str(), 1);
        tapisim_reset();
        for (const char* line :
             {"line add name=\"Voice 1\" addresses=2001", "line add name=\"Voice 2\" addresses=2002"})
            EXPECT_EQ(tapisim_command(line, reply, sizeof reply), 0) << reply;
        for (const char* line : moreLines)
            EXPECT_EQ(tapisim_command(line, reply, sizeof reply), 0) << reply;
        createVoiceDatabase(dir.file("VHB.db"));
        auto db = platform::db::Connection::open(platform::db::sqliteConnectionString(dir.file("VHB.db")));
        db.execute("Insert into Voice_Ports values (?, ?)", {"2001", "V1"});
        db.execute("Insert into Voice_Ports values (?, ?)", {"2002", "V2"});
        EXPECT_TRUE(announce.Start(0));
        portNo = platform::testing::freePort();
        // On the test's own data root, which exists only now.
        reg = std::make_unique<platform::Registry>();
        reg->openKey(std::string(voiceserver::kSettingsKey) + "\\Database", true);
        reg->writeString("Database Location", dir.path() + "/");
        reg->openKey(std::string(voiceserver::kSettingsKey) + "\\Defaults", true);
        reg->writeString("Auto Start", "Yes");
        reg->writeDword("Auto Start Delay", 0);
        reg->writeDword("Port No", portNo);
        reg->writeString("QDX Server Machine Name", "127.0.0.1");
        reg->writeDword("QDX Server Port No", announce.Port());
        ctx.ServiceLog.OpenServiceLog(dir.file("ServiceLog.txt"));
    }
    ~EngineFixture() override {
        if (ctx.MainServiceObject) {
            // The stop sequence waits for the service-event thread, which sleeps by the manual clock.
            std::atomic<bool> done{false};
            std::thread stopper([&] {
                voiceserver::ServiceStop(ctx);
                done = true;
            });
            for (int i = 0; i < 6000 && !done; ++i)
                step();
            stopper.join();
        }
        ctx.ServiceLog.CloseServiceLog();
        tapisim_reset();
        unsetenv("CALLPLEXA_ROOT");
    }

    // One pass of the clock; the threads that sleep by it poll every few real milliseconds.
    void step() {
        manual.advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Moves the clock until `done` holds, at most `maxMs`; then, the clock held there, gives the
    // threads time to finish what is due by then: the clock runs five times as fast as real time,
    // which a sanitizer build on loaded cores does not keep up with. Returns done().
    bool advanceUntil(const std::function<bool()>& done, uint64_t maxMs) {
        return advanceWatching(done, maxMs) ||
               platform::EventLoop::waitServing(done, std::chrono::seconds(kCatchUpSeconds));
    }
    // Moves the clock until `done` holds, at most `maxMs`, and returns done() at once: for what
    // must not happen by then.
    bool advanceWatching(const std::function<bool()>& done, uint64_t maxMs) {
        for (uint64_t t = 0; t < maxMs; t += 10) {
            if (done())
                return true;
            step();
        }
        return done();
    }
    void advance(uint64_t ms) {
        for (uint64_t t = 0; t < ms; t += 10)
            step();
    }
    // Runs `f` on another thread while the clock moves (the threads it waits for sleep by it).
    void whileStepping(const std::function<void()>& f) {
        std::atomic<bool> done{false};
        std::thread caller([&] {
            f();
            done = true;
        });
        for (int i = 0; i < 3000 && !done; ++i)
            step();
        caller.join();
    }
    // Runs `f` on the engine thread (its objects live there).
    bool onEngine(const std::function<bool(voiceserver::TProcessThread&)>& f) {
        voiceserver::TProcessThread* engine = ctx.MainServiceObject->VoiceServer->Engine();
        platform::EventLoop* loop = engine ? engine->Loop() : nullptr;
        bool result = false;
        whileStepping([&] {
            if (loop)
                loop->invoke([&] { result = f(*engine); }, std::chrono::seconds(20));
        });
        return result;
    }

    platform::db::testing::TempDir dir;
    platform::ManualClock manual;
    platform::ScopedClock scoped{manual};
    platform::LoopThread announceLoop{"announce"};
    cdssim::TAnnounceListener announce{&announceLoop.loop()};
    std::unique_ptr<platform::Registry> reg; // open at the Defaults sub-key
    uint16_t portNo = 0;
    char reply[256] = {};
    voiceserver::VoiceHubContext ctx;
};

} // namespace voicehub_testing
