/*
 * Reads and writes RIFF WAVE images, in memory or on disk. parseWave and readWaveFile wrap their
 * input in a Source and hand it to walk, which checks the header and steps from chunk to chunk
 * until it has format and samples. encodeWave builds an image the opposite way and writeWaveFile
 * stores it. Numbers pass through the put and get helpers, so the byte order does not depend on
 * the host. Bad input comes back as a RiffResult, while encodeWave throws when the samples are too
 * long.
 */
#include "platform/riff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {

namespace {

// Low byte first: 0x1234 is stored as 34 12.
void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint16_t get16(const char* p) {
    // Where char is signed, a byte such as 0x80 would extend its sign over the high bits, so each
    // one goes through unsigned char first.
    return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

uint32_t get32(const char* p) {
    return uint32_t(static_cast<unsigned char>(p[0])) | (uint32_t(static_cast<unsigned char>(p[1])) << 8) |
           (uint32_t(static_cast<unsigned char>(p[2])) << 16) |
           (uint32_t(static_cast<unsigned char>(p[3])) << 24);
}

// The id comes straight from the input and ends up in error messages, so bytes outside printable
// ASCII are escaped.
std::string chunkName(const char* id) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(id[i]);
        if (c >= 0x20 && c < 0x7F) {
            s.push_back(static_cast<char>(c));
        } else {
            s += "\\x";
            appendHex(s, c);
        }
    }
    return "\"" + s + "\"";
}

RiffResult fail(RiffError e, std::string message) {
    return RiffResult{e, std::move(message)};
}

// Random access to the bytes of a file or of memory; reads are always within size().
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly `n` bytes at `offset` (the caller checked the range).
    virtual bool read(uint64_t offset, size_t n, std::string& out) = 0;
};

// Holds a view, not a copy: the bytes must outlive the source.
class MemorySource : public Source {
public:
    explicit MemorySource(std::string_view b) : bytes_(b) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read(uint64_t offset, size_t n, std::string& out) override {
        out.assign(bytes_.substr(static_cast<size_t>(offset), n));
        return true;
    }

private:
    std::string_view bytes_;
};

class FileSource : public Source {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, size_t n, std::string& out) override {
        // pread may deliver less than asked, so the loop goes on until all n bytes are there. It
        // takes an explicit offset, so the descriptor's own position plays no part.
        out.resize(n);
        size_t done = 0;
        while (done < n) {
            ssize_t r = ::pread(fd_, out.data() + done, n - done, static_cast<off_t>(offset + done));
            if (r < 0 && errno == EINTR)
                continue;
            // Zero means the file ended before size_, for instance because it shrank after its
            // size was taken; that counts as a failure just like an error.
            if (r <= 0)
                return false;
            done += static_cast<size_t>(r);
        }
        return true;
    }

private:
    // Borrowed: readWaveFile opens and closes it.
    int fd_;
    uint64_t size_;
};

// Sizes and offsets are 64-bit, so a 32-bit size from the file cannot overflow when 8 or a
// position is added. On failure `out` may already hold the format chunk, so callers must look at
// the result first.
RiffResult walk(Source& src, WaveFile& out, bool withData) {
    const uint64_t size = src.size();
    std::string head;
    if (size < 12 || !src.read(0, 12, head) || std::memcmp(head.data(), "RIFF", 4) != 0 ||
        std::memcmp(head.data() + 8, "WAVE", 4) != 0)
        return fail(RiffError::NotRiffWave, "not a RIFF WAVE file");
    const uint64_t riffSize = get32(head.data() + 4);
    // The RIFF size counts from offset 8 and so includes the four bytes of "WAVE".
    if (riffSize < 4)
        return fail(RiffError::Truncated, "RIFF size " + std::to_string(riffSize) + " is too small");
    if (8 + riffSize > size)
        return fail(RiffError::Truncated, "RIFF size " + std::to_string(riffSize) +
                                              " runs past the end of the " + std::to_string(size) +
                                              "-byte file");
    // Bytes after the declared end are ignored. A size of 36 puts the end at 44, even in a longer
    // file.
    const uint64_t end = 8 + riffSize;

    bool haveFormat = false, haveData = false;
    uint64_t dataOffset = 0, dataSize = 0;
    uint64_t pos = 12;
    std::string hdr;
    // The walk stops once both chunks are known, so whatever follows them is not checked. They may
    // come in either order; the first of each kind counts. A rest of fewer than 8 bytes cannot
    // hold a chunk header and is skipped.
    while (pos + 8 <= end && !(haveFormat && haveData)) {
        if (!src.read(pos, 8, hdr))
            return fail(RiffError::Open, "read error at offset " + std::to_string(pos));
        const uint64_t chunkSize = get32(hdr.data() + 4);
        const uint64_t body = pos + 8;
        // The loop condition guarantees body <= end, so the subtraction cannot wrap.
        if (chunkSize > end - body)
            return fail(RiffError::Truncated, "chunk " + chunkName(hdr.data()) + " at offset " +
                                                  std::to_string(pos) + " claims " +
                                                  std::to_string(chunkSize) + " bytes, only " +
                                                  std::to_string(end - body) + " are left");
        if (!haveFormat && std::memcmp(hdr.data(), "fmt ", 4) == 0) {
            if (chunkSize < 16)
                return fail(RiffError::BadFormat,
                            "\"fmt \" chunk of " + std::to_string(chunkSize) + " bytes is shorter than 16");
            if (!src.read(body, static_cast<size_t>(chunkSize), out.formatChunk))
                return fail(RiffError::Open, "read error in the \"fmt \" chunk");
            // fromBytes is empty only below 16 bytes, which was ruled out above, so the
            // dereference is valid.
            out.format = *WaveFormat::fromBytes(out.formatChunk);
            haveFormat = true;
        } else if (!haveData && std::memcmp(hdr.data(), "data", 4) == 0) {
            // Only the place is noted here; the samples are read after the loop, once the format
            // is known to exist too.
            dataOffset = body;
            dataSize = chunkSize;
            haveData = true;
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: a 5-byte
        // chunk at 12 has its body at 20 and the next header at 26. If the last padding byte is
        // absent, pos lands one past the end and the loop simply stops.
        pos = body + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat)
        return fail(RiffError::NoFormat, "no \"fmt \" chunk");
    if (!haveData)
        return fail(RiffError::NoData, "no \"data\" chunk");
    // Without withData the caller gets empty data, not samples left over from an earlier use of
    // `out`.
    out.data.clear();
    if (withData && !src.read(dataOffset, static_cast<size_t>(dataSize), out.data))
        return fail(RiffError::Open, "read error in the \"data\" chunk");
    return {};
}

} // namespace

// Rounds to nearest, ties to the even quotient: 12/8 is 1 rest 4, a tie with odd 1, so 2; 20/8 is
// 2 rest 4, a tie with even 2, so 2. `den` must not be zero.
uint64_t roundHalfEven(uint64_t num, uint64_t den) {
    uint64_t q = num / den, r = num % den;
    if (r * 2 > den || (r * 2 == den && (q & 1)))
        ++q;
    return q;
}

WaveFormat WaveFormat::make(uint16_t tag, uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    WaveFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.bitsPerSample = bitsPerSample;
    f.blockAlign = static_cast<uint16_t>(roundHalfEven(uint64_t(bitsPerSample) * channels, 8));
    // Derived from the rounded blockAlign, so the two fields agree: 16-bit stereo at 44100 gives 4
    // and 176400.
    f.avgBytesPerSec = static_cast<uint32_t>(uint64_t(samplesPerSec) * f.blockAlign);
    return f;
}

std::string WaveFormat::toBytes() const {
    std::string out;
    put16(out, formatTag);
    put16(out, channels);
    put32(out, samplesPerSec);
    put32(out, avgBytesPerSec);
    put16(out, blockAlign);
    put16(out, bitsPerSample);
    // Size of the extra format bytes: none follow. With it the result is 18 bytes long, a length
    // encodeWave's sums rely on.
    put16(out, 0);
    return out;
}

// Bytes past the first 16 are ignored, so short and extended format chunks are both accepted.
std::optional<WaveFormat> WaveFormat::fromBytes(std::string_view b) {
    if (b.size() < 16)
        return std::nullopt;
    WaveFormat f;
    f.formatTag = get16(b.data());
    f.channels = get16(b.data() + 2);
    f.samplesPerSec = get32(b.data() + 4);
    f.avgBytesPerSec = get32(b.data() + 8);
    f.blockAlign = get16(b.data() + 12);
    f.bitsPerSample = get16(b.data() + 14);
    return f;
}

RiffResult parseWave(std::string_view bytes, WaveFile& out) {
    MemorySource src(bytes);
    return walk(src, out, true);
}

RiffResult readWaveFile(const std::filesystem::path& file, WaveFile& out, bool withData, uint64_t maxBytes) {
    // Special files are refused before the open (a device may act on it); the open neither waits
    // (a FIFO without a writer would hold it for ever) nor follows a link in the last part.
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(RiffError::Open, "not a readable file: " + file.string());
    const int fd = platform::openRegularFile(file, O_RDONLY);
    if (fd < 0)
        return fail(RiffError::Open, "cannot open " + file.string() + ": " + std::strerror(errno));
    // Asks the open descriptor, not the path, so the size belongs to the file that will be read.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return fail(RiffError::Open, "cannot open " + file.string() + ": " + std::strerror(errno));
    }
    // Checked before any content is read, which also bounds the memory walk can ask for.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(RiffError::TooLarge, file.string() + " has " + std::to_string(st.st_size) +
                                             " bytes, more than the " + std::to_string(maxBytes) +
                                             " allowed");
    }
    FileSource src(fd, static_cast<uint64_t>(st.st_size));
    RiffResult r = walk(src, out, withData);
    ::close(fd);
    if (!r.ok())
        r.message = file.string() + ": " + r.message;
    return r;
}

std::string encodeWave(const WaveFormat& format, std::string_view samples) {
    // The header takes 46 bytes (12 + 8 + 18 + 8); the limit keeps the 32-bit sums below from
    // wrapping.
    if (samples.size() > 0xFFFFFFFFull - 46)
        throw std::length_error("too many samples for one RIFF file");
    const uint32_t count = static_cast<uint32_t>(samples.size());
    std::string out;
    out.reserve(46 + samples.size() + 1);
    out += "RIFF";
    // Counts what follows this field: 4 for "WAVE", 8 + 18 for the format chunk, 8 for the data
    // header, then the samples. Four sample bytes give 42, and the image is 50 bytes long.
    put32(out, count + 38);
    out += "WAVEfmt ";
    put32(out, WaveFormat::kSize);
    out += format.toBytes();
    out += "data";
    put32(out, count);
    out.append(samples);
    if (count & 1)
        out.push_back('\0');
    return out;
}

RiffResult writeWaveFile(const std::filesystem::path& file, const WaveFormat& format,
                         std::string_view samples) {
    // Same limit as in encodeWave, tested first so that the caller gets a result and not an
    // exception; the two must change together.
    if (samples.size() > 0xFFFFFFFFull - 46)
        return fail(RiffError::Write, "too many samples for one RIFF file");
    const std::string image = encodeWave(format, samples);
    if (!replaceFile(file, image))
        return fail(RiffError::Write, "cannot write " + file.string() + ": " + std::strerror(errno));
    return {};
}

const char* riffErrorName(RiffError e) {
    switch (e) {
    case RiffError::None:
        return "none";
    case RiffError::Open:
        return "open";
    case RiffError::TooLarge:
        return "too large";
    case RiffError::NotRiffWave:
        return "not RIFF WAVE";
    case RiffError::NoFormat:
        return "no format";
    case RiffError::BadFormat:
        return "bad format";
    case RiffError::NoData:
        return "no data";
    case RiffError::Truncated:
        return "truncated";
    case RiffError::Write:
        return "write";
    }
    // Reached only by a value outside the enumerators listed above.
    return "?";
}

} // namespace platform
