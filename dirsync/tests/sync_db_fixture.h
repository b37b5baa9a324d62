// The sync service's two databases made by the administration program's schema scripts, on
// SQLite files or on the shared PostgreSQL server, with the rows of a small site; and a database
// layer on them whose results and reports the test reads.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../../admin/sql/tests/sql_fixture.h"
#include "dirsync/settings.h"
#include "dirsync/sync_databases.h"
#include "platform/db_install.h"

namespace dirsync::testing {

using admin::testing::Engine;
namespace db = platform::db;
namespace dir = dirsync::directory;

class SyncDbTest : public admin::testing::AdminDbTest {
protected:
    struct Result {
        std::unique_ptr<TSynchRecord> record;
        int32_t transactionNo = 0;
        int32_t result = 99;
    };

    void SetUp() override {
        AdminDbTest::SetUp();
        buildDatabase(1);
        buildDatabase(0);
        ASSERT_FALSE(HasFatalFailure());
        for (const char* script : {"SYNC_SITE.QDX", "SYNC_CONTACTS.QDX"})
            std::filesystem::copy_file(std::filesystem::path(SYNC_TEST_DIR) / script, file(script));
        ASSERT_TRUE(admin::RunSQLScriptFile("SYNC_SITE.QDX", admin::kConfigDsn, login(), ""));
        for (const char* dsn : {admin::kConfigDsn, admin::kLogDsn})
            ASSERT_TRUE(admin::RunSQLScriptFile("SYNC_CONTACTS.QDX", dsn, login(), "")) << dsn;
        for (const char* dsn : {admin::kConfigDsn, admin::kLogDsn})
            databaseNames_.push_back(
                db::DataSources::entry(dsn, "Database", db::DsnScope::System).value_or(""));
        TDatabaseInstance* instances[] = {&settings_.Databases.Configuration, &settings_.Databases.Logging};
        for (int i = 0; i < 2; ++i) {
            TDatabaseInstance& d = *instances[i];
            d.Open = true;
            d.Driver = driver();
            d.Server = postgres() ? server() : "";
            d.Database = databaseNames_[static_cast<size_t>(i)];
            d.Login = login();
            d.DataSourceName = i == 0 ? "Sync Static" : "Sync Dynamic";
        }
    }

    void TearDown() override {
        layer_.reset();
        AdminDbTest::TearDown();
    }

    // A layer on the two databases, connected when asked.
    TSyncDatabases& layer(bool connected = true) {
        layer_ = std::make_unique<TSyncDatabases>(settings_);
        TQDXDatabases::Events e;
        e.OnLog = [this](const std::string& text) {
            std::lock_guard hold(mutex_);
            logs_.push_back(text);
        };
        e.OnError = [this](const std::string& routine, const std::string& extra, const std::string& info,
                           const std::string&) {
            std::lock_guard hold(mutex_);
            errors_.push_back(routine + "|" + extra + "|" + info);
        };
        e.OnTableError = [this](int32_t kind, const std::string& table, int32_t) {
            std::lock_guard hold(mutex_);
            tableErrors_.push_back(std::to_string(kind) + ":" + table);
        };
        e.OnSynchResult = [this](TExternalSource*, std::unique_ptr<TSynchRecord> record, platform::WallTime,
                                 int32_t transactionNo, int32_t result) {
            {
                std::lock_guard hold(mutex_);
                results_.push_back({std::move(record), transactionNo, result});
            }
            changed_.notify_all();
        };
        layer_->SetEvents(std::move(e));
        layer_->SetConnections(settings_.Databases);
        if (connected) {
            int32_t code = -99;
            layer_->ConnectDynamicDatabase(code);
            EXPECT_EQ(code, 0);
            layer_->ConnectStaticDatabase(code);
            EXPECT_EQ(code, 0);
        }
        return *layer_;
    }

    void submit(std::unique_ptr<TSynchRecord> record, int32_t transactionNo = 1) {
        TSynchRecordRequest request;
        request.TransactionNo = transactionNo;
        request.SynchRecord = std::move(record);
        layer_->PSynchDBReq(std::move(request));
    }

    Result waitResult() {
        std::unique_lock hold(mutex_);
        const bool came =
            changed_.wait_for(hold, std::chrono::seconds(60), [this] { return !results_.empty(); });
        if (!came)
            return {};
        Result r = std::move(results_.front());
        results_.pop_front();
        return r;
    }

    // The answer of a request that failed (reason -1), with its record.
    static std::unique_ptr<TSynchRecordResponse> failedAnswer(TSynchRecordRequest& request) {
        auto r = std::make_unique<TSynchRecordResponse>();
        r->Source = request.Source;
        r->SynchRecord = std::move(request.SynchRecord);
        r->Reason = -1;
        r->TransactionNo = request.TransactionNo;
        return r;
    }

    // Every row of the directory tables of a database (1 configuration, 0 logging), sorted, a
    // row that is there twice twice.
    std::multiset<std::string> directoryRows(int kind) {
        static const std::pair<const char*, const char*> kTables[] = {
            {"Contact_Header", "Contact_Unique_Ref, Contact_Type, User_Unique_Ref, Contact_Category, "
                               "Source_Unique_Ref, Source_Unique_ID, Rule_Unique_Ref"},
            {"Contact_Items",
             "Contact_Item_Ref, Contact_Unique_Ref, Contact_Property_Ref, Property_Data, Property_Seq"},
            {"Contact_Numbers",
             "Number_Unique_Ref, Contact_Unique_Ref, Device_Type, Device_Number, DataSourceType"},
            {"Contact_Info", "Info_Unique_Ref, Contact_Unique_Ref, Absent_Message, Information"},
            {"Directory_Group_Numbers",
             "Directory_Group_Number_Ref, Directory_Group_Unique_Ref, Number_Unique_Ref, BLF"}};
        db::Connection c = connect(kind);
        std::multiset<std::string> out;
        for (const auto& [table, columns] : kTables) {
            db::Statement st(c, std::string("SELECT ") + columns + " FROM " + table);
            st.execute();
            while (st.next()) {
                std::string line = table;
                for (size_t i = 0; i < st.columnCount(); ++i)
                    line += "|" + st.row().at(i).asText();
                out.insert(line);
            }
        }
        return out;
    }

    // The first column of the first row.
    std::string value(int kind, const std::string& sql) {
        db::Connection c = connect(kind);
        db::Statement st(c, sql);
        st.execute();
        return st.next() ? st.row().at(0).asText() : "(none)";
    }

    std::vector<std::string> logs() {
        std::lock_guard hold(mutex_);
        return logs_;
    }
    std::vector<std::string> errors() {
        std::lock_guard hold(mutex_);
        return errors_;
    }

    TConfigurationDetails settings_;
    std::vector<std::string> databaseNames_; // configuration, logging
    std::unique_ptr<TSyncDatabases> layer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Result> results_;
    std::vector<std::string> logs_, errors_, tableErrors_;
};

} // namespace dirsync::testing
