// The voice editor's pending voice-server requests and its small records. Each request waited for
// has an entry in TVHBEventList; the editor's reply handler marks it when the answer arrives, and
// the wait serves the main loop (where that handler runs) until the entry is decided or 60000 ms
// of the program clock passed. See docs/admin.md. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ctdriver/ctdriver_api.h"

namespace admin {

struct TVHBEventItem {
    enum : uint8_t { Waiting = 0, Confirmed = 1, Completed = 2, Result = 3, Failed = 4 };
    int32_t InvokeID = 0;
    uint8_t State = Waiting;
    // The result or the failure reason.
    int32_t Value = -1;
};

class TVHBEventList {
public:
    static constexpr uint64_t kWaitMs = 60000;

    TVHBEventList() = default;
    TVHBEventList(const TVHBEventList&) = delete;
    TVHBEventList& operator=(const TVHBEventList&) = delete;

    // The first entry of the invoke ID, nullptr when none.
    TVHBEventItem* FindEvent(int32_t invokeID) const;
    // Takes the entry out of the list, when it is there, and hands it back.
    std::unique_ptr<TVHBEventItem> RemoveEvent(const TVHBEventItem* entry);
    int Count() const { return static_cast<int>(items_.size()); }

    // Mark the entry of the invoke ID; an answer nobody waits for is dropped.
    void SetEventConfirmed(int32_t invokeID);
    void SetEventCompleted(int32_t invokeID);
    void SetEventResult(int32_t invokeID, int32_t value);
    void SetEventFailed(int32_t invokeID, int32_t reason);

    // 0 once the request completed; 1 when it failed, was answered with a result, or no answer
    // came in time. `value` is the entry's Value. The hour-glass stays on; the caller restores it.
    int WaitForCompletion(int32_t invokeID, int32_t& value);
    // As WaitForCompletion, a confirmation deciding as a completion does.
    int WaitForConfirmation(int32_t invokeID, int32_t& value);

private:
    int wait(int32_t invokeID, int32_t& value, bool confirmationDecides);

    std::vector<std::unique_ptr<TVHBEventItem>> items_;
};

// The voice editor's records; the roles of the flags, numbers and further texts are the editor's.
struct TPhrase {
    int32_t Status = 0;
    bool Flag1 = false, Flag2 = false;
    std::string PhraseRef, Description;
    bool Flag3 = false;
    int32_t CallNumber = 0;
};

struct TMessage {
    int32_t Status = 0;
    bool Flag1 = false, Flag2 = false;
    std::string MessageRef, Description;
    bool Flag3 = false;
    std::string PhraseRef1, PhraseRef2;
    int32_t MessageType = 0;
    std::string PhraseDescription1, PhraseDescription2, Further;
    int32_t CallNumber = 0;
};

// An entry of the phrase choices; "None" has an empty reference.
struct TPhraseItem {
    std::string PhraseRef, Description;
};

// An entry of the message choices; "None" has an empty reference and type 0.
struct TMessageItem {
    std::string MessageRef, Description;
    int32_t MessageType = 0;
    std::string Text1, Text2, Text3, Text4;
};

// 1 "Standard", 2 "Queue Position", 3 "Estimated Answer Time".
struct TMessageType {
    int32_t TypeNumber = 0;
};

// An entry of the queue choice; the reference keeps at most 9 characters.
struct TQueueItem {
    std::string QueueRef, QueueName;
};

// A CT line event queued for the voice editor: the driver's own record, as it stands.
using TCTIEventStruc = CTLineEventRecord;

} // namespace admin
