// Cutting a stretch of milliseconds out of a wave file. Thread safe (no shared state).
#pragma once

#include <cstdint>
#include <string>

namespace voiceutil {

// Start value that cuts the end of the data off, and the one that cuts its beginning off.
inline constexpr int32_t kCutEnd = -1;
inline constexpr int32_t kCutBeginning = 0;

// Reads `source` whole, cuts `lengthMs` out of its "data" chunk (at the end, the beginning or
// from `startMs` on) and writes `target` beside its final name, renaming it into place when
// complete. Returns 0, or -1 for any failure (nothing beyond the data is read; a failure leaves
// an existing target as it was).
int32_t trimVoiceFile(const std::string& source, int32_t startMs, int32_t lengthMs,
                      const std::string& target);

// The file image that trimVoiceFile writes for a format chunk body and the kept samples: RIFF
// size N + 38 with an 18-byte "fmt " chunk (a shorter body padded with zeros); a longer body is
// kept whole so its extension survives. Odd chunks get their pad byte.
std::string trimmedImage(const std::string& formatChunk, const std::string& samples);

} // namespace voiceutil
