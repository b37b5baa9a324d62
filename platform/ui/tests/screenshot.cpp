/*
 * Saves pictures of widgets and message boxes for the GUI tests. saveMessageScreenshot shows a
 * real box through showMessage, and a timer running inside the box's event loop takes the picture
 * with saveScreenshot and closes it.
 */
#include "platform/ui_screenshot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::ui {

std::filesystem::path screenshotFile(const std::string& name) {
    const char* build = std::getenv("SUITE_BUILD_DIR");
    // An empty variable counts as unset, so the temporary folder is used.
    const std::filesystem::path folder =
        (build != nullptr && *build != '\0' ? std::filesystem::path(build)
                                            : std::filesystem::temp_directory_path()) /
        "screenshots" / QCoreApplication::applicationName().toStdString();
    std::filesystem::create_directories(folder);
    return folder / (name + ".png");
}

QPixmap saveScreenshot(QWidget& widget, const std::string& name, const QRect& area) {
    // A layout changed just before is redone only when its posted request is handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPixmap shot = widget.grab(area);
    // EXPECT records a failure without stopping, so the picture is returned even when it is null.
    EXPECT_FALSE(shot.isNull()) << name;
    const std::filesystem::path file = screenshotFile(name);
    EXPECT_TRUE(shot.save(QString::fromStdString(file.string()))) << file;
    return shot;
}

void saveMessageScreenshot(const MessageRequest& request, const std::string& name) {
    setMessageAnswerer(nullptr);
    bool shot = false;
    int ticks = 0;
    QTimer poll;
    // showMessage blocks until the box closes, so the picture has to be taken from a timer; its
    // lambda uses locals that outlive that call.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll.stop();
            saveScreenshot(*box, name);
            shot = true;
            box->reject();
        } else if (++ticks == 3000) { // 30 s: the box never came up; the test goes on
            poll.stop();
            // Unblocks showMessage, but also keeps further boxes from opening until a new
            // ScriptedAnswers is made.
            endMessageBoxes();
        }
    });
    poll.start(10);
    showMessage(request);
    EXPECT_TRUE(shot) << name << ": no box was shown";
}

} // namespace platform::ui
