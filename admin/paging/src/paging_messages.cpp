/*
 * Copies the message server's settings from the loaded graph into plain field structs, checks the
 * edited fields and writes them back, and also gathers the contacts that can be paged.
 * FormInitialise opens the registry, database and graph; the Update methods then change only the
 * graph in memory and set changed_, and OK saves it. The marks stand for edits not yet put in the
 * graph, so CheckAbandonChanges asks about the marks while Cancel asks about changed_. While
 * loading_ is set, Edited ignores calls, because the fields are being filled rather than edited.
 * Leaving and a failed opening both end in refuse, which drops everything held.
 */
#include "admin/paging/paging_messages.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/editor_opening.h"
#include "admin/master/sql_master.h"
#include "admin/queues/acd_editor.h"
#include "admin/sql/status_texts.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/riff.h"
#include "platform/text.h"

namespace admin {

namespace {

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;

// Appended to a property's name to form its key, as in "MAX_DISMISSXMLMSGSRV", and stored on its
// own as PropertyUnique in rows made here.
constexpr const char* kServer = "XMLMSGSRV";

// Accepts only text that is a number as a whole: " 12 " gives 12, while "12 s", empty text and a
// number too large for long long give the fallback.
int64_t toNumber(const std::string& text, int64_t fallback) {
    try {
        size_t used = 0;
        const std::string t = trimmed(text);
        const long long v = std::stoll(t, &used);
        return used == t.size() ? v : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

} // namespace

// ---- contacts of the page groups ----

std::vector<std::string> PagingContactCells(const TPagingContact& c) {
    // The order fixes the column numbers, with the two references last as columns 6 and 7.
    // Trimming the joined name removes the stray space when either half is empty.
    return {c.Extension,   trimmed(c.FirstName + " " + c.LastName),
            c.CompanyName, c.Department,
            c.RegionName,  c.Notes,
            c.ContactRef,  c.NumberRef};
}

TPagingContact PagingContactOf(const TContactDetails& contact, const TPhoneDetails& number,
                               const TQDXStaticDetails& graph) {
    // Properties are looked up by name under the contact's reference, using the graph's property
    // list.
    const auto item = [&](const char* name) {
        return contact.Items.GetItemValue(contact.ContactRef, name, graph.ContactProperties);
    };
    TPagingContact c;
    c.ContactType = contact.ContactType;
    c.ContactRef = contact.ContactRef;
    c.Notes = contact.Information;
    c.InfoRef = contact.InfoRef;
    c.CompanyName = item("COMPANY_NAME");
    c.FirstName = item("FIRST_NAME");
    c.LastName = item("LAST_NAME");
    c.Department = item("DEPARTMENT");
    c.Initials = item("INITIALS");
    c.UserField1 = item("USER_FIELD_1");
    c.UserField2 = item("USER_FIELD_2");
    c.UserField3 = item("USER_FIELD_3");
    // The contact holds only a region reference, so the name to show comes from the directory's
    // regions.
    c.RegionName = graph.DirectoryDetails.Regions.ReturnRegionName(item("REGION_REF"));
    c.Extension = number.DeviceNumber;
    c.NumberRef = number.NumberRef;
    return c;
}

// Splits seconds so that each part fits its spin box: 3725 gives 1 h 2 min 5 s. Negative input
// counts as zero, and anything beyond the range stops at 99 h 59 min 59 s; 400000, for example,
// leaves 43600 after 99 hours, and both smaller parts are then capped at 59.
TDuration TDuration::FromSeconds(int64_t seconds) {
    if (seconds < 0)
        seconds = 0;
    TDuration d;
    d.Hours = static_cast<int>(std::min<int64_t>(seconds / 3600, 99));
    seconds -= int64_t(d.Hours) * 3600;
    d.Minutes = static_cast<int>(std::min<int64_t>(seconds / 60, 59));
    d.Seconds = static_cast<int>(std::min<int64_t>(seconds - int64_t(d.Minutes) * 60, 59));
    return d;
}

// ---- opening, leaving, marks ----

TPagingMsg::TPagingMsg(TAdminContext& context) : context_(context) {}
TPagingMsg::~TPagingMsg() = default;

// Empties the lists and current pointers before the graph goes, so that nothing held here can
// refer to freed rows. It returns false so that a failing caller can return it directly; OK and
// Cancel use it as plain teardown and ignore the result. Marks and changed_ are left for the next
// FormInitialise to reset.
bool TPagingMsg::refuse() {
    groupContacts_.Clear();
    pagingContacts_.Clear();
    requestRows_.Clear();
    itemRows_.Clear();
    responseRows_.Clear();
    groupRows_.Clear();
    contactGroupRows_.Clear();
    memberRows_.Clear();
    newItems_.clear();
    request_ = nullptr;
    item_ = response_ = nullptr;
    group_ = contactGroup_ = nullptr;
    graph_.reset();
    master_.reset();
    registry_.reset();
    loading_ = false;
    return false;
}

// Does nothing without a view, so the controller also works with no form attached.
void TPagingMsg::focus(const std::string& control) {
    if (view_)
        view_->FocusControl(control);
}

// Returns false so that a validator can report, move the focus and fail in one statement.
bool TPagingMsg::refuseField(const std::string& text, const std::string& control) {
    inform(text);
    focus(control);
    return false;
}

// loading_ stays set for the whole opening; success clears it at the end and failure clears it
// through refuse.
bool TPagingMsg::FormInitialise() {
    assertMainThread();
    HourglassCursor hourglass;
    loading_ = true;
    try {
        TEditorOpening opening;
        opening.Title = "Messaging";
        opening.ConnectionTexts = true;
        opening.Load = [](TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
            master.LoadMessaging(graph, status);
        };
        if (!OpenEditorDatabases(*context_.Registry, opening, caption_, registry_, master_, graph_))
            return refuse();
        clearMarks();
        changed_ = false;
        page_ = PagingPage::Configuration;
        // Called directly because ChangePage returns early when the page is already the current
        // one.
        showPage();
        // Needs the graph that OpenEditorDatabases has just filled.
        buildPagingContacts();
        loading_ = false;
        return true;
    } catch (const std::exception&) {
        return refuse();
    }
}

bool TPagingMsg::anyMark() const {
    return std::any_of(marks_.begin(), marks_.end(), [](bool on) { return on; });
}

void TPagingMsg::Edited(PagingMark mark) {
    if (loading_)
        return;
    setMark(mark, true);
    // An item's edit is the request's too.
    if (mark == PagingMark::Item)
        setMark(PagingMark::Request, true);
}

// Returns true when the page may be left. A "yes" clears the marks but leaves the field values,
// which last until the page is filled again.
bool TPagingMsg::CheckAbandonChanges() {
    if (anyMark() && !askYes(kPagingAbandonQuestion))
        return false;
    clearMarks();
    return true;
}

// Edits that were never put in the graph by an Update are not saved: the user is asked to abandon
// them first. With changed_ false the editor closes without writing.
bool TPagingMsg::OK() {
    assertMainThread();
    if (!CheckAbandonChanges())
        return false;
    HourglassCursor hourglass;
    if (changed_) {
        int32_t status = 0;
        try {
            master_->SaveMessaging(*graph_, status);
        } catch (const std::exception&) {
            // An exception becomes a status, so both kinds of failure take the same path below.
            status = kStatusNotSaveable;
        }
        if (status != 0) {
            // The save is rolled back whole: the editor stays open with its changes to retry.
            inform(ReturnWriteErrorText(status));
            return false;
        }
        inform(kRestartMessage);
    }
    refuse();
    return true;
}

// The question is about changes already put in the graph; pending marks alone do not raise it.
bool TPagingMsg::Cancel() {
    assertMainThread();
    if (changed_ && !askYes(kAbandonConfigurationQuestion))
        return false;
    refuse();
    return true;
}

// Choosing the current page again neither asks nor refills it. When the form has already run
// CheckAbandonChanges the marks are clear, so no second question appears here.
bool TPagingMsg::ChangePage(PagingPage page) {
    if (page == page_)
        return true;
    if (!CheckAbandonChanges())
        return false;
    page_ = page;
    showPage();
    return true;
}

void TPagingMsg::showPage() {
    // Restored afterwards rather than cleared, because FormInitialise calls this with loading_
    // already set.
    const bool was = loading_;
    loading_ = true;
    switch (page_) {
    case PagingPage::Configuration:
        showConfiguration();
        break;
    case PagingPage::General:
        showGeneral();
        break;
    case PagingPage::Requests:
        showRequests();
        break;
    case PagingPage::Responses:
        showResponses();
        break;
    case PagingPage::Groups:
        showGroups();
        break;
    case PagingPage::GroupContacts:
        showGroupContacts();
        break;
    }
    loading_ = was;
    // A page just filled from the graph has no pending edits.
    clearMarks();
}

// An empty result means that no number was given and the user has been told, so a caller must stop
// there.
std::string TPagingMsg::newRef(int kind) {
    bool failed = false;
    std::string ref;
    master_->GetUniqueNumber(kind, failed, ref);
    if (failed || trimmed(ref).empty()) {
        inform(kNoReferenceMessage);
        return "";
    }
    return trimmed(ref);
}

// ---- Configuration and General ----

std::string TPagingMsg::setting(const char* name) const {
    return graph_->MessageServerProperties.GetValue(std::string(name) + kServer);
}

void TPagingMsg::storeSetting(const char* name, const std::string& value) {
    TEnvironmentPropertyList& list = graph_->MessageServerProperties;
    const std::string key = std::string(name) + kServer;
    if (list.Find(TEnvironmentPropertyList::KeyOf(key)) < 0) {
        // A row the database lacks is made, so that the setting is stored rather than dropped.
        auto p = std::make_unique<TEnvironmentProperty>();
        // Name and unique part are set to the same two strings that make up key, which SetValue is
        // given below.
        p->PropertyName = name;
        p->PropertyUnique = kServer;
        p->PropertyType = "XMLMS";
        list.Add(std::move(p));
    }
    list.SetValue(key, value);
}

void TPagingMsg::showConfiguration() {
    Settings = TPagingSettingsFields();
    Settings.MaxDismiss = setting("MAX_DISMISS");
    Settings.NotificationFile = setting("NOTIFY_MEDIA");
    const int64_t volume = toNumber(setting("NOTIFY_VOLUME"), 0);
    // The stored volume is a percentage and the slider moves in steps of four: 60 gives position
    // 15, 62 also gives 15, and 150 is held at 25.
    Settings.VolumePosition = static_cast<int>(std::min<int64_t>(std::abs(volume) / 4, 25));
    Settings.OverrideVolume = Settings.VolumePosition != 0;
    Settings.ReminderFile = setting("REMINDER_MEDIA");
    const std::string interval = setting("REMINDER_INTERVAL");
    // The interval is stored in milliseconds: "90000" gives 90 seconds, shown as 0 h 1 min 30 s.
    Settings.ReminderInterval = TDuration::FromSeconds(toNumber(interval, 0) / 1000);
    // Kept so that UpdateSettings can tell whether the user changed the interval.
    shownInterval_ = Settings.ReminderInterval;
    Settings.Reminder = !trimmed(Settings.ReminderFile).empty() || trimmed(interval) != "0";
    focus("txtMaxDismiss");
}

void TPagingMsg::showGeneral() {
    // Both time-outs are stored in seconds, unlike the reminder interval.
    Timeouts.PageTimeout = TDuration::FromSeconds(toNumber(setting("PAGE_TIMEOUT"), 0));
    Timeouts.CallPageTimeout = TDuration::FromSeconds(toNumber(setting("PAGE_CALL_TIMEOUT"), 0));
    shownPageTimeout_ = Timeouts.PageTimeout;
    shownCallTimeout_ = Timeouts.CallPageTimeout;
    focus("txtPageTimeOutMinutes");
}

// Gives an empty path when the key cannot be opened or the value is absent; copyMedia tests for
// that.
std::filesystem::path TPagingMsg::ServerMediaFolder() const {
    platform::Registry& r = *context_.Registry;
    std::string folder;
    if (r.openKey(std::string(kRegistryBase) + "\\Configuration\\Defaults", false)) {
        folder = r.readString(kMediaFolderValue).value_or("");
        r.closeKey();
    }
    return trimmed(folder);
}

bool TPagingMsg::CheckWaveFormat(const std::filesystem::path& file) {
    platform::WaveFile wave;
    const platform::WaveFormat none{0, 0, 0, 0, 0, 0};
    // An unreadable file takes the all-zero format, fails the first test and is reported as not
    // PCM. Only the first mismatch is told.
    const platform::WaveFormat f = platform::readWaveFile(file, wave, false) ? wave.format : none;
    if (f.formatTag != platform::kWaveFormatPcm)
        inform("Selected Media is not of PCM format.");
    else if (f.channels != 1)
        inform("Selected Media is not in MONO format.");
    else if (f.samplesPerSec != 8000)
        inform("Selected Media is not of 8 kHz.");
    else if (f.bitsPerSample != 16)
        inform("Selected Media is not of 16 bit.");
    else
        return true;
    return false;
}

// The field takes the bare file name, while the full path is kept for copyMedia to use at the next
// Update. Empty text, as from a cancelled dialog, returns false and changes nothing.
bool TPagingMsg::ChooseNotificationFile(const std::string& path) {
    const std::filesystem::path file(trimmed(path));
    if (file.empty() || platform::upperCase(file.extension().string()) != ".WAV" || !CheckWaveFormat(file))
        return false;
    Settings.NotificationFile = file.filename().string();
    chosenNotification_ = file;
    Edited(PagingMark::Settings);
    return true;
}

bool TPagingMsg::ChooseReminderFile(const std::string& path) {
    const std::filesystem::path file(trimmed(path));
    if (file.empty() || platform::upperCase(file.extension().string()) != ".WAV")
        return false;
    Settings.ReminderFile = file.filename().string();
    chosenReminder_ = file;
    Edited(PagingMark::Settings);
    return true;
}

bool TPagingMsg::copyMedia(const std::filesystem::path& chosen) {
    // No file was chosen, so the stored name stands and there is nothing to copy.
    if (chosen.empty())
        return true;
    const std::filesystem::path folder = ServerMediaFolder();
    const std::filesystem::path target = folder / chosen.filename();
    std::error_code ec;
    // A file picked from the media folder itself must not be copied onto itself. The error code
    // form returns false, instead of throwing, when the target does not exist yet.
    if (!folder.empty() && std::filesystem::equivalent(chosen, target, ec))
        return true;
    if (!folder.empty() && platform::copyFileForWriting(chosen, target, true, 0644))
        return true;
    if (folder.empty())
        inform(kPagingMediaFolderMissing);
    // "Yes" counts as success: the setting is stored and the user copies the file by hand. "No"
    // stops the update.
    return askYes("Unable to Copy the media file \r" + chosen.string() + " to " + folder.string() + "." +
                  "\r" + "Do you want to copy the file manually?");
}

bool TPagingMsg::validateSettings() {
    if (trimmed(Settings.NotificationFile).empty())
        return refuseField("Notification Media file cannot be empty.", "txtNotificationFile");
    if (Settings.Reminder) {
        if (trimmed(Settings.ReminderFile).empty())
            return refuseField("Reminder Media file cannot be empty.", "txtReminderNotificationFile");
        if (Settings.ReminderInterval.TotalSeconds() == 0)
            return refuseField("Reminder Interval cannot be zero.", "ReminderIntervalSecs");
    }
    // Copying comes last, so no file is touched until the fields have passed.
    return copyMedia(chosenNotification_) && copyMedia(chosenReminder_);
}

bool TPagingMsg::UpdateSettings() {
    if (!validateSettings())
        return false;
    storeSetting("MAX_DISMISS", trimmed(Settings.MaxDismiss));
    storeSetting("NOTIFY_MEDIA", trimmed(Settings.NotificationFile));
    // Position 15 is stored as "60"; "0" means that the phone's volume is not overridden.
    storeSetting("NOTIFY_VOLUME", std::to_string(Settings.OverrideVolume ? Settings.VolumePosition * 4 : 0));
    const std::string reminderFile = Settings.Reminder ? trimmed(Settings.ReminderFile) : std::string();
    storeSetting("REMINDER_MEDIA", reminderFile);
    // A reminder that is off is stored as an empty file name and a zero interval. One that is on
    // is converted back, so 1 min 30 s is written as "90000".
    const TDuration interval = Settings.Reminder ? Settings.ReminderInterval : TDuration();
    // A value the user did not change is written back as it was stored, whatever it was.
    if (!(interval == shownInterval_) || trimmed(setting("REMINDER_INTERVAL")).empty())
        storeSetting("REMINDER_INTERVAL", std::to_string(interval.TotalSeconds() * 1000));
    shownInterval_ = interval;
    focus("txtMaxDismiss");
    setMark(PagingMark::Settings, false);
    changed_ = true;
    return true;
}

bool TPagingMsg::UpdateTimeouts() {
    // Writes only a changed or absent value. A stored 500000 is shown as 99:59:59 and stays 500000
    // if left alone, while a stored 0 is raised to one second, differs from what was shown and is
    // written as "1".
    const auto store = [this](const char* name, const TDuration& shown, TDuration value) {
        // The arrows' smallest time-out is one second.
        if (value.TotalSeconds() == 0)
            value.Seconds = 1;
        if (!(value == shown) || trimmed(setting(name)).empty())
            storeSetting(name, std::to_string(value.TotalSeconds()));
        return value;
    };
    // The returned value goes to both the field and the shown copy, so a zero raised to one second
    // is what the form displays next.
    shownPageTimeout_ = Timeouts.PageTimeout = store("PAGE_TIMEOUT", shownPageTimeout_, Timeouts.PageTimeout);
    shownCallTimeout_ = Timeouts.CallPageTimeout =
        store("PAGE_CALL_TIMEOUT", shownCallTimeout_, Timeouts.CallPageTimeout);
    setMark(PagingMark::Timeouts, false);
    changed_ = true;
    return true;
}

// ---- the paging-contact list ----

void TPagingMsg::buildPagingContacts() {
    pagingContacts_.Clear();
    for (int i = 0; i < graph_->InternalContacts.Count(); ++i) {
        const TContactDetails& contact = *graph_->InternalContacts.Items(i);
        // Console contacts only: web-directory and other categories are never paged.
        if (!trimmed(contact.Category).empty())
            continue;
        // A negative index means that the contact has no internal number, so it is left out.
        const int n = contact.Phones.ReturnPhoneIndexFromType("INTNL");
        if (n < 0)
            continue;
        const TPhoneDetails& number = *contact.Phones.Items(n);
        pagingContacts_.Add(number.DeviceNumber, number.NumberRef,
                            std::make_unique<TPagingContact>(PagingContactOf(contact, number, *graph_)));
    }
}

} // namespace admin
