// The gateway load's progress (" Load CT Gateway Information"): runs the gateway graph's load
// once, shows the loaders' label and gauge and lets the administrator cancel between tables and
// rows. Qt-free; the dialog of ctgateway_form.h shows it. The cancel flag is cleared when a load
// starts and when it ends, so a cancelled load never cuts a later one short; whether the load
// was cancelled stays readable as Completed(). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "admin/base/load_progress.h"

namespace admin {

class TAdminContext;
class TQDXSQLMaster;
class TQDXStaticDetails;

class TGatewayLoadInfo final : public TLoadProgress {
public:
    explicit TGatewayLoadInfo(TAdminContext& context) : context_(context) {}
    ~TGatewayLoadInfo() override;
    TGatewayLoadInfo(const TGatewayLoadInfo&) = delete;
    TGatewayLoadInfo& operator=(const TGatewayLoadInfo&) = delete;

    void SetLoadDetails(TQDXStaticDetails* graph, int32_t* status, std::string kind, TQDXSQLMaster* master);
    // "Start Loading" (or the start the dialog posts itself): runs the load when the kind is
    // "CTGATEWAY" in any case and it has not started; true when it ran.
    bool Start();
    bool Started() const { return started_; }
    // "Cancel Loading": true when the administrator confirmed; the dialog then closes.
    bool CancelLoading();
    // The dialog closed without a confirmed cancel.
    bool Completed() const { return completed_; }

    void SetLabel(const std::string& text) override;
    void SetGaugeRange(int minimum, int maximum) override;
    void SetGaugePosition(int position) override;
    bool Aborted() const override { return cancelled_; }

    std::string Label;
    int GaugeMinimum = 0, GaugeMaximum = 0, GaugePosition = 0;
    // The view's refresh after each change, and its close.
    std::function<void()> OnChanged, OnClose;

private:
    void close();

    TAdminContext& context_;
    TQDXStaticDetails* graph_ = nullptr;
    int32_t* status_ = nullptr;
    std::string kind_;
    TQDXSQLMaster* master_ = nullptr;
    bool started_ = false, cancelled_ = false, completed_ = false, closed_ = false;
};

inline constexpr const char* kGatewayLoadCancelQuestion =
    "Are you sure, you want to exit loading CT Gateway Data ";

} // namespace admin
