// The library's error log: "VoiceHubLib.Log" in the caller's current folder, one message a line.
// Thread safe (each line is one append).
#pragma once

#include <string>

namespace voiceutil {

inline constexpr const char* kErrorLogName = "VoiceHubLib.Log";

// Appends `message` and a line end, creating the file owner-only when missing. A log that
// cannot be written is passed over: the caller's result must not depend on it.
void appendErrorLog(const std::string& message);

} // namespace voiceutil
