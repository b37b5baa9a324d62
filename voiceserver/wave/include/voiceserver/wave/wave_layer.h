// TWAVE: plays wave files and records on the voice ports' wave devices, stores recordings as
// RIFF WAVE files, trims them and copies them to a wave-out port for playback.
//
// A play or recording runs on its own: the device hands finished buffers back on the device
// thread, the runtime thread finishes them, and the end of each play (301) and recording (303)
// reaches OnMediaEvent on the loop given to the constructor (the owner's loop; in the voice
// server the engine's). Every instance has its own device callback context, so several layers
// may live in one process and none ever sees another's completions.
//
// Operations, OnDebug and OnMediaEvent: loop thread only. Traces made on the other threads are
// queued and handed to OnDebug on the loop as well.
//
// Results: WaveCode (0, -1, -2, -4, -6).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/loop.h"
#include "platform/riff.h"
#include "platform/wave.h"
#include "voiceserver/wave/wave_events.h"
#include "voiceserver/wave/wave_ports.h"

namespace voiceserver::wave {

enum class WaveCode : int {
    Ok = 0,
    Failure = -1,
    NotInitialised = -2,
    NoPort = -4, // no port with that device ID or handle, or a missing argument
    Busy = -6,   // the port is busy (for a stop: not busy)
};

// The device kinds of the device-list walk.
constexpr int kDeviceKindIn = 1;
constexpr int kDeviceKindOut = 2;

class TWAVE {
public:
    using DebugHandler = std::function<void(int level, const std::string& text)>;
    using MediaHandler = std::function<void(const TMediaEventRecord& record)>;

    // Loop thread only (`loop` must be the calling thread's loop). Starts both threads.
    explicit TWAVE(platform::EventLoop& loop,
                   platform::WaveDevices& devices = platform::WaveDevices::system());
    // Loop thread only. Stops the runtime thread and the delivery steps, stops and closes what
    // is still playing or recording, and frees what is still queued undelivered.
    virtual ~TWAVE();
    TWAVE(const TWAVE&) = delete;
    TWAVE& operator=(const TWAVE&) = delete;

    DebugHandler OnDebug;
    MediaHandler OnMediaEvent;

    bool TMediaIsInitialized() const { return initialised_; }
    WaveCode TMediaInitialize();
    WaveCode TMediaUninitialize();

    // kind: kDeviceKindIn or kDeviceKindOut.
    bool TMediaSetFirstDeviceInList(int kind);
    bool TMediaSetNextDeviceInList(int kind);
    // The device ID under the cursor, 0 before the walk began, -1 for another kind.
    int64_t TMediaGetCurDeviceInList(int kind) const;

    WaveCode TMediaPlayFile(uint32_t aWaveID, const std::string& aFileName, uint32_t& MHwnd);
    WaveCode TMediaPlayClearBuffer(uint32_t aWaveID);
    // Loads the file into the port's play buffer; a second file is appended to the same samples.
    WaveCode TMediaPlayLoadBuffer(uint32_t aWaveID, const std::string& aFileName);
    WaveCode TMediaPlayBuffer(uint32_t aWaveID, uint32_t& MHwnd);
    WaveCode TMediaStopPlay(uint32_t MHwnd);

    // One buffer for aMsBuffer milliseconds; with a file name the recording is stored there when
    // it ends, without one it stays in the in-port for store, trim and playback.
    WaveCode TMediaRecordFormat(uint32_t aWaveID, const std::string& aFileName, uint16_t aFormat,
                                uint16_t aChannels, uint32_t aSPS, uint16_t aBPS, uint32_t aMsBuffer,
                                uint32_t& MHwnd);
    WaveCode TMediaStopRecordFile(uint32_t MHwnd);
    // Writes the recording held by the in-port to the file; `why`, when given, gets the file and
    // the system's reason when it cannot be written.
    WaveCode TMediaRecordStore(uint32_t aWaveID, const std::string& aFileName, std::string* why = nullptr);
    // iStartMs -1 cuts iOffsetMs from the end, 0 from the start, above 0 from that position.
    WaveCode TMediaRecordTrim(uint32_t aWaveID, int32_t iStartMs, uint32_t iOffsetMs);
    // Plays the recording held by in-port aWaveInID on out-port aWaveOutID.
    WaveCode TMediaRecordPlayback(uint32_t aWaveInID, uint32_t aWaveOutID, uint32_t& MHwnd);

    TVoicePorts& InPorts() { return inPorts_; }
    TVoicePorts& OutPorts() { return outPorts_; }
    platform::WaveDevices& Devices() { return devices_; }
    // The runtime thread's progress marker, for traces of a stuck thread.
    uint32_t RuntimeMarker() const { return runtimeThread_ ? runtimeThread_->Marker() : 0; }

protected:
    // Trace forms. Any thread; off the loop thread the text is queued for the loop.
    void Trace(const std::string& text, int level = 3);
    void TraceCode(const std::string& text, uint32_t code);
    void TraceNum(const std::string& text, int64_t n);
    void TraceStr(const std::string& text, const std::string& s);
    void TraceException(const std::string& routine, const std::exception& e);
    void TraceMemory(const std::string& text);

    void assertLoopThread() const;

private:
    friend class TMediaEventRuntimeThread;
    friend class TMediaEventProcessThread;

    // The device callback's way back into one instance; outlives it while callbacks may come.
    struct CallbackContext {
        std::mutex mutex;
        TWAVE* wave = nullptr; // null once the layer is gone
    };

    bool InitializeWave(TVoicePorts& ports);
    bool UninitializeWave(TVoicePorts& ports);
    bool LoadWaveOutBuffer(TVoicePort& port, const std::string& fileName);
    bool AppendWaveOutBuffer(TVoicePort& port, const std::string& fileName);
    bool PlayWaveOutBuffer(TVoicePort& port, uint32_t& MHwnd);
    // PlayWaveOutBuffer; on failure the port's buffers are freed and `failText` traced.
    WaveCode PlayOrFree(TVoicePort& port, uint32_t& MHwnd, const std::string& failText);
    bool RecordWaveInBuffer(TVoicePort& port, const std::string& fileName, uint16_t aFormat,
                            uint16_t aChannels, uint32_t aSPS, uint16_t aBPS, uint32_t aMsBuffer,
                            uint32_t& MHwnd);
    bool StoreWaveInBuffer(TVoicePort& port, const std::string& fileName, std::string* why = nullptr);
    bool LoadMemoryBuffer(TVoicePort& in, TVoicePort& out);
    bool ReadWave(const std::string& routine, const std::string& fileName, platform::WaveFile& file);
    // The checks that open the operations: initialised, a port, and in the state wanted (else
    // `otherText` and Busy).
    WaveCode CheckState(TVoicePort* port, PortState wanted, const std::string& otherText);
    // Before a start on a port whose operation was stopped: waits, bounded, for the runtime thread
    // to end that operation (docs/hang_ups.md).
    void AwaitStoppedEnd(TVoicePort& port);
    // The runtime thread's last step of an end: the operations own the port again.
    void SetIdle(TVoicePort& port);
    // CheckState for the port with that ID, which must be idle.
    WaveCode CheckPort(TVoicePorts& ports, uint32_t waveId, TVoicePort*& port, const std::string& busyText);
    // The two stops: set the abort flag and reset the running device.
    WaveCode StopOperation(TVoicePorts& ports, uint32_t MHwnd, const std::string& routine,
                           const std::string& resetFn);
    // CheckPort on the in-ports, and a recording held there.
    WaveCode CheckRecording(uint32_t aWaveID, TVoicePort*& port, const std::string& routine);
    TVoiceBuffer& AddBuffer(TVoicePort& port);
    void RemoveBuffer(TVoicePort& port, TVoiceBuffer& buffer);
    void FreeBuffers(TVoicePort& port);
    platform::WaveCallback MakeCallback();
    void WaveCallbackEventProc(platform::WaveHandle hWave, platform::WaveMessage message,
                               platform::WaveHeader* header);
    // Closes and forgets the port's device; traces `text` with the result on error (or always).
    void CloseDevice(TVoicePort& port, const std::string& text, bool traceSuccess = false);
    // Ends the port's play: closes the device and queues 301 carrying `error`.
    void EndPlay(TVoicePort& port, platform::WaveResult error);
    // The queued notice, for Withdraw (only to compare: the queue owns it).
    const TOfflineEvent* QueueMedia(MediaCode code, uint32_t mhwnd, bool deliver = true, uint32_t value = 0);
    uint32_t NewMHwnd();

    // One pass of each thread.
    void RuntimeStep();
    void FinishInData(TVoicePort& port, TVoiceBuffer& buffer);
    void FinishOutDone(TVoicePort& port, TVoiceBuffer& buffer);
    void ProcessStep();

    template <class F> WaveCode Guard(const char* routine, F&& body);

    platform::EventLoop& loop_;
    platform::WaveDevices& devices_;
    bool initialised_ = false;
    TVoicePorts inPorts_{platform::WaveDirection::In};
    TVoicePorts outPorts_{platform::WaveDirection::Out};
    int inCursor_ = -1;
    int outCursor_ = -1;
    uint32_t lastMHwnd_ = 0;
    TOfflineEvents processQueue_;
    TOfflineEvents runtimeQueue_;
    std::shared_ptr<CallbackContext> context_;
    std::mutex endMutex_; // with ended_: a port's end, for AwaitStoppedEnd
    std::condition_variable ended_;
    std::unique_ptr<TMediaEventProcessThread> processThread_;
    std::unique_ptr<TMediaEventRuntimeThread> runtimeThread_;
};

} // namespace voiceserver::wave
