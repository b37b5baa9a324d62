// The voice-script model: the text it writes and reads, what the voice server makes of that text,
// and the sections of other box kinds it keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "admin/tables/config_graphs.h"
#include "admin/voice/voice_script.h"
#include "voiceserver/data/script.h"

namespace admin {
namespace {

using Text = std::vector<std::string>;

// A menu: Main asks for a key (1 goes to Hours, # to a queue, * ends), Hours plays and ends.
const Text kMenu = {
    "[SCRIPT DETAILS]",
    "Script ID=SCR000012",
    "Script Description=Opening hours",
    "Script Path=/voice/scripts/",
    "Starting Box=Main",
    "",
    "[DECISION BOX=Main]",
    "Box Name=Main",
    "Box Description=Welcome",
    "Greeting Message=MSG000001",
    "Invalid Digit Message=MSG000002",
    "Retries=3",
    "Max Retries Action=QXFER",
    "Max Retries Param=QUE000001",
    "Time Out=10",
    "Time Out Action=TERMINATE",
    "Time Out Param=",
    "Action1=GOTO BOX",
    "Param1=Hours",
    "ActionHash=QXFER",
    "ParamHash=QUE000001",
    "ActionStar=TERMINATE",
    "ParamStar=",
    "",
    "[PLAY MESSAGE BOX=Hours]",
    "Box Name=Hours",
    "Box Description=Our hours",
    "Greeting Message=MSG000003",
    "Follow On Action=TERMINATE",
    "Follow On Param=",
    "",
    "[END]",
};

class AdminVoiceScript : public ::testing::Test {
protected:
    AdminVoiceScript() {
        queue.QueueRef = "QUE000001";
        queue.QueueName = "Reception";
        script.Queues.Items.push_back(&queue);
    }
    bool load(const Text& text) {
        script.Clear();
        return script.LoadScriptFile(text);
    }
    TQDXQueueDetails queue;
    TScript script;
};

TEST_F(AdminVoiceScript, AScriptReadsIntoItsBoxesAndWritesBackTheSameTextThatTheVoiceServerRuns) {
    ASSERT_TRUE(load(kMenu));
    EXPECT_EQ(script.Location.ID, "SCR000012");
    EXPECT_EQ(script.Location.FileName, "000012.scp");
    ASSERT_EQ(script.DecisionBoxes.Count(), 1u);
    ASSERT_EQ(script.MessageBoxes.Count(), 1u);
    const TDecisionBox& main = *script.DecisionBoxes.Item(0);
    EXPECT_EQ(script.StartingBox, &main);
    ASSERT_EQ(main.DigitOptions.Count(), 3u);
    EXPECT_EQ(main.DigitOptions.Item(0)->ReadDescription(), "Tone 1 - Goto Box : Hours");
    EXPECT_EQ(main.DigitOptions.Item(1)->ReadDescription(), "Tone # - Transfer To Queue : Reception");
    EXPECT_EQ(main.DigitOptions.Item(2)->ReadDescription(), "Tone * - End Script");
    EXPECT_EQ((std::vector<int32_t>{main.DigitOptions.Item(0)->BranchNumber,
                                    main.DigitOptions.Item(1)->BranchNumber,
                                    main.DigitOptions.Item(2)->BranchNumber, main.InvalidDigits.BranchNumber,
                                    main.TimeOut.BranchNumber}),
              (std::vector<int32_t>{1, 12, 11, 13, 14}));
    EXPECT_EQ(main.InvalidDigits.ReadDescription(), "Invalid Digits - Transfer To Queue : Reception");
    EXPECT_EQ(main.TimeOut.Seconds, 10);
    EXPECT_EQ(script.MessageBoxes.Item(0)->FollowOn.ReadDescription(), "End Script");

    ASSERT_TRUE(script.SaveScriptFile());
    EXPECT_EQ(script.Lines, kMenu);
    EXPECT_EQ(script.ScriptLines, kMenu);

    // The voice server makes the same boxes of it.
    voiceserver::TScript served;
    ASSERT_TRUE(served.LoadScriptLines(script.Lines));
    ASSERT_NE(served.StartingBox, nullptr);
    EXPECT_EQ(served.StartingBox->Name, "Main");
    auto* d = dynamic_cast<voiceserver::TDecisionBox*>(served.Box("Main"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->DigitOptions.Count(), 3);
    std::vector<std::string> options;
    for (int i = 0; i < d->DigitOptions.Count(); ++i) {
        const voiceserver::TDigits& o = *d->DigitOptions.Item(i);
        options.push_back(std::string(1, o.Digit) + " " + o.Outcome.Action + " " + o.Outcome.Param);
    }
    std::sort(options.begin(), options.end());
    EXPECT_EQ(options, (std::vector<std::string>{"# QXFER QUE000001", "* TERMINATE ", "1 GOTO BOX Hours"}));
    EXPECT_EQ(d->InvalidDigits.Retries, 3);
    EXPECT_EQ(d->TimeOut.Seconds, 10);
    auto* m = dynamic_cast<voiceserver::TMessageBox*>(served.Box("Hours"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->FollowOn.Action, "TERMINATE");
}

TEST_F(AdminVoiceScript, NamesKeysAndStartingBoxesAreReadAsTheTextSaysAndNoMore) {
    // Keys and words in box sections are compared upper-cased; H and S address # and *; other
    // key names are skipped; a Param before its Action finds no action and is lost.
    Text text = {"[SCRIPT DETAILS]",
                 "Starting Box=Main",
                 "[DECISION BOX=Main]",
                 "ACTION1=goto box",
                 "param1=Main",
                 "ActionH=XXFER",
                 "ParamHash=2001",
                 "Action*=TERMINATE",
                 "ActionX=TERMINATE",
                 "Param2=Lost",
                 "Action2=GOTO BOX",
                 "Action3=NOWHERE",
                 "[END]"};
    ASSERT_TRUE(load(text));
    const TDecisionBox& main = *script.DecisionBoxes.Item(0);
    ASSERT_EQ(main.DigitOptions.Count(), 4u);
    EXPECT_EQ(main.DigitOptions.Item(0)->ReadDescription(), "Tone 1 - Goto Box : Main");
    EXPECT_EQ(main.DigitOptions.Item(1)->ReadDescription(), "Tone # - Transfer To Device : 2001");
    EXPECT_EQ(main.DigitOptions.Item(2)->ReadDescription(), "Tone 2 - Goto Box : ");
    EXPECT_EQ(main.DigitOptions.Item(3)->Action.Code, TAction::None);
    EXPECT_TRUE(script.DecisionBoxes.BoxNameExists("main"));
    EXPECT_FALSE(script.DecisionBoxes.BoxNameExists("mai"));

    // A box named as the starting box but for its case is not the starting box, and the script
    // cannot be written until one is set.
    text[1] = "Starting Box=MAIN";
    ASSERT_TRUE(load(text));
    EXPECT_EQ(script.StartingBox, nullptr);
    EXPECT_FALSE(script.SaveScriptFile());
    script.StartingBox = script.DecisionBoxes.Item(0);
    EXPECT_TRUE(script.SaveScriptFile());

    // Two sections of one name make two boxes; the starting one comes first.
    ASSERT_TRUE(load({"Starting Box=B", "[DECISION BOX=A]", "Box Description=1", "[DECISION BOX=A]",
                      "Box Description=2", "[PLAY MESSAGE BOX=B]", "Box Name=B", "[END]"}));
    ASSERT_EQ(script.DecisionBoxes.Count(), 2u);
    EXPECT_EQ(script.DecisionBoxes.Item(0)->Name, "A");
    EXPECT_EQ(script.DecisionBoxes.Item(1)->Description, "2");
    EXPECT_EQ(script.StartingBox, script.MessageBoxes.Item(0));

    // A decision box without options writes its numbers and no key lines.
    script.Clear();
    script.DecisionBoxes.Add(std::make_unique<TDecisionBox>("Only"));
    script.StartingBox = script.DecisionBoxes.Item(0);
    ASSERT_TRUE(script.SaveScriptFile());
    const Text& out = script.Lines;
    EXPECT_NE(std::find(out.begin(), out.end(), "Retries=0"), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "Time Out=0"), out.end());
    EXPECT_EQ(
        std::count_if(out.begin(), out.end(),
                      [](const std::string& l) { return l.starts_with("Action") || l.starts_with("Param"); }),
        0);

    // Texts that do not load.
    const std::vector<Text> bad = {
        {"[SCRIPT DETAILS]", "Starting Box=A", "[DECISION BOX=A]", "Retries=x", "[END]"},
        {"[SCRIPT DETAILS]", "", "[DECISION BOX=A]", "Time Out=", "[END]"},
        {"[SCRIPT DETAILS]", "[PLAY MESSAGE BOX=A]", "Box Name=A"},
        {"[END]", "[PLAY MESSAGE BOX=A]", "Box Name=A", "[OTHER]"},
    };
    for (const Text& t : bad)
        EXPECT_FALSE(load(t)) << t[2];

    TScriptLocation location;
    location.SetID("SCR000012");
    EXPECT_EQ(location.FileName, "000012.scp");
    location.SetID("");
    EXPECT_EQ(location.FileName, ".scp");
}

TEST_F(AdminVoiceScript, SectionsOfOtherBoxKindsAreKeptAndWrittenBack) {
    Text text = kMenu;
    const Text lookup = {
        "[DB LOOKUP BOX=Account]", "Box Name=Account", "Data Source=Accounts", "{MATCH RULES", "Rule=1", "}"};
    text.insert(text.end() - 1, lookup.begin(), lookup.end());
    text.insert(text.end() - 1, "");
    ASSERT_TRUE(load(text));
    ASSERT_EQ(script.OtherSections.size(), 1u);
    EXPECT_EQ(script.OtherSections[0], lookup);
    ASSERT_TRUE(script.SaveScriptFile());
    EXPECT_EQ(script.Lines, text);

    // The kept box may be where the call starts.
    text[4] = "Starting Box=Account";
    ASSERT_TRUE(load(text));
    EXPECT_EQ(script.StartingBox, nullptr);
    ASSERT_TRUE(script.SaveScriptFile());
    EXPECT_EQ(script.Lines, text);
}

} // namespace
} // namespace admin
