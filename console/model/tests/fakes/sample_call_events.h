// Call events as the server sends them, for tests and benchmarks: an external inbound call of
// `queue` (arrival and delivery), new, as this console ("C1") receives it.
#pragma once

#include <cstdint>
#include <string>

#include "console/model/call_events.h"

namespace console::testing {

inline TServerCallEvent SampleCallEvent(int32_t status, int32_t id, int32_t category, std::string queue,
                                        std::string cli) {
    TServerCallEvent e;
    e.CallStatus = status;
    e.CallIdentifier = id;
    e.CallCategory = category;
    e.CallType = 1;
    e.CallOrigin = 2;
    e.CallInstance = 1;
    e.CallCLI = std::move(cli);
    e.CallDestinationUnique = queue;
    e.CallSourceUnique = std::move(queue);
    e.ClientReference = "C1";
    return e;
}

} // namespace console::testing
