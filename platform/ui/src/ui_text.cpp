#include "platform/ui_text.h"

#include <QVector>

namespace platform::ui {

namespace {
// 0x80..0x9F; the undefined bytes keep their own value (a C1 control).
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t unit(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b);
}

bool byteOf(char32_t c, char& out) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = static_cast<char>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) {
            out = static_cast<char>(0x80 + i);
            return true;
        }
    return false;
}
} // namespace

QString toQt(const std::string& bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        d[i] = QChar(unit(static_cast<unsigned char>(bytes[i])));
    return out;
}

QString toQt(const char* bytes) {
    return bytes ? toQt(std::string(bytes)) : QString();
}

QChar toQt(char byte) {
    return QChar(unit(static_cast<unsigned char>(byte)));
}

std::string fromQt(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (char32_t c : text.toUcs4()) {
        char b;
        out.push_back(byteOf(c, b) ? b : '?');
    }
    return out;
}

bool fromQt(QChar c, char& byte) {
    return byteOf(c.unicode(), byte);
}

} // namespace platform::ui
