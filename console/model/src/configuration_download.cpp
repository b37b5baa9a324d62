#include "console/model/configuration_download.h"

#include <array>
#include <utility>

#include "console/agent/qdx_agent.h"
#include "console/model/call_lists.h"
#include "console/model/console_context.h"
#include "console/model/console_log.h"
#include "console/model/message_boxes.h"
#include "console/model/monitored_devices.h"
#include "console/model/server_events.h"
#include "console/model/settings.h"
#include "console/model/window_services.h"
#include "console/names/code_names.h"
#include "console/names/server_event_names.h"
#include "platform/text.h"
#include "serverlink/records/qdx_config_records.h"
#include "serverlink/records/qdx_directory_records.h"
#include "serverlink/records/qdx_requests.h"

namespace console {

using namespace serverlink;
namespace k = serverlink::qdxkind;
namespace ctr = serverlink::qdxctr;
using T = TDownloadTable;
using E = TRuntimeEventType;
using Slots = TInvokeIDSlots;

namespace {

struct TTableInfo {
    int32_t type;
    const char* name;
    int32_t Slots::*slot;
    int32_t Slots::*reReadSlot; // single-contact re-reads, or none
    TInvokeIDList Slots::*reReadList;
    E kind;
    const char* error;
    const char* firstError; // the first page's, when it differs
};

// In the order of TDownloadTable.
const std::array<TTableInfo, kDownloadTables> kTables = {{
    {ctr::QDXCTR_QUEUE, "QDXCTR_QUEUE", &Slots::Queues, nullptr, nullptr, E::retQOverflowDetails,
     "Error retrieving queue details.", nullptr},
    {ctr::QDXCTR_FILTERITEM, "QDXCTR_FILTERITEM", &Slots::FilterItems, nullptr, nullptr,
     E::retQFilterItemDetails, "Error retrieving queue filter items.", nullptr},
    {ctr::QDXCTR_HUNTDEVICE, "QDXCTR_HUNTDEVICE", &Slots::HuntDevices, nullptr, nullptr, E::retParkDevices,
     "Error retrieving hunt devices.", nullptr},
    {ctr::QDXCTR_CONTACTDETAILS, "QDXCTR_CONTACTDETAILS", &Slots::ContactDetails,
     &Slots::ContactDetailsReRead, nullptr, E::retContactDetails,
     "Error retrieving Internal/External directory Details.", nullptr},
    {ctr::QDXCTR_CONTACTINFO, "QDXCTR_CONTACTINFO", &Slots::ContactInfo, &Slots::ContactInfoReRead, nullptr,
     E::retContactInfo, "Error retrieving Internal directory Info.", nullptr},
    {ctr::QDXCTR_DIRECTORYGROUP_DETAILS, "QDXCTR_DIRECTORYGROUP_DETAILS", &Slots::DirGroupDetails, nullptr,
     nullptr, E::retDirGroup, "Error retrieving directory group details.",
     "Unable to request directory group details from QDX server."},
    {ctr::QDXCTR_DIRECTORYGROUP_NUMBERS, "QDXCTR_DIRECTORYGROUP_NUMBERS", &Slots::DirGroupNumbers, nullptr,
     &Slots::DirGroupNumberReReads, E::retDirGroupNo, "Error retrieving directory group number details.",
     nullptr},
    {ctr::QDXCTR_DIRECTORYGROUP_ALLOCATIONS, "QDXCTR_DIRECTORYGROUP_ALLOCATIONS", &Slots::DirGroupAllocations,
     nullptr, nullptr, E::retDirGroupAlloc, "Error retrieving directory group allocation details.", nullptr},
    {ctr::QDXCTR_CONTACTNUMBERSINT, "QDXCTR_CONTACTNUMBERSINT", &Slots::ContactNumbersInt, nullptr,
     &Slots::ContactNumberReReads, E::retContactNumbers,
     "Error retrieving Internal/External directory Numbers.", nullptr},
    {ctr::QDXCTR_CONTACTNUMBERSEXT, "QDXCTR_CONTACTNUMBERSEXT", &Slots::ContactNumbersExt, nullptr, nullptr,
     E::retContactNumbers, "Error retrieving Internal/External directory Numbers.", nullptr},
    {ctr::QDXCTR_ENVIRONMENTPROPERTY, "QDXCTR_ENVIRONMENTPROPERTY", &Slots::EnvironmentProperties, nullptr,
     nullptr, E::retCheckIPStatus /* applied at once, never handed over */,
     "Error retrieving environment properties.", nullptr},
    {ctr::QDXCTR_CONTACTPROPERTY, "QDXCTR_CONTACTPROPERTY", &Slots::ContactProperties, nullptr, nullptr,
     E::retContactPropertyDetails, "Error retrieving contact properties.", nullptr},
    {ctr::QDXCTR_CONTACTITEM, "QDXCTR_CONTACTITEM", &Slots::ContactItems, nullptr, &Slots::ContactItemReReads,
     E::retContactItemDetails, "Error retrieving contact items.", nullptr},
    {ctr::QDXCTR_DIRECTORYREGION, "QDXCTR_DIRECTORYREGION", &Slots::DirectoryRegions, nullptr, nullptr,
     E::retDirRegionDetails, "Error retrieving directory regions.", nullptr},
    {ctr::QDXCTR_EXTSOURCEDETAILS, "QDXCTR_EXTSOURCEDETAILS", &Slots::ExtSourceDetails, nullptr, nullptr,
     E::retExtSourceDetails, "Error retrieving external source details.", nullptr},
    {ctr::QDXCTR_EXTSOURCEMAPPING, "QDXCTR_EXTSOURCEMAPPING", &Slots::ExtSourceMappings, nullptr, nullptr,
     E::retExtSourceMapping, "Error retrieving external source mapping details.", nullptr},
    {ctr::QDXCTR_NOTESKEYWORD, "QDXCTR_NOTESKEYWORD", &Slots::NotesKeywords, nullptr, nullptr,
     E::retImportantNotes, "Error retrieving important notes info.", nullptr},
    {ctr::QDXCTR_SPEEDDIALS, "QDXCTR_SPEEDDIALS", &Slots::SpeedDials, nullptr, nullptr, E::retSpeedDials,
     "Error retrieving speed dials.", nullptr},
    {ctr::QDXCTR_MESSAGEGROUPS, "QDXCTR_MESSAGEGROUPS", &Slots::MessageGroups, nullptr, nullptr,
     E::retPageMessageHdrDetails, "Error retrieving page messages.", nullptr},
    {ctr::QDXCTR_EXCHMEETINGS, "QDXCTR_EXCHMEETINGS", &Slots::ExchMeetings, nullptr,
     &Slots::ExchMeetingReReads, E::retExchangeMeetings, "Error retrieving Exchange Meeting details",
     nullptr},
    {ctr::QDXCTR_EXCHPROFILE_MEETINGS, "QDXCTR_EXCHPROFILE_MEETINGS", &Slots::ExchProfileMeetings, nullptr,
     &Slots::ExchProfileMeetingReReads, E::retExchangeProfileMeetings,
     "Error retrieving Exchange Profile Meeting details", nullptr},
    {ctr::QDXCTR_EXCHPROFILE_DETAILS, "QDXCTR_EXCHPROFILE_DETAILS", &Slots::ExchProfiles, nullptr,
     &Slots::ExchProfileReReads, E::retExchangeProfiles, "Error retrieving Exchange Profile details",
     nullptr},
    {ctr::QDXCTR_PRESENCESTATUS, "QDXCTR_PRESENCESTATUS", &Slots::PresenceStatus, nullptr, nullptr,
     E::retPresenceStatus, "Error retrieving presence status details.", nullptr},
    {ctr::QDXCTR_CONTACTSTATUS, "QDXCTR_CONTACTSTATUS", &Slots::ContactStatus, nullptr,
     &Slots::ContactStatusReReads, E::retContactStatus, "Error retrieving contact presence status details.",
     nullptr},
}};

const TTableInfo& info(T t) {
    return kTables[static_cast<size_t>(t)];
}

} // namespace

struct TConfigurationDownload::Table {
    bool open = false;
    std::unique_ptr<TObject> page;  // the records of the open page (made with the first one)
    std::unique_ptr<TObject> page2; // message-group items, queue overflows
    int32_t count = 0;
    std::string nextRef;
    bool reRead = false; // the open page answers a re-read: handed over without paging
};

TConfigurationDownload::TConfigurationDownload(TConsoleContext& context)
    : context_(context), tables_(std::make_unique<Table[]>(kDownloadTables)) {}

TConfigurationDownload::~TConfigurationDownload() = default;

int32_t TConfigurationDownload::PageSize() {
    const int32_t n = consoleSettings().NoOfRecordsPerConfigRequest;
    return n >= 1 ? n : 1000;
}

const char* TConfigurationDownload::TableName(T table) {
    return info(table).name;
}

int32_t TConfigurationDownload::RequestType(T table) {
    return info(table).type;
}

int32_t& TConfigurationDownload::slot(T table) const {
    return context_.G_InvokeIDs.get()->*info(table).slot;
}

TConfigurationDownload::Table* TConfigurationDownload::tableByInvoke(int32_t id, bool& reRead) {
    reRead = false;
    if (id == 0 || !context_.G_InvokeIDs)
        return nullptr;
    TInvokeIDs& ids = *context_.G_InvokeIDs;
    for (size_t i = 0; i < kTables.size(); ++i)
        if (ids.*kTables[i].slot == id)
            return &tables_[i];
    for (size_t i = 0; i < kTables.size(); ++i) {
        const TTableInfo& t = kTables[i];
        if (t.reReadSlot && ids.*t.reReadSlot == id) {
            reRead = true;
            return &tables_[i];
        }
        if (t.reReadList) {
            const std::string text = std::to_string(id);
            for (const std::string& pending : ids.*t.reReadList)
                if (pending == text) {
                    reRead = true;
                    return &tables_[i];
                }
        }
    }
    return nullptr;
}

void TConfigurationDownload::ProcessConfigurationEvent() {
    agent::TQDXAgent* a = context_.G_OperatorOBJ;
    if (!a)
        return;
    switch (a->P().EventType) {
    case k::QDXCTE_CONFIGURATION_START:
        EVT_Process_ConfigurationStart();
        break;
    case k::QDXCTE_CONFIGURATION_END:
        EVT_Process_ConfigurationEnd();
        break;
    default:
        EVT_Process_Configuration();
        break;
    }
}

void TConfigurationDownload::EVT_Process_ConfigurationStart() {
    assertMainThread();
    const int32_t id = context_.G_OperatorOBJ ? context_.G_OperatorOBJ->P().InvokeIdentifier : 0;
    GP_LogFields({"EVT_Process_ConfigurationStart", "Invoke:" + std::to_string(id)});
    bool reRead = false;
    Table* t = tableByInvoke(id, reRead);
    if (!t)
        return;
    t->open = true;
    t->reRead = reRead;
    const bool numbers = t == &tables_[static_cast<size_t>(T::ContactNumbersInt)];
    if (!reRead || numbers)
        t->count = 0;
}

namespace {

template <class R> R* add(std::unique_ptr<TObject>& page, const R& record) {
    if (!page)
        page = std::make_unique<TRecordList<R>>();
    auto* list = dynamic_cast<TRecordList<R>*>(page.get());
    if (!list)
        return nullptr;
    list->Records.push_back(std::make_unique<R>(record));
    return list->Records.back().get();
}

} // namespace

void TConfigurationDownload::EVT_Process_Configuration() {
    assertMainThread();
    agent::TQDXAgent* a = context_.G_OperatorOBJ;
    if (!a)
        return;
    const int32_t kind = a->P().EventType;
    GP_LogFields({"EVT_Process_Configuration", "EventType:" + GetEventType(kind),
                  "Invoke:" + std::to_string(a->P().InvokeIdentifier)});
    if (!a->LoggedIn() || !a->P().EventObject)
        return;
    takeRecord(kind, a->P().EventObject);
}

void TConfigurationDownload::takeRecord(int32_t kind, const void* object) {
    bool reRead = false;
    Table* tp = tableByInvoke(context_.G_OperatorOBJ->P().InvokeIdentifier, reRead);
    if (kind == k::QDXCTE_ENVIRONMENTPROPERTY) {
        // Applied at once, not handed over as a page.
        if (tp && tp->open)
            ProcessEnvProperties(*static_cast<const TEnvironmentProperty*>(object));
        return;
    }
    if (!tp || !tp->open)
        return;
    Table& t = *tp;
    // Counts the record and takes the next page's start reference from it.
    auto counted = [&](const std::string& last) {
        ++t.count;
        t.nextRef = GP_GetNextUniqueRef(last);
    };
    switch (kind) {
    case k::QDXCTE_QUEUE:
        counted(static_cast<const TQDXQueueDetails*>(object)->QueueReference);
        break;
    case k::QDXCTE_QUEUEOVERFLOW:
        add(t.page, *static_cast<const TQDXQueueOverflowDetails*>(object));
        break;
    case k::QDXCTE_FILTERITEM: {
        // Counted and paged like every other table: uncounted, a long table lost its rest.
        const auto& r = *static_cast<const TQDXFilterItemDetails*>(object);
        add(t.page, r);
        counted(r.FilterItemReference);
        break;
    }
    case k::QDXCTE_HUNTDEVICE: {
        const auto& r = *static_cast<const TQDXHuntDeviceDetails*>(object);
        add(t.page, r);
        counted(r.DeviceReference);
        break;
    }
    case k::QDXCTE_CONTACTDETAILS: {
        const auto& v = *static_cast<const TQDXContactDetailsView*>(object);
        if (v.RuleReference.empty()) {
            TQDXContactDetails r;
            r.ContactReference = v.ContactReference;
            r.ContactType = v.ContactType;
            r.UserReference = v.UserReference;
            r.ContactCategory = v.ContactCategory;
            r.SourceReference = v.SourceReference;
            r.SourceIdentifier = v.SourceIdentifier;
            add(t.page, r);
        }
        counted(std::string(v.ContactReference));
        break;
    }
    case k::QDXCTE_CONTACTINFO: {
        const auto& r = *static_cast<const TQDXContactInformation*>(object);
        add(t.page, r);
        counted(r.InformationReference);
        break;
    }
    case k::QDXCTE_DIRECTORYGROUP_DETAILS: {
        const auto& r = *static_cast<const TQDXDirectoryGroupDetails*>(object);
        add(t.page, r);
        counted(r.GroupReference);
        break;
    }
    case k::QDXCTE_DIRECTORYGROUP_NUMBER: {
        const auto& r = *static_cast<const TQDXDirectoryGroupNumber*>(object);
        add(t.page, r);
        counted(r.GroupNumberReference);
        break;
    }
    case k::QDXCTE_DIRECTORYGROUP_ALLOCATION: {
        const auto& r = *static_cast<const TQDXDirectoryGroupAllocation*>(object);
        add(t.page, r);
        counted(r.AllocationReference);
        break;
    }
    case k::QDXCTE_CONTACTNUMBERS: {
        const auto& r = *static_cast<const TQDXContactNumber*>(object);
        add(t.page, r);
        counted(r.NumberReference);
        break;
    }
    case k::QDXCTE_CONTACTPROPERTY: {
        auto* r = add(t.page, *static_cast<const serverlink::TContactProperty*>(object));
        if (r)
            r->PropertyName = platform::upperCase(r->PropertyName);
        counted(static_cast<const serverlink::TContactProperty*>(object)->PropertyReference);
        break;
    }
    case k::QDXCTE_CONTACTITEM: {
        const auto& r = *static_cast<const TContactItem*>(object);
        add(t.page, r);
        counted(r.ItemReference);
        break;
    }
    case k::QDXCTE_DIRECTORYREGION: {
        const auto& r = *static_cast<const TDirectoryRegion*>(object);
        add(t.page, r);
        counted(r.RegionReference);
        break;
    }
    case k::ExtSourceDetails: {
        const auto& r = *static_cast<const TExtSourceDetails*>(object);
        add(t.page, r);
        counted(r.SourceReference);
        break;
    }
    case k::ExtSourceMappings: {
        const auto& r = *static_cast<const TExtSourceMapping*>(object);
        if (auto* copy = add(t.page, r))
            copy->DestinationProperty = platform::upperCase(copy->DestinationProperty);
        counted(r.MappingReference);
        break;
    }
    case k::QDXCTE_NOTES_KEYWORD: {
        const auto& r = *static_cast<const TQDXNotesKeyword*>(object);
        add(t.page, r);
        counted(r.KeywordReference);
        break;
    }
    case k::QDXCTE_SPEED_DIALS: {
        const auto& r = *static_cast<const TQDXSpeedDials*>(object);
        add(t.page, r);
        counted(r.SpeedDialReference);
        break;
    }
    case k::QDXCTE_MESSAGEGROUP: {
        const auto& r = *static_cast<const TMessageGroup*>(object);
        add(t.page, r);
        counted(r.GroupReference);
        break;
    }
    case k::QDXCTE_MESSAGEGROUPITEM:
        add(t.page2, *static_cast<const TMessageGroupItem*>(object));
        break;
    case k::QDXCTE_EXCHMEETINGS: {
        const auto& r = *static_cast<const TEXCHMeetingDetails*>(object);
        add(t.page, r);
        counted(r.MeetingReference);
        break;
    }
    case k::QDXCTE_EXCHPROFILE_MEETINGS: {
        const auto& r = *static_cast<const TEXCHProfileMeetingDetails*>(object);
        add(t.page, r);
        counted(r.Text2);
        break;
    }
    case k::QDXCTE_EXCHPROFILES: {
        const auto& r = *static_cast<const TEXCHProfileDetails*>(object);
        add(t.page, r);
        counted(r.Text1);
        break;
    }
    case k::QDXCTE_PRESENCESTATUS: {
        const auto& r = *static_cast<const TPresenceStatus*>(object);
        if (platform::equalsIgnoreCase(r.StatusType, "USER"))
            add(t.page, r);
        counted(r.StatusReference);
        break;
    }
    case k::QDXCTE_CONTACTSTATUS: {
        const auto& r = *static_cast<const TContactStatus*>(object);
        if (platform::equalsIgnoreCase(r.StatusType, "USER"))
            add(t.page, r);
        counted(r.ContactStatusReference);
        break;
    }
    default:
        break;
    }
}

void TConfigurationDownload::handOver(Table& t, T which) {
    TRuntimeEventsThread* thread = context_.G_RuntimeEventsThread.get();
    const size_t records = [&]() -> size_t {
        if (!t.page)
            return 0;
        if (auto* l = dynamic_cast<TRecordList<TQDXDirectoryGroupNumber>*>(t.page.get()))
            return l->Records.size();
        if (auto* l = dynamic_cast<TRecordList<TQDXContactNumber>*>(t.page.get()))
            return l->Records.size();
        return 0;
    }();
    if (which == T::DirGroupNumbers)
        DirGroupNumberTotal += static_cast<int32_t>(records);
    if (which == T::ContactNumbersExt)
        ExternalNumberTotal += static_cast<int32_t>(records);
    std::unique_ptr<TObject> page = std::move(t.page), page2 = std::move(t.page2);
    t.open = false;
    if (!thread || which == T::EnvironmentProperties)
        return;
    thread->AddOfflineEvent(std::move(page), info(which).kind, 0);
    if (which == T::MessageGroups)
        thread->AddOfflineEvent(std::move(page2), E::retPageMessageItmDetails, 0);
}

void TConfigurationDownload::EVT_Process_ConfigurationEnd() {
    assertMainThread();
    agent::TQDXAgent* a = context_.G_OperatorOBJ;
    const int32_t id = a ? a->P().InvokeIdentifier : 0;
    GP_LogFields({"EVT_Process_ConfigurationEnd", "Invoke:" + std::to_string(id)});
    bool reRead = false;
    Table* tp = tableByInvoke(id, reRead);
    if (!tp)
        return;
    Table& t = *tp;
    const auto which = static_cast<T>(tp - tables_.get());
    const TTableInfo& ti = info(which);
    TInvokeIDs& ids = *context_.G_InvokeIDs;
    if (reRead) {
        // A single row read again: handed over whole, no paging.
        if (ti.reReadSlot && ids.*ti.reReadSlot == id)
            ids.*ti.reReadSlot = 0;
        else if (ti.reReadList)
            TInvokeIDs::TakePending(ids.*ti.reReadList, id);
        if (t.open)
            handOver(t, which);
        return;
    }
    ids.*ti.slot = 0;
    if (t.open)
        handOver(t, which);
    if (t.count >= PageSize()) {
        t.count = 0;
        if (a && a->LoggedIn()) {
            const char* name = which == T::ContactStatus ? "QDXCTR_CONATACTSTATUS" : ti.name;
            GP_LogFields({"EVT_Process_ConfigurationEnd", std::string("QDXGetConfigurationInfo(") + name +
                                                              "," + t.nextRef + "," +
                                                              std::to_string(PageSize()) + ")"});
            const int32_t rc = a->QDXGetConfigurationInfo(ids.*ti.slot, ti.type, t.nextRef, PageSize());
            GP_LogFields({"EVT_Process_ConfigurationEnd", "QDXGetConfigurationInfo - " + ReturnCodeName(rc),
                          "Invoke: " + std::to_string(ids.*ti.slot)});
            if (rc != 0)
                GP_DisplayMsgBox(ti.error, mbOK, kMsgBoxInformation);
        }
        return;
    }
    followUp(which);
}

bool TConfigurationDownload::panelShows(const char* text) const {
    ConsoleWindow* w = consoleWindow();
    return w && w->StatusPanelText(2) == text;
}

void TConfigurationDownload::stepProgress() {
    if (ConsoleWindow* w = consoleWindow())
        w->ProgressStepBy(w->Progress().step);
}

bool TConfigurationDownload::RequestTable(T table, const std::string& routine, const std::string& startRef) {
    agent::TQDXAgent* a = context_.G_OperatorOBJ;
    const TTableInfo& ti = info(table);
    const int32_t count = table == T::EnvironmentProperties ? 1 : PageSize();
    GP_LogFields({routine, std::string("QDXGetConfigurationInfo(") + ti.name + "," + startRef + "," +
                               std::to_string(count) + ")"});
    const int32_t rc =
        a ? a->QDXGetConfigurationInfo(slot(table), ti.type, startRef, count) : agent::kNotConnected;
    GP_LogFields({routine, "QDXGetConfigurationInfo - " + ReturnCodeName(rc),
                  "Invoke: " + std::to_string(slot(table))});
    if (rc != 0) {
        GP_DisplayMsgBox(ti.firstError && startRef.empty() ? ti.firstError : ti.error, mbOK,
                         kMsgBoxInformation);
        return false;
    }
    return true;
}

void TConfigurationDownload::followUp(T which) {
    agent::TQDXAgent* a = context_.G_OperatorOBJ;
    const bool loggedIn = a && a->LoggedIn();
    constexpr const char* kRoutine = "EVT_Process_ConfigurationEnd";
    // A follow-up request: a first page, normally only when none is pending and logged in.
    auto request = [&](T table, bool checked = true) {
        if (checked && (slot(table) != 0 || !loggedIn))
            return;
        if (panelShows(kDownloadingData))
            stepProgress();
        RequestTable(table, kRoutine);
    };
    TRuntimeEventsThread* thread = context_.G_RuntimeEventsThread.get();
    switch (which) {
    case T::ExtSourceDetails:
        request(T::ExtSourceMappings);
        break;
    case T::ExtSourceMappings:
        ExtSourceMappingLoaded = true;
        EVT_DownloadContactHeaders();
        break;
    case T::ContactProperties:
        ContactPropertiesLoaded = true;
        EVT_DownloadContactHeaders();
        break;
    case T::ContactDetails:
        if (!ContactHeadersRequested)
            return;
        ContactHeadersLoaded = true;
        ContactHeadersRequested = false;
        if (slot(T::ContactItems) == 0) {
            if (panelShows(kDownloadingData))
                stepProgress();
            RequestTable(T::ContactItems, kRoutine);
        }
        request(T::ContactInfo);
        break;
    case T::ContactItems:
        InternalNumbersRequested = true;
        request(T::ContactNumbersInt);
        break;
    case T::ContactNumbersInt:
        if (!ContactHeadersLoaded)
            return;
        InternalNumbersLoaded = true;
        ContactHeadersLoaded = false;
        stepProgress();
        request(T::DirGroupDetails);
        break;
    case T::DirGroupDetails:
        request(T::DirGroupNumbers);
        break;
    case T::DirGroupNumbers:
        if (InternalNumbersLoaded) {
            InternalNumbersLoaded = false;
            if (ConsoleWindow* w = consoleWindow()) {
                ProgressBarState p = w->Progress();
                p.position = p.maximum;
                w->SetProgress(p);
                w->SetStatusPanelText(2, kCreatingZarazeriContacts);
                p.minimum = 0;
                p.maximum = DirGroupNumberTotal;
                p.position = 0;
                p.step = 1;
                w->SetProgress(p);
            }
            request(T::DirGroupAllocations);
        }
        break;
    case T::DirGroupAllocations:
        if (InternalNumbersRequested) {
            InternalNumbersRequested = false;
            if (thread)
                thread->AddOfflineEvent(nullptr, E::retExtStatusPanel, 0);
            request(T::ContactNumbersExt, false);
        }
        DirGroupAllocsLoaded = true;
        EVT_DownloadExchangeDetails();
        break;
    case T::ContactNumbersExt:
        if (thread)
            thread->AddOfflineEvent(nullptr, E::retDownLoadCompleteStatusPanel, 0);
        ExternalNumbersLoaded = true;
        EVT_DownloadContactStatusDetails();
        break;
    case T::PresenceStatus:
        PresenceStatusLoaded = true;
        EVT_DownloadContactStatusDetails();
        break;
    case T::ExchProfiles:
        request(T::ExchMeetings);
        break;
    case T::ExchMeetings:
        request(T::ExchProfileMeetings);
        break;
    default:
        break;
    }
    if (panelShows(kDownloadingData))
        stepProgress();
}

void TConfigurationDownload::StartDownload() {
    assertMainThread();
    DirGroupNumberTotal = 0;
    ExternalNumberTotal = 0;
    ContactPropertiesLoaded = false;
    ExtSourceMappingLoaded = false;
    ExternalContactsCreated = false;
    if (ConsoleWindow* w = consoleWindow()) {
        w->SetStatusPanelText(2, kDownloadingData);
        w->SetStatusPanelBevelLowered(3, false);
        ProgressBarState p;
        p.minimum = 0;
        p.maximum = platform::equalsIgnoreCase(consoleSettings().Platform, "Samsung") ? 36 : 34;
        p.position = 0;
        p.step = 1;
        p.visible = true;
        w->SetProgress(p);
    }
    stepProgress();
    agent::TQDXAgent* a = context_.G_OperatorOBJ;
    constexpr const char* kRoutine = "EVT_Process_Login";
    for (T table :
         {T::EnvironmentProperties, T::DirectoryRegions, T::MessageGroups, T::SpeedDials, T::NotesKeywords,
          T::FilterItems, T::Queues, T::ExtSourceDetails, T::ContactProperties, T::HuntDevices}) {
        if (!a || !a->LoggedIn())
            return;
        if (slot(table) != 0)
            continue;
        RequestTable(table, kRoutine,
                     table == T::EnvironmentProperties ? a->P().ClientReference : std::string());
        stepProgress();
    }
    EVT_DownloadPresenceDetails();
}

void TConfigurationDownload::EVT_DownloadContactHeaders() {
    if (!ExtSourceMappingLoaded || !ContactPropertiesLoaded || slot(T::ContactDetails) != 0)
        return;
    stepProgress();
    agent::TQDXAgent* a = context_.G_OperatorOBJ;
    if (a && a->LoggedIn()) {
        ContactHeadersRequested = true;
        RequestTable(T::ContactDetails, "EVT_DownloadContactHeaders");
    }
}

namespace {
bool presenceAvailable(TConsoleContext& c) {
    return c.G_LocalEnvironment && c.G_LocalEnvironment->PresenceAvailable();
}
bool exchangeAvailable(TConsoleContext& c) {
    return c.G_LocalEnvironment && c.G_LocalEnvironment->ExchangeAvailable();
}
} // namespace

void TConfigurationDownload::EVT_DownloadPresenceDetails() {
    agent::TQDXAgent* a = context_.G_OperatorOBJ;
    if (!a || !a->LoggedIn() || !presenceAvailable(context_) || slot(T::PresenceStatus) != 0)
        return;
    if (panelShows(kDownloadingData))
        if (ConsoleWindow* w = consoleWindow()) {
            ProgressBarState p = w->Progress();
            p.maximum += 4;
            w->SetProgress(p);
            stepProgress();
        }
    RequestTable(T::PresenceStatus, "EVT_DownloadPresenceDetails");
}

void TConfigurationDownload::EVT_DownloadExchangeDetails() {
    agent::TQDXAgent* a = context_.G_OperatorOBJ;
    if (!exchangeAvailable(context_) || !DirGroupAllocsLoaded || slot(T::ExchProfiles) != 0 || !a ||
        !a->LoggedIn())
        return;
    if (panelShows(kDownloadingData))
        if (ConsoleWindow* w = consoleWindow()) {
            ProgressBarState p = w->Progress();
            p.maximum += 6;
            w->SetProgress(p);
            stepProgress();
        }
    RequestTable(T::ExchProfiles, "EVT_DownloadExchangeDetails");
}

void TConfigurationDownload::EVT_DownloadContactStatusDetails() {
    agent::TQDXAgent* a = context_.G_OperatorOBJ;
    if (!a || !a->LoggedIn() || !presenceAvailable(context_) || slot(T::ContactStatus) != 0 ||
        !PresenceStatusLoaded || !ExternalNumbersLoaded)
        return;
    if (panelShows(kDownloadingData))
        stepProgress();
    RequestTable(T::ContactStatus, "EVT_DownloadContactStatusDetails");
}

// --- the status-panel steps -----------------------------------------------------------------

void TConfigurationDownload::ProcessExtStatusPanel() {
    assertMainThread();
    ExternalContactsCreated = true;
    if (ConsoleWindow* w = consoleWindow()) {
        w->SetStatusPanelText(2, kCreatingExternalContacts);
        ProgressBarState p = w->Progress();
        p.minimum = 0;
        p.maximum = ExternalNumberTotal;
        p.position = 0;
        p.step = 1;
        w->SetProgress(p);
    }
}

void TConfigurationDownload::ProcessDownloadCompleteStatusPanel() {
    assertMainThread();
    if (ConsoleWindow* w = consoleWindow()) {
        w->SetStatusPanelText(2, kContactsDownloaded);
        w->SetStatusPanelBevelLowered(3, true);
        ProgressBarState p = w->Progress();
        p.visible = false;
        w->SetProgress(p);
    }
    if (TRuntimeEventsThread* thread = context_.G_RuntimeEventsThread.get())
        thread->AddOfflineEvent(nullptr, E::retStatusPanelRemoveStatus, 15000);
}

void TConfigurationDownload::ProcessStatusPanelRemoveStatus() {
    assertMainThread();
    if (ConsoleWindow* w = consoleWindow())
        w->SetStatusPanelText(2, "");
}

} // namespace console
