/*
 * Plays and records on simulated wave devices whose pace comes from clock(). open creates a
 * stream, and write and addBuffer queue the caller's headers on it. advance works out from the
 * byte rate which buffers are over, finishHead moves their bytes to a WaveCapture or from a
 * WaveSource, and emit queues a message. One thread, in run, wakes for the next due buffer and
 * delivers the messages with mutex_ released, so callbacks may call back in. mutex_ guards
 * devices, streams and events; a capture has its own lock, taken inside it.
 */
#include "platform/wave.h"

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/thread.h"

namespace platform {

namespace {
// Returned by advance when no queued buffer has a due tick; run then sleeps until it is notified.
constexpr uint64_t kNever = UINT64_MAX;
// Upper bound, in real milliseconds, on how long close waits for its message to be delivered.
constexpr uint64_t kCloseWaitMs = 10'000;
} // namespace

const char* waveResultText(WaveResult r) {
    switch (r) {
    case WaveResult::Ok:
        return "no error";
    case WaveResult::Error:
        return "unspecified error";
    case WaveResult::BadDeviceId:
        return "no device with that number";
    case WaveResult::Allocated:
        return "device already open";
    case WaveResult::InvalidHandle:
        return "invalid device handle";
    case WaveResult::InvalidParam:
        return "invalid parameter";
    case WaveResult::NotSupported:
        return "function not supported";
    case WaveResult::BadFormat:
        return "format not supported by the device";
    case WaveResult::StillPlaying:
        return "buffers are still queued";
    case WaveResult::Unprepared:
        return "header not prepared";
    }
    return "unknown error";
}

const char* waveMessageName(WaveMessage m) {
    switch (m) {
    case WaveMessage::OutOpen:
        return "WOM_OPEN";
    case WaveMessage::OutClose:
        return "WOM_CLOSE";
    case WaveMessage::OutDone:
        return "WOM_DONE";
    case WaveMessage::InOpen:
        return "WIM_OPEN";
    case WaveMessage::InClose:
        return "WIM_CLOSE";
    case WaveMessage::InData:
        return "WIM_DATA";
    }
    return "?";
}

// --- capture ---

std::string WaveCapture::bytes() const {
    // Returns a copy made under the lock, so the caller can inspect it while the device thread
    // goes on appending.
    std::lock_guard g(mutex_);
    return bytes_;
}

size_t WaveCapture::size() const {
    std::lock_guard g(mutex_);
    return bytes_.size();
}

std::optional<WaveFormat> WaveCapture::format() const {
    std::lock_guard g(mutex_);
    return format_;
}

uint32_t WaveCapture::opens() const {
    std::lock_guard g(mutex_);
    return opens_;
}

void WaveCapture::clear() {
    std::lock_guard g(mutex_);
    bytes_.clear();
    format_.reset();
    opens_ = 0;
}

// Waits in real time, whatever clock() says. True as soon as n bytes are there, at once for n = 0;
// false if the time runs out first.
bool WaveCapture::waitForSize(size_t n, uint64_t timeoutRealMs) const {
    std::unique_lock lk(mutex_);
    return grown_.wait_for(lk, std::chrono::milliseconds(timeoutRealMs), [&] { return bytes_.size() >= n; });
}

// Replaces the format but keeps the bytes: the output of successive opens adds up until clear.
void WaveCapture::begin(const WaveFormat& f) {
    std::lock_guard g(mutex_);
    format_ = f;
    ++opens_;
}

void WaveCapture::append(const uint8_t* p, size_t n) {
    {
        std::lock_guard g(mutex_);
        bytes_.append(reinterpret_cast<const char*>(p), n);
    }
    // Notified after the lock is released, so a woken waiter need not block on it straight away.
    grown_.notify_all();
}

// --- devices ---

WaveDevices::WaveDevices() {
    // Started in the body, when all members are already constructed, because run uses them at
    // once.
    thread_ = std::thread([this] {
        setCurrentThreadName("wave devices");
        run();
    });
}

WaveDevices::~WaveDevices() {
    {
        std::lock_guard g(mutex_);
        // Set under the lock so that the thread cannot miss it between testing the flag and going
        // to sleep. A batch it has already taken is still delivered; events left in events_ are
        // dropped.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

WaveDevices& WaveDevices::system() {
    // Created, thread included, on the first call.
    static WaveDevices devices;
    return devices;
}

// The caller holds mutex_, and the pointer is good only while the device stays in the map.
WaveDevices::Device* WaveDevices::findDevice(WaveDirection dir, uint32_t id) {
    auto& m = devices(dir);
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
}

const WaveDevices::Device* WaveDevices::findDevice(WaveDirection dir, uint32_t id) const {
    const auto& m = devices(dir);
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
}

bool WaveDevices::addDevice(WaveDirection dir, uint32_t id, WaveDeviceCaps caps) {
    std::lock_guard g(mutex_);
    // An unknown id gets a new entry here. A known one that is not open gets new caps but keeps
    // its line, source and capture, so a capture a caller already holds stays connected.
    Device& d = devices(dir)[id];
    if (d.openHandle)
        return false;
    d.caps = std::move(caps);
    if (dir == WaveDirection::Out && !d.capture)
        d.capture = std::make_shared<WaveCapture>();
    return true;
}

bool WaveDevices::removeDevice(WaveDirection dir, uint32_t id) {
    std::lock_guard g(mutex_);
    auto& m = devices(dir);
    auto it = m.find(id);
    if (it == m.end() || it->second.openHandle)
        return false;
    m.erase(it);
    return true;
}

bool WaveDevices::bindLine(WaveDirection dir, uint32_t id, uint32_t line) {
    std::lock_guard g(mutex_);
    Device* d = findDevice(dir, id);
    if (!d)
        return false;
    for (auto& [otherId, other] : devices(dir))
        if (other.line == line)
            other.line.reset();
    d->line = line;
    return true;
}

std::optional<uint32_t> WaveDevices::deviceForLine(WaveDirection dir, uint32_t line) const {
    std::lock_guard g(mutex_);
    for (const auto& [id, d] : devices(dir))
        if (d.line == line)
            return id;
    return std::nullopt;
}

std::optional<uint32_t> WaveDevices::lineOfDevice(WaveDirection dir, uint32_t id) const {
    std::lock_guard g(mutex_);
    const Device* d = findDevice(dir, id);
    // Empty both for an unknown device and for one without a line.
    return d ? d->line : std::nullopt;
}

std::shared_ptr<WaveCapture> WaveDevices::capture(uint32_t outId) const {
    std::lock_guard g(mutex_);
    const Device* d = findDevice(WaveDirection::Out, outId);
    return d ? d->capture : nullptr;
}

bool WaveDevices::setSource(uint32_t inId, std::shared_ptr<WaveSource> source) {
    std::lock_guard g(mutex_);
    Device* d = findDevice(WaveDirection::In, inId);
    if (!d)
        return false;
    // May change while the device is open; the next buffer that finishes reads from the new
    // source. A null source is heard as silence.
    d->source = std::move(source);
    return true;
}

uint32_t WaveDevices::deviceCount(WaveDirection dir) const {
    std::lock_guard g(mutex_);
    return static_cast<uint32_t>(devices(dir).size());
}

WaveResult WaveDevices::caps(WaveDirection dir, uint32_t id, WaveDeviceCaps& out) const {
    std::lock_guard g(mutex_);
    const Device* d = findDevice(dir, id);
    if (!d)
        return WaveResult::BadDeviceId;
    out = d->caps;
    // Only the caller's copy is cut; the device keeps its full name.
    if (out.productName.size() > 31)
        out.productName.resize(31);
    return WaveResult::Ok;
}

WaveResult WaveDevices::checkFormat(const WaveDeviceCaps& caps, const WaveFormat& f) {
    if (std::find(caps.formatTags.begin(), caps.formatTags.end(), f.formatTag) == caps.formatTags.end())
        return WaveResult::BadFormat;
    // The zero tests also protect later arithmetic: dueTick divides by avgBytesPerSec, and reset
    // takes a remainder by blockAlign.
    if (f.channels == 0 || f.channels > caps.channels || f.samplesPerSec == 0 || f.avgBytesPerSec == 0 ||
        f.blockAlign == 0)
        return WaveResult::BadFormat;
    // For PCM the derived fields must match exactly: 16-bit stereo at 44100 needs blockAlign 4 and
    // 176400 bytes per second. The product is 64-bit, so an overflowing rate cannot match by
    // chance. Other tags pass with the general tests alone.
    if (f.formatTag == kWaveFormatPcm) {
        const uint16_t b = f.bitsPerSample;
        if ((b != 8 && b != 16 && b != 24 && b != 32) || f.blockAlign != f.channels * b / 8 ||
            uint64_t(f.avgBytesPerSec) != uint64_t(f.samplesPerSec) * f.blockAlign)
            return WaveResult::BadFormat;
    }
    return WaveResult::Ok;
}

// Applies the same format test as open but does not care whether the device is in use.
WaveResult WaveDevices::query(WaveDirection dir, uint32_t id, const WaveFormat& format) const {
    std::lock_guard g(mutex_);
    const Device* d = findDevice(dir, id);
    if (!d)
        return WaveResult::BadDeviceId;
    return checkFormat(d->caps, format);
}

WaveResult WaveDevices::open(WaveDirection dir, uint32_t id, const WaveFormat& format, WaveCallback callback,
                             WaveHandle& handle) {
    std::lock_guard g(mutex_);
    Device* d = findDevice(dir, id);
    if (!d)
        return WaveResult::BadDeviceId;
    if (WaveResult r = checkFormat(d->caps, format); r != WaveResult::Ok)
        return r;
    if (d->openHandle)
        return WaveResult::Allocated;
    if (!callback)
        return WaveResult::InvalidParam;
    // Zero marks a device as not open, so it is never handed out. Handles still in use are skipped
    // in case the counter has wrapped.
    do {
        handle = nextHandle_++;
    } while (handle == 0 || opens_.count(handle));
    Open& o = opens_[handle];
    o.dir = dir;
    o.deviceId = id;
    o.format = format;
    // Shared with each queued event, so the callback outlives the Open: close erases the entry
    // before its last message is delivered.
    o.callback = std::make_shared<WaveCallback>(std::move(callback));
    d->openHandle = handle;
    if (d->capture)
        d->capture->begin(format);
    // Only queued here; the callback runs later on the device thread, when the lock is free and
    // `handle` is already set.
    emit(handle, o, dir == WaveDirection::Out ? WaveMessage::OutOpen : WaveMessage::InOpen, nullptr);
    return WaveResult::Ok;
}

WaveDevices::Open* WaveDevices::findOpen(WaveHandle h) {
    auto it = opens_.find(h);
    return it == opens_.end() ? nullptr : &it->second;
}

WaveResult WaveDevices::prepareHeader(WaveHandle h, WaveHeader& header) {
    std::lock_guard g(mutex_);
    if (!findOpen(h))
        return WaveResult::InvalidHandle;
    // A null buffer is accepted only with length zero.
    if (!header.data && header.bufferLength)
        return WaveResult::InvalidParam;
    header.flags |= WaveHeader::kPrepared;
    return WaveResult::Ok;
}

WaveResult WaveDevices::unprepareHeader(WaveHandle h, WaveHeader& header) {
    std::lock_guard g(mutex_);
    if (!findOpen(h))
        return WaveResult::InvalidHandle;
    // A queued header is still referenced by the stream, so it must come back with its done
    // message, or through reset, first.
    if (header.flags & WaveHeader::kInQueue)
        return WaveResult::StillPlaying;
    header.flags &= ~WaveHeader::kPrepared;
    return WaveResult::Ok;
}

WaveResult WaveDevices::write(WaveHandle h, WaveHeader& header) {
    std::lock_guard g(mutex_);
    Open* o = findOpen(h);
    if (!o || o->dir != WaveDirection::Out)
        return WaveResult::InvalidHandle;
    if (!(header.flags & WaveHeader::kPrepared))
        return WaveResult::Unprepared;
    if (header.flags & WaveHeader::kInQueue)
        return WaveResult::StillPlaying;
    advance(clock().tickMs()); // what is over by now ends before this buffer joins the queue
    header.flags = (header.flags & ~WaveHeader::kDone) | WaveHeader::kInQueue;
    // An empty queue means playback had stopped, so timing restarts now and the gap is not counted
    // as played. Otherwise the buffer follows the one before without a break.
    if (o->queue.empty()) {
        o->streamStart = clock().tickMs();
        o->streamBytes = 0;
    }
    // Only the pointer is queued: header and data must stay valid until the buffer is marked done.
    o->queue.push_back(&header);
    wake_.notify_all();
    return WaveResult::Ok;
}

WaveResult WaveDevices::addBuffer(WaveHandle h, WaveHeader& header) {
    std::lock_guard g(mutex_);
    Open* o = findOpen(h);
    if (!o || o->dir != WaveDirection::In)
        return WaveResult::InvalidHandle;
    if (!(header.flags & WaveHeader::kPrepared))
        return WaveResult::Unprepared;
    if (header.flags & WaveHeader::kInQueue)
        return WaveResult::StillPlaying;
    // Finishes what is due first, so that the empty-queue test below sees the true state.
    advance(clock().tickMs());
    header.flags = (header.flags & ~WaveHeader::kDone) | WaveHeader::kInQueue;
    header.bytesRecorded = 0;
    if (o->queue.empty() && o->started) {
        // What was heard while no buffer was queued is lost, as on a real device.
        o->streamStart = clock().tickMs();
        o->streamBytes = 0;
    }
    o->queue.push_back(&header);
    wake_.notify_all();
    return WaveResult::Ok;
}

WaveResult WaveDevices::start(WaveHandle h) {
    std::lock_guard g(mutex_);
    Open* o = findOpen(h);
    if (!o || o->dir != WaveDirection::In)
        return WaveResult::InvalidHandle;
    // Buffers queued earlier begin to fill from this moment. A second start changes nothing, so it
    // cannot shift the timing of a running stream.
    if (!o->started) {
        o->started = true;
        o->streamStart = clock().tickMs();
        o->streamBytes = 0;
        wake_.notify_all();
    }
    return WaveResult::Ok;
}

// Rounds up, so a buffer never ends early, and counts all bytes since streamStart, so rounding
// does not add up. At 8000 bytes per second, 100 bytes are due after 13 ms (12.5 rounded up) and
// 200 after 25, not 26.
uint64_t WaveDevices::dueTick(const Open& o, uint64_t bytes) const {
    const uint64_t rate = o.format.avgBytesPerSec;
    return o.streamStart + (bytes * 1000 + rate - 1) / rate;
}

void WaveDevices::emit(WaveHandle h, Open& o, WaveMessage m, WaveHeader* header) {
    // Numbers rise in queue order; close uses them to recognise when its own message is through.
    // The caller holds mutex_.
    events_.push_back(Event{nextSeq_++, h, m, header, o.callback});
    wake_.notify_all();
}

// Needs mutex_ held and a queue that is not empty. The source is read under that lock, so it must
// not call back into this object.
void WaveDevices::finishHead(WaveHandle h, Open& o, uint32_t bytes) {
    WaveHeader* hdr = o.queue.front();
    o.queue.pop_front();
    bytes = std::min(bytes, hdr->bufferLength);
    Device* d = findDevice(o.dir, o.deviceId);
    if (o.dir == WaveDirection::Out) {
        if (d && d->capture && bytes)
            d->capture->append(hdr->data, bytes);
    } else {
        if (bytes) {
            std::shared_ptr<WaveSource> src = d ? d->source : nullptr;
            if (!src)
                src = makeSilenceSource();
            src->read(hdr->data, bytes, o.format);
        }
        hdr->bytesRecorded = bytes;
    }
    // The flags change before the message is queued, so a callback can queue the same header
    // again.
    hdr->flags = (hdr->flags & ~WaveHeader::kInQueue) | WaveHeader::kDone;
    emit(h, o, o.dir == WaveDirection::Out ? WaveMessage::OutDone : WaveMessage::InData, hdr);
}

WaveResult WaveDevices::reset(WaveHandle h) {
    std::lock_guard g(mutex_);
    Open* o = findOpen(h);
    if (!o)
        return WaveResult::InvalidHandle;
    const uint64_t now = clock().tickMs();
    advance(now); // what is due by now completes in full first
    const bool running = o->dir == WaveDirection::Out || o->started;
    if (!o->queue.empty()) {
        uint64_t part = 0;
        if (running && now > o->streamStart) {
            // Bytes that fit in the time passed, less those of finished buffers, cut to whole
            // blocks: 5 ms at 176400 bytes per second are 882 bytes, and with blockAlign 4 the
            // head buffer gets 880.
            const uint64_t heard = (now - o->streamStart) * o->format.avgBytesPerSec / 1000;
            part = heard > o->streamBytes ? heard - o->streamBytes : 0;
            part -= part % o->format.blockAlign;
        }
        finishHead(h, *o, static_cast<uint32_t>(std::min<uint64_t>(part, UINT32_MAX)));
        // The rest were never reached: they come back with zero bytes, but still with a message
        // each.
        while (!o->queue.empty())
            finishHead(h, *o, 0);
    }
    // An input must be started again after a reset; outputs do not look at this flag.
    o->started = false;
    o->streamBytes = 0;
    return WaveResult::Ok;
}

WaveResult WaveDevices::close(WaveHandle h) {
    uint64_t seq;
    {
        std::lock_guard g(mutex_);
        Open* o = findOpen(h);
        if (!o)
            return WaveResult::InvalidHandle;
        // Queued buffers block the close; reset returns them first.
        if (!o->queue.empty())
            return WaveResult::StillPlaying;
        if (Device* d = findDevice(o->dir, o->deviceId); d && d->openHandle == h)
            d->openHandle = 0;
        // Must come before the erase, which destroys the Open that `o` points to.
        emit(h, *o, o->dir == WaveDirection::Out ? WaveMessage::OutClose : WaveMessage::InClose, nullptr);
        seq = nextSeq_ - 1;
        opens_.erase(h);
    }
    // Waiting lets the caller drop whatever its callback uses once this returns, provided the
    // callback finishes within kCloseWaitMs; Ok is returned either way. A callback that closes
    // cannot wait, because the message is delivered only after it has returned. Do not hold a lock
    // here that the callback needs.
    if (!isDeviceThread()) {
        std::unique_lock lk(mutex_);
        delivered_.wait_for(lk, std::chrono::milliseconds(kCloseWaitMs),
                            [&] { return deliveredSeq_ >= seq || stopping_; });
    }
    return WaveResult::Ok;
}

// The caller holds mutex_. Returns the earliest due tick after `now`. With two 8000-byte buffers
// at 8000 bytes per second, started at tick 0, a call at 1500 finishes the first (due 1000) and
// returns 2000.
uint64_t WaveDevices::advance(uint64_t now) {
    uint64_t next = kNever;
    for (auto& [h, o] : opens_) {
        if (o.dir == WaveDirection::In && !o.started)
            continue;
        while (!o.queue.empty()) {
            const uint64_t end = o.streamBytes + o.queue.front()->bufferLength;
            const uint64_t due = dueTick(o, end);
            if (due > now) {
                next = std::min(next, due);
                break;
            }
            o.streamBytes = end;
            finishHead(h, o, o.queue.front()->bufferLength);
        }
    }
    return next;
}

bool WaveDevices::anyRunning() const {
    // Must match the streams that advance does not skip, or run would sleep through a due buffer.
    for (const auto& [h, o] : opens_)
        if (!o.queue.empty() && (o.dir == WaveDirection::Out || o.started))
            return true;
    return false;
}

void WaveDevices::run() {
    std::unique_lock lk(mutex_);
    while (!stopping_) {
        // The clock is read only while a buffer plays or fills, never between: a test that closed
        // its opens may then uninstall and destroy its clock while this thread lives on.
        uint64_t now = 0;
        uint64_t next = kNever;
        bool manual = false;
        if (anyRunning()) {
            const Clock& c = clock();
            now = c.tickMs();
            manual = c.isManual();
            next = advance(now);
        }
        if (!events_.empty()) {
            std::deque<Event> batch;
            // Taken as a whole so that callbacks run without the lock and may call write or close;
            // what they emit goes into the next batch.
            batch.swap(events_);
            lk.unlock();
            for (Event& e : batch) {
                try {
                    (*e.callback)(e.handle, e.message, e.header);
                } catch (...) {
                    // A failing callback must not stop the devices of everyone else.
                }
                {
                    std::lock_guard g(mutex_);
                    // Recorded after the callback has returned, or has thrown, so a waiting close
                    // knows it is no longer running.
                    deliveredSeq_ = e.seq;
                }
                delivered_.notify_all();
            }
            // Starts over, since callbacks may have queued buffers and time has passed, so `next`
            // is stale.
            lk.lock();
            continue;
        }
        if (next == kNever) {
            // No condition is needed: the loop tests everything again after any wake-up, and state
            // changes under mutex_, so no notification is lost before the wait.
            wake_.wait(lk);
        } else {
            // Never zero or negative, because advance reports only ticks later than `now`.
            uint64_t step = next - now;
            if (manual && step > 2)
                step = 2; // a manual clock moves without telling us
            wake_.wait_for(lk, std::chrono::milliseconds(step));
        }
    }
}

} // namespace platform
