// TVelCTVoice: the voice layer. A voice API addressed by device name and call ID over the CT
// driver (bound through TTSAPI) and the wave layer (TWAVE): answer, clear and retrieve calls,
// watch digits and silence, play files and play lists, record, store, trim and play back
// recordings. The driver's callbacks and the wave layer's notifications are decoded into device,
// voice and digit events for the owner.
//
// Loop thread only, every member: the layer is made on its owner's loop thread (in the voice
// server the engine thread), logs in to the driver there, so the driver calls back there, and
// hands that loop to the wave layer, which delivers its notifications there too. Nothing of the
// layer is touched by another thread, so it needs no lock (see docs/voice_layer.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "common/ctbinding/tsapi.h"
#include "platform/loop.h"
#include "platform/wave.h"
#include "voiceserver/voice/ct_devices.h"
#include "voiceserver/wave/wave_layer.h"

namespace voiceserver::voice {

// Results of the operations.
enum class CTVError : int32_t {
    CTVERROR_SUCCESS = 0,
    CTVERROR_UNKNOWN = 1, // a driver or wave call failed, or an exception
    CTVERROR_NOCTLOGIN = 10,
    CTVERROR_NOVOICELOGIN = 11,
    CTVERROR_NOCTLOGOUT = 12,
    CTVERROR_NOVOICELOGOUT = 13,
    CTVERROR_INVALIDDEVICE = 14,
    CTVERROR_DEVICEMONITORED = 15,
    CTVERROR_DEVICENOTMONITORED = 16,
    CTVERROR_INVALIDCALL = 17,
    CTVERROR_INVALIDCALLSTATE = 18,
    CTVERROR_NOSUPPORT = 19,       // not returned
    CTVERROR_ALREADYASSIGNED = 20, // not returned
    CTVERROR_VOICENOTASSIGNED = 21,
    CTVERROR_VOICEINSESSION = 22,
    CTVERROR_VOICENOSESSION = 23,
    CTVERROR_INVALIDRECORDDURATION = 24,
    CTVERROR_MONITORINGDIGITS = 25,
};

// Kinds of OnDeviceEvent.
enum class CTVDeviceEvent : uint32_t {
    CTVDEVICEEVENT_ONHOOK = 1,
    CTVDEVICEEVENT_OFFHOOK = 2,
    CTVDEVICEEVENT_RINGINGIN = 4,
    CTVDEVICEEVENT_RINGINGOUT = 8,
    CTVDEVICEEVENT_CONNECTED = 16,
    CTVDEVICEEVENT_HELD = 32,
    CTVDEVICEEVENT_BUSY = 64,
    CTVDEVICEEVENT_FAIL = 128,
    CTVDEVICEEVENT_DATA = 256,
    CTVDEVICEEVENT_NOTIFY = 0x10000,
    CTVDEVICEEVENT_MONITOR = 0x20000,
    CTVDEVICEEVENT_SERVICE = 0x40000,
    CTVDEVICEEVENT_EXISTS = 0x80000,
};

// Kinds of OnVoiceEvent.
enum class CTVVoiceEvent : uint32_t {
    CTVVOICEEVENT_PLAYSTART = 1,
    CTVVOICEEVENT_PLAYSTOP = 2,
    CTVVOICEEVENT_RECORDSTART = 4,
    CTVVOICEEVENT_RECORDSTOP = 8,
};

// Kinds of OnDigitEvent.
enum class CTVDigitEvent : uint32_t {
    CTVDIGITEVENT_GENERATED = 1,
    CTVDIGITEVENT_RECEIVED = 2,
};

// The device call states of the driver's line events that the layer tests.
namespace devt {
constexpr int32_t OnHook = 1, OffHook = 2, RingingIn = 3, RingingOut = 4, Connected = 5, Held = 10,
                  Failed = 11;
}

// What the layer asks of the driver.
inline constexpr const char* kApplicationName = "CTVoice";
inline constexpr int32_t kMonitorType = 2;    // control
inline constexpr int32_t kToneSilence = 32;   // the silence tone, watched and reported
inline constexpr int32_t kCauseBusy = 3;      // the cause of a failed call that is busy
inline constexpr int32_t kDigitModeDtmf = 1;  // DigitMode: passed to the driver as 2
inline constexpr int32_t kDigitModePulse = 2; // DigitMode: passed to the driver as 1

class TVelCTVoice {
public:
    using DeviceHandler = std::function<void(const std::string& device, CTVDeviceEvent kind, int32_t callId,
                                             const std::string& cli, const std::string& ddi, bool status)>;
    using DebugHandler = std::function<void(int32_t level, const std::string& text)>;
    using VoiceHandler = std::function<void(const std::string& device, CTVVoiceEvent kind, int32_t callId)>;
    using DigitHandler =
        std::function<void(const std::string& device, CTVDigitEvent kind, int32_t callId, char digit)>;

    // `loop` is the calling thread's loop; the wave layer plays on `devices`.
    explicit TVelCTVoice(platform::EventLoop& loop,
                         platform::WaveDevices& devices = platform::WaveDevices::system());
    // Frees the binding (which logs out and unloads the driver), then the wave layer, the devices
    // and the mirrors. Owners call Dissconnect first.
    ~TVelCTVoice();
    TVelCTVoice(const TVelCTVoice&) = delete;
    TVelCTVoice& operator=(const TVelCTVoice&) = delete;

    DeviceHandler OnDeviceEvent;
    DebugHandler OnDebug; // always level 0; every trace line is made only when set
    VoiceHandler OnVoiceEvent;
    DigitHandler OnDigitEvent;

    int32_t DigitMode = kDigitModeDtmf;
    int32_t DefaultRecordDuration = 10000; // ms, for a recording asked for with -1
    bool AutoMonitorDigits = false;
    int32_t RecordFormatTag = 1;
    int32_t RecordChannels = 1;
    int32_t RecordSPS = 11025;
    int32_t RecordBPS = 8;

    // The password is handed to the driver only; it is never traced.
    CTVError Connect(const std::string& login, const std::string& password);
    // Why the last Connect gave CTVERROR_NOCTLOGIN: the CT driver did not load (the reason, with
    // its path) or it loaded and refused the login; empty after a Connect that logged in.
    const std::string& ConnectFault() const { return connectFault_; }
    CTVError Dissconnect();
    bool IsLoggedIn();
    bool IsVoiceInitialized();

    CTVError MonitorDevice(const std::string& device);
    CTVError UnmonitorDevice(const std::string& device);
    CTVError SnapshotDeviceState(const std::string& device);
    CTVError Answer(const std::string& device, int32_t callId);
    CTVError Clear(const std::string& device, int32_t callId);
    CTVError Unhold(const std::string& device, int32_t callId);
    CTVError MonitorDigits(const std::string& device, int32_t callId);
    CTVError Play(const std::string& device, int32_t callId, const std::string& file);
    // Plays the call's recording (its wave-in device's) on its wave-out device.
    CTVError Playback(const std::string& device, int32_t callId);
    CTVError PlayStop(const std::string& device, int32_t callId);
    // Records for `durationMs` (-1: DefaultRecordDuration); an empty file keeps the recording in
    // the wave-in port for Store, Trim and Playback.
    CTVError RecordFormat(const std::string& device, int32_t callId, const std::string& file,
                          int32_t durationMs);
    CTVError RecordStop(const std::string& device, int32_t callId);
    CTVError Store(const std::string& device, int32_t callId, const std::string& file);
    // Why the last Store could not write its file (the file and the system's reason), handed over
    // once; empty after a Store that wrote it or failed before writing.
    std::string TakeStoreFault() { return std::exchange(storeFault_, {}); }
    // startMs -1 cuts offsetMs from the end, 0 from the start, above 0 from that position.
    CTVError Trim(const std::string& device, int32_t callId, int32_t startMs, int32_t offsetMs);
    CTVError NewPlayList(const std::string& device, int32_t callId);
    CTVError AddPlayList(const std::string& device, int32_t callId, const std::string& file);
    CTVError PlayList(const std::string& device, int32_t callId);
    // A silence of `silenceMs` during the call's recording ends the recording.
    CTVError MonitorSilence(const std::string& device, int32_t callId, int32_t silenceMs);

    // The decoders, registered with the binding and the wave layer by the constructor.
    void CTIDeviceEvent(const CTLineEventRecord* record);
    void CTEnvironmentEvent(const CTEnvironmentRecord* record);
    void CTMediaEvent(const CTMediaRecord* record);
    void CTDebug(int32_t level, const std::string& text);
    void VoiceEvent(const wave::TMediaEventRecord& record);
    void WDebug(int level, const std::string& text);

    TCTDevices& Devices() { return devices_; }
    TVoicePorts& InPorts() { return inPorts_; }
    TVoicePorts& OutPorts() { return outPorts_; }
    console::TTSAPI& Binding() { return *api_; }
    wave::TWAVE& Wave() { return *wave_; }

private:
    std::string connectFault_;
    std::string storeFault_;
    struct Target {
        TCTDevice* device = nullptr;
        TCTConnection* connection = nullptr;
    };
    enum class Direction { In, Out };

    void assertLoopThread() const;
    void Trace(const std::string& text);
    // The operation's name with "()" and one line per argument given.
    void TraceOperation(const char* name, const std::string* device, const int32_t* callId = nullptr,
                        const std::string* file = nullptr);
    void TraceResult(const char* call, int result);
    // Runs an operation; an exception gives CTVERROR_UNKNOWN (traced with `exceptionText` when given).
    template <class F> CTVError Guard(const char* exceptionText, F&& body);
    CTVError FindCall(const std::string& device, int32_t callId, Target& t) const;
    static bool Talking(const TCTConnection& c); // connected or held
    // Asks the driver for the call's wave device of `direction` (the call's wave ID) and finds its
    // mirror; links nothing.
    CTVError FindWaveDevice(TCTConnection& c, Direction direction, TVoicePort*& port);
    // What a call operation asks of the call before its own checks, tested in this order: talking
    // (else 18), no operation running (22), a play or a recording running (23).
    enum Need : unsigned { kAnyState = 0, kTalking = 1, kIdle = 2, kPlaying = 4, kRecording = 8 };
    // Traces the operation, finds the device (14) and checks its monitoring (16 when `monitored`
    // is asked for and missing, 15 the other way), then runs `body` on it.
    template <class F>
    CTVError OnDevice(const char* name, const std::string& device, bool monitored, F&& body);
    // Traces the operation, finds its call (14, 17), checks `needs`, then runs `body` on the call.
    template <class F>
    CTVError OnCall(const char* name, const std::string& device, int32_t callId, const std::string* file,
                    unsigned needs, const char* exceptionText, F&& body);
    // Finds the call's wave device of `direction` and runs `start`; when that succeeds the call and
    // the port are linked, the port takes the media handle and both take the operation. A start
    // that fails leaves both as they were: the end of the port's last operation, still to come,
    // must not reach this call.
    template <class F>
    CTVError Start(TCTConnection& c, Direction direction, VoiceOperation operation, F&& start);
    // Traces a wave call's result: 0 for success, else CTVERROR_UNKNOWN.
    CTVError WaveDone(const char* call, wave::WaveCode r);
    static CTVError DriverDone(int r);
    // Call events carry the call's ID, CLI and DDI and status true; device events call ID -1.
    void RaiseDevice(const std::string& device, CTVDeviceEvent kind, const TCTConnection* c, bool status);
    void RaiseVoice(const TCTConnection& c, CTVVoiceEvent kind);
    void RaiseDigit(const TCTConnection& c, CTVDigitEvent kind, char digit);
    // Empties the device list and fills it again from the driver's.
    void ListDevices();
    // Raises the event of the call's new state and follows it up (`cause`: the record's).
    void CallStateChanged(TCTDevice& d, TCTConnection& c, int32_t cause);
    // The end of a play (out) or recording (in) reported by the wave layer.
    void OperationStarted(TVoicePorts& ports, uint32_t mhwnd, CTVVoiceEvent kind);
    void OperationFinished(TVoicePorts& ports, uint32_t mhwnd, VoiceOperation operation, CTVVoiceEvent kind);

    platform::EventLoop& loop_;
    std::unique_ptr<console::TTSAPI> api_;
    std::unique_ptr<wave::TWAVE> wave_;
    TCTDevices devices_;
    TVoicePorts inPorts_;
    TVoicePorts outPorts_;
};

} // namespace voiceserver::voice
