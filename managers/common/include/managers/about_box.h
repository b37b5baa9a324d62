// The managers' About box: the application's name, the service's version and the maker's
// notice. Ctrl+Alt+T (Shift not held) toggles the test-mode flag and the caption; the caller
// reads TestMode() when the box has closed. GUI thread only.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace managers {

class TAboutBox : public QDialog {
public:
    // The test-mode chord's letter.
    static constexpr char kTestModeLetter = 'T';

    // `version` is the version label's whole text.
    TAboutBox(const std::string& name, const std::string& version, bool testMode, QWidget* parent = nullptr);
    bool TestMode() const { return testMode_; }
    // The chord: true when it was one (the flag then toggled).
    bool TestModeKey(int key, Qt::KeyboardModifiers modifiers);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QPushButton* OKButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setCaption();
    std::string name_;
    bool testMode_;
};

} // namespace managers
