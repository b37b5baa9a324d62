// The console's message boxes, the status-bar text and the mouse cursor.
//
// A box may be asked for on any thread (GP_DisplayMsgBox): the request is posted to the main
// thread's loop and the caller never waits for the operator; the box itself always runs on the
// main thread (GP_AutoMsgBox), so several requests queue up and are shown one after another.
// The boxes are shown through ConsoleMessageBoxes, which the window implements on its
// message-box service and tests script.
#pragma once

#include <cstdint>
#include <string>

#include "console/model/window_services.h"

namespace console {

// The message-box buttons, as a 16-bit set of the class library's button flags.
enum TMsgDlgBtn : uint16_t {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
    mbHelp = 1 << 10,
};
using TMsgDlgButtons = uint16_t;

// The kinds of GP_DisplayMsgBox.
enum MsgBoxKind : int {
    kMsgBoxInformation = 1, // download errors and failure texts
    kMsgBoxConnectionLost = 2,
    kMsgBoxPhoneOutOfService = 3,
    kMsgBoxSwitchServer = 4,
    kMsgBoxPhoneSettingsChanged = 5,
};

// Information boxes (the information icon) and questions on the main thread. Main thread only.
class ConsoleMessageBoxes {
public:
    virtual ~ConsoleMessageBoxes() = default;
    // Shows the box modally; returns the button pressed.
    virtual ModalResult ShowInformation(const std::string& text, TMsgDlgButtons buttons) = 0;
    // A question (the question icon) with its title, modally; `defaultButton` has the focus.
    // Returns the button pressed (Cancel when the box is closed).
    virtual ModalResult ShowQuestion(const std::string& caption, const std::string& text,
                                     TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) = 0;
    // Shows the phone-out-of-service box (OK) modally until it is answered or closed with
    // ClosePendingBox. False when the box could not be created (nothing was shown).
    virtual bool ShowPendingBox(const std::string& text) = 0;
    // Closes the box of ShowPendingBox as if OK had been pressed.
    virtual void ClosePendingBox() = 0;
};

// Any thread. Posts the box to the main thread and returns at once. Without a main loop (no
// window yet) the request is logged and dropped.
void GP_DisplayMsgBox(const std::string& text, TMsgDlgButtons buttons, int kind);

// Main thread. Shows the box by kind.
void GP_AutoMsgBox(const std::string& text, TMsgDlgButtons buttons, int kind);

// Main thread. True while the phone-out-of-service box is open; closing it answers OK.
bool GP_PendingErrorBoxOpen();
void GP_ClosePendingErrorBox();

// Main thread. Restores and brings the console to the front: mode 0 only while the current-call
// list is empty, modes 1 and 2 always, other modes never.
void GP_MaximizeApp(int mode);

// Main thread. Sets the text of a status-bar panel (0-based) and repaints the window.
void GP_UpdateStatusBar(const std::string& text, int panel);
// Main thread. The hour-glass cursor on and off.
void GP_MouseOff();
void GP_MouseOn();

} // namespace console
