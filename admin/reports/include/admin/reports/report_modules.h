// The report modules of the "&Reports" menu: the configuration report, the host PBX
// configuration reports (one module per family of host PBX) and the configuration warnings
// report. Each reads the configuration database through fixed queries on a read-only use of
// its data source and builds a ReportDocument; nothing is written. See docs/admin.md, "Reports".
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/reports/report_document.h"
#include "admin/reports/report_rows.h"

namespace platform::db {
class Connection;
}

namespace admin {

class TRegistryData;

// What a report module does for a run; the failure texts are said through the context's
// messages and the document keeps what was produced.
class TReportModule {
public:
    virtual ~TReportModule() = default;
    void RunReport(const TRegistryData& data);
    const ReportDocument& Report() const { return document_; }
    // Whether the run got as far as printing.
    bool Printed() const { return printed_; }

protected:
    // Reads every list of the report; throws on any failure.
    virtual void OpenReportQueries(platform::db::Connection& connection) = 0;
    // Prints the detail area.
    virtual void Print(ReportWriter& out) = 0;
    virtual std::string ReportCode() const = 0;
    virtual std::string Title() const = 0;
    // Whether a detail area that printed nothing still ends with "***End of Report***".
    virtual bool EndsAnEmptyReport() const { return true; }
    const TRegistryData& Data() const { return *data_; }
    ReportDocument& Document() { return document_; }
    std::vector<ReportRow> site_;

private:
    bool ConnectReportDatabase(std::unique_ptr<platform::db::Connection>& connection);
    const TRegistryData* data_ = nullptr;
    ReportDocument document_;
    bool printed_ = false;
};

// The configuration report.
class TReportDataModule : public TReportModule {
protected:
    void OpenReportQueries(platform::db::Connection& connection) override;
    void Print(ReportWriter& out) override;
    std::string ReportCode() const override { return "CF02"; }
    std::string Title() const override { return "VEL PLEXA CONFIGURATION REPORT"; }

private:
    void printQueues(ReportWriter& out, const std::vector<std::string>& types, int kind);
    void printDetails(ReportWriter& out, const std::vector<ReportRow>& rows, const std::string& key,
                      const std::string& heading, const std::vector<ReportText>& columns,
                      const std::function<std::vector<ReportText>(const ReportRow&)>& row);
    std::vector<ReportRow> defaults_, dataDefaults_, devices_, queueDetails_, cli_, ddi_, users_,
        operatorOptions_, operatorQueues_, operatorGroups_, agentSkills_, reasons_, completionGroups_,
        completionCodes_, skills_, queues_, overflows_, filters_, outOfHours_, pageGroups_, agentForwarding_;
};

// The families of host PBX and their report modules.
enum class HostFamily { Cisco, Alcatel, Alchemy, MediaPath, Halden };

class THostReportModule : public TReportModule {
public:
    explicit THostReportModule(HostFamily family) : family_(family) {}
    HostFamily Family() const { return family_; }

protected:
    void OpenReportQueries(platform::db::Connection& connection) override;
    void Print(ReportWriter& out) override;
    std::string ReportCode() const override { return "CF01"; }
    std::string Title() const override { return "HOST PBX CONFIGURATION REPORT"; }

private:
    HostFamily family_;
    std::vector<ReportRow> defaults_, devices_, queues_, filters_, overflows_, agents_;
};

// The configuration warnings report.
class TWarningReportDataMod : public TReportModule {
protected:
    void OpenReportQueries(platform::db::Connection& connection) override;
    void Print(ReportWriter& out) override;
    std::string ReportCode() const override { return "CF03"; }
    std::string Title() const override { return "VEL PLEXA WARNINGS REPORT"; }
    // A clean database prints the headings only.
    bool EndsAnEmptyReport() const override { return false; }

private:
    std::vector<ReportRow> defaults_, devices_, agents_, agentSkills_, queues_, queueAgents_, overflows_,
        skills_;
};

// The module of a menu's report by its name ("TReportDataModule", "TCiscoHostDataMod", ...),
// none for an unknown name.
std::unique_ptr<TReportModule> MakeReportModule(const std::string& name);

// The failure texts.
inline constexpr const char* kReportNoInformation =
    "It was not possible to successfully obtain information for this report";
inline constexpr const char* kReportFailed = "Unable to successfully run report";

} // namespace admin
