// A fresh context whose program folder is a temporary folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "admin/base/admin_context.h"
#include "db_test_support.h"

namespace admin::testing {

// Offers helpers that take names relative to the test's folder. folder_ is declared before
// context_, so it is built first and destroyed last.
class AdminFolderTest : public ::testing::Test {
protected:
    AdminFolderTest() { context_.ProgramFolder = folder_.path(); }

    std::filesystem::path file(const std::string& name) const { return context_.ProgramFolder / name; }
    // A file that cannot be opened reads as an empty text, just like an empty file.
    std::string readFile(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream closes at the end of the statement, so the text can be read back at
    // once.
    void writeFile(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }

    platform::db::testing::TempDir folder_{"admin"};
    TAdminContext context_;
};

} // namespace admin::testing
