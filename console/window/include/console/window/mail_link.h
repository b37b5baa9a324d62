// The "mailto:" link the console opens for an e-mail to a contact, with the caller in its
// subject, and opening it with the desktop's mail program (never through a shell). GUI thread.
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
// time and date formats.
std::string CallMailSubject(const std::string& cli);

// Hands the link to the desktop's mail program; false when it could not.
bool OpenMailLink(const std::string& link);

} // namespace console
