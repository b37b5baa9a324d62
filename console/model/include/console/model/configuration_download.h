// The configuration download after a login: the site's tables fetched page by page from the
// call-distribution server, each page copied from the agent's record objects and handed to the
// runtime events thread, and each table's last page starting the tables that wait for it.
// The status bar's panel 2 and the progress bar show how far it is. See
// docs/runtime_events.md.
//
// Main thread only (the agent's events, the requests and the window steps run there).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/lists/object.h"
#include "console/model/invoke_ids.h"
#include "console/model/runtime_events.h"

namespace console {

class TConsoleContext;
class TPhoneDetails;
class TDirectoryGroupNo;

// The texts panel 2 shows while the download runs.
inline constexpr const char* kDownloadingData = "Downloading Data";
inline constexpr const char* kCreatingZarazeriContacts = "Creating Zarazeri Contacts";
inline constexpr const char* kCreatingCallContacts = "Creating Call Contacts";
inline constexpr const char* kCreatingExternalContacts = "Creating External Contacts";
inline constexpr const char* kContactsDownloaded = "Contacts Downloaded";

// One table of the download.
enum class TDownloadTable : uint8_t {
    Queues,
    FilterItems,
    HuntDevices,
    ContactDetails,
    ContactInfo,
    DirGroupDetails,
    DirGroupNumbers,
    DirGroupAllocations,
    ContactNumbersInt,
    ContactNumbersExt,
    EnvironmentProperties,
    ContactProperties,
    ContactItems,
    DirectoryRegions,
    ExtSourceDetails,
    ExtSourceMappings,
    NotesKeywords,
    SpeedDials,
    MessageGroups,
    ExchMeetings,
    ExchProfileMeetings,
    ExchProfiles,
    PresenceStatus,
    ContactStatus,
};
inline constexpr int kDownloadTables = 24;

class TConfigurationDownload {
public:
    explicit TConfigurationDownload(TConsoleContext& context);
    ~TConfigurationDownload();
    TConfigurationDownload(const TConfigurationDownload&) = delete;
    TConfigurationDownload& operator=(const TConfigurationDownload&) = delete;

    // The agent's configuration event (17): kind 100 opens a page, 101 ends it, any other kind
    // is one record.
    void ProcessConfigurationEvent();
    void EVT_Process_ConfigurationStart();
    void EVT_Process_Configuration();
    void EVT_Process_ConfigurationEnd();

    // The start of the download at a successful login: the counters cleared, "Downloading
    // Data" and the progress bar shown, the first tables asked for.
    void StartDownload();

    // The gates of the later tables.
    void EVT_DownloadContactHeaders();
    void EVT_DownloadPresenceDetails();
    void EVT_DownloadExchangeDetails();
    void EVT_DownloadContactStatusDetails();

    // Asks for the first page of a table (the request is logged under `routine`). False when
    // it was not sent (the table's error text is then shown).
    bool RequestTable(TDownloadTable table, const std::string& routine, const std::string& startRef = {});

    // The status-panel steps the runtime events thread runs.
    void ProcessExtStatusPanel();
    void ProcessDownloadCompleteStatusPanel();
    void ProcessStatusPanelRemoveStatus();

    // The table's page size: "No Of Records Per Config Request", at least 1.
    static int32_t PageSize();
    // "QDXCTR_CONTACTDETAILS" ...
    static const char* TableName(TDownloadTable table);
    static int32_t RequestType(TDownloadTable table);

    bool ContactPropertiesLoaded = false, ExtSourceMappingLoaded = false, ContactHeadersRequested = false,
         ContactHeadersLoaded = false, InternalNumbersRequested = false, InternalNumbersLoaded = false,
         DirGroupAllocsLoaded = false, ExternalNumbersLoaded = false, PresenceStatusLoaded = false;
    int32_t DirGroupNumberTotal = 0, ExternalNumberTotal = 0;
    // External contacts are being made (the filter buttons read it).
    bool ExternalContactsCreated = false;

private:
    struct Page;
    struct Table;
    Table* tableByInvoke(int32_t invokeID, bool& reRead);
    void takeRecord(int32_t kind, const void* record);
    void handOver(Table& t, TDownloadTable which);
    void followUp(TDownloadTable which);
    void stepProgress();
    bool panelShows(const char* text) const;
    int32_t& slot(TDownloadTable table) const;

    TConsoleContext& context_;
    std::unique_ptr<Table[]> tables_;
};

// Gives the runtime events thread the handlers of the downloaded pages and of the status-panel
// steps (main thread, before the first page is queued).
void InstallDownloadHandlers(TRuntimeEventsThread& thread, TConfigurationDownload& download);

// Main thread. Puts the number's line (made when it has none) into the console's own views:
// the busy-lamp view when `busyLamp` is set and the number is internal, then the internal or
// external view; the list box showing a view gets the line at its sort column's place.
void PlaceNumberInViews(bool busyLamp, TPhoneDetails& number, TDirectoryGroupNo* entry);

} // namespace console
