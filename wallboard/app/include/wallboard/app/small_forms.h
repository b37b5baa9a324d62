// The wallboard's small windows: the alarm log viewer, the About box with its trace chord and
// the splash window. Main (GUI) thread only.
#pragma once

#include <QDialog>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace wallboard {

class TWallboardContext;

// The alarm log as plain text, read-only.
class TLogForm : public QDialog {
public:
    TLogForm(TWallboardContext& context, QWidget* parent = nullptr);
    // Loads the file named by "Log File" when it exists; the caption names it in any case. A log
    // that cannot be read is said with its name and why.
    void SetEnvironment();
    // Open (Ctrl+O): a chosen alarm log replaces the text.
    void Open1Click();
    // Close: empties the text.
    void Close1Click();
    void Print1Click();

    QLabel* NoteLabel; // that the older lines are not shown; hidden while the whole log is
    QPlainTextEdit* Memo;
    QPushButton* OkButton;
    QPushButton* PrintButton;
    QPushButton* HelpButton;

private:
    // Shows the log `file`: 0, or why it cannot be read (the errno; ENOENT: there is none).
    int load(const std::string& file);
    // Says in the text's place that the log `file` cannot be read, and why.
    void sayUnreadable(const std::string& file, int error);
    TWallboardContext& context_;
};

// The About box. Ctrl+Alt with the trace letter switches the trace; OnTraceChanged tells the
// main window to change its caption.
class TAppAboutForm : public QDialog {
public:
    TAppAboutForm(TWallboardContext& context, QWidget* parent = nullptr);
    void SetAboutText();
    // The key-release handler's work: true when it was the trace chord.
    bool TraceKey(int key, Qt::KeyboardModifiers modifiers);
    std::function<void()> OnTraceChanged;

    QLabel* ApplicationLabel;
    QLabel* VersionLabel;
    QPushButton* OkButton;

protected:
    void keyReleaseEvent(class QKeyEvent* event) override;

private:
    TWallboardContext& context_;
};

// The splash window of the start-up: black, the program's picture, three white labels.
class TFlashForm : public QWidget {
public:
    TFlashForm();
    // Centres it on the screen (rounding towards zero).
    void Centre();
    QLabel* ProductLabel;
    QLabel* ProgramLabel;
    QLabel* VersionLabel;
};

// --- help ------------------------------------------------------------------------------------
// The program's help pages (platform::ui::HelpFolder): the folder named after the help file in
// use, "WALLBOARD1" under the help location until a login, "WALLBOARD2" after it. One for the
// whole program, as the main window sets it. Main (GUI) thread only.
void SetHelpFile(const std::filesystem::path& folder);
const std::filesystem::path& HelpFile();
// The page of a help context, the contents and the keyword search. When the pages cannot be
// shown: "Help is not currently available." (over `parent`).
void ShowHelp(int context, QWidget* parent = nullptr);
void ShowHelpContents(QWidget* parent = nullptr);
void ShowHelpKeywordSearch(QWidget* parent = nullptr);

inline constexpr const char* kWallboardVersion = "4.1.0 (Build 061)";

} // namespace wallboard
