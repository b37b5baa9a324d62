// The opening sequence the configuration editors share: the registry snapshot, the checks that both
// databases are selected, the connections, the load and the database version checks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "admin/base/registry_data.h"
#include "admin/master/sql_master.h"
#include "admin/tables/config_graphs.h"

namespace admin {

template <class Graph> struct TEditorOpeningOf {
    // The caption's title; " - Database <file name>" follows it.
    std::string Title;
    // The ACD editor keeps the file name as the configuration's description.
    bool NameDescription = false;
    // The LDAP set-up says which connection failed; the ACD editor refuses silently.
    bool ConnectionTexts = false;
    // Reads the editor's tables into the graph; a status other than 0 is a read error.
    std::function<void(TQDXSQLMaster&, Graph&, int32_t&)> Load;
};
using TEditorOpening = TEditorOpeningOf<TQDXStaticDetails>;

// Snapshots `source` and fills the three holders and the caption; false when the editor must not open (the
// box, where one is due, has been shown). Throws what the steps throw; the caller refuses on it.
// Made for the ACD editor's graph and the web editor's.
template <class Graph>
bool OpenEditorDatabases(platform::Registry& source, const TEditorOpeningOf<Graph>& opening,
                         std::string& caption, std::unique_ptr<TRegistryData>& registry,
                         std::unique_ptr<TQDXSQLMaster>& master, std::unique_ptr<Graph>& graph);
extern template bool OpenEditorDatabases(platform::Registry&, const TEditorOpeningOf<TQDXStaticDetails>&,
                                         std::string&, std::unique_ptr<TRegistryData>&,
                                         std::unique_ptr<TQDXSQLMaster>&,
                                         std::unique_ptr<TQDXStaticDetails>&);
extern template bool OpenEditorDatabases(platform::Registry&, const TEditorOpeningOf<TWebStaticDetails>&,
                                         std::string&, std::unique_ptr<TRegistryData>&,
                                         std::unique_ptr<TQDXSQLMaster>&,
                                         std::unique_ptr<TWebStaticDetails>&);

} // namespace admin
