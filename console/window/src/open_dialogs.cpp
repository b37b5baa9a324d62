/*
 * Gives the rest of the console one place to reach its dialogs, whether or not they exist at the
 * moment. Dialog turns an identifier into a pointer or null, and the existence, visibility and
 * closing calls build on it; most of the others pass a request to one particular dialog and drop
 * it when that dialog is absent. The presence warning and the salutation are owned here and used
 * in two steps: a SetEnvironment call prepares the dialog, then ShowDialogModal runs it. The
 * remaining calls go to the main window, for its actions, lists and directory panels.
 */
#include "console/window/open_dialogs.h"

#include <any>

#include "console/dialogs/alternate_numbers_form.h"
#include "console/dialogs/alternate_picker_form.h"
#include "console/dialogs/meetings_form.h"
#include "console/dialogs/page_reply_form.h"
#include "console/dialogs/paging_form.h"
#include "console/dialogs/presence_warning_form.h"
#include "console/dialogs/settings_form.h"
#include "console/dialogs/status_form.h"
#include "console/dialogs/update_contact_form.h"
#include "console/model/call_filters.h"
#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/directory_views.h"
#include "console/model/window_state.h"
#include "console/window/call_list_routines.h"
#include "console/window/call_list_views.h"
#include "console/window/console_form.h"
#include "console/window/console_form_paging.h"
#include "console/window/directory_panels.h"
#include "console/window/line_list_view.h"
#include "console/window/salutation_form.h"
#include "console/window/speed_dial_form.h"
#include "platform/paths.h"
#include "platform/ui_actions.h"
#include "platform/ui_app.h"
#include "platform/ui_header.h"

namespace console {

namespace {

// The main window's call-control actions on the presence warning's tool bar, in its order.
constexpr WindowAction kCallControlActions[] = {
    WindowAction::CallControlCallAction,
    WindowAction::CallControlConsultAction,
    WindowAction::BlindTransferAction,
    WindowAction::CallControlTransferToVoicemailAction,
    WindowAction::CallControlHoldAction,
    WindowAction::CallControlHoldWithNotesAction,
    WindowAction::CallControlStartConferenceAction,
    WindowAction::CallControlParkAction,
    WindowAction::CallControlPageAction,
};

} // namespace

// The preferences action runs the settings dialog through the window's hook for it.
TOpenDialogs::TOpenDialogs(TConsoleForm& form) : form_(form) {
    // The hook captures this object, so the object has to live for as long as the window may call
    // the hook.
    form_.OptionsPreferences = [this] { RunOperatorSettings(); };
}

// Defined here because the owned dialogs are deleted through unique_ptr, which needs their full
// types, and this is where their headers are included.
TOpenDialogs::~TOpenDialogs() = default;

// The picker belongs to the contact dialog, so without that dialog there is no picker either.
dialogs::TAlternatePickerForm* TOpenDialogs::AlternatePickerForm() const {
    return UpdateContactForm ? UpdateContactForm->AlternatePickerForm : nullptr;
}

// Null means there is no such dialog now. A pointer does not mean it is on screen: the presence
// warning stays in memory after it closes, so use DialogVisible to ask about that.
QDialog* TOpenDialogs::Dialog(ConsoleDialog dialog) const {
    // May be null, so both paging cases test it before asking for their dialog.
    const TConsoleFormPaging* paging = form_.Paging();
    switch (dialog) {
    case ConsoleDialog::AlternateNumbersForm:
        return AlternateNumbersForm;
    case ConsoleDialog::AlternatePickerForm:
        return AlternatePickerForm();
    case ConsoleDialog::MeetingsForm:
        return MeetingsForm;
    case ConsoleDialog::OperatorSettingsForm:
        return OperatorSettingsForm();
    case ConsoleDialog::PagingForm:
        return paging ? paging->PagingForm() : nullptr;
    case ConsoleDialog::PresenceSetWarningForm:
        return presenceWarning_.get();
    case ConsoleDialog::StatusForm:
        return StatusForm;
    case ConsoleDialog::UpdateContactForm:
        return UpdateContactForm;
    case ConsoleDialog::XMLMsgReplyForm:
        return paging ? paging->XMLMsgReplyForm() : nullptr;
    case ConsoleDialog::SalutationForm:
        return salutation_.get();
    case ConsoleDialog::SpeedDialForm:
        return form_.SpeedDialForm();
    }
    // Reached for a value outside the cases above. The switch has no default, which lets the
    // compiler warn when a new identifier is left out.
    return nullptr;
}

// Made by the application (no owner window), as the settings dialog always is.
void TOpenDialogs::RunOperatorSettings() {
    // Lives on the stack: exec blocks until the dialog closes, and the dialog is destroyed on
    // return. SetEnvironment has to come first, as nothing after exec could still fill it.
    TOperatorSettingsForm dialog(*this, agent_);
    dialog.SetEnvironment();
    dialog.exec();
}

bool TOpenDialogs::DialogExists(ConsoleDialog dialog) const {
    return Dialog(dialog) != nullptr;
}

// Tells apart absent and hidden from shown: a presence warning kept after closing exists but gives
// false here.
bool TOpenDialogs::DialogVisible(ConsoleDialog dialog) const {
    const QDialog* open = Dialog(dialog);
    return open && open->isVisible();
}

// Every dialog's own closing (CloseWith) is its done with the result.
void TOpenDialogs::CloseDialog(ConsoleDialog dialog, ModalResult result) {
    // The result comes back out of exec: mrOk passed here for the salutation, say, is cast to int
    // and then cast back to ModalResult by ShowDialogModal.
    if (QDialog* open = Dialog(dialog))
        open->done(static_cast<int>(result));
}

// Gives the call a dialog is about, for the three dialogs that have one; the others give null, as
// does a dialog that does not exist. The presence warning can answer while hidden, because its
// object outlives the showing.
TCallObject* TOpenDialogs::DialogCall(ConsoleDialog dialog) const {
    const TConsoleFormPaging* paging = form_.Paging();
    switch (dialog) {
    case ConsoleDialog::PagingForm:
        return paging && paging->PagingForm() ? paging->PagingForm()->Call() : nullptr;
    case ConsoleDialog::XMLMsgReplyForm:
        return paging && paging->XMLMsgReplyForm() ? paging->XMLMsgReplyForm()->Call() : nullptr;
    case ConsoleDialog::PresenceSetWarningForm:
        return presenceWarning_ ? presenceWarning_->Call() : nullptr;
    default:
        return nullptr;
    }
}

// The counterpart of DialogCall for the entry a dialog displays. Null covers both an absent dialog
// and one that is not asked about here.
TObject* TOpenDialogs::DialogDisplayObject(ConsoleDialog dialog) const {
    if (dialog == ConsoleDialog::StatusForm && StatusForm)
        return StatusForm->Entry();
    if (dialog == ConsoleDialog::PresenceSetWarningForm && presenceWarning_)
        return presenceWarning_->InternalEntry();
    return nullptr;
}

TObject* TOpenDialogs::PresenceWarningSelectedObject() const {
    return presenceWarning_ ? presenceWarning_->SelectedObject() : nullptr;
}

// Acts on the two dialogs that list alternates and ignores other identifiers. The picker is looked
// up in the condition itself, so its null test and its use see the same pointer.
void TOpenDialogs::RemoveDisplayObjectLine(ConsoleDialog dialog, const TObject* displayObject) {
    if (dialog == ConsoleDialog::AlternateNumbersForm && AlternateNumbersForm)
        AlternateNumbersForm->RemoveDisplayObjectLine(displayObject);
    else if (dialogs::TAlternatePickerForm* picker = AlternatePickerForm();
             dialog == ConsoleDialog::AlternatePickerForm && picker)
        picker->RemoveDisplayObjectLine(displayObject);
}

// The park item shows the personal park or the ordinary park, whichever it does not show yet.
void TOpenDialogs::RebindParkAction(ConsoleDialog dialog, WindowAction action) {
    if (dialog != ConsoleDialog::PresenceSetWarningForm || !presenceWarning_)
        return;
    // The item to replace is worked out from the one wanted: asking for PersonalCallParkAction
    // replaces CallControlParkAction. Anything else is taken as replacing the personal park, so
    // callers should pass one of these two.
    const WindowAction from = action == WindowAction::PersonalCallParkAction
                                  ? WindowAction::CallControlParkAction
                                  : WindowAction::PersonalCallParkAction;
    presenceWarning_->RebindToolBarAction(form_.ActionOf(from), form_.ActionOf(action));
}

// Like the forwarding calls below, this does nothing without its dialog, and the request is not
// kept for a dialog opened later.
void TOpenDialogs::AlternateNumbersPopulateList(TContactDetails* contact) {
    if (AlternateNumbersForm)
        AlternateNumbersForm->PopulateList(contact);
}

void TOpenDialogs::MeetingsClearProfileMeetings(TProfile* profile) {
    if (MeetingsForm)
        MeetingsForm->ClearProfileMeetings(profile);
}

void TOpenDialogs::MeetingsUpdateProfileMeeting(TProfileMeeting* meeting) {
    if (MeetingsForm)
        MeetingsForm->UpdateProfileMeeting(meeting);
}

// A meetings dialog opened later has to load its own data, since refreshes that arrive before it
// exists are dropped.
void TOpenDialogs::MeetingsRefreshMeetings() {
    if (MeetingsForm)
        MeetingsForm->RefreshMeetings();
}

void TOpenDialogs::MeetingsUpdateMeeting(TMeeting* meeting) {
    if (MeetingsForm)
        MeetingsForm->UpdateMeeting(meeting);
}

void TOpenDialogs::OperatorSettingsSetServerTabEnabledState() {
    // The namespace is needed: the bare name would find this method first and call it without end.
    console::OperatorSettingsSetServerTabEnabledState();
}

// The model shows the two dialogs it fills itself: the presence warning (kept afterwards) and
// the salutation (freed afterwards).
ModalResult TOpenDialogs::ShowDialogModal(ConsoleDialog dialog) {
    // An already visible warning is not run a second time; the caller gets mrNone at once, the
    // same answer as for a dialog that was not prepared.
    if (dialog == ConsoleDialog::PresenceSetWarningForm && presenceWarning_ && !presenceWarning_->isVisible())
        return static_cast<ModalResult>(presenceWarning_->exec());
    if (dialog == ConsoleDialog::SalutationForm && salutation_) {
        // The result is saved before the dialog is freed. Freeing it means the next showing needs
        // SalutationSetEnvironment again, or it returns mrNone.
        const auto result = static_cast<ModalResult>(salutation_->exec());
        salutation_.reset();
        return result;
    }
    // Covers the dialogs that are not run from here, so a caller must not read mrNone as a choice
    // the operator made.
    return ModalResult::mrNone;
}

void TOpenDialogs::PresenceWarningSetEnvironment(TCallObject* call, TContactDetails* contact) {
    // Made on first use and then reused. SetEnvironment runs on every call, so a reused dialog is
    // given the new call and contact before it is shown.
    if (!presenceWarning_)
        presenceWarning_ = std::make_unique<TPresenceSetWarningForm>(*this, &form_);
    presenceWarning_->SetEnvironment(call, contact);
}

// Reaches the warning even while it is hidden, since the test is for its existence and not its
// visibility.
void TOpenDialogs::PresenceWarningUpdatePhoneStatus(const TSharedPicture* picture,
                                                    const std::string& stateText) {
    if (presenceWarning_)
        presenceWarning_->UpdatePhoneStatus(picture, stateText);
}

void TOpenDialogs::StatusSetButtonStates() {
    if (StatusForm)
        StatusForm->SetButtonStates();
}

void TOpenDialogs::StatusSetStoredPresenceRef(const std::string& reference) {
    if (StatusForm)
        StatusForm->SetStoredPresenceRef(reference);
}

void TOpenDialogs::StatusSetPresenceEditVisible(bool visible) {
    if (StatusForm)
        StatusForm->SetPresenceEditVisible(visible);
}

void TOpenDialogs::StatusUpdateContactStatus(const std::string& contactRef, TDSKContactStatus* status) {
    if (StatusForm)
        StatusForm->UpdateContactStatus(contactRef, status);
}

// The model takes the lock and gives it back in two calls around its change of the snapshots.
void TOpenDialogs::StatusLock() NO_THREAD_SAFETY_ANALYSIS {
    // The lock is still held when this returns, which the compiler's per-function lock check would
    // reject, hence the exemption. StatusUnLock must follow.
    if (StatusForm)
        StatusForm->Lock();
}

void TOpenDialogs::StatusUnLock() NO_THREAD_SAFETY_ANALYSIS {
    // Looks the dialog up afresh, so the same status dialog has to be in place for the whole
    // locked stretch; otherwise the lock and its release would not pair up.
    if (StatusForm)
        StatusForm->UnLock();
}

void TOpenDialogs::StatusUpdateCall(TCallDeviceSnapShot* snapshot) {
    if (StatusForm)
        StatusForm->UpdateCall(snapshot);
}

void TOpenDialogs::StatusUpdateMessage(TMessageDeviceSnapShot* snapshot) {
    if (StatusForm)
        StatusForm->UpdateMessage(snapshot);
}

void TOpenDialogs::StatusUpdatePresenceImage(const TSharedPicture* picture) {
    if (StatusForm)
        StatusForm->UpdatePresenceImage(picture);
}

// An empty string stands for no dialog as well as for a dialog without a reference, so callers
// cannot tell the two apart.
std::string TOpenDialogs::UpdateContactNewContactRef() const {
    return UpdateContactForm ? UpdateContactForm->NewContactRef : std::string();
}

// The reference is stored in the dialog itself and goes with it; with no dialog open it is lost,
// and reading it back gives an empty string.
void TOpenDialogs::SetUpdateContactNewContactRef(const std::string& reference) {
    if (UpdateContactForm)
        UpdateContactForm->NewContactRef = reference;
}

// The confirmed references are held by the contact dialog, so they do not carry over from one
// dialog to the next.
void TOpenDialogs::UpdateContactAddConfirmedRef(const std::string& numberRef) {
    if (UpdateContactForm)
        UpdateContactForm->AddConfirmedNumberRef(numberRef);
}

void TOpenDialogs::UpdateContactRemoveConfirmedRef(const std::string& numberRef) {
    if (UpdateContactForm)
        UpdateContactForm->RemoveConfirmedNumberRef(numberRef);
}

// Without the dialog no number counts as confirmed; the test on the left also keeps the null
// pointer from being used.
bool TOpenDialogs::UpdateContactHasConfirmedRef(const std::string& numberRef) const {
    return UpdateContactForm && UpdateContactForm->HasConfirmedNumberRef(numberRef);
}

void TOpenDialogs::UpdateContactCreateNewContactItems(const std::string& contactRef) {
    if (UpdateContactForm)
        UpdateContactForm->CreateNewContactItems(contactRef);
}

void TOpenDialogs::UpdateContactCreateNewContactNumbers(const std::string& contactRef) {
    if (UpdateContactForm)
        UpdateContactForm->CreateNewContactNumbers(contactRef);
}

void TOpenDialogs::UpdateContactCreateNewContactInfo(const std::string& contactRef) {
    if (UpdateContactForm)
        UpdateContactForm->CreateNewContactInfo(contactRef);
}

void TOpenDialogs::UpdateContactAddNewNumberToDirectoryGroup(const std::string& numberRef, int group) {
    if (UpdateContactForm)
        UpdateContactForm->AddNewNumberToDirectoryGroup(numberRef, group);
}

void TOpenDialogs::UpdateContactRemoveAlternateFromScreen(TContactDetails* contact) {
    if (UpdateContactForm)
        UpdateContactForm->RemoveAlternateFromScreen(contact);
}

// A null filter leaves a salutation prepared earlier as it was. Otherwise a new dialog replaces
// it, so nothing of the last one shows through.
void TOpenDialogs::SalutationSetEnvironment(TCallFilter* filter) {
    if (!filter)
        return;
    salutation_ = std::make_unique<TSalutationForm>(&form_);
    salutation_->SetEnvironment(filter->Details.Salutation);
}

void TOpenDialogs::ShowHelp(int context) {
    platform::ui::HelpFolder(platform::programFolder() / "HELP").showContext(context);
}

// Follows the order of kCallControlActions and leaves out actions the window does not have. A
// position in the result may therefore differ from the position in the table: if the second action
// is missing, the third comes second.
std::vector<QAction*> TOpenDialogs::CallControlActions() {
    std::vector<QAction*> actions;
    for (WindowAction action : kCallControlActions)
        if (platform::ui::Action* a = form_.ActionOf(action))
            actions.push_back(a);
    return actions;
}

// The call-control actions read their entry from the tag as a plain object.
void TOpenDialogs::SetCallControlTarget(TCustomDisplayObject* target) {
    auto point = [this, target](WindowAction action) {
        // std::any gives its value back just for the exact type stored, so the pointer is cast to
        // TObject* first; stored as TCustomDisplayObject*, a reader asking for TObject* would find
        // nothing. No target leaves the tag empty rather than holding a null pointer.
        if (platform::ui::Action* a = form_.ActionOf(action))
            a->setTag(target ? std::any(static_cast<TObject*>(target)) : std::any());
    };
    for (WindowAction action : kCallControlActions)
        point(action);
    // The personal park is not in the table, but RebindParkAction can put it on the tool bar in
    // place of the ordinary park, so it needs the same target.
    point(WindowAction::PersonalCallParkAction);
}

// No value means no call is selected; a selected call without a CLI gives an empty string instead.
std::optional<std::string> TOpenDialogs::SelectedCallCLI() const {
    if (const TCallObject* call = SelectedCall(WindowList::CurrentCallList))
        return call->CLI;
    return std::nullopt;
}

bool TOpenDialogs::OpenUrl(const std::string& url) {
    // The window's hook comes first when one is set, and its answer is final: the desktop is not
    // tried after a hook that returns false.
    return form_.OpenUrl ? form_.OpenUrl(url) : dialogs::OpenUrlWithDesktop(url);
}

void TOpenDialogs::SetupBusyLampSort() {
    form_.SetupBusyLampSort();
}

void TOpenDialogs::SetupInternalDirectorySort() {
    form_.SetupInternalDirectorySort();
}

void TOpenDialogs::SetupExternalDirectorySort() {
    form_.SetupExternalDirectorySort();
}

// Fills one directory panel from its current view: 0 is the busy lamp list, 1 the internal
// directory and 2 the external one. The number indexes kDirectoryListBoxes without a check, so it
// has to be in range.
void TOpenDialogs::populate(int panel) {
    const TConsoleContext& context = form_.Context();
    if (!context.G_DirectoryViews)
        return;
    TDirectoryViews::Shown& shown = context.G_DirectoryViews->ShownIn(kDirectoryListBoxes[panel]);
    // The list is chosen by the panel's sort column. A panel with no view passes null on to the
    // populate call instead of skipping it.
    TCustomSearchList* sorted = shown.View ? GP_ReturnSearchList(shown.SortColumn, *shown.View) : nullptr;
    if (panel == 0)
        form_.PopulateBusyLampList(sorted);
    else if (panel == 1)
        form_.PopulateInternalDirectoryList(sorted);
    else
        form_.PopulateExternalDirectoryList(sorted);
}

void TOpenDialogs::SetupInternalDirectory(bool rebuildHeader) {
    form_.SetupInternalDirectory(rebuildHeader);
}

void TOpenDialogs::SetupExternalDirectory(bool rebuildHeader) {
    form_.SetupExternalDirectory(rebuildHeader);
}

void TOpenDialogs::RepaintList(WindowList list) {
    // The rows are painted on the viewport, so that is what has to be updated. update() queues the
    // paint, and several requests in a row can end in one repaint.
    if (TLineListView* view = form_.ListView(list))
        view->viewport()->update();
}

void TOpenDialogs::RepaintHeader(WindowList list) {
    // Numbers match those in populate, but the busy lamp list is not mapped: it gets -1 like the
    // other lists, and nothing is repainted for it.
    const int panel = list == WindowList::InternalDirectoryListBox ? 1
                      : list == WindowList::ExternalNumbersList    ? 2
                                                                   : -1;
    // The header pointer can be null, so it is tested before its viewport is used.
    if (panel > 0 && form_.DirectoryPanel(panel).Header)
        form_.DirectoryPanel(panel).Header->viewport()->update();
}

void TOpenDialogs::RefreshRoutingTagInfo() {
    // Qualified for the same reason as the server tab call above: it has to reach the free
    // function and not this method.
    console::RefreshRoutingTagInfo();
}

void TOpenDialogs::SetFilterButtonStates() {
    GP_SetFilterButtonStates();
}

} // namespace console
