// The registry snapshot: fallbacks, the one missing-keys box, the scrambled passwords and the
// writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/base/registry_data.h"
#include "admin/frame/ui_messages.h"
#include "db_test_support.h"
#include "platform/registry.h"
#include "platform/ui_message_box.h"
#include "serverlink/scramble.h"

namespace admin {
namespace {

using platform::ui::MessageRequest;

// The keys are built as kBase, a backslash and a relative name. The leading backslash belongs to
// the path passed to openKey; the section name in the store's own file, written by hand in the
// last test, has none.
const std::string kBase = "\\Software\\Vel Systems\\Call Plexa";
// The keys in the order they are read.
const std::vector<std::string> kKeys = {"Configuration\\Version",
                                        "Configuration\\Defaults",
                                        "Defaults",
                                        "Server\\Host PBX Configuration",
                                        "Server\\Defaults",
                                        "Configuration Database",
                                        "Logging Database",
                                        "Configuration\\Supported Databases"};

// Each test gets its own temporary folder and store file, so no value leaks from one test to the
// next. The tests build TRegistryData themselves after preparing the store, because it reads the
// values in its constructor.
class AdminRegistry : public ::testing::Test {
protected:
    // The context keeps plain pointers to members of the fixture, so it must not be used after the
    // test object has gone.
    AdminRegistry() {
        context_.ProgramFolder = folder_.path();
        context_.Registry = &registry_;
        context_.Messages = &messages_;
    }
    // Creates every key, empty.
    void makeKeys() {
        // The second argument true creates the key when it is missing. No value is written, so a
        // later read finds the key but nothing in it.
        for (const std::string& key : kKeys)
            registry_.openKey(kBase + "\\" + key, true);
        registry_.closeKey();
    }
    void setString(const std::string& key, const std::string& name, const std::string& value) {
        registry_.openKey(kBase + "\\" + key, true);
        registry_.writeString(name, value);
        registry_.closeKey();
    }
    void setDword(const std::string& key, const std::string& name, uint32_t value) {
        registry_.openKey(kBase + "\\" + key, true);
        registry_.writeDword(name, value);
        registry_.closeKey();
    }
    // Opens without creating, so a check cannot bring a key into being. A missing key gives
    // nullopt, just as a missing value does; tests that must tell the two apart use keyExists.
    std::optional<std::string> stored(const std::string& key, const std::string& name) {
        if (!registry_.openKey(kBase + "\\" + key, false))
            return std::nullopt;
        std::optional<std::string> value = registry_.readString(name);
        registry_.closeKey();
        return value;
    }
    // EXPECT_FALSE on the result asks whether the value is there, not whether it is zero: an
    // optional that holds 0 still counts as true.
    std::optional<uint32_t> storedDword(const std::string& key, const std::string& name) {
        if (!registry_.openKey(kBase + "\\" + key, false))
            return std::nullopt;
        std::optional<uint32_t> value = registry_.readDword(name);
        registry_.closeKey();
        return value;
    }
    // The texts come in the order the boxes were asked for. Comparing the whole vector checks the
    // number of boxes as well as their wording, and an empty vector means that none was shown.
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const MessageRequest& r : answers_.asked())
            all.push_back(r.text);
        return all;
    }

    // The order of these members matters: the store's path comes from folder_, so the folder must
    // be built before registry_ and is destroyed after it.
    platform::db::testing::TempDir folder_{"admin-registry"};
    platform::Registry registry_{folder_.file("registry.txt")};
    TAdminContext context_;
    UiAdminMessages messages_;
    platform::ui::ScriptedAnswers answers_;
};

// Nothing exists here, so the base key is reported too: one line for it and one for each of the
// eight names in kKeys, nine lines in one box.
TEST_F(AdminRegistry, AnEmptyRegistryListsEveryMissingKeyInOneBoxAndTakesTheFallbacks) {
    TRegistryData data(registry_);
    std::string lines = "[" + kBase + "]\n\r";
    for (const std::string& key : kKeys)
        lines += "[" + kBase + "\\" + key + "]\n\r";
    // A vector with a single string: a second box would fail the comparison even if the first text
    // were right.
    EXPECT_EQ(texts(), std::vector<std::string>{"Registry entries \n\r" + lines +
                                                "required by this application are missing.\n\r"
                                                "You may need to re-install software"});
    EXPECT_EQ(answers_.asked().front().kind, platform::ui::MessageKind::Information);
    EXPECT_FALSE(platform::ui::hourglass());

    // Both are true together: the switch takes its fallback, and the second flag records that this
    // was not read from the store.
    EXPECT_TRUE(data.DisplayLogin);
    EXPECT_TRUE(data.DisplayLoginAbsent);
    EXPECT_TRUE(data.DisplayVoiceMail); // the whole key is missing: every switch of it as absent
    EXPECT_EQ(data.Minor, 10);
    EXPECT_EQ(data.ServerPortNo, 1859);
    EXPECT_EQ(data.CallDeliveryMode, "Agent To Port");
    EXPECT_EQ(data.DeviceConfiguration, "Device Numbers");
    EXPECT_EQ(data.SuffixHashForExternalOut, "NO");
    EXPECT_EQ(data.DataCallReallocationAttempts, 3);
    EXPECT_EQ(data.DataCallNoAnswerReallocationDelay, 10);
    EXPECT_EQ(data.DefaultConfigDBSize, "100MB");
    EXPECT_EQ(data.DefaultLogDBsSQLLogSize, "25MB");
    EXPECT_EQ(data.ConfigDatabase, "");
}

// Two readings of one store: first with keys but no values, then with values of the wrong type
// mixed with readable ones. Neither may show a box, since only missing keys are reported.
TEST_F(AdminRegistry, AbsentAndUnreadableValuesTakeTheirDefaultsAndTheReadingGoesOn) {
    makeKeys();
    {
        TRegistryData data(registry_);
        EXPECT_TRUE(texts().empty());
        EXPECT_TRUE(data.DisplayVoiceMail);
        EXPECT_TRUE(data.ValidateQueueLocation);
        EXPECT_TRUE(data.ShowHuntGroupHeadNo);
        EXPECT_TRUE(data.DisplayLogin);
        EXPECT_TRUE(data.DisplayLoginAbsent);
        EXPECT_EQ(data.DefaultConfigDBSize, "100MB");
        EXPECT_EQ(data.DefaultLogDBSize, "100MB");
        EXPECT_EQ(data.DefaultConfigDBSQLLogFileSize, "25MB");
        EXPECT_EQ(data.Minor, 10);
        EXPECT_EQ(data.Build, 45);
        EXPECT_EQ(data.ServerPortNo, 1859);
        // An installation's key without the modes: each takes its default.
        EXPECT_EQ(data.CallDeliveryMode, "Agent To Port");
        EXPECT_EQ(data.DeviceConfiguration, "Device Numbers");
        EXPECT_EQ(data.CallArrivalMode, "Alerting");
        EXPECT_EQ(data.DataCallBusyReallocationDelay, 5);
    }
    // Values of the other type: their defaults, and the reading goes on past them.
    for (const char* name : {"Show Hunt Group Head No.", "Validate Queue Location", "Display Voice Mail",
                             "Call Park Devices", "DisplayLogin", "DefaultLogDBSize"})
        setDword("Configuration\\Defaults", name, 1);
    setDword("Server\\Host PBX Configuration", "Call Transfer Mode", 1);
    setDword("Configuration Database", "Database", 1);
    setString("Configuration\\Defaults", "Web Server", "web1");
    // The mismatch the other way round: text where a number is expected. The port stays 1859 and
    // does not become 1860.
    setString("Defaults", "Server Port No.", "1860");
    setString("Logging Database", "Database", "Log");
    // A new object is needed to see the changes, because the fields are a snapshot taken at
    // construction.
    TRegistryData data(registry_);
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(data.ShowHuntGroupHeadNo);
    EXPECT_TRUE(data.ValidateQueueLocation);
    EXPECT_TRUE(data.DisplayVoiceMail);
    EXPECT_FALSE(data.CallParkDevices);
    EXPECT_TRUE(data.DisplayLogin);
    // The value is there, though unreadable, so it does not count as absent. DisplayLogin still
    // takes its default of true.
    EXPECT_FALSE(data.DisplayLoginAbsent);
    EXPECT_EQ(data.DefaultLogDBSize, "100MB");
    EXPECT_EQ(data.CallTransferMode, "Strict");
    EXPECT_EQ(data.ConfigDatabase, "");
    EXPECT_EQ(data.WebServer, "web1");
    EXPECT_EQ(data.ServerPortNo, 1859);
    // This key is read after the unreadable values above, so a correct result shows that none of
    // them ended the reading.
    EXPECT_EQ(data.LogDatabase, "Log");
}

// Each value takes one default whether it is absent, its key is missing or it holds the other
// type; what the store holds wins.
TEST_F(AdminRegistry, AValueAbsentUnreadableOrInAMissingKeyTakesItsOneDefault) {
    using Switch = bool TRegistryFields::*;
    using Text = std::string TRegistryFields::*;
    // One row drives four readings of one value. The stored text must differ from the fallback, or
    // the last reading could not be told from a default.
    struct Case {
        const char* key;
        const char* name;
        // A pointer to a member, either a switch or a text, lets one loop check fields of both
        // types.
        std::variant<Switch, Text> field;
        const char* fallback; // "on", "off" or the text
        const char* stored;   // a string value other than the default
        const char* read;     // what the stored value reads as
    };
    const Case cases[] = {
        {"Configuration\\Defaults", "Show Hunt Group Head No.", &TRegistryFields::ShowHuntGroupHeadNo, "on",
         "NO", "off"},
        {"Configuration\\Defaults", "Validate Queue Location", &TRegistryFields::ValidateQueueLocation, "on",
         "no", "off"},
        {"Configuration\\Defaults", "Validate Pre Queue Location", &TRegistryFields::ValidatePreQueueLocation,
         "on", "NO", "off"},
        {"Configuration\\Defaults", "Voice Queue Location Required",
         &TRegistryFields::VoiceQueueLocationRequired, "on", "NO", "off"},
        {"Configuration\\Defaults", "Display Voice Mail", &TRegistryFields::DisplayVoiceMail, "on", "NO",
         "off"},
        {"Configuration\\Defaults", "DisplayLogin", &TRegistryFields::DisplayLogin, "on", "NO", "off"},
        {"Configuration\\Defaults", "Allow Free Format Entry", &TRegistryFields::AllowFreeFormatEntry, "off",
         "YES", "on"},
        {"Configuration\\Defaults", "Call Park Devices", &TRegistryFields::CallParkDevices, "off", "yes",
         "on"},
        {"Configuration\\Defaults", "CreateNewLogFile", &TRegistryFields::CreateNewLogFile, "off", "YES",
         "on"},
        {"Configuration\\Defaults", "DefaultLogDBSize", &TRegistryFields::DefaultLogDBSize, "100MB", "50MB",
         "50MB"},
        {"Configuration\\Defaults", "Web Server", &TRegistryFields::WebServer, "", "web1", "web1"},
        {"Defaults", "Remote TAPI", &TRegistryFields::RemoteTAPI, "off", "YES", "on"},
        {"Server\\Host PBX Configuration", "Suffix Hash For External Out",
         &TRegistryFields::SuffixHashForExternalOut, "NO", "YES", "YES"},
        {"Server\\Host PBX Configuration", "Device Configuration", &TRegistryFields::DeviceConfiguration,
         "Device Numbers", "Device Names", "Device Names"},
        {"Configuration\\Version", "Version", &TRegistryFields::Version, "", "Cisco", "Cisco"},
    };
    // Brings both kinds of field to one text form, so that the table can hold plain strings: a
    // switch gives "on" or "off", a text gives itself.
    const auto shown = [](const TRegistryData& data, const std::variant<Switch, Text>& field) {
        if (const Switch* on = std::get_if<Switch>(&field))
            return std::string(data.*(*on) ? "on" : "off");
        return data.*std::get<Text>(field);
    };
    // The steps build on each other: key missing, key empty, number of the wrong type, then proper
    // text over that number. Each reading uses a fresh TRegistryData, which reads the store again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier case left in this key. In the first round there is no key to
        // remove, as nothing has been created yet.
        registry_.deleteKey(kBase + "\\" + c.key);
        EXPECT_EQ(shown(TRegistryData(registry_), c.field), c.fallback) << "its key missing";
        makeKeys();
        EXPECT_EQ(shown(TRegistryData(registry_), c.field), c.fallback) << "absent";
        setDword(c.key, c.name, 1);
        EXPECT_EQ(shown(TRegistryData(registry_), c.field), c.fallback) << "not readable";
        setString(c.key, c.name, c.stored);
        EXPECT_EQ(shown(TRegistryData(registry_), c.field), c.read) << "read";
        // Deletes the case's value with its key, so the next case does not find it; makeKeys puts
        // the empty key back.
        registry_.deleteKey(kBase + "\\" + c.key);
    }
}

// The three switches have different fallbacks: Display Voice Mail is on when absent, Remote TAPI
// off. That both follow the table shows that a stored text decides the result and the fallback
// plays no part.
TEST_F(AdminRegistry, OnlyYesInAnyLetterCaseSwitchesOn) {
    makeKeys();
    const std::vector<std::pair<const char*, bool>> cases = {{"yes", true}, {"YES", true},   {"yEs", true},
                                                             {"Y", false},  {"TRUE", false}, {"on", false},
                                                             {"", false}};
    for (const auto& [text, on] : cases) {
        setString("Configuration\\Defaults", "Display Voice Mail", text);
        setString("Configuration\\Defaults", "DisplayLogin", text);
        setString("Defaults", "Remote TAPI", text);
        TRegistryData data(registry_);
        EXPECT_EQ(data.DisplayVoiceMail, on) << text;
        EXPECT_EQ(data.DisplayLogin, on) << text;
        EXPECT_EQ(data.RemoteTAPI, on) << text;
        EXPECT_FALSE(data.DisplayLoginAbsent);
    }
}

TEST_F(AdminRegistry, DatabasePasswordsAreHeldInClearAndTheAdministratorsAsStored) {
    makeKeys();
    const std::string scrambled = serverlink::ScrambleText("s3cret!", 2);
    // If scrambling returned the text unchanged, the checks below could not tell a clear password
    // from a stored one, so the test stops here.
    ASSERT_NE(scrambled, "s3cret!");
    setString("Configuration Database", "Password", scrambled);
    setString("Logging Database", "Password", serverlink::ScrambleText("logpw", 2));
    setString("Configuration Database", "ODBC Data Source Name", "Call Plexa Cfg DB");
    setString("Configuration Database", "Description", "Main site");
    // The same scrambled text goes into this key and into the configuration database's key. One
    // comes back clear and the other unchanged, so the difference lies in the reading.
    setString("Configuration\\Defaults", "password", scrambled);
    TRegistryData data(registry_);
    EXPECT_EQ(data.ConfigPassword, "s3cret!");
    EXPECT_EQ(data.LogPassword, "logpw");
    EXPECT_EQ(data.ConfigDSN, "Call Plexa Cfg DB");
    EXPECT_EQ(data.ConfigDescription, "Main site");
    EXPECT_EQ(data.Password, scrambled);
}

// Two rounds of the same three writers: first with one changed field, then with three fields
// changed that had only their fallbacks. The second round shows that a change is what brings an
// absent value into the store.
TEST_F(AdminRegistry, WritersPutBackWhatWasReadOrChangedAndNothingElse) {
    makeKeys();
    setDword("Server\\Defaults", "Data Call Busy Reallocation Delay", 90000);
    setString("Configuration\\Defaults", "password", "old");
    TRegistryData data(registry_);
    // The stored 90000 reads as 1, and that 1 is written back below as 60000. The 30000 over is
    // lost, so writing unchanged settings can still alter the stored number.
    EXPECT_EQ(data.DataCallBusyReallocationDelay, 1);
    data.WebServer = "web2";
    data.WriteSettings();
    data.WriteConfigurationDefaults();
    data.WriteServerPort();
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(storedDword("Server\\Defaults", "Data Call Busy Reallocation Delay"), 60000u);
    EXPECT_EQ(stored("Configuration\\Defaults", "Web Server"), "web2");
    // The administrator's password was read but not changed, and it comes through the writing as
    // it was.
    EXPECT_EQ(stored("Configuration\\Defaults", "password"), "old");
    // This switch was absent too, yet it is written with its fallback, unlike the values checked
    // next.
    EXPECT_EQ(stored("Configuration\\Defaults", "CreateNewLogFile"), "NO");
    // Fallbacks of unread values stay out of the store: an absent logon switch stays absent.
    EXPECT_FALSE(storedDword("Server\\Defaults", "Data Call Reallocation Attempts"));
    EXPECT_FALSE(stored("Configuration\\Defaults", "Web Server User Name"));
    EXPECT_FALSE(stored("Configuration\\Defaults", "DisplayLogin"));
    EXPECT_FALSE(storedDword("Defaults", "Server Port No."));

    // Each new value differs from its fallback: 4 against 3, off against on, 1900 against 1859.
    data.DataCallReallocationAttempts = 4;
    data.DisplayLogin = false;
    data.ServerPortNo = 1900;
    data.WriteSettings();
    data.WriteConfigurationDefaults();
    data.WriteServerPort();
    EXPECT_EQ(storedDword("Server\\Defaults", "Data Call Reallocation Attempts"), 4u);
    EXPECT_EQ(stored("Configuration\\Defaults", "DisplayLogin"), "NO");
    // Writing the switch also clears the flag on the object, so the flag matches the store without
    // a new reading.
    EXPECT_FALSE(data.DisplayLoginAbsent);
    EXPECT_EQ(storedDword("Defaults", "Server Port No."), 1900u);
}

TEST_F(AdminRegistry, WritersNeverCreateAMissingKeyAndSayWhichIsMissing) {
    registry_.openKey(kBase + "\\Defaults", true);
    registry_.closeKey();
    TRegistryData data(registry_);
    // Drops the box shown by the constructor for the missing keys, so that only the writer's own
    // box is compared.
    answers_.clear();
    data.WebServer = "web3";
    data.DataCallReallocationAttempts = 6;
    data.WriteSettings();
    // Only the keys this writer needs are named, in its own order: "Server\Defaults" comes before
    // "Configuration\Defaults", the reverse of kKeys.
    EXPECT_EQ(texts(),
              std::vector<std::string>{"Registry entries \n\r[" + kBase + "\\Server\\Defaults]\n\r[" + kBase +
                                       "\\Configuration\\Defaults]\n\r"
                                       "required by this application are missing.\n\r"
                                       "You may need to re-install software"});
    // The changed fields are not stored at all, as a missing key is reported and not created.
    EXPECT_FALSE(registry_.keyExists(kBase + "\\Server\\Defaults"));
    EXPECT_FALSE(registry_.keyExists(kBase + "\\Configuration\\Defaults"));
}

TEST_F(AdminRegistry, AStoreThatCannotBeReadIsSaidOnce) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before TRegistryData reads it. The content is one the store cannot read.
    std::ofstream(registry_.file())
        << "[Software\\Vel Systems\\Call Plexa\\Defaults]\n\"Server Port No.\"=dword:0";
    TRegistryData data(registry_);
    // The connection text takes the place of the list of keys inside the usual frame, and no
    // separate box lists the keys as missing.
    EXPECT_EQ(texts(),
              std::vector<std::string>{"Registry entries \n\rUnable to connect to local registry.\n\r"
                                       "required by this application are missing.\n\r"
                                       "You may need to re-install software"});
    EXPECT_TRUE(data.DisplayLoginAbsent);
    // The fallback, and not the 0 in the file's text: nothing is taken from a store that fails to
    // read.
    EXPECT_EQ(data.ServerPortNo, 1859);
    answers_.clear();
    data.WriteSettings();
    // A writer shows the bare sentence, without the frame about missing entries that the
    // constructor puts round it.
    EXPECT_EQ(texts(), std::vector<std::string>{"Unable to connect to local registry."});
}

} // namespace
} // namespace admin
