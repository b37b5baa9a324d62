// Every program with a window, started as a user starts it on a display of its own (Xvfb): once
// its main window is closed as a window manager closes it, the program ends with status 0, in
// the checked build with its leak check on (the test waits up to 30 s for the end).
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

// Polls `done` every 20 ms for at most `limitMs`.
bool waitUntil(const std::function<bool()>& done, uint64_t limitMs) {
    const uint64_t end = platform::tickCount() + limitMs;
    while (!done()) {
        if (platform::tickCount() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct TopWindow {
    xcb_window_t id = 0;
    std::string title;
};

// An X server of the test's own and a connection to it.
class Display {
public:
    ~Display() {
        if (connection_)
            xcb_disconnect(connection_);
    }
    // Starts Xvfb on a free display number.
    bool start() {
        std::mt19937 pick(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(platform::tickCount()));
        for (int attempt = 0; attempt < 20; ++attempt) {
            const std::string number = std::to_string(100 + pick() % 800);
            if (fs::exists("/tmp/.X11-unix/X" + number) || fs::exists("/tmp/.X" + number + "-lock"))
                continue;
            server_ = std::make_unique<platform::Process>();
            if (!server_->start("/usr/bin/Xvfb",
                                {":" + number, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}))
                return false;
            name_ = ":" + number;
            const bool up = waitUntil(
                [&] {
                    if (!server_->running())
                        return true;
                    xcb_connection_t* c = xcb_connect(name_.c_str(), nullptr);
                    if (!xcb_connection_has_error(c)) {
                        connection_ = c;
                        return true;
                    }
                    xcb_disconnect(c);
                    return false;
                },
                20'000);
            if (up && connection_) {
                root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
                return true;
            }
        }
        return false;
    }
    const std::string& name() const { return name_; }

    // The shown top-level windows of process `pid`.
    std::vector<TopWindow> windowsOf(pid_t pid) {
        std::vector<TopWindow> found;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t w = children[i];
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, w), nullptr);
            const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (!shown)
                continue;
            const std::string owner = property(w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
            uint32_t ownerPid = 0;
            if (owner.size() != sizeof ownerPid)
                continue;
            std::memcpy(&ownerPid, owner.data(), sizeof ownerPid);
            if (static_cast<pid_t>(ownerPid) != pid)
                continue;
            found.push_back({w, property(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"))});
        }
        std::free(tree);
        return found;
    }

    // What a window manager sends when the user closes the window.
    void close(xcb_window_t w) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = atom("WM_PROTOCOLS");
        e.data.data32[0] = atom("WM_DELETE_WINDOW");
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(connection_);
    }

    // A press and release of the key that types `keysym` (a Latin-1 letter), sent to `w`.
    void typeKey(xcb_window_t w, uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
        ASSERT_NE(map, nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t code = 0;
        for (int k = 0; k < count && code == 0; ++k)
            for (int s = 0; s < map->keysyms_per_keycode; ++s)
                if (syms[k * map->keysyms_per_keycode + s] == keysym)
                    code = static_cast<xcb_keycode_t>(setup->min_keycode + k);
        std::free(map);
        ASSERT_NE(code, 0);
        for (const int type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t e{};
            e.response_type = static_cast<uint8_t>(type);
            e.detail = code;
            e.time = XCB_CURRENT_TIME;
            e.root = root_;
            e.event = w;
            e.same_screen = 1;
            xcb_send_event(connection_, 1, w,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&e));
        }
        xcb_flush(connection_);
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        std::free(r);
        return a;
    }
    std::string property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, w, name, type, 0, 1024), nullptr);
        std::string value;
        if (r)
            value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                         static_cast<size_t>(xcb_get_property_value_length(r)));
        std::free(r);
        return value;
    }

    std::unique_ptr<platform::Process> server_;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

class ProgramWindows : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.start()) << "no X server could be started"; }
    Display display;
};

TEST_F(ProgramWindows, ClosingTheMainWindowEndsTheProgramWithStatusZero) {
    const struct {
        const char* program;
        const char* window; // the title of the window closed starts so
        bool installedRoot; // on a data root the installation script made
        bool asksFirst;     // it asks whether to exit; the test answers Yes from the keyboard
    } programs[] = {
        {VOICEHUBMGR_PROGRAM, "Vel Voice Server", false, false},
        {VELLDAPMANAGER_PROGRAM, "Vel LDAP Server", false, false},
        {QDXCONFIG_PROGRAM, "Vel Plexa Administration", true, false},
        {ZARAZERI_PROGRAM, "Vorazuz Edivaruz", false, true},
        // Without a server the wallboard waits in its login dialog before the main window is
        // used; closing that ends it.
        {QUEUEBOARD_PROGRAM, "Login", false, false},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        std::string tmpl = (fs::temp_directory_path() / "program_windows_XXXXXX").string();
        const fs::path root = ::mkdtemp(tmpl.data());
        if (p.installedRoot)
            ASSERT_EQ(std::system(("bash " ADMIN_KEYS_SCRIPT " " + root.string() + " >/dev/null").c_str()),
                      0);
        platform::Process program;
        ASSERT_TRUE(program.start(p.program, {},
                                  {{"CALLPLEXA_ROOT", root.string()},
                                   {"CALLPLEXA_UNITDIR", (root / "units").string()},
                                   {"HOME", root.string()},
                                   {"DISPLAY", display.name()},
                                   {"QT_QPA_PLATFORM", "xcb"},
                                   // No other test runs a program's whole exit: here it leaves
                                   // nothing behind but what the system libraries keep, which
                                   // the leak suppressions of platform/ui name.
                                   {"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1"}}));
        std::optional<TopWindow> window;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const TopWindow& w : display.windowsOf(program.pid()))
                    if (w.title.rfind(p.window, 0) == 0)
                        window = w;
                return window.has_value() || !program.running();
            },
            60'000))
            << "no window";
        ASSERT_TRUE(window) << "the program ended before its window showed";
        display.close(window->id);
        if (p.asksFirst) {
            std::optional<TopWindow> question;
            ASSERT_TRUE(waitUntil(
                [&] {
                    for (const TopWindow& w : display.windowsOf(program.pid()))
                        if (w.title == "Confirm")
                            question = w;
                    return question.has_value();
                },
                10'000))
                << "no question";
            display.typeKey(question->id, 0xff09); // Tab, from the default No to Yes
            display.typeKey(question->id, ' ');
        }
        // Bounded well above the second a program takes to end, so a loaded machine does not fail
        // it; a program whose loop outlives its window never ends.
        const std::optional<platform::ExitStatus> status = program.wait(30'000);
        ASSERT_TRUE(status) << "still running 30 s after its window closed";
        EXPECT_TRUE(status->exited);
        EXPECT_EQ(status->exitCode, 0);
        fs::remove_all(root);
    }
}

} // namespace
