#include "text.h"

#include <cstring>

namespace voiceutil {

std::string trimmed(const char* text) {
    if (!text)
        return {};
    const size_t size = std::strlen(text);
    size_t begin = 0, end = size;
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return std::string(text + begin, end - begin);
}

} // namespace voiceutil
