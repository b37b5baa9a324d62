/*
 * Checks how the console's settings pass between the settings object and the registry, in both
 * directions. A test seeds raw values with put and putDword, GP_ReadRegistry fills the settings
 * object and the shared column lists, and GP_WriteRegistry saves them, after which text, dword and
 * valueCount look at what is stored. The column lists must exist before a read, because stored
 * column names are resolved against them. A write has to follow a read, otherwise it saves
 * nothing. restart() builds a new settings object and new columns over the same registry, so what
 * is found afterwards came from storage.
 */
#include "console/model/settings.h"

#include <sys/stat.h>

#include "test_support.h"

namespace console::testing {
namespace {

const std::string kRoot = kRegistryRoot;

// Gives the columns' fixed names, not their labels: a column relabelled "Surname" is still listed
// as "Last Name".
std::vector<std::string> namesOf(const TDisplayColumnList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        names.push_back(list.Items(i)->Name);
    return names;
}

class SettingsTest : public ConsoleModelTest {
protected:
    void SetUp() override {
        ConsoleModelTest::SetUp();
        makeColumnLists(context);
        // These sizes feed the defaults. With a contact panel 420 wide, five internal columns get
        // (420 - 20) / 5 = 80 each and three external ones 400 / 3 = 133. The height of 200 and
        // the width of 350 become the size of the queued calls list.
        window.panels[WindowPanel::ContactBasePanel] = {420, 310};
        window.panels[WindowPanel::CallListPanel] = {0, 200};
        window.panels[WindowPanel::LeftBasePanel] = {350, 0};
        window.width = 1280;
        window.height = 900;
    }
    TRegistryObject& settings() { return *context.G_Operator_Registry; }
    void put(const std::string& key, const std::string& name, const std::string& text) {
        // Creates the key if it is missing. A failed ASSERT leaves this helper but not the test
        // that called it, so the test goes on without the value.
        ASSERT_TRUE(registry->openKey(kRoot + key, true));
        registry->writeString(name, text);
        registry->closeKey();
    }
    void putDword(const std::string& key, const std::string& name, uint32_t value) {
        ASSERT_TRUE(registry->openKey(kRoot + key, true));
        registry->writeDword(name, value);
        registry->closeKey();
    }
    std::optional<std::string> text(const std::string& key, const std::string& name) {
        // Opens without creating, so that looking does not change the registry. A missing key and
        // a missing value both come back as nullopt, and the key is closed again before the result
        // is returned.
        if (!registry->openKey(kRoot + key, false))
            return std::nullopt;
        auto v = registry->readString(name);
        registry->closeKey();
        return v;
    }
    std::optional<uint32_t> dword(const std::string& key, const std::string& name) {
        if (!registry->openKey(kRoot + key, false))
            return std::nullopt;
        auto v = registry->readDword(name);
        registry->closeKey();
        return v;
    }
    size_t valueCount(const std::string& key) {
        // Gives 0 for a missing key as well as for an empty one; where the difference matters, a
        // test asks keyExists too.
        if (!registry->openKey(kRoot + key, false))
            return 0;
        const size_t n = registry->valueNames().size();
        registry->closeKey();
        return n;
    }
    // A second start: a new settings object reading the registry.
    void restart() {
        // The settings point at columns in the shared lists, so the old object goes before those
        // lists are rebuilt. The columns have to be new as well, since they carry labels and
        // widths that would otherwise survive the restart. The read comes last because it needs
        // both.
        context.G_Operator_Registry = std::make_unique<TRegistryObject>(*registry);
        makeColumnLists(context);
        GP_ReadRegistry(*registry);
    }
};

TEST_F(SettingsTest, EmptyRegistryGetsEveryValueWithItsDefault) {
    // The default for the last active contact window is the window's translated text, so the value
    // saved below is "Lampe" and not the English caption.
    window.texts["Busy Lamp"] = "Lampe";
    GP_ReadRegistry(*registry);
    GP_WriteRegistry(*registry);

    const TRegistryObject& s = settings();
    EXPECT_TRUE(s.ServerBasedCallControl);
    EXPECT_EQ(s.IPRetryFailCount, 3);
    EXPECT_EQ(s.ServerRequestsTimeOutMS, 15000);
    EXPECT_EQ(s.DialDelay, 2000);
    EXPECT_EQ(s.LastConnectedServer, "");
    EXPECT_EQ(s.WaveLocation, root.string());
    EXPECT_EQ(s.GeneralLogLocation, root.string() + "\\");
    EXPECT_FALSE(s.LoggingOn);
    EXPECT_EQ(s.QueuedCallsHeight, 200);
    EXPECT_EQ(s.QueuedCallsWidth, 350);
    EXPECT_EQ(s.StartHeight, 900);
    EXPECT_EQ(s.LastActiveContactWindow, "Lampe");

    // Every saved value of the tables, nothing more.
    EXPECT_EQ(valueCount("Defaults"), 5u);
    EXPECT_EQ(valueCount("Zarazeri\\Defaults"), 47u);
    EXPECT_EQ(valueCount("Zarazeri\\Logging"), 6u);
    EXPECT_EQ(valueCount("Zarazeri\\Preferences"), 64u + 16u + 21u);
    EXPECT_EQ(valueCount("Zarazeri\\Version"), 1u);
    // These two values are not created by a write when they are missing.
    EXPECT_FALSE(text("Defaults", "CT Driver Name"));
    EXPECT_FALSE(dword("Zarazeri\\Defaults", "Ring Delay"));

    struct Text {
        const char* key;
        const char* name;
        const char* value;
    };
    for (const Text& t : std::initializer_list<Text>{
             {"Defaults", "Server Name", ""},
             {"Defaults", "Last Connected Server", ""},
             {"Zarazeri\\Defaults", "Default Language", "English"},
             {"Zarazeri\\Defaults", "Search Type", "Default Search"},
             {"Zarazeri\\Defaults", "Remove Search Characters", "'-"},
             {"Zarazeri\\Defaults", "Server Based Call Control", "Yes"},
             {"Zarazeri\\Defaults", "Auto Dial", "No"},
             {"Zarazeri\\Defaults", "Contact Number Type", "Numeric"},
             {"Zarazeri\\Logging", "General Log File", "DSKlog.txt"},
             {"Zarazeri\\Logging", "Logging On", "No"},
             {"Zarazeri\\Preferences", "Popup On Queued Calls", "Yes"},
             {"Zarazeri\\Preferences", "No Of Internal Search Fields", "6"},
             {"Zarazeri\\Preferences", "ColorP", "0"},
             {"Zarazeri\\Preferences", "Busy Lamp Default Sort", "Last Name"},
             {"Zarazeri\\Preferences", "Busy Lamp Sort 3", "Number"},
             {"Zarazeri\\Preferences", "Internal Sort 3", "Department"},
             {"Zarazeri\\Preferences", "Internal Sort 6", "Number"},
             {"Zarazeri\\Preferences", "External Sort 6", "Keyword"},
             {"Zarazeri\\Preferences", "Last Active Contact Window", "Lampe"},
             {"Zarazeri\\Preferences\\Busy Lamp Display", "Display Column1", "Number"},
             {"Zarazeri\\Preferences\\Busy Lamp Display", "Display Column3", "First Name"},
             {"Zarazeri\\Preferences\\Internal Display", "Display Column5", "Job Title"},
             {"Zarazeri\\Preferences\\Internal Display", "Column Size5", "80"},
             {"Zarazeri\\Preferences\\External Display", "Column Size1", "133"},
             {"Zarazeri\\Preferences\\Alternate Numbers Display", "Display Column1", "Type"},
             {"Zarazeri\\Preferences\\Alternate Numbers Display", "Column Size1", "72"},
             {"Zarazeri\\Preferences\\Alternate Numbers Display\\Alternate Numbers Order", "Display Order8",
              "Alternate"},
             {"Zarazeri\\Preferences\\Display Names", "Display Name5", "Last Name->Last Name"},
             {"Zarazeri\\Preferences\\Display Names\\Display No Names", "Display Name1",
              "Main Extension->Main Extension"},
             {"Zarazeri\\Preferences\\Secondary Sort", "Last Name", "Company"},
             {"Zarazeri\\Version", "Platform", ""},
         })
        EXPECT_EQ(text(t.key, t.name), std::optional<std::string>(t.value)) << t.key << "\\" << t.name;
    struct Number {
        const char* key;
        const char* name;
        uint32_t value;
    };
    // The numbers are stored unsigned, so a column width of -1 is found as 0xFFFFFFFF.
    for (const Number& n : std::initializer_list<Number>{
             {"Defaults", "Server Port No.", 0},
             {"Zarazeri\\Defaults", "Dial Delay", 2000},
             {"Zarazeri\\Defaults", "Tapi Connect Delay", 60000},
             {"Zarazeri\\Defaults", "No Of Records Per Config Request", 1000},
             {"Zarazeri\\Defaults", "Voicemail Prefix Length", 1},
             {"Zarazeri\\Logging", "Maximum Log Lines", 30000},
             {"Zarazeri\\Preferences", "Queued Calls Height", 200},
             {"Zarazeri\\Preferences", "Start Width", 1280},
             {"Zarazeri\\Preferences", "Speed Dial Phone Number Column Width", 125},
             {"Zarazeri\\Preferences", "Internal Extensions Column Width", 0xFFFFFFFFu},
         })
        EXPECT_EQ(dword(n.key, n.name), std::optional<uint32_t>(n.value)) << n.key << "\\" << n.name;

    EXPECT_EQ(namesOf(s.BusyLampColumns), (std::vector<std::string>{"Number", "Last Name", "First Name"}));
    EXPECT_EQ(namesOf(s.InternalColumns),
              (std::vector<std::string>{"Number", "Last Name", "First Name", "Department", "Job Title"}));
    EXPECT_EQ(namesOf(s.ExternalColumns), (std::vector<std::string>{"Last Name", "First Name", "Number"}));
    EXPECT_EQ(namesOf(s.AlternateNumbersColumns),
              (std::vector<std::string>{"Type", "Last Name", "First Name", "Department", "Number"}));
    EXPECT_EQ(namesOf(s.AlternateNumbersOrder),
              (std::vector<std::string>{"Business 1", "Business 2", "Home", "Mobile", "Fax", "Pager",
                                        "Assistant", "Alternate"}));
    EXPECT_EQ(s.InternalColumns.Items(0)->Widths[cwInternal], 80);
    // Index 0 of the sorts is the default sort, and the numbered sorts follow from 1, so index 6
    // is "Internal Sort 6".
    EXPECT_EQ(s.InternalSorts[6]->Name, "Number");
    EXPECT_EQ(s.BusyLampSorts[0]->Name, "Last Name");
}

TEST_F(SettingsTest, FlagsAreTrueOnlyForYesInAnyCase) {
    struct Case {
        const char* text;
        bool value;
    };
    // The function itself does not trim: "Yes " with a blank at the end is false. Text that may
    // carry blanks has to be trimmed by whoever reads it.
    for (const Case& c : std::initializer_list<Case>{{"YES", true},
                                                     {"yes", true},
                                                     {"Yes", true},
                                                     {"yEs", true},
                                                     {"True", false},
                                                     {"1", false},
                                                     {"Y", false},
                                                     {"", false},
                                                     {"No", false},
                                                     {"Yes ", false}})
        EXPECT_EQ(GP_GetBoolFromStr(c.text), c.value) << c.text;
    EXPECT_EQ(GP_GetStrFromBool(true), "Yes");
    EXPECT_EQ(GP_GetStringValue(false), "No");

    // Listed flags are trimmed before use; the others are taken as stored.
    put("Zarazeri\\Logging", "Logging On", " yes ");
    put("Zarazeri\\Defaults", "Auto Dial", " yes");
    // This flag's default is true, so a false result shows that "True" was read and taken as not
    // being yes, rather than skipped as missing.
    put("Zarazeri\\Defaults", "Server Based Call Control", "True");
    put("Zarazeri\\Defaults", "Music On Hold", "YES");
    GP_ReadRegistry(*registry);
    EXPECT_TRUE(settings().LoggingOn);
    EXPECT_FALSE(settings().AutoDial);
    EXPECT_FALSE(settings().ServerBasedCallControl);
    EXPECT_TRUE(settings().MusicOnHold);
    GP_WriteRegistry(*registry);
    // A write stores what the read understood, so " yes " becomes "Yes" and "True" becomes "No".
    EXPECT_EQ(text("Zarazeri\\Logging", "Logging On"), "Yes");
    EXPECT_EQ(text("Zarazeri\\Defaults", "Server Based Call Control"), "No");
}

TEST_F(SettingsTest, ValueOfTheWrongTypeFallsBackAndIsNotOverwritten) {
    put("Zarazeri\\Defaults", "Dial Delay", "fast");
    // A flag is stored as text. Taken as a number this 0 could pass for false, so the flag staying
    // at its default of true shows that the value was not used.
    putDword("Zarazeri\\Defaults", "Server Based Call Control", 0);
    putDword("Zarazeri\\Defaults", "IP Retry Fail Count", 7);
    putDword("Zarazeri\\Defaults", "Search Type", 5);
    putDword("Zarazeri\\Preferences", "Busy Lamp Sort 2", 9);
    GP_ReadRegistry(*registry);
    const TRegistryObject& s = settings();
    EXPECT_EQ(s.DialDelay, 2000);
    EXPECT_TRUE(s.ServerBasedCallControl);
    EXPECT_EQ(s.IPRetryFailCount, 7); // values after an unreadable one are still read
    EXPECT_EQ(s.ServerRequestsTimeOutMS, 15000);
    EXPECT_EQ(s.SearchType, "Default Search");
    EXPECT_EQ(s.BusyLampSorts[2]->Name, "First Name");
    // The state of each value is kept from the read. Unreadable is apart from Missing because the
    // write treats them differently: a missing value gets its default, an unreadable one stays as
    // it was found. Key and name are looked up without regard to case.
    EXPECT_EQ(s.ValueReadState("Zarazeri\\Defaults", "Dial Delay"), TRegistryObject::ReadState::Unreadable);
    EXPECT_EQ(s.ValueReadState("zarazeri\\defaults", "ip retry fail count"),
              TRegistryObject::ReadState::Read);
    EXPECT_EQ(s.ValueReadState("Zarazeri\\Defaults", "Auto Dial"), TRegistryObject::ReadState::Missing);

    GP_WriteRegistry(*registry);
    // Dial Delay still has the default it fell back to, so "fast" stays in the registry; Auto Dial
    // was missing and is now written.
    EXPECT_EQ(text("Zarazeri\\Defaults", "Dial Delay"), "fast");
    EXPECT_EQ(dword("Zarazeri\\Defaults", "Server Based Call Control"), 0u);
    EXPECT_EQ(dword("Zarazeri\\Defaults", "Search Type"), 5u);
    EXPECT_EQ(dword("Zarazeri\\Preferences", "Busy Lamp Sort 2"), 9u);
    EXPECT_EQ(text("Zarazeri\\Defaults", "Auto Dial"), "No");

    // A value the operator changed since is written.
    settings().DialDelay = 3000;
    GP_WriteRegistry(*registry);
    // Once the setting differs from its fallback, it is saved with its proper type and replaces
    // the text.
    EXPECT_EQ(dword("Zarazeri\\Defaults", "Dial Delay"), 3000u);
}

TEST_F(SettingsTest, UnchangedSettingsLeaveTheFileAlone) {
    settings().QueueCallColours.AddColour("Q1", 5);
    GP_ReadRegistry(*registry);
    // Added after the read, so the registry first learns of Q2 from the write. The last line of
    // the test finds its 6 there after a restart that does not add it again.
    settings().QueueCallColours.AddColour("Q2", 6);
    GP_WriteRegistry(*registry);
    struct stat before {};
    ASSERT_EQ(::stat(registry->file().c_str(), &before), 0);

    restart();
    GP_WriteRegistry(*registry);
    struct stat after {};
    ASSERT_EQ(::stat(registry->file().c_str(), &after), 0);
    // A replaced file would have a new inode. The restarted object has read back the values just
    // saved, so its write finds no difference and must not touch the file.
    EXPECT_EQ(after.st_ino, before.st_ino); // every write replaces the file

    settings().Platform = "Samsung";
    // An emptied list counts as a change: its stored columns have to go, not stay behind from the
    // earlier write.
    settings().InternalColumns.ClearColumns();
    GP_WriteRegistry(*registry);
    EXPECT_EQ(text("Zarazeri\\Version", "Platform"), "Samsung");
    EXPECT_EQ(valueCount("Zarazeri\\Preferences\\Internal Display"), 0u);
    EXPECT_EQ(dword("Zarazeri\\Preferences\\Queue Call Colours\\Q2", "Indicator Colour"), 6u);
}

TEST_F(SettingsTest, WriteWithoutReadWritesNothing) {
    // An object that was never read holds its starting values, and saving those would overwrite
    // what is stored. So even a changed server name is not written.
    settings().ServerName = "cds1";
    GP_WriteRegistry(*registry);
    EXPECT_EQ(valueCount("Defaults"), 0u);
    context.G_Operator_Registry.reset();
    GP_ReadRegistry(*registry); // no settings object: nothing happens
    GP_WriteRegistry(*registry);
}

TEST_F(SettingsTest, TextsAreTrimmedWhereListedAndTheLastServerIsFilledIn) {
    // Server Name and User Ext are trimmed, tabs included. The wave file is not, and keeps its
    // blanks.
    put("Defaults", "Server Name", "  cds1 ");
    put("Defaults", "Server Name 2", "cds2");
    put("Zarazeri\\Defaults", "Queued Wave File", " ring.wav ");
    put("Zarazeri\\Preferences", "User Ext", " 2001\t");
    GP_ReadRegistry(*registry);
    EXPECT_EQ(settings().ServerName, "cds1");
    // With no last server stored, the first server's name is used, or the second one's if the
    // first is blank. A stored last server wins over both.
    EXPECT_EQ(settings().LastConnectedServer, "cds1");
    EXPECT_EQ(settings().QueuedWaveFile, " ring.wav ");
    EXPECT_EQ(settings().UserExt, "2001");

    put("Defaults", "Server Name", "");
    // Nothing has been written so far, so Last Connected Server is still missing and is worked out
    // anew.
    restart();
    EXPECT_EQ(settings().LastConnectedServer, "cds2");
    put("Defaults", "Last Connected Server", "cds9");
    restart();
    EXPECT_EQ(settings().LastConnectedServer, "cds9");
}

TEST_F(SettingsTest, ExternalAccessNumberSurvivesWithTheDigitOff) {
    put("Zarazeri\\Defaults", "Use External Access Digit", "No");
    put("Zarazeri\\Preferences", "External Access No", "90");
    GP_ReadRegistry(*registry);
    // With the digit off the number is withheld, yet its length is given as 1, as is that of the
    // empty suffix. With the digit on, "90" has length 2.
    EXPECT_EQ(settings().GetExternalAccessNo(), "");
    EXPECT_EQ(settings().GetExternalAccessLength(), 1);
    EXPECT_EQ(settings().GetExternalSuffixLength(), 1);
    GP_WriteRegistry(*registry);
    // The write saves the stored field and not what the getter returns, otherwise switching the
    // digit off would lose the "90".
    EXPECT_EQ(text("Zarazeri\\Preferences", "External Access No"), "90");

    settings().UseExternalAccessDigit = true;
    settings().ExternalSuffix = "#";
    EXPECT_EQ(settings().GetExternalAccessNo(), "90");
    EXPECT_EQ(settings().GetExternalAccessLength(), 2);
    EXPECT_EQ(settings().GetExternalSuffixLength(), 1);
}

TEST_F(SettingsTest, LogLocationEndsWithABackslash) {
    struct Case {
        const char* given;
        const char* stored;
    };
    for (const Case& c : std::initializer_list<Case>{{"", "\\"},
                                                     {"C:\\Logs", "C:\\Logs\\"},
                                                     {"C:\\Logs\\", "C:\\Logs\\"},
                                                     {"/var/log/x", "/var/log/x\\"}}) {
        // Reset for each case, so that the result cannot come from the case before. Empty text
        // becomes a lone backslash, a path that ends with one does not get a second, and a path
        // with forward slashes gets a backslash too.
        settings().GeneralLogLocation = "other";
        settings().SetLogLocation(c.given);
        EXPECT_EQ(settings().GeneralLogLocation, c.stored) << c.given;
    }
    put("Zarazeri\\Logging", "General Log Location", " Log\\Console ");
    GP_ReadRegistry(*registry);
    // The read trims first and adds the backslash afterwards; the other way round it would follow
    // the trailing blank.
    EXPECT_EQ(settings().GeneralLogLocation, "Log\\Console\\");
}

TEST_F(SettingsTest, ColumnListsResolveNamesAndFallBackToTheirDefaults) {
    const std::string prefs = "Zarazeri\\Preferences\\";
    // An entry is a column's name, an arrow and its label, with blanks around either part dropped.
    // Without an arrow the label equals the name, as for Job Title, and an unknown name such as
    // Nobody is passed over.
    put(prefs + "Display Names", "Display Name1", " Last Name -> Surname ");
    put(prefs + "Display Names", "Display Name2", "Job Title");
    put(prefs + "Display Names", "Display Name3", "Nobody->Whatever");
    // A column can be stored by its label, so the labels have to be known before the lists are
    // resolved. "Surname" finds Last Name, " email " finds Email after trimming and without regard
    // to case, and "Nonexistent" is skipped.
    put(prefs + "Busy Lamp Display", "Display Column1", "Surname");
    put(prefs + "Busy Lamp Display", "Display Column2", "Nonexistent");
    put(prefs + "Busy Lamp Display", "Display Column3", " email ");
    put(prefs + "Internal Display", "Display Column1", "Department");
    // A size that is not a number gives width 0. A size belongs to the column with the same
    // ending, even when that is a letter: SizeA gives Company its 120.
    put(prefs + "Internal Display", "Column Size1", "wide");
    put(prefs + "Internal Display", "Display ColumnA", "Company");
    put(prefs + "Internal Display", "Column SizeA", " 120 ");
    put(prefs + "Internal Display", "Display Column2", "Unknown");
    // The one stored column is unknown, which leaves the list empty, so the external list falls
    // back to its full defaults. A list with at least one known entry, like Home and Fax below, is
    // kept as short as it is.
    put(prefs + "External Display", "Display Column1", "Nope");
    put(prefs + "Alternate Numbers Display\\Alternate Numbers Order", "Display Order1", "Home");
    put(prefs + "Alternate Numbers Display\\Alternate Numbers Order", "Display Order2", "Fax");
    put("Zarazeri\\Preferences", "Busy Lamp Default Sort", "Surname");
    put("Zarazeri\\Preferences", "Busy Lamp Sort 1", "Bogus");
    GP_ReadRegistry(*registry);

    const TRegistryObject& s = settings();
    EXPECT_EQ(context.G_DisplayNamesList->FindByName("Last Name")->DisplayName, "Surname");
    // A column's own width starts as a twelfth of the panel less 20, here 400 / 12 = 33 in whole
    // numbers.
    EXPECT_EQ(context.G_DisplayNamesList->FindByName("Last Name")->Widths[cwInternal], (420 - 20) / 12);
    EXPECT_EQ(namesOf(s.BusyLampColumns), (std::vector<std::string>{"Last Name", "Email"}));
    EXPECT_EQ(namesOf(s.InternalColumns), (std::vector<std::string>{"Department", "Company"}));
    EXPECT_EQ(s.InternalColumns.Items(0)->Widths[cwInternal], 0);
    EXPECT_EQ(s.InternalColumns.Items(1)->Widths[cwInternal], 120);
    EXPECT_EQ(namesOf(s.ExternalColumns), (std::vector<std::string>{"Last Name", "First Name", "Number"}));
    EXPECT_EQ(namesOf(s.AlternateNumbersOrder), (std::vector<std::string>{"Home", "Fax"}));
    EXPECT_EQ(s.BusyLampSorts[0]->Name, "Last Name");
    EXPECT_EQ(s.BusyLampSorts[1]->Name, "Last Name");

    GP_WriteRegistry(*registry);
    // A write numbers entries from 1 in the order of the lists, whatever they were called before:
    // Last Name was read as entry 1 and is saved as entry 5, and Company's SizeA becomes Size2.
    EXPECT_EQ(text(prefs + "Display Names", "Display Name5"), "Last Name->Surname");
    EXPECT_EQ(text(prefs + "Display Names", "Display Name8"), "Job Title->Job Title");
    EXPECT_EQ(text(prefs + "Busy Lamp Display", "Display Column1"), "Surname");
    // The two columns that resolved remain; the unknown entry is gone from storage.
    EXPECT_EQ(valueCount(prefs + "Busy Lamp Display"), 2u);
    EXPECT_EQ(text(prefs + "Internal Display", "Column Size2"), "120");
    EXPECT_EQ(text("Zarazeri\\Preferences", "Busy Lamp Default Sort"), "Surname");

    // An emptied list leaves its key empty; the next start gives the defaults again.
    settings().InternalColumns.ClearColumns();
    GP_WriteRegistry(*registry);
    // Asked separately because valueCount gives 0 for a missing key too.
    EXPECT_TRUE(registry->keyExists(kRoot + prefs + "Internal Display"));
    EXPECT_EQ(valueCount(prefs + "Internal Display"), 0u);
    restart();
    EXPECT_EQ(namesOf(settings().InternalColumns),
              (std::vector<std::string>{"Number", "Last Name", "First Name", "Department", "Job Title"}));
    EXPECT_EQ(settings().BusyLampSorts[0]->DisplayName, "Surname");
}

TEST_F(SettingsTest, QueueColoursAndSecondarySortsRoundTrip) {
    // The call list's colour is the default for queues. Q2 has a key but no colour in it, so it
    // takes 0x00FF00, while Q1 keeps its own 255 and holds the default beside it.
    views[WindowList::CallList].colour = 0x00FF00;
    const std::string prefs = "Zarazeri\\Preferences\\";
    putDword(prefs + "Queue Call Colours\\Q1", "Indicator Colour", 255);
    ASSERT_TRUE(registry->openKey(kRoot + prefs + "Queue Call Colours\\Q2", true));
    registry->closeKey();
    put(prefs + "Secondary Sort", "First Name", "Company");
    put(prefs + "Secondary Sort", "Email", "Unknown");
    GP_ReadRegistry(*registry);

    const TQCallColoursList& colours = settings().QueueCallColours;
    ASSERT_EQ(colours.Count(), 2);
    const TQCallColour* q1 = colours.Colour(colours.IndexOf("q1"));
    const TQCallColour* q2 = colours.Colour(colours.IndexOf("Q2"));
    EXPECT_EQ(q1->Colour, 255);
    EXPECT_EQ(q1->DefaultColour, 0x00FF00);
    EXPECT_EQ(q2->Colour, 0x00FF00);
    EXPECT_EQ(context.G_SecondarySortList->FindByName("First Name")->SecondaryColumn->Name, "Company");
    // An unknown secondary column falls back to Last Name, and the write below stores that name in
    // place of "Unknown". This differs from a value of the wrong type, which stays in the registry
    // as it was.
    EXPECT_EQ(context.G_SecondarySortList->FindByName("Email")->SecondaryColumn->Name, "Last Name");
    EXPECT_EQ(context.G_SecondarySortList->GetSecondaryColumnNumber(0), 3);

    settings().QueueCallColours.AddColour("Q3", 7);
    GP_WriteRegistry(*registry);
    EXPECT_EQ(dword(prefs + "Queue Call Colours\\Q1", "Indicator Colour"), 255u);
    // The default colour is saved for Q2 as if it had been chosen, so a later change of the call
    // list's colour no longer affects this queue.
    EXPECT_EQ(dword(prefs + "Queue Call Colours\\Q2", "Indicator Colour"), 0x00FF00u);
    EXPECT_EQ(dword(prefs + "Queue Call Colours\\Q3", "Indicator Colour"), 7u);
    EXPECT_EQ(text(prefs + "Secondary Sort", "First Name"), "Company");
    EXPECT_EQ(text(prefs + "Secondary Sort", "Last Name"), "Company");
    EXPECT_EQ(text(prefs + "Secondary Sort", "Email"), "Last Name");
}

TEST_F(SettingsTest, ChangedSettingsSurviveARestart) {
    put("Zarazeri\\Defaults", "Default Language", "German");
    context.G_Operator_Registry = std::make_unique<TRegistryObject>(*registry);
    // The language is known as soon as the object is built, before GP_ReadRegistry. The dial delay
    // is 500 at this point; a read that finds none stored sets 2000.
    EXPECT_EQ(settings().DefaultLanguage, "German");
    EXPECT_EQ(settings().DialDelay, 500);
    GP_ReadRegistry(*registry);
    settings().ServerName = "cds1";
    settings().ServerPortNo = 5020;
    settings().AutoAnswerCalls = true;
    settings().UserName = "op1";
    settings().InternalExtensionsColumnWidth = -1;
    settings().CustomColours[2].Value = "16711680";
    settings().Platform = "Samsung";
    // The sort is a pointer to a shared column but is saved by name. After the restart it must
    // resolve to the newly made Email column, as the old one no longer exists.
    settings().ExternalSorts[4] = context.G_DisplayNamesList->FindByName("Email");
    GP_WriteRegistry(*registry);
    restart();
    const TRegistryObject& s = settings();
    EXPECT_EQ(s.ServerName, "cds1");
    EXPECT_EQ(s.ServerPortNo, 5020);
    EXPECT_TRUE(s.AutoAnswerCalls);
    EXPECT_EQ(s.UserName, "op1");
    // The width went out as the unsigned 0xFFFFFFFF and must come back as -1.
    EXPECT_EQ(s.InternalExtensionsColumnWidth, -1);
    EXPECT_EQ(s.CustomColours[2].Value, "16711680");
    EXPECT_EQ(s.Platform, "Samsung");
    EXPECT_EQ(s.ExternalSorts[4]->Name, "Email");
    EXPECT_EQ(s.DefaultLanguage, "German");
}

TEST_F(SettingsTest, FunctionKeysF2ToF12) {
    // Just this text is translated, so F10 shows the translation while F5 keeps its English
    // caption.
    window.texts["Go Unavailable"] = "Nicht verfuegbar";
    settings().SetupFunctionKeys();
    ASSERT_EQ(settings().Keys.Count(), 11);
    EXPECT_EQ(settings().Keys.Items(0).KeyName, "F2");
    // Codes are the Windows virtual key codes, where F1 is 112: item i is key F(i + 2) with code
    // 113 + i, so the eleventh item is F12 with 123.
    EXPECT_EQ(settings().Keys.Items(0).KeyCode, 113);
    EXPECT_EQ(settings().Keys.Items(10).KeyName, "F12");
    EXPECT_EQ(settings().Keys.Items(10).KeyCode, 123);
    ASSERT_EQ(settings().KeyActions.Count(), 11);
    // Actions are looked up by key name, so the test does not depend on their order in the list.
    const TFKeyAction& f5 = settings().KeyActions.Items(settings().KeyActions.IndexOfKeyName("F5"));
    EXPECT_EQ(f5.Caption, "Select Call In Progress");
    EXPECT_EQ(f5.Control, WindowControl::HeldCallsHeaderControl);
    EXPECT_EQ(f5.Flag, 3);
    const TFKeyAction& f6 = settings().KeyActions.Items(settings().KeyActions.IndexOfKeyName("F6"));
    EXPECT_EQ(f6.Flag, 10);
    EXPECT_EQ(f6.Control, WindowControl::SpeedDialHeaderControl);
    const TFKeyAction& f10 = settings().KeyActions.Items(settings().KeyActions.IndexOfKeyName("F10"));
    EXPECT_EQ(f10.Caption, "Nicht verfuegbar");
    // F5 and F6 each lead to a control of the window; F10 has none and is told apart by its flag.
    EXPECT_EQ(f10.Control, WindowControl::None);
    EXPECT_EQ(f10.Flag, 7);
    // The set-up also gives a window action its shortcut, besides filling the two lists.
    EXPECT_EQ(window.actions[WindowAction::DisplayCamponCallsAction].shortCut, "Ctrl+F5");
}

} // namespace
} // namespace console::testing
