/*
 * Builds the standard dialog captions for one language and installs them for the platform's
 * message boxes: dialogCaptions looks each text up by its DialogText value, and
 * applyDialogCaptions passes the filled record to platform::ui.
 */
#include "console/controls/language_captions.h"

namespace console {

// A caption field added to DialogCaptions needs its own line here; without one it keeps its
// default value.
platform::ui::DialogCaptions dialogCaptions(Language l) {
    platform::ui::DialogCaptions c;
    c.ok = dialogText(DialogText::Ok, l);
    c.cancel = dialogText(DialogText::Cancel, l);
    c.yes = dialogText(DialogText::Yes, l);
    c.no = dialogText(DialogText::No, l);
    c.abort = dialogText(DialogText::Abort, l);
    c.retry = dialogText(DialogText::Retry, l);
    c.ignore = dialogText(DialogText::Ignore, l);
    c.all = dialogText(DialogText::All, l);
    c.noToAll = dialogText(DialogText::NoToAll, l);
    c.yesToAll = dialogText(DialogText::YesToAll, l);
    c.help = dialogText(DialogText::Help, l);
    c.information = dialogText(DialogText::Information, l);
    c.warning = dialogText(DialogText::Warning, l);
    c.error = dialogText(DialogText::Error, l);
    c.confirm = dialogText(DialogText::Confirm, l);
    return c;
}

void applyDialogCaptions(Language language) {
    platform::ui::setDialogCaptions(dialogCaptions(language));
}

} // namespace console
