/*
 * Opens the configuration and log databases for an editor and loads its graph, stopping with false
 * at the first step that fails. The registry data comes first, as it names both databases and
 * their logins; the data sources, missing tables and connections must then be ready before the
 * load. Versions are checked after the load, and a database whose recorded version differs is
 * rewritten last. What was created before a failure stays in the caller's pointers, for the caller
 * to release.
 */
#include "admin/editors/editor_opening.h"

#include <exception>
#include <filesystem>

#include "admin/editors/editor_boxes.h"
#include "admin/sql/db_settings.h"
#include "admin/sql/status_texts.h"

namespace admin {

using editor_detail::inform;

template <class Graph>
bool OpenEditorDatabases(platform::Registry& source, const TEditorOpeningOf<Graph>& opening,
                         std::string& caption, std::unique_ptr<TRegistryData>& registry,
                         std::unique_ptr<TQDXSQLMaster>& master, std::unique_ptr<Graph>& graph) {
    registry = std::make_unique<TRegistryData>(source);
    TRegistryData& r = *registry;
    // Both database names are required, so the checks run before any data source is configured or
    // table added.
    if (r.ConfigStatus == "Closed" || r.ConfigDatabase.empty()) {
        inform("A Configuration database has not been selected. Please go to the main menu and select "
               "'Database', followed by 'Config DB' and either open an existing configuration databse or "
               "create and open a new configuration database");
        return false;
    }
    if (r.LogDatabase.empty()) {
        inform("A Log database has not been selected. This is required when using a configuration "
               "database.");
        return false;
    }
    // Only the file name goes into the caption: "/data/site.db" gives "site.db". A path that ends
    // in a separator has no file name, so the whole text is used instead.
    std::string name = std::filesystem::path(r.ConfigDatabase).filename().string();
    if (name.empty())
        name = r.ConfigDatabase;
    if (opening.NameDescription)
        r.ConfigDescription = name;
    caption = opening.Title + " - Database " + name;

    // The second argument tells the databases apart, 0 for the log and 1 for the configuration, as
    // it does in the version calls further down.
    if (!ConfigureDSN(r.LogDatabase, 0, r.LogDriver, r.LogServer, false) ||
        !ConfigureDSN(r.ConfigDatabase, 1, r.ConfigDriver, r.ConfigServer, false))
        return false;

    // A database made by an earlier version lacks the tables added since, which the loads read,
    // and the indexes added since.
    AddMissingConfigTables(r.ConfigLogin, r.ConfigPassword);
    AddMissingLogIndexes(r.LogLogin, r.LogPassword);

    master = std::make_unique<TQDXSQLMaster>();
    graph = std::make_unique<Graph>();
    // With ConnectionTexts set, a connection that throws is reported by its own message, which
    // tells the administrator which database is wrong. Without it the exception leaves this
    // function, and TEditorFrame::Open turns it into a plain false.
    if (opening.ConnectionTexts) {
        try {
            SetConfigConnection(master->Environment(), r);
        } catch (const std::exception&) {
            inform("Incorrect ACD database connection details.");
            return false;
        }
        try {
            SetLogConnection(master->Environment(), r);
        } catch (const std::exception&) {
            inform("Incorrect Log database connection details.");
            return false;
        }
    } else {
        SetConfigConnection(master->Environment(), r);
        SetLogConnection(master->Environment(), r);
    }
    // An exception from the load and a status other than 0 are separate failures: the first gets a
    // general connection message, the second a text looked up from the environment and the status.
    int32_t status = 0;
    try {
        opening.Load(*master, *graph, status);
    } catch (const std::exception&) {
        inform("Failed to connect, database connection details may be incorrect.");
        return false;
    }
    // The administrator who cancelled the load needs no box about it.
    if (status == kStatusLoadCancelled)
        return false;
    if (status != 0) {
        inform(ReadErrorTextOf(master->Environment(), status));
        return false;
    }

    // These receive what each database has recorded, and are compared below with the program's own
    // version to decide on a rewrite.
    std::string configVersion, logVersion;
    int32_t configMajor = 0, configMinor = 0, logMajor = 0, logMinor = 0;
    // The configuration is checked first, and if it fails the log is not checked. Either failure
    // returns before any version is rewritten.
    if (!CheckDatabaseVersion(r.ConfigDatabase, 1, r.ConfigVersionNo, r.ConfigMajorNo, r.ConfigMinorNo,
                              configVersion, configMajor, configMinor, r.ConfigLogin, r.ConfigPassword) ||
        !CheckDatabaseVersion(r.LogDatabase, 0, r.LogVersionNo, r.LogMajorNo, r.LogMinorNo, logVersion,
                              logMajor, logMinor, r.LogLogin, r.LogPassword))
        return false;
    // A version rewrite keeps the names each database holds: most editors' loads leave the graph's
    // site details empty, which would blank them.
    const auto rewrite = [&r](int kind, const std::string& database, const std::string& login,
                              const std::string& password) {
        // The names are read and written back with the new version. If they cannot be read nothing
        // is written, so the database keeps its old version details as well.
        std::string company, user, product;
        if (ReadSiteNames(kind, login, password, company, user, product))
            WriteSiteDetails(database, kind, company, user, product, r.Version, r.Major, r.Minor, login,
                             password);
    };
    // The two databases are compared separately, so one may be rewritten while the other is left
    // as it is.
    if (SiteVersionDiffers(configVersion, configMajor, configMinor, r.Version, r.Major, r.Minor))
        rewrite(1, r.ConfigDatabase, r.ConfigLogin, r.ConfigPassword);
    if (SiteVersionDiffers(logVersion, logMajor, logMinor, r.Version, r.Major, r.Minor))
        rewrite(0, r.LogDatabase, r.LogLogin, r.LogPassword);
    return true;
}

// The template's body is in a source file, so each graph type must be instantiated here; an editor
// with another graph type needs its own line or it will not link.
template bool OpenEditorDatabases(platform::Registry&, const TEditorOpeningOf<TQDXStaticDetails>&,
                                  std::string&, std::unique_ptr<TRegistryData>&,
                                  std::unique_ptr<TQDXSQLMaster>&, std::unique_ptr<TQDXStaticDetails>&);
template bool OpenEditorDatabases(platform::Registry&, const TEditorOpeningOf<TWebStaticDetails>&,
                                  std::string&, std::unique_ptr<TRegistryData>&,
                                  std::unique_ptr<TQDXSQLMaster>&, std::unique_ptr<TWebStaticDetails>&);

} // namespace admin
