// The main window's start-up and shutdown, its File, Connections and Options actions and its
// close path.
#include "console/window/console_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>

#include <exception>
#include <stdexcept>

#include "common/controls/filter_align_edit.h"
#include "common/ctbinding/tsapi.h"
#include "console/agent/qdx_agent.h"
#include "console/controls/language_captions.h"
#include "console/controls/web_style_label.h"
#include "console/model/app_timer.h"
#include "console/model/call_events.h"
#include "console/model/call_matching_list.h"
#include "console/model/configuration_download.h"
#include "console/model/connection_management.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/queue_list.h"
#include "console/model/runtime_events.h"
#include "console/model/search_thread.h"
#include "console/model/settings.h"
#include "console/model/speed_dials.h"
#include "console/model/time_thread.h"
#include "console/model/window_state.h"
#include "console/names/code_names.h"
#include "console/texts/string_constants.h"
#include "console/window/call_window.h"
#include "console/window/console_form_calls.h"
#include "console/window/login_form.h"
#include "console/window/unavailable_form.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui_actions.h"
#include "platform/ui_message_box.h"
#include "platform/ui_text.h"

namespace console {

namespace {

// Turns a TSAPI return code into text for the log lines. The name comes back through the out
// parameter and stays empty if nothing is written to it.
std::string actionErrorName(int32_t code) {
    std::string name;
    GP_GetActionError(code, name);
    return name;
}
// The contact-field columns in their order: kind, field, caption, secondary caption, listed,
// visible, and whether the column has a secondary sort.
struct ColumnDef {
    int kind;
    const char* field;
    const char* caption;
    const char* secondary;
    bool listed, visible, secondarySort;
};
// Row order is the order in which makeDisplayColumns adds the columns. Kind 6 occurs twice, for
// TITLE and for the field-less Type row, so a kind alone does not identify a row. First Name, Last
// Name, Company and Number are the four that start visible.
constexpr ColumnDef kNameColumns[] = {
    {6, "TITLE", "Title", "Last Name", true, false, true},
    {2, "INITIALS", "Initials", "Last Name", true, false, true},
    {0, "FIRST_NAME", "First Name", "Last Name", true, true, true},
    {8, "MIDDLE_NAME", "Middle Name", "Last Name", true, false, true},
    {1, "LAST_NAME", "Last Name", "Company", true, true, true},
    {9, "EMAIL", "Email", "Last Name", true, false, true},
    {15, "HOME_ADDRESS_LINE_1", "Address Line 1", "Last Name", true, false, true},
    {16, "HOME_ADDRESS_LINE_2", "Address Line 2", "Last Name", true, false, true},
    {17, "HOME_ADDRESS_LINE_3", "Address Line 3", "Last Name", true, false, true},
    {18, "HOME_ADDRESS_LINE_4", "Address Line 4", "Last Name", true, false, true},
    {19, "HOME_POSTCODE", "Post/Zip Code", "Last Name", true, false, true},
    {21, "USER_FIELD_1", "User Field 1", "Last Name", true, false, true},
    {22, "USER_FIELD_2", "User Field 2", "Last Name", true, false, true},
    {23, "USER_FIELD_3", "User Field 3", "Last Name", true, false, true},
    {3, "COMPANY_NAME", "Company", "Last Name", true, true, true},
    {12, "ROOM_NAME", "Room Name", "Company", true, false, true},
    {10, "FULL_JOB_TITLE", "Job Title", "Last Name", true, false, true},
    {11, "COMPANY_SECTION", "Section", "Last Name", true, false, true},
    {13, "LOCATION", "Location", "Last Name", true, false, true},
    {14, "COST_CENTER", "Cost Center", "Last Name", true, false, true},
    {4, "DEPARTMENT", "Department", "Last Name", true, false, true},
    {7, "KEYWORD", "Keyword", "", false, false, false},
    {20, "REGION_REF", "Region", "Last Name", true, false, true},
    {5, "", "Number", "Last Name", false, true, true},
    {6, "", "Type", "", false, false, false},
};
// The extension and number columns differ just in these two values. Kind 6, listed, visible and an
// empty secondary caption are the same for all of them and are filled in by makeDisplayColumns.
struct NumberColumnDef {
    const char* field;
    const char* caption;
};
constexpr NumberColumnDef kNumberColumns[] = {
    {"", "Main Extension"},
    {"ASSISTANT_CONTACT_REF", "Assistant"},
    {"ALTERNATE_CONTACT_REF", "Alternate"},
    {"", "Business 1"},
    {"", "Business 2"},
    {"", "Home"},
    {"", "Mobile"},
    {"", "Pager"},
    {"", "Fax"},
};

} // namespace

// Builds the column lists from the two tables above. The secondary sort list receives the same
// TDisplayColumn pointers as the names list, not copies, so a column must stay alive for as long
// as either list uses it.
void TConsoleForm::makeDisplayColumns() {
    context_.G_DisplayNoNamesList = std::make_unique<TDisplayColumnList>(true);
    for (const NumberColumnDef& d : kNumberColumns)
        context_.G_DisplayNoNamesList->AddColumn(new TDisplayColumn(6, true, true, "", d.field, d.caption));
    context_.G_DisplayNamesList = std::make_unique<TDisplayColumnList>(true);
    context_.G_SecondarySortList = std::make_unique<TSecondarySortList>();
    for (const ColumnDef& d : kNameColumns) {
        auto* column = new TDisplayColumn(d.kind, d.listed, d.visible, d.secondary, d.field, d.caption);
        context_.G_DisplayNamesList->AddColumn(column);
        // Of the 25 rows, KEYWORD and Type are left out here, so 23 columns reach the sort list.
        if (d.secondarySort)
            context_.G_SecondarySortList->Add(column);
    }
    // Restoring comes after the loop, when the columns it can refer to are all in the list.
    context_.G_SecondarySortList->RestoreSortColumns();
}

// Brings the window up: settings and captions first, then columns, logs and action states, then
// Initialize_App, and last the panels that need its result. False is returned when Initialize_App
// reports anything but Success. An exception is logged and the method still returns true.
bool TConsoleForm::FormCreate() {
    try {
        platform::Registry* registry = environment_.registry;
        // The environment may supply its own registry. Without one the settings object opens its
        // default, and GP_ReadRegistry here and GP_WriteRegistry in FormDestroy make the same
        // choice, so reading and writing stay on one store.
        context_.G_Operator_Registry =
            registry ? std::make_unique<TRegistryObject>(*registry) : std::make_unique<TRegistryObject>();
        TRegistryObject& settings = *context_.G_Operator_Registry;
        stringConstants_ = std::make_unique<TStringConstantsForm>();
        stringConstants_->applyDefaultLanguage(settings.DefaultLanguage);
        applyDialogCaptions(stringConstants_->activeLanguage());
        settings.SetupFunctionKeys();

        FindAction("EmergencyAction")->setEnabled(false);
        FindAction("EmergencyAction")->setVisible(false);
        FormCreating = true;

        context_.G_ContactPropertiesList = std::make_unique<TContactPropertiesList>();
        context_.G_SpeedDialList = std::make_unique<TSpeedDialSortList>();
        makeDisplayColumns();

        layOutUnshown();
        if (registry)
            GP_ReadRegistry(*registry);
        else
            GP_ReadRegistry();

        GP_CreateLogs(kConsoleVersion);
        context_.G_LocalEnvironment = std::make_unique<TLocalEnvironment>();

        FindAction("CallControlToggleAction")->setVisible(settings.ToggleCallAvailable);
        FindAction("CallControlRecordAction")->setVisible(true);
        FindAction("StatusPresenceAction")->setVisible(true);
        for (const char* name : {"CallParkViewAllAction", "CallParkViewAvailableAction",
                                 "CallParkViewMyAction", "CallParkViewColleagueAction"})
            FindAction(name)->setEnabled(false);
        // With parking switched off, the visibility of this action is left as it was. It is
        // disabled either way by the loop above.
        if (settings.AllowCallParking)
            FindAction("CallParkViewColleagueAction")->setVisible(!settings.OnlyShowCallRelatedParkDevices);

        for (WindowAction a :
             {WindowAction::ConnectionPrimaryServerAction, WindowAction::ConnectionAlternateServerAction}) {
            SetActionEnabled(a, settings.ShowAlternateServer);
            SetActionVisible(a, settings.ShowAlternateServer);
        }
        // The tick follows the server name last connected to. With ServerName "A", ServerName2 "B"
        // and LastConnectedServer "B" the alternate is ticked; a name that differs from
        // ServerName2 ticks the primary, even if it is not "A" either.
        const bool alternate = settings.LastConnectedServer == settings.ServerName2;
        SetActionChecked(WindowAction::ConnectionAlternateServerAction, alternate);
        SetActionChecked(WindowAction::ConnectionPrimaryServerAction, !alternate);

        const InitResult result = Initialize_App();
        if (result != InitResult::Success) {
            const std::string text = result == InitResult::Unknown    ? strINIT_UNKNOWN_ERROR
                                     : result == InitResult::CTDriver ? strINIT_CTIDRIVER_ERROR
                                     : result == InitResult::Operator ? strINIT_OPERATOR_ERROR
                                                                      : std::string();
            platform::ui::MessageRequest box;
            box.kind = platform::ui::MessageKind::Error;
            box.text = text;
            box.parent = this;
            platform::ui::showMessage(box);
            // FormDestroy looks at this flag and then takes its short path, which neither writes
            // the registry nor runs UnInitialize_App.
            initFailed_ = true;
            return false;
        }

        SetActionEnabled(WindowAction::FileLoginAction, true);
        SetActionEnabled(WindowAction::FileLogoutAction, false);
        SetActionVisible(WindowAction::CallControlParkAction, settings.AllowCallParking);
        SetActionVisible(WindowAction::PersonalCallParkAction, settings.AllowCallParking);
        if (settings.AllowCallParking)
            GP_SetupCallParkType();
        // Without parking the speed dials take the park devices' room.
        if (QWidget* park = findControl("ParkDevicesPanel"))
            park->setVisible(settings.AllowCallParking);
        SetupFormPosition();
        StartPanels();
        CreateContactCallMenuItems();
        // Ended from outside, the console still ends as its user's exit would (the first window
        // of a process takes the signals; a second one, in a test, goes without).
        try {
            endSignals_ = std::make_unique<platform::EndSignals>(mainLoop_, [this](int) { EndOnSignal(); });
        } catch (const std::logic_error&) {
        }
        FormCreating = false;
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.FormCreate", e.what());
        FormCreating = false;
    }
    return true;
}

// Builds the model, its threads and timer, then the telephony link, then the operator agent. The
// first link that cannot be made ends the method with its own result code, and an exception gives
// Unknown. What was built before a failure stays in place, and FormDestroy releases the threads
// and the timer.
InitResult TConsoleForm::Initialize_App() {
    InitResult result = InitResult::Unknown;
    try {
        TRegistryObject& settings = *context_.G_Operator_Registry;
        for (WindowAction a :
             {WindowAction::ContactsAddContactAction, WindowAction::ContactsDeleteContactAction,
              WindowAction::ContactsRemoveFromBLFAction, WindowAction::ContactsAddNumberToBLFAction,
              WindowAction::ContactsDeleteNumberAction})
            SetActionVisible(a, false);

        GP_StartLogging();

        std::string caption = strAPP_NAME;
        // Full logging counts only while logging itself is on. With LoggingOn false the title
        // carries no suffix, whatever FullLoggingOn says.
        if (settings.LoggingOn)
            caption += settings.FullLoggingOn ? strFULL_LOGGING_MODE : strLOGGING_MODE;
        setWindowTitle(platform::ui::toQt(caption));
        FindAction("HelpAboutAction")->setCaption(strABOUT + strAPP_NAME + "...");

        SetupDirectoryPanels();
        // A remembered window that is neither the internal nor the external directory, an empty
        // one included, falls through to the busy lamp panel.
        const char* label =
            settings.LastActiveContactWindow == strINTERNAL_DIRECTORY   ? "InternalExtensionsLabel"
            : settings.LastActiveContactWindow == strEXTERNAL_DIRECTORY ? "ExternalExtensionsLabel"
                                                                        : "BusyLampLabel";
        // Calling the label's own click handler opens the last used panel by the same path as a
        // mouse click. If the label or its handler is missing, the panels stay as
        // SetupDirectoryPanels left them.
        if (auto* l = findChild<TWebStyleLabel*>(label); l && l->onClick)
            l->onClick(*l);

        // The model's lists and its threads, runtime events first.
        context_.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        context_.G_ContactList = std::make_unique<TContactList>();
        context_.G_InternalDeviceList = std::make_unique<TInternalDeviceList>();
        context_.G_DirectoryViews = std::make_unique<TDirectoryViews>(settings.SearchType);
        context_.G_DownloadLists = std::make_unique<TDownloadLists>();
        context_.G_ConfigurationDownload = std::make_unique<TConfigurationDownload>(context_);
        context_.G_TimeThread = std::make_unique<TTimeThread>(&mainLoop_);
        context_.G_SearchThread = std::make_unique<TSearchThread>(settings.SearchType);
        context_.G_RuntimeEventsThread = std::make_unique<TRuntimeEventsThread>(&mainLoop_);
        // Joins the events thread to the configuration download, so both must already exist.
        // UnInitialize_App keeps to the matching order and ends the thread before it frees the
        // download.
        InstallDownloadHandlers(*context_.G_RuntimeEventsThread, *context_.G_ConfigurationDownload);
        // The counterpart is OnRuntimeThreadTerminate, which clears the flag once the thread has
        // ended.
        RuntimeThreadActive = true;
        context_.G_RuntimeEventsThread->KeepAliveMisses = 0;

        context_.G_AppTimer = std::make_unique<TAppTimer>(*calls_, &mainLoop_);
        TAppTimer& timer = *context_.G_AppTimer;
        // A delay of 0 means "not set" for the dial, ring and beep timers, and the timer then
        // keeps the interval it was built with. The dial delay also needs AutoDial. The
        // auto-answer delay has no such test: when the option is on, even 0 is passed on.
        if (settings.AutoDial && settings.DialDelay != 0)
            timer.SetInterval(TAppTimerKind::Dial, static_cast<uint64_t>(settings.DialDelay));
        if (settings.RingDelay != 0)
            timer.SetInterval(TAppTimerKind::Ring, static_cast<uint64_t>(settings.RingDelay));
        if (settings.BeepDelay != 0)
            timer.SetInterval(TAppTimerKind::Beep, static_cast<uint64_t>(settings.BeepDelay));
        if (settings.AutoAnswerCalls)
            timer.SetInterval(TAppTimerKind::AutoAnswer, static_cast<uint64_t>(settings.AutoAnswerDelay));
        // Of these three timers the ring timer alone runs from the start.
        timer.SetDialTimerActive(false);
        timer.SetRingTimerActive(true);
        timer.SetBeepTimerActive(false);

        // With server-based call control no TSAPI object is made and tsapi_ stays null, which is
        // why later uses test it first.
        if (!settings.ServerBasedCallControl) {
            tsapi_ = environment_.makeTSAPI ? environment_.makeTSAPI() : nullptr;
            if (!tsapi_)
                return result = InitResult::CTDriver;
            // The callbacks go in before the enumeration and the login, so events raised from the
            // login onwards already have a receiver.
            tsapi_->SetLineEventCBProc([this](const CTLineEventRecord* r) { CallDeviceEvent(r); });
            tsapi_->SetEnvironmentEventCBProc([this](const CTEnvironmentRecord* r) { OnCTIEnvEvent(r); });
            tsapi_->SetConfirmationEventCBProc([this](const CTConfirmationRecord* r) { OnCTIConfEvent(r); });
            GP_LogFields({"TConsoleForm.Initialize_App", "TEnumServers(0)"});
            std::vector<std::string> drivers;
            const int enumResult = tsapi_->TEnumServers(&drivers);
            GP_LogFields({"TConsoleForm.Initialize_App", "TEnumServers - " + actionErrorName(enumResult)});
            // The enumeration result is logged but not tested. If it fails and the list stays
            // empty, ChooseCTDriver returns the registered name, and the login below is then the
            // real test. The choice replaces the setting.
            settings.CTDriverName = ChooseCTDriver(drivers, environment_.platformId, settings.CTDriverName);
            GP_LogFields({"TConsoleForm.Initialize_App",
                          "TLoginServer(0,," + settings.CTDriverName + "," + strAPP_NAME + ")"});
            const int login = tsapi_->TLoginServer(0, "", "", settings.CTDriverName, strAPP_NAME);
            GP_LogFields({"TConsoleForm.Initialize_App", "TLoginServer - " + actionErrorName(login)});
            // 0 is success here. Any other code ends start-up with the CTDriver error, and the
            // agent is never created.
            if (login != 0)
                return result = InitResult::CTDriver;
            GP_SetCTEnvProperty();
        }

        GP_UpdateStatusBar(strOS_LOGGEDOUT, 0);
        GP_UpdateStatusBar(strOS_NOTREADY, 1);

        agent_ = environment_.makeAgent ? environment_.makeAgent() : nullptr;
        if (!agent_)
            return result = InitResult::Operator;
        // The context borrows this pointer while agent_ owns the object. Whoever frees the agent
        // must clear the context's pointer first, as UnInitialize_App does.
        context_.G_OperatorOBJ = agent_.get();
        agent_->SetOnQDXAgentEvent([this](const void*, int32_t event) { OperatorEvent(event); });
        // Errors are logged in both logging modes, the agent's debug text just in full mode. The
        // TSAPI debug callback needs logging on and a TSAPI object, so server-based call control
        // leaves it out.
        if (settings.LoggingOn) {
            if (settings.FullLoggingOn)
                agent_->SetOnDebugEvent(
                    [this](const void*, const std::string& text) { LogCommsDebug(text); });
            agent_->SetOnErrorEvent([this](const void*, const std::string& text) { LogCommsError(text); });
            if (tsapi_)
                tsapi_->SetDebugCBProc(
                    [this](int32_t level, const std::string& text) { OnCTIDebugEvent(level, text); });
        }

        context_.G_QueuesList = std::make_unique<TQueuesList>(context_);
        context_.G_CallMatchingList = std::make_unique<TCallMatchingList>();
        GP_SetFilterButtonStates();
        result = InitResult::Success;
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.Initialize_App", e.what());
        result = InitResult::Unknown;
    }
    return result;
}

// Picks the driver to log in to. A single find wins even over a different registered name: found
// {"X"} with registered "Y" gives "X". Among several, the name for the platform must match
// exactly, including case; platform 1 selects one constant and every other id the second. No find,
// or no match among several, gives the registered name.
std::string ChooseCTDriver(const std::vector<std::string>& found, int platformId,
                           const std::string& registered) {
    if (found.size() == 1)
        return found.front();
    if (found.size() > 1) {
        const std::string& wanted = platformId == 1 ? strWINDOWS_CTDRIVER : strWINDOWS_NT_CTDRIVER;
        for (const std::string& d : found)
            if (d == wanted)
                return d;
    }
    return registered;
}

// Takes down what Initialize_App built, and the order matters: agent events off, agent logged out
// and disconnected, threads and timer ended, lists cleared, telephony closed, agent freed, logging
// stopped. An exception outside the inner try is logged and skips the steps that remain.
void TConsoleForm::UnInitialize_App() {
    try {
        agent::TQDXAgent* agent = agent_.get();
        // Taken off first, so the logout and disconnect below cannot call OperatorEvent on a
        // window that is being torn down.
        if (agent)
            agent->SetOnQDXAgentEvent(nullptr);
        if (agent && agent->Connected()) {
            // Logging out needs the connection, so it comes before the disconnect. The invoke id
            // is only logged and not kept in G_InvokeIDs, because the event handler that would
            // deal with an answer is already gone.
            if (agent->LoggedIn()) {
                GP_LogFields({"TConsoleForm.UnInitialize_App", "G_OperatorObj.QDXAgentLogout"});
                int32_t invoke = 0;
                const int32_t r = agent->QDXAgentLogout(invoke);
                GP_LogFields({"TConsoleForm.UnInitialize_App", "QDXAgentLogout - " + ReturnCodeName(r),
                              "Invoke: " + std::to_string(invoke)});
            }
            GP_LogFields({"TConsoleForm.UnInitialize_App", "G_OperatorObj.QDXDisconnect"});
            agent->QDXDisconnect();
        }
        // The search thread reads the views: it goes before anything it reads.
        context_.G_SearchThread.reset();
        // The runtime events end on this thread's loop: its last items are served meanwhile.
        if (context_.G_RuntimeEventsThread) {
            // Ask the thread to end, wait until it has, clear the active flag, and only then free
            // the object. Freeing it earlier would pull it away from items still being served.
            context_.G_RuntimeEventsThread->terminate();
            context_.G_RuntimeEventsThread->waitFor();
            OnRuntimeThreadTerminate();
            context_.G_RuntimeEventsThread.reset();
        }
        context_.G_TimeThread.reset();
        context_.G_AppTimer.reset();

        // The threads and the application timer are gone by now, so none of them can be working on
        // the lists while they are cleared.
        GP_ClearDownAllListObjects();
        context_.G_ConfigurationDownload.reset();
        context_.G_QueuesList.reset();
        context_.G_CallMatchingList.reset();
        if (tsapi_) {
            // Monitors are stopped while the login is still open, then the session is closed. Both
            // return codes are just logged, so a refusal does not hold up the shutdown.
            if (tsapi_->IsLoggedIn()) {
                GP_LogFields({"TConsoleForm.UnInitialize_App", "MonitorStopAll"});
                const int r = tsapi_->MonitorStopAll();
                GP_LogFields({"TConsoleForm.UnInitialize_App", "MonitorStopAll - " + actionErrorName(r)});
                GP_LogFields({"TConsoleForm.UnInitialize_App", "TLogOutServer"});
                const int out = tsapi_->TLogOutServer();
                GP_LogFields({"TConsoleForm.UnInitialize_App", "TLogOutServer - " + actionErrorName(out)});
            }
            tsapi_.reset();
        }
        context_.G_InvokeIDs.reset();
        context_.G_LocalEnvironment.reset();
        // A separate try block, so that trouble while freeing the agent is logged and
        // GP_StopLogging is still reached.
        try {
            if (agent) {
                agent->SetOnDebugEvent(nullptr);
                agent->SetOnErrorEvent(nullptr);
            }
            // Cleared before the agent is freed, so the context is never left with a dangling
            // pointer.
            context_.G_OperatorOBJ = nullptr;
            agent_.reset();
        } catch (const std::exception& e) {
            GP_LogFields({"EXCEPTION", "TConsoleForm.UnInitialize_App", "G_OperatorOBJ.Free", e.what()});
        }
        // Logging stops last because the steps above, their failures included, still write to the
        // log.
        GP_StopLogging();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.UnInitialize_App", e.what());
    }
}

// Ends the window's work once; destroyed_ turns a repeated call into a no-op. After a normal start
// the settings are written and UnInitialize_App runs. After a failed one, or without a settings
// object, a reduced clean-up is done and the stored settings stay untouched.
void TConsoleForm::FormDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    if (initFailed_ || !context_.G_Operator_Registry) {
        // The program ends: only the threads (whose timer reaches into this window) and what the
        // model must not keep pointing at go.
        context_.G_RuntimeEventsThread.reset();
        context_.G_TimeThread.reset();
        context_.G_AppTimer.reset();
        // Compared before clearing, so a pointer in the context that belongs to a different agent
        // is left alone.
        if (agent_ && context_.G_OperatorOBJ == agent_.get())
            context_.G_OperatorOBJ = nullptr;
        return;
    }
    // Settings are saved before the model is taken down. A failure to save is logged here and does
    // not stop the teardown that follows.
    try {
        if (environment_.registry)
            GP_WriteRegistry(*environment_.registry);
        else
            GP_WriteRegistry();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.FormDestroy", e.what());
    }
    UnInitialize_App();
}

// Returns true when the window may close. An upgrade closes without a question, active or held
// calls refuse without reaching the question, and otherwise the user must answer Yes. An exception
// counts as a refusal, so the window stays open.
bool TConsoleForm::FormCloseQuery() {
    try {
        if (context_.G_CloseForUpgrade)
            return true;
        if (context_.G_Operator_Registry && GP_ActiveOrHeldCalls(false))
            return false;
        return platform::ui::askYesNo(strARE_YOU_SURE_TO_EXIT + strAPP_NAME + ".",
                                      platform::ui::ModalResult::No, {},
                                      this) == platform::ui::ModalResult::Yes;
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.FormCloseQuery", e.what());
        return false;
    }
}

// Shared by closeEvent and EndOnSignal, and asks nothing. Agent events are cut off before the
// string constants go, so no agent event can arrive in between and find them missing.
void TConsoleForm::FormClose() {
    try {
        if (agent_)
            agent_->SetOnQDXAgentEvent(nullptr);
        closing_ = true;
        stringConstants_.reset();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.FormClose", e.what());
    }
}

// Leaves without FormCloseQuery, so calls in progress do not prevent the exit. A held consultation
// is completed first, and if that throws, the error is logged and the exit goes on.
void TConsoleForm::EndOnSignal() {
    try {
        GP_LogFields({"TConsoleForm.EndOnSignal", "Ended from outside: the exit without its questions"});
        if (callActions_)
            callActions_->CompleteHeldConsultation();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.EndOnSignal", e.what());
    }
    FormClose();
    // The boxes open now would keep the loops below them running.
    platform::ui::endMessageBoxes();
    mainLoop_.quit(0);
}

// A refused query ignores the event, which in Qt keeps the window open. Otherwise the close is
// accepted and the main loop is told to end with code 0, since closing the window alone does not
// stop that loop here.
void TConsoleForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    mainLoop_.quit(0);
}

void TConsoleForm::FileLoginActionExecute() {
    try {
        // The visibility test keeps a second modal run from starting on a login form that is
        // already open.
        if (loginForm_ && !loginForm_->isVisible())
            loginForm_->ShowModal();
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.FileLoginActionExecute", e.what());
    }
}

void TConsoleForm::FileLogoutActionExecute() {
    try {
        // A Logout id of 0 means no logout request is outstanding. The id of the new request is
        // stored below, so pressing the action again sends nothing until the field is back at 0.
        if (!GP_ActiveOrHeldCalls(true) && context_.G_InvokeIDs && context_.G_InvokeIDs->Logout == 0 &&
            agent_) {
            GP_MouseOff();
            GP_LogFields({"TConsoleForm.FileLogoutActionExecute", "QDXAgentLogout"});
            int32_t invoke = 0;
            const int32_t r = agent_->QDXAgentLogout(invoke);
            context_.G_InvokeIDs->Logout = invoke;
            GP_LogFields({"TConsoleForm.FileLogoutActionExecute", "QDXAgentLogout - " + ReturnCodeName(r),
                          "Invoke: " + std::to_string(invoke)});
        }
        // Runs whether or not a logout was sent, so the edits are emptied even when a call or a
        // pending logout blocked the request. The internal dialing box keeps its text.
        for (auto& [which, edit] : edits_)
            if (which != WindowEdit::InternalDialingBox)
                ClearEdit(which);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.FileLogoutActionExecute", e.what());
    }
}

void TConsoleForm::SelectServerActionExecute(WindowAction pressed) {
    try {
        const TRegistryObject& settings = *context_.G_Operator_Registry;
        // The ticked action stands for the current server, so pressing it again has nothing to
        // swap.
        if (!settings.ShowAlternateServer || ActionChecked(pressed))
            return;
        const bool primary = pressed == WindowAction::ConnectionPrimaryServerAction;
        const WindowAction other = primary ? WindowAction::ConnectionAlternateServerAction
                                           : WindowAction::ConnectionPrimaryServerAction;
        const std::string target = primary ? settings.ServerName : settings.ServerName2;
        const std::string kind = primary ? strA_PRIMARY_SERVER : strAN_ALTERNATE_SERVER;
        // Trimmed for the test, so a name made up of blanks, such as "  ", counts as not
        // configured and the user is told so instead of being asked.
        if (platform::trim(target).empty()) {
            platform::ui::showInformation(strYOU_DONT_HAVE + kind + " " + strCONFIGURED, {}, this);
            return;
        }
        const std::string text = strCURRENTLY_CONNECTED_TO_SERVER + settings.LastConnectedServer + "\"." +
                                 "\r" + strIF_CONTINUE_WILL_BE_CONNECTED_TO_SERVER + target + "\"." + "\r\r" +
                                 strSURE_TO_CONTINUE;
        // Anything but Yes leaves the connection and the ticks as they are. GP_SwapServers gets
        // both actions as well as the target name.
        if (platform::ui::askYesNo(text, platform::ui::ModalResult::No, strSWAP_CONNECTIONS, this) !=
            platform::ui::ModalResult::Yes)
            return;
        GP_SwapServers(pressed, other, target);
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.SelectServerActionExecute", e.what());
    }
}

// The dialog is reached through a callback that may be unset, in which case the ticks and colours
// are simply refreshed. The ticks are worked out again by the same comparison as in FormCreate,
// because the server names may have been edited.
void TConsoleForm::OptionsPreferencesActionExecute() {
    try {
        if (OptionsPreferences)
            OptionsPreferences();
        const TRegistryObject& settings = *context_.G_Operator_Registry;
        const bool alternate = settings.LastConnectedServer == settings.ServerName2;
        SetActionChecked(WindowAction::ConnectionPrimaryServerAction, !alternate);
        SetActionChecked(WindowAction::ConnectionAlternateServerAction, alternate);
        // The selected-section colours may have changed.
        SetSelectedColour(QApplication::focusWidget());
    } catch (const std::exception& e) {
        EXCEPTION("TConsoleForm.OptionsPreferencesActionExecute", e.what());
    }
}

// Called directly by UnInitialize_App after waitFor, so the flag drops only when the thread has
// finished its work.
void TConsoleForm::OnRuntimeThreadTerminate() {
    RuntimeThreadActive = false;
}

} // namespace console
