// A driver logged in to the simulated switch with one monitored, open line ("1000"), a private
// data root, and the host callbacks recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "platform/tapi_control.h"
#include "tapi_binding.h"

namespace fixture {

class SimSession : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("CALLPLEXA_LIBDIR", CTDRIVER_TEST_LIBDIR, 0);
        char pattern[] = "/tmp/ctdriver-session-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        setenv("CALLPLEXA_ROOT", root.c_str(), 1);
        tapisim_reset();
        g_received.clear();
        addLines();
        env.SetApplicationName("session test");
        ASSERT_EQ(env.CTAPILoginServer(), 0);
        registerAll(env);
        line = env.lines.first();
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(ctdriver::tapi::lineOpenA(env.usageHandle, 0, &hLine, line->apiVersion, 0, 0,
                                            LINECALLPRIVILEGE_OWNER, LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
                  0u);
        line->lineHandle = hLine;
        env.lines.LineHandles.Insert(hLine, line);
        address = line->addresses.first();
        address->monitored = 1;
    }
    // The switch's lines before the login; the first line's first address is "1000".
    virtual void addLines() {
        const char* addresses[] = {"1000"};
        ASSERT_GE(tapisim_add_line("Phone [SN1]", "Simulated Switch", addresses, 1, 0), 0);
    }
    void TearDown() override {
        env.CTAPILogoutServer();
        tapisim_reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        unsetenv("CALLPLEXA_ROOT");
    }
    template <typename F> bool pumpUntil(F done) {
        for (int i = 0; i < 400 && !done(); ++i)
            loop.processPendingOnce(platform::tickCount() + 5);
        return done();
    }
    // An incoming call offered on "1000": the driver's connection for it.
    ctdriver::TConnection* offer(const char* from) {
        const int before = address->connections.Count();
        EXPECT_GE(tapisim_incoming_call(from, "1000", 0), 0);
        EXPECT_TRUE(pumpUntil([&] { return address->connections.Count() > before; }));
        ctdriver::TConnNode* n = address->connections.first();
        for (int i = 0; i < before && n; ++i)
            n = ctdriver::TConnNodeList::nextOf(n);
        return n ? n->connection : nullptr;
    }
    static std::vector<std::string> simLog() {
        std::string text(tapisim_log(nullptr, 0) + 1, '\0');
        text.resize(tapisim_log(text.data(), text.size()));
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    static bool logged(const std::string& prefix) {
        for (const std::string& l : simLog())
            if (l.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

    std::filesystem::path root;
    platform::PollLoop loop;
    ctdriver::TVelTAPIEnvironment env;
    ctdriver::TLineObjNode* line = nullptr;
    ctdriver::TAddrObjNode* address = nullptr;
    HLINE hLine = 0;
};

} // namespace fixture
