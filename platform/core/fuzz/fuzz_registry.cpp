// Arbitrary registry files: reading them must either work or raise RegistryError, and a
// refused file must never be overwritten.
#include "platform/registry.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {
// Binary mode keeps every byte as stored, so the result can be compared exactly with the input; a
// file that cannot be opened gives "".
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process id keeps fuzzers running side by side off each other's file.
    static const std::string path = "fuzz-registry-" + std::to_string(getpid()) + ".txt";
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        // The inner scope closes the stream, so the bytes are flushed before the registry opens
        // the path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << input;
    }
    platform::Registry reg{std::filesystem::path(path)};
    bool refused = false;
    try {
        for (const auto& key : reg.keyNames()) {
            if (reg.openKey(key, false)) {
                for (const auto& name : reg.valueNames()) {
                    // A value refused as a string is tried as a number; if that raises too, the
                    // error leaves this handler for the outer catch and counts as a refusal.
                    try {
                        (void)reg.readString(name);
                    } catch (const platform::RegistryError&) {
                        (void)reg.readDword(name);
                    }
                }
                reg.closeKey();
            }
        }
        reg.openKey("\\Software\\Fuzz", true);
        // substr clamps, so input shorter than 64 bytes, even empty, is written whole.
        reg.writeString("Value", input.substr(0, 64));
        if (reg.readString("Value") != input.substr(0, 64))
            __builtin_trap();
    } catch (const platform::RegistryError&) {
        refused = true;
    }
    if (refused && slurp(path) != input)
        __builtin_trap(); // a refused file was changed
    std::remove(path.c_str());
    std::remove((path + ".lock").c_str());
    return 0;
}
