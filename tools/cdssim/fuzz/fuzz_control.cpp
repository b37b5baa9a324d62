// One control line of the simulated server parsed: any bytes give a command or an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cdssim/control.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto c = cdssim::parseControlLine(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (c) {
        std::string back;
        cdssim::fromHex(cdssim::toHex(c->Bytes), back);
        if (back != c->Bytes)
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
