// The main window's housekeeping beside the calls: the window and panel sizes restored at start
// and recorded on every change (written to the registry at shutdown), the view actions that
// remember their state, the timer routines handed to the timer unit, and help by context.
//
// The window's splitters carry the layout's roles: TopBaseSplitter parts the queues, the call
// lists and the directories ("Queues List Width", "Queued Calls Width"), CallListSplitter the
// queued, current and held calls ("Queued Calls Height", "Hold Calls Panel Height"), and
// ContactBaseSplitter the directories, park devices and speed dials ("Contacts Height", "Speed
// Dial Height").
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSplitter>
#include <QToolBar>

#include "common/controls/filter_align_edit.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/settings.h"
#include "console/model/time_thread.h"
#include "console/texts/message_text_globals.h"
#include "console/window/call_list_views.h"
#include "console/window/console_form.h"
#include "console/window/directory_panels.h"
#include "console/window/line_list_view.h"
#include "platform/paths.h"
#include "platform/ui_actions.h"
#include "platform/ui_app.h"
#include "platform/ui_controls.h"

namespace console {

namespace {

using platform::ui::Action;

// Help contexts by control or action name.
constexpr std::pair<const char*, int> kHelpContexts[] = {
    {"ViewAllQueuesAction", 110},
    {"ViewIndividualQueuesAction", 110},
    {"QueuesListBox", 90},
    {"CallList", 91},
    {"CallControlToolBar", 60},
    {"CurrentCallListPopupActionBarEx", 60},
    {"CurrentCallList", 57},
    {"InternalDialingBox", 92},
    {"BusyLampList", 59},
    {"InternalDirectoryListBox", 88},
    {"ExternalNumbersList", 89},
    {"HoldQueueList", 61},
    {"SpeedDialListBox", 98},
    {"SpeedDialPopupActionBarEx", 98},
    {"FileLoginAction", 73},
    {"FileLogoutAction", 74},
    {"FileExitAction", 74},
    {"ActionMainMenuBar", 2},
    {"ViewCallControlToolbarAction", 2},
    {"ViewSpeedDialAction", 4},
    {"OptionsPreferencesAction", 94},
    {"ParkedDevicesList", 66},
    {"ShowParkDevicesPopupMenuItem", 66},
    {"CallControlParkAction", 85},
    {"RetrieveParkCallPopupMenuItem", 96},
    {"HoldQueuePopupActionBarEx", 93},
};
constexpr int kWindowHelpContext = 110;
constexpr int kSearchHelpContext = 82;

// The tool bar's items in their order.
constexpr const char* kToolBarItems[] = {
    "CallControlAnswerAction",          "CallControlClearAction",      "CallControlTransferAction",
    "CallControlRetrieveAction",        "CallControlToggleAction",     "CallControlReEstablishAction",
    "CallControlHoldWithNotesAction",   "CallControlHoldAction",       "ContactsPropertiesAction",
    "CallControlStartConferenceAction", "CallControlConferenceAction", "CallControlCamponAction",
    "CallControlRecordAction",          "CallControlParkAction",       "CallControlPageAction",
};

// The actions' captions and hints.
struct Caption {
    const char* name;
    const char* caption;
    // Where this is empty the action's tool tip is left alone, and Qt shows the caption as the tip
    // unless another was set before.
    const char* hint;
};
constexpr Caption kCaptions[] = {
    {"CallControlAnswerAction", "Answer", "Answer call"},
    {"CallControlClearAction", "Clear", "Clear call"},
    {"CallControlTransferAction", "Complete Transfer", "Transfer call"},
    {"CallControlRetrieveAction", "Retrieve", "Retrieve call"},
    {"CallControlToggleAction", "Toggle", "Toggle Call"},
    {"CallControlReEstablishAction", "Re-establish", "Re-establish"},
    {"CallControlHoldWithNotesAction", "Hold With Notes...", "Hold with Notes"},
    {"CallControlHoldAction", "Hold", "Hold"},
    {"CallControlStartConferenceAction", "Start Conference", "Start Conference"},
    {"CallControlConferenceAction", "Conference", "Conference"},
    {"CallControlCamponAction", "Campon", "Campon"},
    {"CallControlRecordAction", "Record Call", "Record Call"},
    {"CallControlParkAction", "Park Call", "Park Call"},
    {"PersonalCallParkAction", "Personal Call Park", "Personal Call Park"},
    {"HoldDetailsAction", "Hold Details...", ""},
    {"CallControlCallAction", "Call", "Call"},
    {"CallControlConsultAction", "Consult", "Consult"},
    {"BlindTransferAction", "Blind Transfer", "Blind Transfer"},
    {"CallControlTransferToVoicemailAction", "Transfer To Voicemail", "Transfer To Voicemail"},
    {"CallControlBLFAnswerAction", "Answer", ""},
    {"BLFClearAction", "Clear", ""},
    {"QueueCallsAnswerAction", "Answer", ""},
    {"QueuedCallsAnswerNextAction", "Answer Next", ""},
    {"DisplayCamponCallsAction", "Display My Camped On Calls", ""},
    {"RetrieveLastXFerCallAction", "RetrieveLastXFerCall", ""},
};

platform::ui::HelpFolder helpFolder() {
    return platform::ui::HelpFolder(platform::programFolder() / "HELP");
}

} // namespace

// Runs after the actions exist, since some are used without a null test, and before
// SetupFormPosition, which relies on the tool bar action being checkable. The timer routines and
// StopSound use the objects made here without testing them, so none may run earlier.
void TConsoleForm::installLayoutActions() {
    soundOutput_ = MakeSoundOutput();
    // TConsoleSounds is given the output and TFormTimers the sounds, so the three have to be made
    // in this order.
    sounds_ = std::make_unique<TConsoleSounds>(*soundOutput_);
    formTimers_ = std::make_unique<TFormTimers>(*sounds_);

    for (const Caption& c : kCaptions)
        if (Action* a = FindAction(c.name)) {
            a->setText(QString::fromUtf8(c.caption));
            if (*c.hint)
                a->setToolTip(QString::fromUtf8(c.hint));
        }
    if (auto* tools = findChild<QToolBar*>("CallControlToolBar")) {
        // Qt takes the actions off the bar without deleting them, so they can be put back in the
        // order of kToolBarItems; names without an action are skipped.
        tools->clear();
        for (const char* name : kToolBarItems)
            if (Action* a = FindAction(name))
                tools->addAction(a);
    }

    Action* toolbar = FindAction("ViewCallControlToolbarAction");
    toolbar->setCheckable(true);
    toolbar->onExecute = [this](Action&) { ViewCallControlToolbarActionExecute(); };
    Action* salutation = FindAction("ViewDisplaySalutationAction");
    salutation->setCheckable(true);
    salutation->onExecute = [this](Action&) { ViewDisplaySalutationActionExecute(); };
    for (const char* name :
         {"TopLevelFileAction", "TopLevelViewAction", "TopLevelOptionsAction", "TopLevelConnectionsAction",
          "TopLevelHelpAction", "SubMenuToolbarsAction", "SubMenuQueuesAction"})
        if (Action* a = FindAction(name))
            a->onUpdate = [](Action& self) { self.setEnabled(true); };

    // Help: contents and keyword search in the Help menu, F1 anywhere in the window.
    QMenu* helpMenu = menuBar()->findChild<QMenu*>("TopLevelHelpMenu");
    // Each entry goes in before the first one in the menu, so the second pushes the first down: a
    // menu of About becomes Contents, About and then Keyword Search, Contents, About. For an empty
    // menu value(0) is null, and insertAction then appends.
    for (const auto& [name, caption] : {std::pair{"HelpContentsAction", "&Contents"},
                                        std::pair{"HelpKeywordSearchAction", "&Keyword Search"}}) {
        Action* a = actions_->add(name, caption);
        addAction(a);
        if (helpMenu != nullptr)
            helpMenu->insertAction(helpMenu->actions().value(0), a);
    }
    FindAction("HelpContentsAction")->onExecute = [this](Action&) { HelpContentsActionExecute(); };
    FindAction("HelpKeywordSearchAction")->onExecute = [this](Action&) { HelpKeywordSearchActionExecute(); };
    auto* f1 = new QAction(this);
    f1->setObjectName("HelpContextAction");
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    f1->setShortcutContext(Qt::WindowShortcut);
    // Adding it to the window makes the key work with no menu entry; with WindowShortcut it acts
    // while this window is the active one, whichever of its widgets has the focus.
    addAction(f1);
    QObject::connect(f1, &QAction::triggered, this, [this] { ApplicationEvents1Help(); });
}

void TConsoleForm::SetupFormPosition() {
    try {
        const TRegistryObject& s = *context_.G_Operator_Registry;
        // Maximized wins over a stored size. The size is used when both values are above 0;
        // otherwise the window keeps the one it was built with.
        if (s.StartMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        else if (s.StartWidth > 0 && s.StartHeight > 0)
            resize(s.StartWidth, s.StartHeight);

        if (Action* speed = FindAction("ViewSpeedDialAction")) {
            speed->setCheckable(true);
            // setChecked emits toggled and not triggered, so the handler is run by hand below to
            // bring the window in line with the setting.
            speed->setChecked(s.DisplaySpeedDial);
            if (speed->onExecute)
                speed->onExecute(*speed);
        }
        // For these five the mark is set without running a handler.
        const std::pair<const char*, bool> checks[] = {
            {"ViewAllQueuesAction", s.DisplayAllQueues},
            {"ViewIndividualQueuesAction", s.DisplayQueues},
            {"ViewQueueStatsAction", s.DisplayQueueStatistics},
            {"DisplayCamponCallsAction", s.DisplayCampedOnCalls},
            {"ViewDisplaySalutationAction", s.DisplaySalutation},
        };
        for (const auto& [name, on] : checks)
            if (Action* a = FindAction(name)) {
                a->setCheckable(true);
                a->setChecked(on);
            }
        // The mark has to be set before the routine runs, because that routine reads it and writes
        // it back to DisplayCallControlToolbar; in the other order the stored setting would be
        // overwritten.
        FindAction("ViewCallControlToolbarAction")->setChecked(s.DisplayCallControlToolbar);
        ViewCallControlToolbarActionExecute();

        notePanelSizes();
        // Connected on the first run, so a repeated call does not record a move twice. The time
        // thread must exist by then, as a later run does not look for it again.
        if (!layoutConnected_) {
            layoutConnected_ = true;
            // Qt emits splitterMoved when a handle is moved, not from setSizes, so restoring sizes
            // does not record them.
            for (QSplitter* splitter : findChildren<QSplitter*>())
                QObject::connect(splitter, &QSplitter::splitterMoved, this,
                                 [this, splitter](int, int) { SplitterMoved(splitter); });
            if (TTimeThread* times = context_.G_TimeThread.get()) {
                times->SetOnTimeEvent(
                    [this](int32_t owner, int32_t minutes, int32_t seconds, const std::string& text) {
                        // The event brings seconds before text, and the timer routine takes text
                        // before seconds; the same holds for the event below.
                        formTimers_->TimerChangeEvent(owner, minutes, text, seconds);
                    });
                times->SetOnTimeTextEvent(
                    [this](int32_t owner, int32_t minutes, int32_t seconds, const std::string& text) {
                        formTimers_->QCallTimerChangeEvent(owner, minutes, text, seconds);
                    });
            }
        }
        StatusBarResize();
        SetHelpJumps();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.SetupFormPosition", e.what());
    }
}

// Qt lays a window out only when it is first shown, but the settings read at start take the
// panels' sizes as their defaults (the directory columns share the contact panel's width): the
// layouts and splitters of the window as built are run now, each parent before its children.
void TConsoleForm::layOutUnshown() {
    if (isVisible())
        return;
    const std::function<void(QWidget&)> layOut = [&layOut](QWidget& widget) {
        if (QLayout* layout = widget.layout())
            layout->activate();
        // A resize event with equal old and new sizes makes widgets such as splitters place their
        // children now, as Qt holds such events back for a window that is not shown. The walk
        // starts at the window, so its own resizeEvent runs too, and FormResize records nothing
        // while FormCreating is set.
        QResizeEvent resize(widget.size(), widget.size());
        QApplication::sendEvent(&widget, &resize);
        // Dialogs and other windows are left out, and so are hidden widgets with everything inside
        // them.
        for (QObject* child : widget.children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && !w->isHidden())
                layOut(*w);
    };
    layOut(*this);
}

// The panels get their stored sizes once the window is shown (its splitters have their real
// sizes then); before that the splitters would share out the stored sizes again.
void TConsoleForm::restorePanelSizes() {
    // Once per noting: showing the window again, say after hiding it, must not undo what the user
    // has dragged since. notePanelSizes clears the flag.
    if (!isVisible() || panelSizesRestored_)
        return;
    panelSizesRestored_ = true;
    // The stored sizes of some of a splitter's panels; the first other panel takes the rest.
    for (const TStoredPanelSizes& stored : storedPanelSizes_) {
        auto* splitter = findChild<QSplitter*>(QString::fromStdString(stored.splitter));
        if (splitter == nullptr)
            continue;
        // A worked case: sizes of 250, 450 and 300 make a total of 1000. With 200 stored for panel
        // 0 and 500 for panel 1, used is 700 and rest 300, so panel 2 gets 300 and setSizes
        // receives 200, 500, 300.
        QList<int> now = splitter->sizes();
        int total = 0;
        for (int v : now)
            total += v;
        std::vector<bool> given(static_cast<size_t>(now.size()), false);
        int used = 0;
        // An index beyond the splitter's panels is ignored and does not count towards used.
        for (const auto& [index, value] : stored.sizes)
            if (index < now.size()) {
                now[index] = value;
                given[static_cast<size_t>(index)] = true;
                used += value;
            }
        // Stored sizes that leave nothing for the other panels, such as 700 in a splitter now 600
        // wide, are not applied, and the splitter keeps its present sizes.
        if (used == 0 || used >= total)
            continue;
        int rest = total - used;
        for (int i = 0; i < now.size(); ++i)
            if (!given[static_cast<size_t>(i)]) {
                now[i] = rest;
                rest = 0;
            }
        splitter->setSizes(now);
    }
}

// The sizes to restore when the window is shown: those the settings hold apart from the
// panels' own sizes, which a setting that was never stored reads as its value.
void TConsoleForm::notePanelSizes() {
    const TRegistryObject& s = *context_.G_Operator_Registry;
    struct Entry {
        const char* splitter;
        int index;
        const char* panel;
        bool width;
        int32_t value;
    };
    // Entries of the same splitter must stand together: a new group is opened whenever the name
    // differs from that of the last group. index is the panel's place in the splitter, and width
    // chooses which of its measures counts.
    const Entry entries[] = {
        {"TopBaseSplitter", 0, "QueueListPanel", true, s.QueuesListWidth},
        {"TopBaseSplitter", 1, "LeftBasePanel", true, s.QueuedCallsWidth},
        {"CallListSplitter", 0, "CallListPanel", false, s.QueuedCallsHeight},
        {"CallListSplitter", 2, "HoldCallsPanel", false, s.HoldCallsPanelHeight},
        {"ContactBaseSplitter", 0, "ContactBasePanel", false, s.ContactsHeight},
        {"ContactBaseSplitter", 2, "SpeedDialPanel", false, s.SpeedDialHeight},
    };
    storedPanelSizes_.clear();
    for (const Entry& e : entries) {
        const QWidget* panel = findControl(e.panel);
        const int own = panel ? (e.width ? panel->width() : panel->height()) : 0;
        // 0 or less counts as nothing stored, and a value equal to the panel's present size needs
        // no restoring. A stored 200 against a width of 180 is noted; 180 against 180 is not.
        if (e.value <= 0 || e.value == own)
            continue;
        if (storedPanelSizes_.empty() || storedPanelSizes_.back().splitter != e.splitter)
            storedPanelSizes_.push_back({e.splitter, {}});
        storedPanelSizes_.back().sizes.emplace_back(e.index, e.value);
    }
    // Opens the way for one more restore. On a visible window it happens right here, otherwise in
    // showEvent.
    panelSizesRestored_ = false;
    restorePanelSizes();
}

void TConsoleForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    try {
        restorePanelSizes();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.SetupFormPosition", e.what());
    }
}

void TConsoleForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
    StatusBarResize();
}

void TConsoleForm::FormResize() {
    try {
        // Resizes while the form is being built would otherwise replace the stored start size with
        // a passing one.
        if (FormCreating || !context_.G_Operator_Registry)
            return;
        TRegistryObject& s = *context_.G_Operator_Registry;
        s.StartMaximized = isMaximized();
        // The size of a maximized window is not recorded, so the last normal size survives for a
        // later start that is not maximized.
        if (!isMaximized()) {
            s.StartHeight = height();
            s.StartWidth = width();
        }
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.FormResize", e.what());
    }
}

void TConsoleForm::SplitterMoved(QSplitter* splitter) {
    try {
        if (!context_.G_Operator_Registry || splitter == nullptr)
            return;
        TRegistryObject& s = *context_.G_Operator_Registry;
        // This and the next lambda hide the window's own height and width inside this function. A
        // missing panel gives 0, which notePanelSizes later reads as nothing stored.
        auto height = [this](const char* name) {
            const QWidget* w = findControl(name);
            return w ? w->height() : 0;
        };
        auto width = [this](const char* name) {
            const QWidget* w = findControl(name);
            return w ? w->width() : 0;
        };
        // Both recorded panels of the moved splitter are read again, since one handle can change
        // either of them. Other splitters record nothing, though the lists are still repainted.
        const QString name = splitter->objectName();
        if (name == "TopBaseSplitter") {
            s.QueuesListWidth = width("QueueListPanel");
            s.QueuedCallsWidth = width("LeftBasePanel");
        } else if (name == "CallListSplitter") {
            s.QueuedCallsHeight = height("CallListPanel");
            s.HoldCallsPanelHeight = height("HoldCallsPanel");
        } else if (name == "ContactBaseSplitter") {
            s.ContactsHeight = height("ContactBasePanel");
            s.SpeedDialHeight = height("SpeedDialPanel");
        }
        for (TLineListView* list : {CallList, CurrentCallList, QueuesListBox})
            if (list != nullptr)
                list->update();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.SplitterMoved", e.what());
    }
}

void TConsoleForm::StatusBarResize() {
    try {
        if (statusBar_ == nullptr || statusBar_->panelCount() < 4)
            return;
        constexpr int kFirstThree[3] = {200, 100, 200};
        for (int i = 0; i < 3; ++i)
            statusBar_->setPanelWidth(i, kFirstThree[i]);
        // The first three take 200 + 100 + 200 = 500 and the fourth the remainder: 700 on a bar of
        // 1200, and 0 rather than a negative width on one of 400.
        statusBar_->setPanelWidth(3, std::max(0, statusBar_->width() - 500));
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.StatusBarResize", e.what());
    }
}

void TConsoleForm::CallControlToolBarResize() {
    // The current-calls panel follows the tool bar through the window's layout.
}

void TConsoleForm::ViewCallControlToolbarActionExecute() {
    try {
        // The mark on the action is the source for both the setting and the bar, so a caller that
        // wants to change either sets the mark first. Without a registry object the bar still
        // follows.
        const bool on = FindAction("ViewCallControlToolbarAction")->isChecked();
        if (context_.G_Operator_Registry)
            context_.G_Operator_Registry->DisplayCallControlToolbar = on;
        if (auto* tools = findChild<QToolBar*>("CallControlToolBar"))
            tools->setVisible(on);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ViewCallControlToolbarActionExecute", e.what());
    }
}

void TConsoleForm::ViewDisplaySalutationActionExecute() {
    try {
        // Records the choice for later; nothing on the window changes here.
        if (context_.G_Operator_Registry)
            context_.G_Operator_Registry->DisplaySalutation =
                FindAction("ViewDisplaySalutationAction")->isChecked();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ViewDisplaySalutationActionExecute", e.what());
    }
}

void TConsoleForm::ExecRingTimer() {
    formTimers_->ExecRingTimer();
}
void TConsoleForm::ExecDialTimer() {
    formTimers_->ExecDialTimer();
}
void TConsoleForm::ExecBeepTimer() {
    formTimers_->ExecBeepTimer();
}
void TConsoleForm::ExecRevertedPlayTimer() {
    formTimers_->ExecRevertedPlayTimer();
}
void TConsoleForm::ToggleFlashImage() {
    formTimers_->ToggleFlashImage();
    // The form's own copy is refreshed after the toggle, so a value written to it elsewhere lasts
    // until the next toggle at most.
    FlashImageToggle = formTimers_->FlashImageToggle;
}
void TConsoleForm::StopSound() {
    sounds_->Stop();
}

void TConsoleForm::SetHelpJumps() {
    try {
        setProperty("helpContext", kWindowHelpContext);
        for (const auto& [name, context] : kHelpContexts) {
            // A name can belong to a control, to an action or to both, and each one found gets the
            // context; names that match nothing are skipped.
            if (QObject* o = findChild<QObject*>(QString::fromLatin1(name)))
                o->setProperty("helpContext", context);
            if (Action* a = FindAction(name))
                a->setProperty("helpContext", context);
        }
        // Builds 18 names, from BLFSearch1Edit to ExtSearch6Edit; those with no matching object
        // are skipped.
        for (const char* prefix : {"BLF", "Int", "Ext"})
            for (int i = 1; i <= 6; ++i)
                if (QObject* o = findChild<QObject*>(QString("%1Search%2Edit").arg(prefix).arg(i)))
                    o->setProperty("helpContext", kSearchHelpContext);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.SetHelpJumps", e.what());
    }
}

void TConsoleForm::HelpContentsActionExecute() {
    try {
        platform::ui::HelpFolder help = helpFolder();
        // An empty answer for context 0 is taken as no help being there, and the user gets a
        // message instead. The keyword search makes the same test.
        if (help.pageFor(0).empty())
            ShowInformation(strHELP_NOT_AVAILABLE, mbOK);
        else
            help.showContents();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.HelpContentsActionExecute", e.what());
    }
}

void TConsoleForm::HelpKeywordSearchActionExecute() {
    try {
        platform::ui::HelpFolder help = helpFolder();
        if (help.pageFor(0).empty())
            ShowInformation(strHELP_NOT_AVAILABLE, mbOK);
        else
            help.showKeywordSearch();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.HelpKeywordSearchActionExecute", e.what());
    }
}

void TConsoleForm::ApplicationEvents1Help() {
    try {
        const QWidget* focused = QApplication::focusWidget();
        // With nothing focused the window itself is asked, whose context SetHelpJumps has set.
        helpFolder().showContext(platform::ui::helpContextOf(
            focused ? static_cast<const QObject*>(focused) : this, kWindowHelpContext));
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.ApplicationEvents1Help", e.what());
    }
}

QWidget* TConsoleForm::selectedColourCaption(const QWidget* control) const {
    // The directory controls are matched by pointer, the other lists by object name; a null result
    // means that the control has no caption to colour.
    if (control == nullptr)
        return nullptr;
    for (const auto& panel : directoryPanels_) {
        if (!panel)
            continue;
        if (control == panel->List)
            return panel->Header;
        // Edit i belongs to label i, so the two arrays must keep the same order, with a label for
        // each edit.
        for (size_t i = 0; i < panel->SearchEdits.size(); ++i)
            if (control == panel->SearchEdits[i])
                return panel->SearchLabels[i];
    }
    // The other lists by name: each caption sits in the list's own panel.
    static constexpr std::pair<const char*, const char*> kCaptions[] = {
        {"CallList", "CallListHeaderControl"},       {"CurrentCallList", "ActiveCallsHeaderControl"},
        {"HoldQueueList", "HeldCallsHeaderControl"}, {"SpeedDialListBox", "SpeedDialHeaderControl"},
        {"QueuesListBox", "QueueListHeaderControl"}, {"ParkedDevicesList", "LastParkedLabel"},
    };
    for (const auto& [list, caption] : kCaptions)
        if (control->objectName() == QLatin1String(list))
            return findChild<QWidget*>(QLatin1String(caption));
    return nullptr;
}

void TConsoleForm::SetSelectedColour(QWidget* control) {
    // A null control gives a null caption, so control is not dereferenced then. The colour depends
    // on hasFocus at the time of the call, so the same call serves for gaining and losing the
    // focus.
    if (QWidget* caption = selectedColourCaption(control))
        SetSelectedCaptionColour(*caption, control->hasFocus());
}

} // namespace console
