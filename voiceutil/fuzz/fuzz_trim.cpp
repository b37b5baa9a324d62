// Arbitrary files given to the wave trimming: it must answer, never read past what is there.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "trim_voice_file.h"

namespace {

// A private folder for the files, removed at exit (kept in static storage that outlives the
// exit handlers).
char g_folder[4096];

const char* folder() {
    if (!g_folder[0]) {
        const char* tmp = std::getenv("TMPDIR");
        std::snprintf(g_folder, sizeof g_folder, "%s/fuzz_trim.XXXXXX", tmp && *tmp ? tmp : "/tmp");
        if (!::mkdtemp(g_folder))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(g_folder, ignored);
        });
    }
    return g_folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first four bytes choose the cut; the rest is the file.
    if (size < 4)
        return 0;
    const int32_t start = static_cast<int8_t>(data[0]) * 37;
    const int32_t length = (data[1] | data[2] << 8) % 5000;
    const bool inPlace = data[3] & 1;
    const std::string source = std::string(folder()) + "/in.wav", target = std::string(folder()) + "/out.wav";
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return 0;
    const ssize_t written = ::write(fd, data + 4, size - 4);
    ::close(fd);
    if (written != static_cast<ssize_t>(size - 4))
        return 0;
    voiceutil::trimVoiceFile(source, start, length, inPlace ? source : target);
    return 0;
}
