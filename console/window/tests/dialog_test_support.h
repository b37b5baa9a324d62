// The setting of the window's dialog tests: the model's directory fixture with the message
// texts, screenshots under the build tree, and key strokes sent to a dialog's controls.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/model/settings.h"
#include "console/texts/string_constants.h"
#include "directory_fixture.h"

namespace console::testing {

inline void saveDialogShot(QWidget& widget, const std::string& name) {
    const char* build = std::getenv("SUITE_BUILD_DIR");
    const std::filesystem::path dir =
        (build && *build ? std::filesystem::path(build) : std::filesystem::temp_directory_path()) /
        "console" / "window";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(widget.grab().save(QString::fromStdString((dir / name).string()))) << name;
}

class WindowDialogTest : public DirectoryTest {
protected:
    TRegistryObject& settings() { return *context.G_Operator_Registry; }
    TStringConstantsForm texts;
};

} // namespace console::testing
