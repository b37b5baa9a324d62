#include "platform/ui_app.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing/scoped_env.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {
fs::path tempFolder(const char* tag) {
    fs::path p = fs::temp_directory_path() / ("ui-" + std::string(tag) + "-" + std::to_string(getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

std::string readWhenThere(const fs::path& file) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        if (!s.str().empty() && s.str().back() == '\n')
            return s.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}
} // namespace

TEST(SingleInstance, ASecondStartAsksTheFirstToRaiseItself) {
    const fs::path dir = tempFolder("single");
    SingleInstance first("zarazeri", dir);
    int raised = 0;
    first.onRaise = [&] { ++raised; };
    ASSERT_TRUE(first.claim());
    struct stat st {};
    ASSERT_EQ(::stat(first.socketPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u); // owner only

    SingleInstance second("zarazeri", dir);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 30'000));

    SingleInstance other("qdxconfig", dir); // another program is not the same instance
    EXPECT_TRUE(other.claim());
    fs::remove_all(dir);
}

// A socket that cannot be made is no other instance: the start runs, unguarded, and says so.
TEST(SingleInstance, ASocketThatCannotBeMadeLetsTheStartRun) {
    const fs::path dir = tempFolder("long") / std::string(120, 'x'); // past a socket's path limit
    fs::create_directories(dir);
    SingleInstance first("qdxconfig", dir);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(first.claim());
    EXPECT_NE(
        ::testing::internal::GetCapturedStderr().find(first.socketPath().string() + " cannot be made ("),
        std::string::npos);
    fs::remove_all(dir.parent_path());
}

TEST(SingleInstance, ALeftOverSocketOfADeadInstanceIsTakenOver) {
    const fs::path dir = tempFolder("stale");
    std::ofstream(dir / "zarazeri.instance") << "stale";
    SingleInstance first("zarazeri", dir);
    EXPECT_TRUE(first.claim());
    fs::remove_all(dir);
}

// Root on a data root another account owns: the socket, and Qt's temporary folder for it, would be
// made and their mode set by name in that account's folder, so none is made; a link it planted at
// the socket's place is left alone, and the start runs.
TEST(SingleInstance, NothingIsMadeInAFolderAnotherAccountMayChange) {
    const struct passwd* other = ::getpwnam("nobody");
    if (::geteuid() != 0 || !other)
        GTEST_SKIP() << "needs root and the account nobody";
    const fs::path dir = tempFolder("theirs");
    const fs::path target = dir.parent_path() / ("ui-kept-" + std::to_string(getpid()));
    std::ofstream(target) << "kept";
    fs::create_symlink(target, dir / "qdxconfig.instance");
    ASSERT_EQ(::lchown(dir.c_str(), other->pw_uid, other->pw_gid), 0);
    ASSERT_EQ(::lchown((dir / "qdxconfig.instance").c_str(), other->pw_uid, other->pw_gid), 0);
    SingleInstance first("qdxconfig", dir);
    EXPECT_TRUE(first.claim());
    EXPECT_TRUE(fs::is_symlink(dir / "qdxconfig.instance"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "kept");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    fs::remove_all(dir);
    fs::remove(target);
}

TEST(Help, PagesOpenByContextNumberThroughTheViewerProgram) {
    const fs::path dir = tempFolder("help");
    const fs::path out = dir / "opened.txt";
    const fs::path viewer = dir / "viewer.sh";
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << out.string() << "'\n";
    fs::permissions(viewer, fs::perms::owner_all);
    HelpFolder help(dir / "HELP", viewer.string());
    EXPECT_FALSE(help.showContext(57)); // no pages at all
    EXPECT_FALSE(help.lastError().empty());

    fs::create_directories(dir / "HELP");
    std::ofstream(dir / "HELP" / "index.html") << "<html></html>";
    std::ofstream(dir / "HELP" / "57.html") << "<html></html>";
    EXPECT_TRUE(help.showContext(57));
    EXPECT_EQ(readWhenThere(out), "1|" + (dir / "HELP" / "57.html").string() + "\n");
    fs::remove(out);
    EXPECT_TRUE(help.showContext(91)); // no page of its own: the contents
    EXPECT_EQ(readWhenThere(out), "1|" + (dir / "HELP" / "index.html").string() + "\n");
    EXPECT_EQ(help.pageFor(0), dir / "HELP" / "index.html");

    HelpFolder broken(dir / "HELP", (dir / "no-such-viewer").string());
    EXPECT_FALSE(broken.showContents());
    fs::remove_all(dir);
}

TEST(Drag, PayloadPictureAndHotSpotLastForTheDrag) {
    QLabel source("drag me");
    bool sawPayload = false;
    setDragRunner([&](const DragRequest& r) {
        const std::any* p = currentDragPayload();
        sawPayload = p && std::any_cast<int>(*p) == 42 && currentDrag()->hotSpot == QPoint(3, 4) &&
                     r.image.size() == QSize(10, 8);
        EXPECT_FALSE(startDrag({&source, {}, {}, 1})); // one drag at a time
        return true;
    });
    QPixmap image(10, 8);
    image.fill(Qt::red);
    EXPECT_TRUE(startDrag({&source, image, QPoint(3, 4), 42}));
    EXPECT_TRUE(sawPayload);
    EXPECT_EQ(currentDragPayload(), nullptr);
    setDragRunner(nullptr);
}

// The runtime folder is made only in a data root no other account can change, judged before
// anything is made in it: a data root of root's under another account's folder gets none.
TEST(WindowedProgram, TheRuntimeFolderIsMadeOnlyInADataRootThatPassedTheCheck) {
    const struct passwd* other = ::getpwnam("nobody");
    if (::geteuid() != 0 || !other)
        GTEST_SKIP() << "needs root and the account nobody";
    const fs::path dir = tempFolder("runtime"), theirs = dir / "theirs";
    fs::create_directories(theirs / "root");
    ASSERT_EQ(::lchown(theirs.c_str(), other->pw_uid, other->pw_gid), 0);
    const QtMessageHandler handler = qInstallMessageHandler(nullptr);
    for (const auto& [place, made] : {std::pair{theirs / "root", false}, std::pair{dir / "mine", true}}) {
        SCOPED_TRACE(place);
        const platform::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt),
            root("CALLPLEXA_ROOT", place.string());
        prepareWindowedProgram();
        const char* set = std::getenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(set ? fs::path(set) : fs::path(), made ? place / "runtime" : fs::path());
        EXPECT_EQ(fs::is_directory(place / "runtime"), made);
    }
    qInstallMessageHandler(handler);
    fs::remove_all(dir);
}

// Only the plugins' notes on what they lack are dropped from a program's messages.
TEST(WindowedProgram, OnlyThePlatformNotesAreDropped) {
    struct Case {
        QtMsgType type;
        const char* text;
        bool dropped;
    };
    const Case cases[] = {
        {QtWarningMsg, "This plugin does not support propagateSizeHints()", true},
        {QtCriticalMsg, "This plugin does not support propagateSizeHints()", false},
        {QtWarningMsg, "This plugin does not support propagateSizeHints() now", false},
        {QtWarningMsg, "This plugin does not support raise()", true},
        {QtWarningMsg, "This plugin does not support ()", false},
        {QtWarningMsg, "This plugin does not support your data ()", false},
        {QtWarningMsg, "QStandardPaths: wrong permissions on runtime directory /tmp/x, 0755 instead of 0700",
         false},
        {QtWarningMsg, "QWidget::setLayout: Attempting to set QLayout \"\" on QDialog \"\"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPlatformNote(c.type, QString::fromUtf8(c.text)), c.dropped) << c.text;
}
