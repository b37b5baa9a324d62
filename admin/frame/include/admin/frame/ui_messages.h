// The administration program's message boxes and cursor on platform::ui (showMessage, the
// hour-glass), and the single-instance guard of its start. GUI thread only.
#pragma once

#include <filesystem>
#include <memory>

#include "admin/base/admin_messages.h"

namespace platform::ui {
class SingleInstance;
}

namespace admin {

class UiAdminMessages final : public AdminMessages {
public:
    void Information(const std::string& text) override;
    ModalAnswer ConfirmYesNo(const std::string& text) override;
    ModalAnswer ConfirmYesNoCancel(const std::string& text) override;
    ModalAnswer InformOkCancel(const std::string& text) override;
    void SetHourglass(bool on) override;
};

// The guard that keeps this start the only running administration program of the data root (or
// of `folder`); main keeps it for the program's life. None when another one runs: that one has
// been asked to come to the front, and this start ends with exit code 0.
std::unique_ptr<platform::ui::SingleInstance> CheckSingleInstance(const std::filesystem::path& folder = {});

} // namespace admin
