/*
 * Changes the in-memory configuration graph and fills lists from it; nothing here writes a graph
 * to a database. New users and copied templates get their references from
 * TQDXSQLMaster::GetUniqueNumber, and a failed draw ends the routine with null. The routines that
 * create, copy or delete catch std::exception themselves, so their callers see a null result, or
 * for RemoveAgent just a log entry. References and names are mostly compared trimmed, and names in
 * capitals too, because stored values may differ in padding and case.
 */
#include "admin/master/graph_routines.h"

#include <sys/random.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/master/sql_master.h"
#include "admin/tables/directory_structure.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "serverlink/scramble.h"

namespace admin {

namespace {

// The test sees the candidate trimmed and in capitals, while the result keeps the spelling given.
// The number is added to the given name and not to the last try: with ANNA and ANNA_1 taken,
// "Anna" becomes "Anna_1" and then "Anna_2", which is returned.
template <class Taken> std::string makeUnique(std::string_view given, Taken taken) {
    std::string candidate(given);
    for (int n = 1; taken(platform::upperCase(TrimText(candidate))); ++n)
        candidate = std::string(given) + "_" + std::to_string(n);
    return candidate;
}

// A text shorter than the width comes back whole, since substr stops at the end of the text.
std::string cut(std::string_view text, size_t width) {
    return std::string(text.substr(0, width));
}

// A password of 20 letters and digits from the kernel's random source, which no one is told: the
// user cannot log in until the administrator gives it one.
std::string unknownPassword() {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string password;
    while (password.size() < 20) {
        // With 32 bytes for 20 characters one round is usually enough even after some bytes are
        // dropped. Four byte values lead to each character: 1, 63, 125 and 187 all leave remainder
        // 1 and give "B", while 250 is skipped.
        unsigned char bytes[32];
        // The call may deliver fewer bytes than asked for, so the loop below goes by n and the
        // outer loop draws again until 20 characters are there.
        const ssize_t n = getrandom(bytes, sizeof bytes, 0);
        if (n < 0)
            throw std::runtime_error("No random source for a new user's password");
        // 248 is the largest multiple of 62 below 256: a byte above it would favour some letters.
        for (ssize_t i = 0; i < n && password.size() < 20; ++i)
            if (bytes[i] < 248)
                password += kAlphabet[bytes[i] % kAlphabet.size()];
    }
    // The plain password stays in this function; the user's Password field receives the scrambled
    // form.
    return serverlink::ScrambleText(password);
}

} // namespace

std::string MakeUniqueLoginName(std::string_view login, const TQDXStaticDetails& graph) {
    return makeUnique(login,
                      [&](const std::string& c) { return graph.Agents.FindByLoginName(c) != nullptr; });
}

// Both sides are trimmed and put in capitals before they are compared, so "anna " held by a user
// blocks "Anna". Every try goes through the users again.
std::string MakeUniqueWindowsLogin(std::string_view login, const TQDXStaticDetails& graph) {
    return makeUnique(login, [&](const std::string& c) {
        return std::any_of(graph.Agents.begin(), graph.Agents.end(), [&](const auto& user) {
            return platform::upperCase(TrimText(user->WebDirWindowsLogin)) == c;
        });
    });
}

// The item is found by its trimmed reference and not by its address, so a copy of it serves as
// well. The first match leaves the list and its ownership passes to the caller; null means that no
// item has the reference.
std::unique_ptr<TQDXQueueFilterItem> RemoveFilterItem(TQDXQueueFilter& filter,
                                                      const TQDXQueueFilterItem& item) {
    const std::string ref(TrimText(item.ItemRef));
    for (int i = 0; i < filter.Items.Count(); ++i)
        if (TrimText(filter.Items.Items(i)->ItemRef) == ref)
            return filter.Items.Extract(i);
    return nullptr;
}

// Works as RemoveFilterItem does, one level up: the filter comes out with its Items still in it,
// and the caller owns both.
std::unique_ptr<TQDXQueueFilter> RemoveQueueFilter(TQDXQueueFiltersList& filters,
                                                   const TQDXQueueFilter& filter) {
    const std::string ref(TrimText(filter.FilterRef));
    for (int i = 0; i < filters.Count(); ++i)
        if (TrimText(filters.Items(i)->FilterRef) == ref)
            return filters.Extract(i);
    return nullptr;
}

// Looks for the user by reference, then by full name, and creates one when both fail. The result
// belongs to graph.Agents, so the caller must not delete it; null means failure.
TQDXAgentDetails* CreateAgentForContact(TQDXStaticDetails& graph, TQDXSQLMaster& master,
                                        std::string_view userRef, std::string_view firstName,
                                        std::string_view surname, std::string_view branchRef,
                                        std::string_view deptRef, bool agent, bool webDirectory,
                                        std::string_view extension, std::string_view windowsLogin) {
    assertMainThread();
    try {
        const std::string first(TrimText(firstName));
        TQDXAgentDetails* user = graph.Agents.FindByRef(userRef);
        if (user == nullptr)
            user = graph.Agents.FindByFullName(first + " " + std::string(TrimText(surname)));
        const bool made = user == nullptr;
        if (made) {
            bool failed = true;
            std::string ref;
            master.GetUniqueNumber(0, failed, ref);
            if (failed || ref == kUniqueFailed) {
                LogException("CreateAgentForContact", "No unique reference for the new user");
                return nullptr;
            }
            auto created = std::make_unique<TQDXAgentDetails>();
            // The user and its Options each hold the reference, and both must carry the same one.
            created->AgentRef = ref;
            created->Options->AgentRef = ref;
            user = graph.Agents.Add(std::move(created));
        }
        // An AGT login is left as it is. Otherwise agent outranks webDirectory: a WDIR user called
        // with agent becomes AGT, an AGT user called with webDirectory alone stays AGT, and with
        // neither flag the type does not change.
        const std::string type = platform::upperCase(TrimText(user->LoginType));
        if (type != "AGT") {
            if (agent)
                user->LoginType = "AGT";
            else if (webDirectory)
                user->LoginType = "WDIR";
        }
        user->FullName = cut(first + " " + std::string(surname), 50);
        std::string login, windows(windowsLogin);
        // An existing user keeps its login name, and the Windows login is taken as passed, even if
        // empty. For a new user both can come from the first name: "Anna" with ANNA taken gives
        // the login name ANNA_1.
        if (made) {
            login = MakeUniqueLoginName(first, graph);
            if (windows.empty())
                windows = first;
        } else {
            login = TrimText(user->LoginName);
        }
        user->LoginName = cut(platform::upperCase(login), 40);
        user->FwdNoAnswerDelay = graph.DefaultDetails.Default_Forward_Delay;
        user->WebDirExtension = cut(TrimText(extension), 40);
        user->WebDirWindowsLogin = cut(TrimText(windows), 30);
        user->WebDirDefaultBranch = cut(TrimText(branchRef), 9);
        user->WebDirDefaultDept = cut(TrimText(deptRef), 9);
        // These are starting values for a new user. An existing one keeps its password, levels and
        // option flags.
        if (made) {
            user->Password = unknownPassword();
            user->ExternalPrefix.clear();
            user->RemoteNumber.clear();
            user->InformationLevel = 1;
            user->SecurityLevel = 1;
            TQDXAgentOptions& o = *user->Options;
            o.QDXInd = true;
            o.WallboardInd = o.SupervisorInd = o.HotdeskingInd = o.HotdeskingActiveInd = o.BreakModeInd =
                o.QueueLogoutInd = o.WallboardDisableInd = o.ClearHeldCallsInd = o.WebInd = o.ConsoleInd =
                    o.CampaignInd = o.ScriptInd = false;
        }
        // Outside the block for new users, so the flag follows the argument on each successful
        // call.
        user->Options->BespokeAppInd = webDirectory;
        return user;
    } catch (const std::exception& e) {
        LogException("CreateAgentForContact", e.what());
        return nullptr;
    }
}

// An empty or unknown reference changes nothing and is not logged.
void RemoveAgent(TQDXStaticDetails& graph, std::string_view userRef) {
    assertMainThread();
    if (userRef.empty())
        return;
    try {
        // FindByRef decides which user is meant; the loop supplies the index that Delete needs.
        for (int i = 0; i < graph.Agents.Count(); ++i) {
            TQDXAgentDetails* user = graph.Agents.Items(i);
            if (user != graph.Agents.FindByRef(userRef))
                continue;
            while (user->Skills.Count() > 0) {
                TQDXAgentSkill* link = user->Skills.Items(0);
                // The skill's AgentSkills holds plain pointers to links that the user owns. The
                // pointer has to go before the link is deleted, or the skill would point to freed
                // memory.
                if (link->Skill != nullptr)
                    if (TQDXSkillDetails* skill = graph.Skills.FindByRef(link->Skill->SkillRef)) {
                        auto& links = skill->AgentSkills;
                        links.erase(std::remove(links.begin(), links.end(), link), links.end());
                    }
                user->Skills.Delete(0);
            }
            if (user->LoginType == "CNSLA") {
                DeleteGroupAllocations(graph.DirectoryGroups.ConsoleAllocations, user->AgentRef, "");
                DeleteGroupAllocations(graph.DirectoryGroups.ConsoleAllocations, user->AgentRef, "PAGE");
            }
            // This comes last because the steps above still read the user. Returning at once also
            // keeps the loop from using userRef again, which may be a view of the deleted user's
            // own reference.
            graph.Agents.Delete(i);
            return;
        }
    } catch (const std::exception& e) {
        LogException("RemoveAgent", e.what());
    }
}

// The copy is not added to templates; that is left to the caller, who owns it. Any failure gives
// null without a log entry.
std::unique_ptr<TBreakHoursTemplate> CopyBreakHoursTemplate(const TBreakHoursTemplate& source,
                                                            TQDXSQLMaster& master,
                                                            const TBreakHoursTemplatesList& templates) {
    try {
        bool failed = true;
        std::string ref;
        master.GetUniqueNumber(30, failed, ref);
        if (failed || ref == kUniqueFailed)
            return nullptr;
        const std::string& description = source.Description;
        std::string candidate = description;
        // With "Early" and "Early01" taken the result is "Early02", and the tenth try is
        // "Early10". A description of 49 or 50 characters is first cut to 48, so that "01" still
        // fits into the 50 stored below.
        for (int n = 1; templates.FindBreakTemplateByName(TrimText(candidate)) != nullptr; ++n) {
            if (n < 10)
                candidate = (description.size() == 49 || description.size() == 50 ? description.substr(0, 48)
                                                                                  : description) +
                            "0" + std::to_string(n);
            else
                candidate = description + std::to_string(n);
        }
        auto copy = std::make_unique<TBreakHoursTemplate>();
        copy->TemplateRef = ref;
        copy->Description = cut(candidate, 50);
        copy->TemplateType = source.TemplateType;
        // The source may be the default template; its copy must not become a second one.
        copy->IsDefault = false;
        copy->DateTime = platform::nowDateTime();
        for (int i = 0; i < source.Items.Count(); ++i) {
            const TBreakHoursTemplateItem& from = *source.Items.Items(i);
            std::string itemRef;
            master.GetUniqueNumber(31, failed, itemRef);
            if (failed || itemRef == kUniqueFailed)
                return nullptr;
            // The item is copied whole, then gets a reference of its own and the new template's.
            // Without these two lines it would still name the source.
            auto item = std::make_unique<TBreakHoursTemplateItem>(from);
            item->ItemRef = itemRef;
            item->TemplateRef = ref;
            copy->Items.Add(itemRef, std::move(item));
        }
        return copy;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The choices point to groups owned by the list, so they must not be used after it is gone.
// Without a registry the old choices stay untouched.
void FillResourceGroupCombo(std::string_view queueClass, const TRegistryData* registry,
                            std::vector<TResourceGroupChoice>& choices, const TResourceGroupList& groups) {
    if (registry == nullptr)
        return;
    choices.clear();
    choices.push_back({"None", nullptr});
    const bool serviceOnly = queueClass == "CNSLQ" && registry->ServiceQueueDevices;
    for (int i = 0; i < groups.Count(); ++i) {
        TResourceGroup* group = groups.Items(i);
        const TMainDevices& d = group->Devices;
        // Service devices do not count here: a group that has nothing else is left out for every
        // queue class.
        if (d.GatewayDevices.Count() == 0 && d.TrunkDevices.Count() == 0 && d.OtherDevices.Count() == 0 &&
            d.PreQueueDevices.Count() == 0)
            continue;
        // A group with one trunk and no service device is offered to other classes, but not to
        // CNSLQ while ServiceQueueDevices is set.
        if (serviceOnly && d.ServiceDevices.Count() == 0)
            continue;
        choices.push_back({group->Description, group});
    }
}

} // namespace admin
