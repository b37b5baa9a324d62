/*
 * Checks park devices: how they are made and linked to internal devices and resource groups, the
 * picture and texts they give, and which of them the panel lists. The fixture registers three free
 * ones, 801 and 802 in group R1 and 803 in none, plus one call that names R1. Tests then park that
 * call or ask for its display, and read the outcome from the park devices, the group and the
 * panel. Park devices and groups hold calls by address, so a call has to be forgotten before it is
 * freed.
 */
#include "console/model/park_devices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/model/call_objects.h"
#include "directory_fixture.h"

namespace console::testing {
namespace {

class ParkDeviceTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        settings().AllowCallParking = true;
        settings().DisplayCallRelatedParkDevices = true;
        settings().ShowAllParkDevicesAfterCallPark = false;
        // Two park devices in group R1, one in no group.
        for (const char* number : {"801", "802", "803"}) {
            auto device = std::make_unique<TInternalDevice>();
            device->DeviceNumber = number;
            device->DeviceInService = device->DeviceMonitored = true;
            device->SetResourceGroupRef(std::string(number) == "803" ? "" : "R1");
            context.G_InternalDeviceList->Add(number, std::move(device));
            // Run after the internal device is in the list, so that the park device made here can
            // be tied to it by number.
            GP_AddorUpdateParkDevice(kParkDeviceFree, {}, nullptr, number, {});
        }
        call.IPCallID = 40;
        call.CallForName = "Ann Adams";
        call.CLI = "01234567";
        call.CallOrigin = 2;
        call.RouteTag = "Sales";
        call.ResourceGroup = "R1";
    }

    TRegistryObject& settings() { return *context.G_Operator_Registry; }
    // Dereferences the lookup unchecked, so the name has to be one that the fixture or the test
    // has registered.
    TParkDevice& park(const char* name) { return *context.G_ParkDeviceList->Find(name); }
    // Reads the names in row order, which lets the checks cover both the choice of devices and
    // their sequence.
    std::vector<std::string> panel() {
        std::vector<std::string> names;
        for (int i = 0; i < lines(WindowList::ParkedDevicesList).Count(); ++i)
            names.push_back(dynamic_cast<TParkDeviceLine*>(lines(WindowList::ParkedDevicesList).Line(i))
                                ->Device->GetName());
        return names;
    }

    TCallObject call;
};

TEST_F(ParkDeviceTest, ACallParkedOnAPortMakesItsParkDeviceAndGroup) {
    // No internal device 900 exists yet, so this one call makes both the internal device and the
    // park device and links each to the other.
    GP_AddorUpdateParkDevice(kParkDeviceParked, {}, &call, "900", "");
    TParkDevice* made = context.G_ParkDeviceList->Find("900");
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->Device, nullptr);
    EXPECT_EQ(made->Device->ParkDevice, made);
    EXPECT_TRUE(made->Device->DeviceInService && made->Device->DeviceMonitored);
    EXPECT_FALSE(made->Device->Unused());
    EXPECT_EQ(made->ParkedCall, &call);
    EXPECT_EQ(window.EditText(WindowEdit::LastCallParkedForEdit), "Ann Adams");
    // Still just 801 and 802: the new device does not join R1 although the parked call names that
    // group.
    EXPECT_EQ(context.G_ResourceGroupList->Find("R1")->ParkDevices.Count(), 2);
    EXPECT_EQ(context.G_ResourceGroupList->Count(), 1); // no group for devices without one

    // A number of blanks alone makes nothing, so the count stays at the fixture's three plus 900.
    GP_AddorUpdateParkDevice(kParkDeviceFree, {}, nullptr, " ", "");
    EXPECT_EQ(context.G_ParkDeviceList->Count(), 4);
    EXPECT_TRUE(GP_IsParkDevice(" 801 "));
    EXPECT_FALSE(GP_IsParkDevice("804"));
    EXPECT_FALSE(GP_IsParkDevice(""));
}

TEST_F(ParkDeviceTest, PictureAndTextsFollowTheKindAndTheDevice) {
    TParkDevice& p = park("801");
    EXPECT_EQ(p.GetStateImage(), ParkImage(ParkPicture::Free));
    EXPECT_EQ(p.GetDisplayText(), "801");
    EXPECT_EQ(p.GetHintText(), "");
    GP_AddorUpdateParkDevice(kParkDevicePersonal, "Bob", &call, "801", call.CLI);
    EXPECT_EQ(p.GetStateImage(), ParkImage(ParkPicture::Personal));
    EXPECT_EQ(p.GetDisplayText(), "Ann Adams");
    // The call is still parked here, but a device that is not monitored shows as failed whatever
    // the kind of parking.
    p.Device->DeviceMonitored = false;
    EXPECT_EQ(p.GetStateImage(), ParkImage(ParkPicture::Failed));
}

TEST_F(ParkDeviceTest, TheHintNamesTheCallerByContactOrNumber) {
    call.ParkedBy = "Bob";
    GP_AddorUpdateParkDevice(kParkDevicePersonal, "Bob", &call, "801", call.CLI);
    // No contact has this number yet, so the caller is given as the bare number. The heading ends
    // in a carriage return and line feed, the other lines in a carriage return alone.
    EXPECT_EQ(park("801").GetHintText(), "[ INFORMATION ]\r\n"
                                         "Caller          : 01234567\r"
                                         "Call For : Ann Adams\r"
                                         "Routing Tag : Sales\r"
                                         "===================\r"
                                         "Parked By : Bob");

    // A known caller with only a company name, on an external call.
    TContactDetails* contact = addContact("C7", "", "");
    contacts().ApplyContactItem(contact, propertyRef("COMPANY_NAME"), 1, "Acme", "C7-C");
    addNumber(contact, "N7", "01234567", 2, dirViews().ExternalView);
    // Parked with an empty name this time. The hint then leaves out the Parked By line, even
    // though the call's own ParkedBy is still Bob.
    GP_AddorUpdateParkDevice(kParkDeviceParked, "", &call, "802", call.CLI);
    const std::string hint = park("802").GetHintText();
    EXPECT_NE(hint.find("Caller          : Acme (01234567)\r"), std::string::npos) << hint;
    EXPECT_EQ(hint.find("Parked By"), std::string::npos);
}

TEST_F(ParkDeviceTest, ThePanelShowsTheCallsGroupUntilReset) {
    GP_ProcessCallParkDisplay(nullptr); // the full list is shown already
    EXPECT_TRUE(panel().empty());
    GP_ProcessCallParkDisplay(&call);
    EXPECT_EQ(panel(), (std::vector<std::string>{"801", "802"}));
    EXPECT_EQ(context.G_ResourceGroupList->Find("R1")->ParkDevices.RelatedCall, &call);

    FakeListView& box = views[WindowList::ParkedDevicesList];
    // Remembered because the panel's content would look the same after a needless refill; only the
    // reset count can show one.
    const int resets = box.resets;
    GP_ProcessCallParkDisplay(&call); // the same list: not filled again
    EXPECT_EQ(box.resets, resets);

    TCallObject other;
    // The group's related call is compared with the argument, so a call that is not the one on
    // display cannot restore the full list.
    GP_ResetParkDeviceList(&other); // another call's reset leaves the panel
    EXPECT_EQ(panel().size(), 2u);
    GP_ResetParkDeviceList(&call);
    EXPECT_EQ(panel(), (std::vector<std::string>{"801", "802", "803"}));
    EXPECT_EQ(context.G_ResourceGroupList->Find("R1")->ParkDevices.RelatedCall, nullptr);

    // A call without a known group shows every park device.
    GP_ProcessCallParkDisplay(&call);
    // R9 matches no group, and the panel goes from R1's two devices back to all three.
    call.ResourceGroup = "R9";
    GP_ProcessCallParkDisplay(&call);
    EXPECT_EQ(panel().size(), 3u);
}

TEST_F(ParkDeviceTest, ThePanelIsLeftAloneUnlessTheSettingsAskForRelatedDevices) {
    for (auto [allow, related] : {std::pair{false, true}, std::pair{true, false}}) {
        settings().AllowCallParking = allow;
        settings().DisplayCallRelatedParkDevices = related;
        settings().OnlyShowCallRelatedParkDevices = false;
        GP_ProcessCallParkDisplay(&call);
        // This test never fills the panel beforehand, so an empty panel means the request was
        // ignored. Each pair has one of the two settings off, which shows that both are needed.
        EXPECT_TRUE(panel().empty()) << allow << related;
    }
}

TEST_F(ParkDeviceTest, AFreedCallOrDeviceLeavesNoLinkBehind) {
    {
        auto parked = std::make_unique<TCallObject>();
        GP_AddorUpdateParkDevice(kParkDeviceParked, {}, parked.get(), "801", {});
        // Without a known group the display would fall back to the full list and R1 would get no
        // related call to forget.
        parked->ResourceGroup = "R1";
        GP_ProcessCallParkDisplay(parked.get());
        // Has to come before the block ends, because the park device and the group both still
        // point at this call. It clears the two links, as the checks after the block confirm.
        GP_ForgetParkedCall(parked.get());
    }
    EXPECT_EQ(park("801").ParkedCall, nullptr);
    EXPECT_EQ(park("801").GetHintText(), "");
    EXPECT_EQ(context.G_ResourceGroupList->Find("R1")->ParkDevices.RelatedCall, nullptr);

    // The device goes first: the park device forgets it (ASan checks the rest).
    context.G_InternalDeviceList->Delete(context.G_InternalDeviceList->IndexOf("802"));
    EXPECT_EQ(park("802").Device, nullptr);
    // The name comes from the internal device, so it turns empty once that is gone, while the park
    // device itself stays in its list.
    EXPECT_EQ(park("802").GetName(), "");
}

} // namespace
} // namespace console::testing
