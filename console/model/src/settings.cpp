/*
 * Loads the console's settings from the registry into TRegistryObject and writes them back. A
 * table describes the plain values and SettingsIo walks it in both directions, while column lists,
 * sorts and colours have routines of their own. Reading comes first: it records how keys and
 * values fared, and writing consults those records so that a default does not replace data that
 * could not be read. Display names are loaded before the sorts and columns that are looked up
 * through them. The GP_ functions at the end wrap a pass in one registry update and log
 * exceptions.
 */
#include "console/model/settings.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>

#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/window_services.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace console {

namespace {

const std::string kRoot = kRegistryRoot;
// The address of these constants matters as well as their text: readValuesOf and writeValuesOf
// pick table rows by comparing pointers. Pass the constant itself, since a literal with the same
// characters may have another address and match no row.
const char* const kDefaults = "Defaults";
const char* const kConsoleDefaults = "Zarazeri\\Defaults";
const char* const kLogging = "Zarazeri\\Logging";
const char* const kPreferences = "Zarazeri\\Preferences";
const char* const kDisplayNames = "Zarazeri\\Preferences\\Display Names";
const char* const kDisplayNoNames = "Zarazeri\\Preferences\\Display Names\\Display No Names";
const char* const kSecondarySort = "Zarazeri\\Preferences\\Secondary Sort";
const char* const kQueueCallColours = "Zarazeri\\Preferences\\Queue Call Colours";
const char* const kBusyLampDisplay = "Zarazeri\\Preferences\\Busy Lamp Display";
const char* const kInternalDisplay = "Zarazeri\\Preferences\\Internal Display";
const char* const kExternalDisplay = "Zarazeri\\Preferences\\External Display";
const char* const kAlternateDisplay = "Zarazeri\\Preferences\\Alternate Numbers Display";
const char* const kAlternateOrder =
    "Zarazeri\\Preferences\\Alternate Numbers Display\\Alternate Numbers Order";
const char* const kVersion = "Zarazeri\\Version";

std::string trim(std::string_view s) {
    return std::string(platform::trim(s));
}

// StrToIntDef(text, 0): a decimal number (with sign) or "$" and hex digits, else 0.
int32_t toIntDef(const std::string& text) {
    if (text.empty())
        return 0;
    const char* s = text.c_str();
    int base = 10;
    bool negative = false;
    // The sign is taken off here so that it may also stand before "$": "-$10" gives negative =
    // true, base 16 and digits "10", hence -16.
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    if (*s == '$') {
        base = 16;
        ++s;
    }
    // strtoll would itself accept a sign or a leading blank, so "--5" or "$ 5" would pass without
    // this test. A lone "-" or "$" has no digits left and gives 0 as well.
    if (*s == '\0' || *s == '-' || *s == '+' || *s == ' ')
        return 0;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, base);
    // Trailing characters make the whole text invalid: "12px" gives 0, not 12. errno catches
    // numbers too long even for long long, which is why it is cleared before the call.
    if (*end != '\0' || errno != 0)
        return 0;
    if (negative)
        v = -v;
    // The range is checked in 64 bits after the sign is applied, so "-2147483648" is accepted
    // while "2147483648" gives 0.
    if (v < INT32_MIN || v > INT32_MAX)
        return 0;
    return static_cast<int32_t>(v);
}

// Without a console window there is nothing to translate with, so the English text is returned
// unchanged. Defaults and captions obtained this way therefore depend on whether the window exists
// at the time of the call.
std::string consoleText(std::string_view english) {
    ConsoleWindow* w = consoleWindow();
    return w ? w->ConsoleText(english) : std::string(english);
}

// Defaults that are not constants.
enum class Dynamic {
    None,
    Kept, // keeps what the constructor or an earlier step put there
    ProgramFolder,
    BusyLampText,
    CallListPanelHeight,
    SpeedDialPanelHeight,
    ParkDevicesPanelHeight,
    QueueListPanelWidth,
    LeftBasePanelWidth,
    ContactBasePanelHeight,
    TopBaseSplitterPanelHeight,
    WindowHeight,
    WindowWidth,
};

// Bits that can be combined. kTrim strips the text read before it is converted or stored,
// kNotSaved makes writeValue skip the row, and kLogLocation sends the text through SetLogLocation
// instead of straight into the field.
enum SettingFlags : unsigned { kTrim = 1, kNotSaved = 2, kLogLocation = 4 };

enum class Kind { Text, Number, Flag };

// One row of the settings table. kind decides which of the three member pointers is set and which
// default applies; the other two pointers stay null and must not be dereferenced. T, N and F build
// rows that keep this rule.
struct Setting {
    const char* key;
    const char* name;
    Kind kind;
    std::string TRegistryObject::*text = nullptr;
    int32_t TRegistryObject::*number = nullptr;
    bool TRegistryObject::*flag = nullptr;
    const char* textDefault = "";
    int32_t numberDefault = 0;
    bool flagDefault = false;
    Dynamic dynamic = Dynamic::None;
    unsigned flags = 0;
};

// Builds a text row. dyn comes after flags, so a row with a computed default but no flags has to
// pass 0 for flags.
Setting T(const char* key, const char* name, std::string TRegistryObject::*f, const char* def,
          unsigned flags = 0, Dynamic dyn = Dynamic::None) {
    Setting s{key, name, Kind::Text};
    s.text = f;
    s.textDefault = def;
    s.flags = flags;
    s.dynamic = dyn;
    return s;
}
Setting N(const char* key, const char* name, int32_t TRegistryObject::*f, int32_t def, unsigned flags = 0,
          Dynamic dyn = Dynamic::None) {
    Setting s{key, name, Kind::Number};
    s.number = f;
    s.numberDefault = def;
    s.flags = flags;
    s.dynamic = dyn;
    return s;
}
Setting F(const char* key, const char* name, bool TRegistryObject::*f, bool def, unsigned flags = 0,
          Dynamic dyn = Dynamic::None) {
    Setting s{key, name, Kind::Flag};
    s.flag = f;
    s.flagDefault = def;
    s.flags = flags;
    s.dynamic = dyn;
    return s;
}
// Wraps a finished row so that applyDefault leaves its field alone. The default given to the inner
// T or F then has no effect: a missing value keeps what the object already holds, also when the
// settings are read a second time.
Setting Kept(Setting s) {
    s.dynamic = Dynamic::Kept;
    return s;
}

using R = TRegistryObject;
constexpr bool Yes = true;
constexpr bool No = false;

// Built once, on the first call, and shared by reading and writing, so a plain setting is added by
// one row here. Rows of a key are handled in table order. The value names are what is stored:
// changing one makes the old stored value go unnoticed and the setting fall back to its default.
const std::vector<Setting>& settingsTable() {
    static const std::vector<Setting> table = {
        // "Defaults", shared with the other programs.
        T(kDefaults, "Server Name", &R::ServerName, "", kTrim),
        N(kDefaults, "Server Port No.", &R::ServerPortNo, 0),
        T(kDefaults, "Server Name 2", &R::ServerName2, "", kTrim),
        N(kDefaults, "Server Port No. 2", &R::ServerPortNo2, 0),
        T(kDefaults, "Last Connected Server", &R::LastConnectedServer, "", kTrim),
        T(kDefaults, "CT Driver Name", &R::CTDriverName, "", kTrim | kNotSaved),

        T(kConsoleDefaults, "Default Language", &R::DefaultLanguage, "English"),
        T(kConsoleDefaults, "Search Type", &R::SearchType, "Default Search"),
        T(kConsoleDefaults, "Remove Search Characters", &R::RemoveSearchCharacters, "'-"),
        F(kConsoleDefaults, "Auto Dial", &R::AutoDial, No),
        N(kConsoleDefaults, "Dial Delay", &R::DialDelay, 2000),
        N(kConsoleDefaults, "Ring Delay", &R::RingDelay, 0, kNotSaved),
        N(kConsoleDefaults, "Beep Delay", &R::BeepDelay, 0, kNotSaved),
        N(kConsoleDefaults, "Tapi Connect Delay", &R::TapiConnectDelay, 60000),
        T(kConsoleDefaults, "Wave Location", &R::WaveLocation, "", kTrim, Dynamic::ProgramFolder),
        F(kConsoleDefaults, "Allow Browse For Wave File", &R::AllowBrowseForWaveFile, No),
        T(kConsoleDefaults, "Queued Wave File", &R::QueuedWaveFile, ""),
        T(kConsoleDefaults, "Reverted Wave File", &R::RevertedWaveFile, ""),
        F(kConsoleDefaults, "ClearRetrieveCallFailures", &R::ClearRetrieveCallFailures, No),
        F(kConsoleDefaults, "Transfer Recall Processing", &R::TransferRecallProcessing, Yes),
        F(kConsoleDefaults, "Toggle Call Available", &R::ToggleCallAvailable, No),
        F(kConsoleDefaults, "Server Based Call Control", &R::ServerBasedCallControl, Yes),
        F(kConsoleDefaults, "Server Based Blind Transfer", &R::ServerBasedBlindTransfer, No),
        T(kConsoleDefaults, "Contact Number Type", &R::ContactNumberType, "Numeric"),
        N(kConsoleDefaults, "No Of Records Per Config Request", &R::NoOfRecordsPerConfigRequest, 1000),
        N(kConsoleDefaults, "IP Retry Fail Count", &R::IPRetryFailCount, 3),
        N(kConsoleDefaults, "IP Retry Delay Milliseconds", &R::IPRetryDelayMilliseconds, 0),
        N(kConsoleDefaults, "Primary Connection Delay Milliseconds", &R::PrimaryConnectionDelayMilliseconds,
          0),
        F(kConsoleDefaults, "Allow Column Name Change", &R::AllowColumnNameChange, No),
        F(kConsoleDefaults, "Music On Hold", &R::MusicOnHold, No),
        F(kConsoleDefaults, "Pad Primary Sort", &R::PadPrimarySort, Yes),
        F(kConsoleDefaults, "Pad Secondary Sort", &R::PadSecondarySort, Yes),
        F(kConsoleDefaults, "Send BLF calls to Service Queue", &R::SendBLFCallsToServiceQueue, No),
        F(kConsoleDefaults, "Show Alternate Server", &R::ShowAlternateServer, Yes),
        N(kConsoleDefaults, "Server Requests Time Out MS", &R::ServerRequestsTimeOutMS, 15000),
        F(kConsoleDefaults, "Use External Access Digit", &R::UseExternalAccessDigit, Yes),
        F(kConsoleDefaults, "Auto Campon", &R::AutoCampon, No),
        F(kConsoleDefaults, "Auto Campon ReEstablish", &R::AutoCamponReEstablish, No),
        F(kConsoleDefaults, "BLF Devices Have Call Waiting", &R::BLFDevicesHaveCallWaiting, No),
        F(kConsoleDefaults, "Auto Answer Calls", &R::AutoAnswerCalls, No),
        N(kConsoleDefaults, "Auto Answer Delay", &R::AutoAnswerDelay, 1000),
        N(kConsoleDefaults, "Auto Answer Hold Recall Priority", &R::AutoAnswerHoldRecallPriority, 0),
        N(kConsoleDefaults, "Auto Answer CampOn Recall Priority", &R::AutoAnswerCampOnRecallPriority, 0),
        N(kConsoleDefaults, "Auto Answer Transfer Recall Priority", &R::AutoAnswerTransferRecallPriority, 0),
        N(kConsoleDefaults, "Auto Answer Park Recall Priority", &R::AutoAnswerParkRecallPriority, 0),
        F(kConsoleDefaults, "Auto Connect Calls on my Device", &R::AutoConnectCallsOnMyDevice, Yes),
        F(kConsoleDefaults, "Auto Answer ACD Type Calls", &R::AutoAnswerACDTypeCalls, No),
        N(kConsoleDefaults, "Answer Next Failure Max Retries", &R::AnswerNextFailureMaxRetries, 0),
        N(kConsoleDefaults, "Voicemail Prefix Length", &R::VoicemailPrefixLength, 1),
        F(kConsoleDefaults, "Allow Call Parking", &R::AllowCallParking, No),
        F(kConsoleDefaults, "Only Show Call Related Park Devices", &R::OnlyShowCallRelatedParkDevices, No),
        F(kConsoleDefaults, "Switch Auto Answers Held Calls", &R::SwitchAutoAnswersHeldCalls, No),
        F(kConsoleDefaults, "Show Filter Search Duplicate Contacts", &R::ShowFilterSearchDuplicateContacts,
          No),
        F(kConsoleDefaults, "Strip Digit Processing", &R::StripDigitProcessing, No),
        F(kConsoleDefaults, "Always Use Zarazeri Page Groups", &R::AlwaysUseZarazeriPageGroups, No),

        T(kLogging, "General Log Location", &R::GeneralLogLocation, "", kTrim | kLogLocation,
          Dynamic::ProgramFolder),
        T(kLogging, "General Log File", &R::GeneralLogFile, "DSKlog.txt", kTrim),
        N(kLogging, "Maximum Log Files", &R::MaximumLogFiles, 10),
        N(kLogging, "Maximum Log Lines", &R::MaximumLogLines, 30000),
        Kept(F(kLogging, "Logging On", &R::LoggingOn, No, kTrim)),
        Kept(F(kLogging, "Full Logging On", &R::FullLoggingOn, No, kTrim)),

        F(kPreferences, "Popup On Queued Calls", &R::PopupOnQueuedCalls, Yes),
        F(kPreferences, "Popup On My Calls", &R::PopupOnMyCalls, Yes),
        F(kPreferences, "Auto Minimize", &R::AutoMinimize, No),
        Kept(F(kPreferences, "Queued Ring On", &R::QueuedRingOn, No, kTrim)),
        Kept(F(kPreferences, "Reverted Ring On", &R::RevertedRingOn, No, kTrim)),
        Kept(F(kPreferences, "No Tones When Unavailable", &R::NoTonesWhenUnavailable, No, kTrim)),
        Kept(T(kPreferences, "User Name", &R::UserName, "", kTrim)),
        Kept(T(kPreferences, "User Ext", &R::UserExt, "", kTrim)),
        Kept(T(kPreferences, "User Type", &R::UserType, "", kTrim)),
        // Written as stored, whether or not the access digit is in use, so switching the digit
        // off does not lose the number.
        Kept(T(kPreferences, "External Access No", &R::ExternalAccessNo, "", kTrim)),
        T(kPreferences, "External Suffix", &R::ExternalSuffix, "", kTrim),
        T(kPreferences, "Voicemail Prefix", &R::VoicemailPrefix, "", kTrim),
        F(kPreferences, "One Key Personal Call Park", &R::OneKeyPersonalCallPark, No),
        F(kPreferences, "Autocall After Personal Call Park", &R::AutocallAfterPersonalCallPark, No),
        F(kPreferences, "Show All Park Devices After Call Park", &R::ShowAllParkDevicesAfterCallPark, Yes),
        F(kPreferences, "Display Call Routing Tag", &R::DisplayCallRoutingTag, No),
        F(kPreferences, "Display Call Reverted Reason", &R::DisplayCallRevertedReason, Yes),
        F(kPreferences, "Presence Status Prompt", &R::PresenceStatusPrompt, Yes),
        F(kPreferences, "Display Drag Image", &R::DisplayDragImage, Yes),
        F(kPreferences, "Display Page Message Replies", &R::DisplayPageMessageReplies, Yes),
        N(kPreferences, "Queued Calls Height", &R::QueuedCallsHeight, 0, 0, Dynamic::CallListPanelHeight),
        N(kPreferences, "Speed Dial Height", &R::SpeedDialHeight, 0, 0, Dynamic::SpeedDialPanelHeight),
        N(kPreferences, "Hold Calls Panel Height", &R::HoldCallsPanelHeight, 0, 0,
          Dynamic::ParkDevicesPanelHeight),
        N(kPreferences, "Queues List Width", &R::QueuesListWidth, 0, 0, Dynamic::QueueListPanelWidth),
        F(kPreferences, "Display Queues", &R::DisplayQueues, Yes),
        F(kPreferences, "Display Speed Dial", &R::DisplaySpeedDial, Yes),
        F(kPreferences, "Display All Queues", &R::DisplayAllQueues, Yes),
        F(kPreferences, "Display Queue Statistics", &R::DisplayQueueStatistics, No),
        F(kPreferences, "Display Camped On Calls", &R::DisplayCampedOnCalls, No),
        F(kPreferences, "Display Salutation", &R::DisplaySalutation, Yes),
        F(kPreferences, "Display Call Control Toolbar", &R::DisplayCallControlToolbar, Yes),
        F(kPreferences, "Floating Call Control Toolbar", &R::FloatingCallControlToolbar, No),
        N(kPreferences, "Floating Call Control Toolbar Top", &R::FloatingCallControlToolbarTop, 0),
        N(kPreferences, "Floating Call Control Toolbar Left", &R::FloatingCallControlToolbarLeft, 0),
        N(kPreferences, "Queued Calls Width", &R::QueuedCallsWidth, 0, 0, Dynamic::LeftBasePanelWidth),
        N(kPreferences, "Contacts Height", &R::ContactsHeight, 0, 0, Dynamic::ContactBasePanelHeight),
        N(kPreferences, "Top Splitter Height", &R::TopSplitterHeight, 0, 0,
          Dynamic::TopBaseSplitterPanelHeight),
        F(kPreferences, "Start Maximized", &R::StartMaximized, Yes),
        N(kPreferences, "Start Height", &R::StartHeight, 0, 0, Dynamic::WindowHeight),
        N(kPreferences, "Start Width", &R::StartWidth, 0, 0, Dynamic::WindowWidth),
        N(kPreferences, "Page Form Width", &R::PageFormWidth, 0),
        N(kPreferences, "Page Form Height", &R::PageFormHeight, 0),
        N(kPreferences, "Speed Dial Name Column Width", &R::SpeedDialNameColumnWidth, 65),
        N(kPreferences, "Speed Dial Phone Number Column Width", &R::SpeedDialPhoneNumberColumnWidth, 125),
        N(kPreferences, "Speed Dial Company Column Width", &R::SpeedDialCompanyColumnWidth, 100),
        N(kPreferences, "Held Time Column Width", &R::HeldTimeColumnWidth, 91),
        N(kPreferences, "Held For Column Width", &R::HeldForColumnWidth, 98),
        N(kPreferences, "Held Call From Column Width", &R::HeldCallFromColumnWidth, 98),
        N(kPreferences, "Held Status Column Width", &R::HeldStatusColumnWidth, 75),
        N(kPreferences, "Internal Extensions Column Width", &R::InternalExtensionsColumnWidth, -1),
        F(kPreferences, "Selected Section Colour Change", &R::SelectedSectionColourChange, No),
        N(kPreferences, "Selected Section Font Colour", &R::SelectedSectionFontColour, 0),
        T(kPreferences, "No Of Internal Search Fields", &R::NoOfInternalSearchFields, "6"),
        T(kPreferences, "No Of External Search Fields", &R::NoOfExternalSearchFields, "3"),
        T(kPreferences, "No Of BLF Search Fields", &R::NoOfBLFSearchFields, "3"),
        F(kPreferences, "Display Call Filter Busy Lamp", &R::DisplayCallFilterBusyLamp, No),
        Kept(F(kPreferences, "BLF Filter On", &R::BLFFilterOn, No)),
        Kept(F(kPreferences, "INT Filter On", &R::INTFilterOn, No)),
        Kept(F(kPreferences, "EXT Filter On", &R::EXTFilterOn, No)),
        Kept(F(kPreferences, "BLF Filter Search On", &R::BLFFilterSearchOn, No)),
        Kept(F(kPreferences, "INT Filter Search On", &R::INTFilterSearchOn, No)),
        Kept(F(kPreferences, "EXT Filter Search On", &R::EXTFilterSearchOn, No)),
        T(kPreferences, "Last Active Contact Window", &R::LastActiveContactWindow, "", 0,
          Dynamic::BusyLampText),
        F(kPreferences, "Display Call Related Park Devices", &R::DisplayCallRelatedParkDevices, No),

        Kept(T(kVersion, "Platform", &R::Platform, "")),
    };
    return table;
}

// The sort columns of a directory: the value prefix, the field, and the default of each of
// the seven references by the column's fixed name.
struct SortGroup {
    const char* prefix;
    std::array<TDisplayColumn*, 7> TRegistryObject::*refs;
    std::array<const char*, 7> defaults;
};

// The order of the seven names is the order of the array they fill, and so of the stored value
// names. Index 0 is the default sort, which is why "Last Name" appears twice at the front. The
// names are fixed column names, looked up with FindByName, so a renamed heading does not disturb
// them.
const std::array<SortGroup, 3>& sortGroups() {
    static const std::array<SortGroup, 3> groups = {{
        {"Busy Lamp",
         &R::BusyLampSorts,
         {"Last Name", "Last Name", "First Name", "Number", "Department", "Job Title", "Keyword"}},
        {"Internal",
         &R::InternalSorts,
         {"Last Name", "Last Name", "First Name", "Department", "Job Title", "Keyword", "Number"}},
        {"External",
         &R::ExternalSorts,
         {"Last Name", "Last Name", "First Name", "Number", "Department", "Job Title", "Keyword"}},
    }};
    return groups;
}

// For the group "Internal", index 0 gives "Internal Default Sort" and index 3 gives "Internal Sort
// 3". Reading and writing both build the name here, so they cannot drift apart.
std::string sortValueName(const SortGroup& g, int i) {
    return std::string(g.prefix) + (i == 0 ? " Default Sort" : " Sort " + std::to_string(i));
}

// A column list read from and written to one sub-key.
struct ColumnListKey {
    const char* key;
    TDisplayColumnList TRegistryObject::*list;
    int widthSet;    // -1: the list keeps no widths
    int widthMargin; // default width: (contact panel width - margin) / divisor
    // Integer division. With a contact panel 820 wide, an internal column gets (820 - 20) / 5 =
    // 160, an external one (820 - 20) / 3 = 266 and an alternate numbers one (820 - 60) / 5 = 152.
    // For these lists the divisor equals the number of default columns, so adding a default means
    // changing it too.
    int widthDivisor;
    std::vector<const char*> defaults;
};

// The widthSet values select a slot in the Widths array of a column. A column object can be in
// several of these lists at once, so each list that keeps widths needs a slot of its own; the busy
// lamp list has -1 and stores none.
const std::array<ColumnListKey, 4>& columnListKeys() {
    static const std::array<ColumnListKey, 4> keys = {{
        {kBusyLampDisplay, &R::BusyLampColumns, -1, 0, 1, {"Number", "Last Name", "First Name"}},
        {kInternalDisplay,
         &R::InternalColumns,
         cwInternal,
         20,
         5,
         {"Number", "Last Name", "First Name", "Department", "Job Title"}},
        {kExternalDisplay, &R::ExternalColumns, cwExternal, 20, 3, {"Last Name", "First Name", "Number"}},
        {kAlternateDisplay,
         &R::AlternateNumbersColumns,
         cwAlternateNumbers,
         60,
         5,
         {"Type", "Last Name", "First Name", "Department", "Number"}},
    }};
    return keys;
}

const std::vector<const char*> kAlternateOrderDefaults = {
    "Business 1", "Business 2", "Home", "Mobile", "Fax", "Pager", "Assistant", "Alternate"};

// Makes the key of readStates_. Key and value name are case-folded, so a lookup succeeds whatever
// case the caller uses, and the backslash keeps the two parts distinct.
std::string folded(const std::string& key, const std::string& name) {
    return platform::foldNameCase(key) + "\\" + platform::foldNameCase(name);
}

} // namespace

// ---- flags ----

bool GP_GetBoolFromStr(std::string_view text) {
    try {
        // Just "yes" in any case counts as true; "True", "1" and empty text are false. Blanks are
        // not removed here, so " Yes" is true for a row with kTrim and false for one without.
        return platform::equalsIgnoreCase(text, "YES");
    } catch (const std::exception& e) {
        EXCEPTION("GP_GetBoolFromStr", e.what());
        return false;
    }
}

bool GP_GetBooleanValue(std::string_view text) {
    return GP_GetBoolFromStr(text);
}

// This is the stored form of a flag, and GP_GetBoolFromStr reads it back. currentText uses it as
// well, so the comparison made by mayWrite works on the same two words.
std::string GP_GetStrFromBool(bool value) {
    return value ? "Yes" : "No";
}

std::string GP_GetStringValue(bool value) {
    return GP_GetStrFromBool(value);
}

// ---- TRegistryObject ----

namespace {
// Fetches the language alone, ahead of the full read, because the constructors need it at once. A
// missing key, a missing value or an exception leaves "English".
std::string readDefaultLanguage(platform::Registry& registry) {
    std::string language = "English";
    try {
        if (registry.openKey(kRoot + kConsoleDefaults, true)) {
            if (auto value = registry.readString("Default Language"))
                language = *value;
        }
    } catch (const std::exception& e) {
        EXCEPTION("TRegistryObject.Create", e.what());
    }
    // Outside the try block, so the key is closed after a failed read as well and the caller gets
    // its registry object back with no key open.
    registry.closeKey();
    return language;
}

// The second try block covers the construction of the Registry object, which readDefaultLanguage
// cannot catch because it receives the object ready made.
std::string readMachineDefaultLanguage() {
    try {
        platform::Registry registry;
        return readDefaultLanguage(registry);
    } catch (const std::exception& e) {
        EXCEPTION("TRegistryObject.Create", e.what());
        return "English";
    }
}
} // namespace

TRegistryObject::TRegistryObject(platform::Registry& registry)
    : TRegistryObject(readDefaultLanguage(registry), 0) {}

TRegistryObject::TRegistryObject() : TRegistryObject(readMachineDefaultLanguage(), 0) {}

// The shared target of the two other constructors. The unnamed int carries no information; it just
// gives this overload a signature of its own.
TRegistryObject::TRegistryObject(std::string language, int) : DefaultLanguage(std::move(language)) {
    // Holds until the first read: applyDefault then replaces it with the table's 2000, or the
    // stored value does.
    DialDelay = 500;
    // Makes sixteen entries, "ColorA" to "ColorP", each "0". readCustomColours and
    // writeCustomColours loop over this list and use Name as the registry value name, so the
    // entries created here decide which colours are stored.
    for (char c = 'A'; c <= 'P'; ++c)
        CustomColours.push_back({std::string("Color") + c, "0"});
}

TRegistryObject::~TRegistryObject() {
    QueueCallColours.ClearAll();
}

// Fills Keys with the function keys and then KeyActions with what they do. Captions are translated
// during the call, so a change of language shows up once this runs again.
void TRegistryObject::SetupFunctionKeys() {
    struct KeyAction {
        int code;
        const char* caption;
        WindowControl control;
        uint8_t type;
    };
    static const KeyAction actions[] = {
        {113, "Select Busy Lamp", WindowControl::BusyLampLabel, 0},
        {114, "Select Internal Directory", WindowControl::InternalExtensionsLabel, 1},
        {115, "Select External Directory", WindowControl::ExternalExtensionsLabel, 2},
        {116, "Select Call In Progress", WindowControl::HeldCallsHeaderControl, 3},
        {117, "Select Speed Dial", WindowControl::SpeedDialHeaderControl, 10},
        {118, "Select Current Calls", WindowControl::ActiveCallsHeaderControl, 4},
        {119, "Select Waiting Calls", WindowControl::CallListHeaderControl, 5},
        {120, "Select Queues", WindowControl::QueueListHeaderControl, 6},
        {121, "Go Unavailable", WindowControl::None, 7},
        {122, "Toggle Directory Groups", WindowControl::None, 8},
        {123, "View Contact Details", WindowControl::None, 9},
    };
    // Both lists are emptied first so that a repeated call does not add the keys and actions a
    // second time.
    Keys.Clear();
    KeyActions.Clear();
    for (int code = 113; code <= 123; ++code) {
        std::string name(1, 'F');
        // The key codes run in step with the key numbers: 113 - 111 = 2 gives "F2", and 123 - 111
        // = 12 gives "F12". F1 would be 112 and is left out.
        name += std::to_string(code - 111);
        Keys.AddKey(name, code);
    }
    for (const KeyAction& a : actions) {
        // The action takes its key name from the entry in Keys, so the loop above has to run
        // first. An action whose code is not in Keys is skipped.
        const int index = Keys.IndexOfKeyCode(a.code);
        if (index < 0)
            continue;
        KeyActions.AddAction(Keys.Items(index).KeyName, nullptr, a.control, a.type, consoleText(a.caption));
        // The action on F5 gets a companion shortcut in the window, the same key with Ctrl. With
        // no window there is nothing to set it on, while the key actions themselves are still
        // registered.
        if (a.code == 116 && consoleWindow())
            consoleWindow()->SetActionShortCut(WindowAction::DisplayCamponCallsAction, "Ctrl+F5");
    }
}

// Returns an empty string while the access digit is switched off, although the stored number is
// kept. Code that saves the setting must use the field ExternalAccessNo, not this result, or the
// number would be lost.
std::string TRegistryObject::GetExternalAccessNo() const {
    return UseExternalAccessDigit ? ExternalAccessNo : std::string();
}

// An empty number counts as length 1, the same as a one-digit number: "" and "9" both give 1, "00"
// gives 2. The result therefore cannot tell whether a number is set; test GetExternalAccessNo for
// that.
int TRegistryObject::GetExternalAccessLength() const {
    const std::string number = GetExternalAccessNo();
    return number.empty() ? 1 : static_cast<int>(number.size());
}

// As with the access number, an empty suffix gives 1, not 0.
int TRegistryObject::GetExternalSuffixLength() const {
    return ExternalSuffix.empty() ? 1 : static_cast<int>(ExternalSuffix.size());
}

// Keeps the rule that a location set here ends in a backslash, so a file name can be appended
// directly: "C:\Logs" is stored as "C:\Logs\". Assigning the field directly would bypass this.
void TRegistryObject::SetLogLocation(const std::string& location) {
    // The comparison is with the stored form. Passing "C:\Logs" again when "C:\Logs\" is stored
    // goes on to the assignment, which ends in the same text.
    if (location == GeneralLogLocation)
        return;
    GeneralLogLocation = location;
    if (GeneralLogLocation.empty() || GeneralLogLocation.back() != '\\')
        GeneralLogLocation += '\\';
}

// Tells how the last read fared for one value. A value that was not recorded, for instance because
// its key could not be opened, is reported as NotRead, the same as before the first read.
TRegistryObject::ReadState TRegistryObject::ValueReadState(const std::string& key,
                                                           const std::string& name) const {
    auto it = readStates_.find(folded(key, name));
    return it == readStates_.end() ? ReadState::NotRead : it->second.state;
}

// ---- reading and writing ----

class SettingsIo {
public:
    // Holds plain references, so the settings and the registry must outlive the object. What a
    // later write needs to know is kept in the settings object, not here, which is why reading and
    // writing can each use a short-lived SettingsIo.
    SettingsIo(TRegistryObject& settings, platform::Registry& registry) : s_(settings), reg_(registry) {}

    // The order of the steps matters. Display names come before the sorts and column lists, which
    // are stored by display name and would otherwise be searched under the wrong headings.
    void read() {
        // Records from an earlier read are dropped first. If this read breaks off with an
        // exception, the keys it did not reach count as not read, and write leaves them alone.
        s_.readStates_.clear();
        s_.keysRead_.clear();
        readValuesOf(kDefaults);
        // Needs the values of kDefaults, just read. With "" for the last server, ServerName
        // "alpha" wins, and ServerName2 is taken if ServerName is empty; with both empty the field
        // stays empty.
        if (s_.LastConnectedServer.empty())
            s_.LastConnectedServer = !s_.ServerName.empty() ? s_.ServerName : s_.ServerName2;
        readValuesOf(kConsoleDefaults);
        readValuesOf(kLogging);
        withKey(kDisplayNames, [&] { readDisplayNames(consoleContext().G_DisplayNamesList.get()); });
        withKey(kDisplayNoNames, [&] { readDisplayNames(consoleContext().G_DisplayNoNamesList.get()); });
        withKey(kSecondarySort, [&] { readSecondarySort(); });
        withKey(kQueueCallColours, [&] { readQueueCallColours(); });
        // Emptied before reading because readColumnList adds to the list and fillDefaultColumns
        // acts on an empty one. Without this, a second read would keep the columns of the first.
        for (const ColumnListKey& k : columnListKeys())
            (s_.*k.list).ClearColumns();
        s_.AlternateNumbersOrder.ClearColumns();
        readValuesOf(kPreferences, [&] {
            readCustomColours();
            readSorts();
        });
        // fillDefaultColumns stands outside withKey, so a list also gets its defaults when its key
        // could not be opened.
        for (const ColumnListKey& k : columnListKeys()) {
            withKey(k.key, [&] { readColumnList(k); });
            fillDefaultColumns(k);
        }
        withKey(kAlternateOrder, [&] { readAlternateOrder(); });
        // The defaults apply when nothing usable was stored. Names that FindByName does not know
        // are passed over, so the resulting order can be shorter than the list of defaults.
        if (s_.AlternateNumbersOrder.Count() == 0 && consoleContext().G_DisplayNoNamesList)
            for (const char* name : kAlternateOrderDefaults)
                if (TDisplayColumn* c = consoleContext().G_DisplayNoNamesList->FindByName(name))
                    s_.AlternateNumbersOrder.AddColumn(c);
        readValuesOf(kVersion);
    }

    // Plain keys are updated value by value, so values in them that the program does not know
    // survive. List keys go through rewriteKey, which replaces the whole key, because a shortened
    // list must not leave old numbered entries behind.
    void write() {
        writeValuesOf(kDefaults);
        writeValuesOf(kConsoleDefaults);
        writeValuesOf(kLogging);
        // The lambda dereferences the list, so a missing list must be caught here; its stored key
        // then stays as it is.
        if (consoleContext().G_DisplayNamesList)
            rewriteKey(kDisplayNames, [&] { writeDisplayNames(*consoleContext().G_DisplayNamesList); });
        if (consoleContext().G_DisplayNoNamesList)
            rewriteKey(kDisplayNoNames, [&] { writeDisplayNames(*consoleContext().G_DisplayNoNamesList); });
        if (consoleContext().G_SecondarySortList)
            rewriteKey(kSecondarySort, [&] { writeSecondarySort(); });
        rewriteQueueCallColours();
        writeValuesOf(kPreferences, [&] {
            writeCustomColours();
            writeSorts();
        });
        for (const ColumnListKey& k : columnListKeys())
            rewriteKey(k.key, [&] { writeColumnList(k); });
        // This key lies below the alternate numbers display key, which the loop above may have
        // deleted and made again. Writing it afterwards means that rewriteKey finds it missing in
        // that case and creates it anew.
        rewriteKey(kAlternateOrder, [&] { writeNames(s_.AlternateNumbersOrder, "Display Order"); });
        writeValuesOf(kVersion);
    }

private:
    using ReadState = TRegistryObject::ReadState;

    // ---- keys ----

    template <class Fn> bool withKey(const char* key, Fn fn) {
        // Runs fn with the key open and notes whether opening worked. An exception from openKey is
        // logged and counts as not open, so one bad key does not stop the rest of the read.
        bool open = false;
        try {
            open = reg_.openKey(kRoot + key, true);
        } catch (const std::exception& e) {
            EXCEPTION("GP_ReadRegistry", e.what());
        }
        // Noted before fn runs and also on failure, because the write pass asks keyWasRead before
        // it touches a key.
        s_.keysRead_[platform::foldNameCase(key)] = open;
        if (open) {
            // Not guarded: if fn throws, the key stays open and the exception travels up to
            // GP_ReadRegistry, which closes it. The readers therefore catch the errors of single
            // values themselves.
            fn();
            reg_.closeKey();
        }
        return open;
    }

    // A key that was not tried since the last read began gives false, just like one that failed to
    // open.
    bool keyWasRead(const char* key) const {
        auto it = s_.keysRead_.find(platform::foldNameCase(key));
        return it != s_.keysRead_.end() && it->second;
    }

    // Replaces an earlier record of the same value. The fallback matters for Unreadable alone,
    // where mayWrite compares it with the current value.
    void record(const char* key, const std::string& name, ReadState state, std::string fallback = {}) {
        s_.readStates_[folded(key, name)] = {state, std::move(fallback)};
    }

    // True when the value may be written: it was read, or missing (its default is new), or it
    // was unreadable and has been changed since.
    bool mayWrite(const char* key, const std::string& name, const std::string& current) const {
        auto it = s_.readStates_.find(folded(key, name));
        if (it == s_.readStates_.end() || it->second.state == ReadState::NotRead)
            return false;
        // If a flag holds an unreadable type and falls back to "No", the fallback is "No". While
        // the flag is still "No" the stored data is left alone; once it is switched on, "Yes"
        // differs and is written. Read and Missing values pass without the comparison.
        return it->second.state != ReadState::Unreadable || it->second.fallback != current;
    }

    // The fallback must be the text of the value in use after the failure, in the same form that
    // is later handed to mayWrite. Another form would look like a change made since and cause the
    // stored data to be overwritten.
    void unreadable(const char* key, const std::string& name, const std::exception& e, std::string fallback) {
        record(key, name, ReadState::Unreadable, std::move(fallback));
        EXCEPTION("GP_ReadRegistry", e.what());
    }

    // ---- plain values ----

    std::string textDefault(const Setting& st) const {
        // Defaults that depend on the running program are worked out here on demand. If the
        // program folder cannot be determined, the default is empty text and the read goes on.
        switch (st.dynamic) {
        case Dynamic::ProgramFolder:
            try {
                return platform::programFolder().string();
            } catch (const std::exception&) {
                return {};
            }
        case Dynamic::BusyLampText:
            return consoleText("Busy Lamp");
        default:
            return st.textDefault;
        }
    }

    int32_t numberDefault(const Setting& st) const {
        ConsoleWindow* w = consoleWindow();
        // With no window, panel and window sizes cannot be measured, so the constant in the table
        // is used, which is 0 for these rows. The window should exist before the settings are read
        // if the measured sizes are wanted.
        if (st.dynamic == Dynamic::None || w == nullptr)
            return st.numberDefault;
        switch (st.dynamic) {
        case Dynamic::CallListPanelHeight:
            return w->PanelHeight(WindowPanel::CallListPanel);
        case Dynamic::SpeedDialPanelHeight:
            return w->PanelHeight(WindowPanel::SpeedDialPanel);
        case Dynamic::ParkDevicesPanelHeight:
            return w->PanelHeight(WindowPanel::ParkDevicesPanel);
        case Dynamic::QueueListPanelWidth:
            return w->PanelWidth(WindowPanel::QueueListPanel);
        case Dynamic::LeftBasePanelWidth:
            return w->PanelWidth(WindowPanel::LeftBasePanel);
        case Dynamic::ContactBasePanelHeight:
            return w->PanelHeight(WindowPanel::ContactBasePanel);
        case Dynamic::TopBaseSplitterPanelHeight:
            return w->PanelHeight(WindowPanel::TopBaseSplitterPanel);
        case Dynamic::WindowHeight:
            return w->WindowHeight();
        case Dynamic::WindowWidth:
            return w->WindowWidth();
        default:
            return st.numberDefault;
        }
    }

    // Defaults and stored texts both pass through here, so the log location gets its closing
    // backslash in either case.
    void setText(const Setting& st, const std::string& value) {
        if (st.flags & kLogLocation)
            s_.SetLogLocation(value);
        else
            s_.*st.text = value;
    }

    // Gives the value as text whatever its kind: 2000 becomes "2000" and true becomes "Yes". It
    // serves as the fallback recorded for an unreadable value and as the current value compared
    // with it later, so both sides have the same form.
    std::string currentText(const Setting& st) const {
        switch (st.kind) {
        case Kind::Text:
            return s_.*st.text;
        case Kind::Number:
            return std::to_string(s_.*st.number);
        case Kind::Flag:
            return GP_GetStrFromBool(s_.*st.flag);
        }
        return {};
    }

    // Called ahead of each attempt to read a value, and in place of it when the key did not open.
    // Rows marked Kept return at once and retain the present value.
    void applyDefault(const Setting& st) {
        if (st.dynamic == Dynamic::Kept)
            return;
        switch (st.kind) {
        case Kind::Text:
            setText(st, textDefault(st));
            break;
        case Kind::Number:
            s_.*st.number = numberDefault(st);
            break;
        case Kind::Flag:
            s_.*st.flag = st.flagDefault;
            break;
        }
    }

    void readValue(const Setting& st) {
        // The default is in place before the registry is asked, so a missing value or an exception
        // needs no repair afterwards.
        applyDefault(st);
        try {
            bool found = false;
            if (st.kind == Kind::Number) {
                if (auto v = reg_.readDword(st.name)) {
                    // Numbers are stored as unsigned 32-bit values. A width of -1 is written as
                    // 4294967295 and becomes -1 again through this cast.
                    s_.*st.number = static_cast<int32_t>(*v);
                    found = true;
                }
            } else if (auto v = reg_.readString(st.name)) {
                // Flags are stored as text as well, so they share this branch. Trimming comes
                // before the conversion because GP_GetBoolFromStr does not accept surrounding
                // blanks.
                const std::string text = (st.flags & kTrim) ? trim(*v) : *v;
                if (st.kind == Kind::Flag)
                    s_.*st.flag = GP_GetBoolFromStr(text);
                else
                    setText(st, text);
                found = true;
            }
            record(st.key, st.name, found ? ReadState::Read : ReadState::Missing);
        } catch (const std::exception& e) {
            // currentText is taken after the failure, so it yields the default, or the kept value
            // for a Kept row.
            unreadable(st.key, st.name, e, currentText(st));
        }
    }

    void writeValue(const Setting& st) {
        if (st.flags & kNotSaved)
            return;
        // Taken once and used both for the permission check and as the text to store. Numbers use
        // it for the check alone and are written from the field as a DWORD.
        const std::string current = currentText(st);
        if (!mayWrite(st.key, st.name, current))
            return;
        if (st.kind == Kind::Number)
            writeDword(st.name, static_cast<uint32_t>(s_.*st.number));
        else
            writeText(st.name, current);
    }

    // A template argument cannot be deduced from a default function argument, so Extra needs a
    // default type. The empty lambda captures nothing and therefore converts to that function
    // pointer.
    template <class Extra = void (*)()>
    void readValuesOf(
        const char* key, Extra extra = [] {}) {
        const bool open = withKey(key, [&] {
            for (const Setting& st : settingsTable())
                if (st.key == key)
                    readValue(st);
            // Runs while the key is still open, so it can read further values of the same key that
            // have no row in the table. It is not called when the key could not be opened.
            extra();
        });
        if (!open) // defaults still hold, but nothing of this key is written back
            for (const Setting& st : settingsTable())
                if (st.key == key)
                    applyDefault(st);
    }

    template <class Extra = void (*)()>
    void writeValuesOf(
        const char* key, Extra extra = [] {}) {
        // A key that the last read could not open is not touched, since the fields then hold
        // defaults that were never compared with the stored data.
        if (!keyWasRead(key) || !reg_.openKey(kRoot + key, true))
            return;
        for (const Setting& st : settingsTable())
            if (st.key == key)
                writeValue(st);
        extra();
        reg_.closeKey();
    }

    // A list key is deleted and made afresh, so that it holds exactly the current list; a key
    // that already holds exactly these values is left alone.
    template <class Fn> void rewriteKey(const char* key, Fn fn) {
        if (!keyWasRead(key))
            return;
        // fn runs against this plan instead of the registry, with no key open here. Knowing the
        // full list of values beforehand is what allows the comparison that can spare the rewrite.
        std::vector<std::pair<std::string, std::string>> plan;
        plan_ = &plan;
        fn();
        plan_ = nullptr;
        // Opened with false here, unlike the call further down that has to make the key. If it
        // does not open there is nothing to compare, and the key is written afresh.
        if (reg_.openKey(kRoot + key, false)) {
            const bool same = holdsExactly(plan);
            // The comparison is finished with the key before deleteKey is called on it.
            reg_.closeKey();
            if (same)
                return;
        }
        reg_.deleteKey(kRoot + key);
        if (!reg_.openKey(kRoot + key, true))
            return;
        for (const auto& [name, text] : plan)
            reg_.writeString(name, text);
        reg_.closeKey();
    }

    // Compares by position, so the same values in another order count as different and lead to a
    // rewrite. Equal sizes are checked first, which makes the index into plan valid throughout the
    // loop.
    bool holdsExactly(const std::vector<std::pair<std::string, std::string>>& plan) {
        const std::vector<std::string> names = reg_.valueNames();
        if (names.size() != plan.size())
            return false;
        try {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] != plan[i].first || reg_.readString(names[i]) != plan[i].second)
                    return false;
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    // A value of a list key being planned.
    void putText(const std::string& name, const std::string& text) {
        // While rewriteKey has plan_ set, the list writers collect pairs here, in the order in
        // which they are to be stored. They must use this method and not reg_ directly, as the key
        // is not open at that point.
        if (plan_ != nullptr)
            plan_->push_back({name, text});
        else
            reg_.writeString(name, text);
    }

    // Plain values are written only when the stored value differs: every write of the
    // registry is a locked replace of its file.
    void writeText(const std::string& name, const std::string& text) {
        // A stored value of another type makes the read throw. That is deliberately passed over:
        // the value then differs in any case, and the write below replaces it. A missing value
        // compares unequal and is written too.
        try {
            if (reg_.readString(name) == text)
                return;
        } catch (const std::exception&) {
        }
        reg_.writeString(name, text);
    }

    // Same scheme as writeText, for DWORD values. The comparison is made on the unsigned form, so
    // callers cast negative numbers first.
    void writeDword(const std::string& name, uint32_t value) {
        try {
            if (reg_.readDword(name) == value)
                return;
        } catch (const std::exception&) {
        }
        reg_.writeDword(name, value);
    }

    // Reads a text value of a list key; nothing (logged) when it holds another type.
    std::optional<std::string> readListText(const std::string& name) {
        // Catching here limits the damage to one entry: the loops over a list key skip it and go
        // on with the next name.
        try {
            return reg_.readString(name);
        } catch (const std::exception& e) {
            EXCEPTION("GP_ReadRegistry", e.what());
            return std::nullopt;
        }
    }

    // ---- "ColorA" to "ColorP" and the sort columns ----

    void readCustomColours() {
        // A missing or unreadable colour keeps the Value the entry already has, which is "0" after
        // construction. The key kPreferences is open at this point because the method runs as the
        // extra step of readValuesOf.
        for (CustomColour& c : s_.CustomColours) {
            try {
                if (auto v = reg_.readString(c.Name)) {
                    c.Value = *v;
                    record(kPreferences, c.Name, ReadState::Read);
                } else {
                    record(kPreferences, c.Name, ReadState::Missing);
                }
            } catch (const std::exception& e) {
                unreadable(kPreferences, c.Name, e, c.Value);
            }
        }
    }

    void writeCustomColours() {
        for (const CustomColour& c : s_.CustomColours)
            if (mayWrite(kPreferences, c.Name, c.Value))
                writeText(c.Name, c.Value);
    }

    void readSorts() {
        // For each sort the stored text is a display name. It is looked up among the current
        // headings, and if that finds nothing, the group's default is looked up by its fixed name.
        for (const SortGroup& g : sortGroups()) {
            auto& refs = s_.*g.refs;
            for (int i = 0; i < 7; ++i) {
                const std::string name = sortValueName(g, i);
                TDisplayColumn* column = nullptr;
                try {
                    auto v = reg_.readString(name);
                    if (v && consoleContext().G_DisplayNamesList)
                        column = consoleContext().G_DisplayNamesList->FindByDisplayName(*v);
                    record(kPreferences, name, v ? ReadState::Read : ReadState::Missing);
                } catch (const std::exception& e) {
                    record(kPreferences, name, ReadState::Unreadable);
                    EXCEPTION("GP_ReadRegistry", e.what());
                }
                // Covers a missing value, an unreadable one and a heading that no longer exists.
                // The reference can still be null if the default is not found either or there is
                // no list of columns.
                if (column == nullptr && consoleContext().G_DisplayNamesList)
                    column =
                        consoleContext().G_DisplayNamesList->FindByName(g.defaults[static_cast<size_t>(i)]);
                refs[static_cast<size_t>(i)] = column;
                // The entry was made by record just above. Its fallback is added now because the
                // column standing in for an unreadable value is known after the default has been
                // looked up. Without it, an untouched sort would differ from the empty fallback
                // and overwrite the stored data.
                auto& rec = s_.readStates_[folded(kPreferences, name)];
                if (rec.state == ReadState::Unreadable)
                    rec.fallback = column ? column->DisplayName : std::string();
            }
        }
    }

    void writeSorts() {
        for (const SortGroup& g : sortGroups()) {
            const auto& refs = s_.*g.refs;
            for (int i = 0; i < 7; ++i) {
                const TDisplayColumn* column = refs[static_cast<size_t>(i)];
                const std::string name = sortValueName(g, i);
                // A null reference has no name to store, so the value in the registry is left as
                // it is.
                if (column != nullptr && mayWrite(kPreferences, name, column->DisplayName))
                    writeText(name, column->DisplayName);
            }
        }
    }

    // ---- list keys ----

    void readDisplayNames(TDisplayColumnList* list) {
        // The value names are not interpreted; they just lead to the texts. Each text is passed
        // whole to SetColumnDisplayName, so both halves of the "name->heading" form are needed in
        // it.
        for (const std::string& name : reg_.valueNames())
            if (auto v = readListText(name); v && list)
                list->SetColumnDisplayName(trim(*v));
    }

    void writeDisplayNames(const TDisplayColumnList& list) {
        for (int i = 0; i < list.Count(); ++i) {
            const TDisplayColumn* c = list.Items(i);
            // If the first column is "Department" and its heading is "Team", the value "Display
            // Name1" holds "Department->Team". The fixed name goes along so that the heading can
            // be assigned to the right column.
            putText("Display Name" + std::to_string(i + 1), c->Name + "->" + c->DisplayName);
        }
    }

    void readSecondarySort() {
        // Here the value name carries data: it is the name of the main column, and the text is the
        // name of its secondary column.
        for (const std::string& name : reg_.valueNames())
            if (auto v = readListText(name); v && consoleContext().G_SecondarySortList)
                consoleContext().G_SecondarySortList->SetSortColumn(trim(name), trim(*v));
    }

    void writeSecondarySort() {
        for (int i = 0; i < consoleContext().G_SecondarySortList->Count(); ++i) {
            const TDisplayColumn* c = consoleContext().G_SecondarySortList->Items(i);
            // Columns without a secondary sort are left out. As the key is replaced as a whole, a
            // pairing that was removed also disappears from the registry.
            if (c->SecondaryColumn != nullptr)
                putText(c->Name, c->SecondaryColumn->Name);
        }
    }

    void readQueueCallColours() {
        // Emptied first, so colours of queues that are no longer stored do not survive a repeated
        // read.
        s_.QueueCallColours.ClearAll();
        const int32_t listColour = consoleContext().CallList.View().Colour();
        const std::string base = kRoot + kQueueCallColours;
        // Each subkey is named after a queue. The list of names is fetched once, before the loop
        // opens the subkeys and so moves away from the base key.
        for (const std::string& queue : reg_.keyNames()) {
            try {
                if (!reg_.openKey(base + "\\" + queue, false))
                    continue;
                // The entry starts with the colour of the call list, so a queue whose value is
                // missing or unreadable keeps that colour and is still in the list.
                TQCallColour& colour = s_.QueueCallColours.AddColour(queue, listColour);
                if (auto v = reg_.readDword("Indicator Colour"))
                    colour.Colour = static_cast<int32_t>(*v);
            } catch (const std::exception& e) {
                EXCEPTION("GP_ReadRegistry", e.what());
            }
            // Goes back to the base key after a subkey, also after an exception, so that withKey
            // closes the key it opened.
            reg_.openKey(base, true);
        }
    }

    void rewriteQueueCallColours() {
        if (!keyWasRead(kQueueCallColours))
            return;
        const std::string base = kRoot + kQueueCallColours;
        // Collected first so that null entries drop out and the positions can be compared with the
        // subkeys. The pointers refer to entries of QueueCallColours, which must not change until
        // the writing below is done.
        std::vector<const TQCallColour*> colours;
        for (int i = 0; i < s_.QueueCallColours.Count(); ++i)
            if (const TQCallColour* c = s_.QueueCallColours.Colour(i))
                colours.push_back(c);
        if (reg_.openKey(base, false)) {
            // The stored tree counts as equal if the base key has no values of its own and has as
            // many subkeys as there are colours, in the same order, each holding just its colour.
            bool same = reg_.valueNames().empty();
            const std::vector<std::string> queues = reg_.keyNames();
            same = same && queues.size() == colours.size();
            try {
                for (size_t i = 0; same && i < queues.size(); ++i) {
                    // The order of the conditions matters: openKey has to succeed before the calls
                    // after it look at the subkey. A missing colour value compares unequal and
                    // leads to a rewrite.
                    same = queues[i] == colours[i]->Name && reg_.openKey(base + "\\" + queues[i], false) &&
                           reg_.keyNames().empty() && reg_.valueNames().size() == 1 &&
                           reg_.readDword("Indicator Colour") == static_cast<uint32_t>(colours[i]->Colour);
                    reg_.openKey(base, false);
                }
            } catch (const std::exception&) {
                same = false;
            }
            reg_.closeKey();
            if (same)
                return;
        }
        // The base key is made again even when there are no colours, so an emptied list is stored
        // as an empty key.
        reg_.deleteKey(base);
        reg_.openKey(base, true);
        for (const TQCallColour* colour : colours)
            if (reg_.openKey(base + "\\" + colour->Name, true))
                reg_.writeDword("Indicator Colour", static_cast<uint32_t>(colour->Colour));
        reg_.closeKey();
    }

    void readColumnList(const ColumnListKey& k) {
        TDisplayColumnList& list = s_.*k.list;
        static const std::string kColumn = "Display Column";
        for (const std::string& name : reg_.valueNames()) {
            if (!platform::startsWithIgnoreCase(name, kColumn))
                continue;
            // The part after the prefix links a column to its width: "Display Column3" belongs to
            // "Column Size3". It is not used for sorting; columns are added in the order in which
            // valueNames returns them.
            const std::string suffix = name.substr(kColumn.size());
            auto columnName = readListText(kColumn + suffix);
            if (!columnName)
                continue;
            const std::string displayName = trim(*columnName);
            if (displayName.empty() || !consoleContext().G_DisplayNamesList)
                continue;
            // A heading that no longer belongs to a column is skipped. If that happens to all
            // entries, the list stays empty and fillDefaultColumns fills it.
            TDisplayColumn* column = consoleContext().G_DisplayNamesList->FindByDisplayName(displayName);
            if (column == nullptr)
                continue;
            if (k.widthSet >= 0) {
                auto size = readListText("Column Size" + suffix);
                // A missing, unreadable or malformed width becomes 0. The width is stored in the
                // column itself, in the slot of this list, not in the list.
                column->Widths[static_cast<size_t>(k.widthSet)] = size ? toIntDef(trim(*size)) : 0;
            }
            list.AddColumn(column);
        }
    }

    void fillDefaultColumns(const ColumnListKey& k) {
        TDisplayColumnList& list = s_.*k.list;
        // Defaults are for an empty list alone; a single column read from the registry is enough
        // to keep them out.
        if (list.Count() != 0 || !consoleContext().G_DisplayNamesList)
            return;
        const int panel = consoleWindow() ? consoleWindow()->PanelWidth(WindowPanel::ContactBasePanel) : 0;
        for (const char* name : k.defaults) {
            TDisplayColumn* column = consoleContext().G_DisplayNamesList->FindByName(name);
            if (column == nullptr)
                continue;
            if (k.widthSet >= 0)
                column->Widths[static_cast<size_t>(k.widthSet)] = (panel - k.widthMargin) / k.widthDivisor;
            list.AddColumn(column);
        }
    }

    // Numbers the values from 1 without gaps. Both values of a column are planned one after the
    // other, the width just for lists that keep widths, and readColumnList pairs them again by the
    // number.
    void writeColumnList(const ColumnListKey& k) {
        const TDisplayColumnList& list = s_.*k.list;
        for (int i = 0; i < list.Count(); ++i) {
            const TDisplayColumn* c = list.Items(i);
            const std::string position = std::to_string(i + 1);
            putText("Display Column" + position, c->DisplayName);
            if (k.widthSet >= 0)
                putText("Column Size" + position, std::to_string(c->Widths[static_cast<size_t>(k.widthSet)]));
        }
    }

    void readAlternateOrder() {
        // Entries are matched by heading in the list G_DisplayNoNamesList, so the headings of that
        // list must have been loaded already. Values with other names are ignored, as are headings
        // that are not found.
        for (const std::string& name : reg_.valueNames()) {
            if (!platform::startsWithIgnoreCase(name, "Display Order"))
                continue;
            auto v = readListText(name);
            if (!v || !consoleContext().G_DisplayNoNamesList)
                continue;
            if (TDisplayColumn* c = consoleContext().G_DisplayNoNamesList->FindByDisplayName(trim(*v)))
                s_.AlternateNumbersOrder.AddColumn(c);
        }
    }

    // With the prefix "Display Order" the first entry becomes "Display Order1". The text is the
    // heading, which is what readAlternateOrder searches for.
    void writeNames(const TDisplayColumnList& list, const std::string& prefix) {
        for (int i = 0; i < list.Count(); ++i)
            putText(prefix + std::to_string(i + 1), list.Items(i)->DisplayName);
    }

    TRegistryObject& s_;
    platform::Registry& reg_;
    // Points to a local vector of rewriteKey and is set just while that method collects its
    // values.
    std::vector<std::pair<std::string, std::string>>* plan_ = nullptr;
};

void GP_ReadRegistry(platform::Registry& registry) {
    // Without a settings object there is nowhere to put the values, so the registry is not
    // touched.
    if (!consoleContext().G_Operator_Registry)
        return;
    try {
        platform::Registry::Update update(registry); // the keys made on a first start: one file write
        SettingsIo(*consoleContext().G_Operator_Registry, registry).read();
    } catch (const std::exception& e) {
        // An exception may have skipped the closeKey of the step that threw. The registry belongs
        // to the caller, so no key is left open in it.
        registry.closeKey();
        EXCEPTION("GP_ReadRegistry", e.what());
    }
}

// Opens a registry of its own for the pass. The overload it calls handles its own exceptions, so
// this try block is there for the construction of the Registry object.
void GP_ReadRegistry() {
    if (!consoleContext().G_Operator_Registry)
        return;
    try {
        platform::Registry registry;
        GP_ReadRegistry(registry);
    } catch (const std::exception& e) {
        EXCEPTION("GP_ReadRegistry", e.what());
    }
}

// Call this after a read on the same settings object. Without one there are no records of keys
// read, and the pass writes nothing.
void GP_WriteRegistry(platform::Registry& registry) {
    if (!consoleContext().G_Operator_Registry)
        return;
    try {
        platform::Registry::Update update(registry); // every value in one replace of the file
        SettingsIo(*consoleContext().G_Operator_Registry, registry).write();
    } catch (const std::exception& e) {
        // As after a failed read, a key may still be open when the exception arrives here.
        registry.closeKey();
        EXCEPTION("GP_WriteRegistry", e.what());
    }
}

// Counterpart of the reading overload without arguments: same null check, a registry of its own,
// and a failure to create it is logged and not passed on.
void GP_WriteRegistry() {
    if (!consoleContext().G_Operator_Registry)
        return;
    try {
        platform::Registry registry;
        GP_WriteRegistry(registry);
    } catch (const std::exception& e) {
        EXCEPTION("GP_WriteRegistry", e.what());
    }
}

} // namespace console
