/*
 * Reads the client reference through the current console context, giving an empty string without a
 * context or operator object.
 */
#include "console/model/operator_object.h"

#include "console/agent/qdx_agent.h"
#include "console/model/console_context.h"

namespace console {

std::string GP_OwnClientReference() {
    const TConsoleContext* context = currentConsoleContext();
    return context && context->G_OperatorOBJ ? context->G_OperatorOBJ->P().ClientReference : std::string();
}

} // namespace console
