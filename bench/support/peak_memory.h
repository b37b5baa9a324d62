// The process's peak resident memory so far (VmHWM), read by the benchmarks that state a peak.
#pragma once

#include <fstream>
#include <string>

namespace bench {

// Megabytes (10^6 bytes); 0 when /proc does not say.
inline double peakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024 / 1e6;
    return 0;
}

} // namespace bench
