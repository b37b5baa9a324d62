// The console's settings: one object, read from the machine's registry at start and written
// back at the end, under "\Software\Vel Systems\Call Plexa\": the shared "Defaults" key and the
// console's "Zarazeri\Defaults", "\Logging", "\Preferences" (with its list sub-keys) and
// "\Version". Numbers are DWORD values, texts string values, flags string values "Yes"/"No".
//
// A value that is missing or cannot be read (another type) takes its default; a value that
// could not be read, and was not changed since, is not written back, so a damaged value is
// left for the operator to see instead of being replaced by a default. The same holds for a
// key that could not be opened.
//
// Main thread only (the window and its dialogs change the fields); other threads read them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/display_columns.h"
#include "console/model/function_keys.h"
#include "console/model/queue_call_colours.h"

namespace platform {
class Registry;
}

namespace console {

inline constexpr const char* kRegistryRoot = "\\Software\\Vel Systems\\Call Plexa\\";

// Flags as stored: true exactly when the text, upper-cased, is "YES".
bool GP_GetBoolFromStr(std::string_view text);
bool GP_GetBooleanValue(std::string_view text);
// "Yes" / "No" (also for log lines).
std::string GP_GetStrFromBool(bool value);
std::string GP_GetStringValue(bool value);

struct CustomColour {
    std::string Name;  // "ColorA" ... "ColorP"
    std::string Value; // "0" at creation
};

class TRegistryObject {
public:
    // Reads "Default Language" from "Zarazeri\Defaults" (creating the key), "English" when absent.
    explicit TRegistryObject(platform::Registry& registry);
    // The same on the machine's registry.
    TRegistryObject();
    ~TRegistryObject();
    TRegistryObject(const TRegistryObject&) = delete;
    TRegistryObject& operator=(const TRegistryObject&) = delete;

    // Binds F2 to F12 to their actions (captions from the window's text table) and gives the
    // window's DisplayCamponCallsAction the shortcut Ctrl+F5.
    void SetupFunctionKeys();
    // The external access number when "Use External Access Digit" is set, else empty.
    std::string GetExternalAccessNo() const;
    // The length of GetExternalAccessNo / "External Suffix", or 1 when empty.
    int GetExternalAccessLength() const;
    int GetExternalSuffixLength() const;
    // Stores a new log folder, ending with "\" (an empty text becomes "\").
    void SetLogLocation(const std::string& location);

    // "Defaults"
    std::string ServerName;
    int32_t ServerPortNo = 0;
    std::string ServerName2;
    int32_t ServerPortNo2 = 0;
    std::string LastConnectedServer;
    std::string CTDriverName;

    // "Zarazeri\Defaults"
    std::string DefaultLanguage;
    std::string SearchType;
    std::string RemoveSearchCharacters;
    bool AutoDial = false;
    int32_t DialDelay = 0;
    int32_t RingDelay = 0; // 0: the application timer's own interval
    int32_t BeepDelay = 0;
    int32_t TapiConnectDelay = 0;
    std::string WaveLocation;
    bool AllowBrowseForWaveFile = false;
    std::string QueuedWaveFile;
    std::string RevertedWaveFile;
    bool ClearRetrieveCallFailures = false;
    bool TransferRecallProcessing = false;
    bool ToggleCallAvailable = false;
    bool ServerBasedCallControl = false;
    bool ServerBasedBlindTransfer = false;
    std::string ContactNumberType;
    int32_t NoOfRecordsPerConfigRequest = 0;
    int32_t IPRetryFailCount = 0;
    int32_t IPRetryDelayMilliseconds = 0;
    int32_t PrimaryConnectionDelayMilliseconds = 0;
    bool AllowColumnNameChange = false;
    bool MusicOnHold = false;
    bool PadPrimarySort = false;
    bool PadSecondarySort = false;
    bool SendBLFCallsToServiceQueue = false;
    bool ShowAlternateServer = false;
    int32_t ServerRequestsTimeOutMS = 0;
    bool UseExternalAccessDigit = false;
    bool AutoCampon = false;
    bool AutoCamponReEstablish = false;
    bool BLFDevicesHaveCallWaiting = false;
    bool AutoAnswerCalls = false;
    int32_t AutoAnswerDelay = 0;
    int32_t AutoAnswerHoldRecallPriority = 0;
    int32_t AutoAnswerCampOnRecallPriority = 0;
    int32_t AutoAnswerTransferRecallPriority = 0;
    int32_t AutoAnswerParkRecallPriority = 0;
    bool AutoConnectCallsOnMyDevice = false;
    bool AutoAnswerACDTypeCalls = false;
    int32_t AnswerNextFailureMaxRetries = 0;
    int32_t VoicemailPrefixLength = 0;
    bool AllowCallParking = false;
    bool OnlyShowCallRelatedParkDevices = false;
    bool SwitchAutoAnswersHeldCalls = false;
    bool ShowFilterSearchDuplicateContacts = false;
    bool StripDigitProcessing = false;
    bool AlwaysUseZarazeriPageGroups = false;

    // "Zarazeri\Logging"
    std::string GeneralLogLocation;
    std::string GeneralLogFile;
    int32_t MaximumLogFiles = 0;
    int32_t MaximumLogLines = 0;
    bool LoggingOn = false;
    bool FullLoggingOn = false;

    // "Zarazeri\Preferences"
    bool PopupOnQueuedCalls = false;
    bool PopupOnMyCalls = false;
    bool AutoMinimize = false;
    bool QueuedRingOn = false;
    bool RevertedRingOn = false;
    bool NoTonesWhenUnavailable = false;
    std::string UserName;
    std::string UserExt;
    std::string UserType;
    std::string ExternalAccessNo;
    std::string ExternalSuffix;
    std::string VoicemailPrefix;
    bool OneKeyPersonalCallPark = false;
    bool AutocallAfterPersonalCallPark = false;
    bool ShowAllParkDevicesAfterCallPark = false;
    bool DisplayCallRoutingTag = false;
    bool DisplayCallRevertedReason = false;
    bool PresenceStatusPrompt = false;
    bool DisplayDragImage = false;
    bool DisplayPageMessageReplies = false;
    int32_t QueuedCallsHeight = 0;
    int32_t SpeedDialHeight = 0;
    int32_t HoldCallsPanelHeight = 0;
    int32_t QueuesListWidth = 0;
    bool DisplayQueues = false;
    bool DisplaySpeedDial = false;
    bool DisplayAllQueues = false;
    bool DisplayQueueStatistics = false;
    bool DisplayCampedOnCalls = false;
    bool DisplaySalutation = false;
    bool DisplayCallControlToolbar = false;
    bool FloatingCallControlToolbar = false;
    int32_t FloatingCallControlToolbarTop = 0;
    int32_t FloatingCallControlToolbarLeft = 0;
    int32_t QueuedCallsWidth = 0;
    int32_t ContactsHeight = 0;
    int32_t TopSplitterHeight = 0;
    bool StartMaximized = false;
    int32_t StartHeight = 0;
    int32_t StartWidth = 0;
    int32_t PageFormWidth = 0;
    int32_t PageFormHeight = 0;
    int32_t SpeedDialNameColumnWidth = 0;
    int32_t SpeedDialPhoneNumberColumnWidth = 0;
    int32_t SpeedDialCompanyColumnWidth = 0;
    int32_t HeldTimeColumnWidth = 0;
    int32_t HeldForColumnWidth = 0;
    int32_t HeldCallFromColumnWidth = 0;
    int32_t HeldStatusColumnWidth = 0;
    int32_t InternalExtensionsColumnWidth = 0;
    bool SelectedSectionColourChange = false;
    int32_t SelectedSectionFontColour = 0;
    std::string NoOfInternalSearchFields;
    std::string NoOfExternalSearchFields;
    std::string NoOfBLFSearchFields;
    bool DisplayCallFilterBusyLamp = false;
    bool BLFFilterOn = false;
    bool INTFilterOn = false;
    bool EXTFilterOn = false;
    bool BLFFilterSearchOn = false;
    bool INTFilterSearchOn = false;
    bool EXTFilterSearchOn = false;
    std::string LastActiveContactWindow;
    bool DisplayCallRelatedParkDevices = false;

    // "Zarazeri\Version"
    std::string Platform; // the host telephone system

    // Console features the server's environment properties switch on (not stored; false at
    // start).
    bool AllowContactDeletions = false;
    bool AllowInternalContactAdditions = false;
    bool AllowExternalContactAdditions = false;
    bool AllowContactAmendments = false;
    bool AllowPresenceStatusAmendments = false;

    // "ColorA" to "ColorP", the colour picker's custom colours.
    std::vector<CustomColour> CustomColours;
    TKeysList Keys;
    TKeysActionList KeyActions;
    // Columns of G_DisplayNamesList (the order: of G_DisplayNoNamesList), not owned.
    TDisplayColumnList BusyLampColumns;
    TDisplayColumnList InternalColumns;
    TDisplayColumnList ExternalColumns;
    TDisplayColumnList AlternateNumbersColumns;
    TDisplayColumnList AlternateNumbersOrder;
    // Default sort (0) and sorts 1 to 6 of each directory: columns of G_DisplayNamesList or nullptr.
    std::array<TDisplayColumn*, 7> BusyLampSorts{};
    std::array<TDisplayColumn*, 7> InternalSorts{};
    std::array<TDisplayColumn*, 7> ExternalSorts{};
    TQCallColoursList QueueCallColours;

    // How a value fared at the last read ("key\value" of the root path, as the registry spells it).
    enum class ReadState { NotRead, Read, Missing, Unreadable };
    ReadState ValueReadState(const std::string& key, const std::string& name) const;

private:
    TRegistryObject(std::string language, int);
    friend class SettingsIo;
    struct ReadRecord {
        ReadState state = ReadState::NotRead;
        std::string fallback; // the value as it would be written, for an unreadable value
    };
    std::map<std::string, ReadRecord> readStates_; // folded "key\name"
    std::map<std::string, bool> keysRead_;         // folded key: opened at the last read
};

// Reads every setting into the settings object (nothing when it does not exist).
void GP_ReadRegistry(platform::Registry& registry);
void GP_ReadRegistry();
// Writes the settings back (nothing when the object does not exist).
void GP_WriteRegistry(platform::Registry& registry);
void GP_WriteRegistry();

} // namespace console
