// What the contact dialog needs of the console window beside the model: the caller of the
// selected current call and a way to open a link. The main window implements it; tests use a
// fake. Main thread only. (The server's permissions are the settings object's flags.)
#pragma once

#include <optional>
#include <string>

namespace console::dialogs {

class ContactDialogHost {
public:
    virtual ~ContactDialogHost() = default;
    // The caller number of the current-call list's selected call; none without a selection.
    virtual std::optional<std::string> SelectedCallCLI() const = 0;
    // Opens a link with the desktop's default program. False when it could not be started.
    virtual bool OpenUrl(const std::string& url) = 0;
};

// Opens `url` with xdg-open, started by argument vector (never through a shell).
bool OpenUrlWithDesktop(const std::string& url);

} // namespace console::dialogs
