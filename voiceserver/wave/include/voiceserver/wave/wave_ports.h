// The wave layer's ports (one per wave-in and per wave-out device) and their buffers.
//
// A port's buffers are changed by the operations while the port is idle and by the runtime
// thread while it is busy; the state, the device handle and the media handle are atomics
// because the other side reads them to decide.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wave.h"

namespace voiceserver::wave {

class TVoiceBuffers;
class TVoicePort;
class TVoicePorts;

enum class PortState : int { Idle = 0, Busy = 1, CompletionReceived = 2 };

class TVoiceBuffer {
public:
    explicit TVoiceBuffer(TVoiceBuffers* owner);
    ~TVoiceBuffer();
    TVoiceBuffer(const TVoiceBuffer&) = delete;
    TVoiceBuffer& operator=(const TVoiceBuffer&) = delete;

    // Points the header at the samples with `length` bytes; recorded count, flags and loops 0.
    void SetHeader(uint32_t length);

    const uint64_t VoiceBufferID; // the tick count at creation
    TVoiceBuffers* const Owner;
    std::string lpWaveFormat; // the format block as read from the file, or built for a recording
    std::unique_ptr<platform::WaveHeader> lpWaveHeader; // user field: this buffer
    std::vector<uint8_t> lpWaveData;
    uint32_t DataLength = 0;
    std::string FileName;
    TVoiceBuffer* Next = nullptr; // set just before playing
};

class TVoiceBuffers {
public:
    explicit TVoiceBuffers(TVoicePort* port) : Port(port) {}
    TVoiceBuffer& Add(); // a new buffer at the end
    void Remove(TVoiceBuffer* buffer);
    void FreeAll(); // also clears the abort flag
    size_t Count() const { return items_.size(); }
    TVoiceBuffer* First() const { return items_.empty() ? nullptr : items_.front().get(); }
    TVoiceBuffer& operator[](size_t i) const { return *items_[i]; }

    TVoicePort* const Port;
    std::atomic<bool> Abort{false};

private:
    std::vector<std::unique_ptr<TVoiceBuffer>> items_;
};

class TVoicePort {
public:
    TVoicePort(TVoicePorts* owner, uint32_t waveId) : Owner(owner), WaveID(waveId), Buffers(this) {}

    TVoicePorts* const Owner;
    const uint32_t WaveID;
    uint16_t ManufacturerID = 0;
    uint16_t ProductID = 0;
    uint32_t DriverVersion = 0;
    std::string ProductName;
    uint32_t Formats = 0;
    uint16_t Channels = 0;
    uint32_t Support = 0; // out-ports only
    uint32_t TotalBytes = 0;
    std::atomic<platform::WaveHandle> hWave{0}; // 0 when the device is closed
    std::atomic<uint32_t> MHwnd{0};             // 0 when idle
    std::atomic<PortState> State{PortState::Idle};
    // A stop was asked and its end may not have come yet; the loop thread's alone.
    bool StopAsked = false;
    TVoiceBuffers Buffers;
};

// Ports in ascending order of device ID.
class TVoicePorts {
public:
    explicit TVoicePorts(platform::WaveDirection direction) : Direction(direction) {}
    TVoicePort& GetOrAdd(uint32_t waveId);
    TVoicePort* Find(uint32_t waveId) const;
    TVoicePort* FindByHandle(uint32_t mhwnd) const;
    size_t Count() const { return items_.size(); }
    TVoicePort& operator[](size_t i) const { return *items_[i]; }

    const platform::WaveDirection Direction;

private:
    std::vector<std::unique_ptr<TVoicePort>> items_;
};

} // namespace voiceserver::wave
