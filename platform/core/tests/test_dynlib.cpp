/*
 * Loads a fixture library by its absolute path, calls its exports, and follows the handle through
 * a failed lookup, a move and an unload; then checks which paths load() refuses and what error()
 * says.
 */
#include "platform/dynlib.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(DynamicLibrary, LoadsByAbsolutePathAndBindsExports) {
    DynamicLibrary lib;
    ASSERT_TRUE(lib.load(CORE_FIXTURE_LIB)) << lib.error();
    EXPECT_TRUE(lib.isLoaded());
    auto twice = lib.function<int (*)(int)>("fixture_twice");
    ASSERT_NE(twice, nullptr) << lib.error();
    EXPECT_EQ(twice(21), 42);
    EXPECT_EQ(lib.function<int (*)()>("fixture_calls")(), 1);

    EXPECT_EQ(lib.symbol("TTAPINoSuchExport"), nullptr);
    EXPECT_NE(lib.error().find("TTAPINoSuchExport"), std::string::npos) << lib.error();

    DynamicLibrary moved(std::move(lib));
    EXPECT_FALSE(lib.isLoaded()); // NOLINT(bugprone-use-after-move): the state a move leaves
    ASSERT_TRUE(moved.isLoaded());
    // Still 1, from the single fixture_twice call above: the move hands over the loaded library
    // with its state.
    EXPECT_EQ(moved.function<int (*)()>("fixture_calls")(), 1);
    moved.unload();
    EXPECT_FALSE(moved.isLoaded());
    EXPECT_EQ(moved.symbol("fixture_twice"), nullptr);
}

TEST(DynamicLibrary, RefusesRelativeAndMissingFiles) {
    DynamicLibrary lib;
    // The system's loader would search its own folders for a bare name such as libm.so.6, so the
    // refusal has to rest on the path's form.
    for (const char* relative : {"libm.so.6", "fixtures/libcore_fixture_lib.so", "./x.so", ""}) {
        EXPECT_FALSE(lib.load(relative)) << relative;
        EXPECT_NE(lib.error().find("absolute"), std::string::npos) << lib.error();
    }
    EXPECT_FALSE(lib.load("/nonexistent/libvstapi2x.so"));
    EXPECT_NE(lib.error().find("libvstapi2x.so"), std::string::npos) << lib.error();
    EXPECT_FALSE(lib.isLoaded());
}
