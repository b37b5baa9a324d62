#include "console/model/window_services.h"

#include "console/model/console_context.h"

namespace console {

ConsoleServices& consoleServices() {
    return consoleContext().Services;
}

} // namespace console
