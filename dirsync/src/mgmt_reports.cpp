// The five text reports of the sync manager program, from what the components show of
// themselves.
#include <algorithm>
#include <cstdio>

#include "dirsync/ct_connection.h"
#include "dirsync/external_source.h"
#include "dirsync/general_procedures.h"
#include "dirsync/mgmt_requests.h"
#include "dirsync/synch_manager.h"
#include "platform/clock.h"
#include "platform/log_text.h"

namespace dirsync {

namespace {

// Pairs the label of one report line with the number that levelLines passes to TLogLevel::Switch.
// Name is a bare pointer that is not owned, so it has to outlive the call; the lists in registry
// use string literals, which do.
struct TSwitchName {
    const char* Name;
    int Bit;
};

// Appends the numeric level first, then a yes/no line per switch, then a one-space line as
// separator. Lines follow the order of the list and not the bit numbers, so the external source
// list prints bit 17 before bit 16.
void levelLines(std::vector<std::string>& out, const char* valueName, uint32_t value,
                std::initializer_list<TSwitchName> switches) {
    // The value is decoded into a local TLogLevel, so the report shows what the configured number
    // means without touching the level object of a running component. Decode has to come before
    // Level and Switch are read.
    TLogLevel level;
    level.Decode(value);
    out.push_back(std::string(valueName) + ": " + std::to_string(level.Level.load()));
    for (const TSwitchName& s : switches)
        out.push_back(std::string(s.Name) + ": " + BoolToUpperYesNo(level.Switch(s.Bit)));
    out.push_back(" ");
}

// A 64-bit time as its two 32-bit words: "HDT: <n> [0x<hex>]" and "LDT: ...".
void timeLines(std::vector<std::string>& out, const char* title, uint64_t value) {
    // Adds three lines per call: the title, the high word and the low word. The shift by 32 yields
    // the high word and the narrowing cast keeps the low one. For 4294967298 (0x100000002) the
    // lines read "HDT: 1 [0x00000001]" and "LDT: 2 [0x00000002]".
    out.push_back(std::string("    ") + title + ":-");
    for (const auto& [tag, word] : {std::pair{"HDT", static_cast<uint32_t>(value >> 32)},
                                    std::pair{"LDT", static_cast<uint32_t>(value)}}) {
        // Eight hex digits plus the terminating null fill this buffer exactly. A 32-bit word never
        // needs more than eight digits, so a wider type for the word would need a larger buffer.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", word);
        out.push_back(std::string("      ") + tag + ": " + std::to_string(word) + " [0x" + hex + "]");
    }
}

// Writes one named block for a thread, with its braces balanced on every path. The caller passes a
// default ThreadRef when the component that would own the thread is absent, so this function needs
// no knowledge of the components.
void threadBlock(std::vector<std::string>& out, const char* name, const platform::ThreadRef& thread) {
    out.push_back(std::string("  Thread - ") + name);
    out.push_back("  {");
    // The thread is queried once and every line below reads from this one result, so the existence
    // check, the handle and the times all come from the same query.
    const platform::ThreadInfo info = platform::threadInfo(thread);
    if (!info.exists) {
        out.push_back("    Not Assigned.");
    } else {
        out.insert(out.end(),
                   {"    Handle: " + std::to_string(info.handle), "    ThreadID: " + std::to_string(info.id),
                    "    Priority: " + std::to_string(info.priority),
                    std::string("    Suspended: ") + (info.suspended ? "Yes" : "No")});
        // The times have their own flag because a thread can exist while its times could not be
        // obtained. The block length differs between the two cases: twelve lines when they are
        // available, three for each time, and four fixed lines otherwise.
        if (info.timesAvailable) {
            timeLines(out, "Creation Time", info.creationTime);
            timeLines(out, "Exit Time", info.exitTime);
            timeLines(out, "Kernel Time", info.kernelTime);
            timeLines(out, "User Time", info.userTime);
        } else {
            out.insert(out.end(), {"    Creation Time: Not Available", "    Exit Time: Not Available",
                                   "    Kernel Time: Not Available", "    User Time: Not Available"});
        }
    }
    out.push_back("  }");
}

void serverStatus(TVELSynchManager& manager, std::vector<std::string>& out) {
    // The same msi value serves the connection line here and the offline thread block further
    // down. It is tested before each use because the server may be absent, in which case the
    // connection counts as "Not Active".
    const auto msi = manager.MSIServer();
    out.insert(out.end(),
               {" ", "Server Status Information ..................", " ", "Version Information -", "{",
                "  Server Name: Vel Plexa LDAP Synchronize Server", "  Version: " + GetProductVersionText(),
                "}", " ", "Server Status -", "{",
                std::string("  System Status: ") + SystemStateName(manager.SystemState()),
                "  Server Network Clients: " + std::to_string(manager.Realtime().Connections.Count()),
                std::string("  Server MSI Connection: ") +
                    (msi && msi->Get_IsRegisteredClient() ? "Active" : "Not Active"),
                "}", " ", "Thread/Process Information -", "{"});
    // Each component is fetched once into a local, and the null test and the call that follows use
    // that same local. Calling the manager again between the two could give a different answer.
    const auto db = manager.Databases();
    const auto external = manager.ExternalServer();
    const auto comms = manager.ManagementServer();
    threadBlock(out, "Vel Source Offline", db ? db->OfflineThread() : platform::ThreadRef{});
    threadBlock(out, "MSI Server Offline", msi ? msi->OfflineThread() : platform::ThreadRef{});
    threadBlock(out, "Comms Receive", comms ? comms->ReceiveThread() : platform::ThreadRef{});
    threadBlock(out, "Comms Send", comms ? comms->SendThread() : platform::ThreadRef{});
    threadBlock(out, "External Server Offline", external ? external->OfflineThread() : platform::ThreadRef{});
    // Closes the "Thread/Process Information" block opened before the five thread blocks, which
    // are nested inside it.
    out.insert(out.end(), {"}", " "});
}

// Reports the settings it is given and not the state of any connection. Some labels occur twice:
// "Server Name" and "Server Port No." show the CT connection values under "Primary Key" and the
// default server name and management port under "Defaults Key", so only the enclosing block tells
// them apart.
void registry(const TConfigurationDetails& s, std::vector<std::string>& out) {
    const TCTConnectionInfo& ct = s.CTConnection;
    out.insert(out.end(),
               {" ",
                "Registery Information ..................",
                " ",
                "CT Connection Key -",
                "{",
                " ",
                "Response Timeout Delay: " + std::to_string(s.ResponseTimeout),
                " ",
                "Primary Key  -",
                "{",
                " ",
                "Automatic Server Start Delay: " + std::to_string(ct.FirstConnectDelay),
                "Connection Interval: " + std::to_string(ct.ConnectionInterval),
                "Connection Retries: " + std::to_string(ct.ConnectionRetries),
                "Keep Alive Interval: " + std::to_string(ct.KeepAliveInterval),
                "Keep Alive Retries: " + std::to_string(ct.KeepAliveRetries),
                "Server Name: " + ct.ServerName,
                "Server Port No.: " + std::to_string(ct.ServerPort),
                " ",
                "}",
                " ",
                "}",
                " ",
                "Defaults Key -",
                "{",
                " ",
                "Server Name: " + s.DefaultServerName,
                "Server Port No.: " + std::to_string(s.ManagementPort),
                "Delete Obsolete Contact Properties: " + BoolToUpperYesNo(s.DeleteObsoleteContactProperties),
                " ",
                "}",
                " ",
                "Runtime Logging Key -",
                "{",
                " "});
    // The five level groups all sit inside the "Runtime Logging Key" block, which stays open until
    // the trace file lines have been added. A switch missing from a list is simply not reported,
    // so a new one needs an entry here to show up.
    levelLines(out, "Management Level", s.ManagementLogValue,
               {{"RequestInd", 16}, {"ProcessInd", 17}, {"MSIResponseInd", 18}, {"DBResponseInd", 19}});
    levelLines(out, "MSI Server Level", s.MSIServerLogValue,
               {{"MSIDebugInd", 16},
                {"MSIErrorInd", 17},
                {"TriggersInd", 18},
                {"KeepAliveRetriesInd", 19},
                {"ConnectionRetriesInd", 20},
                {"MSIServerActivityInd", 21}});
    levelLines(
        out, "Network Level", s.NetworkLogValue,
        {{"CommsDebugInd", 16}, {"CommsErrorInd", 17}, {"TCPIPRequestInd", 18}, {"TCPIPEventInd", 19}});
    levelLines(out, "Vel Source Level", s.VelSourceLogValue,
               {{"DBErrorsInd", 16},
                {"DBDebugInd", 17},
                {"DBTriggersInd", 18},
                {"DBConnRetriesInd", 19},
                {"DBActivityInd", 20},
                {"DBDriverInd", 21}});
    levelLines(out, "External Source Level", s.ExtSourceLogValue,
               {{"ErrorsInd", 17},
                {"DebugInd", 16},
                {"TriggersInd", 18},
                {"ActivityInd", 19},
                {"ConnRetriesInd", 20},
                {"ServerActivityInd", 21}});
    out.insert(out.end(), {"Logging File Name: " + s.TraceFileName,
                           "No. of Logging Files: " + std::to_string(s.TraceFiles),
                           "Lines Per File: " + std::to_string(s.LinesPerFile), " ", "}", " "});
}

// One source block: the configuration of `s`, then the run-time header of its running source.
void sourceBlock(const directory::TExtSourceHeader& s, const TExternalServer::TStatusSnapshot& x,
                 std::vector<std::string>& out) {
    // The caller must hold the lock of the source list, because the block walks the source and its
    // nested lists through plain pointers. The outer brace opened here is closed by the last
    // insert of the function, after the optional run-time part.
    out.insert(out.end(), {" ", "External Source Information ..................", " ", "{",
                           "  SUR: " + s.Source_Unique_Ref, "  Name: " + s.Source_Description,
                           "  Data Access: " + s.Source_Data_Access, "  Status: " + s.Source_Active,
                           "Source Properties Information ..................", "{"});
    // The pointers from GetObjectAt are only borrowed for the pass through the loop, and they are
    // used without a null test because the index stays below Count(). The name decides whether a
    // value is shown: if IsSecretName accepts it, the mask text takes the place of the data, while
    // the name itself is still printed.
    for (int j = 0; j < s.Properties.Count(); ++j) {
        const directory::TExtSourceProperty* p = s.Properties.GetObjectAt(j);
        out.push_back(
            "  Name: " + p->Property_Name + ", Value: " +
            (mgmt::IsSecretName(p->Property_Name) ? std::string(mgmt::kMaskedValue) : p->Property_Data));
    }
    out.insert(out.end(), {"}", " ", "Source Field Mapping Information ..................", "{"});
    for (int j = 0; j < s.Mappings.Count(); ++j) {
        const directory::TExtSourceMapping* mp = s.Mappings.GetObjectAt(j);
        out.push_back(" Source Table: " + mp->Source_Table + ", Source Property: " + mp->Source_Property +
                      ", Dest Table: " + mp->Destination_Table +
                      ", Dest Property: " + mp->Destination_Property);
    }
    out.insert(out.end(), {"}", " ", "Source Rule Header Information ..................", "{"});
    for (int j = 0; j < s.Rules.Count(); ++j) {
        const directory::TExtSourceRuleHeader* r = s.Rules.GetObjectAt(j);
        out.insert(out.end(),
                   {"  SRUR: " + r->Source_Rule_Unique_Ref, "  Contact Type: " + r->Contact_Type,
                    "  BLF: " + r->BLF_Ind, " ", "Source Rule Items Information ..................", "{"});
        // Rule items follow the same masking rule as source properties, so a value hidden in the
        // property list is not printed here under the same name. Any further place that prints
        // such values has to make the same test.
        for (int k = 0; k < r->RuleItems.Count(); ++k) {
            const directory::TExtSourceRuleItem* it = r->RuleItems.GetObjectAt(k);
            out.push_back("  Name: " + it->Property_Name + ", Value: " +
                          (mgmt::IsSecretName(it->Property_Name) ? std::string(mgmt::kMaskedValue)
                                                                 : it->Property_Value) +
                          ", Zarazeri: " + it->Rule_Operator);
        }
        out.insert(out.end(), {"}", " ", "Source Rule Groups Information ..................", "{"});
        for (int k = 0; k < r->RuleGroups.Count(); ++k) {
            const directory::TExtSourceRuleGroup* g = r->RuleGroups.GetObjectAt(k);
            out.insert(out.end(),
                       {"  SRUR: " + g->Source_Rule_Unique_Ref, "  DGUR: " + g->Directory_Group_Unique_Ref});
        }
        out.push_back("}");
    }
    // Closes the rule header block opened before the loop. The brace pushed at the end of each
    // pass closes only that rule's group list, so a source without rules gets an empty pair of
    // braces.
    out.push_back("}");
    // Joins the configuration to the run-time data by the unique reference. Administration entries
    // are skipped even when their reference matches, and the first match wins.
    const auto r =
        std::find_if(x.Sources.begin(), x.Sources.end(), [&](const TExternalServer::TSourceRuntime& e) {
            return !e.Administration && e.Reference == s.Source_Unique_Ref;
        });
    // A configured source with no running counterpart leaves this header out altogether, so a
    // missing header means that no match was found and not that the counters are zero.
    if (r != x.Sources.end())
        out.insert(out.end(), {"Source Runtime Header Information ..................", "{",
                               std::string("  Session Status:") +
                                   ext::SessionStatusName(static_cast<ext::TSessionStatus>(r->SessionStatus)),
                               std::string("  Last Status:") +
                                   ext::SessionStatusName(static_cast<ext::TSessionStatus>(r->LastStatus)),
                               "  Connection Retries: " + std::to_string(r->ConnectionRetries),
                               "  Total Rules: " + std::to_string(r->TotalRules),
                               std::string("  Source State:") + ExtSourceStateName(r->State),
                               "  Synch Contacts: " + std::to_string(r->SynchContacts),
                               "  Delete Detected: " + std::to_string(r->DeleteDetected), "}"});
    out.insert(out.end(), {" ", "}", " "});
}

// The range test guards the array index, since the state arrives as a plain signed number: 2 gives
// "exsRunning", while -1 and 5 both give "unknown". The literal 5 must grow with the table, or an
// added name would never be returned.
const char* externalStateName(int32_t s) {
    static const char* const names[] = {"exsNone", "exsInitializing", "exsRunning", "exsShuttingdown",
                                        "exsStopped"};
    return s >= 0 && s < 5 ? names[s] : "unknown";
}

// The due and creation times of all pending items pass through here, so their format is set in one
// place. Thread times do not; they are printed as raw words by timeLines.
std::string timeText(platform::WallTime t) {
    return platform::logTimeStamp(t);
}

// The source blocks of the configured sources, the administration source left out, each with
// the run-time header of its running source; then the server's pending lists.
void externalSources(const TVELSynchManager& manager, std::vector<std::string>& out) {
    const auto ext = manager.ExternalServer();
    // The snapshot is taken once and before the configuration lock below, so the two steps do not
    // overlap. A source that starts running in between appears without its run-time header.
    // Without an external server a default snapshot stands in, and the rest of the report is still
    // written.
    const TExternalServer::TStatusSnapshot x =
        ext ? ext->StatusSnapshot() : TExternalServer::TStatusSnapshot{};
    out.insert(out.end(), {"....Ext Server General Informaiton....", "{", " ",
                           std::string("External Server Status:") + externalStateName(x.State), " ", "}"});
    const auto db = manager.Databases();
    // Stays null when there is no database object or it has no static configuration. The source
    // blocks are then left out, while the pending lists are still written.
    const directory::TStaticConfigDetails* configuration = db ? db->StaticConfiguration() : nullptr;
    if (configuration) {
        const directory::TStaticConfigDetails& config = *configuration;
        // Held for the whole loop, since Count() and GetObjectAt() must see the same list and
        // sourceBlock reads through the returned pointers. The lock ends with this block, before
        // the pending items are formatted from the snapshot.
        platform::Locker hold(config.Sources.Lock());
        for (int i = 0; i < config.Sources.Count(); ++i)
            sourceBlock(*config.Sources.GetObjectAt(i), x, out);
    }
    out.insert(out.end(), {"....Ext Server Pending Transactions....", "{", " "});
    for (const TPendingItem& t : x.Transactions)
        out.insert(out.end(),
                   {"Trans Parent Name: " + platform::logEscape(t.ParentName),
                    "Trans No: " + std::to_string(t.Number), "Trans Type: " + std::to_string(t.Type),
                    "Trans Sub Type: " + std::to_string(t.SubType), "Trans TDS: " + timeText(t.Due),
                    "Trans Create TDS: " + timeText(t.Created), " "});
    // The count line appears only for an empty list. Otherwise the entries stand alone without a
    // total, at seven lines each including the blank separator, so two transactions give fourteen
    // lines.
    if (x.Transactions.empty())
        out.push_back("Pending Transactions: 0");
    out.insert(out.end(), {" ", "}", "....External Server Pending Triggers....", "{", " "});
    for (const TPendingItem& t : x.Triggers)
        out.insert(out.end(),
                   {"Trigger Parent Name: " + platform::logEscape(t.ParentName),
                    "Trigger Type: " + std::to_string(t.Type),
                    "Trigger Sub Type: " + std::to_string(t.SubType), "Trigger TDS: " + timeText(t.Due),
                    "Trigger Create TDS: " + timeText(t.Created), " "});
    if (x.Triggers.empty())
        out.push_back("Pending Triggers: 0");
    out.insert(out.end(), {" ", "}"});
}

// Only connection number 1 is named primary; every other number, 0 included, comes out as
// "cpSecondary".
const char* parentType(const TPendingItem& p) {
    return p.ConnectionNo == 1 ? "cpPrimary" : "cpSecondary";
}

void msiStatus(const TVELSynchManager& manager, std::vector<std::string>& out) {
    const auto msi = manager.MSIServer();
    // The brace opened here stays open to the end of the function, so the connection, transaction
    // and trigger blocks are nested within the link status block.
    out.insert(
        out.end(),
        {" ", "MSI Server Status Information ..................", " ", "....MSI Link Status....", "{", " ",
         std::string("MSI Link: ") + (msi && msi->Get_IsRegisteredClient() ? "Active" : "Not Active")});
    // Taken after the link line above has been built from a separate call, so the two can differ
    // if the connection changes in between. Everything below comes from this single snapshot, or
    // from a default one when there is no MSI server.
    const TVelMSIServer::TStatusSnapshot s = msi ? msi->StatusSnapshot() : TVelMSIServer::TStatusSnapshot{};
    out.insert(out.end(), {"Primary MSI Connection Status-", "{", " "});
    // Found decides whether the connection fields mean anything. If it is false, only "Not Found"
    // is printed, but the pending lists that follow are written either way.
    if (s.Found)
        out.insert(out.end(), {"CT Server Name: " + platform::logEscape(s.ServerName),
                               "CT Server Port: " + std::to_string(s.ServerPort),
                               std::string("ConnState: ") + ConnStateName(s.ConnState),
                               std::string("RegisterState: ") + RegisterStateName(s.RegisterState),
                               std::string("Pooling State: ") + (s.KeepAliveOn ? "Active" : "Not Active"),
                               "Total Connection Retries: " + std::to_string(s.ConnectionRetries),
                               "Total Keep Alive Retries: " + std::to_string(s.KeepAliveRetries)});
    else
        out.push_back("Not Found");
    out.insert(out.end(), {" ", "}", " ", "....MSI Pending Transactions....", "{", " "});
    for (const TPendingItem& t : s.Transactions)
        out.insert(out.end(),
                   {"Transaction Parent Name: " + platform::logEscape(t.ParentName),
                    "Transaction Parent Port: " + std::to_string(t.ParentPort),
                    std::string("Transaction Parent Type:") + parentType(t),
                    "Transaction No: " + std::to_string(t.Number),
                    "Transaction Type: " + std::to_string(t.Type), "Transaction TDS: " + timeText(t.Due),
                    "Transaction Create TDS: " + timeText(t.Created), " "});
    if (s.Transactions.empty())
        out.push_back("Pending Transactions: 0");
    out.insert(out.end(), {" ", "}", "....MSI Pending Triggers....", "{", " "});
    for (const TPendingItem& t : s.Triggers)
        out.insert(out.end(), {"Trigger Parent Name: " + platform::logEscape(t.ParentName),
                               "Trigger Parent Port: " + std::to_string(t.ParentPort),
                               std::string("Trigger Parent Type:") + parentType(t),
                               "Trigger Type: " + std::to_string(t.Type), "Trigger TDS: " + timeText(t.Due),
                               "Trigger Create TDS: " + timeText(t.Created), " "});
    if (s.Triggers.empty())
        out.push_back("Pending Triggers: 0");
    // The first brace ends the trigger list and the second ends the link status block opened at
    // the top of the report.
    out.insert(out.end(), {" ", "}", " ", "}"});
}

void velSourceStatus(const TVELSynchManager& manager, std::vector<std::string>& out) {
    const auto db = manager.Databases();
    // The trigger count and the trigger entries below both come from this one snapshot, so they
    // agree with each other. The two connection flags are asked of the database object directly
    // and may reflect a slightly later moment.
    const TQDXDatabases::TStatusSnapshot s = db ? db->StatusSnapshot() : TQDXDatabases::TStatusSnapshot{};
    // Testing db first keeps the connection calls from running on a null object, so an absent
    // database reads as not connected. The retries line is fixed text and not a counter that is
    // read from anywhere.
    out.insert(out.end(), {" ", "Vel Source Information ..................", " ",
                           "  Static Database Connection: " + BoolToUpperYesNo(db && db->StaticConnected()),
                           "  Dynamic Database Connection: " + BoolToUpperYesNo(db && db->DynamicConnected()),
                           "  Triggers: " + std::to_string(s.Triggers.size()),
                           "  Connection Retries: 0 (the database layer makes no reconnects)",
                           "Source Runtime Triggers Information .....", "{"});
    for (const TPendingItem& t : s.Triggers)
        out.insert(out.end(),
                   {"Event Type: " + std::to_string(t.Type), "Event Sub Type: " + std::to_string(t.SubType),
                    "Event TDS: " + timeText(t.Due), "Event Create TDS: " + timeText(t.Created), " "});
    out.insert(out.end(), {"}", " ", " ", "}", " "});
}

} // namespace

// Picks one report by its sub type and lets the chosen function append to a fresh vector, so
// nothing carries over between calls. The registry report needs only the settings; the other four
// take the manager and fetch the components they need from it.
std::vector<std::string> TMgmtRequests::ReportLines(uint16_t debugSubType) const {
    std::vector<std::string> out;
    switch (debugSubType) {
    case mgmt::kDebugServerStatus:
        serverStatus(manager_, out);
        break;
    case mgmt::kDebugExtSourceStatus:
        externalSources(manager_, out);
        break;
    case mgmt::kDebugRegistry:
        registry(manager_.Settings(), out);
        break;
    case mgmt::kDebugMSIStatus:
        msiStatus(manager_, out);
        break;
    case mgmt::kDebugVelSourceStatus:
        velSourceStatus(manager_, out);
        break;
    // An unknown sub type yields an empty vector and no error. Each of the five reports writes its
    // headings even when its component is absent, so an empty result can only mean that the sub
    // type was not recognised.
    default:
        break;
    }
    return out;
}

} // namespace dirsync
