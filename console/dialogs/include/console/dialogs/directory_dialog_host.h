// What the directory, status, presence and meetings dialogs ask of the console's main window:
// its pictures, its help, and its call-control actions with the tool-button and menu states that
// follow the line they work on. The main window implements it; tests use a fake.
// GUI (main) thread only.
#pragma once

#include <QPixmap>

#include <vector>

class QAction;

namespace console {

class TCustomDisplayObject;
class TSharedPicture;

class TDirectoryDialogHost {
public:
    virtual ~TDirectoryDialogHost() = default;

    // The bitmap of one of the shared pictures (16 by 16); a null pixmap for none.
    virtual QPixmap Picture(const TSharedPicture* picture) const;
    // Opens the console's help at a context number.
    virtual void ShowHelp(int context) = 0;
    // The server's environment property "Allow Presence Status Amendments".
    virtual bool AllowPresenceStatusAmendments() const = 0;

    // The main window's call-control actions that the presence warning's tool bar shows, in
    // the tool bar's order (call, consult, blind transfer, transfer to voicemail, hold, hold
    // with notes, start conference, park, page).
    virtual std::vector<QAction*> CallControlActions() = 0;
    // The next execution of each of those actions (and of the personal park action) works on
    // `target`; nullptr gives them back their own selection.
    virtual void SetCallControlTarget(TCustomDisplayObject* target) = 0;
    // The enabled states of the tool buttons and of the directory menu for `target` (nullptr:
    // for the main window's own selection).
    virtual void SetupToolButtonState(TCustomDisplayObject* target) = 0;
    virtual void SetDirectoryMenuStatus(TCustomDisplayObject* target) = 0;
    // The main window's selected directory line, or nullptr.
    virtual TCustomDisplayObject* SelectedDisplayObject() const = 0;
};

// A drawn stand-in for a shared picture: a 16 by 16 glyph whose colour and mark follow the
// picture's list and index, so that different pictures look different.
QPixmap DrawnPicture(const TSharedPicture* picture);

} // namespace console
