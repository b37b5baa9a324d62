// The requests only the operator console sends, so the simulated server can walk them among
// the shared ones: their sizes (fixed, or stated in the record for the data packets and the
// module version request) and their names for the received-requests log. Thread safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cdssim/site.h"
#include "serverlink/records/qdx_requests.h"

namespace cdssim {

// The size of the console request starting at `rest`, 0 for a code no client sends, or
// std::string::npos when the request states a length it cannot have (or is cut short).
size_t consoleRequestSize(const serverlink::TRecordReader& rest);
// "AttachDataPacket", or serverlink's name for a shared code.
std::string consoleRequestName(uint16_t code);
// The answers to console requests that are more than a confirmation: the module version
// request is told the site's current console version and where its files are (sub-code 1,
// the request's layout); a ready or not-ready request is confirmed and followed by the agent
// state it asked for (2 ready, 0 not ready). False when `r` needs the ordinary answer.
bool answerConsoleRequest(const TSite& site, const serverlink::TRequestView& r, std::string& out);
// walkRequests for a message that may hold console requests too.
size_t walkClientRequests(std::string_view message,
                          const std::function<void(const serverlink::TRequestView&)>& onRequest,
                          const std::function<void(const std::string&)>& trace = {});

} // namespace cdssim
