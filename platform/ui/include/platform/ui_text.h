// The Qt boundary for the system's 8-bit texts.
//
// Inside, texts are Windows-1252 bytes in std::string. Widgets hold QString, so every text
// crosses with this mapping: Windows-1252, with its five undefined bytes (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) mapped to the C1 controls of the same value, so that every byte round-trips
// (platform/charset.h, the suite's one conversion).
// Thread safe throughout.
#pragma once

#include <QString>

#include <string>

namespace platform::ui {

QString toQt(const std::string& bytes);
QString toQt(const char* bytes);
QChar toQt(char byte);
// A character that Windows-1252 cannot hold becomes its nearest letter (Ł → L), else '?';
// `substituted` (when given) tells whether that happened, so that the caller can say so.
std::string fromQt(const QString& text, bool* substituted = nullptr);
// The byte of one character, or nothing when Windows-1252 cannot hold it.
bool fromQt(QChar c, char& byte);

} // namespace platform::ui
