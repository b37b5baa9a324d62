#include "common/ctbinding/tsapi.h"

#include <stdexcept>

#include "platform/paths.h"
#include "platform/text.h"

namespace console {

const char* const kDriverFile14 = "libvstapi14.so";
const char* const kDriverFile2x = "libvstapi2x.so";
const char* const kDriverDescription14 = "VEL CTI; TAPI 1.4 Driver Interface";
const char* const kDriverDescription2x = "VEL CTI; TAPI 2.x Driver Interface";

namespace {

TTSAPI* g_instance = nullptr;

enum class Kind { Required, Optional, Mwi };

template <typename F> F bind(platform::DynamicLibrary& library, const char* name, Kind kind) {
    F entry = library.function<F>(name);
    if (!entry && kind == Kind::Required)
        throw std::runtime_error(std::string("Cannot find DLL function ") + name);
    return entry;
}

// The driver's callbacks: each forwards to the single instance; a handler's exception stays here.
void lineCallback(const void* record) {
    try {
        if (g_instance && g_instance->OnLineEvent)
            g_instance->OnLineEvent(static_cast<const CTLineEventRecord*>(record));
    } catch (...) {
    }
}
void environmentCallback(const void* record) {
    try {
        if (g_instance && g_instance->OnEnvironmentEvent)
            g_instance->OnEnvironmentEvent(static_cast<const CTEnvironmentRecord*>(record));
    } catch (...) {
    }
}
void confirmationCallback(const void* record) {
    try {
        if (g_instance && g_instance->OnConfirmationEvent)
            g_instance->OnConfirmationEvent(static_cast<const CTConfirmationRecord*>(record));
    } catch (...) {
    }
}
void mediaCallback(const void* record) {
    try {
        if (g_instance && g_instance->OnMediaEvent)
            g_instance->OnMediaEvent(static_cast<const CTMediaRecord*>(record));
    } catch (...) {
    }
}
void debugCallback(int32_t level, const char* text) {
    try {
        if (g_instance && g_instance->OnDebugEvent)
            g_instance->OnDebugEvent(level, text ? std::string(text) : std::string());
    } catch (...) {
    }
}

} // namespace

bool LoadDriver(DriverHandle& driver, const std::string& path, bool raise) {
    FreeDriver(driver);
    try {
        if (!driver.library.load(path))
            throw std::runtime_error("Unable to load DLL " + platform::upperCase(path));
#define TSAPI_BIND(name, kind) driver.name = bind<PFN_##name>(driver.library, #name, Kind::kind);
        TSAPI_BOUND_EXPORTS(TSAPI_BIND)
#undef TSAPI_BIND
        if (!driver.TTAPIQueryMWI || !driver.TTAPISetMWI || !driver.TTAPIGetMWI) {
            driver.TTAPIQueryMWI = nullptr;
            driver.TTAPISetMWI = nullptr;
            driver.TTAPIGetMWI = nullptr;
        }
        return true;
    } catch (const std::exception& e) {
        FreeDriver(driver);
        if (raise)
            throw std::runtime_error(e.what());
        return false;
    }
}

void FreeDriver(DriverHandle& driver) {
    driver.library.unload();
    driver = DriverHandle{};
}

bool DriverLoaded(const DriverHandle& driver) {
    return driver.library.isLoaded();
}

TTSAPI::TTSAPI() {
    g_instance = this;
}

TTSAPI::~TTSAPI() {
    // Unloading a logged-in driver would leave its line-API registrations on the loop pointing
    // into freed code, so it logs out first; what it reports then goes to no handler of ours.
    if (g_instance == this)
        g_instance = nullptr;
    try {
        if (DriverLoaded(driver_) && driver_.TTAPIIsLoggedIn() != 0)
            driver_.TTAPILogoutServer();
    } catch (...) {
    }
    FreeDriver(driver_);
}

TTSAPI* TTSAPI::instance() {
    return g_instance;
}

void TTSAPI::SetLineEventCBProc(LineHandler handler) {
    OnLineEvent = std::move(handler);
    if (DriverLoaded(driver_))
        driver_.TTAPISetLineEventCBProc(lineCallback);
}

void TTSAPI::SetDebugCBProc(DebugHandler handler) {
    OnDebugEvent = std::move(handler);
    if (DriverLoaded(driver_))
        driver_.TTAPISetDebugCBProc(debugCallback);
}

void TTSAPI::SetEnvironmentEventCBProc(EnvironmentHandler handler) {
    OnEnvironmentEvent = std::move(handler);
    if (DriverLoaded(driver_))
        driver_.TTAPISetEnvironmentEventCBProc(environmentCallback);
}

void TTSAPI::SetConfirmationEventCBProc(ConfirmationHandler handler) {
    OnConfirmationEvent = std::move(handler);
    if (DriverLoaded(driver_))
        driver_.TTAPISetConfirmationEventCBProc(confirmationCallback);
}

void TTSAPI::SetMediaEventCBProc(MediaHandler handler) {
    OnMediaEvent = std::move(handler);
    if (DriverLoaded(driver_))
        driver_.TTAPISetMediaEventCBProc(mediaCallback);
}

bool TTSAPI::probe(const char* file) {
    DriverHandle probed;
    return LoadDriver(probed, (platform::libraryFolder() / file).string(), false);
}

int TTSAPI::TEnumServers(std::vector<std::string>* list) {
    found14_ = probe(kDriverFile14);
    if (found14_ && list)
        list->push_back(kDriverDescription14);
    found2x_ = probe(kDriverFile2x);
    if (found2x_ && list)
        list->push_back(kDriverDescription2x);
    return found14_ || found2x_ ? 0 : -1;
}

int TTSAPI::TLoginServer(int32_t window, const std::string& text1, const std::string& text2,
                         const std::string& description, const std::string& text3) {
    if (IsLoggedIn())
        return -1;
    const char* file = nullptr;
    if (description == kDriverDescription14)
        file = kDriverFile14;
    else if (description == kDriverDescription2x)
        file = kDriverFile2x;
    else
        return -1;
    if (!LoadDriver(driver_, (platform::libraryFolder() / file).string(), false))
        return -1;
    if (OnDebugEvent)
        driver_.TTAPISetDebugCBProc(debugCallback);
    if (OnLineEvent)
        driver_.TTAPISetLineEventCBProc(lineCallback);
    if (OnEnvironmentEvent)
        driver_.TTAPISetEnvironmentEventCBProc(environmentCallback);
    if (OnConfirmationEvent)
        driver_.TTAPISetConfirmationEventCBProc(confirmationCallback);
    if (OnMediaEvent)
        driver_.TTAPISetMediaEventCBProc(mediaCallback);
    return driver_.TTAPILoginServer(window, text1.c_str(), text2.c_str(), description.c_str(),
                                    text3.c_str()) == 0
               ? 0
               : -1;
}

int TTSAPI::TLogOutServer() {
    return DriverLoaded(driver_) ? driver_.TTAPILogoutServer() : -1;
}

bool TTSAPI::IsLoggedIn() {
    return DriverLoaded(driver_) && driver_.TTAPIIsLoggedIn() != 0;
}

bool TTSAPI::SetFirstDeviceInList() {
    return DriverLoaded(driver_) && driver_.TTAPISetFirstDeviceInList() != 0;
}

bool TTSAPI::SetNextDeviceInList() {
    return DriverLoaded(driver_) && driver_.TTAPISetNextDeviceInList() != 0;
}

const char* TTSAPI::GetCurrentDeviceInList() {
    return DriverLoaded(driver_) ? driver_.TTAPIGetCurrentDeviceInList() : nullptr;
}

bool TTSAPI::IsDeviceMonitored(const std::string& device) {
    return DriverLoaded(driver_) && driver_.TTAPIDeviceMonitored(device.c_str()) != 0;
}

int TTSAPI::MonitorStartDevice(const std::string& device, int32_t monitorType) {
    return DriverLoaded(driver_) ? driver_.TTAPIStartMonitor(device.c_str(), monitorType) : -1;
}

int TTSAPI::MonitorStopDevice(const std::string& device) {
    return DriverLoaded(driver_) ? driver_.TTAPIStopMonitor(device.c_str()) : -1;
}

int TTSAPI::MonitorStopAll() {
    return DriverLoaded(driver_) ? driver_.TTAPIStopMonitorAll() : -1;
}

int TTSAPI::TMakeCall(const std::string& device, const std::string& number) {
    return DriverLoaded(driver_) ? driver_.TTAPIMakeCall(device.c_str(), number.c_str()) : -1;
}

int TTSAPI::TAnswerCall(int32_t callId, const std::string& device) {
    return DriverLoaded(driver_) ? driver_.TTAPIAnswerCall(callId, device.c_str()) : -1;
}

int TTSAPI::TRetrieveCall(int32_t callId, const std::string& device) {
    return DriverLoaded(driver_) ? driver_.TTAPIRetrieveCall(callId, device.c_str()) : -1;
}

int TTSAPI::TClearCall(int32_t callId, const std::string& device) {
    return DriverLoaded(driver_) ? driver_.TTAPIClearCall(callId, device.c_str()) : -1;
}

int TTSAPI::TAlternateCall(int32_t heldCallId, int32_t currentCallId, const std::string& device) {
    return DriverLoaded(driver_) ? driver_.TTAPIAlternateCall(heldCallId, currentCallId, device.c_str()) : -1;
}

int TTSAPI::TConsultationTransfer(int32_t callId, const std::string& device, const std::string& number) {
    return DriverLoaded(driver_) ? driver_.TTAPIConsultationTransfer(callId, device.c_str(), number.c_str())
                                 : -1;
}

int TTSAPI::TBlindTransfer(int32_t callId, const std::string& device, const std::string& number) {
    return DriverLoaded(driver_) ? driver_.TTAPIBlindTransfer(callId, device.c_str(), number.c_str()) : -1;
}

int TTSAPI::TDirectTransfer(int32_t heldCallId, int32_t currentCallId, const std::string& device) {
    return DriverLoaded(driver_) ? driver_.TTAPIDirectTransfer(heldCallId, currentCallId, device.c_str())
                                 : -1;
}

int TTSAPI::TConferenceCall(int32_t heldCallId, int32_t currentCallId, const std::string& device) {
    return DriverLoaded(driver_) ? driver_.TTAPIConferenceCall(heldCallId, currentCallId, device.c_str())
                                 : -1;
}

int TTSAPI::TConferenceTransfer(int32_t callId, const std::string& device, const std::string& number) {
    return DriverLoaded(driver_) && driver_.TTAPIConferenceTransfer
               ? driver_.TTAPIConferenceTransfer(callId, device.c_str(), number.c_str())
               : -1;
}

int TTSAPI::TSnapshotDeviceState(const std::string& device) {
    if (!DriverLoaded(driver_))
        return -1;
    return driver_.TTAPISnapshotDeviceState(device.c_str()) == 0 ? 0 : -1;
}

int TTSAPI::TMediaGenerateDigit(int32_t callId, const std::string& device, uint8_t digit, int32_t mode) {
    return DriverLoaded(driver_) ? driver_.TTAPILineGenerateDigit(callId, device.c_str(), digit, mode) : -1;
}

int TTSAPI::TSetEnvironmentProperty(const CTEnvironmentProperty* property) {
    return DriverLoaded(driver_) ? driver_.TTAPISetEnvironmentProperty(property) : -1;
}

CTEnvironmentProperty* TTSAPI::TGetEnvironmentProperty() {
    return DriverLoaded(driver_) ? static_cast<CTEnvironmentProperty*>(driver_.TTAPIGetEnvironmentProperty())
                                 : nullptr;
}

int TTSAPI::GetCallWaveIdentifier(int32_t callId, const std::string& device, const std::string& deviceClass,
                                  int32_t* waveId) {
    return DriverLoaded(driver_)
               ? driver_.TTAPIGetCallWaveIdentifier(callId, device.c_str(), deviceClass.c_str(), waveId)
               : -1;
}

int TTSAPI::LineMonitorDigits(int32_t callId, const std::string& device, int32_t mode) {
    return DriverLoaded(driver_) ? driver_.TTAPILineMonitorDigits(callId, device.c_str(), mode) : -1;
}

int TTSAPI::LineMonitorTone(int32_t callId, const std::string& device, int32_t toneType, int32_t duration) {
    return DriverLoaded(driver_) ? driver_.TTAPILineMonitorTone(callId, device.c_str(), toneType, duration)
                                 : -1;
}

} // namespace console
