// TTSAPI: the CT driver bound at run time. It finds which driver builds are installed, loads the
// chosen one by absolute path, binds its exports by name, registers the program's handlers for
// the driver's callbacks and forwards to the bound exports; without a driver every method
// answers -1, false or nullptr and calls nothing.
//
// Loop thread only: the driver calls back on the thread that logged in, and the callbacks reach
// the TTSAPI made last.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ctdriver/ctdriver_api.h"
#include "platform/dynlib.h"

namespace console {

extern const char* const kDriverFile14;
extern const char* const kDriverFile2x;
extern const char* const kDriverDescription14;
extern const char* const kDriverDescription2x;

// The exports bound by name, in binding order: (name, kind). Kind Required: missing means the
// library is no driver; Optional: left empty when missing; Mwi: the message-waiting group, all
// three left empty when one is missing.
#define TSAPI_BOUND_EXPORTS(X)                                                                               \
    X(TTAPILoginServer, Required)                                                                            \
    X(TTAPILogoutServer, Required)                                                                           \
    X(TTAPIIsLoggedIn, Required)                                                                             \
    X(TTAPISetDebugCBProc, Required)                                                                         \
    X(TTAPISetLineEventCBProc, Required)                                                                     \
    X(TTAPISetEnvironmentEventCBProc, Required)                                                              \
    X(TTAPISetConfirmationEventCBProc, Required)                                                             \
    X(TTAPIGetEnvironmentServices, Required)                                                                 \
    X(TTAPIConnStatus, Required)                                                                             \
    X(TTAPIDeviceConfiguration, Required)                                                                    \
    X(TTAPIStartMonitor, Required)                                                                           \
    X(TTAPIStopMonitor, Required)                                                                            \
    X(TTAPIStopMonitorAll, Required)                                                                         \
    X(TTAPIDeviceMonitored, Required)                                                                        \
    X(TTAPIDeviceRegisterred, Required)                                                                      \
    X(TTAPISetFirstDeviceInList, Required)                                                                   \
    X(TTAPISetNextDeviceInList, Required)                                                                    \
    X(TTAPIGetCurrentDeviceInList, Required)                                                                 \
    X(TTAPIGetDeviceInformation, Required)                                                                   \
    X(TTAPIGetDeviceServices, Required)                                                                      \
    X(TTAPIGetCallInformation, Required)                                                                     \
    X(TTAPIGetCallServices, Required)                                                                        \
    X(TTAPIMakeCall, Required)                                                                               \
    X(TTAPIAnswerCall, Required)                                                                             \
    X(TTAPIClearCall, Required)                                                                              \
    X(TTAPIHoldCall, Required)                                                                               \
    X(TTAPIRetrieveCall, Required)                                                                           \
    X(TTAPIDeflectCall, Required)                                                                            \
    X(TTAPIDeflectCallFACCMC, Optional)                                                                      \
    X(TTAPIBlindTransfer, Required)                                                                          \
    X(TTAPIBlindTransferFACCMC, Optional)                                                                    \
    X(TTAPIConsultationTransfer, Required)                                                                   \
    X(TTAPIDirectTransfer, Required)                                                                         \
    X(TTAPIConferenceCall, Required)                                                                         \
    X(TTAPIAlternateCall, Required)                                                                          \
    X(TTAPIReconnectCall, Required)                                                                          \
    X(TTAPICallCompletion, Required)                                                                         \
    X(TTAPIAnswerCallFromQueue, Required)                                                                    \
    X(TTAPIDeflectCallFromQueue, Required)                                                                   \
    X(TTAPIParkCall, Required)                                                                               \
    X(TTAPIUnParkCall, Required)                                                                             \
    X(TTAPIQueryForward, Required)                                                                           \
    X(TTAPISetForward, Required)                                                                             \
    X(TTAPIGetForward, Required)                                                                             \
    X(TTAPIQueryDoNotDisturb, Required)                                                                      \
    X(TTAPISetDoNotDisturb, Required)                                                                        \
    X(TTAPIGetDoNotDisturb, Required)                                                                        \
    X(TTAPISnapshotDeviceState, Required)                                                                    \
    X(TTAPILineMonitorDigits, Required)                                                                      \
    X(TTAPILineGenerateDigit, Required)                                                                      \
    X(TTAPILineMonitorTone, Required)                                                                        \
    X(TTAPILineGenerateTone, Required)                                                                       \
    X(TTAPIGetCallWaveIdentifier, Required)                                                                  \
    X(TTAPISetMediaEventCBProc, Required)                                                                    \
    X(TTAPIGetEnvironmentProperty, Required)                                                                 \
    X(TTAPISetEnvironmentProperty, Required)                                                                 \
    X(TTAPIDialCall, Required)                                                                               \
    X(TTAPIDialFAC, Optional)                                                                                \
    X(TTAPIDialCMC, Optional)                                                                                \
    X(TTAPIHostRequestDevice, Required)                                                                      \
    X(TTAPIHostRequestCall, Required)                                                                        \
    X(TTAPIPickupCall, Required)                                                                             \
    X(TTAPIConferenceTransfer, Optional)                                                                     \
    X(TTAPIQueryMWI, Mwi)                                                                                    \
    X(TTAPISetMWI, Mwi)                                                                                      \
    X(TTAPIGetMWI, Mwi)

// A loaded driver library and its bound entries (empty where not bound).
struct DriverHandle {
    platform::DynamicLibrary library;
#define TSAPI_ENTRY(name, kind) PFN_##name name = nullptr;
    TSAPI_BOUND_EXPORTS(TSAPI_ENTRY)
#undef TSAPI_ENTRY
};

// Loads `path` into `driver` (releasing what it held) and binds the exports. False when the file
// does not load or lacks a required export; then nothing is held, and with `raise` a
// std::runtime_error says why ("Unable to load DLL <PATH>", "Cannot find DLL function <name>").
bool LoadDriver(DriverHandle& driver, const std::string& path, bool raise);
void FreeDriver(DriverHandle& driver);
bool DriverLoaded(const DriverHandle& driver);

class TTSAPI {
public:
    using LineHandler = std::function<void(const CTLineEventRecord* record)>;
    using EnvironmentHandler = std::function<void(const CTEnvironmentRecord* record)>;
    using ConfirmationHandler = std::function<void(const CTConfirmationRecord* record)>;
    using MediaHandler = std::function<void(const CTMediaRecord* record)>;
    using DebugHandler = std::function<void(int32_t level, const std::string& text)>;

    TTSAPI(); // becomes the single instance
    ~TTSAPI();
    TTSAPI(const TTSAPI&) = delete;
    TTSAPI& operator=(const TTSAPI&) = delete;

    // The instance that receives the driver's callbacks (the one made last), or nullptr.
    static TTSAPI* instance();

    // Store a handler; with a driver loaded, also register the callback with it.
    void SetLineEventCBProc(LineHandler handler);
    void SetDebugCBProc(DebugHandler handler);
    void SetEnvironmentEventCBProc(EnvironmentHandler handler);
    void SetConfirmationEventCBProc(ConfirmationHandler handler);
    void SetMediaEventCBProc(MediaHandler handler);

    // Probes both driver files in the installation's library folder; appends the description of
    // each that loads and binds to `list` when given. 0 when one was found, else -1.
    int TEnumServers(std::vector<std::string>* list = nullptr);
    bool Found14() const { return found14_; }
    bool Found2x() const { return found2x_; }

    // Loads the driver of `description` (exactly one of the two), registers the handlers set and
    // logs in. 0 when logged in, else -1 (also when already logged in).
    int TLoginServer(int32_t window, const std::string& text1, const std::string& text2,
                     const std::string& description, const std::string& text3);

    // Forwarding; without a driver (or without the entry) -1, false or nullptr.
    int TLogOutServer();
    bool IsLoggedIn();
    bool SetFirstDeviceInList();
    bool SetNextDeviceInList();
    const char* GetCurrentDeviceInList();
    bool IsDeviceMonitored(const std::string& device);
    int MonitorStartDevice(const std::string& device, int32_t monitorType);
    int MonitorStopDevice(const std::string& device);
    int MonitorStopAll();
    int TMakeCall(const std::string& device, const std::string& number);
    int TAnswerCall(int32_t callId, const std::string& device);
    int TRetrieveCall(int32_t callId, const std::string& device);
    int TClearCall(int32_t callId, const std::string& device);
    int TAlternateCall(int32_t heldCallId, int32_t currentCallId, const std::string& device);
    int TConsultationTransfer(int32_t callId, const std::string& device, const std::string& number);
    int TBlindTransfer(int32_t callId, const std::string& device, const std::string& number);
    int TDirectTransfer(int32_t heldCallId, int32_t currentCallId, const std::string& device);
    int TConferenceCall(int32_t heldCallId, int32_t currentCallId, const std::string& device);
    int TConferenceTransfer(int32_t callId, const std::string& device, const std::string& number);
    // 0 stays 0, any other result becomes -1.
    int TSnapshotDeviceState(const std::string& device);
    // The digit is one byte, passed on widened.
    int TMediaGenerateDigit(int32_t callId, const std::string& device, uint8_t digit, int32_t mode);
    int TSetEnvironmentProperty(const CTEnvironmentProperty* property);
    CTEnvironmentProperty* TGetEnvironmentProperty();
    // The voice layer's additions.
    int GetCallWaveIdentifier(int32_t callId, const std::string& device, const std::string& deviceClass,
                              int32_t* waveId);
    int LineMonitorDigits(int32_t callId, const std::string& device, int32_t mode);
    int LineMonitorTone(int32_t callId, const std::string& device, int32_t toneType, int32_t duration);

    // The bound entries, for the exports reached without a method of their own.
    const DriverHandle& driver() const { return driver_; }

    LineHandler OnLineEvent;
    DebugHandler OnDebugEvent;
    EnvironmentHandler OnEnvironmentEvent;
    ConfirmationHandler OnConfirmationEvent;
    MediaHandler OnMediaEvent;

private:
    bool probe(const char* file);

    DriverHandle driver_;
    bool found14_ = false;
    bool found2x_ = false;
};

} // namespace console
