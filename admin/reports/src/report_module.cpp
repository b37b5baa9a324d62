#include "admin/reports/report_modules.h"

#include <ctime>

#include "admin/base/admin_messages.h"
#include "admin/base/registry_data.h"
#include "platform/db.h"

namespace admin {

namespace {

void say(const std::string& text) {
    if (AdminMessages* messages = adminMessages())
        messages->Information(text);
}

} // namespace

bool TReportModule::ConnectReportDatabase(std::unique_ptr<platform::db::Connection>& connection) {
    // The report reads through the configuration database's own data source; no temporary
    // system data source is registered (nothing would use it). A failure to connect is silent.
    try {
        connection = std::make_unique<platform::db::Connection>(
            platform::db::Connection::openDsn(data_->ConfigDSN, data_->ConfigLogin, data_->ConfigPassword));
        return connection->isOpen();
    } catch (const std::exception&) {
        return false;
    }
}

void TReportModule::RunReport(const TRegistryData& data) {
    data_ = &data;
    document_ = ReportDocument();
    printed_ = false;
    try {
        std::unique_ptr<platform::db::Connection> connection;
        if (!ConnectReportDatabase(connection))
            return;
        try {
            site_ = ReadRows(*connection, "SELECT * FROM Site_Details");
            OpenReportQueries(*connection);
        } catch (const std::exception&) {
            say(kReportNoInformation);
            return;
        }
        document_.ReportCode = "Report Code: " + ReportCode();
        document_.Title = Title();
        document_.Printed = ReportDateTime(std::time(nullptr));
        if (!site_.empty()) {
            document_.ProductName = Col(site_.front(), "Product_Name");
            document_.CompanyName = Col(site_.front(), "Company_Name");
        }
        document_.ConfigDescription = data.ConfigDescription;
        document_.ConfigFile = data.ConfigDatabase;
        ReportWriter out(document_);
        Print(out);
        if (!document_.Lines.empty() || EndsAnEmptyReport())
            out.EndOfReport();
        printed_ = true;
    } catch (const std::exception&) {
        say(kReportFailed);
    }
}

std::unique_ptr<TReportModule> MakeReportModule(const std::string& name) {
    if (name == "TReportDataModule")
        return std::make_unique<TReportDataModule>();
    if (name == "TWarningReportDataMod")
        return std::make_unique<TWarningReportDataMod>();
    if (name == "TCiscoHostDataMod")
        return std::make_unique<THostReportModule>(HostFamily::Cisco);
    if (name == "TAlcatelHostDataMod")
        return std::make_unique<THostReportModule>(HostFamily::Alcatel);
    if (name == "TNetworkAlchemyHostDataMod")
        return std::make_unique<THostReportModule>(HostFamily::Alchemy);
    if (name == "TMediaPathHostDataMod")
        return std::make_unique<THostReportModule>(HostFamily::MediaPath);
    if (name == "THostDataMod")
        return std::make_unique<THostReportModule>(HostFamily::Halden);
    return nullptr;
}

} // namespace admin
