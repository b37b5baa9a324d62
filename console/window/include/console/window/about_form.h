// The about box: the application, its version and the legal notice; Ctrl+Alt+T and Ctrl+Alt+F
// switch logging and full logging while the program runs (in memory only). Main thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace console {

class TAboutForm : public QDialog {
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    void FormCreate();
    // The logging switch: `key` is the released key (Qt's code), with the modifiers held.
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);

    // The main window's part of the switch: its caption and the application's title, and the
    // agent's and CT driver's log handlers for the new state (logging on; full logging on).
    std::function<void(const std::string& caption)> SetMainCaption;
    std::function<void(bool logging, bool fullLogging)> SetLogHandlers;

    QLabel* ApplicationLabel = nullptr;
    QLabel* DevDirLabel = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void switched(const std::string& mode);
};

} // namespace console
