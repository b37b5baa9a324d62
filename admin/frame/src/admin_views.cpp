/*
 * Finds the help folder under the context's program folder and sends notices, a failed help page
 * among them, to the context's messages when there are any.
 */
#include "admin/frame/admin_views.h"

#include <filesystem>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"

namespace admin {

platform::ui::HelpFolder AdminHelpFile() {
    // Without a context the path stays relative: HELP/CONFIG2 under the working directory.
    const TAdminContext* context = currentAdminContext();
    return platform::ui::HelpFolder((context ? context->ProgramFolder : std::filesystem::path()) / "HELP" /
                                    "CONFIG2");
}

void ShowHelp(int context) {
    if (!AdminHelpFile().showContext(context))
        Inform("Help is not currently available.");
}

void Inform(const std::string& text) {
    if (AdminMessages* messages = adminMessages())
        messages->Information(text);
}

} // namespace admin
