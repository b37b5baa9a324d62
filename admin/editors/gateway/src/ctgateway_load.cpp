#include "admin/gateway/ctgateway_load.h"

#include <exception>

#include "admin/base/admin_context.h"
#include "admin/base/op_log.h"
#include "admin/editors/editor_boxes.h"
#include "admin/master/sql_master.h"
#include "admin/sql/sql_layer.h"

#include "platform/text.h"

namespace admin {

TGatewayLoadInfo::~TGatewayLoadInfo() {
    if (context_.LoadProgress == this)
        context_.LoadProgress = nullptr;
}

void TGatewayLoadInfo::SetLoadDetails(TQDXStaticDetails* graph, int32_t* status, std::string kind,
                                      TQDXSQLMaster* master) {
    graph_ = graph;
    status_ = status;
    kind_ = std::move(kind);
    master_ = master;
    started_ = cancelled_ = completed_ = closed_ = false;
}

bool TGatewayLoadInfo::Start() {
    if (started_ || platform::upperCase(kind_) != "CTGATEWAY" || graph_ == nullptr || master_ == nullptr)
        return false;
    started_ = true;
    cancelled_ = false;
    TLoadProgress* previous = context_.LoadProgress;
    context_.LoadProgress = this;
    int32_t status = 0;
    try {
        master_->LoadGatewayStaticDetails(*graph_, status);
    } catch (const std::exception&) {
    }
    context_.LoadProgress = previous;
    if (status_ != nullptr)
        *status_ = status;
    if (context_.OpLog)
        context_.OpLog->WriteEntry("LoadInfoFromDatabase() : Date/Time(" + LogDateTime() + ")");
    close();
    // The flag has done its work; the next load starts clean.
    cancelled_ = false;
    return true;
}

bool TGatewayLoadInfo::CancelLoading() {
    if (!editor_detail::askYes(kGatewayLoadCancelQuestion))
        return false;
    cancelled_ = true;
    close();
    return true;
}

void TGatewayLoadInfo::close() {
    if (closed_)
        return;
    closed_ = true;
    completed_ = !cancelled_;
    if (OnClose)
        OnClose();
}

void TGatewayLoadInfo::SetLabel(const std::string& text) {
    Label = text;
    if (OnChanged)
        OnChanged();
}

void TGatewayLoadInfo::SetGaugeRange(int minimum, int maximum) {
    GaugeMinimum = minimum;
    GaugeMaximum = maximum;
    if (OnChanged)
        OnChanged();
}

void TGatewayLoadInfo::SetGaugePosition(int position) {
    GaugePosition = position;
    if (OnChanged)
        OnChanged();
}

} // namespace admin
