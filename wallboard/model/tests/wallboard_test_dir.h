// A fresh folder per test for the settings store, the logs and the data root.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace wallboard::testing {

class TTestFolder {
public:
    TTestFolder() {
        // mkdtemp writes the final name over the X's, so it needs a writable string and not a
        // literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "wallboard-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        ::setenv("CALLPLEXA_ROOT", (path_ / "root").c_str(), 1);
        std::filesystem::create_directories(path_ / "root");
    }
    ~TTestFolder() {
        // With an error code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TTestFolder(const TTestFolder&) = delete;
    TTestFolder& operator=(const TTestFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Binary mode keeps CR LF as written. A file that cannot be opened reads as an empty string.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace wallboard::testing
