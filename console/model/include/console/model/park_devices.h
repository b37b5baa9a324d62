// The park devices: internal devices on which calls are parked, the resource groups that own
// some of them, and the list the park panel shows (every park device, or those of a call's
// resource group). The console context owns every park device in its full list; group lists
// and the panel's lines only refer to them. See docs/call_events.md. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/lists/object.h"
#include "common/lists/search_list.h"
#include "console/model/owning_search_list.h"
#include "console/model/shared_pictures.h"

namespace console {

class TCallObject;
class TContactDetails;
class TInternalDevice;

// Kinds of a park device.
inline constexpr int32_t kParkDeviceFree = 1;
inline constexpr int32_t kParkDeviceParked = 2;   // parked by this console
inline constexpr int32_t kParkDevicePersonal = 3; // parked by someone else (ParkedBy)

// The park pictures: the entries of the directory image list after the directory's own.
enum class ParkPicture { Free, Parked, Personal, Failed };
const TSharedPicture* ParkImage(ParkPicture picture);

class TParkDevice : public TObject {
public:
    // Takes the pictures; the device is linked back by whoever makes the park device.
    explicit TParkDevice(TInternalDevice* device);
    // Clears the device's link back; frees nothing it refers to.
    ~TParkDevice() override;
    TParkDevice(const TParkDevice&) = delete;
    TParkDevice& operator=(const TParkDevice&) = delete;

    TInternalDevice* Device; // not owned; cleared when the device goes first
    int32_t Kind = kParkDeviceFree;
    TCallObject* ParkedCall = nullptr; // not owned; cleared when the call goes
    // The parked caller's contact, by reference: the contact may go while the call is parked.
    std::string CallerContactRef;

    TContactDetails* CallerContact() const;
    // The device number; empty without a device.
    std::string GetName() const;
    // Failed while the device is out of service or unmonitored; else by kind.
    const TSharedPicture* GetStateImage() const;
    std::string GetParkedCallerText() const;
    std::string GetDisplayText() const;
    std::string GetHintText() const;

private:
    std::array<const TSharedPicture*, 4> pictures_;
};

// Park devices by name (not owned). RelatedCall: the call whose related park devices the list
// holds when the panel shows it.
class TCallParkDeviceList : public TCustomSearchList {
public:
    TCallObject* RelatedCall = nullptr; // not owned
    TParkDevice* At(int index) const { return static_cast<TParkDevice*>(GetObject(index)); }
    TParkDevice* Find(std::string_view name) const;
    // Adds the device under its name unless the list has it.
    void AddDevice(TParkDevice* device);
    void RemoveDevice(const TParkDevice* device);
};

// Every park device of the console, owned.
class TParkDeviceList : public TCallParkDeviceList {
public:
    TParkDeviceList() = default;
    ~TParkDeviceList() override;
    TParkDevice* AddOwned(std::unique_ptr<TParkDevice> device);
    // Frees every park device, from the last. The park panel's lines and the resource groups,
    // which refer to them, are emptied first.
    void Clear();

private:
    using TCallParkDeviceList::AddDevice;
    using TCustomSearchList::Add;
    using TCustomSearchList::Delete;
    using TCustomSearchList::SetObject;
};

class TQDXResourceGroup : public TObject {
public:
    std::string Reference;
    TCallParkDeviceList ParkDevices;
};

// By resource group reference (an empty reference is a group too).
using TResourceGroupList = TOwningSearchList<TQDXResourceGroup>;

// One line of the park panel: the park device it shows (owned by the full list).
class TParkDeviceLine : public TObject {
public:
    explicit TParkDeviceLine(TParkDevice* device) : Device(device) {}
    TParkDevice* const Device;
};

// The park device joins the group of that reference (made when there is none), unless in it.
void JoinResourceGroup(TParkDevice& park, const std::string& reference);
// The park panel shows `list` (one line per park device, in the list's order).
void PopulateParkDeviceList(const TCallParkDeviceList& list);
// The trimmed number is a park device's name; false for a blank number.
bool GP_IsParkDevice(const std::string& number);
// A call event parked a call on `port` (state 2 here, 3 by `parkedBy`) or freed it (1): finds
// or makes the park device of the port and sets its kind, call and the contact of `cli`.
void GP_AddorUpdateParkDevice(int32_t state, const std::string& parkedBy, TCallObject* call,
                              const std::string& port, const std::string& cli);
// The park panel shows the park devices of the call's resource group (all of them without a
// call or a known group), when the settings ask for call-related park devices.
void GP_ProcessCallParkDisplay(TCallObject* call);
// The park panel goes back to every park device, unless it shows another call's devices.
void GP_ResetParkDeviceList(TCallObject* call);
// The call is being freed: no park device or park list refers to it any more.
void GP_ForgetParkedCall(const TCallObject* call);

} // namespace console
