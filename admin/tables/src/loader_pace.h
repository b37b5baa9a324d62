// The pace of the long loaders of admin_tables: they serve the main loop every 64 rows or 16 ms
// instead of sleeping once a row, drive the load-progress form of the context while one is shown
// and stop when it is cancelled. Shared by the sources of admin_tables only. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/base/load_progress.h"
#include "admin/sql/sql_layer.h"
#include "platform/clock.h"
#include "platform/loop.h"

namespace admin::loader_pace {

using platform::db::Row;
using platform::db::Value;

// Serves the main loop every 64 rows or 16 ms instead of once a row, so a load of many rows keeps
// the window and the progress form's cancel button alive without sleeping; drives the form's
// label and gauge while one is shown.
class LoaderPace {
public:
    static constexpr int kRowsPerServe = 64;
    static constexpr uint64_t kMsPerServe = 16;

    explicit LoaderPace(const std::string& label) : lastServe_(platform::tickCount()) {
        if (TLoadProgress* p = progress()) {
            p->SetLabel(label);
            p->SetGaugeRange(0, 0);
            p->SetGaugePosition(0);
        }
    }
    static TLoadProgress* progress() {
        TAdminContext* context = currentAdminContext();
        return context ? context->LoadProgress : nullptr;
    }
    static bool aborted() {
        const TLoadProgress* p = progress();
        return p != nullptr && p->Aborted();
    }
    // Sets the gauge's top from `countSql` while a form is shown.
    void setMaximum(platform::db::Connection& link, const std::string& countSql) {
        rows_ = 0;
        if (TLoadProgress* p = progress()) {
            platform::db::Statement count(link, countSql);
            count.execute();
            p->SetGaugeRange(0, count.next() ? static_cast<int>(count.row().at(0).asInteger()) : 0);
            p->SetGaugePosition(0);
        }
    }
    // After each row; true when the load is to stop.
    bool afterRow() {
        ++rows_;
        if (++sinceServe_ < kRowsPerServe && platform::tickCount() - lastServe_ < kMsPerServe)
            return false;
        return serve();
    }
    // Shows the position and lets the window's messages run; true when cancelled.
    bool serve() {
        sinceServe_ = 0;
        if (TLoadProgress* p = progress())
            p->SetGaugePosition(rows_);
        if (TAdminContext* context = currentAdminContext(); context && context->MainLoop)
            context->MainLoop->processPendingOnce(platform::tickCount());
        lastServe_ = platform::tickCount();
        return aborted();
    }

private:
    int rows_ = 0;
    int sinceServe_ = 0;
    uint64_t lastServe_;
};

enum class Paced { Done, Aborted };

// Runs `select` (with `params`) and `onRow` for each row at the pace above.
inline Paced pacedRows(platform::db::Connection& link, LoaderPace& pace, const std::string& select,
                       const std::vector<Value>& params, const std::function<void(const Row&)>& onRow) {
    platform::db::Statement query(link, select);
    for (size_t i = 0; i < params.size(); ++i)
        query.bind(i + 1, params[i]);
    query.execute();
    while (query.next()) {
        onRow(query.row());
        if (pace.afterRow())
            return Paced::Aborted;
    }
    pace.serve();
    return Paced::Done;
}

// A loader whose body may stop early: Failed true, the progress message, `body`; Failed false
// when it answered true. A database error goes to HandleError.
inline void runLoader(TSQLConnection& connection, const std::string& progress,
                      const std::function<bool()>& body, bool& Failed) {
    assertMainThread();
    Failed = true;
    connection.Environment().SendMessage(progress, kProgressTag);
    try {
        if (body())
            Failed = false;
    } catch (const platform::db::DbError& e) {
        connection.Environment().HandleError(e);
    }
}

} // namespace admin::loader_pace
