// The information box of the editing routines, and the focus they move after it.
#pragma once

#include <QWidget>

#include <string>

#include "admin/base/admin_messages.h"

namespace admin::editing {

inline void Inform(const std::string& text) {
    if (AdminMessages* messages = adminMessages())
        messages->Information(text);
}

// Focuses the control when it can take the focus (shown and enabled).
inline void FocusIfPossible(QWidget* control) {
    if (control && control->isVisible() && control->isEnabled())
        control->setFocus();
}

} // namespace admin::editing
