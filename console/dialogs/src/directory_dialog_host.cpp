/*
 * Fetches the pixmap for a shared picture through `pictures_`.
 */
#include "console/dialogs/directory_dialog_host.h"

namespace console {

QPixmap TDirectoryDialogHost::Picture(const TSharedPicture* picture) const {
    return pictures_.Picture(picture);
}

} // namespace console
