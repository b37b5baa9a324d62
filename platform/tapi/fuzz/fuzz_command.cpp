// Feeds arbitrary text to the simulated switch's command parser, one command a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command.h"
#include "switch.h"

// Gives each input a Switch of its own and runs at most 64 of its lines, so a long input stays
// bounded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::tapisim::Switch sw;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    int commands = 0;
    // With `<=`, empty input still runs one empty command, and "a\n" runs "a" and then "".
    while (start <= text.size() && commands++ < 64) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        platform::tapisim::runCommand(sw, line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return 0;
}
