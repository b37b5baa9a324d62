// The editors' routines on the graphs: unique logins, filter removal, the user of a contact, the
// copy of a break-hours template and the choice of resource groups.
#include <gmock/gmock.h>

#include "admin/base/registry_data.h"
#include "admin/master/graph_routines.h"
#include "admin/tables/directory_structure.h"
#include "master_fixture.h"
#include "serverlink/scramble.h"

namespace admin::testing {
namespace {

// The graph takes ownership of the user through Add. The returned pointer is only borrowed and is
// valid as long as the user stays in g.Agents.
TQDXAgentDetails* addUser(TQDXStaticDetails& g, const std::string& ref, const std::string& login,
                          const std::string& windows = {}, const std::string& fullName = {}) {
    auto user = std::make_unique<TQDXAgentDetails>();
    user->AgentRef = ref;
    user->LoginName = login;
    user->WebDirWindowsLogin = windows;
    user->FullName = fullName;
    return g.Agents.Add(std::move(user));
}

TEST(AdminGraphRoutines, LoginsAreMadeUniqueOnTheirOwnField) {
    TQDXStaticDetails g;
    // The second user has JSMITH_1 as its login but not as its Windows login, so a search on the
    // wrong field would give a different answer below.
    addUser(g, "AGT000001", "JSMITH", "JSMITH");
    addUser(g, "AGT000002", "JSMITH_1", "other");
    // JSMITH and JSMITH_1 are both taken, so the counter moves on to 2.
    EXPECT_EQ(MakeUniqueLoginName("JSMITH", g), "JSMITH_2");
    // Blanks and case are ignored when comparing, but the suffix is put after the text exactly as
    // passed in, so the blanks stay: " jsmith_1 " becomes " jsmith_1 _1".
    EXPECT_EQ(MakeUniqueLoginName(" jsmith_1 ", g), " jsmith_1 _1");
    EXPECT_EQ(MakeUniqueLoginName("ANNA", g), "ANNA");
    // Windows logins: trimmed and upper-cased on both sides.
    EXPECT_EQ(MakeUniqueWindowsLogin(" jsmith ", g), " jsmith _1");
    // JSMITH_1 is in use as a login only. No Windows login has it, so it comes back unchanged.
    EXPECT_EQ(MakeUniqueWindowsLogin("JSMITH_1", g), "JSMITH_1");
    EXPECT_EQ(MakeUniqueWindowsLogin("Other", g), "Other_1");
}

TEST(AdminGraphRoutines, RemovingTakesTheFirstTrimmedMatchAndHandsItOver) {
    TQDXQueueFilter filter;
    // The last two refs are equal once trimmed. Their blanks tell which of the two was taken.
    for (const char* ref : {"ITM000001", " ITM000002 ", "ITM000002"}) {
        auto item = std::make_unique<TQDXQueueFilterItem>(&filter);
        item->ItemRef = ref;
        filter.Items.Add(std::move(item));
    }
    TQDXQueueFilterItem wanted(&filter);
    wanted.ItemRef = "ITM000002 ";
    // The wanted item serves only as a key and need not be in the list. The match leaves the list
    // and belongs to the caller.
    std::unique_ptr<TQDXQueueFilterItem> taken = RemoveFilterItem(filter, wanted);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->ItemRef, " ITM000002 ");
    ASSERT_EQ(filter.Items.Count(), 2);
    EXPECT_EQ(filter.Items.Items(1)->ItemRef, "ITM000002");
    // Without a match the result is null and the list keeps its length.
    wanted.ItemRef = "ITM000009";
    EXPECT_EQ(RemoveFilterItem(filter, wanted), nullptr);
    EXPECT_EQ(filter.Items.Count(), 2);

    TQDXQueueFiltersList filters;
    for (const char* ref : {" FLT000001", "FLT000001"}) {
        auto f = std::make_unique<TQDXQueueFilter>();
        f->FilterRef = ref;
        filters.Add(std::move(f));
    }
    TQDXQueueFilter byRef;
    byRef.FilterRef = "FLT000001";
    EXPECT_EQ(RemoveQueueFilter(filters, byRef)->FilterRef, " FLT000001");
    EXPECT_EQ(filters.Count(), 1);
}

TEST(AdminGraphRoutines, RemoveAgentTakesItsSkillLinksOutOfTheSkills) {
    TQDXStaticDetails g;
    auto skill = std::make_unique<TQDXSkillDetails>();
    skill->SkillRef = "SKL000001";
    TQDXSkillDetails* s = g.Skills.Add(std::move(skill));
    for (const char* ref : {"AGT000001", "AGT000002"}) {
        TQDXAgentDetails* user = addUser(g, ref, ref);
        auto link = std::make_unique<TQDXAgentSkill>();
        link->Agent = user;
        link->Skill = s;
        // The user's Skills list owns the link and the skill refers to the same object. Removing
        // the user must therefore clear the skill's entry too, or it would point at a destroyed
        // link.
        s->AgentSkills.push_back(user->Skills.Add(std::move(link)));
    }
    // An empty ref and an unknown one both change nothing.
    RemoveAgent(g, "");
    RemoveAgent(g, "AGT000009");
    EXPECT_EQ(g.Agents.Count(), 2);
    // A console user's allocations to directory and page groups go with it; others' stay.
    g.Agents.Items(0)->LoginType = "CNSLA";
    // Each of the two groups gets an allocation for both users, four in all. Removing one user
    // must leave two, one in each group.
    for (const char* type : {"", "PAGE"}) {
        auto group = std::make_unique<TDirectoryGroup>();
        group->GroupType = type;
        TDirectoryGroup* added = g.DirectoryGroups.Add(std::move(group));
        for (const char* ref : {"AGT000001", "AGT000002"}) {
            auto allocation = std::make_unique<TDirGroupAllocation>();
            allocation->Group = added;
            allocation->AllocationType = "CNSLA";
            allocation->TargetRef = ref;
            g.DirectoryGroups.ConsoleAllocations.Add(std::move(allocation));
        }
    }
    RemoveAgent(g, "AGT000001");
    ASSERT_EQ(g.DirectoryGroups.ConsoleAllocations.Count(), 2);
    for (const auto& allocation : g.DirectoryGroups.ConsoleAllocations)
        EXPECT_EQ(allocation->TargetRef, "AGT000002");
    ASSERT_EQ(g.Agents.Count(), 1);
    EXPECT_EQ(g.Agents.Items(0)->AgentRef, "AGT000002");
    ASSERT_EQ(s->AgentSkills.size(), 1u);
    // Items(0) is now the second user, so this checks that the surviving link still refers to a
    // user in the graph.
    EXPECT_EQ(s->AgentSkills[0]->Agent, g.Agents.Items(0));
}

TEST(AdminGraphRoutines, TheGroupChoiceOffersNoneFirstAndOnlyGroupsWithDevices) {
    // The flags decide which kinds of device the group holds. The name is used as both ref and
    // description, so the texts in the choices identify the groups.
    auto group = [](TResourceGroupList& groups, const std::string& name, bool gateway, bool service) {
        auto g = std::make_unique<TResourceGroup>();
        g->ResourceGroupRef = name;
        g->Description = name;
        if (gateway)
            g->Devices.GatewayDevices.Add(std::make_unique<TQDXDeviceDetails>());
        if (service)
            g->Devices.ServiceDevices.Add(std::make_unique<TQDXDeviceDetails>());
        groups.AddGroup(std::move(g));
    };
    TResourceGroupList groups;
    group(groups, "Empty", false, false);
    group(groups, "OnlyService", false, true);
    // Declared before the registry, so that the folder is destroyed after the registry whose file
    // lies in it.
    platform::db::testing::TempDir folder{"admin"};
    platform::Registry registry(std::filesystem::path(folder.path()) / "registry.txt");
    TRegistryData settings(registry);
    // The stale entry shows whether the list was touched: it survives the call without settings
    // and is replaced by the calls with them.
    std::vector<TResourceGroupChoice> choices{{"stale", nullptr}};
    FillResourceGroupCombo("ACDQ", nullptr, choices, groups);
    EXPECT_EQ(choices.size(), 1u) << "without settings the box is left alone";
    const auto texts = [&] {
        std::vector<std::string> out;
        for (const TResourceGroupChoice& c : choices)
            out.push_back(c.Text);
        return out;
    };
    FillResourceGroupCombo("ACDQ", &settings, choices, groups);
    // One group has no devices and the other only service devices. Neither is enough for ACDQ,
    // which leaves the "None" entry with its null group.
    EXPECT_EQ(texts(), std::vector<std::string>{"None"});
    EXPECT_EQ(choices[0].Group, nullptr);

    group(groups, "Gateway", true, false);
    group(groups, "Both", true, true);
    settings.ServiceQueueDevices = true;
    FillResourceGroupCombo("ACDQ", &settings, choices, groups);
    // ACDQ asks for gateway devices only, even with ServiceQueueDevices on. The choices come
    // sorted by text: "Both" was added after "Gateway" but stands before it.
    EXPECT_EQ(texts(), (std::vector<std::string>{"None", "Both", "Gateway"}));
    FillResourceGroupCombo("CNSLQ", &settings, choices, groups);
    // With ServiceQueueDevices on, CNSLQ needs both kinds of device in one group, so "Gateway" and
    // "OnlyService" both drop out.
    EXPECT_EQ(texts(), (std::vector<std::string>{"None", "Both"}));
    // The choice points at the group in the list, not at a copy, so it depends on that list
    // staying alive.
    EXPECT_EQ(choices[1].Group, groups.ByKey("Both"));
    // With the switch off, CNSLQ gets the same choices as ACDQ.
    settings.ServiceQueueDevices = false;
    FillResourceGroupCombo("CNSLQ", &settings, choices, groups);
    EXPECT_EQ(texts(), (std::vector<std::string>{"None", "Both", "Gateway"}));
}

// The routines that take new references from the logging database.
class AdminGraphReferences : public AdminMasterTest {};

TEST_P(AdminGraphReferences, AContactsUserIsFoundByNameOrMadeWithoutAUsablePassword) {
    TQDXStaticDetails g;
    // This default is expected back as the no-answer delay of the user found below.
    g.DefaultDetails.Default_Forward_Delay = 15;
    TQDXAgentDetails* known = addUser(g, "AGT000001", " JOHN ", "", "John Smith");
    known->LoginType = "AGT";
    known->Password = "kept";

    // An unknown ref: found by the full name of the trimmed names.
    TQDXAgentDetails* found = CreateAgentForContact(g, master_, "AGT000009", " John ", "Smith ", "BRN000001 ",
                                                    "DPT000001", false, true, " 2001 ", " jsmith ");
    ASSERT_EQ(found, known);
    EXPECT_EQ(g.Agents.Count(), 1);
    EXPECT_EQ(found->LoginType, "AGT");
    // The stored login " JOHN " has been trimmed on the way.
    EXPECT_EQ(found->LoginName, "JOHN");
    // The search trims both names, but the full name written back keeps the blank after "Smith ".
    EXPECT_EQ(found->FullName, "John Smith ");
    // A user that already exists keeps its password and login type. The flags passed here would
    // give a new user the type WDIR, as the next call shows.
    EXPECT_EQ(found->Password, "kept");
    EXPECT_EQ(found->FwdNoAnswerDelay, 15);
    EXPECT_EQ(found->WebDirExtension, "2001");
    EXPECT_EQ(found->WebDirWindowsLogin, "jsmith");
    EXPECT_EQ(found->WebDirDefaultBranch, "BRN000001");
    EXPECT_TRUE(found->Options->BespokeAppInd);

    // A new user: a new reference, the first name made unique as its login.
    TQDXAgentDetails* made =
        CreateAgentForContact(g, master_, "", "John", "Brown", "", "", false, true, "2002", "");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g.Agents.Count(), 2);
    EXPECT_NE(made->AgentRef, "");
    // A failed request for a reference can yield the marker kUniqueFailed, which is not empty, so
    // both values are ruled out.
    EXPECT_NE(made->AgentRef, kUniqueFailed);
    // "John" is compared and stored in upper case. JOHN belongs to the first user, hence JOHN_1.
    EXPECT_EQ(made->LoginName, "JOHN_1");
    EXPECT_EQ(made->LoginType, "WDIR");
    // An empty Windows login is replaced by the first name, here without changing its case.
    EXPECT_EQ(made->WebDirWindowsLogin, "John");
    EXPECT_EQ(made->InformationLevel, 1);
    EXPECT_EQ(made->SecurityLevel, 1);
    EXPECT_TRUE(made->Options->QDXInd);
    EXPECT_FALSE(made->Options->WebInd);
    // No usable password: neither empty nor one anybody was told, so an empty one does not log in.
    EXPECT_NE(made->Password, serverlink::ScrambleText(""));
    EXPECT_EQ(made->Password.size(), 20u);
    TQDXAgentDetails* other =
        CreateAgentForContact(g, master_, "", "Ann", "Berg", "", "", true, false, "", "");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->LoginType, "AGT");
    // Each new user gets its own password, not a shared default.
    EXPECT_NE(other->Password, made->Password);

    // Without the logging database no reference, so no user.
    master_.LogDB().DSN = "No Such Source";
    EXPECT_EQ(CreateAgentForContact(g, master_, "", "Eve", "Grey", "", "", true, false, "", ""), nullptr);
    // The three are John Smith, John Brown and Ann Berg. The failed call leaves no half-made user
    // in the graph.
    EXPECT_EQ(g.Agents.Count(), 3);
    // The failure reaches the caller as null rather than as an exception, so the log is where its
    // cause can be traced.
    EXPECT_THAT(readFile(kExceptionLogFileName), ::testing::HasSubstr("CreateAgentForContact"));
}

TEST_P(AdminGraphReferences, ATemplateIsCopiedUnderTheFirstFreeDescription) {
    TBreakHoursTemplatesList templates;
    const auto add = [&](const std::string& ref, const std::string& description) {
        auto t = std::make_unique<TBreakHoursTemplate>();
        t->TemplateRef = ref;
        t->Description = description;
        t->TemplateType = "CALL";
        // Set on the source so that the copy's false below proves a reset and not just a default
        // carried over.
        t->IsDefault = true;
        return templates.Add(ref, std::move(t));
    };
    TBreakHoursTemplate* standard = add("BHT000001", "Standard");
    add("BHT000002", "Standard01");
    auto item = std::make_unique<TBreakHoursTemplateItem>();
    item->ItemRef = "BHI000001";
    item->TemplateRef = "BHT000001";
    item->DayDesc = "Monday";
    standard->Items.Add("BHI000001", std::move(item));

    std::unique_ptr<TBreakHoursTemplate> copy = CopyBreakHoursTemplate(*standard, master_, templates);
    ASSERT_NE(copy, nullptr);
    // "Standard01" is taken by the second template, so the number goes on to 02.
    EXPECT_EQ(copy->Description, "Standard02");
    EXPECT_EQ(copy->TemplateType, "CALL");
    EXPECT_FALSE(copy->IsDefault);
    EXPECT_NE(copy->TemplateRef, "BHT000001");
    ASSERT_EQ(copy->Items.Count(), 1);
    // The copied items must name the new template and carry new refs of their own, or they would
    // still belong to the source and clash with its items.
    EXPECT_EQ(copy->Items.Items(0)->TemplateRef, copy->TemplateRef);
    EXPECT_NE(copy->Items.Items(0)->ItemRef, "BHI000001");
    EXPECT_EQ(copy->Items.Items(0)->DayDesc, "Monday");

    const std::string long49(49, 'x');
    TBreakHoursTemplate* longOne = add("BHT000003", long49);
    // 49 characters plus two digits would make 51. The base is cut to 48, so the result has 50 and
    // the number stays whole.
    EXPECT_EQ(CopyBreakHoursTemplate(*longOne, master_, templates)->Description, std::string(48, 'x') + "01");
    // With 01 to 09 all taken, the next number is 10, which fills both digits without a leading
    // zero. The second "Standard01" this adds does no harm, as only the description's presence
    // matters.
    for (int n = 1; n <= 9; ++n)
        add("BHT00001" + std::to_string(n), "Standard0" + std::to_string(n));
    EXPECT_EQ(CopyBreakHoursTemplate(*standard, master_, templates)->Description, "Standard10");
}

// Runs each TEST_P above once on SQLite and once on PostgreSQL, since new references come from a
// real logging database.
INSTANTIATE_TEST_SUITE_P(Engines, AdminGraphReferences, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
