// The wallboard's settings: every value it keeps in the machine's settings store, read when
// the object is made and written back when asked, and the default font and background colour
// of each statistic item. It also carries the queue and user lists and the alarm-bar messages.
//
// A value that is missing or cannot be read (stored with the other type) takes its default,
// and the other values are still read; reading writes nothing. Loop thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "wallboard/queue_lists.h"

namespace wallboard {

inline constexpr std::string_view kDefaultsKey = "\\Software\\Vel Systems\\Call Plexa\\Defaults";
inline constexpr std::string_view kWallboardKey = "\\Software\\Vel Systems\\Call Plexa\\Wallboard";

inline constexpr int32_t kClSilver = 12632256;
inline constexpr int32_t kClLime = 65280;
inline constexpr int32_t kClWhite = 16777215;

// A panel's look as the default colours, the template files and the dialogs pass it on: the
// font's name and colour and the background colour (other font properties are not used).
struct TQStatSettings {
    std::string FontName = "Times New Roman";
    int32_t FontColour = 0;
    int32_t Background = kClSilver;
};

// The defaults of the 27 statistic items.
class TDefaultColours {
public:
    static constexpr size_t kItems = 27;
    // The items in the order the store handles them.
    static const std::array<std::string_view, kItems>& StoreOrder();

    // The item's defaults, shared names resolved ("Free Operators" is "Free Users"); an item
    // without a stored default gives black "Times New Roman" on silver.
    TQStatSettings GetColourObject(std::string_view item) const;
    // Stores the look as the item's default; an item without one changes nothing.
    void UpdateColours(std::string_view item, const TQStatSettings& look);
    // The stored default itself, or null.
    TQStatSettings* Item(std::string_view item);

private:
    std::array<TQStatSettings, kItems> items_{};
};

class TTemplateSettings;

class TApplicationSettings {
public:
    // Reads the store at once. `registry` is the store (the machine's one for the program).
    TApplicationSettings(platform::Registry& registry, const TListServices& services);

    enum : int32_t { kWrite = 0, kRead = 1 };
    // 1 reads every value into the fields, 0 writes them back; other values do nothing.
    void RegistryManager(int32_t mode);

    std::vector<std::string> CustomColours;
    TQInfoList QueueList;
    TAgentInfoList UserList;
    TDefaultColours DefaultColours;
    std::vector<std::string> AlarmMessages;
    std::vector<std::string> UserMessages;

    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::string DefaultDirectory, LogFile, ServerName, CurrentTemplate;
    int32_t ServerPort = 0;
    bool LoggingOn = false;
    std::string GeneralLogLocation, GeneralLogFile;
    bool Maximized = false;
    // The active window's title as the last template read named it (not stored).
    std::string FocusedWindow;
    bool DisplayMessages = false;
    int32_t AlarmScrollSpeed = 0;
    int32_t AlarmScrollFontColour = 0, AlarmScrollBackPanelColour = 0;
    int32_t AlarmScrollPlainFontColour = 0, AlarmScrollPlainBackPanelColour = 0;
    bool AlarmScrollMessageLEDStyle = false;
    bool LogMessages = false;
    bool AutoClearMessages = false;
    int32_t AutoClearTime = 0;

    // The open windows the statistics go to (none: the updates do nothing).
    TTemplateSettings* Template = nullptr;
    // Sets the panels of every window of the record's queue, each followed by its alarm step.
    void UpdateQStats(const serverlink::TQDXCallDeliveryDetails& record);
    // Sets the panels of every sum-up window from its row.
    void UpdateQSumupsStats(const TSumUpRows& rows);
    // Sets the panels of every window of the record's user.
    void UpdateAgentStats(const serverlink::TQDXCallHandlingDetails& record);

private:
    void read();
    void write();
    platform::Registry& registry_;
    const TListServices& services_;
};

} // namespace wallboard
