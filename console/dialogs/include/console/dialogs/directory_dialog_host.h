// What the directory, status, presence and meetings dialogs ask of the console's main window:
// its pictures, its help, and its call-control actions and the line they work on. The main
// window implements it; tests use a fake.
// GUI (main) thread only.
#pragma once

#include <QPixmap>

#include <vector>

#include "console/pictures/console_pictures.h"

class QAction;

namespace console {

class TCustomDisplayObject;
class TSharedPicture;

class TDirectoryDialogHost {
public:
    virtual ~TDirectoryDialogHost() = default;

    // The bitmap of one of the shared pictures (16 by 16), as the main window draws it; a null
    // pixmap for none.
    virtual QPixmap Picture(const TSharedPicture* picture) const;
    // Opens the console's help at a context number.
    virtual void ShowHelp(int context) = 0;

    // The main window's call-control actions that the presence warning's tool bar shows, in
    // the tool bar's order (call, consult, blind transfer, transfer to voicemail, hold, hold
    // with notes, start conference, park, page).
    virtual std::vector<QAction*> CallControlActions() = 0;
    // The next execution of each of those actions (and of the personal park action) works on
    // `target`; nullptr clears them.
    virtual void SetCallControlTarget(TCustomDisplayObject* target) = 0;

private:
    TConsolePictures pictures_;
};

} // namespace console
