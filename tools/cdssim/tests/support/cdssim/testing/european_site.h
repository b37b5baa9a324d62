// The sample site with European names, as a site file has them (UTF-8 JSON): the six names of
// platform/testing/european_names.h as the last names of the colleagues on 2101 to 2106 (busy
// lamps of the reception desk and entries of the directory), and the console queue Accounts
// named "Müller Team". The tests of the simulated server, the console and the wallboard run on it.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/testing/european_names.h"

namespace cdssim::testing {

// The devices whose colleagues take the names; the renamed queue.
inline constexpr const char* kEuropeanDevices[] = {"2101", "2102", "2103", "2104", "2105", "2106"};
inline constexpr const char* kEuropeanQueueReference = "Q00000004";
inline constexpr const char* kEuropeanQueueUtf8 = "M\xc3\xbcller Team";
inline constexpr const char* kEuropeanQueue = "M\xfcller Team";

// The JSON text, made from the sample site at `samplePath`.
inline std::string europeanSite(const std::string& samplePath) {
    std::ifstream in(samplePath, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + samplePath);
    std::ostringstream all;
    all << in.rdbuf();
    nlohmann::json site = nlohmann::json::parse(all.str());
    std::map<std::string, std::string> nameOf; // contact reference → its new last name
    for (const auto& n : site.at("numbers"))
        for (size_t i = 0; i < std::size(kEuropeanDevices); ++i)
            if (n.at("number") == kEuropeanDevices[i])
                nameOf[n.at("contact").get<std::string>()] = platform::testing::kEuropeanNames[i].utf8;
    if (nameOf.size() != std::size(kEuropeanDevices))
        throw std::runtime_error("the sample site lacks a colleague of 2101 to 2106");
    for (auto& item : site.at("contactItems")) {
        const auto it = nameOf.find(item.at("contact").get<std::string>());
        if (it != nameOf.end() && item.at("property") == "P00000002")
            item["value"] = it->second;
    }
    for (auto& q : site.at("queues"))
        if (q.at("reference") == kEuropeanQueueReference)
            q["name"] = kEuropeanQueueUtf8;
    return site.dump(1); // UTF-8 as it is, not escaped
}

// The same, written to `path`.
inline void writeEuropeanSite(const std::string& samplePath, const std::string& path) {
    std::ofstream(path, std::ios::binary) << europeanSite(samplePath);
}

} // namespace cdssim::testing
