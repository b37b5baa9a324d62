/*
 * Tracks which call is parked on which device and which list of park devices the panel shows.
 * G_ParkDeviceList owns the devices, while resource groups list the same objects without owning
 * them. GP_AddorUpdateParkDevice creates a device on first use, joins it to its group and records
 * the call. GP_ProcessCallParkDisplay moves the panel to the list of a call's group,
 * G_ShownParkDevices remembers that list, and GP_ResetParkDeviceList goes back to the full one.
 * Devices and lists hold plain pointers to calls, which GP_ForgetParkedCall clears.
 */
#include "console/model/park_devices.h"

#include <exception>
#include <stdexcept>

#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/display_objects.h"
#include "console/model/monitored_devices.h"
#include "console/model/settings.h"
#include "console/model/window_services.h"

namespace console {

namespace {

std::string text(const char* english) {
    ConsoleWindow* w = consoleServices().window;
    return w ? w->ConsoleText(english) : std::string(english);
}

// Parking must be allowed and at least one of the two display settings on; otherwise showing and
// resetting a call's park devices both do nothing.
bool showsCallRelatedParkDevices() {
    const TRegistryObject& s = consoleSettings();
    return s.AllowCallParking && (s.OnlyShowCallRelatedParkDevices || s.DisplayCallRelatedParkDevices);
}

// The line of a park device on the park panel; -1 when the panel does not show it.
int IndexOfParkLine(const TLineList& lines, const TParkDevice* device) {
    // Lines of another type fail the cast and are passed over, but they still count in the
    // returned index.
    for (int i = 0; i < lines.Count(); ++i)
        if (const auto* line = dynamic_cast<const TParkDeviceLine*>(lines.Line(i));
            line && line->Device == device)
            return i;
    return -1;
}

} // namespace

const TSharedPicture* ParkImage(ParkPicture picture) {
    // The park pictures directly follow PresenceAvailable in the image list, and the ParkPicture
    // value is the offset. If PresenceAvailable were 10, a picture with value 2 would be image 13.
    constexpr int kFirst = static_cast<int>(DirectoryPicture::PresenceAvailable) + 1;
    return SharedPicture(ImageList::DirectoryImageList, kFirst + static_cast<int>(picture));
}

// GetStateImage indexes pictures_ by ParkPicture, so these initialisers must stand in the order of
// the enum values.
TParkDevice::TParkDevice(TInternalDevice* device)
    : Device(device), pictures_{ParkImage(ParkPicture::Free), ParkImage(ParkPicture::Parked),
                                ParkImage(ParkPicture::Personal), ParkImage(ParkPicture::Failed)} {}

TParkDevice::~TParkDevice() {
    // The device may by now point to another park device, so only a link to this one is cleared.
    if (Device && Device->ParkDevice == this)
        Device->ParkDevice = nullptr;
}

// Only the contact's reference is stored and it is looked up on each call, so the park device
// holds no pointer that could outlive the contact.
TContactDetails* TParkDevice::CallerContact() const {
    const TConsoleContext* context = currentConsoleContext();
    if (CallerContactRef.empty() || !context || !context->G_ContactList)
        return nullptr;
    return context->G_ContactList->FindContact(CallerContactRef);
}

std::string TParkDevice::GetName() const {
    return Device ? Device->DeviceNumber : std::string();
}

const TSharedPicture* TParkDevice::GetStateImage() const {
    // Being out of service or unmonitored outranks Kind: a device with a parked call then shows
    // the Failed picture, not the Parked one.
    if (Device && (!Device->DeviceInService || !Device->DeviceMonitored))
        return pictures_[static_cast<size_t>(ParkPicture::Failed)];
    switch (Kind) {
    case kParkDeviceParked:
        return pictures_[static_cast<size_t>(ParkPicture::Parked)];
    case kParkDevicePersonal:
        return pictures_[static_cast<size_t>(ParkPicture::Personal)];
    default:
        return pictures_[static_cast<size_t>(ParkPicture::Free)];
    }
}

std::string TParkDevice::GetParkedCallerText() const {
    return ParkedCall ? ParkedCall->GetCallerText() : std::string();
}

std::string TParkDevice::GetDisplayText() const {
    const std::string caller = GetParkedCallerText();
    return caller.empty() ? GetName() : caller;
}

std::string TParkDevice::GetHintText() const {
    if (!ParkedCall)
        return {};
    std::string name;
    if (const TContactDetails* contact = CallerContact()) {
        name = contact->GetFullName();
        // The company name stands in for a missing full name only when the call is not internal.
        if (name.empty() && !ParkedCall->IsInternal())
            name = contact->Value(ContactField::COMPANY_NAME);
    }
    const std::string& number = ParkedCall->CLI;
    // Name Reception and number 204 give "Reception (204)"; if one of them is empty, the other
    // stands alone.
    std::string caller = name.empty() ? number : number.empty() ? name : name + " (" + number + ")";
    std::string hint = text("[ INFORMATION ]") + "\r\n";
    hint += text("Caller") + "          : " + caller + "\r";
    hint += text("Call For") + " : " + GetParkedCallerText() + "\r";
    hint += text("Routing Tag") + " : " + ParkedCall->RouteTag + "\r";
    if (Kind == kParkDevicePersonal && !ParkedCall->ParkedBy.empty())
        hint += "===================\r" + text("Parked By") + " : " + ParkedCall->ParkedBy;
    return hint;
}

TParkDevice* TCallParkDeviceList::Find(std::string_view name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : At(i);
}

// Compares pointers, not names, so adding the same device again leaves a single entry.
void TCallParkDeviceList::AddDevice(TParkDevice* device) {
    if (IndexOfObject(device) < 0)
        Add(device->GetName(), device);
}

void TCallParkDeviceList::RemoveDevice(const TParkDevice* device) {
    if (const int i = IndexOfObject(device); i >= 0)
        Delete(i);
}

TParkDeviceList::~TParkDeviceList() {
    Clear();
}

// The list stores a plain pointer, so ownership passes to it here; Clear wraps the pointer in a
// unique_ptr again to delete the device.
TParkDevice* TParkDeviceList::AddOwned(std::unique_ptr<TParkDevice> device) {
    TParkDevice* raw = device.release();
    Add(raw->GetName(), raw);
    return raw;
}

void TParkDeviceList::Clear() {
    while (Count() > 0) {
        // The entry leaves the list first and the device is deleted as the unique_ptr goes out of
        // scope, so the list never holds a deleted device.
        std::unique_ptr<TParkDevice> device(At(Count() - 1));
        Delete(Count() - 1);
    }
}

void JoinResourceGroup(TParkDevice& park, const std::string& reference) {
    TResourceGroupList& groups = *consoleContext().G_ResourceGroupList;
    TQDXResourceGroup* group = groups.Find(reference);
    if (!group) {
        auto made = std::make_unique<TQDXResourceGroup>();
        made->Reference = reference;
        // The plain pointer stays valid after the move below, because only the ownership changes
        // hands and not the object.
        group = made.get();
        groups.Add(reference, std::move(made));
    }
    group->ParkDevices.AddDevice(&park);
}

void PopulateParkDeviceList(const TCallParkDeviceList& list) {
    assertMainThread();
    // A window that returns true has taken over the display, so the lines of ParkedDevicesList are
    // left untouched.
    if (ConsoleWindow* w = consoleServices().window; w && w->PopulateParkDeviceList())
        return;
    TLineList& lines = consoleContext().ParkedDevicesList;
    lines.Clear();
    for (int i = 0; i < list.Count(); ++i)
        lines.Add(std::make_unique<TParkDeviceLine>(list.At(i)));
}

// Trims before the lookup, so " 701 " is found as "701", and a blank number is never a park
// device. An exception is logged and answered with false.
bool GP_IsParkDevice(const std::string& number) {
    try {
        const std::string trimmed = GP_Trim(number);
        return !trimmed.empty() && consoleContext().G_ParkDeviceList->IndexOf(trimmed) >= 0;
    } catch (const std::exception& e) {
        EXCEPTION("GP_IsParkDevice", e.what());
        return false;
    }
}

void GP_AddorUpdateParkDevice(int32_t state, const std::string& parkedBy, TCallObject* call,
                              const std::string& port, const std::string& cli) {
    constexpr const char* kName = "GP_AddorUpdateParkDevice";
    assertMainThread();
    try {
        GP_LogFields({kName});
        TConsoleContext& c = consoleContext();
        ConsoleWindow* w = c.Services.window;
        // Stands before the blank port check, so the window shows the last parked caller even when
        // no device is named.
        if (state == kParkDeviceParked && parkedBy.empty() && w && call)
            w->SetEditText(WindowEdit::LastCallParkedForEdit, call->GetCallerText());
        // A blank port names no device: nothing to mark.
        if (GP_Trim(port).empty())
            return;
        TParkDevice* park = c.G_ParkDeviceList->Find(port);
        if (!park) {
            if (!c.G_InternalDeviceList)
                throw std::logic_error("No internal device list");
            // The internal device may already exist without a park device, in which case it is
            // reused and only the park device is made.
            TInternalDevice* device = c.G_InternalDeviceList->Find(port);
            if (!device) {
                auto made = std::make_unique<TInternalDevice>();
                made->DeviceNumber = port;
                // Both flags are set because GetStateImage shows the Failed picture as soon as one
                // of them is off.
                made->DeviceInService = made->DeviceMonitored = true;
                device = made.get();
                c.G_InternalDeviceList->Add(port, std::move(made));
            }
            park = c.G_ParkDeviceList->AddOwned(std::make_unique<TParkDevice>(device));
            device->ParkDevice = park;
            if (!device->ResourceGroupRef().empty())
                JoinResourceGroup(*park, device->ResourceGroupRef());
        }
        // New and known devices are treated alike from here. All three values are overwritten: a
        // null call empties ParkedCall, and an empty or unmatched number empties the contact
        // reference, so nothing of an earlier call remains.
        park->Kind = state;
        park->ParkedCall = call;
        const TContactDetails* contact =
            c.G_ContactList && !cli.empty() ? c.G_ContactList->FindContactByNumber(cli) : nullptr;
        park->CallerContactRef = contact ? contact->ContactRef : std::string();
        // A device that the panel does not show at the moment has no line to repaint.
        if (const int line = IndexOfParkLine(c.ParkedDevicesList, park); line >= 0)
            c.ParkedDevicesList.Changed(line);
        if (w && consoleSettings().ShowAllParkDevicesAfterCallPark)
            w->ExecuteAction(WindowAction::CallParkViewAllAction);
    } catch (const std::exception& e) {
        EXCEPTION(kName, e.what());
    }
}

void GP_ProcessCallParkDisplay(TCallObject* call) {
    assertMainThread();
    try {
        if (!showsCallRelatedParkDevices())
            return;
        TConsoleContext& c = consoleContext();
        // The full list is the fallback, used for a null call, a call without a group and a group
        // that is not found.
        TCallParkDeviceList* list = c.G_ParkDeviceList.get();
        // An empty reference names no group, though devices without one may share one.
        if (call && !call->ResourceGroup.empty())
            if (TQDXResourceGroup* group = c.G_ResourceGroupList->Find(call->ResourceGroup))
                list = &group->ParkDevices;
        if (list == c.G_ShownParkDevices)
            return;
        // The shown list is recorded before the panel is filled, and GP_ResetParkDeviceList later
        // compares against this pointer.
        c.G_ShownParkDevices = list;
        PopulateParkDeviceList(*list);
        list->RelatedCall = call;
    } catch (const std::exception& e) {
        EXCEPTION("GP_ProcessCallParkDisplay", e.what());
    }
}

void GP_ResetParkDeviceList(TCallObject* call) {
    assertMainThread();
    try {
        if (!showsCallRelatedParkDevices())
            return;
        TConsoleContext& c = consoleContext();
        TCallParkDeviceList* shown = c.G_ShownParkDevices;
        // A given call can reset the panel only if the shown list was opened for it; a null call
        // resets it whichever call that was.
        if (call && call != shown->RelatedCall)
            return;
        if (shown == c.G_ParkDeviceList.get())
            return;
        shown->RelatedCall = nullptr;
        c.G_ShownParkDevices = c.G_ParkDeviceList.get();
        PopulateParkDeviceList(*c.G_ShownParkDevices);
    } catch (const std::exception& e) {
        EXCEPTION("GP_ResetParkDeviceList", e.what());
    }
}

// The call is only compared as a pointer and never read. Groups list the same device objects as
// the full list, so clearing ParkedCall there covers them too, and in the groups only RelatedCall
// is left to clear.
void GP_ForgetParkedCall(const TCallObject* call) {
    TConsoleContext* c = currentConsoleContext();
    if (!c || !call)
        return;
    TParkDeviceList& all = *c->G_ParkDeviceList;
    if (all.RelatedCall == call)
        all.RelatedCall = nullptr;
    for (int i = 0; i < all.Count(); ++i)
        if (all.At(i)->ParkedCall == call)
            all.At(i)->ParkedCall = nullptr;
    for (int i = 0; i < c->G_ResourceGroupList->Count(); ++i)
        if (TCallParkDeviceList& group = c->G_ResourceGroupList->At(i)->ParkDevices;
            group.RelatedCall == call)
            group.RelatedCall = nullptr;
}

} // namespace console
