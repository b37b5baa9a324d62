/*
 * Keeps the editing state for four kinds of user and moves values between one shared set of edit
 * fields and the loaded graph. Opening the editor loads the graph and sorts its users into four
 * lists by login type; showing a user copies its record into Fields, and Update checks Fields
 * before writing them back to the record. Each page has its own rows, current user and pending
 * flag, but Fields belong to the shown page alone, so they must hold that page's values when
 * Update runs. Refusals leave the page, tab and control to focus for the form to pick up.
 */
#include "admin/users/user_cfg.h"

#include <algorithm>
#include <cctype>

#include "admin/base/admin_messages.h"
#include "admin/base/registry_data.h"
#include "admin/editing/device_edit.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/graph_routines.h"
#include "admin/master/sql_master.h"
#include "admin/sql/sql_layer.h"
#include "admin/tables/directory_structure.h"
#include "serverlink/scramble.h"

#include "platform/text.h"

namespace admin {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;
using editor_detail::validDeviceNumber;

namespace {

// These arrays are indexed by Page, so their order must follow its values: index 2 gives "AGT" and
// the agent edits. A new page needs an entry at the same position in each of them.
constexpr const char* kLoginTypes[] = {"SUP", "WAL", "AGT", "CNSLA"};
// The control names are matched against the object names the form gives its edits, so the spelling
// must agree on both sides, down to the capital B in "WallBoardNameEdit".
constexpr const char* kNameEdits[] = {"SupervisorNameEdit", "WallBoardNameEdit", "AgentNameEdit",
                                      "OperatorNameEdit"};
constexpr const char* kLoginEdits[] = {"SupervisorLoginNameEdit", "WallboardLoginNameEdit",
                                       "AgentLoginNameEdit", "OperatorLoginNameEdit"};
constexpr const char* kPasswordEdits[] = {"SupervisorPasswordEdit", "WallboardPasswordEdit",
                                          "AgentPasswordEdit", "OperatorPasswordEdit"};
constexpr const char* kConfirmationEdits[] = {"SupervisorPasswordConfEdit", "WallboardPasswordConfEdit",
                                              "AgentPasswordConfEdit", "OperatorPasswordConfEdit"};

// Text shorter than the limit comes back whole and an empty one stays empty. The limit counts
// chars of the std::string, so a character encoded in several bytes uses up several of them.
std::string cut(const std::string& text, size_t length) {
    return text.substr(0, length);
}

} // namespace

TUserConfigEditor::TUserConfigEditor(TAdminContext& context) : TEditorFrame(context) {}
TUserConfigEditor::~TUserConfigEditor() = default;

bool TUserConfigEditor::FormInitialise() {
    TEditorOpening opening;
    opening.Title = "User Configuration";
    opening.ConnectionTexts = true;
    opening.Load = [](TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
        master.LoadUserDetails(graph, status);
    };
    if (!Open(opening))
        return false;
    // Rows and current hold bare pointers to users owned by the graph. They are reset for each
    // opening so that no page keeps a pointer from an earlier load.
    for (PageState& p : pages_) {
        p.rows.Clear();
        p.current = nullptr;
        p.pending = false;
    }
    // Users are grouped first and sorted afterwards, before any row is added. The type is trimmed
    // and upper-cased, so "agt " lands on page 2. A user whose type matches none of the four gets
    // no row, but it stays in the graph and its login name still counts as taken.
    std::array<std::vector<TQDXAgentDetails*>, 4> users;
    for (const auto& user : Graph()->Agents) {
        const std::string type = platform::upperCase(trimmed(user->LoginType));
        for (int page = 0; page < 4; ++page)
            if (type == kLoginTypes[page])
                users[static_cast<size_t>(page)].push_back(user.get());
    }
    for (int page = 0; page < 4; ++page) {
        auto& list = users[static_cast<size_t>(page)];
        // The comparison is by char value, so "Zoe" sorts before "adam". Users with equal names
        // keep the order they have in the graph.
        std::stable_sort(list.begin(), list.end(), [](const TQDXAgentDetails* a, const TQDXAgentDetails* b) {
            return trimmed(a->FullName) < trimmed(b->FullName);
        });
        for (TQDXAgentDetails* user : list)
            pages_[static_cast<size_t>(page)].rows.Add({trimmed(user->FullName)}, user);
    }
    BuildInternalNumberIndex();
    ShowPage(Supervisors);
    return true;
}

// Shows the first user of the page, or empty fields when the page has no rows. It doesn't ask
// about pending changes, so a caller that may have some must call ConfirmAbandonChanges first.
void TUserConfigEditor::ShowPage(Page page) {
    TEditorRows& rows = pages_[page].rows;
    show(page, rows.Count() > 0 ? static_cast<TQDXAgentDetails*>(rows.Object(0)) : nullptr);
}

// Replaces Fields as a whole with the values of one user and makes the page the shown one. A null
// user gives default fields. Pending and the demand for a password are dropped here, so callers
// that need either must set it after this call. Fields that the page has no boxes for stay at
// their defaults.
void TUserConfigEditor::show(Page page, TQDXAgentDetails* user) {
    shown_ = page;
    pages_[page].current = user;
    pages_[page].pending = false;
    passwordRequired_ = false;
    TUserFields f;
    if (user != nullptr) {
        const TQDXAgentOptions& o = *user->Options;
        f.Name = trimmed(user->FullName);
        f.LoginName = trimmed(user->LoginName);
        // The stored password stays where it is: empty edits mean "unchanged".
        if (page == Supervisors || page == Wallboards) {
            f.CallPlexa = o.QDXInd;
            f.CampaignPlexa = o.CampaignInd;
            f.ConsolePlexa = o.ConsoleInd;
            f.VoicePlexa = o.VoiceInd;
            f.MailPlexa = o.MailInd;
            f.WebPlexa = o.WebInd;
        } else if (page == Agents) {
            f.ACD = o.QDXInd;
            f.Web = o.WebInd;
            f.Wallboard = o.WallboardInd;
            f.Supervisor = o.SupervisorInd;
            f.BreakMode = o.BreakModeInd;
            f.QueueLogout = o.QueueLogoutInd;
            // Disabling the wallboard has a meaning just for an agent that has one: a stored
            // WallboardDisableInd without WallboardInd is shown as false.
            f.WallboardDisable = o.WallboardInd && o.WallboardDisableInd;
            f.InboundScripting = o.ScriptInd;
            f.OutboundCampaigns = o.CampaignInd;
            f.WebDirectory = o.BespokeAppInd;
            f.WebDirExtension = trimmed(user->WebDirExtension);
            f.WindowsLogin = trimmed(user->WebDirWindowsLogin);
            // The prefix doubles as a marker. With "LOCALNONIPAGENT" stored, RemoteNumber holds
            // the auto-login extension: a stored number of 2001 appears in Extension, while the
            // prefix and remote number fields stay empty. Update writes the same pair back.
            f.AutoLogin = trimmed(user->ExternalPrefix) == "LOCALNONIPAGENT";
            if (f.AutoLogin) {
                f.Extension = trimmed(user->RemoteNumber);
            } else {
                f.ExternalPrefix = trimmed(user->ExternalPrefix);
                f.RemoteNumber = trimmed(user->RemoteNumber);
            }
            f.DeviceOptions = trimmed(user->DeviceOptions);
        } else {
            f.Supervisor = o.SupervisorInd;
            f.LogoutHeldCalls = o.ClearHeldCallsInd;
            // The position is the meaning here. Update reads indexes 0 to 4 in this order, and the
            // form's captions follow it too.
            f.Permissions = {o.AllowInternalContactAdditions, o.AllowExternalContactAdditions,
                             o.AllowContactDeletions, o.AllowContactAmendments,
                             o.AllowPresenceStatusAmendments};
            f.DeviceOptions = trimmed(user->DeviceOptions);
        }
    }
    Fields = f;
}

// Stops at the first page with pending changes, in the order of kOrder, and asks about that one
// alone. On yes it just clears the flag; the typed values disappear when the caller shows another
// user or page. On no it names the page to return to, and the caller must leave everything as it
// is. With nothing pending the answer is yes without a question.
int TUserConfigEditor::ConfirmAbandonChanges() {
    static constexpr std::pair<Page, const char*> kOrder[] = {
        {Supervisors, "The current supervisor details have been changed.\n\rDo you want to abandon changes?"},
        {Wallboards, "The current wallboard details have been changed.\n\rDo you want to abandon changes?"},
        {Operators, "The current Zarazeri details have been changed.\n\rDo you want to abandon changes?"},
        {Agents, "The current agent details have been changed.\n\rDo you want to abandon changes?"}};
    for (const auto& [page, question] : kOrder) {
        if (!pages_[page].pending)
            continue;
        if (!askYes(question)) {
            FocusPage = page;
            return editor_detail::kAnswerNo;
        }
        pages_[page].pending = false;
        return editor_detail::kAnswerYes;
    }
    return editor_detail::kAnswerYes;
}

// A row outside the list, such as -1, stands for no selection and leads to empty fields. False
// means that the user chose to keep the pending changes and the selection must not move.
bool TUserConfigEditor::SelectRow(Page page, int row) {
    PageState& p = pages_[page];
    auto* user =
        row >= 0 && row < p.rows.Count() ? static_cast<TQDXAgentDetails*>(p.rows.Object(row)) : nullptr;
    // Selecting the shown user again must not ask a question or reload the record, since show
    // would overwrite what has been typed.
    if (user != nullptr && user == p.current && shown_ == page)
        return true;
    if (ConfirmAbandonChanges() == editor_detail::kAnswerNo)
        return false;
    show(page, user);
    return true;
}

bool TUserConfigEditor::New(Page page) {
    if (ConfirmAbandonChanges() == editor_detail::kAnswerNo)
        return false;
    // Both values are taken before show runs, because it replaces Fields and sets shown_ to the
    // new page.
    const TUserFields before = Fields;
    const bool fromAgent = shown_ == Agents;
    show(page, nullptr);
    if (page == Agents && fromAgent) {
        // The option boxes keep the values of the agent shown before.
        Fields.Wallboard = before.Wallboard;
        Fields.Supervisor = before.Supervisor;
        Fields.BreakMode = before.BreakMode;
        Fields.QueueLogout = before.QueueLogout;
        Fields.WallboardDisable = before.Wallboard && before.WallboardDisable;
        Fields.OutboundCampaigns = before.OutboundCampaigns;
        Fields.InboundScripting = before.InboundScripting;
    }
    // Pending is set after show, which clears it. A page with no current user but with pending set
    // is one where a new user is being entered; nothing is added to the graph until Update.
    pages_[page].pending = true;
    FocusPage = page;
    FocusTab = page == Agents ? "Security Options" : "";
    FocusControl = kNameEdits[page];
    return true;
}

// The stored password stays in place until Update succeeds. The flag makes checkCommon refuse an
// empty password, which it would otherwise take as "unchanged" for an existing user.
void TUserConfigEditor::ResetPassword(Page page) {
    Fields.Password.clear();
    Fields.Confirmation.clear();
    passwordRequired_ = true;
    pages_[page].pending = true;
    FocusPage = page;
    FocusTab.clear();
    FocusControl = kPasswordEdits[page];
}

// The result is false in each case, so a check can return this call directly. The tab is the
// caption of a sub-tab, such as "Web Directory", and is left empty when the control lies outside
// the sub-tabs.
bool TUserConfigEditor::refuse(Page page, const std::string& tab, const std::string& control,
                               const std::string& text) {
    inform(text);
    FocusPage = page;
    FocusTab = tab;
    FocusControl = control;
    return false;
}

// Checks the fields shared by the four pages without changing any user. It does write the trimmed
// passwords back to Fields, so applyCommon stores exactly the text that was compared here.
bool TUserConfigEditor::checkCommon(Page page) {
    TQDXStaticDetails& g = *Graph();
    TQDXAgentDetails* current = pages_[page].current;
    const std::string name = trimmed(Fields.Name);
    const std::string login = platform::upperCase(trimmed(Fields.LoginName));
    if (name.empty())
        return refuse(page, "", kNameEdits[page], "You must specify a name for this user.");
    if (login.empty())
        return refuse(page, "", kLoginEdits[page], "You must specify a login name for this user.");
    Fields.Password = trimmed(Fields.Password);
    Fields.Confirmation = trimmed(Fields.Confirmation);
    // Any other user, of any page: the server knows users by their login alone.
    TQDXAgentDetails* same = g.Agents.FindByLoginName(login);
    // Finding the current user itself is no clash, so a record can be saved again under its own
    // login. For a new user current is null, and any match is refused.
    if (same != nullptr && same != current)
        return refuse(page, "", kLoginEdits[page], kLoginExistsMessage);
    // One filled edit is enough to count as typed: an empty password with a confirmation of "X" is
    // refused as a mismatch and isn't taken as "unchanged".
    const bool typed = !Fields.Password.empty() || !Fields.Confirmation.empty();
    if (passwordRequired_ && Fields.Password.empty())
        return refuse(page, "", kPasswordEdits[page], kNewPasswordMessage);
    if (typed && Fields.Password != Fields.Confirmation)
        return refuse(page, "", kConfirmationEdits[page],
                      "Your password confirmation differs from your password.");
    // A shown user's empty edits keep its password; only a new user is asked about having none.
    if (!typed && current == nullptr) {
        AdminMessages* m = adminMessages();
        if (m != nullptr &&
            m->InformOkCancel("Leaving the password blank will allow\n\rthe user to login without using a "
                              "password.") != ModalAnswer::Ok) {
            FocusPage = page;
            FocusTab.clear();
            FocusControl = kPasswordEdits[page];
            return false;
        }
    }
    return true;
}

// Writes the shared fields to the current user, or to a new one added to the graph. It must run
// after all checks of the page, because nothing here is undone later. Null comes back just when no
// reference could be obtained, and then neither the graph nor Fields have been changed.
TQDXAgentDetails* TUserConfigEditor::applyCommon(Page page, const std::string& loginType) {
    TQDXStaticDetails& g = *Graph();
    TQDXAgentDetails* current = pages_[page].current;
    TQDXAgentDetails* user = current;
    if (user == nullptr) {
        const std::string ref = NewReference(kUserRefKind);
        if (ref.empty())
            return nullptr;
        // The reference goes into both the user and its options record. Add takes over ownership,
        // and the pointer it returns is used from here on, since created is empty after the move.
        auto created = std::make_unique<TQDXAgentDetails>();
        created->AgentRef = ref;
        created->Options->AgentRef = ref;
        user = g.Agents.Add(std::move(created));
    } else if (platform::upperCase(trimmed(user->LoginType)) != loginType) {
        removeSkills(*user);
        if (platform::upperCase(trimmed(user->LoginType)) == "CNSLA") {
            DeleteGroupAllocations(g.DirectoryGroups.ConsoleAllocations, user->AgentRef, "");
            DeleteGroupAllocations(g.DirectoryGroups.ConsoleAllocations, user->AgentRef, "PAGE");
        }
    }
    const bool typed = !Fields.Password.empty();
    user->LoginType = loginType;
    user->FullName = cut(trimmed(Fields.Name), 50);
    user->LoginName = cut(platform::upperCase(trimmed(Fields.LoginName)), 40);
    // An existing user with empty edits keeps its password. A new user gets one in any case, even
    // if the edit is empty. The text is cut to 20 before it is scrambled.
    if (typed || current == nullptr)
        user->Password = serverlink::ScrambleText(cut(Fields.Password, 20), serverlink::kScrambleBitIndex);
    user->InformationLevel = 1;
    user->SecurityLevel = 1;
    passwordRequired_ = false;
    // Emptying the edits keeps the plain password from staying in Fields, and makes the next
    // Update of this user count as "password unchanged".
    Fields.Password.clear();
    Fields.Confirmation.clear();
    Log("UpdateAgentProperties() : LoginType=" + loginType + " FullName=" + user->FullName +
        " LoginName=" + user->LoginName + " Date/Time(" + LogDateTime() + ")");
    return user;
}

// Each link is known from two sides, the user and the skill. The skill's pointer is erased first,
// because after Delete it would refer to a link that is no longer in the user's list.
void TUserConfigEditor::removeSkills(TQDXAgentDetails& user) {
    while (user.Skills.Count() > 0) {
        TQDXAgentSkill* link = user.Skills.Items(0);
        if (link->Skill != nullptr) {
            auto& links = link->Skill->AgentSkills;
            links.erase(std::remove(links.begin(), links.end(), link), links.end());
        }
        user.Skills.Delete(0);
    }
}

// Adds a row if the user has none, refreshes its caption and makes the user current. A changed
// name can move the row, so row numbers taken before this call are no longer valid.
void TUserConfigEditor::placeRow(Page page, TQDXAgentDetails& user) {
    PageState& p = pages_[page];
    if (p.rows.RowOf(&user) < 0)
        p.rows.Add({""}, &user);
    p.rows.SetCell(p.rows.RowOf(&user), 0, trimmed(user.FullName));
    // Sorted by caption, as the list keeps it.
    std::vector<std::pair<std::string, void*>> rows;
    // Captions and pointers are copied out before Clear empties the list. The users themselves
    // aren't touched; the rows are rebuilt around the same pointers.
    for (int i = 0; i < p.rows.Count(); ++i)
        rows.emplace_back(p.rows.CellText(i, 0), p.rows.Object(i));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    p.rows.Clear();
    for (auto& [caption, object] : rows)
        p.rows.Add({caption}, object);
    p.current = &user;
    p.pending = false;
    MarkModified();
}

// Each page type has its own branch, but the order is the same: run the checks, call applyCommon,
// set the options, then place the row. False leaves the user's record as it was and the typed
// values pending.
bool TUserConfigEditor::Update(Page page) {
    TQDXStaticDetails& g = *Graph();
    TUserFields& f = Fields;
    if (page == Supervisors || page == Wallboards) {
        if (!checkCommon(page))
            return false;
        if (!(f.CallPlexa || f.CampaignPlexa || f.ConsolePlexa || f.VoicePlexa || f.MailPlexa || f.WebPlexa))
            return refuse(page, "",
                          page == Supervisors ? "SupervisorCallPlexaCheckBox" : "WallboardCallPlexaCheckBox",
                          "You must specify at least one module.");
        TQDXAgentDetails* user = applyCommon(page, kLoginTypes[page]);
        if (user == nullptr)
            return false;
        TQDXAgentOptions& o = *user->Options;
        o.QDXInd = f.CallPlexa;
        o.WebInd = f.WebPlexa;
        o.ConsoleInd = f.ConsolePlexa;
        o.CampaignInd = f.CampaignPlexa;
        o.VoiceInd = f.VoicePlexa;
        o.MailInd = f.MailPlexa;
        o.WallboardInd = o.SupervisorInd = false;
        // Hot-desking follows the Call Plexa box, and Delete reads the flag: a supervisor saved
        // with the box ticked is kept in the graph on deletion.
        o.HotdeskingInd = o.HotdeskingActiveInd = f.CallPlexa;
        o.BreakModeInd = o.QueueLogoutInd = o.WallboardDisableInd = o.FwdAmendInd = false;
        placeRow(page, *user);
        return true;
    }
    if (page == Agents) {
        // With both fields empty the login is asked for first. The extension is named just when
        // the login is present and the extension is missing.
        const std::string login = trimmed(f.WindowsLogin), extension = trimmed(f.WebDirExtension);
        if (f.WebDirectory && (login.empty() || extension.empty()))
            return refuse(page, "Web Directory",
                          extension.empty() && !login.empty() ? "WebDirXtnsEdit" : "WindowsLoginEdit",
                          extension.empty() && !login.empty() ? "Please enter web directory extension."
                                                              : "Please enter windows login name.");
        if (!validDeviceNumber(extension))
            return refuse(
                page, "Web Directory", "WebDirXtnsEdit",
                "Web directory extension  must not contain non numeric characters.\n\rPlease enter a valid "
                "number");
        if (!checkCommon(page))
            return false;
        TQDXAgentDetails* current = pages_[page].current;
        if (!f.AutoLogin) {
            if (!ValidateExternalPrefix(f.ExternalPrefix)) {
                FocusPage = page, FocusTab = "Call Processing", FocusControl = "AgentExtPrefixEdit";
                return false;
            }
            if (!ValidateRemoteNumber(f.RemoteNumber, g.DefaultDetails.Max_Int_Device_Digit_Size)) {
                FocusPage = page, FocusTab = "Call Processing", FocusControl = "AgentRemoteNoEdit";
                return false;
            }
        } else if (!ValidateAutoLoginExtension(current, trimmed(f.Extension), *Registry(), g.Agents)) {
            FocusPage = page, FocusTab = "Call Processing", FocusControl = "AgentExtensionEdit";
            return false;
        }
        TQDXAgentDetails* user = applyCommon(page, "AGT");
        if (user == nullptr)
            return false;
        user->FwdNoAnswerDelay = g.DefaultDetails.Default_Forward_Delay;
        user->WebDirWindowsLogin = cut(login, 30);
        user->WebDirExtension = cut(extension, 40);
        // An auto-login agent always has the handset.
        if (f.AutoLogin)
            f.DeviceOptions = "DCHND";
        // The condition covers "ACD or Web" as a whole. With neither ticked the options become
        // "DCUSR", and the stored prefix and number are left alone by the block below.
        user->DeviceOptions = f.ACD || f.Web ? f.DeviceOptions : "DCUSR";
        if (f.ACD || f.Web) {
            if (!f.AutoLogin) {
                user->ExternalPrefix = trimmed(f.ExternalPrefix);
                user->RemoteNumber = trimmed(f.RemoteNumber);
            } else if (!trimmed(f.Extension).empty()) {
                user->ExternalPrefix = "LOCALNONIPAGENT";
                user->RemoteNumber = trimmed(f.Extension);
            } else {
                // Auto-login without an extension clears the pair, marker included, so the agent
                // is shown as a remote agent the next time it is loaded into Fields.
                user->ExternalPrefix.clear();
                user->RemoteNumber.clear();
            }
        }
        TQDXAgentOptions& o = *user->Options;
        o.QDXInd = f.ACD;
        o.WebInd = f.Web;
        o.ConsoleInd = false;
        o.CampaignInd = f.OutboundCampaigns;
        o.WallboardInd = f.Wallboard;
        o.SupervisorInd = f.Supervisor;
        o.HotdeskingInd = o.HotdeskingActiveInd = false;
        o.BreakModeInd = f.BreakMode;
        o.QueueLogoutInd = f.QueueLogout;
        o.WallboardDisableInd = f.Wallboard && f.WallboardDisable;
        o.ClearHeldCallsInd = false;
        o.ScriptInd = f.InboundScripting;
        o.BespokeAppInd = f.WebDirectory;
        placeRow(page, *user);
        // The directory entry is brought in line last, when the user's name, extension and login
        // are already stored. Clearing the box removes the agent's contact details.
        if (o.BespokeAppInd)
            UpdateWebDirectoryEntry(*user);
        else
            RemoveContactDetailsForAgent(user->AgentRef);
        FocusTab = "Security Options";
        return true;
    }
    if (!checkCommon(page))
        return false;
    TQDXAgentDetails* user = applyCommon(page, "CNSLA");
    if (user == nullptr)
        return false;
    user->FwdNoAnswerDelay = g.DefaultDetails.Default_Forward_Delay;
    for (std::string* field :
         {&user->WebDirWindowsLogin, &user->WebDirExtension, &user->ExternalPrefix, &user->RemoteNumber,
          &user->AgentLocation, &user->MailboxNumber, &user->MailboxPIN})
        field->clear();
    user->DeviceOptions = f.DeviceOptions;
    // The operator page has no "ACD" and "Web" boxes: the two indicators stay as stored.
    TQDXAgentOptions& o = *user->Options;
    o.ConsoleInd = true;
    o.CampaignInd = false;
    o.WallboardInd = false;
    o.SupervisorInd = f.Supervisor;
    o.HotdeskingInd = o.HotdeskingActiveInd = false;
    o.BreakModeInd = true;
    o.QueueLogoutInd = false;
    o.WallboardDisableInd = true;
    o.ClearHeldCallsInd = f.LogoutHeldCalls;
    o.ScriptInd = false;
    o.BespokeAppInd = false;
    o.AllowInternalContactAdditions = f.Permissions[0];
    o.AllowExternalContactAdditions = f.Permissions[1];
    o.AllowContactDeletions = f.Permissions[2];
    o.AllowContactAmendments = f.Permissions[3];
    o.AllowPresenceStatusAmendments = f.Permissions[4];
    placeRow(page, *user);
    return true;
}

// False means that nothing was changed: no user is shown, the question was declined, or another
// user still forwards to this one.
bool TUserConfigEditor::Delete(Page page) {
    TQDXStaticDetails& g = *Graph();
    PageState& p = pages_[page];
    TQDXAgentDetails* user = p.current;
    if (user == nullptr)
        return false;
    if (!askYes("Are you sure you want to delete this user?"))
        return false;
    static constexpr std::pair<int, const char*> kForwardings[] = {
        {1, "This user has been selected as the forwarding on no answer destination for user "},
        {2, "This user has been selected as the forwarding on not logged in destination for user "},
        {3, "This user has been selected as the forwarding on busy destination for user "},
        {0, "This user has been selected as the forwarding immediate destination for user "}};
    // The first kind that finds a user decides the message, and the order tried is 1, 2, 3, 0. If
    // one user forwards here on busy and another immediately, the busy one (kind 3) is reported.
    for (const auto& [kind, text] : kForwardings)
        if (TQDXAgentDetails* other = g.Agents.FindForwardingToAgent(user->AgentRef, kind)) {
            inform(text + trimmed(other->LoginName) + " and cannot be deleted");
            return false;
        }
    MarkModified();
    if (user->Options->HotdeskingInd) {
        // A hot-desking user stays, with its skills and contact, so the contact's user link holds;
        // it only leaves the call-distribution product.
        user->Options->QDXInd = false;
        show(page, user);
        return true;
    }
    // The row number is read before the row goes, as it is needed to choose the next one. The
    // contact is removed while the user still exists; after RemoveAgent the user pointer must not
    // be used.
    const int row = p.rows.RowOf(user);
    p.rows.Remove(row);
    p.current = nullptr;
    RemoveContactDetailsForAgent(user->AgentRef);
    RemoveAgent(g, user->AgentRef);
    // The user that moves up into the gap is shown, or the new last one. With three rows, deleting
    // row 0 shows row 0 again, and deleting row 2 gives min(2, 1) = 1. An empty list gives -1 and
    // empty fields.
    const int next = p.rows.Count() == 0 ? -1 : std::min(row, p.rows.Count() - 1);
    show(page, next < 0 ? nullptr : static_cast<TQDXAgentDetails*>(p.rows.Object(next)));
    return true;
}

void TUserConfigEditor::Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
    master.SaveUserDetails(graph, status);
}

} // namespace admin
