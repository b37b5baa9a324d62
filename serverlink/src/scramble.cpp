#include "serverlink/scramble.h"

namespace serverlink {

uint32_t ScrambleBitValue(int bitIndex) {
    uint32_t v = 1;
    for (int i = 0; i < bitIndex; ++i)
        v *= 2; // wraps to 0 past bit 31, like the 32-bit original
    return v;
}

std::string ScrambleText(const std::string& text, int bitIndex) {
    const uint32_t step = ScrambleBitValue(bitIndex);
    const uint32_t mask = bitIndex < 32 ? step : 0; // an index of 0 or less tests bit 0
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        uint32_t code = c;
        code = (code & mask) ? code + step : code - step;
        out += static_cast<char>(code & 0xFF);
    }
    return out;
}

std::string UnscrambleText(const std::string& text, int bitIndex) {
    return ScrambleText(text, bitIndex);
}

} // namespace serverlink
