// The device number edit and the checks of an agent's device data.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <string>
#include <vector>

#include "admin/base/registry_data.h"
#include "admin/editing/device_edit.h"
#include "editing_fixture.h"
#include "platform/ui_screenshot.h"

namespace admin {
namespace {

// Drives the device edit with simulated keys and the clipboard, then calls the checks of prefix,
// remote number and auto login extension directly. Typed keys are filtered one at a time, while a
// paste or a set text is judged as a whole against the current CharSet. The checks return a bool
// and explain a refusal in a message box, so the tests compare both the result and the recorded
// texts, in the order of the calls.
class AdminDeviceEdit : public testing::EditingTest {};

TEST_F(AdminDeviceEdit, TypedSetAndPastedTextIsRefusedWhole) {
    TDeviceEdit edit;
    EXPECT_EQ(edit.CharSet, TCharSets::csNumeric);
    edit.show();
    edit.setFocus();
    // Refused keys are dropped without stopping the others: "a", the blank and "-" vanish, and 1,
    // 2 and 3 remain.
    QTest::keyClicks(&edit, "1a2 -3");
    EXPECT_EQ(edit.text(), "123");
    // Backspace has to get through the key filter, or typed digits could not be erased.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "12");

    // A paste or a set text is taken whole or not at all.
    QApplication::clipboard()->setText("12a");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "12");
    QApplication::clipboard()->setText("34");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "1234");
    // Under csNumeric the blank between the digits refuses the text, and the old one stays.
    edit.setText("5 6");
    EXPECT_EQ(edit.text(), "1234");
    edit.setText("   ");
    EXPECT_EQ(edit.text(), "   "); // blank: taken
    edit.setText("");
    EXPECT_EQ(edit.text(), "");

    // The new set applies from the next text on: the "5 6" refused above is now taken, while "7 a"
    // still fails on its letter.
    edit.CharSet = TCharSets::csNumericPlusSpace;
    edit.setText("5 6");
    EXPECT_EQ(edit.text(), "5 6");
    QApplication::clipboard()->setText("7 a");
    edit.paste();
    EXPECT_EQ(edit.text(), "5 6");
    platform::ui::saveScreenshot(edit, "device_edit");

    edit.CharSet = TCharSets::csAlphaNumeric;
    edit.setText("Ext 12a");
    EXPECT_EQ(edit.text(), "Ext 12a");
}

TEST_F(AdminDeviceEdit, ValidCharactersAreDigitsControlsAndCodesAbove125) {
    TDeviceEdit edit;
    // The borders of the rule: 31 is accepted and the blank, 32, is not; "}" is 125 and refused,
    // 126 is accepted.
    for (int code : std::vector<int>{8, 13, 31, '0', '9', 126, 200})
        EXPECT_TRUE(edit.IsValidChar(static_cast<unsigned char>(code))) << code;
    for (int code : std::vector<int>{' ', 'a', '#', '|', '}'})
        EXPECT_FALSE(edit.IsValidChar(static_cast<unsigned char>(code))) << code;
    edit.CharSet = TCharSets::csNumericPlusSpace;
    EXPECT_TRUE(edit.IsValidChar(' '));
    EXPECT_TRUE(edit.IsValidText(""));
    EXPECT_FALSE(edit.IsValidText("1 2#"));
}

TEST_F(AdminDeviceEdit, PrefixAndRemoteNumberChecks) {
    EXPECT_TRUE(ValidateExternalPrefix(" +44 (0)9. "));
    EXPECT_TRUE(ValidateExternalPrefix(""));
    EXPECT_FALSE(ValidateExternalPrefix("9x"));
    // Only "9x" may have put up a box; a text from either passing call would make this comparison
    // fail.
    EXPECT_EQ(shown(), std::vector<std::string>{"External prefix must be numeric."});

    // The second argument is the length of an internal number: with 4, "1234" is taken for a
    // device inside, "12345" is not.
    EXPECT_FALSE(ValidateRemoteNumber("1234", 4));
    EXPECT_EQ(shown(), std::vector<std::string>{"Remote Number cannot be an internal device number."});
    EXPECT_TRUE(ValidateRemoteNumber("12345", 4));
    EXPECT_TRUE(ValidateRemoteNumber(" +4 (1) ", 4));
    EXPECT_TRUE(ValidateRemoteNumber("  ", 4));
    EXPECT_FALSE(ValidateRemoteNumber("12a45", 4));
    EXPECT_EQ(shown(), std::vector<std::string>{"Remote Number must be numeric."});
}

TEST_F(AdminDeviceEdit, AnAutoLoginExtensionBelongsToOneLocalAgent) {
    TQDXStaticDetails graph;
    TQDXAgentDetails* ann = addAgent(graph, "A00000001", "ann", "AGT", false);
    // The prefix decides how RemoteNumber counts: with this one, 2001 is taken as ann's auto login
    // extension, while bob's prefix of 9 leaves his 2002 free for another agent.
    ann->ExternalPrefix = "LOCALNONIPAGENT";
    ann->RemoteNumber = "2001";
    TQDXAgentDetails* bob = addAgent(graph, "A00000002", "bob", "AGT", false);
    bob->ExternalPrefix = "9";
    bob->RemoteNumber = "2002";
    TRegistryFields registry;
    registry.DeviceConfiguration = "Device Numbers";
    // The first argument is the agent being edited, whose own number is no duplicate; with nullptr
    // no agent is exempt.
    EXPECT_TRUE(ValidateAutoLoginExtension(ann, "2001", registry, graph.Agents));
    EXPECT_TRUE(ValidateAutoLoginExtension(nullptr, "2002", registry, graph.Agents));
    EXPECT_FALSE(ValidateAutoLoginExtension(bob, "2001", registry, graph.Agents));
    EXPECT_FALSE(ValidateAutoLoginExtension(nullptr, "", registry, graph.Agents));
    EXPECT_FALSE(ValidateAutoLoginExtension(nullptr, "20a1", registry, graph.Agents));
    EXPECT_EQ(shown(),
              (std::vector<std::string>{
                  "A user with this auto login extension already exists.\n\rPlease enter a different login "
                  "extension.",
                  "You must specify an auto login extension.\n\rPlease enter a login extension.",
                  "The auto login number must not contain non numeric characters.\n\rPlease enter a valid "
                  "number",
              }));
    // The rule of digits only belongs to "Device Numbers"; the same "20a1" passes once devices go
    // by name.
    registry.DeviceConfiguration = "Device Names";
    EXPECT_TRUE(ValidateAutoLoginExtension(nullptr, "20a1", registry, graph.Agents));

    auto group = std::make_unique<TResourceGroup>();
    group->ResourceGroupRef = "R00000001";
    auto device = std::make_unique<TQDXDeviceDetails>();
    device->DeviceName = "5000";
    // The device goes into the group before the group goes into the graph, because the move leaves
    // the local pointer null.
    group->Devices.GatewayDevices.Add(std::move(device));
    graph.ResourceGroups.AddGroup(std::move(group));
    EXPECT_TRUE(IsGatewayDevice(" 5000", graph));
    EXPECT_FALSE(IsGatewayDevice("5001", graph));
}

} // namespace
} // namespace admin
