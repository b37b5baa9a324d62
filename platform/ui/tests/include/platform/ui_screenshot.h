// Pictures of the windows that the GUI tests show, for a person to look at after a run.
//
// Every GUI test program saves them in one place: <build>/screenshots/<test program>/<name>.png
// (the system's temporary folder instead of <build> when run outside the build). GUI thread only.
#pragma once

#include <QPixmap>
#include <QRect>

#include <filesystem>
#include <string>

#include "platform/ui_message_box.h"

class QWidget;

namespace platform::ui {

// The file of the picture `name` (without ".png"); its folder is made when missing.
std::filesystem::path screenshotFile(const std::string& name);

// Saves the picture of `widget`, or of `area` of it, once its pending layouts are done, and
// returns it. The test fails when nothing could be drawn or the file could not be written.
QPixmap saveScreenshot(QWidget& widget, const std::string& name,
                       const QRect& area = QRect(QPoint(0, 0), QSize(-1, -1)));

// Shows the box `request` asks for (one a ScriptedAnswers recorded, say) as the program shows it,
// saves its picture as `name` and closes it. The boxes' answerer is removed for it, so a test calls
// it once its own boxes are answered; a ScriptedAnswers made after it answers again.
void saveMessageScreenshot(const MessageRequest& request, const std::string& name);

} // namespace platform::ui
