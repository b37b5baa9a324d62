// The gateway editor's queue priorities, host servers, the service queue's recall timers and call
// park locations, and the notes keywords.
#include <algorithm>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/registry_data.h"
#include "admin/editors/editor_boxes.h"
#include "admin/gateway/ctgateway.h"
#include "admin/sql/sql_layer.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

constexpr const char* kParkContents[2] = {"PCPL", "PCPR"};
constexpr const char* kParkRouteTags[2] = {"Local Park Retrieve", "Remote Park Retrieve"};
constexpr int kFilterRefKind = 3, kFilterItemRefKind = 6, kNotesRefKind = 37;

} // namespace

TQDXQueueDetails* TCTGatewayEditor::serviceQueue() const {
    return Graph()->Queues.FindByRef(Graph()->DefaultDetails.Default_Service_Unique);
}

void TCTGatewayEditor::listChangedQueue(const std::string& ref) {
    std::vector<std::string>& changed = context_.ChangedQueues;
    if (!ref.empty() && std::find(changed.begin(), changed.end(), ref) == changed.end())
        changed.push_back(ref);
}

// ---- Queue priorities ----

void TCTGatewayEditor::ShowQueuePriorityPage() {
    PriorityRows.Clear();
    for (const auto& q : Graph()->Queues) {
        const std::string type = trimmed(q->QueueType);
        if (type == "ACDQ" || type == "INTRQ")
            PriorityRows.Add({q->QueueName, std::to_string(q->QueuePriority)}, q.get());
    }
    PriorityOn = PriorityRows.Count() > 0 && Graph()->DefaultDetails.Queue_Priority_Ind;
    SelectPriorityRow(PriorityRows.Count() > 0 ? 0 : -1);
}

void TCTGatewayEditor::SelectPriorityRow(int row) {
    PriorityQueue = row < 0 || row >= PriorityRows.Count()
                        ? nullptr
                        : static_cast<TQDXQueueDetails*>(PriorityRows.Object(row));
    Priority =
        PriorityQueue == nullptr ? "3" : std::to_string(std::clamp(PriorityQueue->QueuePriority, 1, 5));
    PriorityPending = false;
}

bool TCTGatewayEditor::UpdateQueuePriority() {
    const std::string text = trimmed(Priority);
    if (text.empty() || text.size() != 1 || text[0] < '1' || text[0] > '5') {
        FocusControl = "OrderPriorityFilterAlignEdit";
        inform("You must specify a queue order priority.");
        return false;
    }
    Graph()->DefaultDetails.Queue_Priority_Ind = PriorityOn;
    if (PriorityOn && PriorityQueue != nullptr) {
        const int priority = text[0] - '0';
        PriorityQueue->QueuePriority = priority;
        listChangedQueue(trimmed(PriorityQueue->QueueRef));
        // The linked queue takes the same priority, so its row is rewritten too.
        if (TQDXQueueDetails* linked = Graph()->Queues.FindByRef(PriorityQueue->QueueLink);
            linked != nullptr && !trimmed(PriorityQueue->QueueLink).empty()) {
            linked->QueuePriority = priority;
            listChangedQueue(trimmed(linked->QueueRef));
        }
        PriorityRows.SetCell(PriorityRows.RowOf(PriorityQueue), 1, std::to_string(priority));
        Log("UpdateQueuePriority() : QueueUniqueRef=" + PriorityQueue->QueueRef +
            " QueuePosition=" + std::to_string(priority) + " Date/Time(" + LogDateTime() + ")");
    }
    PriorityPending = false;
    MarkModified();
    return true;
}

// ---- Host servers ----

void TCTGatewayEditor::UpdateHostServers() {
    TQDXDefaultDetails& d = Graph()->DefaultDetails;
    std::string* fields[5] = {&d.Campaign_Server_Name, &d.InboundScript_Server_Name, &d.WebChat_Server_Name,
                              &d.WebCollab_Server_Name, &d.Web_Directory_Server_Name};
    for (int i = 0; i < 5; ++i)
        *fields[i] = trimmed(HostServers[i]).substr(0, 50);
    HostServersPending = false;
    MarkModified();
    Log("UpdateHostingServersButtonClick() : Campaign_Server_Name=" + *fields[0] +
        " InboundScriptingHost=" + *fields[1] + " WebChatHost=" + *fields[2] +
        " WebCollabHost=" + *fields[3] + " WebDirHost=" + *fields[4] + " Date/Time(" + LogDateTime() + ")");
}

// ---- Recall timers ----

bool TCTGatewayEditor::UpdateRecallTimers() {
    static constexpr const char* messages[4] = {
        "Hold Recall timer cannot be zero.", "Transfer Recall timer cannot be zero.",
        "Campon Recall timer cannot be zero.", "Call Park Recall timer cannot be zero."};
    const int rows = Registry()->CallParkDevices ? 4 : 3;
    int32_t ms[4] = {};
    for (int i = 0; i < rows; ++i) {
        const int* t = RecallTimers[i];
        ms[i] = t[0] * 3600000 + t[1] * 60000 + t[2] * 1000;
        if (ms[i] == 0) {
            inform(messages[i]);
            return false;
        }
    }
    TQDXQueueDetails* q = serviceQueue();
    if (q == nullptr)
        return false;
    q->HoldRecallTimer = ms[0];
    q->TransferRecallTimer = ms[1];
    q->CamponRecallTimer = ms[2];
    if (rows == 4)
        q->ParkRecallTimer = ms[3];
    listChangedQueue(trimmed(q->QueueRef));
    RecallTimersPending = false;
    MarkModified();
    return true;
}

// ---- Call park locations ----

void TCTGatewayEditor::AssignCallParkingLocations() {
    for (int side = 0; side < 2; ++side) {
        ParkLocation[side].clear();
        ParkGroup[side] = nullptr;
        ParkPending[side] = false;
    }
    TQDXQueueDetails* q = serviceQueue();
    TQDXQueueFilter* f = q == nullptr ? nullptr : FindQueueFilterByType(*q->Filters, "QUEM");
    if (f == nullptr)
        return;
    for (int side = 0; side < 2; ++side)
        if (TQDXQueueFilterItem* item = FindFilterItemByContent(f->Items, kParkContents[side])) {
            ParkLocation[side] = trimmed(item->FilterData);
            ParkGroup[side] = Graph()->ResourceGroups.ByKey(trimmed(item->ResourceGroupRef));
        }
}

bool TCTGatewayEditor::UpdateCallParkLocation(int side) {
    FocusControl = side == 0 ? "txtLocalCallPark" : "txtRemoteCallPark";
    const std::string location = trimmed(ParkLocation[side]);
    if (!location.empty() && location == trimmed(ParkLocation[1 - side])) {
        inform("Call Park Locations (Remote and Local) cannot be same.");
        return false;
    }
    TResourceGroup* group = ParkGroup[side];
    if (group != nullptr && location.empty()) {
        inform("Call Park Location cannot be empty.");
        return false;
    }
    TQDXQueueDetails* q = serviceQueue();
    TQDXQueueFilter* filter = q == nullptr ? nullptr : FindQueueFilterByType(*q->Filters, "QUEM");
    TQDXQueueFilterItem* item =
        filter == nullptr ? nullptr : FindFilterItemByContent(filter->Items, kParkContents[side]);
    const std::string previous = item == nullptr ? "" : trimmed(item->FilterData);
    if (!location.empty() && location != previous)
        for (int i = 0; i < Graph()->ResourceGroups.Count(); ++i) {
            const std::string refusal = checkDevice(Graph()->ResourceGroups.Items(i), "PREQ", {}, location);
            if (!refusal.empty()) {
                inform(refusal);
                return false;
            }
        }
    FocusControl.clear();
    if (q == nullptr)
        return false;
    if (filter == nullptr && !location.empty()) {
        const std::string ref = NewReference(kFilterRefKind);
        if (ref.empty())
            return false;
        auto made = std::make_unique<TQDXQueueFilter>();
        made->OwnerRef = q->QueueRef;
        made->FilterRef = ref;
        made->FilterType = "QUEM";
        made->ProcessType = "TEL";
        if (const TQDXReasonCodeDetails* code = Graph()->QFLReasonCodes.FindByCode("QUEM"))
            made->FilterDesc = code->Description;
        filter = q->Filters->Add(std::move(made));
    }
    TResourceGroupList& groups = Graph()->ResourceGroups;
    if (group == nullptr || groups.Find(group->ResourceGroupRef) < 0)
        group = groups.DefaultGroup;
    if (item != nullptr && location.empty()) {
        for (int i = 0; i < filter->Items.Count(); ++i)
            if (filter->Items.Items(i) == item) {
                filter->Items.Delete(i);
                break;
            }
        item = nullptr;
    } else if (!location.empty()) {
        if (item == nullptr) {
            const std::string ref = NewReference(kFilterItemRefKind);
            if (ref.empty())
                return false;
            item = filter->Items.Add(std::make_unique<TQDXQueueFilterItem>(filter));
            item->ItemRef = ref;
            item->FilterRef = filter->FilterRef;
            item->DataContent = kParkContents[side];
            item->Priority = Graph()->DefaultDetails.Default_Filter_Priority;
            item->RouteTag = kParkRouteTags[side];
        }
        item->FilterData = location.substr(0, 40);
        item->ResourceGroupRef = ParkGroup[side] == nullptr ? "" : ParkGroup[side]->ResourceGroupRef;
    }
    if (!previous.empty())
        groups.RemoveDevice("PREQ", previous);
    if (!location.empty() && group != nullptr) {
        const std::string ref = NewReference(TCTGatewayEditor::kDeviceRefKind);
        if (!ref.empty()) {
            auto device = std::make_unique<TQDXDeviceDetails>();
            device->DeviceName = location.substr(0, 40);
            device->DeviceType = "PREQ";
            device->DeviceRef = ref;
            device->ResourceGroupRef = group->ResourceGroupRef;
            group->Devices.PreQueueDevices.Add(std::move(device));
        }
    }
    if (filter != nullptr && filter->Items.Count() == 0)
        DeleteQueueFilterByType(*q->Filters, "QUEM");
    ParkPending[side] = false;
    listChangedQueue(trimmed(q->QueueRef));
    MarkModified();
    return true;
}

// ---- Notes keywords ----

void TCTGatewayEditor::ShowNotesKeywordPage() {
    KeywordRows.Clear();
    TNotesKeywordList& list = Graph()->NotesKeywords;
    for (int i = 0; i < list.Count(); ++i)
        KeywordRows.Add({list.Items(i)->NotesKeyword, list.Items(i)->NotesDescription}, list.Items(i));
    NewKeyword = false;
    showKeyword(KeywordRows.Count() > 0 ? static_cast<TNotesKeyword*>(KeywordRows.Object(0)) : nullptr);
}

void TCTGatewayEditor::showKeyword(TNotesKeyword* keyword) {
    keyword_ = keyword;
    Keyword = keyword == nullptr ? "" : keyword->NotesKeyword;
    KeywordDescription = keyword == nullptr ? "" : keyword->NotesDescription;
    KeywordEdited = false;
}

bool TCTGatewayEditor::SelectKeywordRow(int row) {
    if (row < 0 || row >= KeywordRows.Count())
        return false;
    auto* keyword = static_cast<TNotesKeyword*>(KeywordRows.Object(row));
    if (keyword == keyword_ && !NewKeyword)
        return true;
    if (ConfirmAbandonChanges() != editor_detail::kAnswerYes)
        return false;
    showKeyword(keyword);
    return true;
}

void TCTGatewayEditor::NewNotesKeyword() {
    if (ConfirmAbandonChanges() != editor_detail::kAnswerYes)
        return;
    showKeyword(nullptr);
    NewKeyword = true;
}

bool TCTGatewayEditor::UpdateNotesKeyword() {
    const std::string keyword = trimmed(Keyword).substr(0, 50);
    std::string description = trimmed(KeywordDescription);
    std::replace(description.begin(), description.end(), '\n', ' ');
    std::replace(description.begin(), description.end(), '\r', ' ');
    description = description.substr(0, 255);
    if (keyword.empty()) {
        FocusControl = "txtNotesKeyword";
        inform("Keyword cannot be empty.");
        return false;
    }
    TNotesKeyword* target = keyword_;
    if (NewKeyword) {
        const std::string ref = NewReference(kNotesRefKind);
        if (ref.empty())
            return false;
        auto made = std::make_unique<TNotesKeyword>();
        made->NotesRef = ref;
        target = Graph()->NotesKeywords.Add(ref, std::move(made));
        KeywordRows.Add({}, target);
        Log("cmdNotesKeywordUpdateClick() : NotesKeyword : " + keyword +
            " NotesKeyword.Notes_Unique_Ref : " + ref + " Date/Time(" + LogDateTime() + ")");
    } else if (target == nullptr) {
        return false;
    } else {
        Log("cmdNotesKeywordUpdateClick() : NotesKeyword (Update) : " + keyword + "  Date/Time(" +
            LogDateTime() + ")");
    }
    target->NotesKeyword = keyword;
    target->NotesDescription = description;
    const int row = KeywordRows.RowOf(target);
    KeywordRows.SetCell(row, 0, keyword);
    KeywordRows.SetCell(row, 1, description);
    NewKeyword = false;
    showKeyword(target);
    MarkModified();
    return true;
}

bool TCTGatewayEditor::DeleteNotesKeyword() {
    if (keyword_ == nullptr || NewKeyword ||
        !askYes("Are you sure you want to delete the selected notes keyword?"))
        return false;
    KeywordRows.Remove(KeywordRows.RowOf(keyword_));
    TNotesKeywordList& list = Graph()->NotesKeywords;
    list.Free(list.Find(keyword_->NotesRef));
    showKeyword(KeywordRows.Count() > 0 ? static_cast<TNotesKeyword*>(KeywordRows.Object(0)) : nullptr);
    MarkModified();
    return true;
}

} // namespace admin
