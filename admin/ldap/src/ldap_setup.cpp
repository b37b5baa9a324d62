/*
 * Edits directory sources in a graph held in memory, which FormInitialise loads and OK writes
 * back. The current source is copied into plain field structs and, for mappings, filters and
 * groups, into working lists; a tab's Update method validates these and copies them into the
 * graph. The marks record edits not yet taken over and make ConfirmAbandon ask before they are
 * lost, while pendingSave_ decides whether OK writes. FormInitialise must succeed before the
 * editing methods run, because they use the graph, master and client it creates; OK and Cancel
 * free these again.
 */
#include "admin/ldap/ldap_setup.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/editors/editor_boxes.h"
#include "admin/editors/editor_opening.h"
#include "admin/editors/editor_row_lists.h"
#include "admin/master/sql_master.h"
#include "admin/queues/acd_editor.h"
#include "admin/sql/db_settings.h"
#include "admin/sql/status_texts.h"
#include "platform/text.h"
#include "serverlink/ldap_filter.h"
#include "serverlink/scramble.h"
#include "serverlink/vel_ldap.h"

namespace admin {

namespace {

// Stored in UNIQUE_PROPERTY in place of an attribute name when the native property is chosen.
constexpr const char* kNative = "[NATIVE]";
// These tables run parallel to the entry lists in the header: an entry's index is also its code's
// index. Entry 1, "Microsoft Active Directory", is stored as "AD". Changing the order of one list
// alone would store wrong codes without any error.
constexpr const char* kPlatformCodes[] = {"IP", "AD"};
constexpr const char* kProtocolCodes[] = {"1", "2", "3"};
constexpr const char* kScopeCodes[] = {"0", "1", "2"};
// Index 2 is "D", the Daily entry, which is also the default of TLDAPSourceFields and the fallback
// for an unknown code.
constexpr const char* kScheduleCodes[] = {"N", "H", "D", "W", "M"};
constexpr const char* kOperatorCodes[] = {"=", "~=", "<=", ">="};
constexpr const char* kContactCodes[] = {"I", "E"};

using editor_detail::askYes;
using editor_detail::inform;
using editor_detail::trimmed;
using row_lists::ObjectAt;

// The entry of a stored code; `fallback` for one the list does not know.
template <size_t N> int indexOf(const char* const (&codes)[N], const std::string& code, int fallback) {
    // The comparison is exact, so callers trim a stored code first where it may carry padding.
    for (size_t i = 0; i < N; ++i)
        if (code == codes[i])
            return static_cast<int>(i);
    return fallback;
}
template <size_t N> std::string codeAt(const char* const (&codes)[N], int index) {
    // Any index outside the table gives an empty code, including the -1 that stands for no entry.
    return index >= 0 && static_cast<size_t>(index) < N ? codes[index] : "";
}

const char* yesNo(bool on) {
    // The form used for source properties. The Active and BLFInd columns hold "Y" or "N" and are
    // written without this helper.
    return on ? "YES" : "NO";
}

// Reads the leading number of a text: " 389 " gives 389. Empty text, text that does not start with
// a number, and a number too large for int make stoi throw, and the fallback is returned.
int toInt(const std::string& text, int fallback) {
    try {
        return std::stoi(trimmed(text));
    } catch (const std::exception&) {
        return fallback;
    }
}

serverlink::TScheduleStart systemNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The client's kind for a stored platform: 2 iPlanet, 1 Active Directory, 0 anything else.
int clientKind(const std::string& platform) {
    return platform == "IP" ? serverlink::VELLDAP_IP : platform == "AD" ? serverlink::VELLDAP_AD : 0;
}

bool plainBind(const std::string& host) {
    return trimmed(host).rfind("ldaps://", 0) != 0;
}

} // namespace

// The list is built on the first call and kept until the program ends, so callers may hold the
// reference.
const std::vector<std::pair<std::string, std::string>>& TLDAPSync::DestinationFields() {
    static const std::vector<std::pair<std::string, std::string>> fields = [] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const char* f : {"FIRST_NAME",
                              "LAST_NAME",
                              "FULL_NAME",
                              "COMPANY_NAME",
                              "TITLE",
                              "JOB_TITLE",
                              "FULL_JOB_TITLE",
                              "INITIALS",
                              "USER_FIELD_1",
                              "USER_FIELD_2",
                              "USER_FIELD_3",
                              "COMPANY_SECTION",
                              "ROOM_NAME",
                              "LOCATION",
                              "COST_CENTER",
                              "DEPARTMENT",
                              "HOME_ADDRESS_LINE_1",
                              "HOME_ADDRESS_LINE_2",
                              "HOME_ADDRESS_LINE_3",
                              "HOME_ADDRESS_LINE_4",
                              "HOME_POSTCODE",
                              "PICKUP_EXTENSION",
                              "EMAIL",
                              "MIDDLE_NAME",
                              "ALTERNATE_FIRST_NAME",
                              "ALTERNATE_LAST_NAME",
                              "SHORT_NAME",
                              "PIN",
                              "USER_PROFILE",
                              "KEYWORD"})
            out.emplace_back(f, "Contact_Items");
        for (const char* f : {"INTNL", "MOBLE", "HOME", "BUSN1", "BUSN2", "FAX", "PAGER"})
            out.emplace_back(f, "Contact_Numbers");
        for (const char* f : {"NOTES", "ABSENT_MESSAGE"})
            out.emplace_back(f, "Contact_Info");
        // Sorting by field name mixes the three tables. The first entry becomes ABSENT_MESSAGE of
        // Contact_Info, and showMappings uses that one as its default destination.
        std::sort(out.begin(), out.end());
        return out;
    }();
    return fields;
}

namespace {
std::string ruleName(const TLDAPRuleHeader* rule) {
    return rule->RuleName;
}
// A rule's row: its name and the count of its filters or groups.
std::vector<std::string> ruleCells(const TLDAPRuleHeader& rule, int count) {
    return {trimmed(rule.RuleName), std::to_string(count)};
}

// Finds the table for a destination field, so "FAX" gives "Contact_Numbers". A field that is not
// in the list gives an empty table name.
std::string destinationTable(const std::string& field) {
    for (const auto& [name, table] : TLDAPSync::DestinationFields())
        if (name == trimmed(field))
            return table;
    return "";
}
} // namespace

// Opens nothing: the databases and the directory client are created in FormInitialise. Now starts
// with the system clock and can be replaced before the opening.
TLDAPSync::TLDAPSync(TAdminContext& context) : Now(systemNow), context_(context) {}
// Defined here, where the types held by the unique_ptr members are complete; the header only
// declares some of them.
TLDAPSync::~TLDAPSync() = default;

// Frees everything the opening created, in reverse order, and returns false so that a failing path
// can end with "return refuse()". OK and Cancel also use it for a normal close. Pointers taken
// from Graph() end with it.
bool TLDAPSync::refuse() {
    ldap_.reset();
    graph_.reset();
    master_.reset();
    registry_.reset();
    loading_ = false;
    return false;
}

// Without a view this does nothing, so the controller can run on its own.
void TLDAPSync::focus(const std::string& control) {
    if (view_)
        view_->FocusControl(control);
}

// The focus moves after the box, to the control that needs correcting. The return value lets a
// check refuse in one statement.
bool TLDAPSync::refuseField(const std::string& text, const std::string& control) {
    inform(text);
    focus(control);
    return false;
}

// Opens the databases, loads the sources, lists them and shows the first one. An exception on the
// way is turned into false, with everything freed, so the caller has one kind of failure to
// handle.
bool TLDAPSync::FormInitialise() {
    assertMainThread();
    HourglassCursor hourglass;
    // While this is set, Edited ignores changes, so filling the controls does not count as an edit
    // by the user.
    loading_ = true;
    try {
        TEditorOpening opening;
        opening.Title = "LDAP Synchronization";
        opening.NameDescription = false;
        opening.ConnectionTexts = true;
        // The loading step is handed to the shared opening as a callback, because the master and
        // graph it needs do not exist until that opening has made them.
        opening.Load = [](TQDXSQLMaster& master, TQDXStaticDetails& graph, int32_t& status) {
            master.LoadLDAPSources(graph, status);
        };
        if (!OpenEditorDatabases(*context_.Registry, opening, caption_, registry_, master_, graph_))
            return refuse();

        clearMarks();
        pendingSave_ = false;
        setDefaults();
        fillSourceRows();
        // The client must exist before a tab that reads the directory is shown, as connectStored
        // uses it without a check.
        ldap_ = std::make_unique<serverlink::TVelLDAP>();
        tab_ = LDAPTab::SourceDetails;
        showTab();
        loading_ = false;
        return true;
    } catch (const std::exception&) {
        return refuse();
    }
}

// ---- marks, tabs, OK and Cancel ----

void TLDAPSync::Edited(LDAPMark mark) {
    // Changes reported while the controller loads its fields are its own and leave no mark.
    if (loading_)
        return;
    setMark(mark, true);
    // A pending row edit also makes the whole mapping unsaved; in the same way a filter edit marks
    // its rule. The narrower mark can then be cleared when the row is taken over, while the wider
    // one stays until the tab's Update.
    if (mark == LDAPMark::MappingRow)
        setMark(LDAPMark::Mapping, true);
    if (mark == LDAPMark::Filter)
        setMark(LDAPMark::Rule, true);
    // These four marks leave pendingSave_ as it is. An edit in the filter controls, for example,
    // sets Filter and Rule and nothing more.
    if (mark != LDAPMark::NewSource && mark != LDAPMark::NewRule && mark != LDAPMark::MappingRow &&
        mark != LDAPMark::Filter)
        pendingSave_ = true;
}

// Asks only when at least one mark is set. Yes clears the marks but does not restore any field, so
// callers that stay open must reload what they show; No leaves marks and fields as they were.
bool TLDAPSync::ConfirmAbandon() {
    if (std::none_of(marks_.begin(), marks_.end(), [](bool on) { return on; }))
        return true;
    if (!askYes(kLDAPAbandonQuestion))
        return false;
    clearMarks();
    return true;
}

// False means that the set-up stays open, either because the user kept the edits or because the
// save failed. In both cases the graph is still there.
bool TLDAPSync::OK() {
    assertMainThread();
    if (!ConfirmAbandon())
        return false;
    HourglassCursor hourglass;
    // With nothing pending the database is not touched and no restart message appears.
    if (pendingSave_) {
        int32_t status = 0;
        master_->SaveLDAPSources(*graph_, status);
        if (status != 0) {
            // The save is rolled back whole: the set-up stays open with its changes to retry.
            inform(ReturnWriteErrorText(status));
            return false;
        }
        inform(kRestartMessage);
    }
    // Called here for its freeing alone; its false is not a failure.
    refuse();
    return true;
}

void TLDAPSync::Cancel() {
    assertMainThread();
    HourglassCursor hourglass;
    refuse();
}

bool TLDAPSync::ChangeTab(LDAPTab tab) {
    // A click on the present tab asks nothing and reloads nothing, so edits in progress stay.
    if (tab == tab_)
        return true;
    if (!ConfirmAbandon())
        return false;
    clearMarks();
    // Set before showTab, which chooses what to load by this value.
    tab_ = tab;
    showTab();
    return true;
}

// ---- sources ----

std::string TLDAPSync::newRef(int kind) {
    // Draws a new reference from the master. On failure the user is told and an empty text
    // returned, so callers must test for that before they change the graph.
    bool failed = false;
    std::string ref;
    master_->GetUniqueNumber(kind, failed, ref);
    if (failed || trimmed(ref).empty()) {
        inform(kNoReferenceMessage);
        return "";
    }
    return trimmed(ref);
}

std::string TLDAPSync::property(const char* name) const {
    // With no current source this reads as empty, the same as what a caller might see for a blank
    // property.
    return current_ ? current_->Properties.GetProperty(current_->SourceRef, name) : std::string();
}

void TLDAPSync::setProperty(const char* name, const std::string& value) {
    if (current_)
        current_->Properties.SetProperty(current_->SourceRef, name, value);
}

// Puts the edit state of all tabs back to its defaults. The current source and the attribute names
// last read are kept, and clearRule uses those names for its first field.
void TLDAPSync::setDefaults() {
    // This runs inside other loading steps as well as alone, so the earlier flag is restored at
    // the end; setting it to false would end the outer step's protection too soon.
    const bool wasLoading = loading_;
    loading_ = true;
    Fields = TLDAPSourceFields();
    // Both pickers start from one reading of the clock, so the date and the time belong to the
    // same moment.
    Fields.StartDate = Fields.StartTime = Now();
    Mapping = TLDAPMappingFields();
    mappings_.Clear();
    mappingRows_.Clear();
    mappingRow_ = -1;
    ruleRows_.Clear();
    groupRuleRows_.Clear();
    rule_ = groupRule_ = nullptr;
    clearRule();
    available_.clear();
    ruleGroups_.clear();
    loading_ = wasLoading;
}

void TLDAPSync::fillSourceRows() {
    // Each row keeps a pointer to its source, which is how RowOf and ObjectAt find their way
    // between list and graph.
    row_lists::FillSorted(
        sourceRows_, row_lists::ItemsOf(graph_->LDAPSources), [](auto* s) { return s->SourceDescription; },
        [](auto* s) { return std::vector<std::string>{trimmed(s->SourceDescription)}; });
}

bool TLDAPSync::SelectSource(int row) {
    auto* source = ObjectAt<TLDAPScheduler>(sourceRows_, row);
    if (source == nullptr)
        return false;
    // Choosing the source already shown succeeds without a question and leaves its edits alone.
    if (source == current_)
        return true;
    if (!ConfirmAbandon())
        return false;
    clearMarks();
    showSource(source);
    tab_ = LDAPTab::SourceDetails;
    return true;
}

// Copies the source's stored values into Fields, on top of the defaults. This also drops the
// working mappings, filters and group lists, because setDefaults clears them. A null source leaves
// just the defaults.
void TLDAPSync::showSource(TLDAPScheduler* source) {
    current_ = source;
    loading_ = true;
    setDefaults();
    if (source) {
        Fields.Name = trimmed(source->SourceDescription);
        Fields.Active = ReturnYESNOAsBool(source->Active);
        Fields.Platform = indexOf(kPlatformCodes, property("PLATFORM"), 0);
        Fields.HostName = property("HOST_NAME");
        Fields.HostPort = property("HOST_PORT");
        // An unknown or missing code falls back to index 2, LDAP Version 3.0. For the platform
        // above, the fallback is index 0, iPlanet.
        Fields.ProtocolVersion = indexOf(kProtocolCodes, property("PROTOCOL_VERSION"), 2);
        Fields.UserDN = property("USER_DN");
        // Fields holds the password in clear so that it can be edited and tested;
        // UpdateSourceDetails scrambles it again before it goes into the graph.
        Fields.Password = serverlink::UnscrambleText(property("PASSWORD"));
        Fields.BaseDN = property("BASE_DN");
        Fields.ObjectClass = property("OBJECT_CLASS");
        // Only "Read" is offered: any other code shows no entry (and is kept, see UpdateContainer).
        Fields.DataAccess = trimmed(source->DataAccess) == "R" ? 0 : -1;
        Fields.Scope = indexOf(kScopeCodes, property("SEARCH_SCOPE"), 0);
        Fields.MonitorNotifications = ReturnYESNOAsBool(property("MONITOR_NOTIFICATIONS"));
        // Starts from the present time, so whatever the parsing leaves unset keeps a usable value.
        serverlink::TScheduleStart start = Now();
        serverlink::ParseScheduleStart(property("SCHEDULE_START"), start);
        Fields.StartDate = Fields.StartTime = start;
        Fields.ScheduleType = indexOf(kScheduleCodes, property("SCHEDULE_TYPE"), 2);
        // An empty duration keeps the default "1" from the field struct.
        if (!property("SCHEDULE_DURATION").empty())
            Fields.Every = property("SCHEDULE_DURATION");
        Fields.OnStartup = ReturnYESNOAsBool(property("AUTO_SYNCH_STARTUP"));
        Fields.OnReconnect = ReturnYESNOAsBool(property("AUTO_SYNCH_RECONNECT"));
    }
    loading_ = false;
}

// Loads the present tab from the graph. When no source is chosen yet, the first row is taken; when
// there are no sources at all, the fields get their defaults and the focus goes to the name.
void TLDAPSync::showTab() {
    if (auto* first = ObjectAt<TLDAPScheduler>(sourceRows_, 0); !current_ && first != nullptr)
        showSource(first);
    if (!current_) {
        setDefaults();
        focus("txtSourceName");
        return;
    }
    loading_ = true;
    // These three tabs share Fields, so the whole struct is read again. This is what discards
    // edits the user agreed to abandon.
    if (tab_ == LDAPTab::SourceDetails || tab_ == LDAPTab::Container || tab_ == LDAPTab::Schedule)
        showSource(current_);
    else if (tab_ == LDAPTab::FieldsMapping)
        showMappings();
    else if (tab_ == LDAPTab::Rules)
        showRules();
    else if (tab_ == LDAPTab::RulesDirectoryGroup)
        showGroupRules();
    loading_ = false;
}

// Prepares an empty form only. The source is created and added to the graph in
// UpdateSourceDetails, which recognises the case by the NewSource mark.
bool TLDAPSync::NewSource() {
    if (!ConfirmAbandon())
        return false;
    clearMarks();
    tab_ = LDAPTab::SourceDetails;
    current_ = nullptr;
    setDefaults();
    // Set after the marks are cleared, so that leaving the unfinished source brings up the abandon
    // question.
    setMark(LDAPMark::NewSource, true);
    focus("txtSourceName");
    return true;
}

// Takes over the first tab, for a new source as well as an existing one. All checks come before
// the first change, so a refusal leaves the graph as it was and uses up no reference.
bool TLDAPSync::UpdateSourceDetails() {
    const std::string name = trimmed(Fields.Name);
    const bool isNew = Mark(LDAPMark::NewSource);
    if (name.empty())
        return refuseField("Source Name cannot be empty.", "txtSourceName");
    if (ContainsForbiddenChars(name))
        return refuseField("Source Contains Invalid Characters", "txtSourceName");
    for (int i = 0; i < graph_->LDAPSources.Count(); ++i) {
        TLDAPScheduler* s = graph_->LDAPSources.Items(i);
        // A source may keep its own name, so the current one is skipped. A new source is compared
        // with every source in the graph.
        if ((isNew || s != current_) && trimmed(s->SourceDescription) == name)
            return refuseField("Source Name cannot be duplicate.", "txtSourceName");
    }
    if (trimmed(Fields.HostName).empty())
        return refuseField("Host Name cannot be empty.", "txtHostName");
    if (ContainsForbiddenChars(trimmed(Fields.HostName)))
        return refuseField("Host Name Contains Invalid Characters", "txtHostName");
    if (trimmed(Fields.HostPort).empty())
        return refuseField("Host Port cannot be empty.", "txtHostPort");
    if (trimmed(Fields.UserDN).empty())
        return refuseField("UserDN cannot be empty.", "txtUserDN");

    // Owns a new source until the graph takes it; a return before that point frees it.
    std::unique_ptr<TLDAPScheduler> made;
    TLDAPScheduler* source = current_;
    if (isNew) {
        // Drawn after the checks, so that a refused form does not use up a number.
        const std::string ref = newRef(kSourceRefKind);
        if (ref.empty())
            return false;
        made = std::make_unique<TLDAPScheduler>();
        made->SourceRef = ref;
        AddDefaultProperties(*made);
        // A new iPlanet source starts with this object class. For the other platform the value
        // from AddDefaultProperties stays.
        if (Fields.Platform == 0)
            made->Properties.SetProperty(ref, "OBJECT_CLASS", "inetOrgPerson");
        source = made.get();
    }
    if (!source)
        return false;
    TLDAPSourcePropertiesList& p = source->Properties;
    const std::string& ref = source->SourceRef;
    // Read before PLATFORM is overwritten below; otherwise a change of platform could not be seen.
    const std::string oldPlatform = p.GetProperty(ref, "PLATFORM");
    const std::string platform = codeAt(kPlatformCodes, Fields.Platform);
    source->SourceDescription = name;
    source->Active = Fields.Active ? "Y" : "N";
    p.SetProperty(ref, "PLATFORM", platform);
    p.SetProperty(ref, "PROTOCOL_VERSION", codeAt(kProtocolCodes, Fields.ProtocolVersion));
    p.SetProperty(ref, "HOST_NAME", Fields.HostName);
    p.SetProperty(ref, "HOST_PORT", Fields.HostPort);
    p.SetProperty(ref, "USER_DN", Fields.UserDN);
    p.SetProperty(ref, "PASSWORD", serverlink::ScrambleText(Fields.Password));
    // The object class is replaced only when the platform really changes: AD to IP gives
    // "inetOrgPerson", IP to AD gives "contact". With an unchanged platform, a class the user set
    // stays.
    if (platform == "IP" && oldPlatform == "AD")
        p.SetProperty(ref, "OBJECT_CLASS", "inetOrgPerson");
    else if (platform == "AD" && oldPlatform == "IP")
        p.SetProperty(ref, "OBJECT_CLASS", "contact");
    if (made) {
        // Both ref and source refer to the object that made owns. Moving the pointer hands over
        // ownership but does not move the object, so they can still be used afterwards.
        graph_->LDAPSources.Add(ref, std::move(made));
        fillSourceRows();
        current_ = source;
    }
    // A rename changes the cell in place. The row keeps its position until the list is filled
    // again, so the selection does not jump.
    const int row = sourceRows_.RowOf(source);
    if (row >= 0)
        sourceRows_.SetCell(row, 0, name);
    setMark(LDAPMark::NewSource, false);
    setMark(LDAPMark::Details, false);
    pendingSave_ = true;
    // A plain bind sends the password in the clear: the port stays as stored, the user is told.
    if (plainBind(Fields.HostName))
        inform(kLDAPPlainBindWarning);
    return true;
}

// Takes over the search base, object class and scope. A new source must be stored through its
// details first, as there is no current source before that.
bool TLDAPSync::UpdateContainer() {
    if (trimmed(Fields.BaseDN).empty())
        return refuseField("LDAP Base DN Cannot be empty.", "txtBaseDN");
    if (trimmed(Fields.ObjectClass).empty())
        return refuseField("LDAP Object class cannot be empty.", "txtObjectClass");
    if (!current_)
        return false;
    setProperty("BASE_DN", Fields.BaseDN);
    setProperty("OBJECT_CLASS", Fields.ObjectClass);
    // A code the list cannot show ("W", "B") is kept: storing the empty entry would stop the
    // sync service reading the source.
    if (Fields.DataAccess >= 0)
        current_->DataAccess = "R";
    setProperty("SEARCH_SCOPE", codeAt(kScopeCodes, Fields.Scope));
    setProperty("MONITOR_NOTIFICATIONS", yesNo(Fields.MonitorNotifications));
    setMark(LDAPMark::Container, false);
    pendingSave_ = true;
    return true;
}

bool TLDAPSync::UpdateSchedule() {
    // The clock is read once, so that the date check and the time check use the same moment.
    const serverlink::TScheduleStart now = Now();
    const auto date = [](const serverlink::TScheduleStart& s) {
        // Packs the date so that numbers compare like dates: 5 March 2024 gives 20240305.
        return s.Year * 10000 + s.Month * 100 + s.Day;
    };
    const auto time = [](const serverlink::TScheduleStart& s) {
        // Seconds since midnight: 14:30:15 gives 50400 + 1800 + 15 = 52215.
        return s.Hour * 3600 + s.Minute * 60 + s.Second;
    };
    if (date(Fields.StartDate) < date(now))
        return refuseField("You cannot schedule for a previous date.", "SchDateTimePicker");
    // The time matters only for a start today. A start at exactly the present second is accepted.
    if (date(Fields.StartDate) == date(now) && time(Fields.StartTime) < time(now))
        return refuseField("You cannot schedule this time with the current date.", "SchTimePicker");
    if (!current_)
        return false;
    // The two pickers are merged: year, month and day come from one, hour, minute and second from
    // the other.
    serverlink::TScheduleStart start = Fields.StartDate;
    start.Hour = Fields.StartTime.Hour;
    start.Minute = Fields.StartTime.Minute;
    start.Second = Fields.StartTime.Second;
    setProperty("SCHEDULE_START", serverlink::FormatScheduleStart(start));
    setProperty("SCHEDULE_TYPE", codeAt(kScheduleCodes, Fields.ScheduleType));
    setProperty("SCHEDULE_DURATION", Fields.Every);
    setProperty("AUTO_SYNCH_STARTUP", yesNo(Fields.OnStartup));
    setProperty("AUTO_SYNCH_RECONNECT", yesNo(Fields.OnReconnect));
    setMark(LDAPMark::Schedule, false);
    pendingSave_ = true;
    return true;
}

// Removes the source from the graph after its own question; the database changes only with OK. The
// marks are dropped without asking, because the edits belonged to the deleted source.
bool TLDAPSync::DeleteSource() {
    if (!current_)
        return false;
    if (!askYes("Are you sure you want to delete this source?"))
        return false;
    // Index and row are looked up while the pointer is still valid. The row goes before the object
    // is freed, so the list is not left pointing at it.
    const int i = graph_->LDAPSources.IndexOfObject(current_);
    const int row = sourceRows_.RowOf(current_);
    current_ = nullptr;
    if (row >= 0)
        sourceRows_.Remove(row);
    graph_->LDAPSources.Free(i);
    pendingSave_ = true;
    clearMarks();
    if (auto* first = ObjectAt<TLDAPScheduler>(sourceRows_, 0))
        showSource(first);
    else
        setDefaults();
    return true;
}

// Connects with the values stored in the graph and not with what is typed in Fields. After a
// result of 0 the session is open and the caller has to call Logout.
int TLDAPSync::connectStored(const TLDAPScheduler& source) {
    const auto get = [&](const char* name) { return source.Properties.GetProperty(source.SourceRef, name); };
    int rc = ldap_->Init(get("HOST_NAME"), toInt(get("HOST_PORT"), 0), clientKind(get("PLATFORM")));
    // No login is tried after a failed Init, so the first error is the one reported.
    if (rc == 0)
        rc = ldap_->Login(get("USER_DN"), serverlink::UnscrambleText(get("PASSWORD")),
                          toInt(get("PROTOCOL_VERSION"), 3));
    return rc;
}

// Tests the values as typed, before any Update, so a login can be tried without changing the
// source.
int TLDAPSync::TestLogin() {
    HourglassCursor hourglass;
    ldap_->Init(Fields.HostName, toInt(Fields.HostPort, 0),
                clientKind(codeAt(kPlatformCodes, Fields.Platform)));
    // Fields holds a list index, and the client wants the version number: index 2 becomes version
    // 3.
    const int rc = ldap_->Login(Fields.UserDN, Fields.Password, Fields.ProtocolVersion + 1);
    inform(ldap_->GetError2String(rc));
    if (rc == 0)
        ldap_->Logout();
    return rc;
}

// Mixes two origins on purpose of the test: the login is the stored one, the base DN the typed
// one. Without a current source it returns -1 and shows no box.
int TLDAPSync::TestContainer() {
    if (!current_)
        return -1;
    HourglassCursor hourglass;
    int rc = connectStored(*current_);
    if (rc == 0)
        rc = ldap_->CheckBaseDN(Fields.BaseDN);
    inform(ldap_->GetError2String(rc));
    if (rc == 0)
        ldap_->Logout();
    return rc;
}

// ---- Fields Mapping ----

void TLDAPSync::readAttributes() {
    // Asks the directory for the attributes of the source's object class. After a failure the
    // names read earlier stay in place, so the lists are not emptied. The caller must make sure
    // that there is a current source.
    HourglassCursor hourglass;
    std::vector<std::string> names;
    int rc = connectStored(*current_);
    if (rc == 0)
        rc = ldap_->FindSchema(property("OBJECT_CLASS"), names, serverlink::SCHEMA_BOTH);
    if (rc != 0) {
        inform(ldap_->GetError2String(rc));
        return;
    }
    ldap_->Logout();
    // An empty answer also keeps the earlier names.
    if (!names.empty()) {
        std::sort(names.begin(), names.end());
        attributes_ = std::move(names);
    }
}

// Loads the mapping tab. The attributes come first, because the choice of the unique property and
// the selection of a row both look at them.
void TLDAPSync::showMappings() {
    readAttributes();
    const std::string unique = property("UNIQUE_PROPERTY");
    Mapping = TLDAPMappingFields();
    // A stored name the directory did not offer is replaced by the first attribute. That includes
    // "[NATIVE]", for which the flag below carries the choice.
    if (!attributes_.empty())
        Mapping.UniqueProperty =
            std::find(attributes_.begin(), attributes_.end(), unique) != attributes_.end() ? unique
                                                                                           : attributes_[0];
    Mapping.NativeProperty = unique == kNative;
    // The tab works on copies of the mappings, so abandoning the edits leaves the source's own
    // list as it was.
    mappings_.Clear();
    mappingRows_.Clear();
    for (int i = 0; i < current_->Mappings.Count(); ++i) {
        const TLDAPSourceMapping& m = *current_->Mappings.Items(i);
        auto copy = std::make_unique<TLDAPSourceMapping>(m);
        mappings_.Add(current_->Mappings.Key(i), std::move(copy));
    }
    for (int i = 0; i < mappings_.Count(); ++i) {
        TLDAPSourceMapping* m = mappings_.Items(i);
        // The rows point at the copies in mappings_ and not at the graph.
        mappingRows_.Add({m->SourceProperty, m->DestinationTable, m->DestinationProperty, m->DefaultValue,
                          m->DirectionType},
                         m);
    }
    SelectMappingRow(mappingRows_.Count() > 0 ? 0 : -1);
    // Reached with an empty field when there is no row to take it from; the first sorted
    // destination is then shown.
    if (Mapping.DestinationField.empty())
        Mapping.DestinationField = DestinationFields().front().first;
}

void TLDAPSync::SelectMappingRow(int row) {
    const auto* chosen = ObjectAt<TLDAPSourceMapping>(mappingRows_, row);
    // An invalid row means no selection, and the edit controls keep their text.
    mappingRow_ = chosen != nullptr ? row : -1;
    if (chosen == nullptr)
        return;
    const TLDAPSourceMapping& m = *chosen;
    Mapping.SourceField = m.SourceProperty;
    if (Mapping.SourceField.empty() && !attributes_.empty())
        Mapping.SourceField = attributes_[0];
    Mapping.DestinationField = m.DestinationProperty;
    Mapping.DefaultValue = m.DefaultValue;
}

// Checks the edit row against the rows of the working copy. With update set, the selected row is
// left out, or it would be refused as a duplicate of itself.
bool TLDAPSync::validateMapping(bool update) {
    const std::string table = destinationTable(Mapping.DestinationField);
    for (int row = 0; row < mappingRows_.Count(); ++row) {
        if (update && row == mappingRow_)
            continue;
        const TLDAPSourceMapping& m = *static_cast<TLDAPSourceMapping*>(mappingRows_.Object(row));
        if (m.SourceProperty == Mapping.SourceField && m.DestinationTable == table &&
            m.DestinationProperty == Mapping.DestinationField && m.DefaultValue == Mapping.DefaultValue) {
            inform("Mapping already exists.");
            return false;
        }
        // One destination can have only one mapping, so a second one to EMAIL is refused. The two
        // alternate name fields are exempt and may be filled from several source fields, as long
        // as the mappings are not identical.
        if (m.DestinationProperty == Mapping.DestinationField &&
            Mapping.DestinationField != "ALTERNATE_FIRST_NAME" &&
            Mapping.DestinationField != "ALTERNATE_LAST_NAME") {
            inform("Destination Fields cannot be duplicate.");
            return false;
        }
    }
    return true;
}

bool TLDAPSync::AddMapping() {
    if (!current_ || !validateMapping(false))
        return false;
    // "TMP" and a counter: two mappings added within one tick keep two keys.
    std::string ref;
    do
        ref = "TMP" + std::to_string(++tmpCounter_);
    while (mappings_.ByKey(ref) != nullptr);
    auto m = std::make_unique<TLDAPSourceMapping>();
    // The TMP reference marks a mapping that has no number yet; UpdateMappings exchanges it for
    // one from the master.
    m->MappingRef = ref;
    m->SourceProperty = Mapping.SourceField;
    m->DestinationTable = destinationTable(Mapping.DestinationField);
    m->DestinationProperty = Mapping.DestinationField;
    // The default value is cut to 50 characters without a message.
    m->DefaultValue = Mapping.DefaultValue.substr(0, 50);
    m->DirectionType = "R";
    TLDAPSourceMapping* added = mappings_.Add(ref, std::move(m));
    mappingRow_ = mappingRows_.Add({added->SourceProperty, added->DestinationTable,
                                    added->DestinationProperty, added->DefaultValue, "R"},
                                   added);
    // Only the working copy has changed so far, so the tab's mark is set and pendingSave_ waits
    // for UpdateMappings.
    setMark(LDAPMark::Mapping, true);
    setMark(LDAPMark::MappingRow, false);
    return true;
}

// Writes the edit controls into the selected copy and its row. The graph stays as it was until
// UpdateMappings.
bool TLDAPSync::UpdateMappingRow() {
    if (mappingRow_ < 0 || !validateMapping(true))
        return false;
    auto* m = static_cast<TLDAPSourceMapping*>(mappingRows_.Object(mappingRow_));
    m->SourceProperty = Mapping.SourceField;
    m->DestinationTable = destinationTable(Mapping.DestinationField);
    m->DestinationProperty = Mapping.DestinationField;
    m->DefaultValue = Mapping.DefaultValue.substr(0, 50);
    m->DirectionType = "R";
    row_lists::SetCells(
        mappingRows_, mappingRow_,
        {m->SourceProperty, m->DestinationTable, m->DestinationProperty, m->DefaultValue, "R"});
    setMark(LDAPMark::Mapping, true);
    setMark(LDAPMark::MappingRow, false);
    return true;
}

bool TLDAPSync::DeleteMappingRow() {
    if (mappingRow_ < 0)
        return false;
    auto* m = static_cast<TLDAPSourceMapping*>(mappingRows_.Object(mappingRow_));
    const int i = mappings_.IndexOfObject(m);
    // The row goes first, as it points at the mapping that the next line frees.
    mappingRows_.Remove(mappingRow_);
    mappings_.Free(i);
    SelectMappingRow(row_lists::RowAfterRemoval(mappingRow_, mappingRows_.Count()));
    setMark(LDAPMark::Mapping, true);
    return true;
}

// Replaces the source's mappings with the working copy. The new list is built completely before
// the old one is cleared, so a failure to draw a reference leaves the source's mappings whole.
bool TLDAPSync::UpdateMappings() {
    if (!current_)
        return false;
    std::vector<std::pair<std::string, std::unique_ptr<TLDAPSourceMapping>>> rebuilt;
    for (int i = 0; i < mappings_.Count(); ++i) {
        auto m = std::make_unique<TLDAPSourceMapping>(*mappings_.Items(i));
        m->SourceRef = current_->SourceRef;
        // Mappings that came from the graph keep their reference, and only those added on this tab
        // need a new one.
        if (m->MappingRef.rfind("TMP", 0) == 0) {
            m->MappingRef = newRef(kMappingRefKind);
            if (m->MappingRef.empty())
                return false; // nothing changed yet
        }
        m->DirectionType = "R";
        // Copied out first, because the next statement moves the mapping away and its reference
        // with it.
        const std::string key = m->MappingRef;
        rebuilt.emplace_back(key, std::move(m));
    }
    // Clearing and refilling is what removes the mappings deleted on the tab.
    current_->Mappings.Clear();
    for (auto& [key, m] : rebuilt)
        current_->Mappings.Add(key, std::move(m));
    setProperty("UNIQUE_PROPERTY", Mapping.NativeProperty ? kNative : Mapping.UniqueProperty);
    setMark(LDAPMark::Mapping, false);
    setMark(LDAPMark::MappingRow, false);
    pendingSave_ = true;
    return true;
}

// ---- Rules ----

std::string TLDAPSync::filterLine(const TLDAPRuleItems& item) const {
    return item.PropertyName + " " + item.RuleOperator + " " + item.PropertyValue;
}

// A line's index is also the filter's index in filters_, so a selected line can go straight to
// SelectFilter.
std::vector<std::string> TLDAPSync::FilterLines() const {
    std::vector<std::string> out;
    for (const auto& f : filters_)
        out.push_back(filterLine(*f));
    return out;
}

// Resets the rule controls and drops the working filters. It leaves rule_ alone; callers decide
// which rule the controls belong to.
void TLDAPSync::clearRule() {
    Rule = TLDAPRuleFields();
    if (!attributes_.empty())
        Rule.Field = attributes_[0];
    filters_.clear();
    filter_ = -1;
}

void TLDAPSync::showRules() {
    // Read first, because clearRule takes its default field from the names and validateFilter
    // accepts no others.
    readAttributes();
    rule_ = nullptr;
    row_lists::FillSorted(ruleRows_, row_lists::ItemsOf(current_->Rules), ruleName,
                          [](auto* r) { return ruleCells(*r, r->RuleItems.Count()); });
    if (auto* first = ObjectAt<TLDAPRuleHeader>(ruleRows_, 0))
        showRule(first);
    else
        clearRule();
}

// Shows a rule with copies of its filters, so edits do not touch the rule until UpdateRule.
void TLDAPSync::showRule(TLDAPRuleHeader* rule) {
    rule_ = rule;
    clearRule();
    Rule.Name = trimmed(rule->RuleName);
    Rule.BLF = trimmed(rule->BLFInd) == "Y";
    Rule.ContactType = indexOf(kContactCodes, trimmed(rule->ContactType), 0);
    // In sequence order, whatever order the keys give.
    for (int i = 0; i < rule->RuleItems.Count(); ++i)
        filters_.push_back(std::make_unique<TLDAPRuleItems>(*rule->RuleItems.Items(i)));
    // The stable sort keeps filters that share a sequence number in the order in which the list
    // gave them.
    std::stable_sort(filters_.begin(), filters_.end(),
                     [](const auto& a, const auto& b) { return a->RuleSeq < b->RuleSeq; });
    SelectFilter(filters_.empty() ? -1 : 0);
    setMark(LDAPMark::Rule, false);
    setMark(LDAPMark::Filter, false);
}

// Choosing the rule already shown asks nothing. For another rule the abandon question comes first,
// since its filters replace the working ones.
bool TLDAPSync::SelectRule(int row) {
    auto* rule = ObjectAt<TLDAPRuleHeader>(ruleRows_, row);
    if (rule == nullptr)
        return false;
    if (rule == rule_)
        return true;
    if (!ConfirmAbandon())
        return false;
    loading_ = true;
    showRule(rule);
    loading_ = false;
    return true;
}

void TLDAPSync::SelectFilter(int index) {
    // An index outside the list means no selection; the controls then keep their values.
    filter_ = index >= 0 && index < static_cast<int>(filters_.size()) ? index : -1;
    if (filter_ < 0)
        return;
    const TLDAPRuleItems& f = *filters_[static_cast<size_t>(filter_)];
    Rule.Field = f.PropertyName;
    Rule.Value = f.PropertyValue;
    // An operator code not in the table is shown as "Equal to".
    Rule.Operator = indexOf(kOperatorCodes, f.RuleOperator, 0);
}

// Only empties the controls: the rule is created in UpdateRule, which recognises it by the NewRule
// mark.
bool TLDAPSync::NewRule() {
    if (!current_)
        return false;
    setMark(LDAPMark::NewRule, true);
    rule_ = nullptr;
    clearRule();
    focus("txtRuleName");
    return true;
}

// Checks the filter in the controls in three steps, the cheap ones first: no duplicate, a known
// attribute, and then a trial in the directory. As the last step needs a connection, a filter
// cannot be taken over while the directory is out of reach.
bool TLDAPSync::validateFilter(bool update) {
    const std::string op = codeAt(kOperatorCodes, Rule.Operator);
    for (size_t i = 0; i < filters_.size(); ++i) {
        if (update && static_cast<int>(i) == filter_)
            continue;
        const TLDAPRuleItems& f = *filters_[i];
        if (f.RuleOperator == op && f.PropertyName == Rule.Field && f.PropertyValue == Rule.Value) {
            inform("Filter already exists.");
            return false;
        }
    }
    // The attribute must be one the schema offered; the value is escaped, so "(" or "*" in it
    // stand for themselves and cannot change the filter.
    if (std::find(attributes_.begin(), attributes_.end(), Rule.Field) == attributes_.end()) {
        inform("Filter field is not an attribute of the object class.");
        return false;
    }
    HourglassCursor hourglass;
    int rc = connectStored(*current_);
    if (rc == 0)
        rc = ldap_->CheckFilter("(" + Rule.Field + op + serverlink::EscapeLDAPFilterValue(Rule.Value) + ")",
                                property("BASE_DN"), toInt(property("SEARCH_SCOPE"), 0));
    if (rc != 0) {
        inform(ldap_->GetError2String(rc));
        return false;
    }
    ldap_->Logout();
    return true;
}

bool TLDAPSync::AddFilter() {
    if (!current_ || !validateFilter(false))
        return false;
    auto f = std::make_unique<TLDAPRuleItems>();
    f->SourceRef = current_->SourceRef;
    // A new rule has no reference yet, so this stays empty until UpdateRule fills it in.
    f->RuleRef = rule_ ? rule_->RuleRef : "";
    f->PropertyName = Rule.Field;
    // Longer values are cut to 255 characters without a message.
    f->PropertyValue = Rule.Value.substr(0, 255);
    f->RuleOperator = codeAt(kOperatorCodes, Rule.Operator);
    // Numbers run from 1: with two filters present, the next one gets 3.
    f->RuleSeq = static_cast<int32_t>(filters_.size()) + 1;
    filters_.push_back(std::move(f));
    filter_ = static_cast<int>(filters_.size()) - 1;
    setMark(LDAPMark::Filter, true);
    setMark(LDAPMark::Rule, true);
    return true;
}

bool TLDAPSync::UpdateFilter() {
    if (!current_ || filter_ < 0 || !validateFilter(true))
        return false;
    TLDAPRuleItems& f = *filters_[static_cast<size_t>(filter_)];
    f.PropertyName = Rule.Field;
    f.PropertyValue = Rule.Value.substr(0, 255);
    f.RuleOperator = codeAt(kOperatorCodes, Rule.Operator);
    // The controls and the working copy agree again, so the filter's mark goes. The rule's mark
    // stays until UpdateRule puts the copy into the graph.
    setMark(LDAPMark::Filter, false);
    setMark(LDAPMark::Rule, true);
    return true;
}

// A rule must keep at least one filter, so the last one is refused even when it is not selected.
// The numbers of the others may have a gap afterwards, which UpdateRule closes.
bool TLDAPSync::RemoveFilter() {
    if (filters_.size() == 1) {
        inform("There should be atleast one filter in the Rule.");
        return false;
    }
    if (filter_ < 0)
        return false;
    filters_.erase(filters_.begin() + filter_);
    filter_ = row_lists::RowAfterRemoval(filter_, static_cast<int>(filters_.size()));
    Rule.Value.clear();
    setMark(LDAPMark::Filter, true);
    setMark(LDAPMark::Rule, true);
    return true;
}

// Takes over the rule and all its filters. The checks come first, then a reference for a new rule,
// and only then the graph is changed.
bool TLDAPSync::UpdateRule() {
    if (!current_)
        return false;
    const std::string name = trimmed(Rule.Name);
    const bool isNew = Mark(LDAPMark::NewRule);
    if (name.empty())
        return refuseField("Rule Name cannot be empty.", "txtRuleName");
    if (ContainsForbiddenChars(name))
        return refuseField("Rule Name Contains Invalid Characters", "txtRuleName");
    for (int i = 0; i < current_->Rules.Count(); ++i) {
        TLDAPRuleHeader* r = current_->Rules.Items(i);
        if ((isNew || r != rule_) && r->RuleName == name)
            return refuseField("Rule Name cannot be duplicate.", "txtRuleName");
    }
    if (filters_.empty()) {
        inform("Rule cannot have Zero filters.");
        return false;
    }
    TLDAPRuleHeader* rule = rule_;
    if (isNew) {
        const std::string ref = newRef(kRuleRefKind);
        if (ref.empty())
            return false;
        auto made = std::make_unique<TLDAPRuleHeader>();
        made->SourceRef = current_->SourceRef;
        made->RuleRef = ref;
        rule = current_->Rules.Add(ref, std::move(made));
        // The row starts with a count of 0, which is corrected below once the filters are in
        // place.
        ruleRows_.Add({name, "0"}, rule);
    }
    if (!rule)
        return false;
    rule->RuleName = Rule.Name;
    rule->ContactType = codeAt(kContactCodes, Rule.ContactType);
    rule->BLFInd = Rule.BLF ? "Y" : "N";
    // The list is rebuilt from the working copies, which are separate objects and survive this
    // clearing.
    rule->RuleItems.Clear();
    int32_t seq = 0;
    for (const auto& f : filters_) {
        auto item = std::make_unique<TLDAPRuleItems>(*f);
        item->SourceRef = current_->SourceRef;
        item->RuleRef = rule->RuleRef;
        // The filters are numbered afresh in their present order: 1 and 3, left after a removal,
        // become 1 and 2.
        item->RuleSeq = ++seq;
        f->RuleSeq = seq;
        f->RuleRef = rule->RuleRef;
        // The number is part of the key, so the fresh numbering also gives each filter of the rule
        // its own key.
        const std::string key = TLDAPRuleItemsList::KeyOf(item->SourceRef, item->RuleRef, seq);
        rule->RuleItems.Add(key, std::move(item));
    }
    // A new rule becomes the current one, so a second Update changes it and does not add another.
    rule_ = rule;
    const int row = ruleRows_.RowOf(rule);
    if (row >= 0)
        row_lists::SetCells(ruleRows_, row, {name, std::to_string(rule->RuleItems.Count())});
    setMark(LDAPMark::Filter, false);
    setMark(LDAPMark::Rule, false);
    setMark(LDAPMark::NewRule, false);
    pendingSave_ = true;
    return true;
}

bool TLDAPSync::DeleteRule() {
    if (!current_ || !rule_)
        return false;
    if (!askYes("Are you sure you want to delete this rule?"))
        return false;
    // Row and index are found before rule_ is cleared, and the row is removed before the rule it
    // points at is freed.
    const int row = ruleRows_.RowOf(rule_);
    const int i = current_->Rules.IndexOfObject(rule_);
    rule_ = nullptr;
    if (row >= 0)
        ruleRows_.Remove(row);
    current_->Rules.Free(i);
    loading_ = true;
    if (auto* first = ObjectAt<TLDAPRuleHeader>(ruleRows_, 0))
        showRule(first);
    else
        clearRule();
    loading_ = false;
    pendingSave_ = true;
    return true;
}

// ---- Rules Directory Group ----

void TLDAPSync::showGroupRules() {
    // Cleared first, so that SelectGroupRule does not take the first row for the rule already
    // shown and skip the loading.
    groupRule_ = nullptr;
    available_.clear();
    ruleGroups_.clear();
    std::vector<TLDAPRuleHeader*> rules = row_lists::ItemsOf(current_->Rules);
    // This shortens a list of pointers only; the other rules stay in the source.
    std::erase_if(rules, [](auto* r) { return trimmed(r->ContactType) != "I"; });
    row_lists::FillSorted(groupRuleRows_, std::move(rules), ruleName,
                          [](auto* r) { return ruleCells(*r, r->RuleGroups.Count()); });
    if (groupRuleRows_.Count() > 0)
        SelectGroupRule(0);
}

// Shows which directory groups a rule has. The two lists hold pointers to groups that the graph
// owns, and moving a group between them changes no rule until UpdateRuleGroups.
bool TLDAPSync::SelectGroupRule(int row) {
    auto* rule = ObjectAt<TLDAPRuleHeader>(groupRuleRows_, row);
    if (rule == nullptr)
        return false;
    if (rule == groupRule_)
        return true;
    if (!ConfirmAbandon())
        return false;
    groupRule_ = rule;
    available_.clear();
    ruleGroups_.clear();
    for (int i = 0; i < graph_->DirectoryGroups.Count(); ++i) {
        // Each group lands in exactly one list, depending on whether the rule has a link to its
        // reference.
        TDirectoryGroup* g = graph_->DirectoryGroups.Items(i);
        (rule->RuleGroups.IndexOfRuleGroup(g->GroupRef) >= 0 ? ruleGroups_ : available_).push_back(g);
    }
    const auto byName = [](auto* a, auto* b) { return a->GroupName < b->GroupName; };
    std::stable_sort(available_.begin(), available_.end(), byName);
    std::stable_sort(ruleGroups_.begin(), ruleGroups_.end(), byName);
    return true;
}

// A group that is not in the list it should leave is not moved. A moved group is put at the end;
// the order by name returns when the rule is loaded again.
void TLDAPSync::MoveGroup(TDirectoryGroup* group, bool toRule) {
    std::vector<TDirectoryGroup*>& from = toRule ? available_ : ruleGroups_;
    std::vector<TDirectoryGroup*>& to = toRule ? ruleGroups_ : available_;
    auto it = std::find(from.begin(), from.end(), group);
    if (it != from.end()) {
        from.erase(it);
        to.push_back(group);
    }
    Edited(LDAPMark::Groups);
}

void TLDAPSync::MoveAllGroups(bool toRule) {
    std::vector<TDirectoryGroup*>& from = toRule ? available_ : ruleGroups_;
    // The first element is always found and removed by MoveGroup, so the loop ends when the list
    // is empty.
    while (!from.empty())
        MoveGroup(from.front(), toRule);
    Edited(LDAPMark::Groups);
}

bool TLDAPSync::UpdateRuleGroups() {
    // The rule may have been removed from the source since it was selected, so its pointer is
    // looked up in the list before it is used.
    if (!current_ || !groupRule_ || current_->Rules.IndexOfObject(groupRule_) < 0)
        return false;
    TLDAPRuleHeader& rule = *groupRule_;
    // All links are rebuilt from the list on the rule's side, so a group moved away loses its link
    // here.
    rule.RuleGroups.Clear();
    for (TDirectoryGroup* g : ruleGroups_) {
        auto link = std::make_unique<TLDAPRuleGroups>();
        link->SourceRef = current_->SourceRef;
        link->RuleRef = rule.RuleRef;
        link->DirectoryGroupRef = g->GroupRef;
        // The key joins source, rule and group, so the same group can be linked to several rules.
        const std::string key =
            TLDAPRuleGroupsList::KeyOf(link->SourceRef, link->RuleRef, link->DirectoryGroupRef);
        rule.RuleGroups.Add(key, std::move(link));
    }
    const int row = groupRuleRows_.RowOf(&rule);
    if (row >= 0)
        groupRuleRows_.SetCell(row, 1, std::to_string(rule.RuleGroups.Count()));
    setMark(LDAPMark::Groups, false);
    pendingSave_ = true;
    return true;
}

} // namespace admin
