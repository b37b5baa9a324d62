// The setting of the window's dialog tests: the model's directory fixture with the message
// texts, the GUI tests' screenshots, and key strokes sent to a dialog's controls.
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
#include "platform/ui_screenshot.h"

namespace console::testing {

using platform::ui::saveScreenshot;

class WindowDialogTest : public DirectoryTest {
protected:
    TRegistryObject& settings() { return *context.G_Operator_Registry; }
    TStringConstantsForm texts;
};

} // namespace console::testing
