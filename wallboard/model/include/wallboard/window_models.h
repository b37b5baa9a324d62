// What a statistics window shows, without its controls: one item per statistic panel (its value
// text, its looks and its alarm state), the window's model holding those items in its panel
// list, and the template's list of open window models. A window shows its model's panel list
// through the line-list observer; the statistics update and the alarm engine change the items
// and tell the list.
//
// Loop thread only; the timed-event list they queue into has its own lock.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/lists/owning_line_list.h"
#include "wallboard/queue_lists.h"
#include "wallboard/timer_events.h"

namespace wallboard {

class TApplicationSettings;
class TWarningFlashThread;
struct TQStatSettings;

// A statistic as a record gives it: a count, or a number of seconds shown as "m:ss". Its text
// is made when a panel first needs it, once for all the windows the record updates.
class TPanelValue {
public:
    enum class TKind : uint8_t { Count = 1, Seconds = 2 };
    static TPanelValue Count(int32_t n) { return TPanelValue(n, TKind::Count); }
    static TPanelValue Seconds(int32_t seconds) { return TPanelValue(seconds, TKind::Seconds); }

    int32_t Raw() const { return raw_; }
    TKind Kind() const { return kind_; }
    // What the panel shows.
    const std::string& Text() const;

private:
    TPanelValue(int32_t raw, TKind kind) : raw_(raw), kind_(kind) {}
    int32_t raw_;
    TKind kind_;
    mutable bool made_ = false;
    mutable std::string text_;
};

// One statistic panel's state. The window that owns the panel's control shows it.
class alignas(64) TQStatItem : public console::TObject, public TTimedPanelEvents {
public:
    // `statItem` and `shortTitle` are texts of the static title tables (they are not copied);
    // `value` is the text shown first.
    TQStatItem(std::string_view statItem, std::string_view shortTitle, const TQStatSettings& look,
               const TListServices& services, std::string value = "0");

    const std::string& ItemValue() const { return itemValue_; }

private:
    // The first cache line holds what a record's value reads and writes on a hidden panel: the
    // text, the value it was made from (so that an unchanged value is known by its number, and
    // the alarm reads the number rather than the text) and the flags below.
    std::string itemValue_;
    int32_t madeFrom_ = 0;
    uint8_t made_ = 0; // 0: a text of its own; else the TPanelValue::TKind of madeFrom_

public:
    bool ItemVisible = false;
    bool Acknowledged = false;
    bool AlarmChanged = false;
    // The second line: what a shown panel's alarm step reads.
    bool AlarmRaised = false;
    bool WarningPending = true;
    bool VisibilityChanged = false;
    bool FlashPhase = false;
    // This panel's alarm text stands on the alarm bar: it put it there and takes it off once.
    bool OnAlarmBar = false;

private:
    const TListServices& services_;
    bool alarmsBelow_; // decided by StatItem, which never changes

public:
    TAlarmSettings PanelAlarmSettings;
    std::string_view StatItem; // the full title: selects the defaults and the alarm side
    std::string_view Title;    // what the title strip shows (full or short)
    std::string_view ShortTitle;
    std::string AlarmText;
    int32_t PanelColour = 0;
    std::string FontName;
    int32_t FontColour = 0;
    std::string NormalFontName;
    int32_t NormalFontColour = 0, NormalBackgroundColour = 0;

    // A changed text clears Acknowledged; AlarmChanged is set when the alarm state must be
    // processed (never cleared here). True when the text changed.
    bool SetItemValue(const std::string& text);
    // The same for a record's value: its text is made and compared only when the value differs
    // from the one the panel shows. `traced`: whether trace lines are written (asked once by
    // the window for all its panels).
    bool SetItemValue(const TPanelValue& value, bool traced);
    // Whether the new value changes the alarm state (a hidden panel never does).
    bool ValidateAlarm();
    void SetVisibility(bool visible);
    void SetBackgroundColour(int32_t colour) { PanelColour = colour; }
    void SetFont(const std::string& name, int32_t colour) {
        FontName = name;
        FontColour = colour;
    }
    // Items come from a pool of their own, so that the panels of a window lie side by side
    // (a broadcast touches every panel of every window). Loop thread only, as the items.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // "Number of Users", "Free Users" and their operator forms alarm below the threshold.
    bool AlarmsBelow() const { return alarmsBelow_; }
    // The value text as a number: "m:ss" as seconds; throws for a text that is no number.
    static int64_t ValueOf(const std::string& text);
};

// The model of a queue or user window: its placement, title, panel items and alarm texts, and
// its pending destroy event.
// Where a window shows a panel (kept by the window, written to and read from templates).
struct TPanelPlacement {
    int32_t Left = 0, Top = 0, Width = 0, Height = 120, TitleHeight = 20;
};

// The sixteen queue statistics, in slot order.
inline constexpr int kQueuePanels = 16;
// The eighteen user statistics, in slot order.
inline constexpr int kAgentPanels = 18;

class TWindowProperties : public console::TObject {
    // First in the object: a record reads the window's items by slot before anything else
    // (the list owns them).
    std::array<TQStatItem*, kAgentPanels> slots_{};
    int panels_ = 0;

public:
    enum class TKind : uint8_t { Queue, Agent };
    TKind Kind() const { return kind_; }

    TRuntimeTimerEventItem* DestroyEvent = nullptr;
    void* WindowHandle = nullptr;
    bool LoadedFromTemplate = false;
    // Of TQStatItem: in slot order until a click on a queue window's panel moves it to the
    // first place (Panel(slot) stays by slot).
    console::TOwningLineList StatList;
    int32_t FormLeft = 0, FormTop = 0, FormWidth = 0, FormHeight = 0;
    std::string FormCaption;
    int32_t IconLeft = 0, IconTop = 0, IconWidth = 0, IconHeight = 0;
    bool FormMinimized = false, FormMaximized = false;
    bool Closing = false;
    bool AbbreviateTitle = false;
    std::vector<bool> ShownItems;
    std::vector<std::string> AlarmTexts;
    // By slot: the panels' places, as the window last showed them or a template gave them.
    std::vector<TPanelPlacement> Placements;
    // The slot of the first panel whose full title is `statItem` exactly; -1 for none.
    int FindQInfoItem(std::string_view statItem) const;

    TQStatItem& Panel(int slot) const { return *slots_[static_cast<size_t>(slot)]; }
    int Panels() const { return panels_; }
    // Sets a panel's value, tells the list when the text changed, and processes the alarm
    // change it causes.
    void SetPanelValue(int slot, const std::string& text);
    void SetPanelValue(int slot, const TPanelValue& value);
    // Asks the memory for this model's slot table, then (once it is there) for every panel
    // item at once, before a record sets them one by one. With the slot table come the panel
    // list (told of each change) and the services and the list's order, which every value reads.
    void PrefetchModel() const {
        const char* from = reinterpret_cast<const char*>(this);
        const char* to = reinterpret_cast<const char*>(&panels_ + 1);
        for (; from < to; from += 64)
            __builtin_prefetch(from);
        __builtin_prefetch(&StatList);
        __builtin_prefetch(reinterpret_cast<const char*>(&StatList + 1) - 1);
        __builtin_prefetch(&services_);
        __builtin_prefetch(&moved_);
    }
    void PrefetchPanels() const {
        for (int i = 0; i < panels_; ++i) {
            const char* item = reinterpret_cast<const char*>(slots_[static_cast<size_t>(i)]);
            __builtin_prefetch(item);
            __builtin_prefetch(item + 64); // the flags and settings a shown panel's alarm step reads
        }
    }
    // Queues the flash event (and the auto-clear event) of a raised alarm; a closing window
    // queues nothing more.
    void ProcessAlarmChange(TQStatItem& panel);
    // Takes the panels' pending events off the list and queues the destroy event, once.
    void CreateDestroyEvent();
    int GetVisiblePanels() const;
    // Shows the full titles, or the short ones.
    void SetTitles(bool abbreviate);
    // A mouse-down on a queue window's panel: its item moves to the first place of StatList.
    // A user window's list keeps its order.
    void MovePanelFirst(int slot);
    // The StatList index of the panel in `slot`.
    int LineOf(int slot) const { return moved_ ? StatList.IndexOf(slots_[static_cast<size_t>(slot)]) : slot; }
    // The slot of the panel at StatList index `line`; -1 for none.
    int SlotOf(int line) const;
    // The alarm engine its panels' events run in.
    TWarningFlashThread& Engine() const { return engine_; }

protected:
    TWindowProperties(TKind kind, TWarningFlashThread& engine, const TListServices& services);
    void addPanel(std::string_view statItem, std::string_view shortTitle, const std::string& value,
                  const TAlarmSettings& alarm, const std::string& name, const TApplicationSettings& settings);
    void finishPanels();
    TWarningFlashThread& engine_;
    const TListServices& services_;

private:
    friend class TTemplateSettings;
    bool moved_ = false; // StatList is no longer in slot order
    // The reference the template's index lists it under: its record may be gone before the
    // destroy event removes the model (a roll-back clears the lists first).
    std::string listedUnder_;
    const char* routine(const char* queue, const char* agent) const {
        return kind_ == TKind::Queue ? queue : agent;
    }
    TKind kind_;
};

// The trace line of a queue window's panels being made: the queue, its alarm settings and its
// wallboard counters.
std::string CreateQInfoTrace(const TDefaultQueueInfo& queue);

class TQueueProperties : public TWindowProperties {
public:
    // The panels of `queue` (a queue or a sum-up row), with their values, alarm texts and the
    // alarm settings of the queue.
    TQueueProperties(TDefaultQueueInfo& queue, TWarningFlashThread& engine,
                     const TApplicationSettings& settings, const TListServices& services);
    TDefaultQueueInfo* QueueInfo;
    // The operator titles for console queues and the console sum-up row.
    bool Operators() const { return operators_; }
    // The window title: "<kind of queue> - [<name>]".
    static std::string QueueCaption(const TDefaultQueueInfo& queue);

private:
    bool operators_ = false;
};

class TAgentProperties : public TWindowProperties {
public:
    TAgentProperties(TDefaultAgent& agent, TWarningFlashThread& engine, const TApplicationSettings& settings,
                     const TListServices& services);
    TDefaultAgent* AgentInfo;
    // The window title: "Zarazeri - [<full name>]" for a console user (login type 4),
    // "Agent - [<full name>]" for anyone else.
    static std::string AgentCaption(const TDefaultAgent& agent);
};

// The full and short titles of the queue and user statistics.
struct TStatTitle {
    std::string_view Full, Short;
};
const std::array<TStatTitle, kQueuePanels>& QueueStatTitles(bool operators);
const std::array<TStatTitle, kAgentPanels>& AgentStatTitles();

// The open windows' models, in the order they were opened. The list owns them; a window hands
// its model over by its destroy event.
class TTemplateSettings {
public:
    explicit TTemplateSettings(const TListServices& services) : services_(services) {}
    console::TOwningLineList Windows; // of TWindowProperties
    std::string TemplatePathAndFileName = "Untitled";
    bool TemplateModified = false;

    // The number of windows the last GetTotalTemplateWindows read.
    int TotalWindows = 0;

    TWindowProperties& AddNewChild(std::unique_ptr<TWindowProperties> model);
    // An activated window's model goes to the front of the list.
    void ChangeChildPosition(const TWindowProperties* model);

    // Template files (docs/wallboard.md). Writes the main window's placement from `app`, each
    // window (the least recently activated as window 1) with its visible panels; then names
    // the file in TemplatePathAndFileName and the current template. False when the file could
    // not be written (logged; nothing else changes).
    bool SaveTemplate(const std::filesystem::path& file, TApplicationSettings& app,
                      const std::string& focusedWindow);
    // "Windows" of the file (0 for a missing or unreadable one); names the file.
    int GetTotalTemplateWindows(const std::filesystem::path& file);
    std::string GetQueueRef(const std::filesystem::path& file, int n) const;
    std::string GetQueueTitle(const std::filesystem::path& file, int n) const;
    // Window n of the file into `model` (placement, titles, shown panels with their places,
    // looks and alarm settings), the main window's placement into `app`.
    void LoadTemplate(const std::filesystem::path& file, TWindowProperties& model, int n,
                      TApplicationSettings& app);
    // Back to no template: the models stay until their destroy events free them.
    void Clear();
    // Frees the model; false when it is not listed.
    bool RemoveChildFromList(const TWindowProperties* model);
    TWindowProperties& Window(int i) const { return *static_cast<TWindowProperties*>(Windows.Line(i)); }
    // The windows of one queue (or sum-up row) or one user, by its exact reference, in the order
    // of the list: what a statistics record updates.
    const std::vector<TWindowProperties*>& WindowsOf(TWindowProperties::TKind kind,
                                                     const std::string& reference) const;

private:
    using TByReference = std::unordered_map<std::string, std::vector<TWindowProperties*>>;
    TByReference& indexOf(const TWindowProperties& model);
    static std::string referenceOf(const TWindowProperties& model);
    const TListServices& services_;
    TByReference queues_, agents_; // the windows by the exact reference of their record
};

} // namespace wallboard
