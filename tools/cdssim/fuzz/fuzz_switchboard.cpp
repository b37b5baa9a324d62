// Console requests about the switchboard's calls, from any bytes: the switchboard reads their
// fields, packets and numbers from the request only, whatever state its calls are in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "cdssim/console_requests.h"
#include "cdssim/switchboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cdssim::TSwitchboardSite site;
    site.Queues = {{"Q1", "Reception", 6}, {"Q9", "Operators", 7}};
    site.Devices = {"2101", "7001"};
    site.Operators = {"OP"};
    std::vector<std::function<void()>> steps;
    size_t bytes = 0;
    cdssim::TSwitchboard board(
        site, [&](uint64_t, std::function<void()> step) { steps.push_back(std::move(step)); },
        [&](std::vector<cdssim::TPush> pushes) {
            for (const auto& p : pushes)
                bytes += p.Records.size();
        });
    board.LoginRecords(1, "U1", "2001");
    // Calls 5001 to 5003 wait in Reception; 5004 rings a colleague.
    for (int i = 0; i < 3; ++i)
        board.QueueCall("Q1", "0113");
    board.RingDevice("2101", "0114", false);
    cdssim::walkClientRequests(std::string_view(reinterpret_cast<const char*>(data), size),
                               [&](const serverlink::TRequestView& r) {
                                   if (auto out = board.Answer(1, r))
                                       bytes += out->size();
                               });
    // The delayed steps (a colleague answering), as the loop would run them later.
    for (size_t i = 0; i < steps.size() && i < 64; ++i) {
        auto step = std::move(steps[i]); // a step may schedule more
        step();
    }
    return bytes == 0xFFFFFFFF;
}
