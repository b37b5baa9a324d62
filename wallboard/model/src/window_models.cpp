/*
 * Models wallboard windows as lists of statistic panels with values, titles and alarms. A new
 * value goes through SetPanelValue into its TQStatItem, which compares it, checks the alarm and
 * sets AlarmChanged; ProcessAlarmChange then queues flash and auto-clear events in the engine's
 * timer list, under that list's lock. Panels are addressed by slot, their fixed order of creation,
 * while StatList holds them in display order. TTemplateSettings owns the windows and also indexes
 * them by queue or agent reference. Methods that queue timer events or change the window list
 * assert the loop thread.
 */
#include "wallboard/window_models.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/log_text.h"
#include "platform/loop.h"
#include "wallboard/alarms.h"
#include "wallboard/genproc.h"
#include "wallboard/settings.h"

namespace wallboard {

// --- statistic items -------------------------------------------------------------------------

namespace {
// The items are aligned to cache lines: what a value touches lies on the first two.
constexpr std::align_val_t kItemAlign{alignof(TQStatItem)};

// Fixed-size blocks carved from chunks of 256, reused through a free list; one pool per thread.
class TItemPool {
public:
    void* take(size_t size) {
        // A class derived from TQStatItem may ask for more bytes than a block has, so any other
        // size goes to the aligned heap.
        if (size != sizeof(TQStatItem))
            return ::operator new(size, kItemAlign);
        if (!free_) {
            chunks_.push_back(std::make_unique<TBlock[]>(kChunk));
            TBlock* chunk = chunks_.back().get();
            // Linked from the last block to the first, so the list starts at chunk[0] and a fresh
            // chunk is handed out in address order. Items created one after another for a window
            // then tend to lie side by side.
            for (size_t i = kChunk; i-- > 0;) {
                chunk[i].Next = free_;
                free_ = &chunk[i];
            }
        }
        TBlock* b = free_;
        free_ = b->Next;
        return b;
    }
    // The size has to be the one given to take, as it alone decides whether the block goes to the
    // heap or to the free list. There is no lock: a block freed on another thread joins that
    // thread's list, which works because chunks are never released.
    void give(void* p, size_t size) {
        if (size != sizeof(TQStatItem)) {
            ::operator delete(p, kItemAlign);
            return;
        }
        auto* b = static_cast<TBlock*>(p);
        // The link overwrites the first bytes of the dead item. The block freed last is the first
        // to be reused.
        b->Next = free_;
        free_ = b;
    }

private:
    static constexpr size_t kChunk = 256;
    // A free block keeps its link in the bytes an item would use, so the list costs no extra
    // memory. The alignas makes every element of the array fit for an item.
    union TBlock {
        TBlock* Next;
        alignas(TQStatItem) unsigned char Bytes[sizeof(TQStatItem)];
    };
    std::vector<std::unique_ptr<TBlock[]>> chunks_; // kept for the program's life
    TBlock* free_ = nullptr;
};

// Never freed: items may be freed after the thread's thread-local objects are gone (a context
// of static storage duration is destroyed after them, on the main thread). A thread that ends
// leaves its chunks behind; the loop threads that make items live as long as their program.
TItemPool& itemPool() {
    // One pointer per thread is what lets take and give work without locking.
    static thread_local TItemPool* pool = new TItemPool;
    return *pool;
}
} // namespace

// The sanitizer builds take each item from the heap, so that a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define WALLBOARD_ITEM_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test is nested because a preprocessor that lacks __has_feature could not parse the
// call if it stood in the same condition as the defined() check.
#define WALLBOARD_ITEM_POOL 0
#endif
#endif
#ifndef WALLBOARD_ITEM_POOL
#define WALLBOARD_ITEM_POOL 1
#endif

// Allocation and release test the same compile-time macro, so a block always goes back to where it
// came from.
void* TQStatItem::operator new(size_t size) {
    return WALLBOARD_ITEM_POOL ? itemPool().take(size) : ::operator new(size, kItemAlign);
}
void TQStatItem::operator delete(void* block, size_t size) {
    if (WALLBOARD_ITEM_POOL)
        itemPool().give(block, size);
    else
        ::operator delete(block, kItemAlign);
}

// The four staffing statistics alarm when the value falls below the threshold, the others when it
// rises above it. They are recognised by their full names, so these strings must match the title
// tables further down. The current and the normal look both start from the given settings.
TQStatItem::TQStatItem(std::string_view statItem, std::string_view shortTitle, const TQStatSettings& look,
                       const TListServices& services, std::string value)
    : itemValue_(std::move(value)), services_(services),
      alarmsBelow_(statItem == "Number of Users" || statItem == "Free Users" ||
                   statItem == "Number of Operators" || statItem == "Free Operators"),
      StatItem(statItem), Title(statItem), ShortTitle(shortTitle), PanelColour(look.Background),
      FontName(look.FontName), FontColour(look.FontColour), NormalFontName(look.FontName),
      NormalFontColour(look.FontColour), NormalBackgroundColour(look.Background) {}

namespace {
// The routine's name between double quotes, for a trace line.
std::string quoted(const char* name) {
    std::string text(1, '"');
    text.append(name).push_back('"');
    return text;
}

// The text as a whole decimal number, else `fallback` (or an error when there is none).
int64_t number(std::string_view text, const int64_t* fallback) {
    // Accepts one optional sign followed by digits only. "+7" gives 7, while an empty text, a lone
    // "-", " 5" and "12a" all count as no number.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t v = 0;
    const size_t digits = i;
    for (; i < text.size(); ++i) {
        // The size check comes before the multiplication: as long as v is at most 2^40, ten times
        // v plus a digit still fits in 64 bits. A longer run of digits stops here and is treated
        // as no number, so it cannot overflow.
        if (text[i] < '0' || text[i] > '9' || v > (int64_t{1} << 40))
            break;
        v = v * 10 + (text[i] - '0');
    }
    if (i == digits || i != text.size()) {
        if (fallback)
            return *fallback;
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
    }
    return negative ? -v : v;
}
} // namespace

int64_t TQStatItem::ValueOf(const std::string& text) {
    // Text without a colon must be a number, otherwise the call throws; ValidateAlarm catches and
    // logs that.
    if (text.find(':') == std::string::npos)
        return number(text, nullptr);
    const int64_t zero = 0;
    const std::string_view t(text);
    // Splits from the end: the last two characters are seconds, the one before them is the colon.
    // "12:05" gives 12 * 60 + 5 = 725, and ":05" gives 5, as a part that is no number counts as 0.
    const std::string_view minutes = t.size() >= 3 ? t.substr(0, t.size() - 3) : std::string_view();
    const std::string_view seconds = t.size() >= 2 ? t.substr(t.size() - 2) : t;
    return number(minutes, &zero) * 60 + number(seconds, &zero);
}

const std::string& TPanelValue::Text() const {
    // The text is made on first use and kept, so a value that turns out to be unchanged may never
    // need one. The returned reference lives only as long as this object.
    if (!made_) {
        text_ = kind_ == TKind::Seconds ? TimeOnWindowText(raw_) : std::to_string(raw_);
        made_ = true;
    }
    return text_;
}

bool TQStatItem::SetItemValue(const std::string& text) {
    // Compared before anything is stored, as the old text is gone afterwards.
    const bool same = text == itemValue_;
    try {
        if (same && !ItemVisible)
            return false; // nothing to change: a hidden panel raises nothing

        if (services_.tracing())
            services_.trace("\"TQStatPanel.SetItemValue\" Caption:" + platform::logEscape(text));
        // An acknowledgement holds only for the value it was given for. A different value that is
        // still on the alarm side can raise the alarm again.
        if (Acknowledged && !same)
            Acknowledged = false;
        if (!same) {
            // The text now has no number behind it, so later comparisons and the alarm check have
            // to use the text itself.
            made_ = 0;
            itemValue_ = text;
        }
        // Runs for an unchanged value too if the panel is visible, so a threshold edited meanwhile
        // takes effect with the next update.
        if (ValidateAlarm())
            AlarmChanged = true;
    } catch (const std::exception& e) {
        services_.logException("TQStatPanel.SetItemValue", e.what());
    }
    return !same;
}

bool TQStatItem::SetItemValue(const TPanelValue& value, bool traced) {
    // Texts made from values differ exactly when the values do (a count's has no colon, a
    // time's has one), so only a text of its own is compared.
    const auto kind = static_cast<uint8_t>(value.Kind());
    // 0 in made_ marks a text of its own, so no TKind enumerator may have the value 0. The kind is
    // compared along with the number because a count of 65 and 65 seconds are different texts.
    const bool known = made_ != 0;
    const bool same = known ? made_ == kind && madeFrom_ == value.Raw() : value.Text() == itemValue_;
    // Recorded even if the hidden panel returns just below, so the next update compares two
    // numbers instead of making a text.
    if (same && !known) { // the same text, made from this value
        made_ = kind;
        madeFrom_ = value.Raw();
    }
    try {
        if (same && !ItemVisible)
            return false; // nothing to change: a hidden panel raises nothing

        if (traced)
            services_.trace("\"TQStatPanel.SetItemValue\" Caption:" + platform::logEscape(value.Text()));
        if (Acknowledged && !same)
            Acknowledged = false;
        if (!same) {
            // Cleared first and set again last: if storing the text throws, the item does not
            // claim that its text was made from a number it doesn't match.
            made_ = 0;
            itemValue_ = value.Text();
            made_ = kind;
            madeFrom_ = value.Raw();
        }
        // A hidden panel's alarm step only writes its trace line.
        if ((ItemVisible || traced) && ValidateAlarm())
            AlarmChanged = true;
    } catch (const std::exception& e) {
        services_.logException("TQStatPanel.SetItemValue", e.what());
    }
    // Tells the caller whether the row needs redrawing; a changed alarm is reported separately
    // through AlarmChanged.
    return !same;
}

// Returns true when the caller has to process the alarm state. That includes every normal reading
// of a visible panel, even if no alarm was up before; ProcessAlarmChange then merely clears the
// flag.
bool TQStatItem::ValidateAlarm() {
    try {
        if (services_.tracing())
            services_.trace("\"TQStatPanel.ValidateAlarm\"");
        if (!ItemVisible)
            return false;
        // A count's text reads back as the count, and "m:ss" as its seconds; not so a negative
        // time, whose seconds carry a sign of their own, nor a text of its own: those are read.
        const bool byNumber = made_ == static_cast<uint8_t>(TPanelValue::TKind::Count) ||
                              (made_ == static_cast<uint8_t>(TPanelValue::TKind::Seconds) && madeFrom_ >= 0);
        const int64_t v = byNumber ? madeFrom_ : ValueOf(itemValue_);
        const int64_t threshold = PanelAlarmSettings.Threshold;
        // The comparison is strict, so a value equal to the threshold is normal. With a threshold
        // of 5, Calls Waiting alarms from 6 on; with a threshold of 2, Free Users alarms at 1 but
        // not at 2.
        const bool alarmSide = AlarmsBelow() ? v < threshold : v > threshold;
        if (alarmSide && PanelAlarmSettings.RaiseWarning) {
            // An alarm already raised or acknowledged is not reported again, so a standing alarm
            // does not lead to new events with every update.
            if (AlarmRaised || Acknowledged)
                return false;
            AlarmRaised = true;
            return true;
        }
        // Back on the normal side, or warnings switched off: both flags are dropped, so the next
        // crossing counts as a new alarm.
        Acknowledged = false;
        AlarmRaised = false;
        return true;
    } catch (const std::exception& e) {
        // Reached when the text is not a number. The alarm flags keep their last state.
        services_.logException("TQStatPanel.ValidateAlarm", e.what());
        return false;
    }
}

// The comparison must come before the assignment. Repeating the same visibility sets
// VisibilityChanged back to false, so a reader has to look at it before the next call.
void TQStatItem::SetVisibility(bool visible) {
    VisibilityChanged = visible != ItemVisible;
    ItemVisible = visible;
}

// --- titles ----------------------------------------------------------------------------------

const std::array<TStatTitle, kQueuePanels>& QueueStatTitles(bool operators) {
    // The position in this table is the panel's slot. TQueueProperties lines up its values and
    // alarms with it, so an entry can't be moved here alone. The full names are also the keys
    // stored in template files.
    static const std::array<TStatTitle, kQueuePanels> users = {
        {{"Calls Waiting", "CW"},
         {"Longest Ringing Time", "LR"},
         {"Calls In Progress", "AC"},
         {"Number of Users", "NA"},
         {"Free Users", "FA"},
         {"Answered Calls", "AN"},
         {"Abandoned Calls", "AB"},
         {"Longest Wait Time", "LW"},
         {"Average Wait Time", "AW"},
         {"Average Talk Time", "AT"},
         {"Longest Talk Time", "LT"},
         {"Calls Breached SLA", "CB"},
         {"% Abs Calls Answered at GoS 1", "Abs GoS1"},
         {"% Rtv Calls Answered at GoS 1", "Rtv GoS1"},
         {"% Abs Calls Answered at GoS 2", "Abs GoS2"},
         {"% Rtv Calls Answered at GoS 2", "Rtv GoS2"}}};
    // Declared after users because it starts as a copy of that table; only slots 3 and 4 get other
    // names.
    static const std::array<TStatTitle, kQueuePanels> ops = [] {
        auto t = users;
        t[3] = {"Number of Operators", "NO"};
        t[4] = {"Free Operators", "FO"};
        return t;
    }();
    return operators ? ops : users;
}

const std::array<TStatTitle, kAgentPanels>& AgentStatTitles() {
    // The order is the slot order, and the TAgentProperties constructor picks the time panels by
    // these positions.
    static const std::array<TStatTitle, kAgentPanels> titles = {{{"Outbound Calls", "NVOC"},
                                                                 {"Transferred Out Calls", "TOC"},
                                                                 {"Current Alerting Time", "CWT"},
                                                                 {"Average Talk Time", "AT"},
                                                                 {"Longest Talk Time", "LT"},
                                                                 {"Transferred In Calls", "TIC"},
                                                                 {"Non Vel Inbound Calls", "NVIC"},
                                                                 {"Outbound Talk Time", "NVOT"},
                                                                 {"User Inbound Calls", "UsrIC"},
                                                                 {"Non Vel Inbound Talk Time", "NVIT"},
                                                                 {"Queue Calls", "QIC"},
                                                                 {"Queue Talk Time", "QIT"},
                                                                 {"User Inbound Time", "UsrICT"},
                                                                 {"Total Talk Time", "TTT"},
                                                                 {"Wrapup Time", "WT"},
                                                                 {"No Activity Time", "IT"},
                                                                 {"Call Offering Time", "COT"},
                                                                 {"Not Ready Time", "ANRT"}}};
    return titles;
}

// --- window models ---------------------------------------------------------------------------

TWindowProperties::TWindowProperties(TKind kind, TWarningFlashThread& engine, const TListServices& services)
    : engine_(engine), services_(services), kind_(kind) {}

void TWindowProperties::addPanel(std::string_view statItem, std::string_view shortTitle,
                                 const std::string& value, const TAlarmSettings& alarm,
                                 const std::string& name, const TApplicationSettings& settings) {
    // Hidden: no alarm is evaluated yet.
    auto item = std::make_unique<TQStatItem>(
        statItem, shortTitle, settings.DefaultColours.GetColourObject(statItem), services_, value);
    // Built from the full name, so the message stays the same when titles are abbreviated.
    item->AlarmText = std::string(statItem) + " threshold exceeded for " + name + ".";
    // Each panel gets its own copy, so editing one panel's alarm does not alter the settings it
    // came from.
    item->PanelAlarmSettings = alarm;
    // Checked before the write, as one more panel would run past the end of slots_.
    if (panels_ == kAgentPanels)
        throw std::logic_error("too many panels");
    // The plain pointer is taken before ownership moves to StatList. It stays usable when rows are
    // reordered, because only the order changes and not the item's address.
    slots_[static_cast<size_t>(panels_++)] = item.get();
    StatList.Add(std::move(item));
}

void TWindowProperties::finishPanels() {
    // Must run after the last addPanel: both vectors are sized by the number of panels then
    // present and are later indexed by slot without a check.
    ShownItems.assign(static_cast<size_t>(Panels()), false);
    Placements.assign(static_cast<size_t>(Panels()), TPanelPlacement{});
    // For a queue window only slots 0 to 10 contribute a text. The later queue panels borrow the
    // answered-calls alarm settings and are left out.
    const int texts = kind_ == TKind::Queue ? 11 : kAgentPanels;
    for (int i = 0; i < texts && i < Panels(); ++i)
        AlarmTexts.push_back(Panel(i).AlarmText);
    SetTitles(false);
}

void TWindowProperties::SetTitles(bool abbreviate) {
    AbbreviateTitle = abbreviate;
    for (int i = 0; i < Panels(); ++i) {
        TQStatItem& p = Panel(i);
        p.Title = abbreviate ? p.ShortTitle : p.StatItem;
        // The list wants a row number, which differs from the slot once a panel has been moved to
        // the front.
        StatList.Changed(LineOf(i));
    }
}

// The slot is not checked here; it must be from 0 to Panels() - 1.
void TWindowProperties::SetPanelValue(int slot, const std::string& text) {
    TQStatItem& p = *slots_[static_cast<size_t>(slot)];
    if (p.SetItemValue(text))
        StatList.Changed(LineOf(slot));
    // Tested apart from the redraw, since an alarm can change while the text stays the same, for
    // example after a threshold was edited.
    if (p.AlarmChanged)
        ProcessAlarmChange(p);
}

void TWindowProperties::SetPanelValue(int slot, const TPanelValue& value) {
    TQStatItem& p = *slots_[static_cast<size_t>(slot)];
    // Whether tracing is on is asked once here and passed along, so the item need not ask again
    // for each step.
    if (p.SetItemValue(value, services_.tracing()))
        StatList.Changed(LineOf(slot));
    if (p.AlarmChanged)
        ProcessAlarmChange(p);
}

// Applies to queue windows only; an agent window or a slot out of range is ignored. The slots stay
// as they are, so values keep arriving at the right panel.
void TWindowProperties::MovePanelFirst(int slot) {
    if (kind_ != TKind::Queue || slot < 0 || slot >= Panels())
        return;
    const int at = StatList.IndexOf(slots_[static_cast<size_t>(slot)]);
    // Already first, or not found, means no move. moved_ then stays false and SlotOf keeps its
    // quick path.
    if (at > 0) {
        StatList.Move(at, 0);
        moved_ = true;
    }
}

int TWindowProperties::SlotOf(int line) const {
    // Until the first move row and slot are the same number, so no search is needed.
    if (!moved_)
        return line >= 0 && line < Panels() ? line : -1;
    if (line < 0 || line >= StatList.Count())
        return -1;
    // After a move the row's item is looked up by address. With slot 3 moved to the front, rows 0,
    // 1, 2, 3 and 4 belong to slots 3, 0, 1, 2 and 4.
    const console::TObject* item = StatList.Line(line);
    for (int i = 0; i < Panels(); ++i)
        if (slots_[static_cast<size_t>(i)] == item)
            return i;
    return -1;
}

void TWindowProperties::ProcessAlarmChange(TQStatItem& panel) {
    services_.assertLoopThread();
    const char* name = routine("TQueueProperties.ProcessAlarmChange", "TAgentProperties.ProcessAlarmChange");
    try {
        if (kind_ == TKind::Queue && services_.tracing())
            services_.trace(
                quoted(name).append(" AlarmRaised:").append(ReturnBoolAsYesNo(panel.AlarmRaised)));
        // Cleared before the early return below, or an alarm that has ended would be processed
        // again at the next update.
        panel.AlarmChanged = false;
        // A window that is closing gets no new events: they would point at panels about to be
        // destroyed.
        if (!panel.AlarmRaised || Closing || DestroyEvent)
            return; // the flash event, if any, ends the alarm on its next run
        TRuntimeTimerEventList& timers = engine_.Timers();
        // Held from the look at FlashEvent until the new events are in the list, so no other
        // thread using this lock sees a pointer without its event or adds a second one.
        timers.Lock();
        const bool flashing = panel.FlashEvent != nullptr;
        if (flashing) {
            timers.Unlock();
            return;
        }
        auto flash = std::make_unique<TRuntimeTimerEventItem>();
        // Due at once, so the flashing starts as soon as the engine has been woken.
        flash->RunAt = platform::wallNow();
        flash->EventType = TRuntimeEventType::rtFlash;
        flash->FirstRun = 1;
        flash->Owner = this;
        flash->Target = &panel;
        // The pointer must be stored before the move, as flash is empty afterwards. The list owns
        // the event and the panel only refers to it.
        panel.FlashEvent = flash.get();
        timers.AddEvent(std::move(flash));
        const TApplicationSettings& s = engine_.Settings();
        if (s.AutoClearMessages) {
            // A pending auto-clear is replaced, so a panel has one at most and its waiting time
            // starts over with the new alarm.
            if (panel.AutoClearEvent)
                timers.RemoveEvent(panel.AutoClearEvent);
            auto clear = std::make_unique<TRuntimeTimerEventItem>();
            // AutoClearTime is in seconds: 30 means the message is cleared half a minute from now.
            clear->RunAt = platform::wallNow() + std::chrono::seconds(s.AutoClearTime);
            clear->EventType = TRuntimeEventType::rtAutoClear;
            clear->FirstRun = 1;
            clear->Owner = this;
            clear->Target = &panel;
            panel.AutoClearEvent = clear.get();
            timers.AddEvent(std::move(clear));
        }
        timers.Unlock();
        // Woken after the lock is released, so the engine does not run straight into a lock still
        // held here.
        engine_.Wake();
    } catch (const std::exception& e) {
        services_.logException(name, e.what());
    }
}

// Queues the window's own destruction instead of carrying it out, so the model stays listed until
// the event has run.
void TWindowProperties::CreateDestroyEvent() {
    services_.assertLoopThread();
    const char* name = routine("TQueueProperties.CreateDestroyEvent", "TAgentProperties.CreateDestroyEvent");
    try {
        if (kind_ == TKind::Queue)
            services_.trace(quoted(name));
        TRuntimeTimerEventList& timers = engine_.Timers();
        timers.Lock();
        // A second call changes nothing: a window gets a single destroy event.
        if (DestroyEvent) {
            timers.Unlock();
            return;
        }
        std::vector<TTimedPanelEvents*> panels;
        for (int i = 0; i < Panels(); ++i)
            panels.push_back(&Panel(i));
        // The panels' events go first, because they hold pointers to panels that the destroy event
        // will take away. The list locks itself again inside this call.
        timers.DeleteAutoClearObjects(panels);
        auto destroy = std::make_unique<TRuntimeTimerEventItem>();
        destroy->RunAt = platform::wallNow();
        destroy->EventType = TRuntimeEventType::rtDestroyWindow;
        destroy->Owner = this;
        // From now on ProcessAlarmChange queues nothing more for this window, which keeps the
        // events just removed from coming back.
        DestroyEvent = destroy.get();
        timers.AddEvent(std::move(destroy));
        timers.Unlock();
        engine_.Wake();
    } catch (const std::exception& e) {
        services_.logException(name, e.what());
    }
}

// Compares the full name exactly, including letter case. The title on screen is not used, so the
// lookup also works while titles are abbreviated.
int TWindowProperties::FindQInfoItem(std::string_view statItem) const {
    for (int i = 0; i < Panels(); ++i)
        if (Panel(i).StatItem == statItem)
            return i;
    return -1;
}

int TWindowProperties::GetVisiblePanels() const {
    int n = 0;
    for (int i = 0; i < Panels(); ++i)
        n += Panel(i).ItemVisible ? 1 : 0;
    return n;
}

// An ACD queue named Sales becomes "ACD Queue - [Sales]". A type without a case of its own leaves
// the kind empty.
std::string TQueueProperties::QueueCaption(const TDefaultQueueInfo& q) {
    std::string kind;
    switch (q.QueueType) {
    case queuetype::ACD:
    case queuetype::ACD2:
        kind = "ACD Queue";
        break;
    case queuetype::Voice:
        kind = "Voice Session";
        break;
    case queuetype::Application:
        kind = "Application Queue";
        break;
    case queuetype::Console:
    case queuetype::Console2:
        kind = "Console Queue";
        break;
    case queuetype::Service:
        kind = "Service Queue";
        break;
    case queuetype::Data:
        kind = "Web Queue";
        break;
    // Type 0 covers two cases that only the object's real class can tell apart: a consolidated
    // record stands for all queues, anything else is unknown.
    case 0:
        kind =
            dynamic_cast<const TConsolidatedCallDeliveryDetails*>(&q) ? "All Queues" : "Unknown Queue Type";
        break;
    default:
        break;
    }
    return kind + " - [" + q.QueueName + "]";
}

// Builds one long line from the queue's identity, eleven alarm settings and eleven counters. It is
// costly, so the constructor calls it only while tracing is on.
std::string CreateQInfoTrace(const TDefaultQueueInfo& q) {
    std::string line = "\"TQueueStatList.CreateQInfo\", QueueRef:" + platform::logEscape(q.QueueRef) +
                       ", QueueName:" + platform::logEscape(q.QueueName) +
                       ", QueueType:" + std::to_string(q.QueueType);
    const std::pair<const char*, const TAlarmSettings*> alarms[] = {
        {"CallsWaiting", &q.CallsWaitingAlarm},       {"LongestRinging", &q.LongestRingingAlarm},
        {"ActiveAnsCalls", &q.ActiveAnsCallsAlarm},   {"NumberOfAgents", &q.NumberOfAgentsAlarm},
        {"FreeAgents", &q.FreeAgentsAlarm},           {"AnsweredCalls", &q.AnsweredCallsAlarm},
        {"AbandonedCalls", &q.AbandonedCallsAlarm},   {"LongestWaitTime", &q.LongestWaitTimeAlarm},
        {"AverageWaitTime", &q.AverageWaitTimeAlarm}, {"AverageTalkTime", &q.AverageTalkTimeAlarm},
        {"LongestTalkTime", &q.LongestTalkTimeAlarm}};
    for (const auto& [name, a] : alarms) {
        const std::string n(name);
        // The prefix is repeated for each field, as in "CallsWaitingThreshold:5", so a single
        // setting can be searched for in the log.
        line += ", " + n + "Threshold:" + std::to_string(a->Threshold) + ", " + n +
                "RaiseWarning:" + ReturnBoolAsYesNo(a->RaiseWarning) + ", " + n +
                "FlashOnWarning:" + ReturnBoolAsYesNo(a->FlashOnWarning) + ", " + n +
                "BackgroundColour:" + std::to_string(a->BackgroundColour) + ", " + n +
                "AlarmFontColour:" + std::to_string(a->AlarmFontColour);
    }
    const TWallboardQueueValues& v = q.WallboardQueue;
    const std::pair<const char*, int32_t> counters[] = {{"Waiting_Calls", v.Waiting_Calls},
                                                        {"Longest_Alerting_Time", v.Longest_Alerting_Time},
                                                        {"Active_Calls", v.Active_Calls},
                                                        {"Agents_Logged_In", v.Agents_Logged_In},
                                                        {"Agents_Available", v.Agents_Available},
                                                        {"Answered_Calls", v.Answered_Calls},
                                                        {"Abandoned_Calls", v.Abandoned_Calls},
                                                        {"Longest_Wait_Call", v.Longest_Wait_Call},
                                                        {"Average_Wait", v.Average_Wait},
                                                        {"Average_Connect", v.Average_Connect},
                                                        {"Longest_Connect_Call", v.Longest_Connect_Call}};
    for (const auto& [name, value] : counters)
        line += ", " + std::string(name) + ":" + std::to_string(value);
    return line;
}

// Keeps a pointer to the caller's queue record without owning it, so the record has to outlive
// that use.
TQueueProperties::TQueueProperties(TDefaultQueueInfo& q, TWarningFlashThread& engine,
                                   const TApplicationSettings& settings, const TListServices& services)
    : TWindowProperties(TKind::Queue, engine, services), QueueInfo(&q) {
    if (services_.tracing())
        services_.trace(CreateQInfoTrace(q));
    // Decided before the titles are fetched, since it selects the table. A console queue, or the
    // sum over all console queues, counts operators instead of users.
    operators_ = q.QueueType == queuetype::Console || q.QueueType == queuetype::Console2 ||
                 q.QueueRef == kSumUpAllConsoleQueues;
    const auto& titles = QueueStatTitles(operators_);
    const TWallboardQueueValues& v = q.WallboardQueue;
    const serverlink::TQDXCallDeliveryDetails& d = q.CallDeliveryDetails;
    auto count = [](int32_t n) { return std::to_string(n); };
    // Listed in slot order and already formatted, durations through TimeOnWindowText and counts as
    // plain digits. The last five come from the call delivery details, not from the wallboard
    // counters.
    const std::string values[kQueuePanels] = {count(v.Waiting_Calls),
                                              TimeOnWindowText(v.Longest_Alerting_Time),
                                              count(v.Active_Calls),
                                              count(v.Agents_Logged_In),
                                              count(v.Agents_Available),
                                              count(v.Answered_Calls),
                                              count(v.Abandoned_Calls),
                                              TimeOnWindowText(v.Longest_Wait_Call),
                                              TimeOnWindowText(v.Average_Wait),
                                              TimeOnWindowText(v.Average_Connect),
                                              TimeOnWindowText(v.Longest_Connect_Call),
                                              count(d.Calls_Breached_SLA),
                                              count(d.Abs_GoS1),
                                              count(d.Rtv_GoS1),
                                              count(d.Abs_GoS2),
                                              count(d.Rtv_GoS2)};
    // Parallel to values and titles. Slots 11 to 15 have no settings of their own and start with a
    // copy of the answered-calls alarm.
    const TAlarmSettings* alarms[kQueuePanels] = {
        &q.CallsWaitingAlarm,    &q.LongestRingingAlarm,  &q.ActiveAnsCallsAlarm,  &q.NumberOfAgentsAlarm,
        &q.FreeAgentsAlarm,      &q.AnsweredCallsAlarm,   &q.AbandonedCallsAlarm,  &q.LongestWaitTimeAlarm,
        &q.AverageWaitTimeAlarm, &q.AverageTalkTimeAlarm, &q.LongestTalkTimeAlarm, &q.AnsweredCallsAlarm,
        &q.AnsweredCallsAlarm,   &q.AnsweredCallsAlarm,   &q.AnsweredCallsAlarm,   &q.AnsweredCallsAlarm};
    for (int i = 0; i < kQueuePanels; ++i)
        addPanel(titles[static_cast<size_t>(i)].Full, titles[static_cast<size_t>(i)].Short, values[i],
                 *alarms[i], q.QueueName, settings);
    // Only possible once all panels exist; see finishPanels.
    finishPanels();
    FormCaption = QueueCaption(q);
}

TAgentProperties::TAgentProperties(TDefaultAgent& agent, TWarningFlashThread& engine,
                                   const TApplicationSettings& settings, const TListServices& services)
    : TWindowProperties(TKind::Agent, engine, services), AgentInfo(&agent) {
    const auto& titles = AgentStatTitles();
    // Every panel starts at zero, since no statistics are read from the agent here. The listed
    // slots are those whose title names a time and start with a formatted duration; slot 10, Queue
    // Calls, is a count and is left out.
    for (int i = 0; i < kAgentPanels; ++i)
        addPanel(titles[static_cast<size_t>(i)].Full, titles[static_cast<size_t>(i)].Short,
                 i == 2 || i == 3 || i == 4 || i == 7 || i == 9 || i >= 11 ? TimeOnWindowText(0) : "0",
                 agent.AgentAlarms[static_cast<size_t>(i)], agent.LoginName, settings);
    finishPanels();
    FormCaption = AgentCaption(agent);
}

std::string TAgentProperties::AgentCaption(const TDefaultAgent& agent) {
    // The login type selects the leading word. The caption shows the full name, whereas the
    // panels' alarm texts use the login name.
    return std::string(agent.FirstAgentValue == kConsoleUserLoginType ? "Zarazeri" : "Agent") + " - [" +
           agent.FullName + "]";
}

// --- the template's windows ------------------------------------------------------------------

std::string TTemplateSettings::referenceOf(const TWindowProperties& m) {
    // Gives the whole reference, unlike the cut one in a template file, and an empty string when
    // the model has no record behind it.
    if (m.Kind() == TWindowProperties::TKind::Queue) {
        const TDefaultQueueInfo* q = static_cast<const TQueueProperties&>(m).QueueInfo;
        return q ? q->QueueRef : std::string();
    }
    const TDefaultAgent* a = static_cast<const TAgentProperties&>(m).AgentInfo;
    return a ? a->AgentReference : std::string();
}

// Queue and agent windows are indexed apart, so equal references of the two kinds do not mix.
TTemplateSettings::TByReference& TTemplateSettings::indexOf(const TWindowProperties& m) {
    return m.Kind() == TWindowProperties::TKind::Queue ? queues_ : agents_;
}

TWindowProperties& TTemplateSettings::AddNewChild(std::unique_ptr<TWindowProperties> model) {
    services_.assertLoopThread();
    // Taken before the pointer is moved into the list; the model keeps its address, so the
    // reference stays good. The model must not be null.
    TWindowProperties& m = *model;
    Windows.Add(std::move(model));
    // Remembered in the model, so that removal finds the same index entry even if the record
    // behind the window has changed or gone by then.
    m.listedUnder_ = referenceOf(m);
    // Several windows may show the same queue or agent, so each reference leads to a list.
    indexOf(m)[m.listedUnder_].push_back(&m);
    return m;
}

// Brings the activated window to the front; SaveTemplate relies on this order when it numbers the
// windows. A model that is first already or not listed changes nothing.
void TTemplateSettings::ChangeChildPosition(const TWindowProperties* model) {
    services_.assertLoopThread();
    const int at = Windows.IndexOf(model);
    if (at > 0)
        Windows.Move(at, 0);
}

bool TTemplateSettings::RemoveChildFromList(const TWindowProperties* model) {
    services_.assertLoopThread();
    const int at = Windows.IndexOf(model);
    // The search goes by address only, so an unknown model is refused here before anything is read
    // from it.
    if (at < 0)
        return false;
    TByReference& index = indexOf(*model);
    auto found = index.find(model->listedUnder_);
    if (found != index.end()) {
        auto& list = found->second;
        list.erase(std::remove(list.begin(), list.end(), model), list.end());
        // Emptied entries are dropped, so the index does not grow with references that no window
        // shows any more.
        if (list.empty())
            index.erase(found);
    }
    // Must come last: the list owns the model, and the steps above still read its kind and its
    // reference.
    Windows.Delete(at);
    return true;
}

// The result refers to the index's own list. Adding or removing a window may change or erase it,
// so a caller that does so while looping needs a copy. Windows waiting for their destroy event are
// included until they are removed.
const std::vector<TWindowProperties*>& TTemplateSettings::WindowsOf(TWindowProperties::TKind kind,
                                                                    const std::string& reference) const {
    // Static, so that a reference to an empty list can be returned for an unknown reference
    // without adding an entry to the index.
    static const std::vector<TWindowProperties*> none;
    const TByReference& index = kind == TWindowProperties::TKind::Queue ? queues_ : agents_;
    auto it = index.find(reference);
    return it == index.end() ? none : it->second;
}

} // namespace wallboard
