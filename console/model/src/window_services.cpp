#include "console/model/window_services.h"

namespace console {

ConsoleServices& consoleServices() {
    static ConsoleServices services;
    return services;
}

} // namespace console
