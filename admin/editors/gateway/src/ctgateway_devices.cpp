// The gateway editor's resource groups and their device lists.
#include <algorithm>
#include <cctype>

#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/editors/editor_boxes.h"
#include "admin/gateway/ctgateway.h"
#include "admin/sql/sql_layer.h"

#include "platform/text.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

namespace {

// The kinds in the order a number is looked up, with the text of each.
struct DeviceKindText {
    const char* kind;
    const char* text;
};
// The first kind that matches decides the message, so the order matters when a number is in
// several lists. The text is followed by the group's name, as in "Device 2001 is already a Host
// PBX Trunk device in the 'Sales'". The codes must be the ones the group list and the device pages
// use.
constexpr DeviceKindText kGatewayKindTexts[] = {{"GWY", "is already a Host PBX Gateway device in the"},
                                                {"TRK", "is already a Host PBX Trunk device in the"},
                                                {"PREQ", "is already a Pre CT Gateway device in the"},
                                                {"UNK", "is already an Other Host PBX device in the"},
                                                {"SRVCE", "is already a Service Queue device in the"},
                                                {"PARK", "is already a Call Parking device in the"},
                                                {"VMAIL", "is already a Voicemail device in the"}};

// The kinds whose lists a call filter of the group needs one device of.
bool filterKind(std::string_view kind) {
    return kind == "GWY" || kind == "TRK" || kind == "PREQ" || kind == "UNK";
}

// Counts the stored devices of the four kinds filterKind accepts. The two must name the same
// kinds, or the guards on deleting devices would count wrongly.
int filterKindDevices(const TResourceGroup& g) {
    return g.Devices.GatewayDevices.Count() + g.Devices.TrunkDevices.Count() +
           g.Devices.PreQueueDevices.Count() + g.Devices.OtherDevices.Count();
}

} // namespace

// ---- Resource groups ----

void TCTGatewayEditor::FillResourceGroupList() {
    GroupRows.Clear();
    std::vector<TResourceGroup*> groups;
    // The pointers are copied so that sorting for display leaves the order of the graph's own list
    // alone.
    for (int i = 0; i < Graph()->ResourceGroups.Count(); ++i)
        groups.push_back(Graph()->ResourceGroups.Items(i));
    // Compares without regard to case, and groups with equal names keep their graph order.
    std::stable_sort(groups.begin(), groups.end(), [](const TResourceGroup* a, const TResourceGroup* b) {
        return platform::upperCase(a->Description) < platform::upperCase(b->Description);
    });
    for (TResourceGroup* g : groups)
        GroupRows.Add({g->Description}, g);
    SelectResourceGroup(groups.empty() ? nullptr : groups.front());
}

// A null group stands for a new one: UpdateResourceGroup then creates it. Selecting the current
// group again puts its stored name back and so drops what was typed.
void TCTGatewayEditor::SelectResourceGroup(TResourceGroup* group) {
    group_ = group;
    GroupName = group == nullptr ? "" : group->Description;
    GroupPending = false;
}

bool TCTGatewayEditor::UpdateResourceGroup() {
    const std::string name = trimmed(GroupName);
    // Set ahead of the checks so that either refusal points at the name field, and cleared once
    // both have passed.
    FocusControl = "ResourceDescriptionEdit";
    if (name.empty()) {
        inform("You must enter a resource group name.");
        return false;
    }
    const std::string upper = platform::upperCase(name);
    // The group's own row is left out, so "Sales" may be renamed to "SALES". For a new group
    // group_ is null and every listed group is compared.
    for (int i = 0; i < GroupRows.Count(); ++i)
        if (GroupRows.Object(i) != group_ &&
            platform::upperCase(trimmed(GroupRows.CellText(i, 0))) == upper) {
            inform("This resource group already exists.");
            return false;
        }
    FocusControl.clear();
    if (group_ != nullptr) {
        group_->Description = name.substr(0, 50);
        // The row is changed in place and the list is not sorted again, so a renamed group keeps
        // its position until the next fill.
        GroupRows.SetCell(GroupRows.RowOf(group_), 0, group_->Description);
    } else {
        const std::string ref = NewReference(kGroupRefKind);
        if (ref.empty())
            return false;
        auto made = std::make_unique<TResourceGroup>();
        made->ResourceGroupRef = ref;
        made->Description = name.substr(0, 50);
        // The list takes ownership and the returned pointer is what the rows and choices use. As
        // group_ now points at the new group, another update renames it and does not add a second
        // one.
        group_ = Graph()->ResourceGroups.AddGroup(std::move(made));
        GroupRows.Add({group_->Description}, group_);
        DefaultGroupChoices.push_back(group_);
    }
    GroupPending = false;
    MarkModified();
    Log("UpdateResourceGroup() : ResourceGroupDescription=" + name + " Date/Time(" + LogDateTime() + ")");
    return true;
}

// True when the page may be left. Yes leaves only if the update succeeds, No restores the stored
// name, and any other answer stays on the page with the change still pending.
bool TCTGatewayEditor::LeaveResourceGroups() {
    if (!GroupPending)
        return true;
    AdminMessages* m = adminMessages();
    // With neither a hook nor a message service there is nobody to ask, and the change is dropped
    // as if No was answered.
    ModalAnswer answer = ModalAnswer::No;
    try {
        if (AskUpdateGroup)
            answer = AskUpdateGroup(kUpdateGroupQuestion);
        else if (m != nullptr)
            answer = m->ConfirmYesNoCancel(kUpdateGroupQuestion);
    } catch (const std::exception&) {
        // A question that fails is treated as No, so an exception from the box does not reach the
        // caller.
        answer = ModalAnswer::No;
    }
    if (answer == ModalAnswer::Yes)
        return UpdateResourceGroup();
    if (answer == ModalAnswer::No) {
        SelectResourceGroup(group_);
        return true;
    }
    return false;
}

// Looks at queue filters only. DeleteResourceGroup checks the agents' filters separately.
bool TCTGatewayEditor::groupUsedByFilter(const TResourceGroup& group) const {
    return Graph()->Queues.FindFilterItemByResourceGroup(group.ResourceGroupRef) != nullptr;
}

bool TCTGatewayEditor::DeleteResourceGroup() {
    TResourceGroup* g = group_;
    if (g == nullptr)
        return false;
    TQDXStaticDetails& graph = *Graph();
    // Compared with the stored default, so a new default chosen on its page but not yet updated
    // does not free the old one for deletion.
    if (trimmed(g->ResourceGroupRef) == trimmed(graph.DefaultDetails.Resource_Group_Unique)) {
        inform("You cannot delete a resource group you have assigned to be your default group.");
        return false;
    }
    if (!askYes(kDeleteGroupQuestion))
        return false;
    if (groupUsedByFilter(*g)) {
        inform("This resource group has call filters assigned to it.\nPlease remove all call filters before "
               "deleting this resource group.");
        return false;
    }
    if (graph.Agents.FindFilterItemByResourceGroup(g->ResourceGroupRef) != nullptr) {
        inform("This resource group has agent call filters assigned to it.\nPlease remove all agent call "
               "filters "
               "before deleting this resource group.");
        return false;
    }
    if (g->DeviceCount() > 0 && !askYes(kDeleteGroupDevicesQuestion))
        return false;
    // The row is read before its removal, since it is needed afterwards to pick the next
    // selection.
    const int row = GroupRows.RowOf(g);
    GroupRows.Remove(row);
    DefaultGroupChoices.erase(std::remove(DefaultGroupChoices.begin(), DefaultGroupChoices.end(), g),
                              DefaultGroupChoices.end());
    TResourceGroupList& groups = graph.ResourceGroups;
    const int index = groups.Find(g->ResourceGroupRef);
    // The list's default group is what new filter items and park devices take: it must not
    // outlive its group.
    if (groups.DefaultGroup == g)
        groups.DefaultGroup = nullptr;
    if (DefaultGroupChoice == g)
        DefaultGroupChoice = nullptr;
    // The pointers to the group held in the parking choices and on the device page are cleared
    // before the group is freed. Any new member that keeps a group pointer needs the same
    // treatment here.
    for (TResourceGroup*& park : ParkGroup)
        if (park == g)
            park = nullptr;
    if (deviceGroup_ == g) {
        deviceGroup_ = nullptr;
        DeviceEntries.clear();
        DevicesPending = false;
    }
    groups.Free(index);
    // The group named by the stored default takes over, else the first one left. With no group
    // left the default stays null.
    if (groups.DefaultGroup == nullptr && groups.Count() > 0) {
        TResourceGroup* byRef = groups.ByKey(trimmed(graph.DefaultDetails.Resource_Group_Unique));
        groups.DefaultGroup = byRef != nullptr ? byRef : groups.Items(0);
    }
    if (DefaultGroupChoice == nullptr)
        DefaultGroupChoice = groups.DefaultGroup;
    // The row that moved up into the gap is selected, or the one before it when the last was
    // deleted: with rows 0 to 2, deleting row 2 selects row 1. Deleting the only row gives -1 and
    // selects nothing.
    const int next = std::min(row, GroupRows.Count() - 1);
    // Until this call group_ still holds the pointer to the freed group, so nothing between Free
    // and here may read it.
    SelectResourceGroup(next < 0 ? nullptr : static_cast<TResourceGroup*>(GroupRows.Object(next)));
    MarkModified();
    return true;
}

// ---- Devices ----

bool TCTGatewayEditor::SelectDevicePage(TResourceGroup* group, const std::string& kind) {
    // Entries not yet updated belong to the page being left. If the user declines, the page and
    // its entries stay as they are and false tells the caller not to switch.
    if (DevicesPending && !askYes(kGatewayDevicesQuestion))
        return false;
    deviceGroup_ = group;
    deviceKind_ = kind;
    DeviceEntries.clear();
    DevicesPending = false;
    if (group == nullptr)
        return true;
    // DeviceEntries is a working copy of trimmed numbers. Adding and deleting change only this
    // copy until UpdateResourceDevices writes it back. A kind without a list leaves it empty.
    if (const TQDXDeviceList* list = TResourceGroupList::DeviceListOfKind(*group, kind))
        for (const auto& d : *list) {
            // The pre-CT list leaves out the numbers that are locations of their own.
            if (kind == "PREQ" && Registry()->QueuePreQLocations &&
                (Graph()->Agents.FindByLocation(d->DeviceName) != nullptr ||
                 Graph()->Queues.FindByLocation(d->DeviceName) != nullptr))
                continue;
            DeviceEntries.push_back(trimmed(d->DeviceName));
        }
    return true;
}

std::string TCTGatewayEditor::CheckDeviceAvailable(const std::string& number) const {
    return checkDevice(deviceGroup_, deviceKind_, DeviceEntries, number);
}

// An empty result means the number is free, otherwise the text says what holds it. The tests run
// in a fixed order and the first hit is reported.
std::string TCTGatewayEditor::checkDevice(const TResourceGroup* group, const std::string& kind,
                                          const std::vector<std::string>& entries,
                                          const std::string& number) const {
    const TResourceGroupList& groups = Graph()->ResourceGroups;
    const std::string d = trimmed(number);
    const std::string lead = "Device " + d + " ";
    // With location validation off, a pre-CT number is checked only against the pre-CT lists of
    // the other groups. The tests below, including those for queue and agent locations, do not
    // apply to it.
    if (kind == "PREQ" && !Registry()->ValidatePreQueueLocation) {
        if (TResourceGroup* other = groups.FindDeviceInOtherGroup(group, "PREQ", d))
            return lead + "is already a Pre CT Gateway device in the '" + other->Description +
                   "' and will therefore not be added.\n";
        return {};
    }
    if (Registry()->ShowHuntGroupHeadNo && d == trimmed(Graph()->DefaultDetails.Main_Device_Group))
        return lead + "cannot be the same as the hunt group header";
    // The entries include numbers added on the page and not stored yet, which the graph cannot
    // know about.
    if (std::find(entries.begin(), entries.end(), d) != entries.end())
        return lead + "is already in this device list";
    for (const DeviceKindText& k : kGatewayKindTexts) {
        // For the page's own kind the current group is skipped, because its entries were searched
        // above and stand in for the stored list. A number deleted on the page but still stored
        // can thus be added again. For other kinds no group is skipped.
        const TResourceGroup* skip = kind == k.kind ? group : nullptr;
        if (TResourceGroup* other = groups.FindDeviceInOtherGroup(skip, k.kind, d))
            return lead + k.text + " '" + other->Description + "'";
    }
    if (Graph()->Queues.FindByLocation(d) != nullptr)
        return lead + "is a Queue Location";
    if (Graph()->Agents.FindByLocation(d) != nullptr)
        return lead + "is an Agent Location";
    return {};
}

bool TCTGatewayEditor::AddDevice(const std::string& number) {
    const std::string d = trimmed(number);
    if (deviceGroup_ == nullptr || d.empty())
        return false;
    const std::string refusal = CheckDeviceAvailable(d);
    if (!refusal.empty()) {
        FocusControl = "SingleDeviceEdit";
        inform(refusal);
        return false;
    }
    DeviceEntries.push_back(d.substr(0, 40));
    DevicesPending = true;
    return true;
}

// Adds the numbers from low to high, each tested like a single device. True when at least one was
// added, and only for sites that use device numbers.
bool TCTGatewayEditor::AddDeviceRange(const std::string& fromText, const std::string& toText) {
    if (deviceGroup_ == nullptr || !DeviceNumbers())
        return false;
    const std::string from = trimmed(fromText), to = trimmed(toText);
    FocusControl = "FromDeviceEdit";
    for (const std::string* t : {&from, &to})
        if (t->empty() || ContainsInvalidDeviceChars(*t)) {
            FocusControl = t == &from ? "FromDeviceEdit" : "ToDeviceEdit";
            inform("Device " + *t + " \r\nhave invalid chracters.");
            return false;
        }
    // Reading the first character is sound here because the loop above refused empty texts.
    const bool numeric = std::isdigit(static_cast<unsigned char>(from[0])) != 0;
    // A range may start with one character that is not a digit, and both ends must share it: "A10"
    // to "A20" goes on, "A10" to "B20" is refused.
    if (!numeric && to[0] != from[0]) {
        inform("From and To device range should be of same format.");
        return false;
    }
    const std::string fromDigits = numeric ? from : from.substr(1), toDigits = numeric ? to : to.substr(1);
    auto allDigits = [](const std::string& s) {
        // At most nine digits are allowed, so std::stol cannot overflow even where long has 32
        // bits.
        return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
    };
    // A range whose bounds are not numbers adds nothing.
    if (!allDigits(fromDigits) || !allDigits(toDigits))
        return false;
    const long low = std::stol(fromDigits), high = std::stol(toDigits);
    // Converting to a number loses leading zeros, so they are kept in the prefix: "0100" gives
    // 100, the prefix is "0", and the range again starts with "0100". "2000" has an empty prefix.
    std::string prefix =
        numeric ? from.substr(0, from.size() - std::to_string(low).size()) : from.substr(0, 1);
    if (low > high) {
        inform("The from device cannot be greater\n\rthan the to device.");
        return false;
    }
    bool added = false;
    for (long value = low; value <= high; ++value) {
        const std::string number = prefix + std::to_string(value);
        const std::string refusal = CheckDeviceAvailable(number);
        if (!refusal.empty()) {
            // Yes skips just the refused number, and No stops but keeps those already added. For
            // 100 to 103 with 101 taken, Yes adds 100, 102 and 103, while No leaves only 100.
            if (!askYes(refusal +
                        "Do you want to continue adding this device range?\n\nOn pressing Yes the rest "
                        "of this device range will be added, on pressing No, no more devices will be "
                        "added."))
                break;
            continue;
        }
        DeviceEntries.push_back(number);
        added = true;
    }
    // Earlier unsaved changes stay pending even when this range added nothing.
    DevicesPending = DevicesPending || added;
    FocusControl.clear();
    return added;
}

void TCTGatewayEditor::DeleteDevices(std::vector<int> rows) {
    if (deviceGroup_ == nullptr || rows.empty() ||
        !askYes("Are you sure you want to delete the selected devices?"))
        return;
    // Ascending order is what makes the shift by removed below correct.
    std::sort(rows.begin(), rows.end());
    const bool guarded = filterKind(deviceKind_) && groupUsedByFilter(*deviceGroup_);
    // The other filter kinds' devices as stored; this kind's are the entries.
    const TQDXDeviceList* own = TResourceGroupList::DeviceListOfKind(*deviceGroup_, deviceKind_);
    // Has a meaning only for the four filter kinds. For another kind its devices were not part of
    // the sum, but guarded is false then and the value is not used.
    const int others = filterKindDevices(*deviceGroup_) - (own == nullptr ? 0 : own->Count());
    int removed = 0;
    for (int row : rows) {
        // Each removal moves the later entries down by one. For rows 1 and 3, entry 1 goes first,
        // and the old entry 3 is then found at 3 - 1 = 2.
        const int at = row - removed;
        if (at < 0 || at >= static_cast<int>(DeviceEntries.size()))
            continue;
        // A group used by call filters must keep one device of the four kinds. If three entries
        // are the last ones and all are selected, two are removed, the third stays, and the box
        // explains why.
        if (guarded && others == 0 && DeviceEntries.size() == 1) {
            inform("This resource group has call filters assigned to it.\nDevice cannot be removed.");
            break;
        }
        DeviceEntries.erase(DeviceEntries.begin() + at);
        ++removed;
    }
    DevicesPending = true;
}

void TCTGatewayEditor::ClearDevices() {
    if (deviceGroup_ == nullptr || !askYes("Are you sure you want to delete all the devices?"))
        return;
    const TQDXDeviceList* own = TResourceGroupList::DeviceListOfKind(*deviceGroup_, deviceKind_);
    const int others = filterKindDevices(*deviceGroup_) - (own == nullptr ? 0 : own->Count());
    // Clearing would take the last devices that the group's call filters need. It is allowed when
    // another of the four kinds still has a stored device.
    if (filterKind(deviceKind_) && groupUsedByFilter(*deviceGroup_) && others == 0) {
        inform("This resource group has call filters assigned to it.\nCannot remove the Device");
        return;
    }
    DeviceEntries.clear();
    DevicesPending = true;
}

// Replaces the stored list of the current group and kind by the page's entries. This is what makes
// added and deleted numbers count for the checks that read the graph.
bool TCTGatewayEditor::UpdateResourceDevices() {
    if (deviceGroup_ == nullptr)
        return false;
    TQDXDeviceList* list = TResourceGroupList::DeviceListOfKind(*deviceGroup_, deviceKind_);
    if (list == nullptr)
        return false;
    // A number that is a queue's location or a location filter item's data stays as it is;
    // every other entry is stored anew, and a kept one is not stored twice.
    std::vector<std::string> kept;
    // Runs from the end because Delete shifts the items behind it, which would make a forward loop
    // skip some.
    for (int i = list->Count() - 1; i >= 0; --i) {
        const std::string name = trimmed(list->Items(i)->DeviceName);
        bool location = Graph()->Queues.FindByLocation(name) != nullptr;
        // Looks for the number in the items of each queue's QUEM filter and stops at the first
        // hit. It is not searched at all when the number is already a queue's location.
        for (const auto& queue : Graph()->Queues) {
            TQDXQueueDetails* q = queue.get();
            if (location)
                break;
            if (TQDXQueueFilter* f = FindQueueFilterByType(*q->Filters, "QUEM"))
                location = FindFilterItemByData(f->Items, name) != nullptr;
        }
        if (location)
            kept.push_back(name);
        else
            list->Delete(i);
    }
    for (const std::string& entry : DeviceEntries) {
        if (std::find(kept.begin(), kept.end(), entry) != kept.end())
            continue;
        // Each stored entry gets a new reference, also when the number was in the list before, so
        // the reference of a device that is not kept changes with every update.
        const std::string ref = NewReference(kDeviceRefKind);
        if (ref.empty())
            return false;
        auto device = std::make_unique<TQDXDeviceDetails>();
        device->DeviceName = entry.substr(0, 40);
        device->DeviceType = deviceKind_;
        device->DeviceRef = ref;
        device->ResourceGroupRef = deviceGroup_->ResourceGroupRef;
        list->Add(std::move(device));
    }
    DevicesPending = false;
    MarkModified();
    Log("UpdateResourceDevices() :  Date/Time(" + LogDateTime() + ")");
    return true;
}

} // namespace admin
