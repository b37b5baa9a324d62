#include "trim_voice_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/paths.h"
#include "platform/riff.h"

namespace voiceutil {
namespace {

void put32(std::string& out, uint64_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Milliseconds as bytes at the average rate, rounded halfway to even, in whole sample blocks so
// that multi-byte samples and channels stay in step after the cut.
uint64_t bytesFor(uint32_t avgBytesPerSec, uint16_t blockAlign, int32_t ms) {
    const uint64_t block = blockAlign ? blockAlign : 1;
    return platform::roundHalfEven(uint64_t(avgBytesPerSec) * uint64_t(ms), 1000 * block) * block;
}

// `image` as the whole of `target`, atomically (platform::replaceFile). An existing target keeps
// its permissions; a new one gets the usual ones (umask applied).
bool replaceTarget(const std::string& target, const std::string& image) {
    // Only a regular file is replaced: renaming over a device node, FIFO, socket or link would
    // put a plain file where the system expects something else.
    struct stat st {};
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists ? !S_ISREG(st.st_mode) : errno != ENOENT)
        return false;
    return platform::replaceFile(target, image, 0666);
}

} // namespace

std::string trimmedImage(const std::string& formatChunk, const std::string& samples) {
    std::string format = formatChunk;
    if (format.size() < platform::WaveFormat::kSize)
        format.resize(platform::WaveFormat::kSize, '\0');
    const uint64_t formatPad = format.size() & 1;
    const uint64_t n = samples.size();
    std::string out;
    out.reserve(28 + format.size() + n + 2);
    out += "RIFF";
    put32(out, 4 + 8 + format.size() + formatPad + 8 + n);
    out += "WAVEfmt ";
    put32(out, format.size());
    out += format;
    if (formatPad)
        out.push_back('\0');
    out += "data";
    put32(out, n);
    out += samples;
    if (n & 1)
        out.push_back('\0');
    return out;
}

int32_t trimVoiceFile(const std::string& source, int32_t startMs, int32_t lengthMs,
                      const std::string& target) {
    try {
        if (source.empty() || target.empty() || lengthMs < 0 || startMs < kCutEnd)
            return -1;
        platform::WaveFile wave;
        // The reader refuses chunks that run past the file, so the data is all there.
        if (!platform::readWaveFile(source, wave, true))
            return -1;
        // Without channels, block size or rate there is no time to cut by.
        if (wave.format.channels == 0 || wave.format.blockAlign == 0 || wave.format.avgBytesPerSec == 0)
            return -1;
        const uint64_t d = wave.data.size();
        if (d == 0)
            return -1;
        const uint64_t cut = bytesFor(wave.format.avgBytesPerSec, wave.format.blockAlign, lengthMs);
        if (cut >= d)
            return -1;
        const uint64_t n = d - cut;
        std::string kept;
        if (startMs == kCutEnd) {
            kept = wave.data.substr(0, n);
        } else if (startMs == kCutBeginning) {
            kept = wave.data.substr(cut);
        } else {
            const uint64_t start = bytesFor(wave.format.avgBytesPerSec, wave.format.blockAlign, startMs);
            if (start > d || cut > d - start)
                return -1;
            kept.reserve(n);
            kept.append(wave.data, 0, start);
            kept.append(wave.data, start + cut, std::string::npos);
        }
        if (kept.size() > 0xFFFFFFFFull - 64 - wave.formatChunk.size())
            return -1;
        return replaceTarget(target, trimmedImage(wave.formatChunk, kept)) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

} // namespace voiceutil
