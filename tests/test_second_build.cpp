// run.sh configures the release tree again on every run before it builds: that configure must
// rewrite no file the build reads, or its second run relinks what nothing changed. A fresh tree
// is configured as run.sh does, then once more; no input of a build step may be newer than the
// second configure's start (CMake's own re-run step, which reads its bookkeeping, aside).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

TEST(SecondBuild, ASecondConfigureRewritesNoInputOfABuildStep) {
    std::string tmpl = (fs::temp_directory_path() / "second_build_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl, tree = dir / "release", out = dir / "out.txt";
    const std::string configure = "\"$0\" -S \"$2\" -B \"$3\" -G Ninja -DCMAKE_MAKE_PROGRAM=\"$1\" "
                                  "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang "
                                  "-DCMAKE_CXX_COMPILER=clang++ >/dev/null";
    // The files newer than the stamp among the build steps' inputs that the configure writes.
    const std::string script = configure + " && touch \"$3/stamp\" && " + configure +
                               " && cd \"$3\" && { comm -23 <(\"$1\" -t inputs all | sort -u) "
                               "<(\"$1\" -t inputs build.ninja | sort -u) | while read -r f; do "
                               "p=$f; [[ $p = /* ]] || p=$PWD/$p; "
                               "[[ $p = \"$PWD\"/* && -f $p && $p -nt stamp ]] && echo \"$f\"; done; true; }";
    platform::Process p;
    ASSERT_TRUE(p.start("/bin/bash", {"-c", "{ " + script + "; } >\"$4\" 2>&1", CMAKE_PROGRAM, NINJA_PROGRAM,
                                      ::getenv("SUITE_SOURCE_DIR"), tree.string(), out.string()}))
        << p.error();
    // Two configures of the whole tree; on a loaded machine each takes some seconds.
    const auto status = p.wait(180'000);
    std::stringstream said;
    said << std::ifstream(out).rdbuf();
    ASSERT_TRUE(status) << said.str();
    EXPECT_TRUE(status->success()) << said.str();
    EXPECT_EQ(said.str(), "") << "rewritten by the second configure";
    fs::remove_all(dir);
}

} // namespace
