// Arbitrary outside text converted in: never more bytes than characters, and what the suite
// writes back out reads in again unchanged.
#include "platform/charset.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const platform::InboundText in = platform::fromUtf8(bytes);
    if (in.text.size() > size)
        std::abort();
    if (platform::fromUtf8(platform::toUtf8(in.text)).text != in.text)
        std::abort();
    std::u16string wide(size / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const platform::InboundText w = platform::fromUtf16(wide);
    if (w.text.size() > wide.size() || platform::fromUtf16(platform::toUtf16(w.text)).text != w.text)
        std::abort();
    return 0;
}
