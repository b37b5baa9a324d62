/*
 * Checks the RIFF/WAVE reader and writer against images built by hand from small string helpers,
 * so the two are not only tested against each other. The writer tests compare encoded bytes and
 * format arithmetic with fixed numbers. The reader tests pass whole images to parseWave and
 * compare the format, the raw format chunk, the data or the error with a table. The file tests
 * work in a temporary directory and remove it at their end.
 */
#include "platform/riff.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace platform;

namespace {

// Shifts the value out low byte first, whatever the host's byte order: 1048 (0x418) gives 18 04 00
// 00.
std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// The size field holds the unpadded length, and an odd body gets a zero byte after it so that the
// next chunk starts at an even offset. "abcde" gives size 5 and 14 bytes in all.
std::string chunk(const std::string& id, const std::string& body) {
    std::string s = id + le32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() & 1)
        s.push_back('\0');
    return s;
}

// The size counts the four bytes of "WAVE" and the body, its pad bytes included, but not the eight
// bytes in front.
std::string riff(const std::string& body) {
    return "RIFF" + le32(static_cast<uint32_t>(body.size() + 4)) + "WAVE" + body;
}

const WaveFormat kMono8k = WaveFormat::pcm(1, 8000, 16);

} // namespace

TEST(RiffWriter, LaysOutTheFileByteForByte) {
    // The header takes 46 bytes. The RIFF size leaves out the first eight bytes and also the final
    // pad byte: one sample makes 46 + 1 + 1 = 48 bytes on disk, but 39 in the size field. The
    // riff() helper differs, as it counts pads within its body.
    struct Case {
        size_t count;
        size_t fileSize;
        uint32_t riffSize;
    } cases[] = {{0, 46, 38}, {1, 48, 39}, {1000, 1046, 1038}, {1001, 1048, 1039}};
    const WaveFormat f = WaveFormat::pcm(1, 11025, 8);
    for (const auto& c : cases) {
        std::string samples(c.count, '\x5A');
        const std::string image = encodeWave(f, samples);
        // Asserted, because substr(46) below throws on a shorter image and back() needs at least
        // one byte.
        ASSERT_EQ(image.size(), c.fileSize) << c.count;
        // Literals with zero bytes inside need their explicit length, or std::string would stop at
        // the first zero.
        const std::string header = "RIFF" + le32(c.riffSize) + "WAVEfmt " + le32(18) +
                                   std::string("\x01\x00\x01\x00", 4) + le32(11025) + le32(11025) +
                                   std::string("\x01\x00\x08\x00\x00\x00", 6) + "data" +
                                   le32(static_cast<uint32_t>(c.count));
        EXPECT_EQ(image.substr(0, 46), header) << c.count;
        EXPECT_EQ(image.substr(46, c.count), samples);
        if (c.count & 1) {
            EXPECT_EQ(image.back(), '\0'); // the pad byte
        }
    }
}

TEST(RiffWriter, FormatBlocksRoundHalfToEven) {
    // Block alignment is channels * bits / 8, rounded, and the average rate is that result times
    // the sample rate. So 12 bits give 2 and 16000, not 1.5 and 12000. Milliseconds are rounded
    // too: 176400 bytes a second for 1 ms is 176.4, giving 176.
    struct Case {
        uint16_t channels;
        uint32_t sps;
        uint16_t bits;
        uint16_t blockAlign;
        uint32_t avg;
        uint64_t ms, bytes;
    } cases[] = {
        {1, 11025, 8, 1, 11025, 10000, 110250},
        {1, 8000, 16, 2, 16000, 2500, 40000},
        {2, 44100, 16, 4, 176400, 1, 176},
        {1, 8000, 12, 2, 16000, 0, 0}, // 1.5 -> 2
        {1, 8000, 4, 0, 0, 0, 0},      // 0.5 -> 0
        {1, 8000, 20, 2, 16000, 0, 0}, // 2.5 -> 2
        {1, 8000, 8, 1, 8000, 1, 8},
        {1, 11025, 8, 1, 11025, 2, 22}, // 22.05 -> 22
    };
    for (const auto& c : cases) {
        WaveFormat f = WaveFormat::pcm(c.channels, c.sps, c.bits);
        EXPECT_EQ(f.blockAlign, c.blockAlign) << c.bits << "x" << c.channels;
        EXPECT_EQ(f.avgBytesPerSec, c.avg);
        EXPECT_EQ(f.bytesForMs(c.ms), c.bytes);
    }
    // Ties go to the even neighbour: 2.5 to 2, but 3.5 to 4. The last, 2.75, is no tie and goes to
    // the nearest.
    EXPECT_EQ(roundHalfEven(5, 2), 2u);
    EXPECT_EQ(roundHalfEven(7, 2), 4u);
    EXPECT_EQ(roundHalfEven(11, 4), 3u);
}

TEST(RiffReader, WalksChunksAndToleratesUnknownOnes) {
    const std::string fmt18 = kMono8k.toBytes();
    const std::string fmt16 = fmt18.substr(0, 16);
    // An extension size of 2, then the two extension bytes. They show up in the raw formatChunk
    // only, as the parsed format must still equal kMono8k.
    const std::string fmtExt = fmt18.substr(0, 16) + std::string("\x02\x00\xAB\xCD", 4);
    // The first row ends in a pad byte that its RIFF size does not count. The odd LIST row parses
    // only if the reader steps over the pad, and the "zz" row only if it accepts the data before
    // the format.
    struct Case {
        const char* name;
        std::string image;
        std::string formatChunk;
        std::string data;
    } cases[] = {
        {"own writer, odd count", encodeWave(kMono8k, "abc"), fmt18, "abc"},
        {"16-byte fmt", riff(chunk("fmt ", fmt16) + chunk("data", "xy")), fmt16, "xy"},
        {"extended fmt kept", riff(chunk("fmt ", fmtExt) + chunk("data", "xy")), fmtExt, "xy"},
        {"unknown odd chunk first",
         riff(chunk("LIST", "abcde") + chunk("fmt ", fmt18) + chunk("data", "1234")), fmt18, "1234"},
        {"data before fmt", riff(chunk("data", "zz") + chunk("fact", "1234") + chunk("fmt ", fmt18)), fmt18,
         "zz"},
        {"trailing bytes after RIFF", riff(chunk("fmt ", fmt18) + chunk("data", "q")) + "junkjunk", fmt18,
         "q"},
        {"empty data", riff(chunk("fmt ", fmt18) + chunk("data", "")), fmt18, ""},
    };
    for (const auto& c : cases) {
        WaveFile wf;
        RiffResult r = parseWave(c.image, wf);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.message;
        EXPECT_EQ(wf.formatChunk, c.formatChunk) << c.name;
        EXPECT_EQ(wf.data, c.data) << c.name;
        EXPECT_EQ(wf.format, kMono8k) << c.name;
    }
}

TEST(RiffReader, RefusesBrokenFilesWithAClearError) {
    const std::string fmt = chunk("fmt ", kMono8k.toBytes());
    const std::string good = encodeWave(kMono8k, std::string(100, 'a'));
    std::string lyingData = good;
    // Offset 42 is the data size: 12 bytes of RIFF header, 26 of format chunk and 4 of "data" come
    // first.
    lyingData.replace(42, 4, le32(101)); // data count one more than there is
    std::string hugeRiff = good;
    hugeRiff.replace(4, 4, le32(0xFFFFFFF0));
    // A RIFF size of 0 cannot even cover "WAVE", so it counts as truncated although the form name
    // is right. The cut file has 100 of its 146 bytes, while its size field still promises 138
    // after the first eight.
    struct Case {
        const char* name;
        std::string image;
        RiffError error;
    } cases[] = {
        {"empty", "", RiffError::NotRiffWave},
        {"short", "RIFF\x04", RiffError::NotRiffWave},
        {"big-endian form", "RIFX" + good.substr(4), RiffError::NotRiffWave},
        {"other form", "RIFF" + le32(4) + "AVI ", RiffError::NotRiffWave},
        {"RIFF size 0", "RIFF" + le32(0) + "WAVE", RiffError::Truncated},
        {"file cut short", good.substr(0, 100), RiffError::Truncated},
        {"RIFF size past the end", hugeRiff, RiffError::Truncated},
        {"data size lies", lyingData, RiffError::Truncated},
        {"no fmt", riff(chunk("data", "abcd")), RiffError::NoFormat},
        {"fmt too short", riff(chunk("fmt ", "abcdefgh") + chunk("data", "ab")), RiffError::BadFormat},
        {"no data", riff(fmt + chunk("LIST", "x")), RiffError::NoData},
    };
    for (const auto& c : cases) {
        WaveFile wf;
        RiffResult r = parseWave(c.image, wf);
        EXPECT_EQ(r.error, c.error) << c.name << ": " << r.message;
        EXPECT_FALSE(r.message.empty()) << c.name;
    }
    WaveFile wf;
    EXPECT_NE(parseWave(lyingData, wf).message.find("\"data\""), std::string::npos);
}

// A phrase or recording written where a link stands, or where a link was planted under the
// temporary name, replaces the name; the file a link points at keeps its bytes.
TEST(RiffFiles, AWriteNeverGoesThroughALink) {
    // mkdtemp fills in the X characters in place, so the template must be a writable array.
    char tmpl[] = "/tmp/riff_test_XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(tmpl);
    const auto outside = dir / "outside.txt";
    { std::ofstream(outside) << "kept"; }
    const auto file = dir / "000001.wav";
    std::filesystem::create_symlink(outside, file);
    // This must spell the writer's temporary name exactly, process id included, or the planted
    // link would never be met and the test would prove nothing.
    std::filesystem::create_symlink(outside, file.string() + ".tmp" + std::to_string(::getpid()));
    ASSERT_TRUE(writeWaveFile(file, kMono8k, "ab").ok());
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    WaveFile wf;
    ASSERT_TRUE(readWaveFile(file, wf).ok());
    EXPECT_EQ(wf.data, "ab");
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    std::filesystem::remove_all(dir);
}

TEST(RiffFiles, WriteAndReadBack) {
    char tmpl[] = "/tmp/riff_test_XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(tmpl);
    const auto file = dir / "phrase.wav";
    // An odd length, so the file is 46 + 1001 + 1 bytes. Since 7 shares no factor with 256, the
    // fill below runs through every byte value, zero included.
    std::string samples(1001, '\0');
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<char>(i * 7);

    ASSERT_TRUE(writeWaveFile(file, kMono8k, samples).ok());
    EXPECT_EQ(std::filesystem::file_size(file), 1048u);
    WaveFile wf;
    ASSERT_TRUE(readWaveFile(file, wf).ok());
    EXPECT_EQ(wf.data, samples);
    EXPECT_EQ(wf.format, kMono8k);

    WaveFile formatOnly;
    ASSERT_TRUE(readWaveFile(file, formatOnly, false).ok());
    EXPECT_TRUE(formatOnly.data.empty());
    EXPECT_EQ(formatOnly.format, kMono8k);

    // The limit of 1000 is below both the 1001 data bytes and the 1048 file bytes.
    EXPECT_EQ(readWaveFile(file, wf, true, 1000).error, RiffError::TooLarge);
    EXPECT_EQ(readWaveFile(dir / "missing.wav", wf).error, RiffError::Open);
    // The parent directory "no" does not exist, so the write has to fail rather than create it.
    EXPECT_EQ(writeWaveFile(dir / "no" / "x.wav", kMono8k, "ab").error, RiffError::Write);
    std::filesystem::remove_all(dir);
}
