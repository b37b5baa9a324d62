/*
 * Supplies the bytes that input devices record: silence, a sine tone, or fixed samples given
 * directly or loaded from a file. Each source fills the whole buffer it is given and pads with the
 * format's silence what it cannot supply. Tone and sample sources keep their position between
 * reads, under their own mutex, so consecutive buffers continue one signal.
 */
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/wave.h"

namespace platform {

namespace {

uint8_t silenceByte(const WaveFormat& f) {
    switch (f.formatTag) {
    case kWaveFormatPcm:
        // 8-bit PCM is unsigned with its middle at 0x80; the wider widths are signed and rest at
        // zero.
        return f.bitsPerSample == 8 ? 0x80 : 0x00;
    case 6:
        return 0xD5; // A-law
    case 7:
        return 0xFF; // mu-law
    default:
        return 0x00;
    }
}

void fillSilence(uint8_t* out, size_t size, const WaveFormat& f) {
    std::memset(out, silenceByte(f), size);
}

class SilenceSource : public WaveSource {
public:
    void read(uint8_t* out, size_t size, const WaveFormat& format) override {
        fillSilence(out, size, format);
    }
};

class ToneSource : public WaveSource {
public:
    ToneSource(double hz, double amplitude) : hz_(hz), amplitude_(std::clamp(amplitude, 0.0, 1.0)) {}
    void read(uint8_t* out, size_t size, const WaveFormat& f) override {
        // Other widths and tags get silence, since samples are written here only as 8- or 16-bit
        // PCM.
        const bool pcm = f.formatTag == kWaveFormatPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16);
        if (!pcm || f.channels == 0 || f.samplesPerSec == 0) {
            fillSilence(out, size, f);
            return;
        }
        std::lock_guard g(mutex_);
        const size_t width = f.bitsPerSample / 8;
        const size_t frame = width * f.channels;
        const double step = 2 * M_PI * hz_ / f.samplesPerSec;
        size_t pos = 0;
        for (; pos + frame <= size; pos += frame) {
            const double v = amplitude_ * std::sin(phase_);
            // The phase lives on between reads, so buffers join without a jump. Wrapping it keeps
            // it small and the sine exact over long runs.
            phase_ = std::fmod(phase_ + step, 2 * M_PI);
            for (size_t c = 0; c < f.channels; ++c) {
                uint8_t* p = out + pos + c * width;
                if (width == 1) {
                    // Centred on 128, so full amplitude spans 1 to 255.
                    p[0] = static_cast<uint8_t>(std::lround(128 + 127 * v));
                } else {
                    const auto s = static_cast<int16_t>(std::lround(32767 * v));
                    // Low byte first: -32767 is 0x8001 and is stored as 01 80.
                    p[0] = static_cast<uint8_t>(s & 0xFF);
                    p[1] = static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF);
                }
            }
        }
        // A tail shorter than one frame cannot hold a sample for every channel.
        fillSilence(out + pos, size - pos, f);
    }

private:
    std::mutex mutex_;
    double hz_, amplitude_;
    double phase_ = 0;
};

class BytesSource : public WaveSource {
public:
    BytesSource(std::string samples, bool loop) : samples_(std::move(samples)), loop_(loop) {}
    void read(uint8_t* out, size_t size, const WaveFormat& f) override {
        std::lock_guard g(mutex_);
        size_t done = 0;
        // The test for empty samples also keeps a looping source from spinning for ever. With 3
        // looping bytes "abc" and a size of 8 the result is "abcabcab", and the next read starts
        // at pos_ 2.
        while (done < size && !samples_.empty()) {
            if (pos_ >= samples_.size()) {
                if (!loop_)
                    break;
                pos_ = 0;
            }
            const size_t n = std::min(size - done, samples_.size() - pos_);
            std::memcpy(out + done, samples_.data() + pos_, n);
            done += n;
            pos_ += n;
        }
        fillSilence(out + done, size - done, f);
    }

private:
    std::mutex mutex_;
    std::string samples_;
    bool loop_;
    size_t pos_ = 0;
};

} // namespace

std::shared_ptr<WaveSource> makeSilenceSource() {
    return std::make_shared<SilenceSource>();
}

std::shared_ptr<WaveSource> makeToneSource(double hz, double amplitude) {
    return std::make_shared<ToneSource>(hz, amplitude);
}

std::shared_ptr<WaveSource> makeBytesSource(std::string samples, bool loop) {
    return std::make_shared<BytesSource>(std::move(samples), loop);
}

std::shared_ptr<WaveSource> makeFileSource(const std::filesystem::path& file, RiffResult* error) {
    WaveFile wf;
    RiffResult r = readWaveFile(file, wf);
    // Set on success too, so an old error does not linger.
    if (error)
        *error = r;
    if (!r.ok())
        return nullptr;
    // Only the sample bytes are passed on, not the file's format: they are recorded unconverted,
    // whatever format the device was opened with.
    return makeBytesSource(std::move(wf.data));
}

} // namespace platform
