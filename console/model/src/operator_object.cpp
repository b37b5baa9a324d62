#include "console/model/operator_object.h"

#include "console/agent/qdx_agent.h"

namespace console {

agent::TQDXAgent* G_OperatorOBJ = nullptr;

std::string GP_OwnClientReference() {
    return G_OperatorOBJ ? G_OperatorOBJ->P().ClientReference : std::string();
}

} // namespace console
