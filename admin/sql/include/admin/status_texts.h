// The texts of the SQL master's status codes, as the editors show them after a load or a save.
// Pure lookups; thread safe.
//
// Every non-zero code has a text on both sides: the codes the table leaves without one, and codes
// outside it (an engine error code, say), get a text naming the table or the code, so a failed
// load or save never shows an empty box or passes for success. 0 gives empty text.
#pragma once

#include <cstdint>
#include <string>

namespace admin {

// Codes of the connection state, set before any table is touched.
inline constexpr int32_t kStatusEnvironmentNotReady = -1;
inline constexpr int32_t kStatusNoConfigConnection = -11;
inline constexpr int32_t kStatusNoLogConnection = -12;
inline constexpr int32_t kStatusConfigNotConnected = -13;
inline constexpr int32_t kStatusLogNotConnected = -14;
inline constexpr int32_t kStatusLogNotConnectedForUniqueNumbers = -117;

// The text after a load.
std::string ReturnReadErrorText(int32_t status);
// The text after a save.
std::string ReturnWriteErrorText(int32_t status);

} // namespace admin
