// The "mailto:" link the console opens for an e-mail to a contact, with the caller in its
// subject, and opening it with the desktop's mail program (never through a shell); the main
// window and the contact dialog build theirs here. GUI thread.
#pragma once

#include <string>
#include <string_view>

namespace console {

// One plain address: one "@" with text on both sides, no blanks or control characters and
// none of "?", "&", ",", ";", "<", ">" (which would add header fields or recipients).
bool IsPlainMailAddress(std::string_view address);

// "mailto:" and the trimmed address, with "?subject=" and the subject when there is one; both
// percent-encoded. Empty when the address is not a plain address.
std::string MailtoLink(std::string_view address, std::string_view subject = {});

// "Call from <cli> @ <time> on <date>" in the console's language, with the system's short
// date format and its short (the main window's) or long (the contact dialog's) time format.
enum class MailTimeFormat { Short, Long };
std::string CallMailSubject(const std::string& cli, MailTimeFormat time = MailTimeFormat::Short);

// Hands the link to the desktop's mail program; false when it could not.
bool OpenMailLink(const std::string& link);

} // namespace console
