// The console's own record objects where it reads a record differently from the other
// clients; every other record object is serverlink's (TQDXRecordSet). Not thread safe.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace console::agent {

// Code 90, agent wallboard information (40 bytes): the console reads all seven counters.
struct TQDXWallboardQueue {
    std::string QueueReference;
    std::array<int32_t, 7> Counters{};
    template <class IO> void layout(IO& io) {
        io.text(8, 10, QueueReference);
        io.i16(18, Counters[0]);
        io.i32(20, Counters[1]);
        io.i16(24, Counters[2]);
        io.i16(26, Counters[3]);
        io.i32(28, Counters[4]);
        io.i32(32, Counters[5]);
        io.i32(36, Counters[6]);
    }
};

} // namespace console::agent
