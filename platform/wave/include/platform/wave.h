// Simulated wave-in and wave-out devices, numbered per direction, with the life cycle of the
// multimedia wave functions: open (with a format check, or a query only), prepare a header,
// write (out) or add (in) buffers, start (in), reset, unprepare, close. Finished buffers come
// back through the open's callback on the device thread (OutDone / InData), in order, as do the
// open and close notices.
//
// Audio keeps real pace by platform::clock(): a buffer of N bytes plays (or fills) in
// N x 1000 / avgBytesPerSec milliseconds after the previous one, so under a ManualClock a test
// advances a minute and gets a minute of completions. Played bytes go to the device's capture
// (a reset keeps the part played so far); recorded bytes come from the device's source (silence
// unless a test or the line simulator sets one).
//
// Devices are created and bound to telephone lines by number (addDevice, bindLine) by whoever
// plays the machine: the line simulator or a test.
//
// Thread safe throughout. Callbacks run on the device thread with no lock held, so they may
// call back into WaveDevices; close() called elsewhere waits until the close notice was
// delivered, so after it returns no callback of that open runs. The device thread reads
// platform::clock() only while a buffer plays or fills: once every open was reset and closed, a
// test may uninstall and destroy its clock although the machine's devices live on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/riff.h"

namespace platform {

enum class WaveDirection { In, Out };

enum class WaveResult : uint32_t {
    Ok = 0,
    Error,         // unspecified failure
    BadDeviceId,   // no device with that number
    Allocated,     // the device is open already
    InvalidHandle, // no open with that handle (or the wrong direction)
    InvalidParam,  // a header without data
    NotSupported,  // the operation does not apply to this direction
    BadFormat,     // the device does not take this format
    StillPlaying,  // buffers are still queued (close, unprepare, write of a queued header)
    Unprepared,    // the header was not prepared
};
const char* waveResultText(WaveResult r);

enum class WaveMessage { OutOpen, OutClose, OutDone, InOpen, InClose, InData };
const char* waveMessageName(WaveMessage m);

using WaveHandle = uint32_t;

// A buffer handed to a device. The caller owns the header and its data; while the header is
// queued (kInQueue) the device owns both, and the caller reads them again after the header came
// back (its OutDone / InData callback) or after reset().
struct WaveHeader {
    static constexpr uint32_t kDone = 0x01;
    static constexpr uint32_t kPrepared = 0x02;
    static constexpr uint32_t kInQueue = 0x10;

    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t bytesRecorded = 0; // in: bytes filled
    uintptr_t user = 0;         // the caller's, untouched
    uint32_t flags = 0;
    uint32_t loops = 0; // kept, not interpreted
};

struct WaveDeviceCaps {
    uint16_t manufacturerId = 1;
    uint16_t productId = 1;
    uint32_t driverVersion = 0x0100;
    std::string productName;                             // at most 31 characters are reported
    uint32_t formats = 0;                                // informative format bits
    uint16_t channels = 1;                               // most channels an open may ask for
    uint32_t support = 0;                                // out devices: informative support bits
    std::vector<uint16_t> formatTags = {kWaveFormatPcm}; // tags an open accepts
};

// `header` is null for the open and close notices.
using WaveCallback = std::function<void(WaveHandle handle, WaveMessage message, WaveHeader* header)>;

// What a wave-out device played. Thread safe.
class WaveCapture {
public:
    std::string bytes() const;
    size_t size() const;
    // Format of the latest open of the device (nullopt before the first).
    std::optional<WaveFormat> format() const;
    // Number of opens (plays) so far.
    uint32_t opens() const;
    void clear();
    // Real-time bounded wait until at least `n` bytes were played.
    bool waitForSize(size_t n, uint64_t timeoutRealMs) const;

private:
    friend class WaveDevices;
    void begin(const WaveFormat& f);
    void append(const uint8_t* p, size_t n);

    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::string bytes_;
    std::optional<WaveFormat> format_;
    uint32_t opens_ = 0;
};

// What a wave-in device hears. read() runs on the device thread.
class WaveSource {
public:
    virtual ~WaveSource() = default;
    // Fills `size` bytes of samples in `format`.
    virtual void read(uint8_t* out, size_t size, const WaveFormat& format) = 0;
};

// Silence in the format's encoding (PCM 8-bit 0x80, PCM 16-bit 0, mu-law 0xFF, A-law 0xD5).
std::shared_ptr<WaveSource> makeSilenceSource();
// A sine tone of `hz` at `amplitude` (0..1 of full scale) for 8- and 16-bit PCM; silence for
// other formats. The phase runs on from one read to the next.
std::shared_ptr<WaveSource> makeToneSource(double hz, double amplitude = 0.5);
// The given bytes, then silence (or the bytes again when `loop`).
std::shared_ptr<WaveSource> makeBytesSource(std::string samples, bool loop = false);
// The samples of a wave file, then silence; nullptr with `error` set when the file cannot be read.
std::shared_ptr<WaveSource> makeFileSource(const std::filesystem::path& file, RiffResult* error = nullptr);

class WaveDevices {
public:
    WaveDevices();
    // Drops every open without notices and ends the device thread.
    ~WaveDevices();
    WaveDevices(const WaveDevices&) = delete;
    WaveDevices& operator=(const WaveDevices&) = delete;

    // The machine's devices (one per process).
    static WaveDevices& system();

    // --- the machine: devices, line bindings, captures and sources ---
    // Adds the device, or replaces the caps of one that is not open. False when it is open.
    bool addDevice(WaveDirection dir, uint32_t id, WaveDeviceCaps caps = {});
    // False when missing or open.
    bool removeDevice(WaveDirection dir, uint32_t id);
    // Binds a device to a telephone line (one line per device; a line may have one device per
    // direction). False for an unknown device.
    bool bindLine(WaveDirection dir, uint32_t id, uint32_t line);
    std::optional<uint32_t> deviceForLine(WaveDirection dir, uint32_t line) const;
    std::optional<uint32_t> lineOfDevice(WaveDirection dir, uint32_t id) const;
    // The out device's capture; nullptr for an unknown device.
    std::shared_ptr<WaveCapture> capture(uint32_t outId) const;
    // The in device's source (nullptr restores silence). False for an unknown device.
    bool setSource(uint32_t inId, std::shared_ptr<WaveSource> source);

    // --- the wave functions ---
    // Devices are expected to be numbered 0 .. count-1.
    uint32_t deviceCount(WaveDirection dir) const;
    WaveResult caps(WaveDirection dir, uint32_t id, WaveDeviceCaps& out) const;
    // Whether the device would accept `format` (the query-only open); opens nothing.
    WaveResult query(WaveDirection dir, uint32_t id, const WaveFormat& format) const;
    // Opens the device; `handle` is set on Ok. The open notice follows on the device thread.
    WaveResult open(WaveDirection dir, uint32_t id, const WaveFormat& format, WaveCallback callback,
                    WaveHandle& handle);
    WaveResult prepareHeader(WaveHandle h, WaveHeader& header);
    WaveResult unprepareHeader(WaveHandle h, WaveHeader& header);
    // Out: queues the buffer for playing; play starts at once.
    WaveResult write(WaveHandle h, WaveHeader& header);
    // In: queues an empty buffer for recording.
    WaveResult addBuffer(WaveHandle h, WaveHeader& header);
    // In: starts recording into the queued buffers.
    WaveResult start(WaveHandle h);
    // Stops at once and hands every queued buffer back (marked done; an out buffer's played part
    // stays in the capture, an in buffer keeps the bytes recorded so far). Recording stops.
    WaveResult reset(WaveHandle h);
    // StillPlaying while buffers are queued.
    WaveResult close(WaveHandle h);

    bool isDeviceThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    struct Device {
        WaveDeviceCaps caps;
        std::optional<uint32_t> line;
        std::shared_ptr<WaveCapture> capture;
        std::shared_ptr<WaveSource> source;
        WaveHandle openHandle = 0;
    };
    struct Open {
        WaveDirection dir;
        uint32_t deviceId;
        WaveFormat format;
        std::shared_ptr<WaveCallback> callback;
        std::deque<WaveHeader*> queue;
        bool started = false;     // in: recording
        uint64_t streamStart = 0; // tick at which the current run of buffers began
        uint64_t streamBytes = 0; // bytes of that run already finished
    };
    struct Event {
        uint64_t seq;
        WaveHandle handle;
        WaveMessage message;
        WaveHeader* header;
        std::shared_ptr<WaveCallback> callback;
    };

    using Lock = std::unique_lock<std::mutex>;
    std::map<uint32_t, Device>& devices(WaveDirection dir) { return dir == WaveDirection::In ? in_ : out_; }
    const std::map<uint32_t, Device>& devices(WaveDirection dir) const {
        return dir == WaveDirection::In ? in_ : out_;
    }
    Device* findDevice(WaveDirection dir, uint32_t id);
    const Device* findDevice(WaveDirection dir, uint32_t id) const;
    static WaveResult checkFormat(const WaveDeviceCaps& caps, const WaveFormat& f);
    Open* findOpen(WaveHandle h);
    // Tick at which `bytes` bytes of the open's current run have played (or been filled).
    uint64_t dueTick(const Open& o, uint64_t bytes) const;
    void emit(WaveHandle h, Open& o, WaveMessage m, WaveHeader* header);
    void finishHead(WaveHandle h, Open& o, uint32_t bytes);
    // Completes what is due; returns the next due tick (UINT64_MAX for none).
    uint64_t advance(uint64_t now);
    // Whether an open has a buffer playing or filling (the only time the thread reads the clock).
    bool anyRunning() const;
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // work for the device thread
    std::condition_variable delivered_; // an event was delivered
    std::map<uint32_t, Device> in_, out_;
    std::map<WaveHandle, Open> opens_;
    std::deque<Event> events_;
    uint64_t nextSeq_ = 1;
    uint64_t deliveredSeq_ = 0;
    WaveHandle nextHandle_ = 0x1000;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace platform
