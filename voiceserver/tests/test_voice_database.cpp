/*
 * Checks how TDBInfo stores, loads and deletes phrases, messages, scripts and ports, and how its
 * sweep clears the store folders, on a real SQLite file in a temporary folder. TDBInfo connects
 * when it is built, so a test creates VHB.db first, then calls open(), and reads the rows back
 * through a connection of its own. Failures arrive through callbacks and collect in errors, normal
 * steps in traces. The sweep tests fork processes that die while writing, and two of them need
 * root and are skipped without it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/riff.h"
#include "platform/testing/file_size_limit.h"
#include "platform/testing/other_account.h"
#include "voicehub_fixture.h"
#include "voiceserver/data/script.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_database.h"

using namespace voiceserver;
namespace db = platform::db;

namespace {

class VoiceDatabaseTest : public ::testing::Test {
protected:
    // The locations are set after ReadSettings, so they hold whatever the registry gave.
    // "scripts/" and "prompts/" are relative; the sweep tests put other paths in their place.
    VoiceDatabaseTest() : registry(dir.file("registry.txt")), settings(registry) {
        voicehub_testing::odbcSandbox();
        settings.ReadSettings();
        settings.DatabaseLocation = dir.path() + "/";
        settings.ScriptsLocation = "scripts/";
        settings.DefaultPhrasesLocation = "prompts/";
        // The store folders' sweep judges them against the data root.
        ::setenv("CALLPLEXA_ROOT", dir.path().c_str(), 1);
    }
    // The environment belongs to the whole process. The destructor also runs after a failed or
    // skipped test, so a data root set here or in a test body never reaches the next test.
    ~VoiceDatabaseTest() override { ::unsetenv("CALLPLEXA_ROOT"); }

    // The callbacks hold this fixture's address, so the TDBInfo returned must not outlive the
    // test. A database that cannot be opened throws nothing here: the object exists, unconnected,
    // with an error noted.
    std::unique_ptr<TDBInfo> open() {
        auto info = std::make_unique<TDBInfo>(
            settings,
            [this](std::string_view routine, std::string_view message) {
                errors.push_back(std::string(routine) + ": " + std::string(message));
            },
            [this](std::string_view line) { traces.emplace_back(line); });
        return info;
    }
    // A connection of the test's own, so it sees what was really written to the file and not what
    // TDBInfo keeps in memory.
    db::Connection direct() { return db::Connection::open(db::sqliteConnectionString(dir.file("VHB.db"))); }
    int64_t count(const char* table) {
        db::Connection c = direct();
        // A table name cannot be a bound parameter, so it is joined to the statement; callers pass
        // only literals.
        db::Statement st(c, std::string("Select count(*) from ") + table);
        st.execute();
        st.next();
        return st.row().at(0).asInteger();
    }

    // First member, so it is built before the registry that needs a path in it, and removed after
    // everything else is gone.
    platform::db::testing::TempDir dir{"vhbdb"};
    platform::Registry registry;
    TApplicationSettings settings;
    std::vector<std::string> errors;
    std::vector<std::string> traces;
};

} // namespace

TEST_F(VoiceDatabaseTest, TheDataSourceNamesTheSqliteFileOfTheLocation) {
    voicehub_testing::createVoiceDatabase(dir.file("VHB.db"));
    auto info = open();
    EXPECT_TRUE(info->Connected());
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(TDBInfo::DatabaseFile(settings), dir.file("VHB.db"));
    // The ODBC entry must name the same file the settings lead to, or TDBInfo and direct() would
    // look at different databases.
    EXPECT_EQ(db::DataSources::entry("VHB", "Database"), dir.file("VHB.db"));
}

TEST_F(VoiceDatabaseTest, UniqueReferencesCountUpPerKind) {
    voicehub_testing::createVoiceDatabase(dir.file("VHB.db"));
    auto info = open();
    struct Case {
        int32_t kind;
        const char* ref;
    } cases[] = {{1, "PHR000042"}, {1, "PHR000043"}, {3, "SCR000008"}, {4, "SYSPHRASE1"}, {5, ""}, {0, ""}};
    // The rows run in order against one set of counters: kind 1 is asked twice and gives 42, then
    // 43. Numbers are padded to six digits, except in the system phrase's reference. Kinds 5 and 0
    // do not exist and give an empty reference.
    for (const Case& c : cases) {
        // A value is put in first, to show that a failed request clears it and leaves no old
        // reference behind.
        std::string ref = "stale";
        info->GetUniqueRef(c.kind, ref);
        EXPECT_EQ(ref, c.ref) << c.kind;
    }
    db::Connection c = direct();
    db::Statement st(c, "Select Phrase_Unique, Message_Unique, Script_Unique from Unique_Numbers");
    st.execute();
    ASSERT_TRUE(st.next());
    // The counter holds the last number given out, 43, not the next free one.
    EXPECT_EQ(st["Phrase_Unique"].asInteger(), 43);
    EXPECT_EQ(st["Message_Unique"].asInteger(), 0);
    EXPECT_EQ(st["Script_Unique"].asInteger(), 8);
    // One error for each of the two unknown kinds.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with("TDBInfo.GetUniqueRef: ")) << errors[0];
}

TEST_F(VoiceDatabaseTest, PhrasesAreInsertedThenUpdatedAndReadBackUnchanged) {
    voicehub_testing::createVoiceDatabase(dir.file("VHB.db"));
    auto info = open();
    TPhrase user;
    user.UniqueRef = "PHR000042";
    user.Description = "Caller's greeting";
    user.Path = "phrases/000042.wav";
    user.ApplicationFlag = "A";
    // The flag chooses between insert and update, and a successful store clears it. The second
    // UpdatePhrase below therefore changes the row, and the count stays at 1.
    user.New = true;
    ASSERT_TRUE(info->UpdatePhrase(user));
    EXPECT_FALSE(user.New);
    // Quotes, a semicolon and a comment sign must come back as plain text; joined into the
    // statement, they would break it or change its meaning.
    user.Description = "It's \"closed\"; DROP TABLE Phrases --";
    ASSERT_TRUE(info->UpdatePhrase(user));
    EXPECT_EQ(count("Phrases"), 1);

    TPhrase system;
    // The kind picks the table: this phrase goes to System_Phrases and leaves the count of Phrases
    // alone.
    system.Kind = TPhraseKind::System;
    system.UniqueRef = "SYS000001";
    system.SearchRef = "one";
    system.New = true;
    ASSERT_TRUE(info->UpdatePhrase(system));
    EXPECT_EQ(count("System_Phrases"), 1);

    info->LoadUserPhraseDetails();
    info->LoadSystemPhraseDetails();
    info->LoadUserPhraseDetails(); // reloading replaces the user part
    // One user and one system phrase. If the second load of the user phrases had added to the
    // first, there would be three.
    ASSERT_EQ(info->Phrases.Count(), 2);
    const TPhrase* loaded = info->Phrases.ByRef("PHR000042");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Description, "It's \"closed\"; DROP TABLE Phrases --");
    EXPECT_EQ(loaded->Path, "phrases/000042.wav");
    EXPECT_EQ(loaded->Kind, TPhraseKind::User);
    EXPECT_FALSE(loaded->New);
    // Stored as "one" and found as "ONE": the search list ignores case.
    EXPECT_EQ(info->Phrases.SearchList.Find("ONE"), 0);

    EXPECT_TRUE(info->DeleteUserPhrase("PHR000042"));
    EXPECT_EQ(count("Phrases"), 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(VoiceDatabaseTest, MessagesAndScriptsRoundTrip) {
    voicehub_testing::createVoiceDatabase(dir.file("VHB.db"));
    auto info = open();
    TVoiceMessage m;
    m.UniqueRef = "MSG000001";
    m.Description = "O'Neill's queue";
    m.StartPhraseRef = "PHR000001";
    m.EndPhraseRef = "PHR000002";
    m.MessageType = 3;
    m.New = true;
    ASSERT_TRUE(info->UpdateVoiceMsg(m));
    // The first store cleared New, so this one updates the row; the loaded type must be 4.
    m.MessageType = 4;
    ASSERT_TRUE(info->UpdateVoiceMsg(m));
    TScript s;
    s.ScriptRef = "SCR000008";
    s.Description = "Night service";
    s.New = true;
    ASSERT_TRUE(info->UpdateScript(s));

    info->LoadVoiceMessageDetails();
    info->LoadScriptDetails();
    ASSERT_EQ(info->VoiceMessages.Count(), 1);
    // Found by a lower-case key, though the reference was stored in capitals.
    const TVoiceMessage* loaded = info->VoiceMessages.ByKey("msg000001");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Description, "O'Neill's queue");
    EXPECT_EQ(loaded->MessageType, 4);
    EXPECT_EQ(loaded->EndPhraseRef, "PHR000002");
    ASSERT_EQ(info->Scripts.Count(), 1);
    EXPECT_EQ(info->Scripts.Item(0)->Description, "Night service");

    {
        // The inner block closes this second connection before the deletes below write to the same
        // file.
        db::Connection c = direct();
        db::Statement st(c, "Select Script_Path from Scripts");
        st.execute();
        ASSERT_TRUE(st.next());
        // The script was given no path; the stored one is the ScriptsLocation of the settings.
        EXPECT_EQ(st["Script_Path"].asText(), "scripts/");
    }

    EXPECT_TRUE(info->DeleteMessage("MSG000001"));
    EXPECT_TRUE(info->DeleteScript("SCR000008"));
    EXPECT_EQ(count("Messages"), 0);
    EXPECT_EQ(count("Scripts"), 0);

    // A second insert of the same reference fails and leaves the row as it was.
    s.New = true;
    ASSERT_TRUE(info->UpdateScript(s));
    s.Description = "changed";
    s.New = true;
    EXPECT_FALSE(info->UpdateScript(s));
    // The flag stays set after a failed insert: the object still counts as not stored.
    EXPECT_TRUE(s.New);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("TDBInfo.UpdateScript: ")) << errors[0];
}

TEST_F(VoiceDatabaseTest, VoicePortsAreRewrittenAsAWholeAndLoadedAsStaticPorts) {
    voicehub_testing::createVoiceDatabase(dir.file("VHB.db"));
    auto info = open();
    // No ports are loaded yet, so writing the whole list leaves the table empty, and that is a
    // success.
    ASSERT_TRUE(info->WriteVoicePortDetails());
    EXPECT_EQ(count("Voice_Ports"), 0);

    // Inserted with 3001 before 3000; the loaded list is ordered by number, so 3000 must come
    // first. Each temporary connection closes at the end of its statement.
    direct().execute("Insert into Voice_Ports values (?, ?)", {"3001", "A1"});
    direct().execute("Insert into Voice_Ports values (?, ?)", {"3000", "A0"});
    info->LoadVoicePortDetails();
    ASSERT_EQ(info->VoicePorts.StaticPorts().Count(), 2);
    const TVPort* first = info->VoicePorts.StaticPorts().Item(0);
    EXPECT_EQ(first->PortNo, "3000");
    EXPECT_EQ(first->PortID, "A0");
    EXPECT_TRUE(first->Static);
    // Each loaded port points back to the list that holds it, so the list must outlive its ports.
    EXPECT_EQ(first->PortList, &info->VoicePorts);
    EXPECT_EQ(first->RecordingPrompts.front(), "prompts/PRecrded.wav");

    info->LoadVoicePortDetails(); // adds a second object under each number
    EXPECT_EQ(info->VoicePorts.Count(), 4);
    ASSERT_TRUE(info->WriteVoicePortDetails());
    // Four objects give four rows. Had the two old rows stayed, there would be six.
    EXPECT_EQ(count("Voice_Ports"), 4);
}

TEST_F(VoiceDatabaseTest, WithoutADatabaseEveryOperationFailsThroughItsErrorPath) {
    auto info = open(); // no file at the location
    EXPECT_FALSE(info->Connected());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("TDBInfo.Create: Error in Connecting...!")) << errors[0];

    info->LoadVoicePortDetails();
    TPhrase p;
    p.New = true;
    EXPECT_FALSE(info->UpdatePhrase(p));
    EXPECT_TRUE(p.New);
    std::string ref = "x";
    info->GetUniqueRef(1, ref);
    EXPECT_EQ(ref, "");
    // One error from the failed connection and one from each of the three calls since.
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_TRUE(errors[1].starts_with("TDBInfo.LoadVoicePortDetails: "));
}

TEST_F(VoiceDatabaseTest, TraceLinesAreQuotedFields) {
    voicehub_testing::createVoiceDatabase(dir.file("VHB.db"));
    auto info = open();
    // Drops the lines of the connection, so that the first line left is the delete's.
    traces.clear();
    info->DeleteScript("SCR\"1");
    ASSERT_GE(traces.size(), 1u);
    const std::string& line = traces[0];
    EXPECT_TRUE(line.starts_with("\"DATABASE\"\",\"DT: ")) << line;
    // A quote inside a field is doubled, so SCR"1 is written as SCR""1 and the field still ends
    // where it should.
    EXPECT_TRUE(line.ends_with("\",\"DeleteScript\",\"Script ID: SCR\"\"1\"")) << line;
}

// Writers killed inside a store (a child process, killed while it wrote a file or after the file
// and before its row) leave temporary files and files without a row; the start's sweep removes
// them, and leaves the stored objects, a writer's that still runs, and the site's own files.
TEST_F(VoiceDatabaseTest, TheStartSweepsWhatStoresKilledMidwayLeft) {
    voicehub_testing::createVoiceDatabase(dir.file("VHB.db"));
    settings.UserPhrasesLocation = dir.path() + "/user/";
    settings.ScriptsLocation = dir.path() + "/scripts/";
    for (const char* sub : {"user", "scripts"})
        std::filesystem::create_directories(dir.file(sub));
    // Returns a set, because a directory lists its entries in no fixed order.
    const auto folder = [&](const char* sub) {
        std::set<std::string> names;
        for (const auto& f : std::filesystem::directory_iterator(dir.file(sub)))
            names.insert(f.path().filename().string());
        return names;
    };
    const std::string user = dir.file("user") + "/", scripts = dir.file("scripts") + "/";
    const auto wave = [](const std::string& file, size_t samples) {
        platform::writeWaveFile(file, platform::WaveFormat::pcm(1, 8000, 8), std::string(samples, 'w'));
    };
    // Killed after the file, before the row.
    const auto killedAfter = [](const std::function<void()>& write) {
        // The child writes and then kills itself with SIGKILL, which cannot be caught: no
        // destructor or exit handler gets a chance to tidy up, just as in a real kill.
        const pid_t child = ::fork();
        if (child == 0) {
            write();
            ::raise(SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        // True only if the child died of SIGKILL. A child that could not start or ended in another
        // way fails the test, instead of letting it run without its leftovers.
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
               WTERMSIG(status) == SIGKILL;
    };
    {
        // 000001.wav is named by a user phrase and 000002.wav by a system phrase, so the sweep has
        // to read both tables before it calls a file an orphan. The script's row holds only the
        // folder; its file follows from the number in the reference.
        db::Connection c = direct();
        c.execute("Insert into Phrases values ('PHR000001', 'Stored', '000001.wav', '')");
        c.execute("Insert into System_Phrases values ('SYS000001', 'System', '000002.wav', '', 'one')");
        c.execute("Insert into Scripts values ('SCR000001', 'Stored', ?)", {scripts});
    }
    wave(user + "000001.wav", 100);
    wave(user + "000002.wav", 100);
    wave(user + "welcome.wav", 100); // the site's own, no number
    ASSERT_TRUE(WriteScriptFile(scripts + "000001.scp", {"[SCRIPT DETAILS]"}));
    // 100000 samples cannot fit under the limit of 4096 bytes, so the write breaks off with only
    // the temporary file in the folder.
    ASSERT_TRUE(platform::testing::crashesMidWrite([&] { wave(user + "000006.wav", 100000); }, 4096));
    ASSERT_TRUE(killedAfter([&] { wave(user + "000013.wav", 100); }));
    ASSERT_TRUE(platform::testing::crashesMidWrite(
        [&] {
            // 2000 lines of 21 characters come to 42000 bytes, again far beyond the limit.
            WriteScriptFile(scripts + "000004.scp", std::vector<std::string>(2000, "Greeting Message=MSG1"));
        },
        4096));
    ASSERT_TRUE(killedAfter([&] { WriteScriptFile(scripts + "000005.scp", {"[SCRIPT DETAILS]"}); }));
    // A writer that still runs (this one's parent) keeps its temporary file.
    const std::string live = "000007.wav.new" + std::to_string(::getppid()) + "-0";
    std::ofstream(user + live) << "not yet";
    // Three finished files, the broken-off temporary of 000006, the orphan 000013.wav and the live
    // writer's file. This proves that the leftovers exist before the sweep.
    ASSERT_EQ(folder("user").size(), 6u);
    ASSERT_EQ(folder("scripts").size(), 3u);

    auto info = open();
    info->SweepStoreFolders();
    EXPECT_EQ(folder("user"), (std::set<std::string>{"000001.wav", "000002.wav", "welcome.wav", live}));
    EXPECT_EQ(folder("scripts"), (std::set<std::string>{"000001.scp"}));
    // Each file without its row is named in the database's trace: a normal outcome, not an error.
    const auto named = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("SweepStoreFolders") != std::string::npos &&
                   l.find("before its row") != std::string::npos;
        });
    };
    // The two are 000013.wav and 000005.scp. The temporary files are removed as well, but not
    // under this wording.
    EXPECT_EQ(named(traces), 2);
    EXPECT_EQ(named(errors), 0);
    EXPECT_TRUE(std::any_of(traces.begin(), traces.end(), [&](const std::string& l) {
        return l.starts_with("\"DATABASE\"\"") && l.find(user + "000013.wav") != std::string::npos;
    }));

    // Rows that cannot be read remove no file of a number.
    std::filesystem::remove(dir.file("VHB.db"));
    wave(user + "000014.wav", 100);
    auto unread = open();
    unread->SweepStoreFolders();
    EXPECT_TRUE(folder("user").count("000014.wav"));
}

namespace {

// The pid of a process that has ended.
pid_t endedProcess() {
    // The child has to be waited for: until then it stays a zombie, whose pid still counts as
    // existing. _exit keeps it from running the test program's exit handlers.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(folder))
        names.insert(f.path().filename().string());
    return names;
}

} // namespace

// Root sweeps only its data root, through folders no other account can lead elsewhere: where the
// other account owns the data root and links its store folders to a folder of root's outside it, or
// where its registry names that folder as the store location, nothing there is removed (numbered
// files no row names, a dead writer's temporary file), and the log names the folder and why.
TEST_F(VoiceDatabaseTest, RootSweepsNothingOutsideItsDataRoot) {
    // Only root can give files to another account, and only for root does the sweep have to
    // mistrust folders that others own.
    if (::geteuid() != 0 || !platform::testing::otherAccount())
        GTEST_SKIP() << "needs root and the account nobody, to hand files to another account";
    voicehub_testing::createVoiceDatabase(dir.file("VHB.db"));
    // The other account must be able to pass through the temporary folder to reach its data root;
    // "outside" stays closed to it with 0700.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::filesystem::path root = dir.file("root"), outside = dir.file("outside");
    std::filesystem::create_directory(root);
    std::filesystem::create_directory(outside);
    ASSERT_EQ(::chmod(outside.c_str(), 0700), 0);
    ASSERT_TRUE(platform::testing::giveToOtherAccount(root));
    const std::string dead = std::to_string(endedProcess());
    for (const std::string& name : {std::string("000009.wav"), std::string("000010.scp"),
                                    "000011.wav.new" + dead + "-0", "000012.scp.new" + dead})
        std::ofstream(outside / name) << "root's";
    // Taken before the first sweep; each case compares the whole listing with it, so a single
    // removed file shows.
    const std::set<std::string> before = namesIn(outside);
    for (const char* link : {"user", "scripts"}) {
        std::filesystem::create_symlink(outside, root / link);
        ASSERT_TRUE(platform::testing::giveToOtherAccount(root / link));
    }
    ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
    // The strings in said need only occur somewhere in an error, so each names the folder and the
    // beginning of the reason. In the first case "user/" and "scripts" are relative and are
    // resolved under the data root, where the links stand.
    struct Case {
        const char* what;
        std::string phrases, scripts;
        std::vector<std::string> said;
    } cases[] = {
        {"through its links",
         "user/",
         "scripts",
         {(root / "user/").string() + " is not swept: a link on the way to it lies in a folder another "
                                      "account can change.",
          (root / "scripts").string() + " is not swept: a link"}},
        {"named by its registry",
         outside.string(),
         outside.string() + "/",
         {outside.string() + " is not swept: it lies outside the data root " + root.string() +
              ", and root removes files only there.",
          outside.string() + "/ is not swept: it lies outside"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message of the first case could satisfy the second.
        errors.clear();
        settings.UserPhrasesLocation = c.phrases;
        settings.ScriptsLocation = c.scripts;
        open()->SweepStoreFolders();
        EXPECT_EQ(namesIn(outside), before);
        for (const std::string& said : c.said)
            EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                    [&](const std::string& e) { return e.find(said) != std::string::npos; }))
                << said << (errors.empty() ? "" : "\n" + errors.front());
    }
}

// The other account swaps its store folder for its link to root's folder outside, in a tight loop,
// while root sweeps again and again: nothing outside is removed whichever the name is when the sweep
// opens it, lists it or removes from it.
TEST_F(VoiceDatabaseTest, RootSweepsNothingOutsideWhileTheStoreFolderIsSwapped) {
    if (::geteuid() != 0 || !platform::testing::otherAccount())
        GTEST_SKIP() << "needs root and the account nobody, to hand files to another account";
    voicehub_testing::createVoiceDatabase(dir.file("VHB.db"));
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::filesystem::path root = dir.file("root"), outside = dir.file("outside");
    std::filesystem::create_directories(root / "user");
    std::filesystem::create_directory(outside);
    ASSERT_EQ(::chmod(outside.c_str(), 0700), 0);
    const std::string dead = std::to_string(endedProcess());
    for (const std::string& name :
         {std::string("000009.wav"), std::string("000010.scp"), "000011.wav.new" + dead + "-0"})
        std::ofstream(outside / name) << "root's";
    const std::set<std::string> before = namesIn(outside);
    // The link stands beside the real folder in the other account's root, so exchanging the two
    // names is all it takes to turn the store folder into a way out.
    std::filesystem::create_symlink(outside, root / "user.swap");
    for (const std::filesystem::path& p : {root, root / "user", root / "user.swap"})
        ASSERT_TRUE(platform::testing::giveToOtherAccount(p));
    // The real folder, wherever its name is, holds an orphan and a dead writer's file each round.
    const int real = ::open((root / "user").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(real, 0);
    ::setenv("CALLPLEXA_ROOT", root.c_str(), 1);
    settings.UserPhrasesLocation = "user/";
    // Both settings name the same folder, one with and one without a slash, so each round sweeps
    // it twice: for phrase files and for script files.
    settings.ScriptsLocation = "user";
    auto info = open();
    {
        // Lives in its own block, so the swapping has ended before the folder outside is listed
        // for the last time.
        platform::testing::NameSwapper swapper({{root / "user", root / "user.swap"}});
        ASSERT_TRUE(swapper.started());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Ends after 150 rounds or 20 seconds, whichever comes first, so a slow machine cannot
        // hold up the test run.
        for (int round = 0; round < 150 && std::chrono::steady_clock::now() < deadline; ++round) {
            // Made anew each round, so that the sweep always finds something to remove and goes
            // through its listing and removing steps while the names change.
            for (const std::string& name :
                 {std::string("000020.wav"), std::string("000021.scp"), "000022.wav.new" + dead + "-0"})
                ::close(::openat(real, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            info->SweepStoreFolders();
        }
        // If the swapper had died early, the rounds after it would have met no swapping and the
        // result would prove little.
        EXPECT_TRUE(swapper.running());
    }
    ::close(real);
    EXPECT_EQ(namesIn(outside), before);
}
