#include "admin/base/admin_context.h"

#include <atomic>
#include <stdexcept>

#include "admin/base/admin_messages.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "platform/loop.h"
#include "platform/paths.h"

namespace admin {

namespace {
// The one pointer behind adminContext(): set by the context itself, never owning.
std::atomic<TAdminContext*> gCurrent{nullptr};
} // namespace

TAdminContext::TAdminContext() : ProgramFolder(platform::programFolder()), outer_(gCurrent.exchange(this)) {}

TAdminContext::~TAdminContext() {
    // The log goes first: closing it may still write to the exception log of this context.
    OpLog.reset();
    RegistryData.reset();
    TAdminContext* self = this;
    gCurrent.compare_exchange_strong(self, outer_);
}

TAdminContext& adminContext() {
    TAdminContext* context = gCurrent.load();
    if (context == nullptr)
        throw std::logic_error("No administration context");
    return *context;
}

TAdminContext* currentAdminContext() {
    return gCurrent.load();
}

void assertMainThread(const char* function, const char* file, int line) {
    const TAdminContext* context = gCurrent.load();
    if (context != nullptr && context->MainLoop != nullptr)
        context->MainLoop->assertLoopThread(function, file, line);
}

AdminMessages* adminMessages() {
    const TAdminContext* context = gCurrent.load();
    return context != nullptr ? context->Messages : nullptr;
}

HourglassCursor::HourglassCursor() {
    if (AdminMessages* messages = adminMessages())
        messages->SetHourglass(true);
}

HourglassCursor::~HourglassCursor() {
    if (AdminMessages* messages = adminMessages())
        messages->SetHourglass(false);
}

} // namespace admin
