/*
 * Builds the four-tab user screen and carries values between its controls and the editor object.
 * List selections and buttons call the editor through act; readFields copies the shown page's
 * controls into the editor's Fields, and showFields fills them again and sets what is enabled.
 * While controls are set by code, loading_ is true so that their signals don't count as typing.
 * After a refusal the editor's focus fields tell the form which page, sub-tab and control to go
 * to. The views of this screen and three others are registered at the end.
 */
#include "admin/users/user_cfg_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

#include "admin/base/admin_context.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/form_parts.h"
#include "admin/frame/form_helpers.h"
#include "admin/users/code_editor_forms.h"
#include "admin/users/presence_status_form.h"
#include "common/controls/filter_align_edit.h"
#include "platform/ui_controls.h"
#include "platform/ui_table_view.h"
#include "platform/ui_text.h"

namespace admin {

using namespace form_detail;

namespace {

// The entries are filled by position, so the order of these members must match the rows of
// kUserPages. All are strings, and the compiler wouldn't notice two that were swapped.
struct TUserPageNames {
    const char *sheet, *caption, *list, *heading, *del, *box, *boxCaption, *name, *login, *password,
        *confirmation, *newButton, *update, *reset;
};

// One row for each Page value, in that order. The names of the name, login, password and
// confirmation edits must equal those in the editor's own arrays, because a refusal finds the edit
// by that name.
constexpr TUserPageNames kUserPages[] = {
    {"SupervisorTabSheet", "Supervisors", "SupervisorsListView", "Supervisor Name", "DeleteSupervisorsButton",
     "SupervisorPropertiesGroupBox", " Supervisor Properties ", "SupervisorNameEdit",
     "SupervisorLoginNameEdit", "SupervisorPasswordEdit", "SupervisorPasswordConfEdit", "NewSupervisorButton",
     "UpdateSupervisorButton", "SupResetPasswordButton"},
    {"WallboardTabSheet", "Wallboards", "WallboardsListView", "Wallboard Name", "DeleteWallboardButton",
     "WallboardPropertiesGroupBox", " Wallboard Properties ", "WallBoardNameEdit", "WallboardLoginNameEdit",
     "WallboardPasswordEdit", "WallboardPasswordConfEdit", "NewWallboardButton", "UpdateWallboardButton",
     "WallboardPAsswordReset"},
    {"AgentsTabSheet", "Agents", "AgentListView", "Name", "AgentDeleteButton", "AgentPropertiesGroupBox",
     " Properties ", "AgentNameEdit", "AgentLoginNameEdit", "AgentPasswordEdit", "AgentPasswordConfEdit",
     "NewAgentButton", "UpdateAgentButton", "AgentResetPAssword"},
    {"OperatorTabSheet", "Operators", "OperatorListView", "Name", "OperatorDeleteButton",
     "OperatorPropertiesGroupBox", " Properties ", "OperatorNameEdit", "OperatorLoginNameEdit",
     "OperatorPasswordEdit", "OperatorPasswordConfEdit", "NewOperatorButton", "UpdateOperatorButton",
     "OperatorResetPassword"}};

// The index of a module, 0 to 5, is shared by these two arrays, the Modules check boxes,
// readFields and showFields. A change of order has to be made in all of them.
constexpr const char* kModuleCaptions[] = {"Call Plexa",  "Campaign Plexa", "Console Plexa",
                                           "Voice Plexa", "Mail Plexa",     "Web Plexa"};
constexpr const char* kModuleNames[] = {"CallPlexa",  "CampaignPlexa", "ConsolePlexa",
                                        "VoicePlexa", "MailPlexa",     "WebPlexa"};
// Captions, names and the editor's Permissions share one index. Entry 2 is contact deletion in
// each of them, so a swap here alone would store the wrong right.
constexpr const char* kPermissionCaptions[] = {
    "Allow Internal Contact Additions", "Allow External Contact Additions", "Allow Contact Deletions",
    "Allow Contact Amendments", "Allow Presence Status Amendments"};
constexpr const char* kPermissionNames[] = {
    "AllowInternalContactAdditionsCbx", "AllowExternalContactAdditionsCbx", "AllowContactDeletionsCbx",
    "AllowContactAmendmentsCbx", "AllowPresenceStatusAmendmentsCheckBox"};

// Creates an edit with a length limit and, on request, hidden text or forced capitals. It has no
// parent yet; the layout it is added to provides one.
QLineEdit* edit(const char* name, int length, bool upper, bool password) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMaxLength(length);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    // textEdited comes just from the user's typing and not from setText, so the correction below
    // doesn't call itself. The edit is also the context object, which ends the connection when it
    // is destroyed.
    if (upper)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
            if (text != text.toUpper()) {
                // setText moves the cursor to the end. Without restoring the position, a letter
                // typed in the middle of a word would send the next one to the end.
                const int at = e->cursorPosition();
                e->setText(text.toUpper());
                e->setCursorPosition(at);
            }
        });
    return e;
}

// Returns the widget with its own type, so that it can be created, named and assigned in a single
// expression.
template <class W> W* named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

std::string text(const QLineEdit* e) {
    return TypedText(*e);
}

// An unknown or empty code selects the preference button. Checking one button clears its
// neighbours, as they are exclusive within their group box.
void deviceRadio(QRadioButton* headset, QRadioButton* handset, QRadioButton* preference,
                 const std::string& code) {
    (code == "DCHED" ? headset : code == "DCHND" ? handset : preference)->setChecked(true);
}

// The reverse of deviceRadio. With neither button checked the result is "DCUSR", so a code that
// deviceRadio doesn't know is read back as "DCUSR" and not as it was stored.
std::string deviceCode(const QRadioButton* headset, const QRadioButton* handset) {
    return headset->isChecked() ? "DCHED" : handset->isChecked() ? "DCHND" : "DCUSR";
}

} // namespace

// The base receives editor_ before that member is constructed, so the base constructor may keep it
// but must not use it. The tab handlers are assigned after the pages have been added, so adding
// pages can't reach them.
TUserConfigurationForm::TUserConfigurationForm(TAdminContext& context, TViewHost& main)
    : TEditorView(main, editor_, "UserConfigPanel"), editor_(context) {
    UsersPageControl = new platform::ui::PageControl("UsersPageControl");
    for (int page = 0; page < 4; ++page)
        UsersPageControl->addPage(buildPage(static_cast<Page>(page)), kUserPages[page].sheet,
                                  kUserPages[page].caption);
    layout_->addWidget(UsersPageControl, 1);
    finishButtons();
    // Runs before the tab changes, while the editor still has the old page as shown. The controls
    // are read first so that, if the user keeps the changes, Fields hold what was typed. False
    // keeps the old tab.
    UsersPageControl->onChanging = [this](int, int) {
        readFields();
        return editor_.ConfirmAbandonChanges() == editor_detail::kAnswerYes;
    };
    // Tab changes made by code are skipped through loading_, and so are those that come before a
    // graph is loaded. Otherwise the page's first user is shown, the pending question having been
    // dealt with in onChanging.
    UsersPageControl->onChange = [this](int page) {
        if (loading_ || editor_.Graph() == nullptr)
            return;
        main_.SetHelpContext(helpContext());
        act([this, page] {
            editor_.ShowPage(static_cast<Page>(page));
            return true;
        });
        if (page == Page::Agents) {
            // The agent page starts at its first sub-tab on each visit. The flag marks this as a
            // change made by code and not by the user.
            loading_ = true;
            AgentOptionsPageControl->setActivePage(0);
            loading_ = false;
        }
    };
}

TUserConfigurationForm::~TUserConfigurationForm() = default;

// Builds one tab from the row of names for the page: the list with its delete button on the left,
// the properties, options and remaining buttons on the right. The lambdas capture page by value,
// since they run long after this call has ended.
QWidget* TUserConfigurationForm::buildPage(Page page) {
    const TUserPageNames& n = kUserPages[page];
    TUserPageControls& c = Pages[page];
    auto* widget = new QWidget;
    auto* grid = new QGridLayout(widget);
    c.List = makeList(
        n.list, editor_.Rows(page),
        [this, page](int row) { act([this, page, row] { return editor_.SelectRow(page, row); }); }, 195);
    grid->addWidget(c.List, 0, 0);
    c.Delete = named(new QPushButton("&Delete"), n.del);
    grid->addWidget(c.Delete, 1, 0, Qt::AlignLeft);
    c.Properties = named(new QGroupBox(n.boxCaption), n.box);
    auto* right = new QVBoxLayout;
    auto* props = new QGridLayout(c.Properties);
    // The limits 50, 40 and 20 equal the lengths to which the editor cuts these fields, so typed
    // text isn't shortened on saving. Login and password are forced to capitals; the name is kept
    // as typed.
    c.Name = edit(n.name, 50, false, false);
    c.LoginName = edit(n.login, 40, true, false);
    c.Password = edit(n.password, 20, true, true);
    c.Confirmation = edit(n.confirmation, 20, true, true);
    const std::pair<const char*, QLineEdit*> rows[] = {{"Name:", c.Name},
                                                       {"Login Name:", c.LoginName},
                                                       {"Password:", c.Password},
                                                       {"Confirmation:", c.Confirmation}};
    int r = 0;
    for (const auto& [label, e] : rows) {
        props->addWidget(new QLabel(label), r, 0);
        props->addWidget(e, r++, 1);
        // textChanged also fires when code sets the text, unlike textEdited. That is why edited
        // returns early while loading_ is set.
        QObject::connect(e, &QLineEdit::textChanged, widget, [this] { edited(); });
    }
    right->addWidget(c.Properties);
    if (page == Page::Supervisors || page == Page::Wallboards)
        right->addWidget(buildModules(page, page == Page::Supervisors ? "Supervisor" : "Wallboard"));
    else if (page == Page::Agents)
        right->addWidget(buildAgentOptions());
    else
        right->addWidget(buildOperatorOptions());
    right->addStretch(1);
    grid->addLayout(right, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    c.ResetPassword = named(new QPushButton("&Reset Password"), n.reset);
    c.New = named(new QPushButton("&New"), n.newButton);
    c.Update = named(new QPushButton("&Update"), n.update);
    for (QPushButton* b : {c.ResetPassword, c.New, c.Update})
        buttons->addWidget(b);
    grid->addLayout(buttons, 1, 1);
    // On success this calls refused as well: New leaves the name edit as the control to focus, and
    // refused is what moves the focus there. If New returns false, the pending changes were kept
    // and the focus isn't moved.
    QObject::connect(c.New, &QPushButton::clicked, widget, [this, page] {
        if (act([this, page] { return editor_.New(page); }))
            refused();
    });
    // A refused update goes to the field at fault. After a successful one the agent page returns
    // to its first sub-tab, wherever the last edit was made.
    QObject::connect(c.Update, &QPushButton::clicked, widget, [this, page] {
        if (!act([this, page] { return editor_.Update(page); }))
            refused();
        else if (page == Page::Agents)
            AgentOptionsPageControl->setActivePage(0);
    });
    QObject::connect(c.Delete, &QPushButton::clicked, widget,
                     [this, page] { act([this, page] { return editor_.Delete(page); }); });
    // The reset itself can't fail, so act gets a fixed true. The call to refused then puts the
    // cursor in the password edit named by the editor.
    QObject::connect(c.ResetPassword, &QPushButton::clicked, widget, [this, page] {
        act([this, page] {
            editor_.ResetPassword(page);
            return true;
        });
        refused();
    });
    // The Delete key presses the button, so it takes the same path as a click, with the same
    // question. The button pointer is copied into the lambda, and the filter belongs to the list
    // and goes away with it.
    c.List->installEventFilter(new DeleteKeyFilter(c.List, [button = c.Delete] {
        if (button->isEnabled())
            button->click();
    }));
    return widget;
}

// Creates the six module boxes of a supervisor or wallboard page. The index is the Page value and
// selects the row of Modules; the prefix makes the object names differ between the two pages.
QWidget* TUserConfigurationForm::buildModules(int index, const char* prefix) {
    auto* box =
        named(new QGroupBox(" Modules Available "), (std::string(prefix) + "ModulesGroupBox").c_str());
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < 6; ++i) {
        // Made in the box: the hidden one is in no layout, which would otherwise own it.
        QCheckBox* b = Modules[static_cast<size_t>(index)][static_cast<size_t>(i)] =
            new QCheckBox(kModuleCaptions[i], box);
        b->setObjectName(platform::ui::toQt(std::string(prefix) + kModuleNames[i] + "CheckBox"));
        // Module 4 is hidden but still created, because readFields and showFields go through all
        // six and so carry its stored value unchanged. The others fill two columns without a gap:
        // 3 goes to row 1, column 1, and 5 counts as 4 and goes to row 2, column 0.
        if (i == 4)
            b->hide();
        else
            grid->addWidget(b, (i > 4 ? i - 1 : i) / 2, (i > 4 ? i - 1 : i) % 2);
        QObject::connect(b, &QCheckBox::clicked, box, [this] { edited(); });
    }
    return box;
}

// Builds the agent part: two groups of boxes on top and four sub-tabs below. Every control made
// here is a member, as readFields and showFields address them directly.
QWidget* TUserConfigurationForm::buildAgentOptions() {
    auto* holder = new QWidget;
    auto* v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    AgentTypeGroupBox = named(new QGroupBox(" Type "), "AgentTypeGroupBox");
    auto* type = new QHBoxLayout(AgentTypeGroupBox);
    ACDCheckBox = named(new QCheckBox("ACD"), "ACDCheckBox");
    WebCheckBox = named(new QCheckBox("Web"), "WebCheckBox");
    type->addWidget(ACDCheckBox);
    type->addWidget(WebCheckBox);
    top->addWidget(AgentTypeGroupBox);
    AgentOptionsGroupBox = named(new QGroupBox(" Options "), "AgentOptionsGroupBox");
    auto* options = new QHBoxLayout(AgentOptionsGroupBox);
    AgentWallboardCheckbox = named(new QCheckBox("Wallboard"), "AgentWallboardCheckbox");
    AgentSupervisorCheckbox = named(new QCheckBox("Supervisory Access"), "AgentSupervisorCheckbox");
    options->addWidget(AgentWallboardCheckbox);
    options->addWidget(AgentSupervisorCheckbox);
    top->addWidget(AgentOptionsGroupBox);
    v->addLayout(top);

    // The order in which sub-tabs are added is the index order of kAgentSubPages in helpContext.
    // Their captions count too: refused compares them with the tab text that the editor sets.
    AgentOptionsPageControl = new platform::ui::PageControl("AgentOptionsPageControl");
    auto* security = new QWidget;
    auto* s = new QVBoxLayout(security);
    AgentBreakModeCheckbox = named(new QCheckBox("Break Mode"), "AgentBreakModeCheckbox");
    AgentQueueLogoutCheckbox = named(new QCheckBox("Queue Logout"), "AgentQueueLogoutCheckbox");
    AgentWallBoardDisableCheckBox =
        named(new QCheckBox("Wallboard Disable"), "AgentWallBoardDisableCheckBox");
    for (QCheckBox* b : {AgentBreakModeCheckbox, AgentQueueLogoutCheckbox, AgentWallBoardDisableCheckBox})
        s->addWidget(b);
    s->addStretch(1);
    AgentOptionsPageControl->addPage(security, "SecurityOptionsTabSheet", "Security Options");

    auto* processing = new QWidget;
    auto* p = new QGridLayout(processing);
    // These two buttons sit directly on the tab and exclude each other. The three device buttons
    // have a group box as parent, so they form a separate choice and a click there doesn't clear
    // the login type.
    RemoteAgentRadioButton = named(new QRadioButton("Remote Agent"), "RemoteAgentRadioButton");
    AgentAutoLoginRadioButton = named(new QRadioButton("Auto Login Extension"), "AgentAutoLoginRadioButton");
    AgentExtPrefixEdit = edit("AgentExtPrefixEdit", 20, false, false);
    AgentRemoteNoEdit = edit("AgentRemoteNoEdit", 40, false, false);
    AgentExtensionEdit = edit("AgentExtensionEdit", 40, false, false);
    p->addWidget(RemoteAgentRadioButton, 0, 0, 1, 2);
    p->addWidget(new QLabel("External Prefix:"), 1, 0);
    p->addWidget(AgentExtPrefixEdit, 1, 1);
    p->addWidget(new QLabel("Remote Number:"), 2, 0);
    p->addWidget(AgentRemoteNoEdit, 2, 1);
    p->addWidget(AgentAutoLoginRadioButton, 3, 0, 1, 2);
    p->addWidget(new QLabel("Extension:"), 4, 0);
    p->addWidget(AgentExtensionEdit, 4, 1);
    auto* device = named(new QGroupBox(" Device Options "), "AgentDeviceOptionsGroupBox");
    auto* d = new QVBoxLayout(device);
    RadioButtonHeadSet = named(new QRadioButton("Headset"), "RadioButtonHeadSet");
    RadioButtonHandset = named(new QRadioButton("Handset"), "RadioButtonHandset");
    RadioButtonUserPreference = named(new QRadioButton("User Preference"), "RadioButtonUserPreference");
    for (QRadioButton* b : {RadioButtonHeadSet, RadioButtonHandset, RadioButtonUserPreference})
        d->addWidget(b);
    p->addWidget(device, 0, 2, 5, 1);
    AgentOptionsPageControl->addPage(processing, "CallProcessingTabSheet", "Call Processing");

    auto* campaign = new QWidget;
    auto* cv = new QVBoxLayout(campaign);
    AgentOutboundCampaigsCheckBox =
        named(new QCheckBox("Outbound Campaigns"), "AgentOutboundCampaigsCheckBox");
    AgentInboundScriptingCheckBox =
        named(new QCheckBox("Inbound Scripting"), "AgentInboundScriptingCheckBox");
    cv->addWidget(AgentOutboundCampaigsCheckBox);
    cv->addWidget(AgentInboundScriptingCheckBox);
    cv->addStretch(1);
    AgentOptionsPageControl->addPage(campaign, "CampaignOptionsTabSheet", "Campaign Options");

    auto* web = new QWidget;
    auto* w = new QGridLayout(web);
    AgentWebDirectoryCheckBox = named(new QCheckBox("Web Directory   "), "AgentWebDirectoryCheckBox");
    // The limits of 30 here and 40 for the extension are the lengths the editor cuts to when it
    // stores the two values.
    WindowsLoginEdit = edit("WindowsLoginEdit", 30, false, false);
    WebDirXtnsEdit = new console::TFilterAlignEdit("WebDirXtnsEdit");
    WebDirXtnsEdit->setMaxLength(40);
    WebDirXtnsEdit->setValidChars("[0,1,2,3,4,5,6,7,8,9, ,(,),-,+]");
    // The hyphen the set lets through is swallowed too: digits, space, "(", ")" and "+" remain.
    WebDirXtnsEdit->onKeyPress = [](char& key) {
        if (std::string_view("!\"$%&',-[]{}").find(key) != std::string_view::npos)
            key = 0;
    };
    w->addWidget(AgentWebDirectoryCheckBox, 0, 0, 1, 2);
    w->addWidget(new QLabel("Windows Login:"), 1, 0);
    w->addWidget(WindowsLoginEdit, 1, 1);
    w->addWidget(new QLabel("Web Dir Extension:"), 2, 0);
    w->addWidget(WebDirXtnsEdit, 2, 1);
    w->setRowStretch(3, 1);
    AgentOptionsPageControl->addPage(web, "WebDirectoryTabSheet", "Web Directory");
    v->addWidget(AgentOptionsPageControl);

    // clicked comes from the user and not from setChecked, so filling these controls in showFields
    // raises no edit. The line edits below use textChanged and depend on loading_ for that.
    for (QCheckBox* b :
         {ACDCheckBox, WebCheckBox, AgentWallboardCheckbox, AgentSupervisorCheckbox, AgentBreakModeCheckbox,
          AgentQueueLogoutCheckbox, AgentWallBoardDisableCheckBox, AgentOutboundCampaigsCheckBox,
          AgentInboundScriptingCheckBox, AgentWebDirectoryCheckBox})
        QObject::connect(b, &QCheckBox::clicked, holder, [this] { edited(); });
    for (QRadioButton* b : {RemoteAgentRadioButton, AgentAutoLoginRadioButton, RadioButtonHeadSet,
                            RadioButtonHandset, RadioButtonUserPreference})
        QObject::connect(b, &QRadioButton::clicked, holder, [this] { edited(); });
    for (QLineEdit* e : {AgentExtPrefixEdit, AgentRemoteNoEdit, AgentExtensionEdit, WindowsLoginEdit,
                         static_cast<QLineEdit*>(WebDirXtnsEdit)})
        QObject::connect(e, &QLineEdit::textChanged, holder, [this] { edited(); });
    // The help number for agents depends on the sub-tab, so it is set again whenever that changes,
    // not just on a change of the main tab.
    AgentOptionsPageControl->onChange = [this](int) { main_.SetHelpContext(helpContext()); };
    return holder;
}

// Builds the operator part inside one group box, so that enabling or disabling this box acts on
// all its controls at once.
QWidget* TUserConfigurationForm::buildOperatorOptions() {
    auto* box = OperatorOptionsGroupBox = named(new QGroupBox(" Options "), "OperatorOptionsGroupBox");
    auto* v = new QVBoxLayout(box);
    OperatorSupervisorCheckbox = named(new QCheckBox("Supervisory Access"), "OperatorSupervisorCheckbox");
    v->addWidget(OperatorSupervisorCheckbox);
    OperatorOptionsPageControl = new platform::ui::PageControl("OperatorOptionsPageControl");
    auto* security = new QWidget;
    auto* s = new QVBoxLayout(security);
    OperatorLogoutHeldCallsCheckBox =
        named(new QCheckBox("Allow Logout While Calls Are On Hold"), "OperatorLogoutHeldCallsCheckBox");
    s->addWidget(OperatorLogoutHeldCallsCheckBox);
    // The loop runs over the size of Permissions, so the caption and name arrays need at least as
    // many entries.
    for (size_t i = 0; i < Permissions.size(); ++i) {
        Permissions[i] = named(new QCheckBox(kPermissionCaptions[i]), kPermissionNames[i]);
        s->addWidget(Permissions[i]);
        QObject::connect(Permissions[i], &QCheckBox::clicked, box, [this] { edited(); });
    }
    OperatorOptionsPageControl->addPage(security, "OperatorSecurityOptionsTabSheet", "Security Options");
    auto* processing = new QWidget;
    auto* d = new QVBoxLayout(processing);
    auto* device = named(new QGroupBox(" Device Options "), "OperatorDeviceOptionsGroupBox");
    auto* dv = new QVBoxLayout(device);
    OperatorRadioButtonHeadSet = named(new QRadioButton("Headset"), "OperatorRadioButtonHeadSet");
    OperatorRadioButtonHandset = named(new QRadioButton("Handset"), "OperatorRadioButtonHandset");
    OperatorRadioButtonUserPreference =
        named(new QRadioButton("User Preference"), "OperatorRadioButtonUserPreference");
    for (QRadioButton* b :
         {OperatorRadioButtonHeadSet, OperatorRadioButtonHandset, OperatorRadioButtonUserPreference}) {
        dv->addWidget(b);
        QObject::connect(b, &QRadioButton::clicked, box, [this] { edited(); });
    }
    d->addWidget(device);
    d->addStretch(1);
    OperatorOptionsPageControl->addPage(processing, "OperatorCallProcessingTabSheet", "Call Processing");
    v->addWidget(OperatorOptionsPageControl);
    for (QCheckBox* b : {OperatorSupervisorCheckbox, OperatorLogoutHeldCallsCheckBox})
        QObject::connect(b, &QCheckBox::clicked, box, [this] { edited(); });
    OperatorOptionsPageControl->onChange = [this](int) { main_.SetHelpContext(helpContext()); };
    return box;
}

// Handles a change made by the user in any control. It marks the page the editor has as shown,
// which makes the pending question appear later and lets showFields enable Update.
void TUserConfigurationForm::edited() {
    if (loading_)
        return;
    editor_.Edited(editor_.ShownPage());
    act([] { return true; });
}

// Moves the focus to the control the editor has named. It is used after refusals and also after
// New and a password reset. Sub-tabs are looked at just for agents, since that is the page whose
// checks name one.
void TUserConfigurationForm::refused() {
    if (!editor_.FocusTab.empty() && editor_.ShownPage() == Page::Agents)
        for (int i = 0; i < AgentOptionsPageControl->count(); ++i)
            if (platform::ui::fromQt(AgentOptionsPageControl->tabText(i)) == editor_.FocusTab) {
                loading_ = true;
                AgentOptionsPageControl->setActivePage(i);
                loading_ = false;
            }
    focusNamed(editor_.FocusControl);
}

// Opens the editor and puts the screen in its starting state. If the editor can't open, the panel
// is hidden, the host drops its form references and no control is touched.
bool TUserConfigurationForm::FormInitialise() {
    if (!editor_.FormInitialise()) {
        panel_->hide();
        main_.ResetFormReferences();
        return false;
    }
    // Both tab controls go back to the first tab without running the page change handler, because
    // the editor has already shown the supervisors in its own initialisation.
    loading_ = true;
    UsersPageControl->setActivePage(0);
    AgentOptionsPageControl->setActivePage(0);
    loading_ = false;
    // The number is worked out from the active tabs, so this has to follow the two resets above.
    main_.SetHelpContext(helpContext());
    opened();
    Pages[0].Name->setFocus();
    return true;
}

// Copies the controls of one page into Fields. The page is the editor's shown one and not the
// active tab, which may be about to change. Fields without a control on this page keep their
// value.
void TUserConfigurationForm::readFields() {
    const Page page = editor_.ShownPage();
    const TUserPageControls& c = Pages[page];
    TUserFields& f = editor_.Fields;
    f.Name = text(c.Name);
    f.LoginName = text(c.LoginName);
    f.Password = text(c.Password);
    f.Confirmation = text(c.Confirmation);
    if (page == Page::Supervisors || page == Page::Wallboards) {
        const auto& m = Modules[page];
        f.CallPlexa = m[0]->isChecked();
        f.CampaignPlexa = m[1]->isChecked();
        f.ConsolePlexa = m[2]->isChecked();
        f.VoicePlexa = m[3]->isChecked();
        f.MailPlexa = m[4]->isChecked();
        f.WebPlexa = m[5]->isChecked();
    } else if (page == Page::Agents) {
        f.ACD = ACDCheckBox->isChecked();
        f.Web = WebCheckBox->isChecked();
        f.Wallboard = AgentWallboardCheckbox->isChecked();
        f.Supervisor = AgentSupervisorCheckbox->isChecked();
        f.BreakMode = AgentBreakModeCheckbox->isChecked();
        f.QueueLogout = AgentQueueLogoutCheckbox->isChecked();
        f.WallboardDisable = AgentWallBoardDisableCheckBox->isChecked();
        f.AutoLogin = AgentAutoLoginRadioButton->isChecked();
        f.ExternalPrefix = text(AgentExtPrefixEdit);
        f.RemoteNumber = text(AgentRemoteNoEdit);
        f.Extension = text(AgentExtensionEdit);
        // Checking the headset and handset is enough; the preference button is what remains when
        // neither is checked.
        f.DeviceOptions = deviceCode(RadioButtonHeadSet, RadioButtonHandset);
        f.OutboundCampaigns = AgentOutboundCampaigsCheckBox->isChecked();
        f.InboundScripting = AgentInboundScriptingCheckBox->isChecked();
        f.WebDirectory = AgentWebDirectoryCheckBox->isChecked();
        f.WindowsLogin = text(WindowsLoginEdit);
        f.WebDirExtension = text(WebDirXtnsEdit);
    } else {
        f.Supervisor = OperatorSupervisorCheckbox->isChecked();
        f.LogoutHeldCalls = OperatorLogoutHeldCallsCheckBox->isChecked();
        for (size_t i = 0; i < Permissions.size(); ++i)
            f.Permissions[i] = Permissions[i]->isChecked();
        f.DeviceOptions = deviceCode(OperatorRadioButtonHeadSet, OperatorRadioButtonHandset);
    }
}

// Fills the controls from the editor's state. List selection and button states are refreshed on
// all four pages, the field values on the shown page alone. It also corrects Fields where one
// value rules out another, so controls and Fields agree afterwards.
void TUserConfigurationForm::showFields() {
    // The old value is restored at the end and not simply set to false, so a caller that has
    // already set loading_ keeps its protection after this call.
    const bool was = loading_;
    loading_ = true;
    // A page request is used once: -1 marks it as done, so later refreshes don't pull the user
    // back to that tab.
    if (editor_.FocusPage >= 0) {
        UsersPageControl->setActivePage(editor_.FocusPage);
        editor_.FocusPage = -1;
    }
    const Page page = editor_.ShownPage();
    TUserFields& f = editor_.Fields;
    // An auto-login agent has the handset, whatever was clicked.
    if (page == Page::Agents && f.AutoLogin)
        f.DeviceOptions = "DCHND";
    for (int i = 0; i < 4; ++i) {
        const auto p = static_cast<Page>(i);
        TUserPageControls& c = Pages[i];
        selectRow(*c.List, editor_.Rows(p).RowOf(editor_.Current(p)));
        // A page can be edited if it has a user or a new one is being entered. Update needs
        // pending changes and Delete needs an existing user, so for a new user Update is enabled
        // and Delete isn't.
        const bool active = editor_.Current(p) != nullptr || editor_.Pending(p);
        c.Properties->setEnabled(active);
        c.Update->setEnabled(editor_.Pending(p));
        c.Delete->setEnabled(editor_.Current(p) != nullptr);
        c.ResetPassword->setEnabled(active);
        // One of the two buttons is the default at any time: Update while there is something to
        // save, New otherwise.
        c.Update->setDefault(c.Update->isEnabled());
        c.New->setDefault(!c.Update->isEnabled());
        // Fields describe the shown page alone. Filling another page from them would put one
        // user's data under another's list entry.
        if (p != page)
            continue;
        setText(*c.Name, f.Name);
        setText(*c.LoginName, f.LoginName);
        setText(*c.Password, f.Password);
        setText(*c.Confirmation, f.Confirmation);
        if (p == Page::Supervisors || p == Page::Wallboards) {
            const bool values[] = {f.CallPlexa,  f.CampaignPlexa, f.ConsolePlexa,
                                   f.VoicePlexa, f.MailPlexa,     f.WebPlexa};
            for (size_t m = 0; m < 6; ++m) {
                Modules[static_cast<size_t>(i)][m]->setChecked(values[m]);
                Modules[static_cast<size_t>(i)][m]->setEnabled(active);
            }
        } else if (p == Page::Agents) {
            // An agent needs at least one type, and ACD steps in when neither is set. A new agent
            // starts with ACD ticked, and with Web off, clearing ACD brings it back. Since Fields
            // are changed too, Update then stores ACD as true.
            if (!f.ACD && !f.Web)
                f.ACD = true;
            ACDCheckBox->setChecked(f.ACD);
            WebCheckBox->setChecked(f.Web);
            AgentWallboardCheckbox->setChecked(f.Wallboard);
            AgentSupervisorCheckbox->setChecked(f.Supervisor);
            AgentBreakModeCheckbox->setChecked(f.BreakMode);
            AgentQueueLogoutCheckbox->setChecked(f.QueueLogout);
            // Disabling depends on having a wallboard, so the value is cleared in Fields too. If
            // the wallboard is ticked again later, the box starts unticked.
            if (!f.Wallboard)
                f.WallboardDisable = false;
            AgentWallBoardDisableCheckBox->setChecked(f.WallboardDisable);
            AgentWallBoardDisableCheckBox->setEnabled(f.Wallboard);
            (f.AutoLogin ? AgentAutoLoginRadioButton : RemoteAgentRadioButton)->setChecked(true);
            setText(*AgentExtPrefixEdit, f.ExternalPrefix);
            setText(*AgentRemoteNoEdit, f.RemoteNumber);
            setText(*AgentExtensionEdit, f.Extension);
            AgentExtPrefixEdit->setEnabled(!f.AutoLogin);
            AgentRemoteNoEdit->setEnabled(!f.AutoLogin);
            AgentExtensionEdit->setEnabled(f.AutoLogin);
            deviceRadio(RadioButtonHeadSet, RadioButtonHandset, RadioButtonUserPreference, f.DeviceOptions);
            AgentOutboundCampaigsCheckBox->setChecked(f.OutboundCampaigns);
            AgentInboundScriptingCheckBox->setChecked(f.InboundScripting);
            AgentWebDirectoryCheckBox->setChecked(f.WebDirectory);
            // Switching the web directory off empties both values in Fields and not just on the
            // screen, so the next Update stores them empty. Ticking the box again doesn't bring
            // them back.
            if (!f.WebDirectory) {
                f.WindowsLogin.clear();
                f.WebDirExtension.clear();
            }
            setText(*WindowsLoginEdit, f.WindowsLogin);
            setText(*WebDirXtnsEdit, f.WebDirExtension);
            WindowsLoginEdit->setEnabled(f.WebDirectory);
            WebDirXtnsEdit->setEnabled(f.WebDirectory);
            // The sub-tabs aren't inside these two boxes, so the page control needs its own call
            // below to be disabled along with them.
            for (QGroupBox* box : {AgentTypeGroupBox, AgentOptionsGroupBox})
                box->setEnabled(active);
            AgentOptionsPageControl->setEnabled(active);
        } else {
            OperatorSupervisorCheckbox->setChecked(f.Supervisor);
            OperatorLogoutHeldCallsCheckBox->setChecked(f.LogoutHeldCalls);
            for (size_t m = 0; m < Permissions.size(); ++m)
                Permissions[m]->setChecked(f.Permissions[m]);
            deviceRadio(OperatorRadioButtonHeadSet, OperatorRadioButtonHandset,
                        OperatorRadioButtonUserPreference, f.DeviceOptions);
            OperatorOptionsGroupBox->setEnabled(active);
        }
    }
    loading_ = was;
}

// Chooses the help number from the active main tab and, for agents and operators, from the
// sub-tab. Both page controls must exist, so it can't be used before the pages are built.
int TUserConfigurationForm::helpContext() const {
    static constexpr int kAgentSubPages[] = {251, 248, 121, 122};
    switch (UsersPageControl->activePage()) {
    case 0:
        return 30;
    case 1:
        return 31;
    case 2:
        // The index is raised to 0 if it is negative, so having no active sub-tab gives the first
        // entry. Sub-tab 1 gives 248. A fifth agent sub-tab would need a fifth entry, as there is
        // no upper check.
        return kAgentSubPages[std::max(0, AgentOptionsPageControl->activePage())];
    default:
        return OperatorOptionsPageControl->activePage() == 1 ? 120 : 119;
    }
}

// Registers a factory for each of four views; a form is built when its factory is called and not
// here. The context is captured by reference, so it must live as long as the registry can still
// call these factories.
void AddUserAndCodeEditorViews(TViewRegistry& views, TAdminContext& context) {
    views.Add(ViewKind::Users, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TUserConfigurationForm>(context, form);
    });
    views.Add(ViewKind::ReasonCodes, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TReasonCodesForm>(context, form);
    });
    views.Add(ViewKind::CallCompletion, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TCallCompletionForm>(context, form);
    });
    views.Add(ViewKind::Presence, [&context](TViewHost& form) -> std::unique_ptr<TAdminView> {
        return std::make_unique<TPresenceStatusForm>(context, form);
    });
}

} // namespace admin
