// What the wallboard knows of the server's queues and users: the alarm settings of each
// statistic, one record per queue and per user, the five sum-up rows, the keyed lists of queues
// and users with the sub-lists per kind that own the records, and the invoke IDs the wallboard
// waits for. Qt-free; the sub-lists and the sum-up rows are line lists a window can show.
//
// Every operation catches its own failures, writes one exception-log line naming itself and
// returns normally. Loop thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/lists/owning_line_list.h"
#include "serverlink/records/qdx_config_records.h"
#include "serverlink/records/qdx_session_records.h"
#include "wallboard/owning_keyed_list.h"
#include "wallboard/search_list.h"

namespace platform {
class EventLoop;
}

namespace wallboard {

class TExceptionLog;
class TDebugLog;

// What the lists report to and check against; the context owns it.
struct TListServices {
    platform::EventLoop* Loop = nullptr;
    TExceptionLog* Exceptions = nullptr;
    TDebugLog* Debug = nullptr;
    const bool* LoggingOn = nullptr; // the main settings' "Logging On"
    void assertLoopThread(const char* function = __builtin_FUNCTION()) const;
    void logException(std::string_view routine, std::string_view message) const;
    void trace(const std::string& text) const;
    // Whether trace lines are written (so a caller builds one only then).
    bool tracing() const { return Debug && LoggingOn && *LoggingOn; }
};

// Colours are 0x00BBGGRR.
inline constexpr int32_t kClRed = 255;

struct TAlarmFont {
    std::string Name;
    int32_t Colour = 0;
};

struct TAlarmSettings {
    int32_t AlarmFontColour = 0;
    int32_t BackgroundColour = kClRed;
    int32_t Threshold = 0;
    bool RaiseWarning = false;
    bool FlashOnWarning = false;
    TAlarmFont AlarmFont;
};

// The values a queue window starts from.
struct TWallboardQueueValues {
    std::string QueueReference;
    int32_t Waiting_Calls = 0, Longest_Alerting_Time = 0, Active_Calls = 0, Agents_Logged_In = 0;
    int32_t Agents_Available = 0, Answered_Calls = 0, Abandoned_Calls = 0, Longest_Wait_Call = 0;
    int32_t Average_Wait = 0, Average_Connect = 0, Longest_Connect_Call = 0;
};

// The queue types of the server.
namespace queuetype {
inline constexpr int32_t ACD = 1, Voice = 3, Application = 5, Console = 6, Service = 7, Data = 8;
inline constexpr int32_t Console2 = 11, ACD2 = 12;
} // namespace queuetype

class TDefaultQueueInfo : public console::TObject {
public:
    std::string QueueRef;
    std::string QueueName;
    int32_t QueueType = 0;
    TAlarmSettings CallsWaitingAlarm, LongestRingingAlarm, ActiveAnsCallsAlarm, NumberOfAgentsAlarm,
        FreeAgentsAlarm, AnsweredCallsAlarm;
    TAlarmSettings AbandonedCallsAlarm, LongestWaitTimeAlarm, AverageWaitTimeAlarm, AverageTalkTimeAlarm,
        LongestTalkTimeAlarm;
    TWallboardQueueValues WallboardQueue;
    serverlink::TQDXCallDeliveryDetails CallDeliveryDetails;
};

// ", <field>:<value>" for each call-delivery field the trace shows, in the trace's order.
std::string DeliveryTraceFields(const serverlink::TQDXCallDeliveryDetails& record);

// A sum-up row over a group of queues.
class TConsolidatedCallDeliveryDetails : public TDefaultQueueInfo {
public:
    TConsolidatedCallDeliveryDetails(std::string name, const TListServices& services);
    int32_t WaitAverageCount = 0;
    int32_t ConnectAverageCount = 0;
    int32_t MaxLongestAlerting = 0;
    int32_t MaxLongestWaiting = 0;
    int32_t MaxLongestConnect = 0;
    // What the shown means are made of.
    int64_t WaitSum = 0, ConnectSum = 0;
    int64_t AnsweredWeight = 0;
    int32_t GoSRecords = 0;
    std::array<int64_t, 4> GoSWeighted{}, GoSPlain{}; // Abs 1, Rtv 1, Abs 2, Rtv 2

    // Folds one queue's call-delivery record into the row.
    void AddToSumups(const serverlink::TQDXCallDeliveryDetails& record);
    void ClearSumups();

private:
    const TListServices& services_;
};

inline constexpr std::string_view kSumUpEntireSystem = "Entire System";
inline constexpr std::string_view kSumUpAllACDQueues = "All ACD Queues";
inline constexpr std::string_view kSumUpAllConsoleQueues = "All Console Queues";
inline constexpr std::string_view kSumUpAllVoiceSessions = "All Voice Sessions";
inline constexpr std::string_view kSumUpAllWebQueues = "All Web Queues";

// The five sum-up rows, in that order, as a list a window can show. They live as long as the
// list and are only ever cleared.
class TSumUpRows : public console::TOwningLineList {
public:
    explicit TSumUpRows(const TListServices& services);
    TConsolidatedCallDeliveryDetails& EntireSystem() const { return row(0); }
    TConsolidatedCallDeliveryDetails& AllACDQueues() const { return row(1); }
    TConsolidatedCallDeliveryDetails& AllConsoleQueues() const { return row(2); }
    TConsolidatedCallDeliveryDetails& AllVoiceSessions() const { return row(3); }
    TConsolidatedCallDeliveryDetails& AllWebQueues() const { return row(4); }
    // The row named `name`, or null.
    TConsolidatedCallDeliveryDetails* Named(std::string_view name) const;
    void ClearAll();

private:
    TConsolidatedCallDeliveryDetails& row(int i) const {
        return *static_cast<TConsolidatedCallDeliveryDetails*>(Line(i));
    }
};

// All queues, keyed by reference; every record stands once here and once in the sub-list of its
// kind, which owns it. Sum-up rows are never entries.
class TQInfoList : public TCustomSearchList {
public:
    explicit TQInfoList(const TListServices& services) : services_(services) {}
    ~TQInfoList() override;

    TOwningKeyedList<TDefaultQueueInfo> ConsoleQueues, VoiceQueues, DataQueues, ACDQueues, AppQueues;

    // The sum-up rows and the logged-in user's own options, for GetDefaultInfoFromRef.
    void SetSumUps(const TSumUpRows* rows, const serverlink::TQDXAgentOptions* userOptions) {
        sumUps_ = rows;
        userOptions_ = userOptions;
    }

    void AddACDQueue(const serverlink::TQDXQueueDetails& details);
    void AddConsoleQueue(const serverlink::TQDXQueueDetails& details);
    void AddVoiceQueue(const serverlink::TQDXQueueDetails& details);
    void AddAppQueue(const serverlink::TQDXQueueDetails& details);
    void AddDataQueue(const serverlink::TQDXQueueDetails& details);
    // The add operation of the details' queue type; an unknown type adds nothing.
    void AddQueue(const serverlink::TQDXQueueDetails& details);
    // The listed queue, else the sum-up row the user may see, else null.
    TDefaultQueueInfo* GetDefaultInfoFromRef(std::string_view name) const;
    static void UpdateQObject(TDefaultQueueInfo& record, const serverlink::TQDXQueueDetails& details);
    void ClearAll();

private:
    void add(const char* routine, TOwningKeyedList<TDefaultQueueInfo>& sub,
             const serverlink::TQDXQueueDetails& details);
    const TListServices& services_;
    const TSumUpRows* sumUps_ = nullptr;
    const serverlink::TQDXAgentOptions* userOptions_ = nullptr;
};

// A user's login type (the details' first value): an agent, or a console user.
inline constexpr int32_t kAgentLoginType = 0, kConsoleUserLoginType = 4;

class TDefaultAgent : public console::TObject, public serverlink::TQDXAgentDetails {
public:
    std::array<TAlarmSettings, 18> AgentAlarms{};
    serverlink::TQDXAgentOptions AgentOptions;
    serverlink::TQDXCallHandlingDetails CallHandlingDetails;
};

// All users, keyed by reference; every record stands here and in one sub-list, which owns it.
class TAgentInfoList : public TCustomSearchList {
public:
    explicit TAgentInfoList(const TListServices& services) : services_(services) {}
    ~TAgentInfoList() override;

    TOwningKeyedList<TDefaultAgent> ConsoleAgents, WallboardAgents, WebAgents, ACDAgents;

    void AddAgent(const serverlink::TQDXAgentDetails& details);
    void AddConsoleAgent(const serverlink::TQDXAgentDetails& details);
    TDefaultAgent* FindAgent(std::string_view reference) const;
    // Copies the details' fields but the password, which the wallboard never keeps.
    static void UpdateAgent(TDefaultAgent& record, const serverlink::TQDXAgentDetails& details);
    // The reference and the first ten flags.
    static void UpdateAgentOptions(TDefaultAgent& record, const serverlink::TQDXAgentOptions& options);
    // Stores the options of a listed user and moves the user to WallboardAgents (Wallboard_Ind)
    // or WebAgents (Web_Ind). An unknown user changes nothing. Returns the user or null.
    TDefaultAgent* ApplyAgentOptions(const serverlink::TQDXAgentOptions& options);
    void ClearAll();

private:
    void add(const char* routine, TOwningKeyedList<TDefaultAgent>& sub,
             const serverlink::TQDXAgentDetails& details);
    TOwningKeyedList<TDefaultAgent>* subListOf(const TDefaultAgent* agent);
    const TListServices& services_;
};

// The invoke IDs the wallboard waits for; 0 when nothing is outstanding.
struct TQDXInvokeIDs {
    int32_t LoginInvokeID = 0;
    int32_t LogoutInvokeID = 0;
    int32_t ConfigurationInvokeID = 0;
    int32_t ServerInformationInvokeID = 0;
    int32_t AgentInformationInvokeID = 0;
};

} // namespace wallboard
