// The keyless password scramble that the call-distribution server and the stored data expect.
// It is an encoding for compatibility, not protection. Thread safe.
#pragma once

#include <cstdint>
#include <string>

namespace serverlink {

// The one bit index every program and the server use.
inline constexpr int kScrambleBitIndex = 2;

// 2 to the power `bitIndex` by repeated doubling (1 for an index of 0 or less).
uint32_t ScrambleBitValue(int bitIndex);
// Each byte moves by the step value: up when its bit `bitIndex` is set, down when clear
// (modulo 256). Applying it twice gives the text back.
std::string ScrambleText(const std::string& text, int bitIndex = kScrambleBitIndex);
// The same routine: the scramble is its own inverse.
std::string UnscrambleText(const std::string& text, int bitIndex = kScrambleBitIndex);

} // namespace serverlink
