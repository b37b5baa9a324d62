// The CT gateway editor's controller without its view, on both engines: the general settings,
// the resource groups and their devices, the default group and hunt group head, the DDI tags,
// what a save stores and a reload shows.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "acd_editor_fixture.h"
#include "admin/base/op_log.h"
#include "admin/gateway/ctgateway.h"
#include "admin/queues/acd_editor.h"

namespace admin::testing {
namespace {

// Drives the editor as its form would: a test fills public fields, calls the matching Update
// method to apply them to the graph in memory, and calls OK to store the graph. The database
// outlives the editor, so a second open() in the same test shows what was really stored. Messages
// collect in messages_, and shown() returns them and empties the list, so a comparison covers only
// what came since the last call. Rows and registry-style keys that a load should see have to be
// written before open().
class GatewayEditor : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        insertGatewayDefaults();
    }
    // Assigning editor_ destroys the editor of an earlier call, so a reference or group pointer
    // taken from that one must not be used after a second open(). The last shown() drops anything
    // the load reported, so a test starts with an empty message list.
    TCTGatewayEditor& open() {
        editor_ = std::make_unique<TCTGatewayEditor>(context_);
        EXPECT_TRUE(editor_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        shown();
        return *editor_;
    }
    // A new group of that name, applied.
    TResourceGroup* addGroup(TCTGatewayEditor& e, const std::string& name) {
        // The group exists only in the graph until OK. The returned pointer is the editor's
        // current group, which is the new one after a successful apply. The shown() in the failure
        // text is evaluated only when the check fails, so on success the messages stay for the
        // caller.
        e.NewResourceGroup();
        e.GroupName = name;
        EXPECT_TRUE(e.UpdateResourceGroup()) << ::testing::PrintToString(shown());
        return e.CurrentGroup();
    }
    // The group's devices of the kind become the numbers.
    void setDevices(TCTGatewayEditor& e, TResourceGroup* g, const std::string& kind,
                    const std::vector<std::string>& numbers) {
        // An ASSERT leaves only this helper, not the test that called it, so a failure here is
        // recorded and the test runs on. The numbers go into the page's entry list first and reach
        // the group only with UpdateResourceDevices().
        ASSERT_TRUE(e.SelectDevicePage(g, kind));
        for (const std::string& n : numbers)
            ASSERT_TRUE(e.AddDevice(n)) << ::testing::PrintToString(shown());
        ASSERT_TRUE(e.UpdateResourceDevices());
    }
    // A call filter of a queue on the group (in the graph only).
    static void filterOn(TCTGatewayEditor& e, TResourceGroup* g) {
        // Works on the graph directly, so no editor check runs and no row for QUE009999 is needed
        // in the database. Ownership passes inwards to outwards: the item to the filter, the
        // filter to the queue, the queue to the graph. The item takes the filter's raw address,
        // which stays valid because moving a unique_ptr does not move the object.
        auto q = std::make_unique<TQDXQueueDetails>();
        q->QueueRef = "QUE009999";
        q->QueueType = "CALLQ";
        auto f = std::make_unique<TQDXQueueFilter>();
        auto item = std::make_unique<TQDXQueueFilterItem>(f.get());
        item->ResourceGroupRef = g->ResourceGroupRef;
        f->Items.Add(std::move(item));
        q->Filters->Add(std::move(f));
        e.Graph()->Queues.Add(std::move(q));
    }
    std::unique_ptr<TCTGatewayEditor> editor_;
};

TEST_P(GatewayEditor, AGroupWithADeviceRangeAndADDITagAreStoredOnceEachAndReadBack) {
    TCTGatewayEditor& e = open();
    // rfind with position 0 can only match at the start, so this is a prefix check; the text after
    // it depends on the database in use.
    EXPECT_EQ(e.Caption().rfind("Vel Plexa Gateway Configuration - Database ", 0), 0u);
    TResourceGroup* g = addGroup(e, "Sales");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(e.SelectDevicePage(g, "GWY"));
    // The leading zero is kept as a prefix and not as padding to a fixed width: counting 98, 99,
    // 100, 101 behind a "0" gives 098, 099, 0100, 0101. The upper bound may be given without the
    // zero.
    ASSERT_TRUE(e.AddDeviceRange("098", "101"));
    EXPECT_EQ(e.DeviceEntries, (std::vector<std::string>{"098", "099", "0100", "0101"}));
    ASSERT_TRUE(e.UpdateResourceDevices());
    // Applied again, the list gets new references but no second copy.
    ASSERT_TRUE(e.SelectDevicePage(g, "GWY"));
    ASSERT_TRUE(e.UpdateResourceDevices());
    e.ShowDDITagPage();
    e.NewDDITag();
    e.DDINumber = "0201234567";
    e.DDITag = "Sales line";
    ASSERT_TRUE(e.UpdateDDITag()) << ::testing::PrintToString(shown());
    ASSERT_TRUE(e.OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(shown(), std::vector<std::string>{kRestartMessage});
    // Names sort as text, so 0100 comes before 098 because '1' is less than '9' in the second
    // place. Four rows also prove that the second apply did not store the devices twice.
    EXPECT_EQ(column(1, "SELECT Device_Name FROM Main_Device_Group_List ORDER BY Device_Name"),
              (std::vector<std::string>{"0100", "0101", "098", "099"}));
    EXPECT_EQ(column(1, "SELECT DDI_Tag FROM DDI_Numbers WHERE DDI_Number = '0201234567'"),
              std::vector<std::string>{"Sales line"});

    // From here on e and g belong to a destroyed editor; the checks below use only what the new
    // one loaded.
    TCTGatewayEditor& again = open();
    ASSERT_EQ(again.GroupRows.Count(), 1);
    ASSERT_TRUE(again.SelectDevicePage(again.CurrentGroup(), "GWY"));
    EXPECT_EQ(again.DeviceEntries.size(), 4u);
    again.ShowDDITagPage();
    ASSERT_EQ(again.DDIRows.Count(), 1);
    EXPECT_EQ(again.DDITag, "Sales line");
}

TEST_P(GatewayEditor, TheGeneralSettingsAreCheckedBeforeTheyAreAppliedAndOKWithoutAChangeWritesNothing) {
    // With "Device Names" the editor does not treat devices as pure numbers, which DeviceNumbers()
    // reports. The break hours test writes "Device Numbers" to get the opposite.
    writeKey("Server\\Host PBX Configuration", "Device Configuration", "Device Names");
    TCTGatewayEditor& e = open();
    EXPECT_FALSE(e.DeviceNumbers());
    EXPECT_EQ(e.General.AnswerSeconds, 5);
    // Each case spoils one field and expects one message and the control that gets the focus. The
    // digit cases lean on a maximum of 4: a minimum of 5 is greater, 4 is equal and "00" counts as
    // zero, and each has its own text. Messages are compared in full, including the \n\r order, so
    // a change of wording has to be made here too.
    struct Case {
        std::function<void(TGatewayGeneralFields&)> edit;
        std::string message, focus;
    } cases[] = {
        {[](TGatewayGeneralFields& g) { g.ExternalAccess = "9AB"; },
         "External number cannot contain non numeric value(s).", "ExternalAccessNoEdit"},
        {[](TGatewayGeneralFields& g) { g.MinDigits = "5"; },
         "Minimum Internal Device Number of Digits cannot be greater than\n\rMaximum Internal device number "
         "of "
         "digits size.\n\rPlease enter a valid number.",
         "MinInternalDeviceDigitLengthEdit"},
        {[](TGatewayGeneralFields& g) { g.MinDigits = "4"; },
         "Minimum Intrernal Device Digit length cannot be equal to Maximum Internal Device Digit length.",
         "MinInternalDeviceDigitLengthEdit"},
        {[](TGatewayGeneralFields& g) { g.MinDigits = "00"; },
         "Minimum Internal Device Number of digits must be greater than zero.\n\rPlease enter a valid "
         "number.",
         "MinInternalDeviceDigitLengthEdit"},
        {[](TGatewayGeneralFields& g) { g.WrapSeconds = 0; },
         "Default Wrap Up Time should be 1 second or more.", "WrapUpSecondsUpDown"},
    };
    for (const Case& c : cases) {
        // Showing the page again refills the fields from the applied settings, so a value refused
        // in one case does not spoil the next.
        e.ShowGeneralProperties();
        c.edit(e.General);
        e.GeneralEdited();
        EXPECT_FALSE(e.UpdateGeneral()) << c.message;
        EXPECT_EQ(shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(e.FocusControl, c.focus);
    }
    EXPECT_FALSE(e.Modified());
    // A number above the limit becomes the limit, 75 giving 59, and text that is no number becomes
    // 0 instead of being refused.
    EXPECT_EQ(TCTGatewayEditor::ClampTimeText("75", 59), 59);
    EXPECT_EQ(TCTGatewayEditor::ClampTimeText("x", 59), 0);
    // Nothing applied: OK closes and writes nothing.
    exec("UPDATE Default_Details SET Answer_Delay = 7000");
    ASSERT_TRUE(e.OK());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(column(1, "SELECT Answer_Delay FROM Default_Details"), std::vector<std::string>{"7000"});
}

TEST_P(GatewayEditor, AppliedGeneralSettingsAreStoredAndOKWantsADefaultQueueWhileThereAreQueues) {
    // One ACDQ queue is enough to make a default queue mandatory at OK; it is also the only choice
    // offered.
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type) VALUES ('QUE000001', 'Sales', "
         "'ACDQ')");
    TCTGatewayEditor& e = open();
    ASSERT_EQ(e.DefaultQueueChoices.size(), 1u);
    // Five characters too long: the prefix is cut to 20 without a message, and both the log and
    // the stored row show the cut value.
    e.General.ExternalAccess = std::string(25, '9');
    // The three parts are joined into one delay in milliseconds, so 0 h 0 min 1 s is logged and
    // stored as 1000.
    e.General.AnswerHours = 0, e.General.AnswerMinutes = 0, e.General.AnswerSeconds = 1;
    e.General.TopicURL = " http://topic ";
    // The directory carries the database name, so runs on different databases do not share a log.
    // The old file is removed because the check below compares the whole content, and lines left
    // from an earlier run would break it.
    const std::filesystem::path logDir =
        std::filesystem::temp_directory_path() / ("gateway_general_" + config_.database);
    std::filesystem::create_directories(logDir);
    std::filesystem::remove(logDir / "op.log");
    context_.OpLog = std::make_unique<TOpLogFile>(logDir, "op.log");
    ASSERT_TRUE(e.UpdateGeneral()) << ::testing::PrintToString(shown());
    // The log object is destroyed before the file is read, so that nothing it wrote is still held
    // back. The OK calls further down therefore run without an operation log.
    context_.OpLog.reset();
    {
        std::ifstream log(logDir / "op.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);)
            lines.push_back(line.substr(0, line.find("Date/Time(")));
        EXPECT_EQ(lines,
                  (std::vector<std::string>{
                      "CTGateway General Properties UpDate :  ",
                      "UpdateDataObject() : Answer_Delay=1000, DataAnswerDelay=5000, Wrapup_Time=5000, "
                      "External_Prefix=" +
                          std::string(20, '9') + ", ",
                      "UpdateDataObject() : Min_Int_Device_Digit_Size=3, ",
                      "UpdateDataObject() : Max_Int_Device_Digit_Size=4, ",
                      "UpdateDataObject() : Topic URL Add=http://topic ",
                  }));
    }
    // The general settings are applied by now, but OK still refuses as a whole and moves the focus
    // to the missing choice. Nothing is lost: once the queue is set, the same editor saves.
    EXPECT_FALSE(e.OK());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"You must specify a default destination queue.\n\rIt is set on "
                                       "General > Default Settings."});
    EXPECT_EQ(e.FocusControl, "DefaultQueueComboBox");
    e.DefaultQueue = e.DefaultQueueChoices[0];
    ASSERT_TRUE(e.OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(column(1, "SELECT External_Prefix FROM Default_Details"),
              std::vector<std::string>{std::string(20, '9')});
    EXPECT_EQ(column(1, "SELECT Answer_Delay FROM Default_Details"), std::vector<std::string>{"1000"});
    TCTGatewayEditor& again = open();
    EXPECT_EQ(again.General.TopicURL, "http://topic");
}

TEST_P(GatewayEditor, TheBreakHoursOverflowIsCheckedAtUpdateAndAtOKAndStoredAsItsCode) {
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type) VALUES ('QUE000001', 'Sales', "
         "'ACDQ')");
    // The default queue is filled in so that OK gets past that check and reaches the one for the
    // break hours overflow. Main_Device_Group makes 7100 the hunt group head, which the last case
    // below relies on.
    exec("UPDATE Default_Details SET Default_BHDevice_Type = NULL, Default_BHDevice_Number = NULL, "
         "Main_Device_Group = '7100', Default_Redirection_Type = 'RQUE', Default_Redirection_Dest = "
         "'QUE000001'");
    // Device numbers must be digits in this mode, which is why 70A is refused further down.
    writeKey("Server\\Host PBX Configuration", "Device Configuration", "Device Numbers");
    TCTGatewayEditor& e = open();
    EXPECT_EQ(e.BHDestType, "None");
    // None stored, as in a new database: OK wants one and writes nothing.
    EXPECT_FALSE(e.OK());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Default Break Hours Overflow destination type must be selected."
                                       "\n\rIt is set on General > Default Settings."});
    EXPECT_EQ(e.FocusControl, "DefaultForwardDestTypeCombo");
    struct Case {
        std::string type, dest, message;
    } cases[] = {
        {"Queue", "None", "Default Break Hours Overflow destination must be selected"},
        {"Device", "", "A device must be entered."},
        {"Device", "70A",
         "Overflow destination device number must not contain non numeric characters.\n\rPlease enter a "
         "valid "
         "number"},
        {"Device", "7100",
         "Queue overflow destination cannot be hunt group header.\n\rPlease enter a different device "
         "number."},
    };
    for (const Case& c : cases) {
        // The fields are set directly, so the pending flag, which marks them as edited but not
        // applied, is set by hand as well. A successful update clears it.
        e.BHDestType = c.type, e.BHDest = c.dest, e.BHPending = true;
        EXPECT_FALSE(e.UpdateBreakHoursOverflow()) << c.message;
        EXPECT_EQ(shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(e.FocusControl, "DefaultForwardDestCombo");
    }
    // At OK a device without a number is told as a missing destination.
    e.BHDestType = "Device", e.BHDest = "";
    EXPECT_FALSE(e.OK());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Default Break Hours Overflow destination must be selected\n\rIt "
                                       "is set on General > Default Settings."});
    // Neither the refused updates nor the refused OK calls count as a change.
    EXPECT_FALSE(e.Modified());
    // The page works with the shown words and the queue's name, while the row holds codes: Queue
    // becomes RQUE and Sales becomes QUE000001. The reload at the end checks the way back.
    e.BHDestType = "Queue", e.BHDest = "Sales", e.BHPending = true;
    ASSERT_TRUE(e.UpdateBreakHoursOverflow()) << ::testing::PrintToString(shown());
    EXPECT_FALSE(e.BHPending);
    ASSERT_TRUE(e.OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(column(1, "SELECT Default_BHDevice_Type FROM Default_Details"),
              std::vector<std::string>{"RQUE"});
    EXPECT_EQ(column(1, "SELECT Default_BHDevice_Number FROM Default_Details"),
              std::vector<std::string>{"QUE000001"});
    TCTGatewayEditor& again = open();
    EXPECT_EQ(again.BHDestType, "Queue");
    EXPECT_EQ(again.BHDest, "Sales");
}

TEST_P(GatewayEditor, DeviceNumbersOfOtherGroupsAreRefusedAloneAndSkippedInARangeOnYes) {
    TCTGatewayEditor& e = open();
    TResourceGroup* a = addGroup(e, "Alpha");
    TResourceGroup* b = addGroup(e, "Beta");
    // 3002 is a trunk device of Alpha, while the page opened next is for gateway devices of Beta.
    // The conflict is therefore found across both groups and kinds, and from the graph alone, as
    // nothing has been saved yet.
    setDevices(e, a, "TRK", {"3002"});
    ASSERT_TRUE(e.SelectDevicePage(b, "GWY"));
    // A single number is refused with the reason, no question.
    messages_.answers = {ModalAnswer::No};
    EXPECT_FALSE(e.AddDevice("3002"));
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Device 3002 is already a Host PBX Trunk device in the 'Alpha'"});
    ASSERT_EQ(messages_.answers.size(), 1u);
    // A range asks per such number; Yes skips it and adds the rest.
    messages_.answers = {ModalAnswer::Yes};
    EXPECT_TRUE(e.AddDeviceRange("3001", "3003"));
    EXPECT_EQ(e.DeviceEntries, (std::vector<std::string>{"3001", "3003"}));
    // Kept in a variable because shown() empties the list and the text is needed twice.
    const std::vector<std::string> asked = shown();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(
        asked[0].rfind("Device 3002 is already a Host PBX Trunk device in the 'Alpha'Do you want to continue "
                       "adding this device range?",
                       0),
        0u);
    // No stops the range.
    messages_.answers = {ModalAnswer::No};
    EXPECT_FALSE(e.AddDeviceRange("3002", "3004"));
    EXPECT_EQ(e.DeviceEntries, (std::vector<std::string>{"3001", "3003"}));
    shown();
    // Different formats and reversed bounds.
    EXPECT_FALSE(e.AddDeviceRange("*10", "#12"));
    EXPECT_FALSE(e.AddDeviceRange("20", "10"));
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"From and To device range should be of same format.",
                                        "The from device cannot be greater\n\rthan the to device."}));
    EXPECT_TRUE(e.AddDeviceRange("*10", "*11"));
    EXPECT_EQ(e.DeviceEntries, (std::vector<std::string>{"3001", "3003", "*10", "*11"}));
}

TEST_P(GatewayEditor, KeptLocationDevicesAreStoredOnceAndFilteredGroupsKeepALastDevice) {
    TCTGatewayEditor& e = open();
    TResourceGroup* g = addGroup(e, "Alpha");
    setDevices(e, g, "GWY", {"4001"});
    // 4001 becomes a queue's location: an apply keeps its entry and does not add it again.
    filterOn(e, g);
    // The database had no queues, so item 0 is the one filterOn() has just added.
    e.Graph()->Queues.Items(0)->QueueLocation = "4001";
    ASSERT_TRUE(e.SelectDevicePage(g, "GWY"));
    ASSERT_TRUE(e.UpdateResourceDevices());
    EXPECT_EQ(g->Devices.GatewayDevices.Count(), 1);
    // The call filter needs the last gateway device; a service-queue list is not bound by it.
    ASSERT_TRUE(e.SelectDevicePage(g, "GWY"));
    // The argument holds row indexes, not device numbers. No answer is queued, and the fixture
    // then confirms, so the refusal that follows comes from the call filter and not from the
    // question.
    e.DeleteDevices({0});
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Are you sure you want to delete the selected devices?",
                                        "This resource group has call filters assigned to it.\nDevice "
                                        "cannot be removed."}));
    EXPECT_EQ(e.DeviceEntries, std::vector<std::string>{"4001"});
    // The refused deletion is dropped by hand, so that the next page starts without a change
    // waiting to be applied.
    e.DevicesPending = false;
    setDevices(e, g, "SRVCE", {"4100"});
    ASSERT_TRUE(e.SelectDevicePage(g, "SRVCE"));
    e.DeleteDevices({0});
    EXPECT_TRUE(e.DeviceEntries.empty());
}

TEST_P(GatewayEditor, GroupsAreRenamedDeletedAndTheDefaultMovesToAnotherGroup) {
    exec("INSERT INTO Resource_Groups (Resource_Group_Unique, Resource_Group_Description, "
         "Access_Group_Unique) "
         "VALUES ('RSG000001', 'Alpha', '')");
    exec("INSERT INTO Resource_Groups (Resource_Group_Unique, Resource_Group_Description, "
         "Access_Group_Unique) "
         "VALUES ('RSG000002', 'Beta', '')");
    // Trunk device 5001 serves two checks: it is refused as hunt group head, and it makes the
    // deletion of Alpha ask a second question.
    exec("INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Name, Device_Type, "
         "Resource_Group_Unique, "
         "Access_Group_Unique) VALUES ('DEV000001', '5001', 'TRK', 'RSG000001', '')");
    TCTGatewayEditor& e = open();
    TResourceGroupList& groups = e.Graph()->ResourceGroups;
    ASSERT_EQ(groups.Count(), 2);
    TResourceGroup* alpha = groups.ByKey("RSG000001");
    ASSERT_EQ(groups.DefaultGroup, alpha);
    // Another group's name in other case.
    e.SelectResourceGroup(groups.ByKey("RSG000002"));
    // Names are compared without regard to letter case, so ALPHA collides with Alpha although the
    // selected group is Beta.
    e.GroupName = "ALPHA";
    EXPECT_FALSE(e.UpdateResourceGroup());
    EXPECT_EQ(shown(), std::vector<std::string>{"This resource group already exists."});
    // Leaving the page with a name not applied: Cancel stays, No drops it, Yes applies it.
    e.GroupName = "Gamma";
    e.GroupNameEdited();
    // Each attempt to leave asks once and uses one answer. Cancel keeps the edit pending, so the
    // second attempt needs no new input. No restores Beta and clears the edit, so Gamma has to be
    // entered and marked again before Yes can apply it.
    messages_.answers = {ModalAnswer::Cancel};
    EXPECT_FALSE(e.LeaveResourceGroups());
    EXPECT_TRUE(e.GroupPending);
    messages_.answers = {ModalAnswer::No};
    EXPECT_TRUE(e.LeaveResourceGroups());
    EXPECT_EQ(e.GroupName, "Beta");
    e.GroupName = "Gamma";
    e.GroupNameEdited();
    messages_.answers = {ModalAnswer::Yes};
    EXPECT_TRUE(e.LeaveResourceGroups());
    EXPECT_EQ(groups.ByKey("RSG000002")->Description, "Gamma");
    EXPECT_EQ(shown(), std::vector<std::string>(3, kUpdateGroupQuestion));
    // The hunt group head cannot be a trunk device.
    e.HuntGroupHead = "5001";
    EXPECT_FALSE(e.UpdateHuntGroupHead());
    EXPECT_EQ(shown(), std::vector<std::string>{"Hunt group head number must not be a trunk device."});
    // A group with devices asks twice; No to the second keeps it.
    e.SelectResourceGroup(alpha);
    // The first question is about the group, the second about its devices, and both must be
    // confirmed. The repeated call below has no queued answers, so both are confirmed and the
    // group goes. alpha is not used after that.
    messages_.answers = {ModalAnswer::Yes, ModalAnswer::No};
    EXPECT_FALSE(e.DeleteResourceGroup());
    EXPECT_EQ(shown(), (std::vector<std::string>{kDeleteGroupQuestion, kDeleteGroupDevicesQuestion}));
    ASSERT_TRUE(e.DeleteResourceGroup());
    EXPECT_EQ(groups.Count(), 1);
    // The default the editors give new filter items is the group that is left.
    EXPECT_EQ(groups.DefaultGroup, groups.ByKey("RSG000002"));
    EXPECT_EQ(e.DefaultGroupChoice, groups.DefaultGroup);
    EXPECT_EQ(e.CurrentGroup(), groups.DefaultGroup);
    ASSERT_TRUE(e.OK()) << ::testing::PrintToString(messages_.shown);
    // The group's devices are removed from the database with it, so 5001 leaves no row behind.
    EXPECT_EQ(column(1, "SELECT Device_Name FROM Main_Device_Group_List"), std::vector<std::string>{});
    EXPECT_EQ(column(1, "SELECT Resource_Group_Description FROM Resource_Groups"),
              std::vector<std::string>{"Gamma"});
}

TEST_P(GatewayEditor, TagsAreUniqueByNumberCutTo40AndASearchedRowIsTheOneUpdated) {
    // The references run against the numbers, DDI000001 holding 2000 and DDI000002 holding 1000.
    // Seeing 1000 in row 0 therefore proves an order by number and not by reference.
    exec("INSERT INTO DDI_Numbers (Unique_Ref_No, DDI_Number, DDI_Tag, DDI_Stripped_No) VALUES ('DDI000001', "
         "'2000', 'Second', '2000')");
    exec("INSERT INTO DDI_Numbers (Unique_Ref_No, DDI_Number, DDI_Tag, DDI_Stripped_No) VALUES ('DDI000002', "
         "'1000', 'First', '1000')");
    TCTGatewayEditor& e = open();
    e.ShowDDITagPage();
    ASSERT_EQ(e.DDIRows.Count(), 2);
    EXPECT_EQ(e.DDIRows.CellText(0, 0), "1000");
    e.NewDDITag();
    e.DDINumber = "2000";
    EXPECT_FALSE(e.UpdateDDITag());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"A DDI tag with this number already exists.\n\rPlease enter a "
                                       "different number."});
    // The refused entry is still the new one being edited, so correcting its number is enough and
    // NewDDITag() is not called again. Of the 45 digits 40 are kept.
    e.DDINumber = std::string(45, '7');
    ASSERT_TRUE(e.UpdateDDITag());
    EXPECT_EQ(e.ShownDDI()->DDINumber, std::string(40, '7'));
    // The list stays in the order of the numbers.
    e.NewDDITag();
    e.DDINumber = "1500";
    ASSERT_TRUE(e.UpdateDDITag());
    // Rows count from 0, so 1500 stands between 1000 in row 0 and 2000 in row 2.
    EXPECT_EQ(e.DDIRows.RowOf(e.ShownDDI()), 1);
    // The search shows the row it found, so that Update writes that row.
    ASSERT_EQ(e.SearchDDI("20"), 2);
    EXPECT_EQ(e.DDITag, "Second");
    e.DDITag = "Changed";
    e.DDIFieldsEdited();
    ASSERT_TRUE(e.UpdateDDITag());
    // A CLI number is unique as trimmed; the reference data goes with it.
    e.ShowCLITagPage();
    e.NewCLITag();
    e.CLINumber = "0163296";
    e.CLITag = "Head office";
    e.CLIRefData = "ACC-1";
    ASSERT_TRUE(e.UpdateCLITag()) << ::testing::PrintToString(shown());
    e.NewCLITag();
    e.CLINumber = " 0163296 ";
    EXPECT_FALSE(e.UpdateCLITag());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"A CLI tag with this number already exists.\n\rPlease enter a "
                                       "different number."});
    // The refused duplicate is still in the fields; clearing the flag gives it up, so that OK has
    // no pending tag to deal with.
    e.CLIEdited = false;
    ASSERT_TRUE(e.OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(column(1, "SELECT CLI_Ref_Data FROM CLI_Numbers WHERE CLI_Stripped_No = '0163296'"),
              std::vector<std::string>{"ACC-1"});
    // Both queries sort by number, so the lists can be read side by side: 1000 First, 1500 without
    // a tag, 2000 Changed, and the 40 sevens without a tag.
    EXPECT_EQ(column(1, "SELECT DDI_Tag FROM DDI_Numbers ORDER BY DDI_Number"),
              (std::vector<std::string>{"First", "", "Changed", ""}));
    EXPECT_EQ(column(1, "SELECT DDI_Number FROM DDI_Numbers ORDER BY DDI_Number"),
              (std::vector<std::string>{"1000", "1500", "2000", std::string(40, '7')}));
}

TEST_P(GatewayEditor, APriorityIsSetOnTheQueueAndItsLinkedQueueAndBothAreListedForRewriting) {
    {
        // A database without queues offers no rows and no priorities. The block only ends the
        // reference's scope; this editor itself lives until the next open() replaces it.
        TCTGatewayEditor& e = open();
        e.ShowQueuePriorityPage();
        EXPECT_FALSE(e.PriorityEnabled());
        EXPECT_EQ(e.PriorityRows.Count(), 0);
    }
    // Sales and Sales calls link to each other, while Chat has no link. The pair must change
    // together and Chat must keep its priority of 2.
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Queue_Priority, "
         "Queue_Unique_Link) "
         "VALUES ('QUE000001', 'Sales', 'ACDQ', 1, 'QUE000002')");
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Queue_Priority, "
         "Queue_Unique_Link) "
         "VALUES ('QUE000002', 'Sales calls', 'CALLQ', 1, 'QUE000001')");
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Queue_Priority) VALUES "
         "('QUE000003', "
         "'Chat', 'INTRQ', 2)");
    TCTGatewayEditor& e = open();
    // After a load the context records changed queues by reference, starting from an empty list. A
    // change to a queue that is not entered there would not be marked for rewriting.
    EXPECT_TRUE(context_.ChangedQueuesOnly);
    EXPECT_TRUE(context_.ChangedQueues.empty());
    // The interaction queue is a data default only.
    ASSERT_EQ(e.DefaultQueueChoices.size(), 1u);
    EXPECT_EQ(e.DefaultQueueChoices[0]->QueueName, "Sales");
    ASSERT_EQ(e.DefaultDataQueueChoices.size(), 1u);
    EXPECT_EQ(e.DefaultDataQueueChoices[0]->QueueName, "Chat");
    e.ShowQueuePriorityPage();
    // Three queues give two rows, and one update on row 0 changes both queues of the linked pair.
    ASSERT_EQ(e.PriorityRows.Count(), 2);
    e.PriorityOn = true;
    e.SelectPriorityRow(0);
    e.Priority = "4";
    ASSERT_TRUE(e.UpdateQueuePriority());
    EXPECT_EQ(context_.ChangedQueues, (std::vector<std::string>{"QUE000001", "QUE000002"}));
    // The default queue's linked queue gets the default-destination filter.
    e.DefaultQueue = e.DefaultQueueChoices[0];
    ASSERT_TRUE(e.UpdateDefaultQueues());
    ASSERT_TRUE(e.OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(column(1, "SELECT Queue_Priority FROM Queue_Details ORDER BY Queue_Unique_Ref"),
              (std::vector<std::string>{"4", "4", "2"}));
    EXPECT_EQ(column(1, "SELECT Default_Redirection_Dest FROM Default_Details"),
              std::vector<std::string>{"QUE000001"});
    // The filter goes to QUE000002, the linked call queue, although QUE000001 is the queue that
    // was chosen and stored as the destination.
    EXPECT_EQ(column(1, "SELECT f.Queue_Unique_Ref FROM Queue_Filters f WHERE f.Filter_Type = 'NOQM'"),
              std::vector<std::string>{"QUE000002"});
    EXPECT_EQ(column(1, "SELECT Queue_Priority_Ind FROM Default_Details").size(), 1u);
}

TEST_P(GatewayEditor, HostNamesAreCutRecallTimersCannotBeZeroParkLocationsAreCheckedAndKeywordsMayRepeat) {
    writeKey("Configuration\\Defaults", "Service Queue Devices", "YES");
    writeKey("Configuration\\Defaults", "Call Park Devices", "YES");
    writeKey("Configuration\\Defaults", "Validate Pre Queue Location", "YES");
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Hold_Recall_Timer, "
         "Transfer_Recall_Timer, Campon_Recall_Timer, Park_Recall_Timer) VALUES ('QUE000005', 'Service', "
         "'SRVQ', "
         "60000, 60000, 60000, 60000)");
    // The recall timers on the page are those of this default service queue, so the update further
    // down is looked for in its row.
    exec("UPDATE Default_Details SET Default_Service_Unique = 'QUE000005'");
    exec("INSERT INTO Resource_Groups (Resource_Group_Unique, Resource_Group_Description, "
         "Access_Group_Unique) "
         "VALUES ('RSG000001', 'Alpha', '')");
    exec("INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Name, Device_Type, "
         "Resource_Group_Unique, "
         "Access_Group_Unique) VALUES ('DEV000001', '6001', 'GWY', 'RSG000001', '')");
    TCTGatewayEditor& e = open();
    // The first index is the timer, the second the unit, with minutes at 1 and seconds at 2. The
    // stored 60000 milliseconds are split into 1 minute and 0 seconds.
    EXPECT_EQ(e.RecallTimers[0][1], 1);
    // This entry is stored as WebChat_Server_Name and cut from 60 to 50 characters without a
    // message.
    e.HostServers[2] = std::string(60, 'h');
    e.UpdateHostServers();
    // A zero row is refused with its own message.
    e.RecallTimers[2][0] = e.RecallTimers[2][1] = e.RecallTimers[2][2] = 0;
    EXPECT_FALSE(e.UpdateRecallTimers());
    EXPECT_EQ(shown(), std::vector<std::string>{"Campon Recall timer cannot be zero."});
    e.RecallTimers[2][2] = 30;
    ASSERT_TRUE(e.UpdateRecallTimers());
    // A gateway device cannot be a local park location.
    e.ParkLocation[0] = "6001";
    EXPECT_FALSE(e.UpdateCallParkLocation(0));
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Device 6001 is already a Host PBX Gateway device in the 'Alpha'"});
    e.ParkLocation[0] = "7000";
    // Only location 0 is applied, but it is compared with what stands in the other field, applied
    // or not.
    e.ParkLocation[1] = "7000";
    EXPECT_FALSE(e.UpdateCallParkLocation(0));
    EXPECT_EQ(shown(), std::vector<std::string>{"Call Park Locations (Remote and Local) cannot be same."});
    e.ParkLocation[1].clear();
    ASSERT_TRUE(e.UpdateCallParkLocation(0)) << ::testing::PrintToString(shown());
    // Applying the location also enters it in the resource groups as a pre-queue device, in the
    // graph at once and not first at the save.
    EXPECT_TRUE(e.Graph()->ResourceGroups.IsPreQueueDevice("7000"));
    // Two equal keywords are both kept.
    e.ShowNotesKeywordPage();
    for (const char* description : {"first", "second"}) {
        e.NewNotesKeyword();
        e.Keyword = "urgent";
        e.KeywordDescription = description;
        ASSERT_TRUE(e.UpdateNotesKeyword());
    }
    e.NewNotesKeyword();
    EXPECT_FALSE(e.UpdateNotesKeyword());
    EXPECT_EQ(shown(), std::vector<std::string>{"Keyword cannot be empty."});
    e.KeywordEdited = false;
    ASSERT_TRUE(e.OK()) << ::testing::PrintToString(messages_.shown);
    EXPECT_EQ(column(1, "SELECT WebChat_Server_Name FROM Default_Details"),
              std::vector<std::string>{std::string(50, 'h')});
    EXPECT_EQ(column(1, "SELECT Campon_Recall_Timer FROM Queue_Details WHERE Queue_Unique_Ref = 'QUE000005'"),
              std::vector<std::string>{"30000"});
    EXPECT_EQ(column(1, "SELECT Notes_Description FROM Notes_Keyword WHERE Notes_Keyword = 'urgent' ORDER BY "
                        "Notes_Description"),
              (std::vector<std::string>{"first", "second"}));
    TCTGatewayEditor& again = open();
    EXPECT_EQ(again.ParkLocation[0], "7000");
}

TEST_P(GatewayEditor, ACancelledLoadRefusesSilentlyAndLeavesNoFlagForTheNextLoad) {
    TCTGatewayEditor& e = open();
    TResourceGroup* g = addGroup(e, "Alpha");
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(e.OK());
    shown();
    // The cancel is confirmed while the contact items load.
    auto cancelling = std::make_unique<TCTGatewayEditor>(context_);
    int starts = 0;
    cancelling->RunLoadInfo = [&](TGatewayLoadInfo& info) {
        // Runs whenever the load reports progress. The label picks a point in the middle of the
        // load, and the Aborted() check keeps a later report from cancelling and asking a second
        // time. The question is confirmed because no answer is queued.
        info.OnChanged = [&info] {
            if (info.Label == "Loading Contact Items..." && !info.Aborted())
                info.CancelLoading();
        };
        // Start() is tried twice on the same load, and the count of 1 checks that only one of the
        // two attempts begins.
        starts += info.Start() ? 1 : 0;
        starts += info.Start() ? 1 : 0;
    };
    EXPECT_FALSE(cancelling->FormInitialise());
    EXPECT_EQ(starts, 1);
    // The question is the only message: FormInitialise() returns false without reporting an error,
    // since the user asked for the stop.
    EXPECT_EQ(shown(), std::vector<std::string>{kGatewayLoadCancelQuestion});
    // The context is shared with the next editor, so progress left in it would point to a load
    // that is over.
    EXPECT_EQ(context_.LoadProgress, nullptr);
    // The next editor loads whole.
    TCTGatewayEditor& again = open();
    EXPECT_EQ(again.GroupRows.Count(), 1);
    // Any letter case of the kind loads; another kind loads nothing.
    TQDXStaticDetails graph;
    int32_t status = 0;
    TGatewayLoadInfo info(context_);
    info.SetLoadDetails(&graph, &status, "CtGateway", again.Master());
    EXPECT_TRUE(info.Start());
    EXPECT_TRUE(info.Completed());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(graph.ResourceGroups.Count(), 1);
    info.SetLoadDetails(&graph, &status, "OTHER", again.Master());
    EXPECT_FALSE(info.Start());
}

TEST_P(GatewayEditor, AFailedSaveKeepsTheEditorOpenWithItsChangesAndWritesNothing) {
    TCTGatewayEditor& e = open();
    ASSERT_NE(addGroup(e, "Alpha"), nullptr);
    e.ShowDDITagPage();
    e.NewDDITag();
    e.DDINumber = "5000";
    ASSERT_TRUE(e.UpdateDDITag());
    // The failure is set on the tag table, while the group belongs to another one. Resource_Groups
    // being empty at the end proves that the save stores all or nothing.
    failChanges("DDI_Numbers");
    EXPECT_FALSE(e.OK());
    const std::vector<std::string> told = shown();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0], kRestartMessage);
    // The changes remain in the graph and still count as unsaved, so the user can try OK again
    // without entering them anew.
    EXPECT_TRUE(e.Modified());
    EXPECT_EQ(e.GroupRows.Count(), 1);
    EXPECT_EQ(column(1, "SELECT Resource_Group_Description FROM Resource_Groups"),
              std::vector<std::string>{});
}

// Runs every test above once per engine, with engineName supplying the part of the test name that
// tells them apart.
INSTANTIATE_TEST_SUITE_P(Engines, GatewayEditor, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
