/*
 * Holds the controller of the ACD queue editor and the observed row list that its pages show.
 * FormInitialise opens the databases and loads the graph, and FillQueuesPage then lists the "ACDQ"
 * queues. ShowQueue copies one queue into Fields, where edits stay until ValidateQueue has checked
 * them and updateDataObject has written them back. That last step also keeps the devices and the
 * "QUEM" filter in step with the queue's location. Everything changes only the graph in memory
 * until OK saves it.
 */
#include "admin/queues/acd_editor.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/editing/device_edit.h"
#include "admin/editing/overflow_editing.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/editor_frame.h"
#include "admin/editors/editor_opening.h"
#include "admin/master/sql_master.h"
#include "admin/queues/business_hours.h"
#include "admin/sql/db_settings.h"
#include "admin/sql/status_texts.h"
#include "platform/text.h"
#include "queue_pairs.h"

namespace admin {

using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

namespace {

constexpr const char* kQueueDetailsPage = "Queue Details";
constexpr const char* kCompletionPage = "Queue Completion Groups";

// Starts from the settings common to the skill-queue editors and overrides those in which the ACD
// editor differs. The "TEL" and "ACDQ" given here have to agree with the literals in
// OfferedSkills, FillQueuesPage and updateLocationFilter, which do not read them from the variant.
TQueueEditorVariant acdVariant() {
    TQueueEditorVariant v = SkillQueueEditorVariant(
        "Call Plexa Configuration ", "ACDQ", "TEL", "ACD",
        {"The current alarm details have been changed.\n\rDo you want to abandon changes?"});
    v.AgentSkills = {"TEL", &TQDXAgentOptions::QDXInd, true, true};
    v.Templates = {"CALL", true, true, false};
    v.ShownSkillGetsPriority = true;
    v.NewSkillFocusesOnNo = true;
    v.SkillLog = [](const TQDXSkillDetails& skill) {
        return "UpdateDataObject()-> Skill Details : Skill_Name=" + skill.SkillName +
               ", Skill_Description=" + skill.Description + ", Skill_Process_Type=TEL, Date/Time(" +
               LogDateTime() + ")";
    };
    v.CompanionWithoutService = true;
    v.UpdateClearsQueueFlagFirst = true;
    return v;
}

} // namespace

// Walks a copy of the observers, because one that answers ListDestroyed by calling RemoveObserver
// would change the vector under the loop.
TEditorRows::~TEditorRows() {
    for (console::TLineObserver* o : std::vector<console::TLineObserver*>(observers_))
        o->ListDestroyed();
}

// A row out of range throws, a negative one too, since it becomes a huge index for at(). A column
// out of range gives an empty text instead, so rows may hold fewer cells than the list has
// columns.
std::string TEditorRows::CellText(int row, int column) const {
    const std::vector<std::string>& cells = rows_.at(static_cast<size_t>(row)).cells;
    return column >= 0 && static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)]
                                                                     : std::string();
}

// Gives the first row that carries the object, or -1; the comparison is by address only.
int TEditorRows::RowOf(const void* object) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].object == object)
            return static_cast<int>(i);
    return -1;
}

// The new row always goes last, so its index is the count before the insertion, and observers are
// told that index before the vector grows. The object is kept as a bare pointer, so its row has to
// go before the object does.
int TEditorRows::Add(std::vector<std::string> cells, void* object) {
    const int row = Count();
    notify([&](console::TLineObserver* o) { o->BeginInsertLines(row, row); });
    rows_.push_back({std::move(cells), object});
    notify([](console::TLineObserver* o) { o->EndInsertLines(); });
    return row;
}

// A column past the end of the row widens it with empty cells: writing column 4 of a row with 2
// cells leaves it with 5. The number of rows stays the same, so a single notice after the change
// is enough.
void TEditorRows::SetCell(int row, int column, const std::string& text) {
    std::vector<std::string>& cells = rows_.at(static_cast<size_t>(row)).cells;
    if (static_cast<size_t>(column) >= cells.size())
        cells.resize(static_cast<size_t>(column) + 1);
    cells[static_cast<size_t>(column)] = text;
    notify([&](console::TLineObserver* o) { o->LineChanged(row); });
}

// The row must exist, as it is not checked here. Later rows move up by one, so an index kept by a
// caller, such as the selected row, has to be set again afterwards.
void TEditorRows::Remove(int row) {
    notify([&](console::TLineObserver* o) { o->BeginRemoveLines(row, row); });
    rows_.erase(rows_.begin() + row);
    notify([](console::TLineObserver* o) { o->EndRemoveLines(); });
}

void TEditorRows::Clear() {
    notify([](console::TLineObserver* o) { o->BeginResetLines(); });
    rows_.clear();
    notify([](console::TLineObserver* o) { o->EndResetLines(); });
}

// Compares bytes, so capitals come before small letters: "Zoe" sorts ahead of "adam". A row
// without cells counts as an empty text and comes first.
void TEditorRows::SortByFirstColumn() {
    const auto before = [](const Row& a, const Row& b) {
        return (a.cells.empty() ? std::string() : a.cells[0]) <
               (b.cells.empty() ? std::string() : b.cells[0]);
    };
    // A list already in order is left alone, which spares the observers a reset.
    if (std::is_sorted(rows_.begin(), rows_.end(), before))
        return;
    notify([](console::TLineObserver* o) { o->BeginResetLines(); });
    std::stable_sort(rows_.begin(), rows_.end(), before);
    notify([](console::TLineObserver* o) { o->EndResetLines(); });
}

// A positive direction sorts upwards, a negative one downwards, and 0 leaves the rows as they are.
// Unlike SortByFirstColumn it ignores case, by comparing upper-cased copies of the cells.
void TEditorRows::SortByColumn(int column, int direction) {
    if (direction == 0 || column < 0 || column >= ColumnCount())
        return;
    const auto key = [column](const Row& r) {
        std::string text =
            static_cast<size_t>(column) < r.cells.size() ? r.cells[static_cast<size_t>(column)] : "";
        // The cast to unsigned char is required: toupper is undefined for the negative values that
        // bytes above 127 have where char is signed.
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    // Descending order swaps the operands rather than negating the result, because equal rows must
    // compare as false both ways for the sort to be valid. Together with the stable sort this
    // keeps rows with equal keys in their former order in either direction.
    const auto before = [&](const Row& a, const Row& b) {
        return direction > 0 ? key(a) < key(b) : key(b) < key(a);
    };
    if (std::is_sorted(rows_.begin(), rows_.end(), before))
        return;
    notify([](console::TLineObserver* o) { o->BeginResetLines(); });
    std::stable_sort(rows_.begin(), rows_.end(), before);
    notify([](console::TLineObserver* o) { o->EndResetLines(); });
}

// Removes every entry of this observer; one that was not registered changes nothing.
void TEditorRows::RemoveObserver(console::TLineObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

TQDXConfigEditor::TQDXConfigEditor(TAdminContext& context) : TQueueEditorCore(context, acdVariant()) {}

TQDXConfigEditor::~TQDXConfigEditor() = default;

// A failed opening and a standard exception end the same way, in refuse(), so the caller only has
// to look at the result. opened() runs only after the registry values, the master and the graph
// have been handed over.
bool TQDXConfigEditor::FormInitialise() {
    assertMainThread();
    HourglassCursor hourglass;
    try {
        TEditorOpening opening;
        opening.Title = "Call Plexa Configuration ";
        opening.NameDescription = true;
        opening.ConnectionTexts = false;
        opening.Load = [](TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
            master.LoadStaticDetails(graph, status);
        };
        if (!OpenEditorDatabases(*context_.Registry, opening, caption_, registry_, master_, graph_))
            return refuse();
        opened();
        return true;
    } catch (const std::exception&) {
        return refuse();
    }
}

// The index of each question is the value of its PendingKind. Only abandoned agent skills are
// undone here; queue and filter edits sit in Fields and FilterFields until their update, so
// dropping them leaves the graph untouched.
int TQDXConfigEditor::ConfirmAbandonChanges() {
    return confirmAnswer(askPendingQuestions([this](size_t i) { return pending(i); },
                                             [this](size_t i, bool yes) {
                                                 if (yes &&
                                                     static_cast<PendingKind>(i) == PendingKind::AgentSkills)
                                                     RevertAgentSkills();
                                             }));
}

bool TQDXConfigEditor::OK() {
    return save([this](int32_t& status) { master_->SaveStaticDetails(*graph_, status); });
}

// ---- Queues page ----

std::vector<TQDXSkillDetails*> TQDXConfigEditor::OfferedSkills() const {
    return queue_pairs::ListedSkills(graph_->Skills, "TEL");
}

// Groups without codes are left out. ShowQueue resolves a queue's references against this list, so
// a reference to such a group shows as no group.
std::vector<TQDXCompletionCodeGroup*> TQDXConfigEditor::OfferedCompletionGroups() const {
    std::vector<TQDXCompletionCodeGroup*> out;
    for (int i = 0; i < graph_->CompletionGroups.Count(); ++i)
        if (graph_->CompletionGroups.Items(i)->Codes.Count() > 0)
            out.push_back(graph_->CompletionGroups.Items(i));
    return out;
}

// The rows carry pointers into the graph's queues. The new-queue state is ended before the first
// queue is shown; without queues, ShowQueue gets null and fills in the defaults.
void TQDXConfigEditor::FillQueuesPage() {
    queueRows_.Clear();
    const std::vector<TQDXQueueDetails*> queues = queue_pairs::QueuesOfType(graph_->Queues, "ACDQ");
    for (TQDXQueueDetails* queue : queues)
        addQueueRow(*queue);
    queueIsNew_ = false;
    ShowQueue(queues.empty() ? nullptr : queues.front());
}

// Builds a complete set of fields first and assigns it to Fields in one go, so nothing of the
// queue shown before remains.
void TQDXConfigEditor::ShowQueue(TQDXQueueDetails* queue) {
    current_ = queue;
    TQueueFields f = skillQueueFields(queue);
    if (queue == nullptr) {
        // Without a queue the completion time-out starts at the default wrap-up time.
        f.CompletionTimeoutMs = f.WrapupMs;
    } else {
        f.Location = trimmed(queue->QueueLocation);
        f.AgreedAnswerTime = queue->SLAAnswerTime;
        f.GoSLevel1 = queue->GOS1AnswerTime;
        f.GoSLevel1Calls = queue->GOS1PercentCalls;
        f.GoSLevel2 = queue->GOS2AnswerTime;
        f.GoSLevel2Calls = queue->GOS2PercentCalls;
        f.UseCompletionGroups = queue->CompletionInd;
        f.CompletionTimeoutMs = queue->CompletionTimeout;
        f.SelectionRequired = {queue->CompletionRequired1, queue->CompletionRequired2,
                               queue->CompletionRequired3};
        const std::array<std::string, 3> refs{queue->CompletionGroup1, queue->CompletionGroup2,
                                              queue->CompletionGroup3};
        const std::vector<TQDXCompletionCodeGroup*> groups = OfferedCompletionGroups();
        // Each stored reference is matched to an offered group with blanks trimmed on both sides.
        // A blank reference is skipped, and one that matches nothing leaves its place null, which
        // means no group.
        for (size_t i = 0; i < 3; ++i)
            for (TQDXCompletionCodeGroup* group : groups)
                if (!trimmed(refs[i]).empty() && trimmed(group->GroupRef) == trimmed(refs[i]))
                    f.CompletionGroups[i] = group;
    }
    Fields = f;
    queueShown(queue);
}

// Without a view, as when the controller runs alone, there is nothing to focus and the call does
// nothing.
void TQDXConfigEditor::focusOnPage(const std::string& subPage, const std::string& control) {
    if (queueView_ != nullptr)
        queueView_->FocusQueueControl(subPage, control);
}

void TQDXConfigEditor::focusQueue(const std::string& control) {
    focusOnPage(kQueueDetailsPage, control);
}

// Always returns false, so a check can show its message, move the focus and fail in a single
// return statement.
bool TQDXConfigEditor::refuseOnPage(const std::string& text, const std::string& subPage,
                                    const std::string& control) {
    inform(text);
    focusOnPage(subPage, control);
    return false;
}

// Runs the checks in order and stops at the first that fails, so the user sees one message at a
// time: name, location, skill, completion groups, and last the overflow rows, which the view
// holds. It reads Fields and does not write to the queue.
bool TQDXConfigEditor::ValidateQueue() {
    const TRegistryData& r = *registry_;
    const TQueueFields& f = Fields;
    // Null for a new queue, which makes both "renamed" and "moved" below true, so a new queue gets
    // the full set of checks.
    TQDXQueueDetails* existing = queueIsNew_ ? nullptr : current_;
    const std::string name = trimmed(f.Name), location = trimmed(f.Location);
    // An empty location is accepted only when the registry does not demand one; a location that
    // was typed is checked in either case.
    const bool optional = !r.ValidateQueueLocation && location.empty();
    const auto page = kQueueDetailsPage;
    if (!validateSkillQueueName())
        return false;
    if (!optional && location.empty())
        return refuseOnPage("A location must be entered for the queue.", page, "QueueLocationEdit");
    if (!optional && r.DeviceConfiguration == "Device Numbers" && !validDeviceNumber(location))
        return refuseOnPage(
            "Queue location number must not contain non numeric characters.\n\rPlease enter a "
            "valid number",
            page, "QueueLocationEdit");
    const bool renamed = existing == nullptr || trimmed(existing->QueueName) != name;
    if (renamed) {
        TQDXQueueDetails* other = graph_->Queues.FindByName(name);
        if (other != nullptr && other != existing)
            return refuseOnPage(
                "A queue with this name already exists.\n\rPlease enter a different queue name.", page,
                "QueueNameEdit");
    }
    // A location that stays the same is not checked again. With QueuePreQLocations on,
    // updateDataObject lists the queue's own location as a "PREQ" device, so a second check would
    // refuse it as a routing device and block every later update.
    const bool moved = existing == nullptr || trimmed(existing->QueueLocation) != location;
    if (!optional && moved) {
        const TResourceGroupList& groups = graph_->ResourceGroups;
        const std::string other = "\n\rPlease enter a different device number.";
        if (r.Version != "Tarsel" && IsGatewayDevice(location, *graph_))
            return refuseOnPage("Queue location cannot be a member of the hunt group device list." + other,
                                page, "QueueLocationEdit");
        if (groups.IsTrunkDevice(location))
            return refuseOnPage("Queue location cannot be a trunk device." + other, page,
                                "QueueLocationEdit");
        // With this setting a queue that moves is also held against the service and park devices.
        // For a new queue, service devices are checked further down with a message of their own.
        if (r.QueuePreQLocations &&
            (groups.IsPreQueueDevice(location) ||
             (existing != nullptr && (groups.IsServiceDevice(location) || groups.IsParkDevice(location)))))
            return refuseOnPage("Queue location is an existing routing device and cannot be used.\n\rPlease "
                                "enter a different queue location.",
                                page, "QueueLocationEdit");
        if (groups.IsPreQueueDevice(location))
            return refuseOnPage("Queue location cannot be a routing device." + other, page,
                                "QueueLocationEdit");
        if (existing == nullptr && groups.IsServiceDevice(location))
            return refuseOnPage("Queue location cannot be a member of the service queue device list." + other,
                                page, "QueueLocationEdit");
        // The queue's own entry does not count as a clash, only another queue at the same
        // location.
        TQDXQueueDetails* there = graph_->Queues.FindByLocation(location);
        if (there != nullptr && there != existing)
            return refuseOnPage("A queue with this location already exists.", page, "QueueLocationEdit");
    }
    if (!validateSkillQueueSkill())
        return false;
    if (f.UseCompletionGroups) {
        const auto& g = f.CompletionGroups;
        // The value is in milliseconds, so anything under a second is refused: 999 fails and 1000
        // passes.
        if (f.CompletionTimeoutMs <= 999)
            return refuseOnPage("You must specify a completion time out period.", kCompletionPage,
                                "CompTimeoutSecsMaskEdit");
        if (g[0] == nullptr && g[1] == nullptr && g[2] == nullptr)
            return refuseOnPage("You must specify at least one completion group.", kCompletionPage,
                                "CompGroup1ComboBox");
        // The control names count from 1, so a missing group at i = 1 puts the focus on
        // "CompGroup2ComboBox".
        for (size_t i = 0; i < 3; ++i)
            if (f.SelectionRequired[i] && g[i] == nullptr)
                return refuseOnPage(
                    "You have specified that a completion group code is required.\nPlease enter a "
                    "completion group.",
                    kCompletionPage, "CompGroup" + std::to_string(i + 1) + "ComboBox");
        const char* twice = "You cannot assign a completion group more than once.";
        // Null is ruled out first, or two empty boxes would count as the same group. If boxes 1
        // and 3 hold the same group, the focus goes to box 1; if 2 and 3 do, it goes to box 2.
        if (g[0] != nullptr && (g[0] == g[1] || g[0] == g[2]))
            return refuseOnPage(twice, kCompletionPage, "CompGroup1ComboBox");
        if (g[1] != nullptr && (g[1] == g[0] || g[1] == g[2]))
            return refuseOnPage(twice, kCompletionPage, "CompGroup2ComboBox");
        if (g[2] != nullptr && (g[2] == g[0] || g[2] == g[1]))
            return refuseOnPage(twice, kCompletionPage, "CompGroup3ComboBox");
    }
    // The overflow rows belong to the view, so without one this last check passes.
    return view_ == nullptr || view_->ValidateOverflows(name);
}

// Writes Fields into the queue without checking them, so ValidateQueue has to pass first. The
// location is stored before the devices and the location filter are brought into line, because
// both steps read it from the queue.
void TQDXConfigEditor::updateDataObject(TQDXQueueDetails& queue) {
    const TQueueFields& f = Fields;
    stampSkillQueue(queue);
    // Kept before it is overwritten: the old location is the key by which the device and the
    // filter item are found below.
    const std::string oldLocation = trimmed(queue.QueueLocation);
    queue.QueueLocation = trimmed(f.Location);
    queue.SLAAnswerTime = f.AgreedAnswerTime;
    queue.GOS1AnswerTime = f.GoSLevel1;
    queue.GOS1PercentCalls = f.GoSLevel1Calls;
    queue.GOS2AnswerTime = f.GoSLevel2;
    queue.GOS2PercentCalls = f.GoSLevel2Calls;
    writeLog("UpdateDataObject()-> Queue Details : Queue_Unique_Ref=" + queue.QueueRef + " InService=" +
             queue.InService + " QueueName=" + queue.QueueName + " QueueLocation=" + queue.QueueLocation +
             " SLA AgreedAnswerTime=" + std::to_string(queue.SLAAnswerTime) +
             " GoSLevel1=" + std::to_string(queue.GOS1AnswerTime) + " GOS Level1 %age=" +
             std::to_string(queue.GOS1PercentCalls) + " GOS Level2=" + std::to_string(queue.GOS2AnswerTime) +
             " GOS Level2 %age=" + std::to_string(queue.GOS2PercentCalls) + " Date/Time(" + LogDateTime() +
             ")");
    finishSkillQueue(queue);
    // All completion values are cleared first, so a queue whose completion groups were switched
    // off keeps no old groups or time-out.
    queue.CompletionTimeout = 0;
    queue.CompletionLevel = 0;
    queue.CompletionRequired1 = queue.CompletionRequired2 = queue.CompletionRequired3 = false;
    queue.CompletionGroup1.clear();
    queue.CompletionGroup2.clear();
    queue.CompletionGroup3.clear();
    queue.CompletionInd = f.UseCompletionGroups;
    if (f.UseCompletionGroups) {
        queue.CompletionTimeout = f.CompletionTimeoutMs;
        queue.CompletionLevel = 5;
        queue.CompletionRequired1 = f.SelectionRequired[0];
        queue.CompletionRequired2 = f.SelectionRequired[1];
        queue.CompletionRequired3 = f.SelectionRequired[2];
        // A place without a group is stored as an empty reference, which ShowQueue reads back as
        // no group.
        auto ref = [](const TQDXCompletionCodeGroup* g) {
            return g == nullptr ? std::string() : g->GroupRef;
        };
        queue.CompletionGroup1 = ref(f.CompletionGroups[0]);
        queue.CompletionGroup2 = ref(f.CompletionGroups[1]);
        queue.CompletionGroup3 = ref(f.CompletionGroups[2]);
    }
    // Keeps the "PREQ" device in step with the queue. A move from 2001 to 2002 renumbers the
    // existing device; if there was no old location, or no device was renumbered, a new one is
    // added to the default resource group.
    if (registry_->QueuePreQLocations && oldLocation != queue.QueueLocation) {
        const bool renumbered = !oldLocation.empty() && graph_->ResourceGroups.ChangeDeviceNumber(
                                                            "PREQ", oldLocation, queue.QueueLocation);
        TResourceGroup* group = graph_->ResourceGroups.DefaultGroup;
        if (!renumbered && !queue.QueueLocation.empty() && group != nullptr) {
            // The reference is fetched before the device is made. If none can be had, the user is
            // told and no device is added, but the queue's other values stay stored.
            const std::string ref = newRef(kDeviceRefKind);
            if (ref == kUniqueFailed) {
                inform(kNoReferenceMessage);
            } else {
                auto device = std::make_unique<TQDXDeviceDetails>();
                device->DeviceName = queue.QueueLocation;
                device->DeviceType = "PREQ";
                device->DeviceRef = ref;
                device->ResourceGroupRef = group->ResourceGroupRef;
                group->Devices.PreQueueDevices.Add(std::move(device));
                writeLog("UpdateDataObject()-> Queue Details : PreQLocation.Resource_Group_Unique=" +
                         group->ResourceGroupRef + " Date/Time(" + LogDateTime() + ")");
            }
        }
    }
    updateLocationFilter(queue, oldLocation);
}

// Keeps the queue's "QUEM" filter, whose item carries the queue's location, in line with the
// queue. It needs the new location already in the queue and the old one as an argument.
void TQDXConfigEditor::updateLocationFilter(TQDXQueueDetails& queue, const std::string& oldLocation) {
    const std::string location = trimmed(queue.QueueLocation);
    // A queue without a location has nothing to match, so its location filter goes too.
    if (location.empty()) {
        DeleteQueueFilterByType(*queue.Filters, "QUEM");
        return;
    }
    // A filter or item whose reference cannot be had is not made: two would share the key.
    TQDXQueueFilter* filter = FindQueueFilterByType(*queue.Filters, "QUEM");
    if (filter == nullptr) {
        const std::string ref = newRef(kFilterRefKind);
        if (ref == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return;
        }
        auto made = std::make_unique<TQDXQueueFilter>();
        made->FilterRef = ref;
        made->OwnerRef = queue.QueueRef;
        filter = queue.Filters->Add(std::move(made));
    }
    // Looked up by the old number so that a move changes the item in place: going from 2001 to
    // 2002, the item for 2001 is found and its data becomes 2002, rather than a second item being
    // added.
    TQDXQueueFilterItem* item = FindFilterItemByData(filter->Items, oldLocation);
    if (item == nullptr) {
        const std::string ref = newRef(kFilterItemRefKind);
        if (ref == kUniqueFailed) {
            inform(kNoReferenceMessage);
            return;
        }
        auto made = std::make_unique<TQDXQueueFilterItem>(filter);
        made->ItemRef = ref;
        // The resource group is set only when the item is made; later updates of the queue leave
        // the item's group as it is.
        if (graph_->ResourceGroups.DefaultGroup != nullptr)
            made->ResourceGroupRef = graph_->ResourceGroups.DefaultGroup->ResourceGroupRef;
        item = filter->Items.Add(std::move(made));
    }
    // Written on every update, not only for a new filter, so a renamed queue also gets a fresh
    // route tag.
    filter->FilterType = "QUEM";
    filter->ProcessType = "TEL";
    const TQDXReasonCodeDetails* reason = graph_->QFLReasonCodes.FindByCode("QUEM");
    filter->FilterDesc = reason == nullptr ? std::string() : reason->Description;
    item->FilterRef = filter->FilterRef;
    item->FilterData = location;
    // The tag is cut to 30 characters and the fixed ending takes 18, so names of up to 12
    // characters keep it whole. "Sales" gives 23 characters, while a name of 20 leaves room for
    // only the first 10 of the ending.
    item->RouteTag = (trimmed(queue.QueueName) + " Routing for Queue").substr(0, 30);
}

// The location is read before the deletion, since current_ can no longer be relied on to point to
// the deleted queue. The callback returns true, after its message, when a branch still refers to
// the queue.
bool TQDXConfigEditor::DeleteQueue() {
    const std::string location = current_ == nullptr ? std::string() : trimmed(current_->QueueLocation);
    if (!deleteSkillQueue([this](const std::string& ref) {
            if (graph_->DirectoryDetails.Branches.FindBranchByQueueRef(ref) == nullptr)
                return false;
            inform("Queue Exists in a Branch.");
            return true;
        }))
        return false;
    // Takes away the "PREQ" device that updateDataObject keeps for the location, and only once the
    // deletion has gone through.
    if (registry_->QueuePreQLocations && !location.empty())
        graph_->ResourceGroups.RemoveDevice("PREQ", location);
    return true;
}

} // namespace admin
