// The voice layer's picture of the CT driver's devices and of the calls on them, and its mirrors
// of the wave layer's ports (distinct from the wave layer's own port classes).
//
// Loop thread only, like the voice layer that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace voiceserver::voice {

class TCTDevice;
class TVoicePort;

// What a call or a port is doing with its wave device.
enum class VoiceOperation : int32_t { None = 0, Playing = 1, Recording = 2 };

// The media handle of a port or call with no operation ("-1").
constexpr uint32_t kNoMediaHandle = 0xFFFFFFFFu;
// The wave device ID of a call with no device bound.
constexpr int32_t kNoWaveDevice = -1;

// One call on one device.
class TCTConnection {
public:
    TCTConnection(TCTDevice* device, int32_t callId) : Device(device), CallID(callId) {}

    TCTDevice* const Device;
    const int32_t CallID;
    int32_t State = 0; // the event type (device call state) of the call's last line event
    std::string CLI;
    std::string DDI;
    int32_t WaveInID = kNoWaveDevice;
    TVoicePort* InPort = nullptr;
    int32_t WaveOutID = kNoWaveDevice;
    TVoicePort* OutPort = nullptr;
    VoiceOperation Operation = VoiceOperation::None;
    uint32_t MHwnd = 0; // of the running or last play or recording
    std::vector<std::string> PlayList;
    bool MonitoringDigits = false;
};

// The calls of one device, unsorted.
class TCTConnections {
public:
    TCTConnection* Find(int32_t callId) const; // the first with that call ID
    TCTConnection& Add(std::unique_ptr<TCTConnection> connection);
    void Remove(TCTConnection* connection); // frees it
    size_t Count() const { return items_.size(); }
    TCTConnection& operator[](size_t i) const { return *items_[i]; }

private:
    std::vector<std::unique_ptr<TCTConnection>> items_;
};

// One device of the driver's device list.
class TCTDevice {
public:
    explicit TCTDevice(const std::string& name);

    char DeviceName[64] = {}; // what is handed to the driver: at most 63 characters
    const std::string Name;   // what goes into events
    bool Monitored = false;
    bool InService = false;
    bool Exists = false;
    TCTConnections Connections;
};

// The devices in ascending byte order of their names (case-sensitive).
class TCTDevices {
public:
    // The device of exactly that name, or nullptr.
    TCTDevice* Find(const std::string& name) const;
    // The device of that name, added when missing; nullptr for a name that is blank.
    TCTDevice* Add(const std::string& name);
    void Clear();
    size_t Count() const { return items_.size(); }
    TCTDevice& operator[](size_t i) const { return *items_[i]; }

private:
    std::vector<std::unique_ptr<TCTDevice>> items_;
};

// The mirror of one wave device of the wave layer.
class TVoicePort {
public:
    explicit TVoicePort(uint32_t waveId) : WaveID(waveId) {}

    const uint32_t WaveID;
    uint32_t MHwnd = 0; // of its operation; kNoMediaHandle after a completion
    VoiceOperation State = VoiceOperation::None;
    TCTConnection* Connection = nullptr; // the call using the port
};

// The mirrors of one direction in ascending order of device ID.
class TVoicePorts {
public:
    TVoicePort& GetOrAdd(uint32_t waveId);
    TVoicePort* Find(uint32_t waveId) const;
    // The first port whose own media handle, or whose call's, is `mhwnd`.
    TVoicePort* FindByHandle(uint32_t mhwnd) const;
    // Forgets every port's call.
    void Unlink();
    void Clear();
    size_t Count() const { return items_.size(); }
    TVoicePort& operator[](size_t i) const { return *items_[i]; }

private:
    std::vector<std::unique_ptr<TVoicePort>> items_;
};

} // namespace voiceserver::voice
