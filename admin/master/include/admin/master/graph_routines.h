// Routines the editors share on the configuration graphs: unique user logins, removing filters and
// filter items from their lists, the user of a directory contact, copying a break-hours template
// and the choice of resource groups that own devices. They hold no state. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "admin/tables/config_graphs.h"

namespace admin {

class TQDXSQLMaster;
class TRegistryData;

// `login` when no user of the graph has it (trimmed and upper-cased), else `login` followed by
// "_1", "_2", ... up to the first that none has (JSMITH, JSMITH_1, ...). MakeUniqueLoginName
// compares with the users' login names, MakeUniqueWindowsLogin with their Windows logins trimmed
// and upper-cased.
std::string MakeUniqueLoginName(std::string_view login, const TQDXStaticDetails& graph);
std::string MakeUniqueWindowsLogin(std::string_view login, const TQDXStaticDetails& graph);

// Takes out of the filter's items the first whose trimmed ItemRef equals the item's, and hands it
// to the caller (nullptr when none matched); the caller removes an emptied filter itself.
std::unique_ptr<TQDXQueueFilterItem> RemoveFilterItem(TQDXQueueFilter& filter,
                                                      const TQDXQueueFilterItem& item);
// Takes out of the list the first filter whose trimmed FilterRef equals the filter's, and hands it
// to the caller (nullptr when none matched).
std::unique_ptr<TQDXQueueFilter> RemoveQueueFilter(TQDXQueueFiltersList& filters,
                                                   const TQDXQueueFilter& filter);

// The user of a directory contact in the gateway editor's graph: found by ref, else by full name,
// else made with a new reference of kind 0 and appended. A new user gets a password no one is
// told, so that it cannot log in until the administrator sets one. nullptr, with a line in the
// exception log, when no reference could be had or something failed.
TQDXAgentDetails* CreateAgentForContact(TQDXStaticDetails& graph, TQDXSQLMaster& master,
                                        std::string_view userRef, std::string_view firstName,
                                        std::string_view surname, std::string_view branchRef,
                                        std::string_view deptRef, bool agent, bool webDirectory,
                                        std::string_view extension, std::string_view windowsLogin);
// Frees the user of `userRef` with its skill links (taken out of their skills too) and, for a
// console user ("CNSLA"), its directory and page group allocations; an empty or unknown ref does
// nothing.
void RemoveAgent(TQDXStaticDetails& graph, std::string_view userRef);

// A copy of the template under a new reference (kind 30; its items kind 31) with the first free
// description among the source's own, then it followed by "01" to "09" (cut to 48 first when it
// is 49 or 50 long), "10", ...; not the default, dated now. The caller adds it to the graph.
// nullptr when a reference could not be had.
std::unique_ptr<TBreakHoursTemplate> CopyBreakHoursTemplate(const TBreakHoursTemplate& source,
                                                            TQDXSQLMaster& master,
                                                            const TBreakHoursTemplatesList& templates);

// An entry of a choice of resource groups: its text, and its group (nullptr for "None").
struct TResourceGroupChoice {
    std::string Text;
    TResourceGroup* Group = nullptr;
};
// Without a registry snapshot nothing happens; else `choices` becomes "None" and then each group
// that owns a gateway, trunk, other or pre-queue device, for the queue class "CNSLQ" while
// "Service Queue Devices" is on only those that also own a service device.
void FillResourceGroupCombo(std::string_view queueClass, const TRegistryData* registry,
                            std::vector<TResourceGroupChoice>& choices, const TResourceGroupList& groups);

} // namespace admin
