#include "voiceserver/wave/wave_layer.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <typeinfo>

#include "platform/paths.h"
#include "platform/riff.h"

namespace voiceserver::wave {

using platform::WaveDirection;
using platform::WaveResult;

namespace {

// How long a start waits for the end of the operation stopped on its port.
constexpr std::chrono::milliseconds kStoppedEndWait{2000};

std::string hex8(uint32_t v) {
    char b[12];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

// "(MU:..,MPU:..,VMU:..,VMPU:..,PPU:..,NPPU:..)" in kilobytes, or "(Failure)".
std::string processMemory() {
    std::ifstream in("/proc/self/status");
    if (!in)
        return "(Failure)";
    uint64_t rss = 0, hwm = 0, size = 0, peak = 0;
    int found = 0;
    std::string line;
    while (std::getline(in, line)) {
        auto take = [&](const char* key, uint64_t& v) {
            const size_t n = std::strlen(key);
            if (line.compare(0, n, key) == 0) {
                v = std::strtoull(line.c_str() + n, nullptr, 10);
                ++found;
            }
        };
        take("VmRSS:", rss);
        take("VmHWM:", hwm);
        take("VmSize:", size);
        take("VmPeak:", peak);
    }
    if (found < 4)
        return "(Failure)";
    // The kernel has no paged or non-paged pools per process.
    return "(MU:" + std::to_string(rss) + ",MPU:" + std::to_string(hwm) + ",VMU:" + std::to_string(size) +
           ",VMPU:" + std::to_string(peak) + ",PPU:0,NPPU:0)";
}

std::string className(const std::exception& e) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string s = status == 0 && name ? name : typeid(e).name();
    std::free(name);
    return s;
}

// The mmio step that a reader failure stands for, as the traces name it.
const char* riffStep(platform::RiffError e) {
    switch (e) {
    case platform::RiffError::NotRiffWave:
        return "mmioDescend(WAVE)";
    case platform::RiffError::NoFormat:
        return "mmioDescend(fmt)";
    case platform::RiffError::NoData:
        return "mmioDescend(data)";
    case platform::RiffError::BadFormat:
    case platform::RiffError::Truncated:
        return "mmioRead";
    default:
        return "mmioOpen";
    }
}

uint32_t code(WaveResult r) {
    return static_cast<uint32_t>(r);
}

} // namespace

TWAVE::TWAVE(platform::EventLoop& loop, platform::WaveDevices& devices)
    : loop_(loop), devices_(devices), context_(std::make_shared<CallbackContext>()) {
    assertLoopThread();
    context_->wave = this;
    processThread_ = std::make_unique<TMediaEventProcessThread>(*this, loop_);
    runtimeThread_ = std::make_unique<TMediaEventRuntimeThread>(*this);
    runtimeThread_->start();
}

TWAVE::~TWAVE() {
    {
        std::lock_guard g(context_->mutex);
        context_->wave = nullptr; // a late device callback finds no layer
    }
    runtimeThread_->stop(); // before the reset: its last pass still reaches the thread through it
    runtimeThread_.reset();
    processThread_.reset();
    // A device still playing or recording would go on using our buffers: stop and close it.
    for (TVoicePorts* ports : {&inPorts_, &outPorts_})
        for (size_t i = 0; i < ports->Count(); ++i)
            if (platform::WaveHandle h = (*ports)[i].hWave.exchange(0)) {
                devices_.reset(h);
                devices_.close(h);
            }
}

void TWAVE::assertLoopThread() const {
    assert(loop_.isLoopThread());
}

// --- traces ---

void TWAVE::Trace(const std::string& text, int level) {
    if (loop_.isLoopThread()) {
        if (OnDebug)
            OnDebug(level, text);
    } else {
        processQueue_.Append(
            std::make_unique<TOfflineNotifyEvent>(NotifyKind::Debug, static_cast<uint32_t>(level), 0, text));
    }
}

void TWAVE::TraceCode(const std::string& text, uint32_t c) {
    Trace(text + " - $" + hex8(c));
}
void TWAVE::TraceNum(const std::string& text, int64_t n) {
    Trace(text + " - " + std::to_string(n));
}
void TWAVE::TraceStr(const std::string& text, const std::string& s) {
    Trace(text + " - " + s);
}

void TWAVE::TraceException(const std::string& routine, const std::exception& e) {
    Trace(routine + " - EClass=" + className(e) + ", Exception=" + e.what(), 4);
}

void TWAVE::TraceMemory(const std::string& text) {
    Trace(text + processMemory());
}

template <class F> WaveCode TWAVE::Guard(const char* routine, F&& body) {
    assertLoopThread();
    try {
        return body();
    } catch (const std::exception& e) {
        TraceException(routine, e);
    } catch (...) {
        TraceException(routine, std::runtime_error("unknown exception"));
    }
    return WaveCode::Failure;
}

// --- device list ---

WaveCode TWAVE::TMediaInitialize() {
    return Guard("TMediaInitialize", [&] {
        Trace("TMediaInitialize");
        if (initialised_)
            return WaveCode::Failure;
        initialised_ = InitializeWave(inPorts_) && InitializeWave(outPorts_);
        return initialised_ ? WaveCode::Ok : WaveCode::Failure;
    });
}

WaveCode TWAVE::TMediaUninitialize() {
    return Guard("TMediaUninitialize", [&] {
        Trace("TMediaUninitialize");
        if (!initialised_)
            return WaveCode::Failure;
        if (!UninitializeWave(inPorts_) || !UninitializeWave(outPorts_))
            return WaveCode::Failure;
        initialised_ = false;
        return WaveCode::Ok;
    });
}

bool TWAVE::InitializeWave(TVoicePorts& ports) {
    const bool in = ports.Direction == WaveDirection::In;
    const std::string name = in ? "InitializeWaveIn" : "InitializeWaveOut";
    const std::string fn = in ? "waveIn" : "waveOut";
    Trace(name);
    const uint32_t count = devices_.deviceCount(ports.Direction);
    TraceNum(name + " - " + fn + "GetNumDevs", count);
    if (count == 0)
        return false;
    for (uint32_t id = 0; id < count; ++id) {
        TVoicePort& port = ports.GetOrAdd(id);
        platform::WaveDeviceCaps caps;
        const WaveResult r = devices_.caps(ports.Direction, id, caps);
        if (r == WaveResult::NotSupported)
            continue;
        if (r != WaveResult::Ok) {
            TraceCode(name + " - " + fn + "GetDevCaps(" + std::to_string(id) + ")", code(r));
            return false;
        }
        port.ManufacturerID = caps.manufacturerId;
        port.ProductID = caps.productId;
        port.DriverVersion = caps.driverVersion;
        port.ProductName = caps.productName.substr(0, 31);
        port.Formats = caps.formats;
        port.Channels = caps.channels;
        port.Support = in ? 0 : caps.support;
        std::string line =
            name + " - Caps - WID:" + std::to_string(id) + ", MID:" + std::to_string(port.ManufacturerID) +
            ", PID:" + std::to_string(port.ProductID) + ", DV:" + std::to_string(port.DriverVersion) +
            (in ? ", WF:" : ", WF:$") + hex8(port.Formats) + ", WC:" + std::to_string(port.Channels);
        if (!in)
            line += ", WS:" + std::to_string(port.Support);
        Trace(line);
    }
    Trace(name + " - Success");
    return true;
}

bool TWAVE::UninitializeWave(TVoicePorts& ports) {
    const bool in = ports.Direction == WaveDirection::In;
    const std::string name = in ? "UninitializeWaveIn" : "UninitializeWaveOut";
    for (size_t i = 0; i < ports.Count(); ++i) {
        TVoicePort& port = ports[i];
        if (port.State != PortState::Idle) {
            Trace(name + " - Voice port: " + std::to_string(port.WaveID) + " active.");
            return false;
        }
        if (const platform::WaveHandle h = port.hWave.exchange(0)) {
            const WaveResult r = devices_.close(h);
            if (r != WaveResult::Ok) {
                TraceCode(name + (in ? " - waveInClose(" : " - waveOutClose(") + std::to_string(port.WaveID) +
                              ")",
                          code(r));
                return false;
            }
        }
    }
    return true;
}

bool TWAVE::TMediaSetFirstDeviceInList(int kind) {
    assertLoopThread();
    TVoicePorts& ports = kind == kDeviceKindIn ? inPorts_ : outPorts_;
    if ((kind != kDeviceKindIn && kind != kDeviceKindOut) || ports.Count() == 0)
        return false;
    (kind == kDeviceKindIn ? inCursor_ : outCursor_) = 0;
    return true;
}

bool TWAVE::TMediaSetNextDeviceInList(int kind) {
    assertLoopThread();
    if (kind != kDeviceKindIn && kind != kDeviceKindOut)
        return false;
    TVoicePorts& ports = kind == kDeviceKindIn ? inPorts_ : outPorts_;
    int& cursor = kind == kDeviceKindIn ? inCursor_ : outCursor_;
    if (cursor + 1 >= static_cast<int>(ports.Count()))
        return false;
    ++cursor;
    return true;
}

int64_t TWAVE::TMediaGetCurDeviceInList(int kind) const {
    assertLoopThread();
    if (kind != kDeviceKindIn && kind != kDeviceKindOut)
        return -1;
    const TVoicePorts& ports = kind == kDeviceKindIn ? inPorts_ : outPorts_;
    const int cursor = kind == kDeviceKindIn ? inCursor_ : outCursor_;
    if (cursor < 0 || cursor >= static_cast<int>(ports.Count()))
        return 0;
    return ports[static_cast<size_t>(cursor)].WaveID;
}

// --- shared steps ---

void TWAVE::AwaitStoppedEnd(TVoicePort& port) {
    if (!port.StopAsked)
        return;
    port.StopAsked = false;
    // The device has handed the stopped operation's buffers back: its end is a thread switch or
    // two away. Without the wait, a caller who follows a hang-up within those milliseconds would
    // be refused; the bound only matters for a device that never hands them back.
    const auto deadline = std::chrono::steady_clock::now() + kStoppedEndWait;
    std::unique_lock lock(endMutex_);
    while (port.State != PortState::Idle) {
        if (std::chrono::steady_clock::now() >= deadline) {
            lock.unlock(); // the owner's trace is not held up with the runtime thread
            Trace("Port:" + std::to_string(port.WaveID) + " - the stopped operation has not ended");
            return;
        }
        // Its passes follow the loop's clock, which stands still while the loop waits here.
        runtimeThread_->wake();
        ended_.wait_for(lock, std::chrono::milliseconds(2));
    }
}

void TWAVE::SetIdle(TVoicePort& port) {
    port.State = PortState::Idle;
    { // taken, so a waiter is either before its check or waiting
        std::lock_guard g(endMutex_);
    }
    ended_.notify_all();
}

WaveCode TWAVE::CheckState(TVoicePort* port, PortState wanted, const std::string& otherText) {
    if (!initialised_)
        return WaveCode::NotInitialised;
    if (!port)
        return WaveCode::NoPort;
    if (wanted == PortState::Idle)
        AwaitStoppedEnd(*port);
    if (port->State != wanted) {
        Trace(otherText);
        return WaveCode::Busy;
    }
    return WaveCode::Ok;
}

WaveCode TWAVE::CheckPort(TVoicePorts& ports, uint32_t waveId, TVoicePort*& port,
                          const std::string& busyText) {
    port = ports.Find(waveId);
    return CheckState(port, PortState::Idle, busyText);
}

void TWAVE::FreeBuffers(TVoicePort& port) {
    for (size_t i = 0; i < port.Buffers.Count(); ++i)
        Trace("<MM><Destroy><VoiceBufferID:" + std::to_string(port.Buffers[i].VoiceBufferID) + ">");
    port.Buffers.FreeAll();
}

void TWAVE::RemoveBuffer(TVoicePort& port, TVoiceBuffer& buffer) {
    Trace("<MM><Destroy><VoiceBufferID:" + std::to_string(buffer.VoiceBufferID) + ">");
    port.Buffers.Remove(&buffer);
}

TVoiceBuffer& TWAVE::AddBuffer(TVoicePort& port) {
    TVoiceBuffer& b = port.Buffers.Add();
    Trace("<MM><AddBuffer><VoiceBufferID:" + std::to_string(b.VoiceBufferID) + ">");
    return b;
}

void TWAVE::CloseDevice(TVoicePort& port, const std::string& text, bool traceSuccess) {
    const WaveResult r = devices_.close(port.hWave.exchange(0));
    if (r != WaveResult::Ok || traceSuccess)
        TraceCode(text, code(r));
}

const TOfflineEvent* TWAVE::QueueMedia(MediaCode c, uint32_t mhwnd, bool deliver, uint32_t value) {
    auto e = std::make_unique<TOfflineNotifyEvent>(NotifyKind::Media, static_cast<uint32_t>(c), mhwnd,
                                                   std::string(), value);
    e->Deliver = deliver;
    const TOfflineEvent* queued = e.get();
    processQueue_.Append(std::move(e));
    return queued;
}

uint32_t TWAVE::NewMHwnd() {
    auto held = [&](uint32_t h) { return inPorts_.FindByHandle(h) || outPorts_.FindByHandle(h); };
    do {
        ++lastMHwnd_;
    } while (lastMHwnd_ == 0 || held(lastMHwnd_));
    return lastMHwnd_;
}

// --- playing ---

bool TWAVE::ReadWave(const std::string& routine, const std::string& fileName, platform::WaveFile& file) {
    const platform::RiffResult r = platform::readWaveFile(platform::normalisePath(fileName), file);
    if (!r) {
        TraceStr(routine + " - " + riffStep(r.error), r.message);
        return false;
    }
    if (file.data.empty()) {
        Trace(routine + " - mmioDescend(data)");
        return false;
    }
    return true;
}

bool TWAVE::LoadWaveOutBuffer(TVoicePort& port, const std::string& fileName) {
    if (port.Buffers.Count() > 0)
        return AppendWaveOutBuffer(port, fileName);
    platform::WaveFile file;
    if (!ReadWave("LoadWaveOutBuffer", fileName, file))
        return false;
    TVoiceBuffer& b = AddBuffer(port);
    try {
        b.FileName = fileName.substr(0, 255);
        b.lpWaveFormat = std::move(file.formatChunk);
        b.lpWaveData.assign(file.data.begin(), file.data.end());
    } catch (const std::bad_alloc&) {
        Trace("<MM>LoadWaveOutBuffer - lpWaveData - GetMem Failure, Size:" +
              std::to_string(file.data.size()));
        RemoveBuffer(port, b);
        return false;
    }
    TraceMemory("<MM>LoadWaveOutBuffer-lpWaveData(" + std::to_string(b.VoiceBufferID) + "," +
                std::to_string(b.lpWaveData.size()) + ")->");
    b.DataLength = static_cast<uint32_t>(b.lpWaveData.size());
    b.SetHeader(b.DataLength);
    port.TotalBytes = b.DataLength;
    return true;
}

bool TWAVE::AppendWaveOutBuffer(TVoicePort& port, const std::string& fileName) {
    platform::WaveFile file;
    if (!ReadWave("AppendWaveOutBuffer", fileName, file))
        return false;
    // Every file of one play buffer is played in the first file's format.
    TVoiceBuffer& b = *port.Buffers.First();
    const uint64_t total = uint64_t(b.DataLength) + file.data.size();
    if (total > UINT32_MAX) {
        Trace("AppendWaveOutBuffer - mmioRead");
        return false;
    }
    std::vector<uint8_t> joined;
    try {
        joined.reserve(total);
    } catch (const std::bad_alloc&) {
        Trace("<MM>AppendWaveOutBuffer - lpWaveData - GetMem Failure, Size:" + std::to_string(total));
        return false;
    }
    joined.assign(b.lpWaveData.begin(), b.lpWaveData.begin() + b.DataLength);
    joined.insert(joined.end(), file.data.begin(), file.data.end());
    b.lpWaveData = std::move(joined);
    TraceMemory("<MM>AppendWaveOutBuffer-lpWaveData(" + std::to_string(b.VoiceBufferID) + "," +
                std::to_string(total) + ")->");
    b.DataLength = static_cast<uint32_t>(total);
    b.SetHeader(b.DataLength);
    port.TotalBytes = b.DataLength;
    return true;
}

bool TWAVE::PlayWaveOutBuffer(TVoicePort& port, uint32_t& MHwnd) {
    const size_t n = port.Buffers.Count();
    if (n == 0) {
        Trace("PlayWaveOutBuffer - No buffer");
        return false;
    }
    for (size_t i = 0; i < n; ++i)
        port.Buffers[i].Next = i + 1 < n ? &port.Buffers[i + 1] : nullptr;
    TVoiceBuffer& first = *port.Buffers.First();
    const auto format = platform::WaveFormat::fromBytes(first.lpWaveFormat);
    WaveResult r = format ? devices_.query(WaveDirection::Out, port.WaveID, *format) : WaveResult::BadFormat;
    if (r != WaveResult::Ok && r != WaveResult::Allocated) {
        TraceCode("PlayWaveOutBuffer - waveOutOpen(WAVE_FORMAT_QUERY)", code(r));
        return false;
    }
    platform::WaveHandle h = 0;
    r = devices_.open(WaveDirection::Out, port.WaveID, *format, MakeCallback(), h);
    if (r != WaveResult::Ok && r != WaveResult::Allocated) {
        TraceCode("PlayWaveOutBuffer - waveOutOpen(CALLBACK_FUNCTION)", code(r));
        return false;
    }
    port.hWave = h;
    r = devices_.prepareHeader(h, *first.lpWaveHeader);
    if (r != WaveResult::Ok && r != WaveResult::InvalidHandle) {
        TraceCode("PlayWaveOutBuffer - waveOutPrepareHeader", code(r));
        CloseDevice(port, "PlayWaveOutBuffer - waveOutClose", true);
        return false;
    }
    // The handle and the start are in place before the device can hand the buffer back: a short
    // play can be over, and its end queued by the runtime thread, before the write returns, and
    // the owner hears of the start first.
    const uint32_t mhwnd = NewMHwnd();
    port.MHwnd = mhwnd;
    port.State = PortState::Busy;
    const TOfflineEvent* started = QueueMedia(MediaCode::PlayStarted, mhwnd, false);
    r = devices_.write(h, *first.lpWaveHeader);
    if (r != WaveResult::Ok) {
        processQueue_.Withdraw(started);
        port.State = PortState::Idle;
        port.MHwnd = 0;
        TraceCode("PlayWaveOutBuffer - waveOutWrite", code(r));
        CloseDevice(port, "PlayWaveOutBuffer - waveOutClose", true);
        return false;
    }
    MHwnd = mhwnd;
    const std::string at = "PlayWaveOutBuffer - Port:" + std::to_string(port.WaveID);
    TraceNum(at + " - hWave", h);
    TraceNum(at + " - MHwnd", mhwnd);
    return true;
}

WaveCode TWAVE::PlayOrFree(TVoicePort& port, uint32_t& MHwnd, const std::string& failText) {
    if (PlayWaveOutBuffer(port, MHwnd))
        return WaveCode::Ok;
    FreeBuffers(port);
    Trace(failText);
    return WaveCode::Failure;
}

WaveCode TWAVE::TMediaPlayFile(uint32_t aWaveID, const std::string& aFileName, uint32_t& MHwnd) {
    return Guard("TMediaPlayFile", [&] {
        Trace("TMediaPlayFile");
        TraceNum("  TMediaPlayFile - aWaveID", aWaveID);
        TraceStr("  TMediaPlayFile - aFileName", aFileName);
        if (!initialised_) {
            Trace("TMediaPlayFile - NOLOGIN");
            return WaveCode::NotInitialised;
        }
        if (aFileName.empty()) {
            Trace("TMediaPlayFile - No Filename");
            return WaveCode::NoPort;
        }
        TVoicePort* port = nullptr;
        const WaveCode c =
            CheckPort(outPorts_, aWaveID, port, "TMediaPlayFile - Already Processing Error...");
        if (c == WaveCode::NoPort)
            Trace("TMediaPlayFile - No WaveID");
        if (c != WaveCode::Ok)
            return c;
        FreeBuffers(*port);
        if (!LoadWaveOutBuffer(*port, aFileName)) {
            Trace("TMediaPlayFile - LoadWaveOutBuffer FAILURE");
            return WaveCode::Failure;
        }
        return PlayOrFree(*port, MHwnd, "TMediaPlayFile - Unable To Play Buffer ...");
    });
}

WaveCode TWAVE::TMediaPlayClearBuffer(uint32_t aWaveID) {
    return Guard("TMediaPlayClearBuffer", [&] {
        Trace("TMediaPlayClearBuffer");
        TraceNum("  TMediaPlayClearBuffer - aWaveID", aWaveID);
        TVoicePort* port = nullptr;
        const WaveCode c =
            CheckPort(outPorts_, aWaveID, port, "TMediaPlayClearBuffer - Already Processing Error...");
        if (c != WaveCode::Ok)
            return c;
        FreeBuffers(*port);
        return WaveCode::Ok;
    });
}

WaveCode TWAVE::TMediaPlayLoadBuffer(uint32_t aWaveID, const std::string& aFileName) {
    return Guard("TMediaPlayLoadBuffer", [&] {
        Trace("TMediaPlayLoadBuffer");
        TraceNum("  TMediaPlayLoadBuffer - aWaveID", aWaveID);
        TraceStr("  TMediaPlayLoadBuffer - aFileName", aFileName);
        if (!initialised_)
            return WaveCode::NotInitialised;
        if (aFileName.empty())
            return WaveCode::NoPort;
        TVoicePort* port = nullptr;
        const WaveCode c =
            CheckPort(outPorts_, aWaveID, port, "TMediaPlayLoadBuffer - Already Processing Error...");
        if (c != WaveCode::Ok)
            return c;
        return LoadWaveOutBuffer(*port, aFileName) ? WaveCode::Ok : WaveCode::Failure;
    });
}

WaveCode TWAVE::TMediaPlayBuffer(uint32_t aWaveID, uint32_t& MHwnd) {
    return Guard("TMediaPlayBuffer", [&] {
        Trace("TMediaPlayBuffer");
        TraceNum("  TMediaPlayBuffer - aWaveID", aWaveID);
        TVoicePort* port = nullptr;
        const WaveCode c =
            CheckPort(outPorts_, aWaveID, port, "TMediaPlayBuffer - Already Processing Error...");
        if (c != WaveCode::Ok)
            return c;
        if (port->Buffers.Count() == 0)
            return WaveCode::Failure;
        TraceNum("VoicePort.Buffers.Count", static_cast<int64_t>(port->Buffers.Count()));
        return PlayOrFree(*port, MHwnd, "TMediaPlayBuffer - Unable To Play Buffer ...");
    });
}

WaveCode TWAVE::StopOperation(TVoicePorts& ports, uint32_t MHwnd, const std::string& routine,
                              const std::string& resetFn) {
    return Guard(routine.c_str(), [&] {
        Trace(routine);
        TraceNum("  " + routine + " - MHwnd", MHwnd);
        TVoicePort* port = ports.FindByHandle(MHwnd);
        const WaveCode c = CheckState(port, PortState::Busy, routine + " - Not Processing Error...");
        if (c != WaveCode::Ok)
            return c;
        // The buffer that comes back is finished as the last one.
        port->Buffers.Abort = true;
        if (const WaveResult r = devices_.reset(port->hWave); r != WaveResult::Ok) {
            TraceCode(routine + " - " + resetFn, code(r));
            return WaveCode::Failure;
        }
        port->StopAsked = true;
        return WaveCode::Ok;
    });
}

WaveCode TWAVE::TMediaStopPlay(uint32_t MHwnd) {
    return StopOperation(outPorts_, MHwnd, "TMediaStopPlay", "waveOutReset");
}

// --- recording ---

bool TWAVE::RecordWaveInBuffer(TVoicePort& port, const std::string& fileName, uint16_t aFormat,
                               uint16_t aChannels, uint32_t aSPS, uint16_t aBPS, uint32_t aMsBuffer,
                               uint32_t& MHwnd) {
    FreeBuffers(port);
    TVoiceBuffer& b = AddBuffer(port);
    b.FileName = fileName.substr(0, 255);
    const auto format = platform::WaveFormat::make(aFormat, aChannels, aSPS, aBPS);
    b.lpWaveFormat = format.toBytes();
    // One buffer for the whole recording: aMsBuffer is the longest it can be.
    const uint64_t size = format.bytesForMs(aMsBuffer);
    platform::WaveHandle h = 0;
    bool opened = false;
    auto fail = [&](const std::string& text, WaveResult r) {
        TraceCode(text, code(r));
        if (opened) {
            devices_.reset(h); // hands back a buffer already queued before we free it
            CloseDevice(port, "RecordWaveInBuffer - waveInClose", true);
        }
        RemoveBuffer(port, b);
        return false;
    };
    WaveResult r = devices_.query(WaveDirection::In, port.WaveID, format);
    if (r != WaveResult::Ok && r != WaveResult::Allocated)
        return fail("RecordWaveInBuffer - waveInOpen(WAVE_FORMAT_QUERY)", r);
    r = devices_.open(WaveDirection::In, port.WaveID, format, MakeCallback(), h);
    if (r != WaveResult::Ok && r != WaveResult::Allocated)
        return fail("RecordWaveInBuffer - waveInOpen(CALLBACK_FUNCTION)", r);
    port.hWave = h;
    opened = true;
    if (size > UINT32_MAX)
        return fail("RecordWaveInBuffer - lpWaveData - No Memory", WaveResult::InvalidParam);
    try {
        b.lpWaveData.assign(size, 0);
    } catch (const std::bad_alloc&) {
        Trace("<MM>RecordWavenBuffer - lpWaveData - GetMem Failure, Size:" + std::to_string(size));
        return fail("RecordWaveInBuffer - lpWaveData - No Memory", WaveResult::Error);
    }
    TraceMemory("<MM>RecordWaveInBuffer-lpWaveData(" + std::to_string(b.VoiceBufferID) + "," +
                std::to_string(size) + ")->");
    b.DataLength = static_cast<uint32_t>(size);
    b.SetHeader(b.DataLength);
    port.TotalBytes = b.DataLength;
    if (r = devices_.prepareHeader(h, *b.lpWaveHeader); r != WaveResult::Ok)
        return fail("RecordWaveInBuffer - waveInPrepareHeader", r);
    if (r = devices_.addBuffer(h, *b.lpWaveHeader); r != WaveResult::Ok)
        return fail("RecordWaveInBuffer - waveInAddBuffer", r);
    // As for a play: the start is queued before the device can end the recording.
    const uint32_t mhwnd = NewMHwnd();
    port.MHwnd = mhwnd;
    port.State = PortState::Busy;
    const TOfflineEvent* started = QueueMedia(MediaCode::RecordStarted, mhwnd);
    if (r = devices_.start(h); r != WaveResult::Ok) {
        processQueue_.Withdraw(started);
        port.State = PortState::Idle;
        port.MHwnd = 0;
        return fail("RecordWaveInBuffer - waveInStart", r);
    }
    MHwnd = mhwnd;
    return true;
}

WaveCode TWAVE::TMediaRecordFormat(uint32_t aWaveID, const std::string& aFileName, uint16_t aFormat,
                                   uint16_t aChannels, uint32_t aSPS, uint16_t aBPS, uint32_t aMsBuffer,
                                   uint32_t& MHwnd) {
    return Guard("TMediaRecordFormat", [&] {
        Trace("TMediaRecordFormat");
        TraceNum("  TMediaRecordFormat - aWaveID", aWaveID);
        TraceStr("  TMediaRecordFormat - aFileName", aFileName);
        TraceNum("  TMediaRecordFormat - aFormat", aFormat);
        TraceNum("  TMediaRecordFormat - aChannels", aChannels);
        TraceNum("  TMediaRecordFormat - aSPS", aSPS);
        TraceNum("  TMediaRecordFormat - aBPS", aBPS);
        TraceNum("  TMediaRecordFormat - aMsBuffer", aMsBuffer);
        TVoicePort* port = inPorts_.Find(aWaveID);
        if (initialised_ && port && port->Channels < aChannels)
            return WaveCode::NoPort;
        const WaveCode c =
            CheckState(port, PortState::Idle, "TMediaRecordFormat - Already Processing Error...");
        if (c != WaveCode::Ok)
            return c;
        if (!RecordWaveInBuffer(*port, aFileName, aFormat, aChannels, aSPS, aBPS, aMsBuffer, MHwnd)) {
            FreeBuffers(*port);
            Trace("TMediaRecordFormat - Unable To Record Buffer ...");
            return WaveCode::Failure;
        }
        return WaveCode::Ok;
    });
}

WaveCode TWAVE::TMediaStopRecordFile(uint32_t MHwnd) {
    return StopOperation(inPorts_, MHwnd, "TMediaStopRecordFile", "waveInReset");
}

// The port's recording: checked, initialised, idle, with a buffer.
WaveCode TWAVE::CheckRecording(uint32_t aWaveID, TVoicePort*& port, const std::string& routine) {
    const WaveCode c = CheckPort(inPorts_, aWaveID, port, routine + " - Already Processing Error...");
    if (c != WaveCode::Ok)
        return c;
    if (port->Buffers.Count() == 0) {
        Trace(routine + " - No Record Buffer Error...");
        return WaveCode::Failure;
    }
    return WaveCode::Ok;
}

bool TWAVE::StoreWaveInBuffer(TVoicePort& port, const std::string& fileName, std::string* why) {
    Trace("StoreWaveInBuffer");
    TraceNum("  StoreWaveInBuffer - aVoicePort", port.WaveID);
    TraceStr("  StoreWaveInBuffer - aFileName", fileName);
    const TVoiceBuffer* b = port.Buffers.First();
    const auto format = b ? platform::WaveFormat::fromBytes(b->lpWaveFormat) : std::nullopt;
    if (!format) {
        Trace("StoreWaveInBuffer - mmioCreateChunk(fmt)");
        return false;
    }
    const size_t count = std::min<size_t>(b->lpWaveHeader->bytesRecorded, b->lpWaveData.size());
    const std::string_view samples(reinterpret_cast<const char*>(b->lpWaveData.data()), count);
    const platform::RiffResult r =
        platform::writeWaveFile(platform::normalisePath(fileName), *format, samples);
    if (!r) {
        TraceStr("StoreWaveInBuffer - mmioOpen", r.message);
        if (why)
            *why = r.message;
        return false;
    }
    return true;
}

WaveCode TWAVE::TMediaRecordStore(uint32_t aWaveID, const std::string& aFileName, std::string* why) {
    return Guard("TMediaRecordStore", [&] {
        Trace("TMediaRecordStore");
        TraceNum("  TMediaRecordStore - aWaveID", aWaveID);
        TraceStr("  TMediaRecordStore - aFileName", aFileName);
        TVoicePort* port = nullptr;
        if (const WaveCode c = CheckRecording(aWaveID, port, "TMediaRecordStore"); c != WaveCode::Ok)
            return c;
        if (aFileName.empty())
            return WaveCode::NoPort;
        return StoreWaveInBuffer(*port, aFileName, why) ? WaveCode::Ok : WaveCode::Failure;
    });
}

WaveCode TWAVE::TMediaRecordTrim(uint32_t aWaveID, int32_t iStartMs, uint32_t iOffsetMs) {
    return Guard("TMediaRecordTrim", [&] {
        Trace("TMediaRecordTrim");
        TraceNum("  TMediaRecordTrim - aWaveID", aWaveID);
        TraceNum("  TMediaRecordTrim - iStartMs", iStartMs);
        TraceNum("  TMediaRecordTrim - iOffsetMs", iOffsetMs);
        TVoicePort* port = nullptr;
        if (const WaveCode c = CheckRecording(aWaveID, port, "TMediaRecordTrim"); c != WaveCode::Ok)
            return c;
        TVoiceBuffer& b = *port->Buffers.First();
        const auto format = platform::WaveFormat::fromBytes(b.lpWaveFormat);
        if (!format || iStartMs < -1)
            return WaveCode::Failure;
        uint32_t& recorded = b.lpWaveHeader->bytesRecorded;
        const uint64_t r = std::min<uint64_t>(recorded, b.lpWaveData.size());
        const uint64_t o = format->bytesForMs(iOffsetMs);
        if (r == 0 || o >= r)
            return WaveCode::Failure;
        uint64_t s = 0;
        if (iStartMs == -1)
            s = r - o;
        else if (iStartMs > 0)
            s = format->bytesForMs(static_cast<uint64_t>(iStartMs));
        // A cut that would reach past the recorded bytes is refused and the recording kept.
        if (s + o > r)
            return WaveCode::Failure;
        uint8_t* data = b.lpWaveData.data();
        std::memmove(data + s, data + s + o, r - s - o);
        recorded = static_cast<uint32_t>(r - o);
        return WaveCode::Ok;
    });
}

bool TWAVE::LoadMemoryBuffer(TVoicePort& in, TVoicePort& out) {
    const TVoiceBuffer& src = *in.Buffers.First();
    const size_t count = std::min<size_t>(src.lpWaveHeader->bytesRecorded, src.lpWaveData.size());
    FreeBuffers(out);
    TVoiceBuffer& copy = AddBuffer(out);
    TraceMemory("<MM>LoadMemoryBuffer-Duplicate(" + std::to_string(src.VoiceBufferID) + ")->");
    copy.lpWaveFormat = src.lpWaveFormat;
    copy.lpWaveData.assign(src.lpWaveData.begin(), src.lpWaveData.begin() + static_cast<ptrdiff_t>(count));
    copy.DataLength = static_cast<uint32_t>(count);
    copy.SetHeader(copy.DataLength);
    out.TotalBytes = copy.DataLength;
    TraceMemory("<MM>LoadMemoryBuffer-Duplicate.Out(" + std::to_string(copy.VoiceBufferID) + ")->");
    return true;
}

WaveCode TWAVE::TMediaRecordPlayback(uint32_t aWaveInID, uint32_t aWaveOutID, uint32_t& MHwnd) {
    return Guard("TMediaRecordPlayback", [&] {
        Trace("TMediaRecordPlayback");
        TraceNum("  TMediaRecordPlayback - aWaveInID", aWaveInID);
        TraceNum("  TMediaRecordPlayback - aWaveOutID", aWaveOutID);
        TVoicePort* in = nullptr;
        WaveCode c =
            CheckPort(inPorts_, aWaveInID, in, "TMediaRecordPlayback - Already Processing Wave In Error...");
        if (c != WaveCode::Ok)
            return c;
        if (in->Buffers.Count() == 0) {
            Trace("TMediaRecordPlayback - No Record Buffer Error...");
            return WaveCode::Failure;
        }
        TVoicePort* out = outPorts_.Find(aWaveOutID);
        if (!out) {
            Trace("TMediaRecordPlayback - No Voice Out Buffer Error...");
            return WaveCode::Failure;
        }
        c = CheckPort(outPorts_, aWaveOutID, out,
                      "TMediaRecordPlayback - Already Processing Wave Out Error...");
        if (c != WaveCode::Ok)
            return c;
        if (!LoadMemoryBuffer(*in, *out)) {
            Trace("TMediaRecordPlayback - LoadMemoryBuffer Error...");
            return WaveCode::Failure;
        }
        return PlayOrFree(*out, MHwnd, "TMediaRecordPlayback - PlayWaveOutBuffer Error...");
    });
}

// --- completions ---

platform::WaveCallback TWAVE::MakeCallback() {
    std::shared_ptr<CallbackContext> context = context_;
    return [context](platform::WaveHandle h, platform::WaveMessage m, platform::WaveHeader* header) {
        std::lock_guard g(context->mutex);
        if (context->wave)
            context->wave->WaveCallbackEventProc(h, m, header);
    };
}

void TWAVE::WaveCallbackEventProc(platform::WaveHandle hWave, platform::WaveMessage message,
                                  platform::WaveHeader* header) {
    try {
        Trace(std::string("WaveCallbackEventProc - ") + platform::waveMessageName(message) +
              " - hWave:" + hex8(hWave));
        if (message != platform::WaveMessage::OutDone && message != platform::WaveMessage::InData)
            return;
        auto* buffer = reinterpret_cast<TVoiceBuffer*>(header->user);
        TVoicePort* port = buffer->Owner->Port;
        PortState busy = PortState::Busy;
        port->State.compare_exchange_strong(busy, PortState::CompletionReceived);
        // A buffer that comes back while no operation runs belongs to a start that failed and is
        // being undone by the operation itself.
        if (busy == PortState::Idle)
            return;
        runtimeQueue_.Append(std::make_unique<TOfflineCallbackEvent>(
            message == platform::WaveMessage::InData ? CallbackKind::vptInData : CallbackKind::vptOutDone,
            port, buffer));
    } catch (const std::exception& e) {
        TraceException("WaveCallbackEventProc", e);
    }
}

void TWAVE::RuntimeStep() {
    TMediaEventRuntimeThread& t = *runtimeThread_;
    t.SetMarker(100);
    std::unique_ptr<TOfflineEvent> event = runtimeQueue_.TakeFirst();
    t.SetMarker(200);
    if (!event)
        return;
    auto& completion = static_cast<TOfflineCallbackEvent&>(*event);
    try {
        if (completion.kind() == CallbackKind::vptInData)
            FinishInData(*completion.Port, *completion.Buffer);
        else
            FinishOutDone(*completion.Port, *completion.Buffer);
    } catch (const std::exception& e) {
        TraceException("TMediaEventRuntimeThread.Execute.Item - EDebug=" + std::to_string(t.Marker()), e);
    }
}

void TWAVE::FinishInData(TVoicePort& port, TVoiceBuffer& buffer) {
    TMediaEventRuntimeThread& t = *runtimeThread_;
    t.SetMarker(5400);
    Trace("TMediaEventRuntimeThread - vptInData - Port:" + std::to_string(port.WaveID));
    if (!buffer.FileName.empty()) {
        t.SetMarker(5600);
        StoreWaveInBuffer(port, buffer.FileName);
    }
    t.SetMarker(5800);
    if (const WaveResult r = devices_.unprepareHeader(port.hWave, *buffer.lpWaveHeader); r != WaveResult::Ok)
        TraceCode("TMediaEventRuntimeThread - waveInUnprepareHeader", code(r));
    t.SetMarker(6000);
    CloseDevice(port, "TMediaEventRuntimeThread - waveInClose");
    t.SetMarker(6200);
    QueueMedia(MediaCode::RecordFinished, port.MHwnd.exchange(0));
    port.Buffers.Abort = false;
    SetIdle(port); // last: from here on the operations own the port again
    t.SetMarker(6400);
}

void TWAVE::EndPlay(TVoicePort& port, WaveResult error) {
    port.Buffers.Abort = false;
    CloseDevice(port, "TMediaEventRuntimeThread - waveOutClose");
    QueueMedia(MediaCode::PlayFinished, port.MHwnd.exchange(0), true, code(error));
    SetIdle(port);
}

void TWAVE::FinishOutDone(TVoicePort& port, TVoiceBuffer& buffer) {
    TMediaEventRuntimeThread& t = *runtimeThread_;
    t.SetMarker(400);
    Trace("TMediaEventRuntimeThread - vptOutDone - Port:" + std::to_string(port.WaveID));
    const platform::WaveHandle h = port.hWave;
    WaveResult r = devices_.unprepareHeader(h, *buffer.lpWaveHeader);
    if (r != WaveResult::Ok && r != WaveResult::InvalidHandle)
        TraceCode("TMediaEventRuntimeThread - waveOutUnprepareHeader", code(r));
    t.SetMarker(800);
    TVoiceBuffer* next = buffer.Next;
    if (!next || port.Buffers.Abort) {
        t.SetMarker(1000);
        EndPlay(port, WaveResult::Ok);
        return;
    }
    t.SetMarker(1400);
    r = devices_.prepareHeader(h, *next->lpWaveHeader);
    if (r != WaveResult::Ok && r != WaveResult::InvalidHandle) {
        // The play cannot go on: end it like a finished one, so the owner is not left waiting.
        TraceCode("TMediaEventRuntimeThread - waveOutPrepareHeader", code(r));
        EndPlay(port, r);
        return;
    }
    t.SetMarker(1600);
    port.State = PortState::Busy; // the next buffer is the running operation now
    r = devices_.write(h, *next->lpWaveHeader);
    if (r != WaveResult::Ok) {
        TraceCode("TMediaEventRuntimeThread - waveOutWrite", code(r));
        EndPlay(port, r);
    }
    t.SetMarker(1900);
}

void TWAVE::ProcessStep() {
    // Debug texts pass on the way; the step ends with one media notification.
    while (std::unique_ptr<TOfflineEvent> event = processQueue_.TakeFirst()) {
        auto& n = static_cast<TOfflineNotifyEvent&>(*event);
        if (n.kind() == NotifyKind::Debug) {
            if (OnDebug)
                OnDebug(static_cast<int>(n.Code), n.Text);
            continue;
        }
        if (!OnMediaEvent)
            return;
        if (!n.Deliver) {
            n.Deliver = true;
            processQueue_.PutBack(std::move(event));
            return;
        }
        const TMediaEventRecord record{n.Code, n.MHwnd, 0, n.Value, n.Time};
        try {
            OnMediaEvent(record);
        } catch (...) {
            // The owner's failure is the owner's; the queue goes on.
        }
        return;
    }
}

} // namespace voiceserver::wave
