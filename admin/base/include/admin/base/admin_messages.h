// The administration program's message boxes and hour-glass, as its Qt-free units ask for them.
// The frame implements them on platform::ui::showMessage (admin/ui_messages.h); tests answer
// them with platform::ui::ScriptedAnswers. Main thread only.
#pragma once

#include <string>

namespace admin {

// The answers, with the class library's modal-result values.
enum class ModalAnswer : int { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

class AdminMessages {
public:
    virtual ~AdminMessages() = default;
    // An information box with OK, modally.
    virtual void Information(const std::string& text) = 0;
    // A confirmation box with Yes and No, modally; the button pressed. May raise when the box
    // cannot be shown.
    virtual ModalAnswer ConfirmYesNo(const std::string& text) = 0;
    // A confirmation box with Yes, No and Cancel; an information box with OK and Cancel. By
    // default the Yes/No box answers them (No standing for Cancel in the second).
    virtual ModalAnswer ConfirmYesNoCancel(const std::string& text) { return ConfirmYesNo(text); }
    virtual ModalAnswer InformOkCancel(const std::string& text) {
        return ConfirmYesNo(text) == ModalAnswer::Yes ? ModalAnswer::Ok : ModalAnswer::Cancel;
    }
    // The hour-glass over the program on or off.
    virtual void SetHourglass(bool on) = 0;
};

// The messages of the program's context; none while it has none (a box is then not shown).
AdminMessages* adminMessages();

// Shows the hour-glass for the length of a scope and restores the normal cursor at its end.
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

} // namespace admin
