/*
 * Reaches the console window through the current context and copes with its absence: the window
 * lookup yields null, and the text lookup hands back the English it was given.
 */
#include "console/model/window_services.h"

#include "console/model/console_context.h"

namespace console {

ConsoleServices& consoleServices() {
    return consoleContext().Services;
}

ConsoleWindow* consoleWindow() {
    TConsoleContext* context = currentConsoleContext();
    return context ? context->Services.window : nullptr;
}

std::string GP_ConsoleText(std::string_view english) {
    const TConsoleContext* context = currentConsoleContext();
    const ConsoleWindow* window = context ? context->Services.window : nullptr;
    return window ? window->ConsoleText(english) : std::string(english);
}

} // namespace console

namespace console {

const char* WindowActionName(WindowAction action) {
    switch (action) {
#define CONSOLE_WINDOW_ACTION(name)                                                                          \
    case WindowAction::name:                                                                                 \
        return #name;
        // The list macro expands to one case per action, each returning its own spelling, so an
        // action added to the list is named here without an edit.
        CONSOLE_WINDOW_ACTIONS(CONSOLE_WINDOW_ACTION)
#undef CONSOLE_WINDOW_ACTION
    }
    return "";
}

} // namespace console
