#include "admin/tables/resource_groups.h"

#include "admin/tables/config_graphs.h"

namespace admin {

int TQDXDeviceList::IndexOfName(std::string_view number) const {
    const std::string_view wanted = TrimText(number);
    for (int i = 0; i < Count(); ++i)
        if (TrimText(Items(i)->DeviceName) == wanted)
            return i;
    return -1;
}

void TQDXDeviceList::ClearList() {
    while (Count() > 0)
        Delete(Count() - 1);
}

int TResourceGroup::DeviceCount() const {
    const TMainDevices& d = Devices;
    return d.GatewayDevices.Count() + d.TrunkDevices.Count() + d.OtherDevices.Count() +
           d.PreQueueDevices.Count() + d.ServiceDevices.Count() + d.ParkDevices.Count() +
           d.VoiceMailDevices.Count();
}

TResourceGroup* TResourceGroupList::AddGroup(std::unique_ptr<TResourceGroup> group) {
    const std::string key = group->ResourceGroupRef;
    return TOwningKeyedList::Add(key, std::move(group));
}

TQDXDeviceList* TResourceGroupList::DeviceListOfKind(TResourceGroup& group, std::string_view kind) {
    TMainDevices& d = group.Devices;
    TQDXDeviceList* const lists[] = {&d.GatewayDevices,  &d.TrunkDevices,   &d.OtherDevices,
                                     &d.PreQueueDevices, &d.ServiceDevices, &d.ParkDevices,
                                     &d.VoiceMailDevices};
    for (size_t i = 0; i < std::size(kDeviceKinds); ++i)
        if (kDeviceKinds[i] == kind)
            return lists[i];
    return nullptr;
}

const TQDXDeviceList* TResourceGroupList::DeviceListOfKind(const TResourceGroup& group,
                                                           std::string_view kind) {
    return DeviceListOfKind(const_cast<TResourceGroup&>(group), kind);
}

TResourceGroup* TResourceGroupList::FindDeviceInOtherGroup(const TResourceGroup* skip, std::string_view kind,
                                                           std::string_view number) const {
    for (int i = 0; i < Count(); ++i) {
        TResourceGroup* group = Items(i);
        const TQDXDeviceList* list = DeviceListOfKind(*group, kind);
        if (list == nullptr)
            return nullptr;
        if (group != skip && list->IndexOfName(number) >= 0)
            return group;
    }
    return nullptr;
}

bool TResourceGroupList::IsDeviceOfKind(std::string_view kind, std::string_view number) const {
    return FindDeviceInOtherGroup(nullptr, kind, number) != nullptr;
}

void TResourceGroupList::RemoveDevice(std::string_view kind, std::string_view number) {
    ChangeDeviceNumber(kind, number, {});
}

bool TResourceGroupList::ChangeDeviceNumber(std::string_view kind, std::string_view number,
                                            std::string_view newNumber) {
    bool found = false;
    for (int i = 0; i < Count(); ++i) {
        TQDXDeviceList* list = DeviceListOfKind(*Items(i), kind);
        if (list == nullptr)
            return false;
        const int at = list->IndexOfName(number);
        if (at < 0)
            continue;
        found = true;
        if (newNumber.empty())
            list->Delete(at);
        else
            list->Items(at)->DeviceName = std::string(newNumber.substr(0, 40));
    }
    return found;
}

} // namespace admin
