// The user editor ("&Users..."): supervisors, wallboard users, agents and operators, rows of
// Agent_Details told apart by their login type, with their option indicators, and an agent's
// entry in the web directory (user_web_directory.cpp). Qt-free controller on the frame of
// editor_frame.h; its view is user_cfg_form.h. See docs/admin.md "The editors". Main thread only.
//
// Stored passwords are never shown: the password edits show empty, which means "unchanged", and
// an Update writes a password only when one was typed. "&Reset Password" asks for a new one.
#pragma once

#include <array>
#include <string>

#include "admin/editors/editor_frame.h"
#include "admin/editors/editor_rows.h"

namespace admin {

// What a user page shows.
struct TUserFields {
    std::string Name, LoginName, Password, Confirmation;
    // Supervisor and wallboard modules.
    bool CallPlexa = false, CampaignPlexa = false, ConsolePlexa = false, VoicePlexa = false,
         MailPlexa = false, WebPlexa = false;
    // Agent.
    bool ACD = true, Web = false, Wallboard = false, Supervisor = false, BreakMode = false,
         QueueLogout = false, WallboardDisable = false, OutboundCampaigns = false, InboundScripting = false,
         WebDirectory = false;
    // "Remote Agent" or "Auto Login Extension".
    bool AutoLogin = false;
    std::string ExternalPrefix, RemoteNumber, Extension;
    std::string WindowsLogin, WebDirExtension;
    // "DCHED", "DCHND" or "DCUSR" (agents and operators).
    std::string DeviceOptions = "DCUSR";
    // Operator.
    bool LogoutHeldCalls = false;
    std::array<bool, 5> Permissions{};
};

class TUserConfigEditor final : public TEditorFrame {
public:
    enum Page { Supervisors = 0, Wallboards = 1, Agents = 2, Operators = 3 };
    static constexpr int kUserRefKind = 0, kContactRefKind = 11, kNumberRefKind = 12, kGroupRefKind = 13,
                         kGroupNumberRefKind = 14, kItemRefKind = 22;

    explicit TUserConfigEditor(TAdminContext& context);
    ~TUserConfigEditor() override;

    bool FormInitialise();
    int ConfirmAbandonChanges() override;

    // The page's users, one column, by name; the record is the user.
    TEditorRows& Rows(Page page) { return pages_[page].rows; }
    TQDXAgentDetails* Current(Page page) const { return pages_[page].current; }
    bool Pending(Page page) const { return pages_[page].pending; }
    void Edited(Page page) { pages_[page].pending = true; }
    TUserFields Fields;
    // The page whose fields are shown.
    Page ShownPage() const { return shown_; }
    // Shows the page's first user (or empty fields); nothing asked.
    void ShowPage(Page page);
    // A click on a row (-1 none): after the pending question; false when the user stayed.
    bool SelectRow(Page page, int row);
    bool New(Page page);
    bool Update(Page page);
    bool Delete(Page page);
    // Empties the password edits and asks for a new password: the next Update needs one.
    void ResetPassword(Page page);
    bool PasswordRequired() const { return passwordRequired_; }

    // The page, the options tab and the control a refusal focused (by their names).
    int FocusPage = -1;
    std::string FocusTab, FocusControl;

    // ---- The web directory entry (user_web_directory.cpp) ----
    bool UpdateWebDirectoryEntry(TQDXAgentDetails& agent);
    void RemoveContactDetailsForAgent(const std::string& agentRef);
    void SyncDirectoryGroupNumbers(TContactDetails& contact);
    void BuildInternalNumberIndex();

private:
    struct PageState {
        explicit PageState(std::string heading) : rows({std::move(heading)}) {}
        TEditorRows rows;
        TQDXAgentDetails* current = nullptr;
        bool pending = false;
    };
    void Save(TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) override;
    void show(Page page, TQDXAgentDetails* user);
    bool refuse(Page page, const std::string& tab, const std::string& control, const std::string& text);
    // The checks every page shares, and the record update (null when no reference could be had).
    bool checkCommon(Page page);
    TQDXAgentDetails* applyCommon(Page page, const std::string& loginType);
    void placeRow(Page page, TQDXAgentDetails& user);
    void removeSkills(TQDXAgentDetails& user);

    std::array<PageState, 4> pages_{PageState("Supervisor Name"), PageState("Wallboard Name"),
                                    PageState("Name"), PageState("Name")};
    Page shown_ = Supervisors;
    bool passwordRequired_ = false;
    // The numbers that already have a directory group entry looked after, by number reference.
    TCustomSearchList numberIndex_;
};

inline constexpr const char* kLoginExistsMessage =
    "A user with this login name already exists.\n\rPlease enter a different login name.";
inline constexpr const char* kNewPasswordMessage = "You must specify a new password for this user.";

} // namespace admin
