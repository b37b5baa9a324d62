// The setting of the call model tests: the console's services with the fake window, a log that
// the test can read, an injected clock, links that record what the call lines asked of the
// other units, and the model's lists made as the main window makes them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/model/call_lists.h"
#include "console/model/call_matching_list.h"
#include "console/model/call_model_links.h"
#include "console/model/queue_list.h"
#include "console/model/server_queues.h"
#include "console/model/time_thread.h"
#include "platform/clock.h"
#include "platform/loop.h"
#include "test_support.h"

namespace console::testing {

class RecordingLinks : public CallModelLinks {
public:
    std::map<std::string, std::string> colleagues;
    bool autoAnswerRunning = false;
    int resetSearches = 0, toolButtons = 0, autoAnswerStarts = 0, ringStops = 0, ringStarts = 0,
        revertedSounds = 0;
    std::vector<TCallObject*> filterDisplays;

    std::optional<std::string> ColleagueName(const std::string& ref) override {
        return find(colleagues, ref);
    }
    void ResetSearch() override { ++resetSearches; }
    void ProcessCallFilterDisplay(TCallObject* call) override { filterDisplays.push_back(call); }
    void SetupToolButtonState() override { ++toolButtons; }
    bool AutoAnswerTimerRunning() override { return autoAnswerRunning; }
    void StartAutoAnswerTimer() override {
        autoAnswerRunning = true;
        ++autoAnswerStarts;
    }
    void StopAutoAnswerTimer() override { autoAnswerRunning = false; }
    void StopRingTimer() override { ++ringStops; }
    void StartRingTimer() override { ++ringStarts; }
    void StartRevertedSoundTimer() override { ++revertedSounds; }

private:
    static std::optional<std::string> find(const std::map<std::string, std::string>& map,
                                           const std::string& key) {
        auto it = map.find(key);
        return it == map.end() ? std::nullopt : std::optional(it->second);
    }
};

class CallModelTest : public ConsoleModelTest {
protected:
    void SetUp() override {
        ConsoleModelTest::SetUp();
        context.Services.mainLoop = &loop;
        SetCallModelLinks(&links);
        TRegistryObject& s = *context.G_Operator_Registry;
        s.LoggingOn = true;
        s.GeneralLogFile = "Log.txt";
        s.SetLogLocation((root / "Log").string());
        s.MaximumLogFiles = 2;
        s.MaximumLogLines = 100000;
        GP_CreateLogs("1.0");
        GP_StartLogging();
    }
    void TearDown() override {
        context.G_QueuesList.reset();
        context.G_CallMatchingList.reset();
        context.G_TimeThread.reset();
        SetCallModelLinks(nullptr);
        GP_StopLogging();
        ConsoleModelTest::TearDown();
    }

    // The console's service queue (the first of its service queues).
    void addServiceQueue(const std::string& ref) {
        if (!context.G_ServiceQueueList)
            context.G_ServiceQueueList = std::make_unique<TServiceQueueList>();
        auto queue = std::make_unique<TQDXQueue>();
        queue->QueueRef = ref;
        context.G_ServiceQueueList->Add(ref, std::move(queue));
    }

    // The log lines so far, without their time stamps (the log writes each line through).
    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        for (std::string& line : readLines(root / "Log" / "Log_0001.txt"))
            if (size_t arrow = line.find("->"); arrow != std::string::npos)
                lines.push_back(line.substr(arrow + 2));
        return lines;
    }
    bool logged(const std::string& line) {
        for (const std::string& l : logLines())
            if (l == line)
                return true;
        return false;
    }

    // The line objects of a list, as the type the list holds.
    template <class Line> Line* lineAt(WindowList list, int index) {
        return dynamic_cast<Line*>(lines(list).Line(index));
    }
    std::vector<int32_t> heldIDs() {
        std::vector<int32_t> ids;
        for (int i = 0; i < lines(WindowList::HoldQueueList).Count(); ++i)
            ids.push_back(lineAt<THeldCallDisplayObject>(WindowList::HoldQueueList, i)->IPCallID);
        return ids;
    }
    std::vector<int32_t> lineIDs(WindowList list) {
        std::vector<int32_t> ids;
        for (int i = 0; i < lines(list).Count(); ++i)
            ids.push_back(lineAt<TCallDisplayObject>(list, i)->IPCallID);
        return ids;
    }

    platform::ManualClock clock;
    platform::ScopedClock useClock{clock};
    platform::PollLoop loop;
    RecordingLinks links;
};

} // namespace console::testing
