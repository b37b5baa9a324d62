// The resource groups and their PBX devices: each group holds its devices in seven lists, one a
// device kind. Device numbers compare trimmed and exactly; kind codes exactly. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "admin/tables/owning_lists.h"

namespace admin {

// The device kinds, in the order of the lists of TMainDevices.
inline constexpr std::string_view kDeviceKinds[] = {"GWY", "TRK", "UNK", "PREQ", "SRVCE", "PARK", "VMAIL"};

struct TQDXDeviceDetails {
    std::string DeviceName;                                  // text[40], the number on the PBX
    std::string DeviceType;                                  // text[5]
    std::string DeviceRef, ResourceGroupRef, AccessGroupRef; // text[9]
};

class TQDXDeviceList : public TOwningList<TQDXDeviceDetails> {
public:
    // The first device whose trimmed name equals the trimmed number; -1 when none.
    int IndexOfName(std::string_view number) const;
    // Frees the devices from the last to the first.
    void ClearList();
};

struct TMainDevices {
    TQDXDeviceList GatewayDevices, TrunkDevices, OtherDevices, PreQueueDevices, ServiceDevices, ParkDevices,
        VoiceMailDevices;
};

class TResourceGroup : public TObject {
public:
    std::string ResourceGroupRef, Description, AccessGroupRef;
    TMainDevices Devices;
    // The devices of all seven lists.
    int DeviceCount() const;
};

// Groups keyed by ResourceGroupRef; DefaultGroup is one of them (not owned) or none.
class TResourceGroupList : public TOwningKeyedList<TResourceGroup> {
public:
    TResourceGroup* AddGroup(std::unique_ptr<TResourceGroup> group);
    TResourceGroup* DefaultGroup = nullptr;

    // The group's list of the kind code; nullptr for any other text.
    static TQDXDeviceList* DeviceListOfKind(TResourceGroup& group, std::string_view kind);
    static const TQDXDeviceList* DeviceListOfKind(const TResourceGroup& group, std::string_view kind);
    // Some group's list of the kind holds the device.
    bool IsDeviceOfKind(std::string_view kind, std::string_view number) const;
    bool IsGatewayDevice(std::string_view n) const { return IsDeviceOfKind("GWY", n); }
    bool IsTrunkDevice(std::string_view n) const { return IsDeviceOfKind("TRK", n); }
    bool IsServiceDevice(std::string_view n) const { return IsDeviceOfKind("SRVCE", n); }
    bool IsParkDevice(std::string_view n) const { return IsDeviceOfKind("PARK", n); }
    bool IsPreQueueDevice(std::string_view n) const { return IsDeviceOfKind("PREQ", n); }
    bool IsOtherDevice(std::string_view n) const { return IsDeviceOfKind("UNK", n); }
    // The first group other than `skip` whose list of the kind holds the device; nullptr when none.
    TResourceGroup* FindDeviceInOtherGroup(const TResourceGroup* skip, std::string_view kind,
                                           std::string_view number) const;
    // In every group, frees the first device of the kind with the number.
    void RemoveDevice(std::string_view kind, std::string_view number);
    // In every group, the first device of the kind with the number gets the new number (cut to
    // 40), or is freed when the new number is empty; true when some group held it.
    bool ChangeDeviceNumber(std::string_view kind, std::string_view number, std::string_view newNumber);
};

} // namespace admin
