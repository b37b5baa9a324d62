// What systemd says about a unit file the tests wrote.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace platform::testing {

// systemd-analyze verify's complaints about `unit`; empty when it reads it without complaint,
// nullopt when systemd-analyze is not installed.
inline std::optional<std::string> systemdComplaints(const std::filesystem::path& unit) {
    if (::access("/usr/bin/systemd-analyze", X_OK) != 0)
        return std::nullopt;
    const std::string log = unit.string() + ".verify";
    const int rc = std::system(
        ("/usr/bin/systemd-analyze verify --man=no '" + unit.string() + "' >'" + log + "' 2>&1").c_str());
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    std::filesystem::remove(log);
    std::string out = text.str();
    if (rc != 0 && out.empty())
        out = "systemd-analyze exit " + std::to_string(rc);
    return out;
}

} // namespace platform::testing
