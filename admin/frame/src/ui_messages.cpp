/*
 * Shows the program's messages by filling a new platform::ui::MessageRequest for each call, so no
 * setting carries over from one box to the next. The methods of UiAdminMessages check for the main
 * thread before they touch the screen. CheckSingleInstance stands apart from them and hands its
 * caller the claimed guard.
 */
#include "admin/frame/ui_messages.h"

#include "admin/base/admin_context.h"
#include "platform/ui_app.h"
#include "platform/ui_message_box.h"

namespace admin {

void UiAdminMessages::Information(const std::string& text) {
    assertMainThread();
    platform::ui::MessageRequest request;
    request.text = text;
    platform::ui::showMessage(request);
}

ModalAnswer UiAdminMessages::ConfirmYesNo(const std::string& text) {
    assertMainThread();
    platform::ui::MessageRequest request;
    request.kind = platform::ui::MessageKind::Confirmation;
    request.buttons = platform::ui::MessageButtons::YesNo;
    request.text = text;
    // The button goes over to ModalAnswer by its number, so both enums must give the same answer
    // the same value; renumbering one would change answers without a compile error.
    return static_cast<ModalAnswer>(static_cast<int>(platform::ui::showMessage(request)));
}

ModalAnswer UiAdminMessages::ConfirmYesNoCancel(const std::string& text) {
    assertMainThread();
    platform::ui::MessageRequest request;
    request.kind = platform::ui::MessageKind::Confirmation;
    request.buttons = platform::ui::MessageButtons::YesNoCancel;
    request.text = text;
    return static_cast<ModalAnswer>(static_cast<int>(platform::ui::showMessage(request)));
}

ModalAnswer UiAdminMessages::InformOkCancel(const std::string& text) {
    assertMainThread();
    platform::ui::MessageRequest request;
    request.kind = platform::ui::MessageKind::Information;
    request.buttons = platform::ui::MessageButtons::OkCancel;
    request.caption = "Information";
    request.text = text;
    return static_cast<ModalAnswer>(static_cast<int>(platform::ui::showMessage(request)));
}

void UiAdminMessages::SetHourglass(bool on) {
    assertMainThread();
    platform::ui::setHourglass(on);
}

std::unique_ptr<platform::ui::SingleInstance> CheckSingleInstance(const std::filesystem::path& folder) {
    auto instance = std::make_unique<platform::ui::SingleInstance>("qdxconfig", folder);
    // On a failed claim the guard object is destroyed on return, and the caller sees only null.
    if (!instance->claim())
        return nullptr;
    return instance;
}

} // namespace admin
