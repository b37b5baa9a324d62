// The stored and shown forms of forward destinations, and the two combo boxes of an editor.
#include <QComboBox>

#include <string>
#include <vector>

#include "admin/editing/forward_destinations.h"
#include "editing_fixture.h"

namespace admin {
namespace {

// Converts destinations between the pair an editor shows, type and name, and the pair that is
// stored, code and value, and checks the combo boxes built on this. All tests share the graph
// filled by the constructor, because a stored queue is just RQUE and a reference: its shown type
// has to come from the queue's own type. The combo tests choose an entry in types_, let the
// routine rebuild destinations_ for it, and compare the names offered.
class AdminForwardDestinations : public testing::EditingTest {
protected:
    // ACDQ, AUTO, INTRQ and APPQ each have a shown type of their own, CNSLQ and CONDQ share
    // "Console Queue", CALLQ has none, and an empty type counts as no destination. With two ACDQ
    // queues, one is left to offer when the other is being edited.
    AdminForwardDestinations() {
        addQueue(graph_, "Q00000001", "Sales", "ACDQ");
        addQueue(graph_, "Q00000002", "Voice", "AUTO");
        addQueue(graph_, "Q00000003", "Chat", "INTRQ");
        addQueue(graph_, "Q00000004", "Apps", "APPQ");
        addQueue(graph_, "Q00000005", "Desk", "CNSLQ");
        addQueue(graph_, "Q00000006", "Night", "CONDQ");
        addQueue(graph_, "Q00000007", "Support", "ACDQ");
        addQueue(graph_, "Q00000008", "Odd", "CALLQ");
        addQueue(graph_, "Q00000009", "Untyped", "");
        // Only "hot" is both an AGT login and hotdesking; "cold" lacks the flag and "super" the
        // login type, so neither may be offered.
        addAgent(graph_, "A00000001", "hot", "AGT", true);
        addAgent(graph_, "A00000002", "cold", "AGT", false);
        addAgent(graph_, "A00000003", "super", "SUP", true);
        graph_.DefaultDetails.Main_Device_Group = " 2000 ";
        for (const char* type : {"Device", "Queue", "Voice session", "Web Queue", "Application queue",
                                 "Console Queue", "Hotdesking agent", "Voice mail", "None"})
            types_.addItem(type);
    }
    std::vector<std::string> items() const {
        std::vector<std::string> out;
        for (int i = 0; i < destinations_.count(); ++i)
            out.push_back(destinations_.itemText(i).toStdString());
        return out;
    }

    TQDXStaticDetails graph_;
    QComboBox types_, destinations_;
};

TEST_F(AdminForwardDestinations, VoiceMailKeepsItsStoredCodeAndComesBackAsVoiceMail) {
    // Stored as the text "None", which the other programs read; read back as voice mail.
    EXPECT_EQ(DestinationTypeToCode("Voice mail"), "None");
    // Voice mail has no name to look up, so the empty one is not an error and the value becomes
    // the text "None".
    EXPECT_EQ(ResolveDestinationRef(graph_, "Voice mail", ""), "None");
    EXPECT_EQ(DestinationCodeToType(graph_, "None", "None"), "Voice mail");
    EXPECT_EQ(ResolveDestinationName(graph_, "None", "None"), "None");
    // "No destination" stays apart from it.
    EXPECT_EQ(DestinationTypeToCode("none"), "RNONE");
    // The value is "None" for voice mail and for no destination alike; the code alone tells them
    // apart.
    EXPECT_EQ(DestinationCodeToType(graph_, "RNONE", "None"), "None");
}

TEST_F(AdminForwardDestinations, StoredPairsAndShownPairsConvertBothWays) {
    // The first two fields are the shown pair, the last two the stored pair; every row has to
    // convert in both directions.
    struct Case {
        std::string type, name, code, value;
    };
    const std::vector<Case> cases = {
        {"Device", "2001#", "RDEV", "2001#"},
        {"Queue", "Sales", "RQUE", "Q00000001"},
        {"Voice session", "Voice", "RQUE", "Q00000002"},
        {"Web Queue", "Chat", "RQUE", "Q00000003"},
        {"Application queue", "Apps", "RQUE", "Q00000004"},
        {"Console Queue", "Night", "RQUE", "Q00000006"},
        {"Hotdesking agent", "hot", "RAGT", "A00000001"},
        {"None", "None", "RNONE", "None"},
    };
    for (const Case& c : cases) {
        // The added blanks must be trimmed before the type name is compared.
        EXPECT_EQ(DestinationTypeToCode(" " + c.type + " "), c.code) << c.type;
        EXPECT_EQ(ResolveDestinationRef(graph_, c.type, c.name), c.value) << c.type;
        EXPECT_EQ(DestinationCodeToType(graph_, c.code, c.value), c.type) << c.type;
        EXPECT_EQ(ResolveDestinationName(graph_, c.code, c.value), c.name) << c.type;
    }
    EXPECT_EQ(DestinationTypeToCode(""), "RNONE");
    EXPECT_EQ(DestinationTypeToCode("queue"), "None"); // type names other than None are exact
    // A name no queue has is not "None", but nothing.
    EXPECT_EQ(ResolveDestinationRef(graph_, "Queue", "Gone"), "");
    // The word "none" is recognised in lower case too and stored as "None", unlike the unknown
    // name above, which gives an empty text.
    EXPECT_EQ(ResolveDestinationRef(graph_, "Queue", "none"), "None");
    // A deleted queue, or one without a type, shows as no destination; another type as nothing.
    EXPECT_EQ(DestinationCodeToType(graph_, "RQUE", "Q99999999"), "None");
    EXPECT_EQ(ResolveDestinationName(graph_, "RQUE", "Q99999999"), "None");
    EXPECT_EQ(DestinationCodeToType(graph_, "RQUE", "Q00000009"), "None");
    EXPECT_EQ(DestinationCodeToType(graph_, "RQUE", "Q00000008"), "");
    EXPECT_EQ(DestinationCodeToType(graph_, "RQUE ", "Q00000001"), "None");   // codes are exact here
    EXPECT_EQ(ResolveDestinationName(graph_, "RQUE ", "Q00000001"), "Sales"); // and trimmed there
    // Without a graph nothing is found.
    EXPECT_EQ(DestinationCodeToType(TDestinationGraph(), "RQUE", "Q00000001"), "None");
    EXPECT_EQ(ResolveDestinationRef(TDestinationGraph(), "Queue", "Sales"), "");
}

TEST_F(AdminForwardDestinations, TheHuntGroupHeadIgnoresBlanksButNotLetterCase) {
    // The head is stored as " 2000 ", so both sides have to be trimmed before they are compared.
    EXPECT_TRUE(IsHuntGroupHeadNumber("2000", graph_));
    EXPECT_TRUE(IsHuntGroupHeadNumber("  2000\t", graph_));
    // The whole number has to match; beginning with 2000 is not enough.
    EXPECT_FALSE(IsHuntGroupHeadNumber("20000", graph_));
    graph_.DefaultDetails.Main_Device_Group = "HG1";
    EXPECT_TRUE(IsHuntGroupHeadNumber(" HG1", graph_));
    EXPECT_FALSE(IsHuntGroupHeadNumber("hg1", graph_));
    // Without a graph there is no head to compare with, so the answer is false.
    EXPECT_FALSE(IsHuntGroupHeadNumber("HG1", TDestinationGraph()));
}

TEST_F(AdminForwardDestinations, TheCombosOfferOnlyHotdeskingAgentsAndOtherQueuesOfTheKind) {
    types_.setCurrentIndex(types_.findText("Hotdesking agent"));
    FillDestinationNameCombo(types_, destinations_, graph_, nullptr, "");
    EXPECT_EQ(items(), (std::vector<std::string>{"None", "hot"}));
    EXPECT_EQ(destinations_.currentIndex(), 0);
    EXPECT_TRUE(destinations_.isEnabled());
    // The fill leaves the index of the type it worked for in the Tag property of the type combo.
    EXPECT_EQ(types_.property("Tag").toInt(), types_.currentIndex());

    // The queue being edited is not its own destination.
    types_.setCurrentIndex(types_.findText("Queue"));
    FillDestinationNameCombo(types_, destinations_, graph_, nullptr, "Q00000001");
    // Sales is left out as the queue being edited, and queues of other kinds are not offered,
    // which leaves Support.
    EXPECT_EQ(items(), (std::vector<std::string>{"None", "Support"}));
    types_.setCurrentIndex(types_.findText("Console Queue"));
    FillDestinationNameCombo(types_, destinations_, graph_, nullptr, "");
    EXPECT_EQ(items(), (std::vector<std::string>{"None", "Desk", "Night"}));
    // "None" is selected but carries no object, so a null result does not mean that nothing is
    // selected.
    EXPECT_EQ(GetSelectedComboObject(&destinations_), nullptr);
    destinations_.setCurrentIndex(2);
    // The combo hands back the graph's own queue, not a copy, so the graph has to outlive the use
    // of this pointer.
    EXPECT_EQ(GetSelectedComboObject(&destinations_), graph_.Queues.FindByRef("Q00000006"));

    for (const char* off : {"Voice mail", "None"}) {
        types_.setCurrentIndex(types_.findText(off));
        FillDestinationNameCombo(types_, destinations_, graph_, nullptr, "");
        EXPECT_FALSE(destinations_.isEnabled()) << off;
    }
    // Read after the loop, so this is the offer for the type "None", the last one tried.
    EXPECT_EQ(items(), std::vector<std::string>{"None"});
    // With no type selected even the "None" entry goes, and asking for the selected object still
    // has to work on the empty combo.
    types_.setCurrentIndex(-1);
    FillDestinationNameCombo(types_, destinations_, graph_, nullptr, "");
    EXPECT_EQ(destinations_.count(), 0);
    EXPECT_EQ(GetSelectedComboObject(&destinations_), nullptr);
}

TEST_F(AdminForwardDestinations, SettingTheCombosShowsAStoredDestination) {
    // The name is padded and must still find the entry "Support".
    SetDestinationCombos(types_, destinations_, "Queue", nullptr, graph_, "", " Support ");
    EXPECT_EQ(types_.currentText(), "Queue");
    EXPECT_EQ(destinations_.currentText(), "Support");
    SetDestinationCombos(types_, destinations_, "Hotdesking agent", nullptr, graph_, "", "cold");
    EXPECT_EQ(destinations_.currentText(), "None"); // not offered, so not selected
    SetDestinationCombos(types_, destinations_, "Device", nullptr, graph_, "", "2001#");
    EXPECT_EQ(types_.currentText(), "Device");
    EXPECT_EQ(destinations_.currentText(), "2001#");
    // Devices are not listed in the graph's queues or agents, so the number is free text and the
    // combo has to allow typing.
    EXPECT_TRUE(destinations_.isEditable());
    SetDestinationCombos(types_, destinations_, "Voice mail", nullptr, graph_, "", "None");
    EXPECT_EQ(types_.currentText(), "Voice mail");
    EXPECT_FALSE(destinations_.isEnabled());
    // An unknown type falls back to "None"; the "Voice mail" of the call before must not stay
    // selected.
    SetDestinationCombos(types_, destinations_, "Mystery", nullptr, graph_, "", "x");
    EXPECT_EQ(types_.currentText(), "None");
}

} // namespace
} // namespace admin
