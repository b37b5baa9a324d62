/*
 * Converts between Windows-1252 byte strings and Qt's UTF-16 text, one character at a time or
 * whole strings.
 */
#include "platform/ui_text.h"

#include "platform/charset.h"

namespace platform::ui {

QString toQt(const std::string& bytes) {
    // Each byte becomes exactly one UTF-16 unit, so the length is known beforehand and zero bytes
    // survive.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        d[i] = QChar(static_cast<char16_t>(windows1252ToUnicode(static_cast<unsigned char>(bytes[i]))));
    return out;
}

QString toQt(const char* bytes) {
    // A std::string must not be built from a null pointer.
    return bytes ? toQt(std::string(bytes)) : QString();
}

QChar toQt(char byte) {
    return QChar(static_cast<char16_t>(windows1252ToUnicode(static_cast<unsigned char>(byte))));
}

std::string fromQt(const QString& text, bool* substituted) {
    const auto units = reinterpret_cast<const char16_t*>(text.utf16());
    InboundText in = fromUtf16(std::u16string_view(units, static_cast<size_t>(text.size())));
    if (substituted)
        *substituted = in.substituted;
    return std::move(in.text);
}

// Leaves byte untouched when c has no Windows-1252 form.
bool fromQt(QChar c, char& byte) {
    const auto b = unicodeToWindows1252(c.unicode());
    if (b)
        byte = *b;
    return b.has_value();
}

} // namespace platform::ui
