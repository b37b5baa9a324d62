// RIFF/WAVE files: the wave format block, a chunk-walking reader and a byte-exact writer.
//
// The writer lays a file out as "RIFF", size, "WAVE", an 18-byte "fmt " chunk (cbSize 0),
// "data", byte count, the samples and, for an odd count, one zero pad byte that the RIFF size
// does not count (1001 samples bytes: a 1048-byte file whose RIFF size reads 1039).
// The reader walks the chunks of the RIFF "WAVE" form, skips chunks it does not know, and
// refuses a file whose RIFF or chunk sizes run past what is there. Every length it reads is
// checked against the bytes left before anything is allocated.
//
// Thread safe: the functions share no state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr uint16_t kWaveFormatPcm = 1;

// Rounds num / den to the nearest integer, a value exactly halfway going to the even neighbour.
uint64_t roundHalfEven(uint64_t num, uint64_t den);

struct WaveFormat {
    static constexpr size_t kSize = 18; // the block as written: 16 fixed bytes and cbSize

    uint16_t formatTag = kWaveFormatPcm;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 8000;
    uint32_t avgBytesPerSec = 16000;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;

    // A format block for `tag`: block alignment bits x channels / 8 rounded (halfway to even),
    // average bytes per second samples per second x block alignment.
    static WaveFormat make(uint16_t tag, uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample);
    static WaveFormat pcm(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
        return make(kWaveFormatPcm, channels, samplesPerSec, bitsPerSample);
    }
    // The 18-byte little-endian block with cbSize 0.
    std::string toBytes() const;
    // The fields of a "fmt " chunk body (at least 16 bytes; what follows is not interpreted).
    static std::optional<WaveFormat> fromBytes(std::string_view block);
    // Bytes that `ms` milliseconds take: avgBytesPerSec x ms / 1000, rounded (halfway to even).
    uint64_t bytesForMs(uint64_t ms) const { return roundHalfEven(uint64_t(avgBytesPerSec) * ms, 1000); }

    bool operator==(const WaveFormat&) const = default;
};

enum class RiffError {
    None,
    Open,        // the file cannot be opened or read
    TooLarge,    // larger than the caller's limit
    NotRiffWave, // no RIFF chunk of form type "WAVE" at the start
    NoFormat,    // no "fmt " chunk
    BadFormat,   // a "fmt " chunk shorter than 16 bytes
    NoData,      // no "data" chunk
    Truncated,   // a RIFF or chunk size runs past the bytes that are there
    Write,       // the file cannot be written
};

struct RiffResult {
    RiffError error = RiffError::None;
    std::string message; // says what and where, for logs
    bool ok() const { return error == RiffError::None; }
    explicit operator bool() const { return ok(); }
};

struct WaveFile {
    std::string formatChunk; // the "fmt " chunk's body exactly as stored
    WaveFormat format;
    std::string data; // the "data" chunk's body (empty when only the format was read)
};

constexpr uint64_t kMaxWaveFileSize = 512ull * 1024 * 1024;

// Reads a whole wave file from memory.
RiffResult parseWave(std::string_view bytes, WaveFile& out);
// Reads a file; with `withData` false only the format is read (the "data" chunk must still exist).
// Files larger than `maxBytes` are refused with TooLarge.
RiffResult readWaveFile(const std::filesystem::path& file, WaveFile& out, bool withData = true,
                        uint64_t maxBytes = kMaxWaveFileSize);

// The file image of `samples` in `format` (layout in the header comment).
std::string encodeWave(const WaveFormat& format, std::string_view samples);
// Writes encodeWave() to `file`, replacing it atomically (temporary file and rename).
RiffResult writeWaveFile(const std::filesystem::path& file, const WaveFormat& format,
                         std::string_view samples);

const char* riffErrorName(RiffError e);

} // namespace platform
