// admin-demo ROOT: makes the first databases of a data root that tools/admin-keys has written:
// SQLite configuration databases (one with a small demo site: queues, agents, contacts) and a
// logging database, created as the options view's "&New" creates them (from the schema scripts
// the program carries), with Config.db and the database registry keys. The data sources go into
// ROOT/odbc.ini (ODBCINI=ROOT/odbc.ini ODBCSYSINI=ROOT), where the program must look for them
// too. The logging database's reference counters agree with the demo site's rows. An existing
// Config.db is left alone.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/sql/db_maintenance.h"
#include "admin/sql/db_settings.h"
#include "admin/sql/sql_layer.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

namespace {

// The boxes on the terminal; every question is answered Yes.
class PrintedMessages : public admin::AdminMessages {
public:
    void Information(const std::string& text) override { std::cerr << "admin-demo: " << text << "\n"; }
    admin::ModalAnswer ConfirmYesNo(const std::string&) override { return admin::ModalAnswer::Yes; }
    void SetHourglass(bool) override {}
};

bool copyBeside(const fs::path& from, const fs::path& folder) {
    std::error_code ec;
    fs::copy_file(from, folder / from.filename(), fs::copy_options::skip_existing, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: admin-demo DATA_ROOT\n";
        return 2;
    }
    const fs::path root = fs::absolute(argv[1]);
    if (!fs::exists(root / "registry.txt")) {
        std::cerr << "admin-demo: " << (root / "registry.txt").string()
                  << " is missing; run tools/admin-keys first\n";
        return 1;
    }
    if (fs::exists(root / admin::kConfigDbFileName)) {
        std::cerr << "admin-demo: " << (root / admin::kConfigDbFileName).string()
                  << " exists; left as it is\n";
        return 0;
    }
    ::setenv("ODBCINI", (root / "odbc.ini").c_str(), 1);
    ::setenv("ODBCSYSINI", root.c_str(), 1);

    platform::Registry registry(root / "registry.txt");
    PrintedMessages messages;
    admin::TAdminContext context;
    context.ProgramFolder = root;
    context.Registry = &registry;
    context.Messages = &messages;
    context.RegistryData = std::make_unique<admin::TRegistryData>(registry);
    context.RegistryData->ConfigDriver = admin::kAccessDriver;
    context.RegistryData->LogDriver = admin::kAccessDriver;

    // The databases are made from the schema scripts the program carries.
    const std::string folder = (root / "data").string() + "/";

    admin::TDatabaseList config;
    if (!admin::CreateDatabase(config, {"Config", "SpareCfg", "Spare site", folder, "", ""}, registry) ||
        !admin::CreateDatabase(config, {"Config", "DemoCfg", "Demo site", folder, "", ""}, registry))
        return 1;
    // The demo site goes into the database just created, which the data source names.
    if (!copyBeside(ADMIN_DEMO_SCRIPT, root) ||
        !admin::RunSQLScriptFile("DEMO.QDX", admin::kConfigDsn, "", "")) {
        std::cerr << "admin-demo: the demo site could not be written\n";
        return 1;
    }
    fs::remove(root / "DEMO.QDX");
    config.Rows.back().Status = admin::kStatusOpen;
    admin::SaveDatabaseList(config, "Config", registry);

    admin::TDatabaseList log;
    if (!admin::CreateDatabase(log, {"Log", "VelLogDB", "Demo logging", folder, "", ""}, registry))
        return 1;
    // The demo site's rows were written without the allocator: its counters are brought up to them.
    try {
        platform::db::Connection site = platform::db::Connection::openDsn(admin::kConfigDsn, "", "");
        platform::db::Connection logging = platform::db::Connection::openDsn(admin::kLogDsn, "", "");
        admin::RaiseUniqueCounters(site, logging);
    } catch (const platform::db::DbError& e) {
        std::cerr << "admin-demo: the reference counters could not be set: " << e.what() << "\n";
        return 1;
    }
    log.Rows.front().Status = admin::kStatusOpen;
    admin::SaveDatabaseList(log, "Log", registry);
    // The root has its logging database: the log page offers no second one.
    context.RegistryData->CreateNewLogFile = false;
    context.RegistryData->WriteConfigurationDefaults();
    std::cout << "admin-demo: databases in " << folder << ", Config.db and the database keys written\n";
    return 0;
}
