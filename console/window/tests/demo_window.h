// A window built from the console's controls and the platform's building blocks, to look at.
#pragma once

#include <QMainWindow>

#include <memory>

namespace console::demo {

// The window with sample rows; its children carry their control names.
std::unique_ptr<QMainWindow> buildDemoWindow();

} // namespace console::demo
