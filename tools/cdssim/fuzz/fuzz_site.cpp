// A site file read: any bytes give a site or a fixture error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cdssim/site.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        cdssim::parseSite(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const cdssim::TFixtureError&) {
    }
    return 0;
}
