// What the contact dialogs need of the console window beside the model: the server's
// environment permissions as the console keeps them, the caller of the selected current call
// and a way to open a link. The main window implements it; tests use a fake. Main thread only.
#pragma once

#include <optional>
#include <string>

namespace console::dialogs {

class ContactDialogHost {
public:
    virtual ~ContactDialogHost() = default;
    // The environment properties "Allow Contact Amendments", "Allow Contact Deletions" and
    // "Allow Internal Contact Additions" are "Y".
    virtual bool AllowContactAmendments() const = 0;
    virtual bool AllowContactDeletions() const = 0;
    virtual bool AllowInternalContactAdditions() const = 0;
    // The caller number of the current-call list's selected call; none without a selection.
    virtual std::optional<std::string> SelectedCallCLI() const = 0;
    // Opens a link with the desktop's default program. False when it could not be started.
    virtual bool OpenUrl(const std::string& url) = 0;
};

// Opens `url` with xdg-open, started by argument vector (never through a shell).
bool OpenUrlWithDesktop(const std::string& url);

} // namespace console::dialogs
