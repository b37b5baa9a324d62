// The boxes and text helpers the configuration editors share (the ACD editor and the LDAP set-up).
#pragma once

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>

#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "platform/text.h"

namespace admin::editor_detail {

inline std::string trimmed(std::string_view text) {
    return std::string(platform::trim(text));
}

// The answers of the pending questions, as the editors return them.
inline constexpr int kAnswerYes = static_cast<int>(ModalAnswer::Yes),
                     kAnswerNo = static_cast<int>(ModalAnswer::No);

inline bool containsQuote(std::string_view text) {
    return text.find('\'') != std::string_view::npos || text.find('"') != std::string_view::npos;
}

inline void inform(const std::string& text) {
    if (AdminMessages* m = adminMessages())
        m->Information(text);
}

// Digits, space, "#", "(", ")", "*", "+" and "." only.
inline bool validDeviceNumber(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ' ' || c == '#' || c == '(' || c == ')' || c == '*' ||
               c == '+' || c == '.';
    });
}

// A box that cannot be shown counts as No: what the question would give up is kept.
inline bool askYes(const std::string& text) {
    return ConfirmYesNo(text) == ModalAnswer::Yes;
}

} // namespace admin::editor_detail
