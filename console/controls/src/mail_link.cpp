/*
 * Builds a mailto link from checked and encoded parts and passes it to the desktop. MailtoLink
 * trims the address, tests it with IsPlainMailAddress and returns an empty string on failure.
 * OpenMailLink turns that empty string into false, so a caller can chain the two without a test in
 * between.
 */
#include "console/controls/mail_link.h"

#include <QDate>
#include <QDesktopServices>
#include <QLocale>
#include <QTime>
#include <QUrl>

#include <algorithm>

#include "console/texts/message_text_globals.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace console {

using platform::ui::fromQt;
using platform::ui::toQt;

namespace {
std::string encoded(std::string_view text, const char* keep) {
    return QUrl::toPercentEncoding(toQt(std::string(text)), keep).toStdString();
}
} // namespace

bool IsPlainMailAddress(std::string_view address) {
    const size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
        address.find('@', at + 1) != std::string_view::npos)
        return false;
    return std::none_of(address.begin(), address.end(), [](char c) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 letters, do not compare as negative
        // and get refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 0x7f || std::string_view("?&,;<>\"").find(c) != std::string_view::npos;
    });
}

std::string MailtoLink(std::string_view address, std::string_view subject) {
    const std::string_view plain = platform::trim(address);
    if (!IsPlainMailAddress(plain))
        return {};
    // The "@" stays readable, while reserved characters become %XX: a "&" in a subject turns into
    // %26 and cannot start another field.
    std::string link = "mailto:" + encoded(plain, "@");
    if (!subject.empty())
        link += "?subject=" + encoded(subject, "");
    return link;
}

std::string CallMailSubject(const std::string& cli, MailTimeFormat time) {
    const QLocale locale = QLocale::system();
    const QLocale::FormatType timeFormat =
        time == MailTimeFormat::Long ? QLocale::LongFormat : QLocale::ShortFormat;
    return strCALL_FROM_TEXT + " " + cli + " @ " + fromQt(locale.toString(QTime::currentTime(), timeFormat)) +
           " " + strON_TEXT + " " + fromQt(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
}

bool OpenMailLink(const std::string& link) {
    return !link.empty() && QDesktopServices::openUrl(QUrl(toQt(link), QUrl::StrictMode));
}

} // namespace console
