/* Cases of the library, written as a C caller: resolved by name, called through C pointers. */
#include "voicehublib_cases.h"

#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

typedef struct Report {
    char* text;
    size_t size;
    size_t used;
    int failures;
} Report;

static void fail(Report* r, const char* format, ...) {
    ++r->failures;
    if (r->used + 1 >= r->size)
        return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(r->text + r->used, r->size - r->used, format, args);
    va_end(args);
    if (n > 0)
        r->used += (size_t)n < r->size - r->used ? (size_t)n : r->size - r->used - 1;
    if (r->used + 1 < r->size) {
        r->text[r->used++] = '\n';
        r->text[r->used] = '\0';
    }
}

#define EXPECT_INT(r, expected, actual)                                                                      \
    do {                                                                                                     \
        long e_ = (long)(expected), a_ = (long)(actual);                                                     \
        if (e_ != a_)                                                                                        \
            fail(r, "line %d: %s is %ld, expected %ld", __LINE__, #actual, a_, e_);                          \
    } while (0)
#define EXPECT_STR(r, expected, actual)                                                                      \
    do {                                                                                                     \
        if (strcmp((expected), (actual)) != 0)                                                               \
            fail(r, "line %d: %s is \"%s\", expected \"%s\"", __LINE__, #actual, (actual), (expected));      \
    } while (0)

static Report start(char* text, size_t size) {
    Report r = {text, size, 0, 0};
    if (size)
        text[0] = '\0';
    return r;
}

int vhl_load(VoiceHubLib* lib, const char* path, char* error, size_t size) {
    memset(lib, 0, sizeof *lib);
    lib->handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lib->handle) {
        snprintf(error, size, "%s", dlerror());
        return -1;
    }
    struct {
        const char* name;
        void** slot;
    } exports[] = {
        {"TrimVoiceFile", (void**)&lib->TrimVoiceFile},
        {"GetTAPIChannel", (void**)&lib->GetTAPIChannel},
        {"GetTotalTAPIChannels", (void**)&lib->GetTotalTAPIChannels},
        {"InitialiseTAPIChannels", (void**)&lib->InitialiseTAPIChannels},
        {"SetupODBC_DSN", (void**)&lib->SetupODBC_DSN},
        {"WriteIntKeyValue", (void**)&lib->WriteIntKeyValue},
        {"WriteStrKeyValue", (void**)&lib->WriteStrKeyValue},
        {"GetIntKeyValue", (void**)&lib->GetIntKeyValue},
        {"GetStrKeyValue", (void**)&lib->GetStrKeyValue},
        {"OpenRegKey", (void**)&lib->OpenRegKey},
        {"InitRegistry", (void**)&lib->InitRegistry},
    };
    for (size_t i = 0; i < sizeof exports / sizeof exports[0]; ++i) {
        *exports[i].slot = dlsym(lib->handle, exports[i].name);
        if (!*exports[i].slot) {
            snprintf(error, size, "no export %s", exports[i].name);
            return -1;
        }
    }
    return 0;
}

int vhl_registry_cases(const VoiceHubLib* lib, char* text, size_t size) {
    Report r = start(text, size);
    char buffer[64];
    int32_t value = 12345;

    /* Nothing works before the registry object exists. */
    EXPECT_INT(&r, 2, lib->OpenRegKey(1, "Software"));
    EXPECT_INT(&r, 2, lib->WriteStrKeyValue("Name", "x"));
    EXPECT_INT(&r, 2, lib->WriteIntKeyValue("Count", 1));
    EXPECT_INT(&r, 2, lib->GetIntKeyValue("Count", &value));
    EXPECT_INT(&r, 2, lib->GetStrKeyValue("Name", buffer, 10));

    EXPECT_INT(&r, 0, lib->InitRegistry());
    EXPECT_INT(&r, 1, lib->InitRegistry());
    EXPECT_INT(&r, 3, lib->OpenRegKey(2, "Software"));
    EXPECT_INT(&r, 0, lib->OpenRegKey(1, "  Software\\Vel Systems\\VoiceHub  "));

    EXPECT_INT(&r, 0, lib->WriteStrKeyValue(" Greeting ", "  Hello  "));
    strcpy(buffer, "junk");
    EXPECT_INT(&r, 0, lib->GetStrKeyValue("Greeting", buffer, 3));
    EXPECT_STR(&r, "Hel", buffer);
    EXPECT_INT(&r, 0, lib->GetStrKeyValue("GREETING", buffer, 63));
    EXPECT_STR(&r, "Hello", buffer);
    EXPECT_INT(&r, 0, lib->GetStrKeyValue("Greeting", buffer, 0));
    EXPECT_STR(&r, "", buffer);
    strcpy(buffer, "junk");
    EXPECT_INT(&r, 0, lib->GetStrKeyValue("Missing", buffer, 63));
    EXPECT_STR(&r, "", buffer);

    EXPECT_INT(&r, 0, lib->WriteIntKeyValue("Count", -5));
    EXPECT_INT(&r, 0, lib->GetIntKeyValue("Count", &value));
    EXPECT_INT(&r, -5, value);
    EXPECT_INT(&r, 0, lib->WriteIntKeyValue("Count", 7)); /* replaces */
    EXPECT_INT(&r, 0, lib->GetIntKeyValue("Count", &value));
    EXPECT_INT(&r, 7, value);
    /* Faults: a missing integer, a text read as an integer, no place for the answer. */
    EXPECT_INT(&r, 9, lib->GetIntKeyValue("Missing", &value));
    EXPECT_INT(&r, 9, lib->GetIntKeyValue("Greeting", &value));
    EXPECT_INT(&r, 9, lib->GetStrKeyValue("Greeting", NULL, 10));

    /* Another key holds other values; opening the first again finds them. */
    EXPECT_INT(&r, 0, lib->OpenRegKey(1, "Software\\Vel Systems\\Other"));
    EXPECT_INT(&r, 0, lib->GetStrKeyValue("Greeting", buffer, 63));
    EXPECT_STR(&r, "", buffer);
    EXPECT_INT(&r, 0, lib->OpenRegKey(1, "software\\vel systems\\voicehub"));
    EXPECT_INT(&r, 0, lib->GetStrKeyValue("Greeting", buffer, 63));
    EXPECT_STR(&r, "Hello", buffer);
    return r.failures;
}

int vhl_lines_before_list_cases(const VoiceHubLib* lib, char* text, size_t size) {
    Report r = start(text, size);
    int32_t channel = 99, count = 99;
    EXPECT_INT(&r, 1, lib->GetTAPIChannel("Line 1", &channel));
    EXPECT_INT(&r, 0, channel);
    EXPECT_INT(&r, 1, lib->GetTotalTAPIChannels(&count));
    EXPECT_INT(&r, 0, count);
    return r.failures;
}

/* ---- wave files */

static void put16(unsigned char* p, unsigned v) {
    p[0] = (unsigned char)(v & 0xFF);
    p[1] = (unsigned char)((v >> 8) & 0xFF);
}
static void put32(unsigned char* p, unsigned long v) {
    put16(p, (unsigned)(v & 0xFFFF));
    put16(p + 2, (unsigned)((v >> 16) & 0xFFFF));
}
static unsigned long get32(const unsigned char* p) {
    return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 |
           (unsigned long)p[3] << 24;
}

static unsigned char sample(size_t i) {
    return (unsigned char)((i * 7 + i / 251) & 0xFF);
}

/* A PCM file: `formatSize` bytes of "fmt " (16, 18 or more; extra bytes 0xEE after cbSize),
 * `dataSize` bytes of samples. Returns 0 on success. */
static void makeFormat(unsigned char* fmt, unsigned formatSize, unsigned channels, unsigned long rate,
                       unsigned bits) {
    memset(fmt, 0xEE, 64);
    const unsigned block = channels * bits / 8;
    put16(fmt, 1);
    put16(fmt + 2, channels);
    put32(fmt + 4, rate);
    put32(fmt + 8, rate * block);
    put16(fmt + 12, block);
    put16(fmt + 14, bits);
    if (formatSize >= 18)
        put16(fmt + 16, formatSize - 18);
}

static int makeWave(const char* path, unsigned formatSize, unsigned channels, unsigned long rate,
                    unsigned bits, size_t dataSize) {
    unsigned char fmt[64];
    makeFormat(fmt, formatSize, channels, rate, bits);
    FILE* f = fopen(path, "wb");
    if (!f)
        return -1;
    unsigned char head[12], chunk[8];
    memcpy(head, "RIFF", 4);
    put32(head + 4, 4 + 8 + formatSize + 8 + dataSize + (dataSize & 1));
    memcpy(head + 8, "WAVE", 4);
    fwrite(head, 1, 12, f);
    memcpy(chunk, "fmt ", 4);
    put32(chunk + 4, formatSize);
    fwrite(chunk, 1, 8, f);
    fwrite(fmt, 1, formatSize, f);
    memcpy(chunk, "data", 4);
    put32(chunk + 4, dataSize);
    fwrite(chunk, 1, 8, f);
    for (size_t i = 0; i < dataSize; ++i)
        fputc(sample(i), f);
    if (dataSize & 1)
        fputc(0, f);
    return fclose(f) == 0 ? 0 : -1;
}

static unsigned char* readAll(const char* path, size_t* size) {
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    unsigned char* bytes = NULL;
    size_t used = 0, capacity = 0;
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (used == capacity) {
            capacity = capacity ? capacity * 2 : 4096;
            bytes = realloc(bytes, capacity);
        }
        bytes[used++] = (unsigned char)c;
    }
    fclose(f);
    *size = used;
    return bytes ? bytes : malloc(1);
}

typedef struct Source {
    unsigned formatSize, channels, bits;
    unsigned long rate;
} Source;

/* Checks the layout of a written file byte for byte: the head, the format of `source` and, as
 * data, the source's samples [0, keepA) followed by [skipTo, skipTo + n - keepA). */
static void checkTrimmed(Report* r, const char* what, const char* path, const Source* source, size_t n,
                         size_t keepA, size_t skipTo) {
    const unsigned sourceFormatSize = source->formatSize;
    unsigned char expectedFormat[64];
    makeFormat(expectedFormat, source->formatSize, source->channels, source->rate, source->bits);
    size_t size = 0;
    unsigned char* bytes = readAll(path, &size);
    if (!bytes) {
        fail(r, "%s: no file written", what);
        return;
    }
    const size_t fmtSize = sourceFormatSize < 18 ? 18 : sourceFormatSize;
    const size_t fmtPad = fmtSize & 1;
    const size_t expectedSize = 12 + 8 + fmtSize + fmtPad + 8 + n + (n & 1);
    if (size != expectedSize) {
        fail(r, "%s: %zu bytes, expected %zu", what, size, expectedSize);
        free(bytes);
        return;
    }
    if (memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVEfmt ", 8) != 0)
        fail(r, "%s: not a RIFF WAVE head", what);
    if (get32(bytes + 4) != 4 + 8 + fmtSize + fmtPad + 8 + n)
        fail(r, "%s: RIFF size %lu", what, get32(bytes + 4));
    if (get32(bytes + 16) != fmtSize)
        fail(r, "%s: fmt size %lu", what, get32(bytes + 16));
    const unsigned char* fmt = bytes + 20;
    if (memcmp(fmt, expectedFormat, sourceFormatSize < fmtSize ? sourceFormatSize : fmtSize) != 0)
        fail(r, "%s: the format differs from the source's", what);
    if (sourceFormatSize < 18 && (fmt[16] != 0 || fmt[17] != 0))
        fail(r, "%s: the format's last two bytes are not zero", what);
    const unsigned char* data = fmt + fmtSize + fmtPad;
    if (memcmp(data, "data", 4) != 0 || get32(data + 4) != n)
        fail(r, "%s: data chunk head wrong (size %lu, expected %zu)", what, get32(data + 4), n);
    data += 8;
    for (size_t i = 0; i < n; ++i) {
        const size_t from = i < keepA ? i : skipTo + (i - keepA);
        if (data[i] != sample(from)) {
            fail(r, "%s: data byte %zu is %u, expected source byte %zu", what, i, data[i], from);
            break;
        }
    }
    if ((n & 1) && data[n] != 0)
        fail(r, "%s: pad byte not zero", what);
    free(bytes);
}

static int fileExists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

int vhl_trim_cases(const VoiceHubLib* lib, const char* folder, char* text, size_t size) {
    Report r = start(text, size);
    char src[1024], dst[1024], odd[1024], wide[1024], half[1024], ext[1024];
    snprintf(src, sizeof src, "%s/second.wav", folder);
    snprintf(dst, sizeof dst, "%s/cut.wav", folder);
    snprintf(odd, sizeof odd, "%s/odd.wav", folder);
    snprintf(wide, sizeof wide, "%s/wide.wav", folder);
    snprintf(half, sizeof half, "%s/half.wav", folder);
    snprintf(ext, sizeof ext, "%s/ext.wav", folder);
    const Source second = {16, 1, 8, 8000}, halfRate = {18, 1, 8, 500}, sixteen = {18, 1, 16, 11025},
                 extended = {20, 1, 8, 8000};
    /* One second at 8,000 bytes per second with a 16-byte format. */
    if (makeWave(src, 16, 1, 8000, 8, 8000) != 0) {
        fail(&r, "cannot write %s", src);
        return r.failures;
    }

    /* The three cut modes. */
    EXPECT_INT(&r, 0, lib->TrimVoiceFile(src, -1, 250, dst));
    checkTrimmed(&r, "end cut", dst, &second, 6000, 6000, 0);
    EXPECT_INT(&r, 0, lib->TrimVoiceFile(src, 0, 250, dst));
    checkTrimmed(&r, "beginning cut", dst, &second, 6000, 0, 2000);
    EXPECT_INT(&r, 0, lib->TrimVoiceFile(src, 500, 250, dst));
    checkTrimmed(&r, "middle cut", dst, &second, 6000, 4000, 6000);
    /* A cut that ends exactly at the end of the data. */
    EXPECT_INT(&r, 0, lib->TrimVoiceFile(src, 750, 250, dst));
    checkTrimmed(&r, "cut to the end", dst, &second, 6000, 6000, 0);
    EXPECT_INT(&r, 0, lib->TrimVoiceFile(src, -1, 0, dst));
    checkTrimmed(&r, "nothing cut", dst, &second, 8000, 8000, 0);

    /* Failures leave the target as it was: the cut is the whole data or more, it reaches past the
     * data, or the times are negative. */
    EXPECT_INT(&r, 0, lib->TrimVoiceFile(src, -1, 250, dst));
    const int32_t bad[][2] = {{-1, 1000}, {0, 1000}, {500, 1000}, {-1, 1500}, {800, 250},
                              {1001, 0},  {-2, 100}, {0, -5},     {100, -1}};
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
        EXPECT_INT(&r, -1, lib->TrimVoiceFile(src, bad[i][0], bad[i][1], dst));
        char what[64];
        snprintf(what, sizeof what, "after refused cut %d/%d", bad[i][0], bad[i][1]);
        checkTrimmed(&r, what, dst, &second, 6000, 6000, 0);
    }
    EXPECT_INT(&r, -1, lib->TrimVoiceFile(src, 900, 250, odd));
    if (fileExists(odd))
        fail(&r, "a refused cut left %s", odd);
    EXPECT_INT(&r, -1, lib->TrimVoiceFile(odd, -1, 10, dst));    /* no source */
    EXPECT_INT(&r, -1, lib->TrimVoiceFile(dst, -1, 10, folder)); /* target is a folder */
    EXPECT_INT(&r, -1, lib->TrimVoiceFile("", -1, 10, dst));

    /* Halves round to even: at 500 bytes per second 1 ms is 0.5 bytes. An odd count gets its pad. */
    if (makeWave(half, 18, 1, 500, 8, 501) != 0)
        fail(&r, "cannot write %s", half);
    const int32_t halves[][2] = {{1, 501}, {3, 499}, {5, 499}, {7, 497}, {2, 500}};
    for (size_t i = 0; i < sizeof halves / sizeof halves[0]; ++i) {
        char what[64];
        snprintf(what, sizeof what, "%d ms at 500 bytes/s", halves[i][0]);
        EXPECT_INT(&r, 0, lib->TrimVoiceFile(half, -1, halves[i][0], dst));
        checkTrimmed(&r, what, dst, &halfRate, (size_t)halves[i][1], (size_t)halves[i][1], 0);
    }

    /* 16-bit samples are cut in whole samples: 13 ms at 22,050 bytes per second are 286.65
     * bytes, 143 samples. */
    if (makeWave(wide, 18, 1, 11025, 16, 22050) != 0)
        fail(&r, "cannot write %s", wide);
    EXPECT_INT(&r, 0, lib->TrimVoiceFile(wide, 13, 13, dst));
    checkTrimmed(&r, "16-bit cut", dst, &sixteen, 22050 - 286, 286, 572);

    /* A format with an extension keeps it. */
    if (makeWave(ext, 20, 1, 8000, 8, 800) != 0)
        fail(&r, "cannot write %s", ext);
    EXPECT_INT(&r, 0, lib->TrimVoiceFile(ext, 0, 50, dst));
    checkTrimmed(&r, "extended format", dst, &extended, 400, 0, 400);

    /* In place: the source is the target. */
    EXPECT_INT(&r, 0, lib->TrimVoiceFile(src, -1, 500, src));
    checkTrimmed(&r, "in place", src, &second, 4000, 4000, 0);
    return r.failures;
}
