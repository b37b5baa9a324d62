// Feeds arbitrary bytes to the RIFF/WAVE reader; whatever it accepts must re-encode and read
// back to the same samples and format.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/riff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::WaveFile wf;
    platform::RiffResult r =
        platform::parseWave(std::string_view(reinterpret_cast<const char*>(data), size), wf);
    if (!r.ok())
        return 0;
    if (wf.data.size() > size || wf.formatChunk.size() < 16)
        std::abort();
    platform::WaveFile again;
    if (!platform::parseWave(platform::encodeWave(wf.format, wf.data), again) || again.data != wf.data ||
        !(again.format == wf.format))
        std::abort();
    return 0;
}
