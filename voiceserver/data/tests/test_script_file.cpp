/*
 * Checks how a script file becomes a script with linked boxes. Most tests write lines to a file in
 * a temporary folder, load it through a TScript and compare the boxes with what the lines say. The
 * fixture supplies the messages and settings that loading looks things up in, so a message
 * reference in a file should end as a pointer into its message list. Other tests cover files that
 * must be refused, links and FIFOs, a second reading into the same script, and the list of
 * permitted data sources.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "db_test_support.h"
#include "platform/registry.h"
#include "platform/riff.h"
#include "voiceserver/data/script.h"
#include "voiceserver/data/settings.h"
#include "voiceserver/data/voice_objects.h"

using namespace voiceserver;

namespace {

class ScriptFileTest : public ::testing::Test {
protected:
    // ReadSettings() comes first so that it cannot overwrite the scripts folder set after it. The
    // three messages are the ones a script can refer to with success; any other reference has
    // nothing to point at.
    ScriptFileTest() : registry(dir.file("registry.txt")), settings(registry) {
        settings.ReadSettings();
        settings.ScriptsLocation = dir.path() + "/";
        for (const char* ref : {"MSG000001", "MSG000002", "MSG000003"}) {
            auto m = std::make_unique<TVoiceMessage>();
            m->UniqueRef = ref;
            m->MessageType = 1;
            messages.Add(ref, std::move(m));
        }
        sources.Messages = &messages;
        sources.Settings = &settings;
    }

    // A script over `lines` (joined with CRLF as the editor writes them), read through its file.
    std::unique_ptr<TScript> load(const std::vector<std::string>& lines, bool* ok = nullptr,
                                  const std::string& fileName = "000007.scp") {
        // Binary mode writes the CRLF pairs exactly as given.
        std::ofstream out(dir.file(fileName), std::ios::binary | std::ios::trunc);
        for (const std::string& l : lines)
            out << l << "\r\n";
        // Closed before the script reads the file, so that no line is still waiting in the
        // stream's buffer.
        out.close();
        auto s = std::make_unique<TScript>(&sources);
        // The reference is fixed and leads to file number 000007, so another fileName tests how
        // the file is found and not which script is loaded.
        s->SetScriptUniqueRef("SCR000007");
        const bool loaded = s->LoadScriptFile();
        // A caller that passes ok judges the result itself; without it, a failed load fails the
        // test. The script is returned in both cases.
        if (ok)
            *ok = loaded;
        else
            EXPECT_TRUE(loaded);
        EXPECT_EQ(s->Loaded, loaded);
        return s;
    }
    // Gives null both when no box has the name and when the box is of another kind, so one null
    // check in a test covers the two.
    template <class Box> Box* box(const TScript& s, const std::string& name) {
        return dynamic_cast<Box*>(s.Box(name));
    }

    // Members are built in the order of their declaration: the registry needs the folder, and the
    // settings need the registry, so these three must not change places.
    platform::db::testing::TempDir dir{"scripts"};
    platform::Registry registry;
    TApplicationSettings settings;
    TVoiceMessageList messages;
    TScriptSources sources;
};

TEST_F(ScriptFileTest, AnEditorFileGivesItsBoxesAndStartingBox) {
    auto s = load({"[SCRIPT DETAILS]",
                   "Script ID=SCR000007",
                   "Script Description=Night",
                   "Script Path=c:\\x",
                   "Starting Box=Main",
                   "",
                   "[DECISION BOX=Main]",
                   "Box Name=Main",
                   "Box Description=Menu",
                   "Greeting Message=MSG000001",
                   "Invalid Digit Message=MSG000002",
                   "Retries=2",
                   "Max Retries Action=TERMINATE",
                   "Max Retries Param=",
                   "Time Out=5",
                   "Time Out Action=GOTO BOX",
                   "Time Out Param=Bye",
                   "Action1=QXFER",
                   "Param1=Q100",
                   "ActionHash=GOTO BOX",
                   "ParamHash=Bye",
                   "ActionStar=XXFER",
                   "ParamStar=2001",
                   "ActionX=AXFER",
                   "ParamX=9",
                   "{",
                   "0123=MSG000003",
                   "0999=MSG999999",
                   "{END GREETINGS}",
                   "",
                   "",
                   "[PLAY MESSAGE BOX=Bye]",
                   "Box Name=Bye",
                   "Box Description=Goodbye",
                   "Greeting Message=MSG000003",
                   "Follow On Action=TERMINATE",
                   "Follow On Param=",
                   "",
                   "[END]"});
    EXPECT_EQ(s->Number, "000007");
    // Asked for in capitals although the file says Main: box names are found whatever their case.
    auto* main = box<TDecisionBox>(*s, "MAIN");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(s->StartingBox, main);
    EXPECT_EQ(main->Description, "Menu");
    EXPECT_EQ(main->GreetingMessage, messages.ByKey("MSG000001"));
    EXPECT_EQ(main->InvalidDigits.Message, messages.ByKey("MSG000002"));
    EXPECT_EQ(main->InvalidDigits.Retries, 2);
    EXPECT_EQ(main->InvalidDigits.MaxRetriesOutcome.Action, "TERMINATE");
    // The file has no line for this outcome. After an invalid digit the caller is sent back to the
    // same box, so the loader fills in GOTO BOX with the box's own name.
    EXPECT_EQ(main->InvalidDigits.RetryOutcome.Action, "GOTO BOX");
    EXPECT_EQ(main->InvalidDigits.RetryOutcome.Param, "Main");
    EXPECT_EQ(main->TimeOut.Seconds, 5);
    EXPECT_EQ(main->TimeOut.Outcome.Param, "Bye");
    ASSERT_EQ(main->DigitOptions.Count(), 3); // "ActionX" names no digit
    EXPECT_EQ(main->DigitOptions.ByKey("1")->Outcome.Action, "QXFER");
    EXPECT_EQ(main->DigitOptions.ByKey("1")->Outcome.Param, "Q100");
    EXPECT_EQ(main->DigitOptions.ByKey("#")->Outcome.Param, "Bye");
    EXPECT_EQ(main->DigitOptions.ByKey("*")->Outcome.Action, "XXFER");
    EXPECT_EQ(main->DigitOptions.ByKey("*")->Digit, '*');
    // Both greetings are kept, though MSG999999 is not among the messages; its entry stays with a
    // null message, as the check on 0999 below shows.
    ASSERT_EQ(main->CLIGreetings.Count(), 2);
    EXPECT_EQ(main->CLIGreetings.ByKey("0123")->Message, messages.ByKey("MSG000003"));
    EXPECT_EQ(main->CLIGreetings.ByKey("0999")->Message, nullptr);
    auto* bye = box<TMessageBox>(*s, "Bye");
    ASSERT_NE(bye, nullptr);
    EXPECT_EQ(bye->FollowOn.Action, "TERMINATE");
    EXPECT_EQ(bye->GreetingMessage, messages.ByKey("MSG000003"));
}

TEST_F(ScriptFileTest, KeysIgnoreCaseExceptStartingBox) {
    // Section names and the other keys are written in unusual case and still work; STARTING BOX
    // alone is not recognised, which leaves both the name and the pointer empty.
    auto s = load({"[script details]", "STARTING BOX=M", "[Play Message Box=M]", "GREETING MESSAGE=MSG000001",
                   "follow on action=TERMINATE", "[END]"});
    auto* m = box<TMessageBox>(*s, "m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GreetingMessage, messages.ByKey("MSG000001"));
    EXPECT_EQ(m->FollowOn.Action, "TERMINATE");
    EXPECT_EQ(s->StartingBoxName, "");
    EXPECT_EQ(s->StartingBox, nullptr);

    // Script details after the boxes: the starting box name comes too late.
    auto late = load({"[PLAY MESSAGE BOX=M]", "[SCRIPT DETAILS]", "Starting Box=M", "[END]"});
    EXPECT_EQ(late->StartingBoxName, "M");
    // The name is stored, but it is not matched with a box that was read before it.
    EXPECT_EQ(late->StartingBox, nullptr);
}

TEST_F(ScriptFileTest, TerminateDigitBeforeLengthIgnoresTheLength) {
    // The order of the keys decides: once a terminating digit is set, a Digit Length that follows
    // is ignored and stays 0.
    auto first = load({"[GET DIGITS BOX=G]", "Terminate Digit=#", "Digit Length=4", "[END]"});
    auto* g = box<TGetDigitsBox>(*first, "G");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->TerminateDigitSet);
    EXPECT_EQ(g->TerminateDigit, '#');
    EXPECT_EQ(g->DigitLength, 0);

    // Here the length comes first, so 4 is kept beside the terminating digit. The second Terminate
    // Digit line, whose value is a space, does not unset the first.
    auto second =
        load({"[GET DIGITS BOX=G]", "Digit Length=4", "Terminate Digit=#", "Terminate Digit= ", "Retries=1",
              "Max Retries Param=Bye", "Follow On Action=GOTO BOX", "Follow On Param=L", "[END]"});
    g = box<TGetDigitsBox>(*second, "G");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->TerminateDigitSet);
    EXPECT_EQ(g->DigitLength, 4);
    // As with a decision box, the retry goes back to the box itself.
    EXPECT_EQ(g->InvalidDigits.RetryOutcome.Param, "G");
    EXPECT_EQ(g->FollowOn.Param, "L");
}

TEST_F(ScriptFileTest, LookupBoxesReadRulesCallDataAndValues) {
    // Puts every block of a static lookup box into one file: two named rule lists, call data for
    // match and no match, values, and the default actions. The blank lines inside the blocks are
    // deliberate and must not end them or add entries.
    auto s = load({"[STATIC LOOKUP BOX=S]",
                   "Lookup Based On=GETDIGITS",
                   "Lookup Based On Box Name=G",
                   "{Zeta}",
                   "CLI Number,CONTAINS,0123,QXFER,Q7",
                   "DDI Number,=,5000,XXFER,a,b,2002",
                   "{alpha}",
                   "CLI Number,<>,1, x ,",
                   "{END RULES}",
                   "",
                   "MATCH CALL DATA",
                   "CLI Number=Caller",
                   "G=Account",
                   "",
                   "END CALL DATA",
                   "NO MATCH CALL DATA",
                   "DDI Number=Dialled",
                   "END CALL DATA",
                   "STATIC LOOKUP VALUES",
                   "abc",
                   "",
                   "Def",
                   "END STATIC LOOKUP VALUES",
                   "",
                   "Match Action=QXFER",
                   "Match Param=Q1",
                   "No Match Action=RETRY",
                   "No Match Param=G",
                   "[END]"});
    auto* b = box<TStaticLookupBox>(*s, "S");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->BasedOn, "GETDIGITS");
    EXPECT_EQ(b->BasedOnBoxName, "G");
    ASSERT_EQ(b->MatchRules.Criteria.Count(), 2);
    // Criteria lists are kept under their upper-cased names: "ALPHA" before "ZETA".
    EXPECT_EQ(b->MatchRules.Criteria.Item(0)->Name, "alpha");
    const TRuleCriteriaList* zeta = b->MatchRules.Criteria.ByKey("zeta");
    ASSERT_EQ(zeta->Conditions.size(), 2u);
    const TRuleCondition& c = zeta->Conditions[0];
    EXPECT_EQ(c.LeftOperand, "CLI Number");
    EXPECT_EQ(c.Operator, "CONTAINS");
    EXPECT_EQ(c.RightOperand, "0123");
    EXPECT_EQ(c.Outcome.Action, "QXFER");
    EXPECT_EQ(c.Outcome.Param, "Q7");
    // Three fields follow the action here, a, b and 2002, and the last one is what remains.
    EXPECT_EQ(zeta->Conditions[1].Outcome.Param, "2002"); // a sixth field replaces the param
    const TRuleCondition& spaced = b->MatchRules.Criteria.Item(0)->Conditions.at(0);
    EXPECT_EQ(spaced.Outcome.Action, " x "); // fields as they stand
    // The line ends in a comma, so its last field is empty and still accepted.
    EXPECT_EQ(spaced.Outcome.Param, "");
    ASSERT_EQ(b->MatchCallData.Count(), 2);
    // In a call data line the left side is the source and the right side the key: G=Account is
    // found under ACCOUNT with G as its source.
    EXPECT_EQ(b->MatchCallData.ByKey("ACCOUNT")->Source, "G");
    EXPECT_EQ(b->NoMatchCallData.ByKey("Dialled")->Source, "DDI Number");
    // Three lines stand between the markers, but the blank one is not a value.
    EXPECT_EQ(b->StaticValues.Count(), 2);
    EXPECT_GE(b->StaticValues.IndexOf("DEF"), 0);
    // Match Action and Match Param stand outside the braces, so they form the default outcome and
    // not a rule.
    EXPECT_EQ(b->MatchRules.Default.Outcome.Param, "Q1");
    EXPECT_EQ(b->NoMatchRules.Default.Outcome.Action, "RETRY");
}

TEST_F(ScriptFileTest, BrokenFilesDoNotLoad) {
    // Apart from the empty file at the end, each case has one thing wrong, named beside it, so
    // that a failure points at a single rule.
    const std::vector<std::vector<std::string>> cases = {
        {"[SCRIPT DETAILS]", "Starting Box=M"},                   // no [END]
        {"[DECISION BOX=M]", "Retries=two", "[END]"},             // not an integer
        {"[DECISION BOX=M]", "Time Out=", "[END]"},               // empty integer
        {"[DECISION BOX=M]", "{", "1=MSG000001", "[END]"},        // greetings without their end
        {"[DB LOOKUP BOX=L]", "MATCH CALL DATA", "a=b", "[END]"}, // call data without its end
        {"[STATIC LOOKUP BOX=L]", "{R}", "[END]"},                // rules without their end
        {},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Starts as true, so a load that left it alone would fail the check below.
        bool ok = true;
        load(cases[i], &ok);
        EXPECT_FALSE(ok) << "case " << i;
    }
    // No file is written for this number, which covers the script whose file does not exist.
    auto missing = std::make_unique<TScript>(&sources);
    missing->SetScriptUniqueRef("SCR000404");
    EXPECT_FALSE(missing->LoadScriptFile());
}

TEST_F(ScriptFileTest, FilesAreFoundWhateverTheCaseOfTheirName) {
    // There is no file 000008 yet, and the path then comes back with the lower-case extension,
    // which is what a new file gets.
    EXPECT_EQ(ScriptFilePath(dir.path() + "/", "000008"), dir.file("000008.scp"));
    bool ok = false;
    // The file on disk has an upper-case extension, so on a file system that tells case apart the
    // plain path would miss it.
    auto s = load({"[PLAY MESSAGE BOX=M]", "[END]"}, &ok, "000007.SCP");
    EXPECT_TRUE(ok);
    EXPECT_NE(s->Box("M"), nullptr);
}

// Scripts and phrases come from files a peer names: a link in any voice folder that leads out of
// it is neither read nor written through, and a FIFO is refused without waiting for a writer.
TEST_F(ScriptFileTest, NoFileIsReachedThroughALinkOrTakenFromAFifo) {
    namespace fs = std::filesystem;
    // Lies in the temporary folder but outside the three voice folders made below, which is what
    // makes a link to it lead out.
    const std::string outside = dir.file("outside.wav");
    // A well-formed wave file, so that a refusal further down comes from the link and not from bad
    // contents.
    const std::string image = platform::encodeWave(platform::WaveFormat::pcm(1, 8000, 8), "kept");
    { std::ofstream(outside, std::ios::binary) << image; }
    for (const char* sub : {"scripts", "user", "system"})
        fs::create_directory(dir.file(sub));
    settings.ScriptsLocation = dir.file("scripts") + "/";
    settings.UserPhrasesLocation = dir.file("user") + "/";
    settings.SystemPhrasesLocation = dir.file("system") + "/";

    fs::create_symlink(outside, dir.file("scripts/000007.scp"));
    // A link that leads out gives an empty path, unlike a missing file, for which a path is
    // returned.
    EXPECT_EQ(ScriptFilePath(settings.ScriptsLocation, "000007"), "");
    std::vector<std::string> lines;
    // Reading and writing are tried with the full path as well, so the refusal does not rest on
    // ScriptFilePath alone.
    EXPECT_FALSE(ReadScriptFile(dir.file("scripts/000007.scp"), lines));
    EXPECT_FALSE(WriteScriptFile(dir.file("scripts/000007.scp"), {"[END]"}));
    auto script = std::make_unique<TScript>(&sources);
    script->SetScriptUniqueRef("SCR000007");
    EXPECT_FALSE(script->LoadScriptFile());

    // Both kinds are tried because the kind decides which settings folder the path is joined to.
    for (const TPhraseKind kind : {TPhraseKind::User, TPhraseKind::System}) {
        const std::string folder = kind == TPhraseKind::User ? "user" : "system";
        fs::create_symlink(outside, dir.file(folder + "/000001.wav"));
        TPhrase phrase;
        phrase.Kind = kind;
        phrase.Path = "000001.wav";
        EXPECT_FALSE(PhraseFile(phrase, settings)) << folder;
        platform::WaveFile wave;
        // The wave reader gets the link's path directly, without PhraseFile in front of it, and
        // has to refuse it on its own.
        EXPECT_FALSE(platform::readWaveFile(dir.file(folder + "/000001.wav"), wave, true, 1 << 20).ok())
            << folder;
    }
    // Shows that the write attempt above did not go through the link: the outside file still holds
    // its first contents.
    std::ifstream in(outside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), image);

    // Loading a script that is a FIFO would block the engine here for ever.
    ASSERT_EQ(::mkfifo(dir.file("scripts/000008.scp").c_str(), 0600), 0);
    script->SetScriptUniqueRef("SCR000008");
    EXPECT_FALSE(script->LoadScriptFile());
    EXPECT_FALSE(WriteScriptFile(ScriptFilePath(settings.ScriptsLocation, "000008"), {"[END]"}));
}

TEST_F(ScriptFileTest, ReadingAgainReusesBoxesOfTheSameName) {
    auto s = load({"[DECISION BOX=M]", "Action1=QXFER", "[END]"});
    TScriptBox* first = s->Box("M");
    // The second reading gets its lines directly and goes into the same script, whose box M is
    // already a decision box.
    ASSERT_TRUE(s->LoadScriptLines({"[DECISION BOX=M]", "Action2=XXFER", "[PLAY MESSAGE BOX=M]",
                                    "Follow On Action=TERMINATE", "[END]"}));
    EXPECT_EQ(s->Box("M"), first); // a section of another kind does not replace the box
    auto* d = box<TDecisionBox>(*s, "M");
    ASSERT_NE(d, nullptr);
    // The box object is kept, but its contents start afresh: the option for 1 from the first
    // reading is gone and just the one for 2 is there.
    EXPECT_EQ(d->DigitOptions.Count(), 1);
    EXPECT_NE(d->DigitOptions.ByKey("2"), nullptr);
}

TEST_F(ScriptFileTest, AForgottenMessageLeavesNoBoxPointingAtIt) {
    // MSG000001 stands in each place where these boxes can hold a message: as greeting, as invalid
    // digit message and as a greeting by caller number. MSG000002 stands beside it to show that
    // other messages are left alone.
    auto s = load({"[DECISION BOX=Menu]", "Greeting Message=MSG000001", "Invalid Digit Message=MSG000001",
                   "{", "0123=MSG000001", "0456=MSG000002", "{END GREETINGS}", "", "",
                   "[PLAY MESSAGE BOX=Bye]", "Greeting Message=MSG000001", "[GET DIGITS BOX=Entry]",
                   "Greeting Message=MSG000001", "Invalid Digit Message=MSG000002", "[END]"});
    const TVoiceMessage* gone = messages.ByKey("MSG000001");
    const TVoiceMessage* kept = messages.ByKey("MSG000002");
    // Clears the pointers in the boxes; the message itself stays in the fixture's list, so gone is
    // still a valid address here.
    s->ForgetMessage(gone);
    auto* menu = box<TDecisionBox>(*s, "Menu");
    auto* bye = box<TMessageBox>(*s, "Bye");
    auto* entry = box<TGetDigitsBox>(*s, "Entry");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(bye, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(menu->GreetingMessage, nullptr);
    EXPECT_EQ(menu->InvalidDigits.Message, nullptr);
    // The entry for 0123 remains with a null message, the same state as after loading an unknown
    // reference.
    EXPECT_EQ(menu->CLIGreetings.ByKey("0123")->Message, nullptr);
    EXPECT_EQ(menu->CLIGreetings.ByKey("0456")->Message, kept);
    EXPECT_EQ(bye->GreetingMessage, nullptr);
    EXPECT_EQ(entry->GreetingMessage, nullptr);
    EXPECT_EQ(entry->InvalidDigits.Message, kept);
}

TEST(LookupDataSources, OnlyNamedSourcesAreAllowed) {
    // Names are separated by semicolons, and neither case nor the space before crm counts.
    EXPECT_TRUE(LookupDataSourceAllowed("Sales; crm", "CRM"));
    EXPECT_TRUE(LookupDataSourceAllowed("Sales", "sales"));
    EXPECT_FALSE(LookupDataSourceAllowed("Sales;crm", "VHB"));
    // An empty list permits nothing; it does not mean that every source is open.
    EXPECT_FALSE(LookupDataSourceAllowed("", "VHB"));
    // The doubled semicolon leaves an empty entry in the list, which an empty name must not match.
    EXPECT_FALSE(LookupDataSourceAllowed("Sales;;", ""));
}

} // namespace
