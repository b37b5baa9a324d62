/*
 * Line edit for device numbers that checks text before Qt inserts it, together with the checks on
 * prefixes, remote numbers and login extensions. Typing, pasting, dropping and setText share one
 * character rule while filtering() holds; a refused text leaves the edit as it was. The Validate
 * functions at the end need no widget: they take the text directly, explain a refusal in a message
 * box and return false.
 */
#include "admin/editing/device_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

#include <exception>
#include <memory>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "editing_messages.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace admin {

using editing::Inform;

TDeviceEdit::TDeviceEdit(QWidget* parent) : QLineEdit(parent) {}

// Judges one byte. Control codes below 32 pass because keyPressEvent asks about every one-byte key
// text, and Backspace or Enter must still reach QLineEdit. '7' passes, 'A' (65) does not, and a
// blank passes only with csNumericPlusSpace.
bool TDeviceEdit::IsValidChar(unsigned char code) const {
    if (code < 32 || code > 125 || (code >= '0' && code <= '9'))
        return true;
    return code == ' ' && CharSet == TCharSets::csNumericPlusSpace;
}

bool TDeviceEdit::IsValidText(std::string_view text) const {
    for (const char c : text)
        if (!IsValidChar(static_cast<unsigned char>(c)))
            return false;
    return true;
}

void TDeviceEdit::refuse() const {
    if (BeepOnInvalid)
        QApplication::beep();
}

// Text is taken or refused as a whole: "12A4" sets nothing and the old text stays. Text made of
// blanks alone skips the check, even where the character set refuses a blank.
void TDeviceEdit::setText(const QString& text) {
    assertMainThread();
    const std::string t = platform::ui::fromQt(text);
    if (filtering() && !platform::trim(t).empty() && !IsValidText(t)) {
        refuse();
        return;
    }
    QLineEdit::setText(text);
}

// The clipboard is read here only for the check. QLineEdit::paste reads it again and does the
// insertion, so the cursor and selection are handled by Qt.
void TDeviceEdit::paste() {
    assertMainThread();
    if (filtering()) {
        std::string text;
        try {
            const QClipboard* clipboard = QApplication::clipboard();
            if (!clipboard)
                return;
            text = platform::ui::fromQt(clipboard->text());
        } catch (const std::exception&) {
            return; // an unreadable clipboard pastes nothing
        }
        if (!IsValidText(text)) {
            refuse();
            return;
        }
    }
    QLineEdit::paste();
}

void TDeviceEdit::keyPressEvent(QKeyEvent* event) {
    if (filtering()) {
        // Tested before the key's own text, so that the whole clipboard content is checked and not
        // the shortcut's character.
        if (event->matches(QKeySequence::Paste)) {
            paste();
            event->accept();
            return;
        }
        const std::string typed = platform::ui::fromQt(event->text());
        // Keys without text, such as the arrows, have size 0 and go on to QLineEdit. Accepting a
        // refused key keeps Qt from offering it to the parent widget.
        if (typed.size() == 1 && !IsValidChar(static_cast<unsigned char>(typed.front()))) {
            refuse();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TDeviceEdit::contextMenuEvent(QContextMenuEvent* event) {
    // createStandardContextMenu leaves ownership with the caller, so the menu is freed here after
    // exec returns.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's paste goes through the same check as the keyboard's.
    for (QAction* action : menu->actions())
        if (action->objectName() == "edit-paste") {
            // The standard action is already connected to QLineEdit's own paste. Without this
            // disconnect one click would also run that unchecked paste.
            disconnect(action, nullptr, this, nullptr);
            connect(action, &QAction::triggered, this, [this] { paste(); });
        }
    menu->exec(event->globalPos());
}

void TDeviceEdit::dropEvent(QDropEvent* event) {
    if (filtering() && event->mimeData() && !IsValidText(platform::ui::fromQt(event->mimeData()->text()))) {
        refuse();
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

bool ValidateExternalPrefix(std::string_view prefix) {
    prefix = platform::trim(prefix);
    if (!prefix.empty() && ContainsInvalidPhoneChars(prefix)) {
        Inform("External prefix must be numeric.");
        return false;
    }
    return true;
}

bool ValidateRemoteNumber(std::string_view number, int32_t maxInternalDigits) {
    number = platform::trim(number);
    if (number.empty())
        return true;
    if (ContainsInvalidPhoneChars(number)) {
        Inform("Remote Number must be numeric.");
        return false;
    }
    // A number no longer than the internal numbers counts as internal: with maxInternalDigits 4,
    // "1234" is refused and "12345" accepted. The cast keeps the comparison signed.
    if (static_cast<int64_t>(number.size()) <= maxInternalDigits) {
        Inform("Remote Number cannot be an internal device number.");
        return false;
    }
    return true;
}

// A lookup that raises counts as "not a gateway", so callers need no handler of their own.
bool IsGatewayDevice(std::string_view device, const TQDXStaticDetails& graph) {
    try {
        return graph.ResourceGroups.IsGatewayDevice(device);
    } catch (const std::exception&) {
        return false;
    }
}

bool ValidateAutoLoginExtension(const TQDXAgentDetails* currentAgent, std::string_view extension,
                                const TRegistryFields& registry, const TQDXAgentList& agents) {
    try {
        if (extension.empty()) {
            Inform("You must specify an auto login extension.\n\rPlease enter a login extension.");
            return false;
        }
        if (registry.DeviceConfiguration == "Device Numbers" && ContainsInvalidPhoneChars(extension)) {
            Inform("The auto login number must not contain non numeric characters.\n\rPlease enter a valid "
                   "number");
            return false;
        }
        for (const auto& agent : agents) {
            // The agent being edited is skipped by reference, so keeping its own extension is no
            // duplicate. With a null currentAgent each agent in the list is compared.
            if (currentAgent && agent->AgentRef == currentAgent->AgentRef)
                continue;
            // RemoteNumber is compared as a login extension only for agents whose ExternalPrefix
            // is this marker; the same number on another agent is no clash.
            if (agent->ExternalPrefix == "LOCALNONIPAGENT" && agent->RemoteNumber == extension) {
                Inform("A user with this auto login extension already exists.\n\r"
                       "Please enter a different login extension.");
                return false;
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace admin
