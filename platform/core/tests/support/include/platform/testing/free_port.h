// Loopback ports for test servers and the programs the tests start.
#pragma once

#include <cstdint>

namespace platform::testing {

// A loopback TCP port that nothing is bound to just now, chosen below the system's ephemeral
// range: a port the kernel handed out for `listen(0)` and that was closed again can be given at
// once to any other process's connection or listener, whereas these are taken by no one but
// another test. Chosen at random per call, never the same twice in one process. Throws when no
// port is free.
uint16_t freePort();
// The first port of the kernel's ephemeral range (32768 unless configured otherwise).
uint16_t ephemeralPortStart();

} // namespace platform::testing
