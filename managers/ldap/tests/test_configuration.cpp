// The sync service's settings in the manager: the dialog's checks and conversions, which writes
// a changed value gives, the registry round trip and the property answers.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "managers/ldap/configuration.h"
#include "platform/registry.h"

namespace {

using namespace managers::ldap;
namespace fs = std::filesystem;

// The default settings as dialog text. The accepted cases below rely on these passing every check,
// the log file's included, so that a single edit decides the outcome.
TServerConfigValues defaults() {
    return ValuesFromSettings(TConfiguration{});
}

// Each row changes the defaults through its edit function and names the fault expected, or null
// for none. Page and field are checked too, because the dialog uses them to choose the tab and set
// the focus.
TEST(ManagerSettingsChecks, RefuseInTheirOrderAndAcceptEveryPort) {
    const struct {
        const char* what;
        void (*edit)(TServerConfigValues&);
        const char* message; // null: accepted
        TConfigPage page;
        const char* field;
        // Last and defaulted, so that only rows about a service on another computer need to give
        // it. It is negated when passed to ValidateValues.
        bool serviceElsewhere = false;
    } cases[] = {
        {"timeout 9999", [](TServerConfigValues& v) { v.RequestTimeout = "9999"; },
         "Request Timeout should not be less than 10000 milliseconds.", TConfigPage::CTServer,
         "RequestTimeoutEdit"},
        {"timeout 10000", [](TServerConfigValues& v) { v.RequestTimeout = "10000"; }, nullptr, {}, ""},
        {"timeout empty", [](TServerConfigValues& v) { v.RequestTimeout = ""; }, "Invalid integer value.",
         TConfigPage::CTServer, "RequestTimeoutEdit"},
        {"CT port 40000", [](TServerConfigValues& v) { v.CTServerPort = "40000"; }, nullptr, {}, ""},
        {"CT port 65536", [](TServerConfigValues& v) { v.CTServerPort = "65536"; },
         "Invalid port number specified.", TConfigPage::CTServer, "CTPortEdit"},
        {"CT port 0", [](TServerConfigValues& v) { v.CTServerPort = "0"; }, "Invalid port number specified.",
         TConfigPage::CTServer, "CTPortEdit"},
        {"seconds 60", [](TServerConfigValues& v) { v.ConnectionInterval.Seconds = "60"; },
         "Invalid delay specified.", TConfigPage::CTServer, "ConnIntervalSecs"},
        {"hours 3", [](TServerConfigValues& v) { v.KeepAliveInterval.Hours = "3"; }, nullptr, {}, ""},
        {"retries empty", [](TServerConfigValues& v) { v.KeepAliveRetries = ""; }, "Invalid integer value.",
         TConfigPage::CTServer, "KeepAliveRetriesEdit"},
        {"service port 40000", [](TServerConfigValues& v) { v.LDAPServerPort = "40000"; }, nullptr, {}, ""},
        {"service port 70000", [](TServerConfigValues& v) { v.LDAPServerPort = "70000"; },
         "Invalid port number specified.", TConfigPage::General, "LDAPPortEdit"},
        {"trace level", [](TServerConfigValues& v) { v.Levels[2].Level = "10000"; }, "Invalid Trace Level",
         TConfigPage::Logging, "MSIServerLevelEdit"},
        {"trace feature", [](TServerConfigValues& v) { v.Levels[4].Feature = "1FFFF"; },
         "Invalid Trace Feature", TConfigPage::Logging, "ExternalSourceFeatureEdit"},
        {"no folder", [](TServerConfigValues& v) { v.LoggingFile = "trace.txt"; },
         "The specified file path and name does not exist.", TConfigPage::Logging, "LoggingFileEdit"},
        {"missing folder", [](TServerConfigValues& v) { v.LoggingFile = "/no/such/folder/trace.txt"; },
         "The specified file path and name does not exist.", TConfigPage::Logging, "LoggingFileEdit"},
        // Another computer's folders are not looked for here; the name's shape still is.
        {"missing folder, service elsewhere",
         [](TServerConfigValues& v) { v.LoggingFile = "/no/such/folder/trace.txt"; },
         nullptr,
         {},
         "",
         true},
        {"no folder, service elsewhere", [](TServerConfigValues& v) { v.LoggingFile = "trace.txt"; },
         "The specified file path and name does not exist.", TConfigPage::Logging, "LoggingFileEdit", true},
        {"folder",
         [](TServerConfigValues& v) { v.LoggingFile = fs::temp_directory_path().string() + "/trace.txt"; },
         nullptr,
         {},
         ""},
        {"two faults: the first",
         [](TServerConfigValues& v) {
             // Both values are wrong, but only the timeout is reported: its check comes before
             // that of the service port, although the port is on the first tab.
             v.RequestTimeout = "1";
             v.LDAPServerPort = "0";
         },
         "Request Timeout should not be less than 10000 milliseconds.", TConfigPage::CTServer,
         "RequestTimeoutEdit"},
    };
    for (const auto& c : cases) {
        TServerConfigValues v = defaults();
        c.edit(v);
        const auto fault = ValidateValues(v, !c.serviceElsewhere);
        if (c.message == nullptr) {
            // The streamed text is evaluated only if the expectation fails, that is when a fault
            // exists, so an empty result is not dereferenced.
            EXPECT_FALSE(fault) << c.what << ": " << fault->Message;
            continue;
        }
        // An assertion rather than an expectation, because the lines below dereference the fault.
        ASSERT_TRUE(fault) << c.what;
        EXPECT_EQ(fault->Message, c.message) << c.what;
        EXPECT_EQ(fault->Page, c.page) << c.what;
        EXPECT_EQ(fault->Field, c.field) << c.what;
    }
}

// Follows settings through text and back, then checks which differences would be sent: first with
// nothing edited, then with three edits.
TEST(ManagerSettingsFields, DelaysLevelsAndWhatIsSent) {
    TConfiguration stored;
    stored.CTConnection.AutoStartDelay = 2 * 3'600'000; // two hours
    // 150000 ms is 2 minutes and 30 seconds, hence the fields 0, 2 and 30 below.
    stored.CTConnection.ConnectionInterval = 150'000;
    // Whole seconds cannot express this value, so it shows whether an untouched delay survives the
    // trip through text.
    stored.CTConnection.KeepAliveInterval = 30'500; // not whole seconds
    TServerConfigValues v = ValuesFromSettings(stored);
    EXPECT_EQ(v.AutoStart, (TDelayFields{"2", "0", "0"}));
    EXPECT_EQ(v.ConnectionInterval, (TDelayFields{"0", "2", "30"}));

    // Opened and OK'd unchanged: nothing differs, nothing is sent.
    TConfiguration edited = stored;
    // Converting the fields blindly would replace 30500 with a multiple of 1000 and cause a write
    // nobody asked for; an unedited delay has to keep its stored value.
    CopyBackValues(v, edited);
    EXPECT_EQ(edited, stored);
    EXPECT_TRUE(ChangedProperties(stored, edited).empty());

    // Edited values go back as typed, in the send order.
    v.AutoStart.Minutes = "1";
    // The level becomes the low 16 bits and the feature the high 16: 0x000C * 65536 + 0x0001 =
    // 786433.
    v.Levels[0] = {"0001", "000C"};
    // The surrounding spaces must be gone from the value that is sent.
    v.CTServerName = "  cds1 ";
    CopyBackValues(v, edited);
    // 7200000 ms for the two hours plus 60000 for the added minute makes 7260000.
    EXPECT_EQ(edited.CTConnection.AutoStartDelay, 2u * 3'600'000 + 60'000);
    EXPECT_EQ(edited.ManagementLevel, 786433u);
    EXPECT_EQ(edited.CTConnection.KeepAliveInterval, 30'500u);
    const auto writes = ChangedProperties(stored, edited);
    // Three edits, three writes; the keep alive interval must not appear. The assertion also
    // guards the indexing below.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].SubKey, "Primary");
    EXPECT_EQ(writes[0].ValueName, "Server Name");
    EXPECT_EQ(writes[0].Value, "cds1");
    EXPECT_EQ(writes[1].ValueName, "Automatic Server Start Delay");
    EXPECT_EQ(writes[1].Value, "7260000");
    EXPECT_EQ(writes[2].Key, "Runtime Logging");
    EXPECT_EQ(writes[2].ValueName, "Management Level");
    // Typed as hex but sent as a decimal string of the packed number.
    EXPECT_EQ(writes[2].Value, "786433");
}

TEST(ManagerSettingsStore, RegistryRoundTripAndPropertyAnswers) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("mgr_settings_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    platform::Registry registry(dir / "registry.txt");
    TConfiguration read;
    // A value that differs from the default, so the comparison below proves that reading an empty
    // registry resets fields instead of leaving them alone.
    read.LinesPerFile = 1;
    ReadSettingsFromRegistry(registry, read);
    EXPECT_EQ(read, TConfiguration{});
    EXPECT_FALSE(registry.keyExists(kServiceKey)); // reading creates nothing

    TConfiguration s;
    s.LDAPServerName = "sync1";
    s.DeleteObsoleteContactProperties = true;
    s.CTConnection.Port = 40000;
    // The top bit is set, so the value is beyond a signed 32-bit integer and must still come back
    // unchanged.
    s.NetworkLevel = 0xFFFF0001;
    s.LoggingFileName = "Log\\trace.txt";
    WriteSettingsToRegistry(registry, s);
    EXPECT_TRUE(registry.keyExists(std::string(kServiceKey) + "\\Communications"));
    ASSERT_TRUE(registry.openKey(std::string(kServiceKey) + "\\Defaults", false));
    // The flag is stored as a word, not as a number; the property answer further down uses the
    // same spelling.
    EXPECT_EQ(registry.readString("Delete Obsolete Contact Properties"), "YES");
    ReadSettingsFromRegistry(registry, read);
    EXPECT_EQ(read, s);

    TConfiguration applied;
    ApplyServerProperty(applied, {"CT Connection", "", "Response Timeout Delay", "20000"});
    // Text that is no number leaves the field alone, so the default of 3 is expected below.
    ApplyServerProperty(applied, {"CT Connection", "Primary", "Keep Alive Retries", "x"}); // no number
    // A negative decimal is taken as the same 32 bits: 4294967296 - 65535 = 4294901761, which is
    // 0xFFFF0001.
    ApplyServerProperty(applied, {"Runtime Logging", "", "Network Level", "-65535"});
    ApplyServerProperty(applied, {"Defaults", "", "Delete Obsolete Contact Properties", "YES"});
    ApplyServerProperty(applied, {"Defaults", "", "Unknown", "1"});
    EXPECT_EQ(applied.ResponseTimeout, 20000u);
    EXPECT_EQ(applied.CTConnection.KeepAliveRetries, 3u);
    EXPECT_EQ(applied.NetworkLevel, 0xFFFF0001u);
    EXPECT_TRUE(applied.DeleteObsoleteContactProperties);
    fs::remove_all(dir);
}

} // namespace
