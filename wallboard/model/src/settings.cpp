/*
 * Loads and saves the application settings in the registry and keeps the default look of each
 * statistic. The constructor reads everything at once; later reads and writes go through
 * RegistryManager, which logs failures and closes the key. The registry object works on one open
 * key at a time, so each group opens its own key before its values are read or written. A missing
 * value takes a fallback, while a group whose key does not open keeps what the members already
 * hold.
 */
#include "wallboard/settings.h"

#include <exception>

#include "platform/paths.h"
#include "platform/text.h"
#include "wallboard/genproc.h"

namespace wallboard {

namespace {

// The position of a name selects its element in items_, and the text itself is the name of its
// registry subkey. Rewording an entry would leave the look stored under the old name unread.
constexpr std::array<std::string_view, TDefaultColours::kItems> kItemOrder{"Calls Waiting",
                                                                           "Longest Ringing Time",
                                                                           "Calls In Progress",
                                                                           "Number of Users",
                                                                           "Free Users",
                                                                           "Answered Calls",
                                                                           "Abandoned Calls",
                                                                           "Longest Wait Time",
                                                                           "Average Wait Time",
                                                                           "Average Talk Time",
                                                                           "Longest Talk Time",
                                                                           "Outbound Calls",
                                                                           "Transferred Out Calls",
                                                                           "Current Alerting Time",
                                                                           "Transferred In Calls",
                                                                           "Non Vel Inbound Calls",
                                                                           "Outbound Talk Time",
                                                                           "User Inbound Calls",
                                                                           "Non Vel Inbound Talk Time",
                                                                           "Queue Calls",
                                                                           "Queue Talk Time",
                                                                           "User Inbound Time",
                                                                           "Total Talk Time",
                                                                           "Wrapup Time",
                                                                           "No Activity Time",
                                                                           "Call Offering Time",
                                                                           "Not Ready Time"};

// Two names are aliases that share a look with another item: changing the colours of "Free
// Operators" also changes "Free Users".
std::string_view sharedItem(std::string_view item) {
    if (item == "Number of Operators")
        return "Number of Users";
    if (item == "Free Operators")
        return "Free Users";
    return item;
}

const std::string kSettingsRoutine = "TApplicationSettings.RegistryManager";

// Reads one value of the open key; a missing value gives `fallback`, an unreadable one too,
// with an exception-log line.
class TValueReader {
public:
    // Keeps references only, so it has to be used while the registry object and the services
    // exist. It reads from whichever key is open at the time of the call.
    TValueReader(platform::Registry& reg, const TListServices& services) : reg_(reg), services_(services) {}
    int32_t dword(const std::string& name, int32_t fallback) const {
        try {
            // The stored value is unsigned and the cast brings the sign back: a Left of -8 is
            // written as 4294967288 and read as -8 again.
            if (auto v = reg_.readDword(name))
                return static_cast<int32_t>(*v);
        } catch (const platform::RegistryError& e) {
            // Catching here, value by value, lets the rest of the group still be read after one
            // unreadable value.
            services_.logException(kSettingsRoutine, e.what());
        }
        return fallback;
    }
    std::string text(const std::string& name, std::string fallback) const {
        try {
            if (auto v = reg_.readString(name))
                return *v;
        } catch (const platform::RegistryError& e) {
            services_.logException(kSettingsRoutine, e.what());
        }
        return fallback;
    }
    // The fallback serves only for a missing or unreadable value; a text that is present is left
    // to ReturnStringAsBool, whatever it says.
    bool yesNo(const std::string& name, bool fallback) const {
        try {
            if (auto v = reg_.readString(name))
                return ReturnStringAsBool(*v);
        } catch (const platform::RegistryError& e) {
            services_.logException(kSettingsRoutine, e.what());
        }
        return fallback;
    }

private:
    platform::Registry& reg_;
    const TListServices& services_;
};

std::string key(std::string_view sub) {
    return std::string(kWallboardKey) + "\\" + std::string(sub);
}

} // namespace

// --- default colours -------------------------------------------------------------------------

const std::array<std::string_view, TDefaultColours::kItems>& TDefaultColours::StoreOrder() {
    return kItemOrder;
}

// Gives a pointer into items_, so a change through it changes the stored look, or nullptr for an
// unknown item.
TQStatSettings* TDefaultColours::Item(std::string_view item) {
    const std::string_view name = sharedItem(item);
    for (size_t i = 0; i < kItems; ++i)
        if (kItemOrder[i] == name)
            return &items_[i];
    return nullptr;
}

// Returns a copy, so the caller can't alter the defaults through it. An unknown item gives a
// default-made look, which can't be told from a real one by the result alone.
TQStatSettings TDefaultColours::GetColourObject(std::string_view item) const {
    // The cast only lets this const method share the lookup in Item; nothing is written through
    // the pointer.
    if (const TQStatSettings* found = const_cast<TDefaultColours*>(this)->Item(item))
        return *found;
    return TQStatSettings{};
}

// An unknown item is ignored without a log line.
void TDefaultColours::UpdateColours(std::string_view item, const TQStatSettings& look) {
    if (TQStatSettings* found = Item(item))
        *found = look;
}

// --- settings --------------------------------------------------------------------------------

TApplicationSettings::TApplicationSettings(platform::Registry& registry, const TListServices& services)
    : QueueList(services), UserList(services), registry_(registry), services_(services) {
    // Runs after the members are built, as the values read here go into them.
    RegistryManager(kRead);
}

// Entry for both directions; a mode other than kRead and kWrite only closes the key.
void TApplicationSettings::RegistryManager(int32_t mode) {
    services_.assertLoopThread();
    try {
        if (mode == kRead)
            read();
        else if (mode == kWrite)
            write();
    } catch (const std::exception& e) {
        // A failure part of the way leaves the groups handled before it in place.
        services_.logException(kSettingsRoutine, e.what());
    }
    // Placed after the try block so that the key is closed after a failure too.
    registry_.closeKey();
}

void TApplicationSettings::read() {
    platform::Registry& reg = registry_;
    const TValueReader v(reg, services_);
    // The server's name and port sit under a key of their own, not under kWallboardKey. They are
    // only read here; write() leaves them alone.
    if (reg.openKey(std::string(kDefaultsKey), true)) {
        ServerName = v.text("Server Name", "");
        ServerPort = v.dword("Server Port No.", 1859);
    }
    if (reg.openKey(key("Application Settings"), true)) {
        Left = v.dword("Left", 0);
        Top = v.dword("Top", 0);
        Width = v.dword("Width", 0);
        Height = v.dword("Height", 0);
        Maximized = v.yesNo("Maximized", true);
    }
    if (reg.openKey(key("Alarms"), true)) {
        DisplayMessages = v.yesNo("Display Messages", true);
        AlarmScrollSpeed = v.dword("Alarm Scroll Speed", 1);
        AlarmScrollFontColour = v.dword("Alarm Scroll Font Colour", kClLime);
        AlarmScrollBackPanelColour = v.dword("Alarm Scroll Back Panel Colour", 0);
        AlarmScrollPlainFontColour = v.dword("Alarm Scroll Plain Font Colour", 0);
        AlarmScrollPlainBackPanelColour = v.dword("Alarm Scroll Plain Back Panel Colour", kClWhite);
        AlarmScrollMessageLEDStyle = v.yesNo("Alarm Scroll Message LED Style", true);
        LogMessages = v.yesNo("Log Messages", false);
        LogFile = v.text("Log File", "");
        AutoClearMessages = v.yesNo("Auto Clear Messages", false);
        AutoClearTime = v.dword("Auto Clear Time", 300);
    }
    if (reg.openKey(key("Templates"), true)) {
        DefaultDirectory = v.text("Default Directory", "");
        CurrentTemplate = v.text("Current Template", "");
    }
    if (reg.openKey(key("Custom Colours"), true)) {
        // Without this a second read would append the colours to those from the first.
        CustomColours.clear();
        // The colours are numbered from 0 without gaps, and the first missing number ends the
        // list: with 0, 1 and 3 stored, two are read.
        for (int n = 0;; ++n) {
            const std::string name = "Custom Colour" + std::to_string(n);
            // The end has to be found by asking for the value, since text() answers a missing one
            // with its fallback and would never stop the loop.
            if (!reg.valueExists(name))
                break;
            CustomColours.push_back(v.text(name, ""));
        }
    }
    const std::string colours = key("Templates\\Colours");
    if (!reg.openKey(colours, true))
        return;
    for (std::string_view item : kItemOrder) {
        if (!reg.openKey(colours + "\\" + std::string(item), true))
            continue;
        // Dereferenced without a check because the name comes from kItemOrder itself, and none of
        // the names there is an alias that sharedItem would change.
        TQStatSettings& look = *DefaultColours.Item(item);
        // The fallback is the look the item has now, so a missing value leaves that part of the
        // default unchanged.
        look.Background = v.dword("Background", look.Background);
        look.FontColour = v.dword("Font Colour", look.FontColour);
        look.FontName = v.text("Font", look.FontName);
    }
    if (reg.openKey(key("Logging"), true)) {
        GeneralLogLocation = std::string(
            platform::trim(v.text("General Log Location", platform::programFolder().string() + "/")));
        GeneralLogFile = std::string(platform::trim(v.text("General Log File", "WallBoardLog.Txt")));
        // This switch is stored as YES or NO and read with GetIniBool, unlike the other switches,
        // which go through yesNo(). Reading and writing have to keep to the same pair.
        LoggingOn = GetIniBool(platform::trim(v.text("Logging On", "NO")));
    }
}

// Mirrors read(). Key and value names must match those there exactly, as a mismatch raises no
// error: the next read would simply use the fallback.
void TApplicationSettings::write() {
    platform::Registry& reg = registry_;
    // Lives until the end of the method, so it spans all the groups written below.
    platform::Registry::Update batch(reg);
    // The counterpart of the cast in TValueReader::dword; negative numbers survive the round trip.
    auto dword = [&](const char* name, int32_t value) { reg.writeDword(name, static_cast<uint32_t>(value)); };
    auto yesNo = [&](const char* name, bool value) { reg.writeString(name, ReturnBoolAsString(value)); };
    if (reg.openKey(key("Application Settings"), true)) {
        dword("Left", Left);
        dword("Top", Top);
        dword("Width", Width);
        dword("Height", Height);
        yesNo("Maximized", Maximized);
    }
    if (reg.openKey(key("Alarms"), true)) {
        yesNo("Display Messages", DisplayMessages);
        dword("Alarm Scroll Speed", AlarmScrollSpeed);
        dword("Alarm Scroll Font Colour", AlarmScrollFontColour);
        dword("Alarm Scroll Back Panel Colour", AlarmScrollBackPanelColour);
        dword("Alarm Scroll Plain Font Colour", AlarmScrollPlainFontColour);
        dword("Alarm Scroll Plain Back Panel Colour", AlarmScrollPlainBackPanelColour);
        yesNo("Alarm Scroll Message LED Style", AlarmScrollMessageLEDStyle);
        yesNo("Log Messages", LogMessages);
        reg.writeString("Log File", LogFile);
        yesNo("Auto Clear Messages", AutoClearMessages);
        dword("Auto Clear Time", AutoClearTime);
    }
    if (reg.openKey(key("Templates"), true)) {
        reg.writeString("Default Directory", DefaultDirectory);
        reg.writeString("Current Template", CurrentTemplate);
    }
    // Written with running numbers from 0, the form in which read() looks for them.
    if (reg.openKey(key("Custom Colours"), true))
        for (size_t n = 0; n < CustomColours.size(); ++n)
            reg.writeString("Custom Colour" + std::to_string(n), CustomColours[n]);
    const std::string colours = key("Templates\\Colours");
    // Each item has its own subkey; one that does not open is skipped and the rest are still
    // written.
    for (std::string_view item : kItemOrder) {
        if (!reg.openKey(colours + "\\" + std::string(item), true))
            continue;
        const TQStatSettings& look = *DefaultColours.Item(item);
        dword("Background", look.Background);
        dword("Font Colour", look.FontColour);
        reg.writeString("Font", look.FontName);
    }
    if (reg.openKey(key("Logging"), true)) {
        reg.writeString("General Log Location", GeneralLogLocation);
        reg.writeString("General Log File", GeneralLogFile);
        // Uses the YES or NO form that read() expects for this value, not the form of the yesNo
        // helper above.
        reg.writeString("Logging On", ReturnBoolAsYesNo(LoggingOn));
    }
}

} // namespace wallboard
