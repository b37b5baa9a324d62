#include "platform/ui_screenshot.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::ui {

std::filesystem::path screenshotFile(const std::string& name) {
    const char* build = std::getenv("SUITE_BUILD_DIR");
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
    EXPECT_FALSE(shot.isNull()) << name;
    const std::filesystem::path file = screenshotFile(name);
    EXPECT_TRUE(shot.save(QString::fromStdString(file.string()))) << file;
    return shot;
}

} // namespace platform::ui
