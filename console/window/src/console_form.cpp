// The main window's controls, actions and window services. Start-up and shutdown are in
// console_form_startup.cpp, the routing of events, messages and keys in console_form_events.cpp.
#include "console/window/console_form.h"
#include "console/window/about_form.h"
#include "console/window/changed_phone_settings_form.h"
#include "console/window/code_form.h"
#include "console/window/directory_panels.h"
#include "console/window/hold_form.h"
#include "console/window/speed_dial_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/controls/filter_align_edit.h"
#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/controls/web_style_label.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/texts/string_constants.h"
#include "console/window/call_drag.h"
#include "console/window/call_list_routines.h"
#include "console/window/call_list_views.h"
#include "console/window/console_form_calls.h"
#include "console/window/console_form_paging.h"
#include "console/window/line_list_view.h"
#include "console/window/list_panels.h"
#include "console/window/login_form.h"
#include "console/window/open_dialogs.h"
#include "console/window/unavailable_form.h"
#include "platform/ui_actions.h"
#include "platform/ui_app.h"
#include "platform/ui_controls.h"
#include "platform/ui_header.h"
#include "platform/ui_keys.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

namespace console {

using platform::ui::Action;
using platform::ui::toQt;

namespace {

// Every action of the window: name and caption. The units that own an action give it its
// execute and update hooks.
struct ActionDef {
    // The lookup key for ActionList::find and so for FindAction and ActionOf. Names are plain
    // strings, so a spelling that differs between this table and a caller shows up at run time and
    // not when compiling.
    const char* name;
    // An ampersand marks the next letter as the mnemonic: "Log&out" shows as Logout with the o
    // underlined. Several actions may share a caption, as the three Answer rows do, because
    // lookups go by name.
    const char* caption;
};
// buildActions walks this table once and adds an action for each row. A new WindowAction needs a
// row here under the name that WindowActionName gives, since most of the accessors below
// dereference the result of ActionOf without testing it.
constexpr ActionDef kActions[] = {
    {"TopLevelFileAction", "&File"},
    {"FileLoginAction", "&Login"},
    {"FileLogoutAction", "Log&out"},
    {"FileExitAction", "E&xit"},
    {"TopLevelConnectionsAction", "&Connections"},
    {"ConnectionPrimaryServerAction", "&Primary Server"},
    {"ConnectionAlternateServerAction", "&Alternate Server"},
    {"TopLevelViewAction", "&View"},
    {"ViewCallControlToolbarAction", "Call Control"},
    {"ViewSpeedDialAction", "Speed Dial"},
    {"ViewAllQueuesAction", "All Queues"},
    {"ViewIndividualQueuesAction", "Individual Queues"},
    {"ViewQueueStatsAction", "Queue Statistics"},
    {"ViewDisplaySalutationAction", "Display Salutation"},
    {"ViewPageResponseAction", "Page Response"},
    {"DisplayCamponCallsAction", "Camped On Calls"},
    {"SubMenuToolbarsAction", "Toolbars"},
    {"SubMenuQueuesAction", "Queues"},
    {"CallParkViewAllAction", "All Park Devices"},
    {"CallParkViewAvailableAction", "Available Park Devices"},
    {"CallParkViewMyAction", "My Parked Calls"},
    {"CallParkViewColleagueAction", "Colleague Parked Calls"},
    {"TopLevelOptionsAction", "&Options"},
    {"OptionsPreferencesAction", "&Preferences..."},
    {"TopLevelHelpAction", "&Help"},
    {"HelpAboutAction", "&About..."},
    {"CallControlAnswerAction", "Answer"},
    {"AnswerAction", "Answer"},
    {"QueueCallsAnswerAction", "Answer"},
    {"QueuedCallsAnswerNextAction", "Answer Next"},
    {"CallControlClearAction", "Clear"},
    {"CallControlHoldAction", "Hold"},
    {"CallControlHoldWithNotesAction", "Hold With Notes"},
    {"HoldDetailsAction", "Hold Details"},
    {"CallControlRetrieveAction", "Retrieve"},
    {"RetrieveLastXFerCallAction", "Retrieve Last Transferred"},
    {"CallControlToggleAction", "Toggle"},
    {"CallControlTransferAction", "Transfer"},
    {"CallControlConferenceAction", "Conference"},
    {"CallControlStartConferenceAction", "Start Conference"},
    {"CallControlCamponAction", "Camp On"},
    {"CallControlReEstablishAction", "Re-establish"},
    {"CallControlParkAction", "Park"},
    {"PersonalCallParkAction", "Personal Park"},
    {"CallControlRecordAction", "Record"},
    {"CallControlCallAction", "Call"},
    {"CallControlConsultAction", "Consult"},
    {"BlindTransferAction", "Blind Transfer"},
    {"CallControlTransferToVoicemailAction", "To Voicemail"},
    {"CallControlBLFAnswerAction", "Answer Busy Lamp"},
    {"BLFClearAction", "Clear Busy Lamp"},
    {"CallControlPageAction", "Page"},
    {"RetractLastPageMsgAction", "Retract Last Page"},
    {"ReclaimMsgAction", "Reclaim Message"},
    {"EmergencyAction", "Emergency"},
    {"ContactsPropertiesAction", "Contact Details..."},
    {"ContactsAddContactAction", "Add Contact..."},
    {"ContactsDeleteContactAction", "Delete Contact..."},
    {"ContactsDeleteNumberAction", "Delete Number..."},
    {"ContactsAddNumberToBLFAction", "Add Number To BLF..."},
    {"ContactsRemoveFromBLFAction", "Remove Number From BLF..."},
    {"ContactsViewAlternateNumbersAction", "View Alternate Numbers..."},
    {"ContactsSendEMailAction", "Send Email..."},
    {"ContactsViewMeetingsAction", "View Meetings..."},
    {"StatusCallsAction", "Calls..."},
    {"StatusMessagesAction", "Messages..."},
    {"StatusPresenceAction", "Presence..."},
    {"AddSpeedAction", "Add Speed Dial"},
    {"EditSpeedDialAction", "Edit Speed Dial"},
    {"DeleteSpeedDialAction", "Delete Speed Dial"},
    {"BLFToggleContactsAction", "Contacts"},
    {"BLFToggleCallFilterAction", "Call Filter"},
    {"INTToggleContactsAction", "Contacts"},
    {"INTToggleCallFilterAction", "Call Filter"},
    {"EXTToggleContactsAction", "Contacts"},
    {"EXTToggleCallFilterAction", "Call Filter"},
    {"AlternateToggleContactsAction", "Contacts"},
    {"AlternateToggleCallFilterAction", "Call Filter"},
};

// Puts a caption label above a list and returns the panel that holds both. The two object names
// matter: PanelWidth, PanelVisible, ControlCaption and their relatives find these widgets by name,
// so they must agree with the strings in panelName and controlName.
QWidget* captionedList(QWidget* parent, const char* panelName, const char* labelName,
                       const std::string& caption, TLineListView* list) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(panelName);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* label = new QLabel(toQt(caption), panel);
    label->setObjectName(labelName);
    // The text colour through the palette, so that the selected-section colour can change it.
    label->setStyleSheet("QLabel { background: palette(dark); padding: 2px; }");
    // The label's own palette is copied, changed and set back, so the colour applies to this
    // caption alone. The style sheet names no text colour, which would otherwise win over the
    // palette.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::BrightText));
    label->setPalette(palette);
    layout->addWidget(label);
    // The list was created with the splitter as its parent. Moving it under the panel leaves the
    // splitter with one pane for caption and list together. The stretch of 1 then gives the list
    // all the height that the caption does not use.
    list->setParent(panel);
    layout->addWidget(list, 1);
    return panel;
}

} // namespace

// Gives null when there is no current context, when no window is registered, or when the
// registered window is of another class. Callers must expect null before the window has installed
// its services and after it has removed them.
TConsoleForm* ConsoleForm() {
    TConsoleContext* context = currentConsoleContext();
    return context ? dynamic_cast<TConsoleForm*>(context->Services.window) : nullptr;
}

// The order of the steps is part of the contract. Actions come first because the call lists build
// their pop-up menus from them, and the controls come before the services, so that code reaching
// the window through the context finds its lists and edits in place.
TConsoleForm::TConsoleForm(TConsoleContext& context, platform::EventLoop& mainLoop,
                           ConsoleFormEnvironment environment, QWidget* parent)
    : QMainWindow(parent), context_(context), mainLoop_(mainLoop), environment_(std::move(environment)) {
    setObjectName("ConsoleForm");
    buildActions();
    installCallActions();
    buildControls();
    installLayoutActions();
    callDrag_ = std::make_unique<TCallDrag>(*this);
    installServices();
    calls_ = std::make_unique<TConsoleFormCalls>(*this);
    paging_ = new TConsoleFormPaging(*this);
    // The form gets a function and not the pointer, so it reads tsapi_ at the moment it needs it
    // and sees a connection that was made or replaced after this constructor ran.
    loginForm_ = std::make_unique<TLoginForm>(
        context_, [this] { return tsapi_.get(); }, this);
    unavailableForm_ = std::make_unique<TUnavailableForm>(context_, this);
    // The filter calls back into this window, so the destructor resets it before FormDestroy and
    // the rest of the teardown.
    keyFilter_ = std::make_unique<platform::ui::KeyFilter>(
        [this](const platform::ui::KeyStroke& key) { return ApplicationEvents1Message(key); });
    // A list, search field or the park list gaining or losing the focus recolours its caption.
    focusChanged_ =
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // Qt passes null for old or now when the focus comes from or goes to another
            // application, so SetSelectedColour has to accept null.
            SetSelectedColour(old);
            SetSelectedColour(now);
        });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                     [this](Qt::ApplicationState state) {
                         // Each state other than active (inactive, hidden, suspended) counts as a
                         // deactivation, so the deactivate handler can run more than once in a
                         // row.
                         if (state == Qt::ApplicationActive)
                             ApplicationEvents1Activate();
                         else
                             ApplicationEvents1Deactivate();
                     });
}

// Creates the actions, then their checkable state and shortcuts, then the hooks, and last the
// menus and the toolbar. Menus and toolbar look the actions up by name, so the table has to be
// loaded before them.
void TConsoleForm::buildActions() {
    actions_ = new platform::ui::ActionList(this);
    for (const ActionDef& def : kActions)
        actions_->add(def.name, def.caption);
    // The four park views are alternatives to one another and share group index 1. The two server
    // actions below are checkable too but get no group index here, so their check marks are set
    // one by one.
    for (const char* name : {"CallParkViewAllAction", "CallParkViewAvailableAction", "CallParkViewMyAction",
                             "CallParkViewColleagueAction"}) {
        actions_->find(name)->setCheckable(true);
        actions_->setGroupIndex(actions_->find(name), 1);
    }
    for (const char* name : {"ConnectionPrimaryServerAction", "ConnectionAlternateServerAction"}) {
        actions_->find(name)->setCheckable(true);
        // Holding the shortcut down then triggers the action once, and not a stream of server
        // selections at the keyboard's repeat rate.
        actions_->find(name)->setAutoRepeat(false);
    }
    actions_->find("ConnectionPrimaryServerAction")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actions_->find("ConnectionAlternateServerAction")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    for (Action* a : actions_->actions())
        addAction(a); // shortcuts work anywhere in the window

    // The results of FindAction are used unchecked here, so removing one of these rows from
    // kActions breaks start-up.
    FindAction("FileLoginAction")->onExecute = [this](Action&) { FileLoginActionExecute(); };
    FindAction("FileLogoutAction")->onExecute = [this](Action&) { FileLogoutActionExecute(); };
    // Leaving goes through close(), which sends a close event that the window can refuse. Quitting
    // the application directly would skip that step.
    FindAction("FileExitAction")->onExecute = [this](Action&) { close(); };
    FindAction("ConnectionPrimaryServerAction")->onExecute = [this](Action&) {
        SelectServerActionExecute(WindowAction::ConnectionPrimaryServerAction);
    };
    // Both server actions share one handler, and the argument tells it which server was picked.
    FindAction("ConnectionAlternateServerAction")->onExecute = [this](Action&) {
        SelectServerActionExecute(WindowAction::ConnectionAlternateServerAction);
    };
    FindAction("OptionsPreferencesAction")->onExecute = [this](Action&) {
        OptionsPreferencesActionExecute();
    };
    FindAction("HelpAboutAction")->onExecute = [this](Action&) { HelpAboutActionExecute(); };

    QMenuBar* bar = menuBar();
    bar->setObjectName("ActionMainMenuBar");
    // Builds one top-level menu from action names. The top action lends its caption and name but
    // is not itself placed in the menu bar, so disabling it does not disable the menu.
    auto menu = [&](const char* top, std::initializer_list<const char*> items) {
        QMenu* m = bar->addMenu(FindAction(top)->text());
        // The object name is derived from the action's: "TopLevelFileAction" becomes
        // "TopLevelFileMenu".
        m->setObjectName(QString(top).replace("Action", "Menu"));
        for (const char* item : items) {
            // An item that starts with a hyphen stands for a separator. This works because no
            // action name in the table begins with one.
            if (*item == '-')
                m->addSeparator();
            else
                m->addAction(FindAction(item));
        }
        platform::ui::updateActionsBeforeShow(m);
        return m;
    };
    menu("TopLevelFileAction", {"FileLoginAction", "FileLogoutAction", "-", "FileExitAction"});
    menu("TopLevelConnectionsAction", {"ConnectionPrimaryServerAction", "ConnectionAlternateServerAction"});
    menu("TopLevelViewAction",
         {"ViewCallControlToolbarAction", "ViewSpeedDialAction", "-", "ViewAllQueuesAction",
          "ViewIndividualQueuesAction", "ViewQueueStatsAction", "-", "CallParkViewAllAction",
          "CallParkViewAvailableAction", "CallParkViewMyAction", "CallParkViewColleagueAction", "-",
          "DisplayCamponCallsAction", "ViewDisplaySalutationAction", "ViewPageResponseAction"});
    menu("TopLevelOptionsAction", {"OptionsPreferencesAction"});
    menu("TopLevelHelpAction", {"HelpAboutAction"});

    // The toolbar shows the same Action objects that menus and shortcuts use, so enabling, hiding
    // or renaming an action takes effect in all those places at once.
    auto* tools = addToolBar("Call Control");
    // RebindParkAction finds the toolbar by this name.
    tools->setObjectName("CallControlToolBar");
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char* name : {"CallControlAnswerAction", "CallControlClearAction", "CallControlHoldAction",
                             "CallControlRetrieveAction", "CallControlTransferAction",
                             "CallControlConferenceAction", "CallControlCamponAction",
                             "CallControlParkAction", "CallControlRecordAction", "CallControlPageAction"})
        tools->addAction(FindAction(name));
}

// Builds the widget tree from left to right. The order of the addWidget calls is the order of the
// panes, and the numbers given to setSizes are matched to the panes by position.
void TConsoleForm::buildControls() {
    auto* central = new platform::ui::Splitter("TopBaseSplitter", Qt::Horizontal, this);
    // The queues at the far left, then the call lists, then the directory over the park devices
    // and the speed dials.
    queuePanel_ = std::make_unique<TQueuePanel>(*this, central);
    QueuesListBox = queuePanel_->List();
    // Each list is kept twice, as a member for direct use and in lists_ for lookups by WindowList.
    // A list missing from the map makes ListView return null.
    lists_[WindowList::QueuesListBox] = QueuesListBox;
    central->addWidget(queuePanel_->Panel());
    central->addWidget(buildCallPanel(central));
    auto* right = new platform::ui::Splitter("ContactBaseSplitter", Qt::Vertical, central);
    right->addWidget(buildContactPanel(right));
    // The return value is not used, because buildBottomPanel adds its two panes to the splitter
    // itself.
    buildBottomPanel(right);
    // One size per pane: the directory, the park devices and the speed dials. The call has to
    // follow buildBottomPanel, since before it the splitter holds just the directory.
    right->setSizes({300, 110, 130});
    central->addWidget(right);
    // Qt treats these as weights when their sum differs from the room available. They add up to
    // 1050, so in a window 1000 wide the panes get about 143, 362 and 495, less the splitter
    // handles.
    central->setSizes({150, 380, 520});
    setCentralWidget(central);

    statusBar_ = new platform::ui::StatusBar("StatusBar", this);
    statusBar_->addPanel(260);
    statusBar_->addPanel(160);
    statusBar_->addPanel(200);
    statusBar_->addPanel(0);
    // Panels are counted from 0, so this is the fourth one added above. The bar stays hidden until
    // SetProgress makes it visible.
    downloadProgressBar_ = statusBar_->progressBar(3);
    downloadProgressBar_->setObjectName("DownloadProgressBar");
    downloadProgressBar_->setTextVisible(false);
    downloadProgressBar_->hide();
    setStatusBar(statusBar_);
    resize(1000, 640);
}

// Builds the three call lists one above the other, with the dialling field below them. The lists
// are views on the TLineList objects of the context, so the context must outlive the window.
QWidget* TConsoleForm::buildCallPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName("LeftBasePanel");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* split = new platform::ui::Splitter("CallListSplitter", Qt::Vertical, panel);
    // Makes one view with its drawing box and pop-up menu, registers it in lists_ under the value
    // of Which(), and puts it in the splitter under a caption. It is used once for each of the
    // three lists.
    auto add = [&](TLineList& lines, const char* panelName, const char* labelName,
                   const std::string& caption) {
        auto* view = new TLineListView(lines, split);
        // Owner-drawn, with the pop-up menus of the window's actions.
        auto* box = new TCallListBox(*view, lines.Which(), nullptr);
        // The lookup has to be set before BuildPopupMenu runs, because the menu is made from the
        // window's own actions.
        box->FindAction = [this](const char* name) -> QAction* { return FindAction(name); };
        box->BuildPopupMenu();
        lists_[lines.Which()] = view;
        split->addWidget(captionedList(split, panelName, labelName, caption, view));
        return view;
    };
    CallList = add(context_.CallList, "CallListPanel", "CallListHeaderControl", "Queued Calls");
    CurrentCallList =
        add(context_.CurrentCallList, "CurrentCallsPanel", "ActiveCallsHeaderControl", "Current Calls");
    HoldQueueList = add(context_.HoldQueueList, "HoldCallsPanel", "HeldCallsHeaderControl", "Held Calls");
    split->setSizes({260, 120, 120});
    layout->addWidget(split, 1);
    auto* dial = new TFilterAlignEdit("InternalDialingBox", panel);
    // Limits the field to the digits, the hash and the star, the keys of a telephone keypad.
    dial->setValidChars("[0..9,#,*]");
    edits_[WindowEdit::InternalDialingBox] = dial;
    layout->addWidget(dial);
    return panel;
}

QWidget* TConsoleForm::buildContactPanel(QWidget* parent) {
    return buildDirectoryPanels(parent);
}

// Adds the park devices and the speed dials to the splitter it is given, and returns that same
// splitter.
QWidget* TConsoleForm::buildBottomPanel(QWidget* parent) {
    // The cast is not checked at run time. The parent has to be the Splitter made in
    // buildControls, and a plain QWidget here would be undefined behaviour.
    auto* split = static_cast<platform::ui::Splitter*>(parent);
    parkPanel_ = std::make_unique<TParkPanel>(*this, split);
    ParkedDevicesList = parkPanel_->List();
    lists_[WindowList::ParkedDevicesList] = ParkedDevicesList;
    // The park panel creates its own edits, and the window finds them by object name. This works
    // because the splitter is already a descendant of the window. If a name does not match, null
    // is stored, and Edit then reports the field as absent.
    edits_[WindowEdit::txtLastparkLocation] = findChild<TFilterAlignEdit*>("txtLastparkLocation");
    edits_[WindowEdit::LastCallParkedForEdit] = findChild<TFilterAlignEdit*>("LastCallParkedForEdit");
    split->addWidget(parkPanel_->Panel());
    speedDialPanel_ = std::make_unique<TSpeedDialPanel>(*this, split);
    SpeedDialListBox = speedDialPanel_->List();
    lists_[WindowList::SpeedDialListBox] = SpeedDialListBox;
    split->addWidget(speedDialPanel_->Panel());
    // Keeps the user from dragging the speed dials down to nothing. indexOf needs the panel to be
    // in the splitter already, so this comes after addWidget.
    split->setCollapsible(split->indexOf(speedDialPanel_->Panel()), false);
    return split;
}

// Brings the panels in line with the operator's saved settings. G_Operator_Registry is
// dereferenced at once, so the settings must be loaded before this is called.
void TConsoleForm::StartPanels() {
    const TRegistryObject& s = *context_.G_Operator_Registry;
    speedDialPanel_->SetupSpeedDialList(false);
    if (context_.G_SpeedDialList)
        context_.G_SpeedDialList->SortColumn = kSpeedDialSortNumber;
    FindAction("ViewSpeedDialAction")->setChecked(s.DisplaySpeedDial);
    speedDialPanel_->ViewSpeedDialActionExecute();
    // The three check marks are set before SetQueuePanelState, so that the panel state is worked
    // out once, from the complete set of choices.
    FindAction("ViewAllQueuesAction")->setChecked(s.DisplayAllQueues);
    FindAction("ViewIndividualQueuesAction")->setChecked(s.DisplayQueues);
    FindAction("ViewQueueStatsAction")->setChecked(s.DisplayQueueStatistics);
    queuePanel_->SetQueuePanelState();
}

// False means that the park panel does not exist, either not yet or no longer. True says that the
// request was passed on, not that any devices were found.
bool TConsoleForm::PopulateParkDeviceList() {
    if (parkPanel_ == nullptr)
        return false;
    parkPanel_->PopulateParkDeviceList();
    return true;
}

// The teardown runs in a fixed order: first whatever uses the lists, then messages, timers and
// keys, then FormDestroy, and last the registration in the context. Members such as loginForm_
// follow after this body, before the base class deletes the remaining child widgets.
TConsoleForm::~TConsoleForm() {
    // Focus moves while the widgets go, after this window's own part is gone.
    QObject::disconnect(focusChanged_);
    // The panels and the drags go while the lists they serve still stand.
    callDrag_.reset();
    speedDialPanel_.reset();
    parkPanel_.reset();
    queuePanel_.reset();
    *alive_ = false;
    // By now the alive flag is false too, so messages still waiting in the main loop do nothing if
    // the loop runs during FormDestroy.
    formTimers_->Destroying = true;
    keyFilter_.reset();
    FormDestroy();
    // Before the window is only a widget: it leaves the console's services on its way.
    calls_.reset();
    removeServices();
}

// Registers the window with the context as its window and its message boxes, and makes the object
// that opens dialogs. openDialogs_ keeps ownership, and the context holds a bare pointer that
// removeServices has to clear.
void TConsoleForm::installServices() {
    context_.Services.mainLoop = &mainLoop_;
    context_.Services.window = this;
    context_.Services.messageBoxes = this;
    openDialogs_ = std::make_unique<TOpenDialogs>(*this);
    context_.Services.dialogs = openDialogs_.get();
}

// Each pointer is cleared only if it still refers to this window. If a second window has
// registered itself in the meantime, destroying the first one leaves the second one's services
// alone.
void TConsoleForm::removeServices() {
    if (context_.Services.window == this)
        context_.Services.window = nullptr;
    if (context_.Services.messageBoxes == this)
        context_.Services.messageBoxes = nullptr;
    if (context_.Services.dialogs == openDialogs_.get())
        context_.Services.dialogs = nullptr;
}

Action* TConsoleForm::FindAction(const std::string& name) const {
    return actions_->find(name);
}

// Translates the enum to its name and looks that up in the same list as FindAction, so both ways
// lead to the same object.
Action* TConsoleForm::ActionOf(WindowAction action) const {
    return actions_->find(WindowActionName(action));
}

// Null for a list that was not registered, so callers have to test the result.
TLineListView* TConsoleForm::ListView(WindowList list) const {
    auto it = lists_.find(list);
    return it == lists_.end() ? nullptr : it->second;
}

// Null has two causes, a field that was not registered and one whose widget was not found while
// building. Callers treat both alike.
TFilterAlignEdit* TConsoleForm::Edit(WindowEdit edit) const {
    auto it = edits_.find(edit);
    return it == edits_.end() ? nullptr : it->second;
}

// Searches all descendants of the window by object name. With two widgets of the same name it is
// not obvious which one is returned, so names must stay unique.
QWidget* TConsoleForm::findControl(const char* name) const {
    return findChild<QWidget*>(name);
}

// ---- ConsoleWindow ----

void TConsoleForm::SetMessageHandler(WindowMessage message, MessageHandler handler) {
    // There is one handler per message. Setting another for the same message replaces the earlier
    // one.
    handlers_[message] = std::move(handler);
}

// Queues the message and returns at once, so the handler runs later from the main loop and not
// inside the caller. The message sits in a shared_ptr, so copying the queued function does not
// copy the message.
void TConsoleForm::PostMessage(PostedMessage message) {
    auto shared = std::make_shared<PostedMessage>(std::move(message));
    std::weak_ptr<bool> alive = alive_;
    mainLoop_.post([this, alive, shared] {
        // Two tests cover two moments. While the destructor runs, the flag still exists but is
        // false. Once the window is gone, the weak pointer can no longer be locked. In both cases
        // the message is dropped and this is not touched.
        if (auto a = alive.lock(); a && *a)
            DispatchMessage(*shared);
    });
}

std::string TConsoleForm::ConsoleText(std::string_view english) const {
    return TStringConstantsForm::translate(english);
}

bool TConsoleForm::ActionEnabled(WindowAction action) const {
    return ActionOf(action)->isEnabled();
}
void TConsoleForm::SetActionEnabled(WindowAction action, bool enabled) {
    ActionOf(action)->setEnabled(enabled);
}
bool TConsoleForm::ActionVisible(WindowAction action) const {
    return ActionOf(action)->isVisible();
}
void TConsoleForm::SetActionVisible(WindowAction action, bool visible) {
    ActionOf(action)->setVisible(visible);
}
bool TConsoleForm::ActionChecked(WindowAction action) const {
    return ActionOf(action)->isChecked();
}
// Qt ignores setChecked on an action that is not checkable, so the action is made checkable first.
// It stays so afterwards, even when checked is false.
void TConsoleForm::SetActionChecked(WindowAction action, bool checked) {
    Action* a = ActionOf(action);
    a->setCheckable(true);
    a->setChecked(checked);
}
void TConsoleForm::ExecuteAction(WindowAction action) {
    ActionOf(action)->execute();
}
// The text is parsed in Qt's form, for example "Ctrl+P". An empty text removes the shortcut.
void TConsoleForm::SetActionShortCut(WindowAction action, const std::string& shortCut) {
    ActionOf(action)->setShortcut(QKeySequence(toQt(shortCut)));
}
void TConsoleForm::SetActionImageIndex(WindowAction action, int index) {
    ActionOf(action)->setImageIndex(index);
}

// An empty result can mean an empty field or a field that does not exist, and the caller cannot
// tell the two apart.
std::string TConsoleForm::EditText(WindowEdit edit) const {
    const TFilterAlignEdit* e = Edit(edit);
    return e ? e->textValue() : std::string();
}
void TConsoleForm::SetEditText(WindowEdit edit, const std::string& text) {
    if (TFilterAlignEdit* e = Edit(edit))
        e->setTextValue(text);
}
// Signals are blocked while clearing, so that whatever listens for text changes does not react as
// if the user had emptied the field. SetEditText does not block them.
void TConsoleForm::ClearEdit(WindowEdit edit) {
    if (TFilterAlignEdit* e = Edit(edit)) {
        const QSignalBlocker block(e);
        e->clear();
    }
}

// Any image other than OpPhoneOn maps to the out-of-service picture. isVisible also depends on the
// parents, so the answer is false while the window itself is not shown.
bool TConsoleForm::ImageVisible(WindowImage image) const {
    const QWidget* w = findControl(image == WindowImage::OpPhoneOn ? "OpPhoneOn" : "OpPhoneOOSImage");
    return w && w->isVisible();
}
void TConsoleForm::SetImageVisible(WindowImage image, bool visible) {
    if (QWidget* w = findControl(image == WindowImage::OpPhoneOn ? "OpPhoneOn" : "OpPhoneOOSImage"))
        w->setVisible(visible);
}

namespace {
// These strings must match the object names given while building, such as "LeftBasePanel" in
// buildCallPanel. The switch has no default, so a compiler that warns about unhandled enum values
// can point out a new panel.
const char* panelName(WindowPanel panel) {
    switch (panel) {
    case WindowPanel::CallListPanel:
        return "CallListPanel";
    case WindowPanel::SpeedDialPanel:
        return "SpeedDialPanel";
    case WindowPanel::ParkDevicesPanel:
        return "ParkDevicesPanel";
    case WindowPanel::QueueListPanel:
        return "QueueListPanel";
    case WindowPanel::LeftBasePanel:
        return "LeftBasePanel";
    case WindowPanel::ContactBasePanel:
        return "ContactBasePanel";
    // The enum value speaks of a panel, but the widget is the central splitter itself, so its
    // width and height are those of the whole area between toolbar and status bar.
    case WindowPanel::TopBaseSplitterPanel:
        return "TopBaseSplitter";
    case WindowPanel::BusyLampPanel:
        return "BusyLampPanel";
    case WindowPanel::InternalExtensionsPanel:
        return "InternalExtensionsPanel";
    case WindowPanel::ExternalExtensionsPanel:
        return "ExternalExtensionsPanel";
    }
    return "";
}
// The same kind of table for captions. Some of these names belong to plain labels, for example
// those made by captionedList, which is why ControlCaption tries both a header and a label.
const char* controlName(WindowControl control) {
    switch (control) {
    case WindowControl::None:
        return "";
    case WindowControl::BusyLampLabel:
        return "BusyLampLabel";
    case WindowControl::InternalExtensionsLabel:
        return "InternalExtensionsLabel";
    case WindowControl::ExternalExtensionsLabel:
        return "ExternalExtensionsLabel";
    case WindowControl::HeldCallsHeaderControl:
        return "HeldCallsHeaderControl";
    case WindowControl::SpeedDialHeaderControl:
        return "SpeedDialHeaderControl";
    case WindowControl::ActiveCallsHeaderControl:
        return "ActiveCallsHeaderControl";
    case WindowControl::CallListHeaderControl:
        return "CallListHeaderControl";
    case WindowControl::QueueListHeaderControl:
        return "QueueListHeaderControl";
    }
    return "";
}
} // namespace

// A panel that cannot be found has width 0, and PanelHeight follows the same rule.
int TConsoleForm::PanelWidth(WindowPanel panel) const {
    const QWidget* w = findControl(panelName(panel));
    return w ? w->width() : 0;
}
int TConsoleForm::PanelHeight(WindowPanel panel) const {
    const QWidget* w = findControl(panelName(panel));
    return w ? w->height() : 0;
}
// Asks whether the panel itself was hidden and not whether it is on screen. A panel that is meant
// to be shown therefore counts as visible even while the main window is hidden.
bool TConsoleForm::PanelVisible(WindowPanel panel) const {
    const QWidget* w = findControl(panelName(panel));
    return w && !w->isHidden();
}

void TConsoleForm::ClearActionTag(WindowAction action) {
    if (Action* a = ActionOf(action))
        a->setTag({});
}
void TConsoleForm::SetActionHint(WindowAction action, const std::string& hint) {
    if (Action* a = ActionOf(action))
        a->setHint(hint);
}
// True when the focus is on the panel itself or on any widget inside it. Focus in a separate
// dialog does not count, since isAncestorOf stays within one window.
bool TConsoleForm::PanelContainsFocus(WindowPanel panel) const {
    const QWidget* w = findControl(panelName(panel));
    const QWidget* focus = QApplication::focusWidget();
    return w && focus && (w == focus || w->isAncestorOf(focus));
}
bool TConsoleForm::EditFocused(WindowEdit edit) const {
    const TFilterAlignEdit* e = Edit(edit);
    return e && e->hasFocus();
}
// Reads the state of the key at this moment. keyboardModifiers() would give the state as of the
// last event handled, which can be out of date when this is called from a timer or a posted
// message.
bool TConsoleForm::ControlKeyDown() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
// The full qualification is needed. Without it the name would resolve to this member and the
// method would call itself without end.
void TConsoleForm::ProcessCallRecordingState() {
    ::console::ProcessCallRecordingState();
}

std::string TConsoleForm::ControlCaption(WindowControl control) const {
    // A header control's caption is its first section's text.
    if (const auto* header = findChild<platform::ui::HeaderControl*>(controlName(control));
        header && header->sectionCount() > 0)
        return header->section(0).text;
    const auto* label = findChild<QLabel*>(controlName(control));
    return label ? platform::ui::fromQt(label->text()) : std::string();
}
// Follows the same search order as ControlCaption, header first and label second, so a caption
// that was set is read back from the same widget. If neither exists, nothing happens.
void TConsoleForm::SetControlCaption(WindowControl control, const std::string& caption) {
    if (auto* header = findChild<platform::ui::HeaderControl*>(controlName(control));
        header && header->sectionCount() > 0) {
        header->setSectionText(0, caption);
        return;
    }
    if (auto* label = findChild<QLabel*>(controlName(control)))
        label->setText(toQt(caption));
}

std::string TConsoleForm::StatusPanelText(int panel) const {
    return statusBar_->panelText(panel);
}
void TConsoleForm::SetStatusPanelText(int panel, const std::string& text) {
    statusBar_->setPanelText(panel, text);
}
void TConsoleForm::SetStatusPanelBevelLowered(int, bool) {}

// Uses isHidden and not isVisible, so a state that is read here and handed back to SetProgress
// keeps its visible flag even while the window is not on screen.
ProgressBarState TConsoleForm::Progress() const {
    ProgressBarState s;
    s.minimum = downloadProgressBar_->minimum();
    s.maximum = downloadProgressBar_->maximum();
    s.position = downloadProgressBar_->value();
    s.visible = !downloadProgressBar_->isHidden();
    return s;
}
void TConsoleForm::SetProgress(const ProgressBarState& state) {
    // The range goes first because QProgressBar ignores a value outside its current range. Going
    // from 0..100 to 0..500 with position 300, setting the value first would lose it.
    downloadProgressBar_->setRange(state.minimum, state.maximum);
    downloadProgressBar_->setValue(state.position);
    downloadProgressBar_->setVisible(state.visible);
}
// The range rule of QProgressBar applies here as well. With a range of 0 to 100 and a value of 90,
// a step of 5 gives 95, while a step of 20 would give 110 and leaves the bar at 90.
void TConsoleForm::ProgressStepBy(int delta) {
    downloadProgressBar_->setValue(downloadProgressBar_->value() + delta);
}
// repaint draws at once, whereas update would wait for the event loop. Changes therefore show even
// while the caller keeps the loop busy.
void TConsoleForm::Refresh() {
    repaint();
}
void TConsoleForm::SetHourGlass(bool on) {
    platform::ui::setHourglass(on);
}
bool TConsoleForm::IsMinimized() const {
    return isMinimized();
}
void TConsoleForm::Restore() {
    showNormal();
}
// True when any window of the application is active, so an open dialog counts as well as this
// window.
bool TConsoleForm::ApplicationActive() const {
    return QApplication::activeWindow() != nullptr;
}
void TConsoleForm::BringToFront() {
    platform::ui::SingleInstance::raiseWindow(this);
}
void TConsoleForm::MinimizeApplication() {
    showMinimized();
}
void TConsoleForm::Beep() {
    QApplication::beep();
}
// Puts one action in the toolbar place of another. False means that nothing was changed, because
// the toolbar or the old action is missing or the action is not on the toolbar. A second call with
// the same arguments therefore returns false.
bool TConsoleForm::RebindParkAction(WindowAction from, WindowAction to) {
    auto* tools = findChild<QToolBar*>("CallControlToolBar");
    Action* fromAction = ActionOf(from);
    if (!tools || !fromAction || !tools->actions().contains(fromAction))
        return false;
    // The new action is inserted in front of the old one before that is removed, as the old one
    // marks the position. Removing takes it off this toolbar and does not delete it.
    tools->insertAction(fromAction, ActionOf(to));
    tools->removeAction(fromAction);
    return true;
}
std::string TConsoleForm::ShownQueue() const {
    return queuePanel_ ? queuePanel_->ShownQueue() : std::string();
}
bool TConsoleForm::DiallingRecordActive(int32_t& callIdentifier) const {
    callIdentifier = 0;
    return false;
}

// ---- Forms ----

bool TConsoleForm::FormExists(WindowForm form) const {
    switch (form) {
    case WindowForm::LoginForm:
        return loginForm_ != nullptr;
    case WindowForm::UnavailableForm:
        return unavailableForm_ != nullptr;
    case WindowForm::HoldForm:
    case WindowForm::CodeForm:
    case WindowForm::ChangedPhoneSettingsForm:
    case WindowForm::SpeedDialForm:
        return OwnDialog(form) != nullptr;
    default:
        return false;
    }
}
bool TConsoleForm::FormVisible(WindowForm form) const {
    switch (form) {
    case WindowForm::LoginForm:
        return loginForm_ && loginForm_->isVisible();
    case WindowForm::UnavailableForm:
        return unavailableForm_ && unavailableForm_->isVisible();
    case WindowForm::HoldForm:
    case WindowForm::CodeForm:
    case WindowForm::ChangedPhoneSettingsForm:
    case WindowForm::SpeedDialForm:
        return OwnDialog(form) != nullptr && OwnDialog(form)->isVisible();
    default:
        return false;
    }
}
// Blocks in a nested event loop until the form closes, so posted messages and timers can run
// before it returns. mrNone is also the answer when the form does not exist.
ModalResult TConsoleForm::ShowFormModal(WindowForm form) {
    switch (form) {
    case WindowForm::LoginForm:
        return loginForm_ ? static_cast<ModalResult>(loginForm_->ShowModal()) : ModalResult::mrNone;
    case WindowForm::UnavailableForm:
        return unavailableForm_ ? static_cast<ModalResult>(unavailableForm_->ShowModal())
                                : ModalResult::mrNone;
    case WindowForm::HoldForm:
    case WindowForm::CodeForm:
    case WindowForm::ChangedPhoneSettingsForm:
    case WindowForm::SpeedDialForm:
        return OwnDialog(form) != nullptr ? static_cast<ModalResult>(OwnDialog(form)->exec())
                                          : ModalResult::mrNone;
    default:
        return ModalResult::mrNone;
    }
}
// The counterpart of ShowFormModal, meant to be called from code that runs while the form is open.
// The result travels as a plain int, so both sides rely on the numeric values of ModalResult.
void TConsoleForm::CloseForm(WindowForm form, ModalResult result) {
    switch (form) {
    case WindowForm::LoginForm:
        if (loginForm_)
            loginForm_->CloseWith(static_cast<int>(result));
        break;
    case WindowForm::UnavailableForm:
        if (unavailableForm_)
            unavailableForm_->CloseWith(static_cast<int>(result));
        break;
    case WindowForm::HoldForm:
    case WindowForm::CodeForm:
    case WindowForm::ChangedPhoneSettingsForm:
    case WindowForm::SpeedDialForm:
        CloseOwnDialog(form, result);
        break;
    default:
        break;
    }
}
void TConsoleForm::FreeForm(WindowForm form) {
    FreeOwnDialog(form);
}
void TConsoleForm::LoginFormEnableControls() {
    if (loginForm_)
        loginForm_->EnableFormControls();
}
void TConsoleForm::LoginFormDisableControls() {
    if (loginForm_)
        loginForm_->DisableFormControls();
}

// Takes a snapshot of the fields in the order of LoginFormDetails: name, password, extension,
// phone type. Without a login form all of them are empty. The result holds the password as plain
// text, so it should not be kept longer than needed.
LoginFormDetails TConsoleForm::LoginDetails() const {
    if (!loginForm_)
        return {};
    using platform::ui::fromQt;
    return {fromQt(loginForm_->LoginName->text()), fromQt(loginForm_->LoginPassword->text()),
            fromQt(loginForm_->ExtComboBox->currentText()),
            fromQt(loginForm_->PhoneTypeComboBox->currentText())};
}

void TConsoleForm::LoginFormClearPassword() {
    if (loginForm_)
        loginForm_->LoginPassword->clear();
}

// Removes the entries of the list as well as the selection, so LoginDetails gives an empty
// extension until the box is filled again.
void TConsoleForm::LoginFormClearExtensions() {
    if (loginForm_)
        loginForm_->ExtComboBox->clear();
}

void TConsoleForm::SetMainMenuEnabled(bool enabled) {
    menuBar()->setEnabled(enabled);
}

// The three flags are independent of one another: the search fields, the actions that change
// contacts or the busy lamp list, and the four park views.
void TConsoleForm::SetDirectoryControlsEnabled(bool searchEdits, bool contactActions, bool parkViewActions) {
    // Search fields are recognised by the word "Search" in the object name, with that capital
    // letter. A new field joins in by its name alone, and "InternalDialingBox" is left as it is.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (edit->objectName().contains("Search"))
            edit->setEnabled(searchEdits);
    for (WindowAction a :
         {WindowAction::ContactsAddContactAction, WindowAction::ContactsDeleteContactAction,
          WindowAction::ContactsRemoveFromBLFAction, WindowAction::ContactsAddNumberToBLFAction,
          WindowAction::ContactsDeleteNumberAction})
        if (platform::ui::Action* action = ActionOf(a))
            action->setEnabled(contactActions);
    for (const char* name : {"CallParkViewAllAction", "CallParkViewAvailableAction", "CallParkViewMyAction",
                             "CallParkViewColleagueAction"})
        if (platform::ui::Action* action = FindAction(name))
            action->setEnabled(parkViewActions);
}

void TConsoleForm::RefreshRecordingState() {
    ProcessCallRecordingState();
}

// ---- ConsoleMessageBoxes ----

namespace {
// Picks the closest fixed set of buttons, testing the largest combination first. mbYes with
// mbCancel gives Yes, No and Cancel even if mbNo was not asked for, mbOK with mbCancel gives OK
// and Cancel, and mbNo alone ends up as a single OK.
platform::ui::MessageButtons buttonsOf(TMsgDlgButtons buttons) {
    if ((buttons & mbYes) && (buttons & mbCancel))
        return platform::ui::MessageButtons::YesNoCancel;
    if (buttons & mbYes)
        return platform::ui::MessageButtons::YesNo;
    if (buttons & mbCancel)
        return platform::ui::MessageButtons::OkCancel;
    return platform::ui::MessageButtons::Ok;
}
// Converts by number, so the two ModalResult enums must keep the same values for the same answers.
ModalResult resultOf(platform::ui::ModalResult r) {
    return static_cast<ModalResult>(static_cast<int>(r));
}
// Turns the button to be preselected into the result it stands for. Buttons other than these four
// give None.
platform::ui::ModalResult buttonResult(TMsgDlgBtn b) {
    switch (b) {
    case mbYes:
        return platform::ui::ModalResult::Yes;
    case mbNo:
        return platform::ui::ModalResult::No;
    case mbCancel:
        return platform::ui::ModalResult::Cancel;
    case mbOK:
        return platform::ui::ModalResult::Ok;
    default:
        return platform::ui::ModalResult::None;
    }
}
} // namespace

ModalResult TConsoleForm::ShowInformation(const std::string& text, TMsgDlgButtons buttons) {
    platform::ui::MessageRequest request;
    request.kind = platform::ui::MessageKind::Information;
    request.buttons = buttonsOf(buttons);
    request.text = text;
    request.parent = this;
    return resultOf(platform::ui::showMessage(request));
}

ModalResult TConsoleForm::ShowQuestion(const std::string& caption, const std::string& text,
                                       TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
    platform::ui::MessageRequest request;
    request.kind = platform::ui::MessageKind::Confirmation;
    request.buttons = buttonsOf(buttons);
    request.caption = caption;
    request.text = text;
    request.defaultButton = buttonResult(defaultButton);
    request.parent = this;
    return resultOf(platform::ui::showMessage(request));
}

// Blocks until the box is closed, by the user or by ClosePendingBox. The flag is set for exactly
// that time, and the return value does not tell who closed the box.
bool TConsoleForm::ShowPendingBox(const std::string& text) {
    pendingBoxOpen_ = true;
    ShowInformation(text, mbOK);
    pendingBoxOpen_ = false;
    return true;
}
// Runs while ShowPendingBox is still waiting in its nested event loop, for example from a message
// handler. Without a pending box it does nothing, so it may be called at any time.
void TConsoleForm::ClosePendingBox() {
    if (!pendingBoxOpen_)
        return;
    // Closes the box as if OK had been pressed, which lets ShowPendingBox go on. If the active
    // modal widget is something other than a message box, it is left open.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        box->done(QMessageBox::Ok);
}

} // namespace console
