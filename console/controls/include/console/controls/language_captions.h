// Hands the active language's button captions and titles to the message boxes. GUI thread only.
#pragma once

#include "console/texts/string_constants.h"
#include "platform/ui_message_box.h"

namespace console {

platform::ui::DialogCaptions dialogCaptions(Language language);
// Every message box from now on uses `language`'s captions.
void applyDialogCaptions(Language language);

} // namespace console
