// The login dialog: the operator's login name, password, extension and phone type, and the
// connection to the call-distribution server. The login request itself is sent by the console's
// event processing once the connection is up, reading this dialog's fields. Main thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace console {

class TConsoleContext;
class TTSAPI;

class TLoginForm : public QDialog {
public:
    // `tsapi` gives the CT driver binding for the extension list (nullptr with server-based
    // call control).
    TLoginForm(TConsoleContext& context, std::function<TTSAPI*()> tsapi, QWidget* parent = nullptr);

    void FormActivate();
    void LoginBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    void ExtComboBoxKeyUp(int key);
    void EnableFormControls();
    void DisableFormControls();

    // Shows the dialog modally; the modal result (1 OK, 2 Cancel).
    int ShowModal();
    // Ends the modal showing with `result`.
    void CloseWith(int result);

    QLineEdit* LoginName = nullptr;
    QLineEdit* LoginPassword = nullptr;
    QComboBox* ExtComboBox = nullptr;
    QComboBox* PhoneTypeComboBox = nullptr;
    QPushButton* LoginBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    static constexpr int kHelpTopic = 73;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setControlsEnabled(bool on);
    TConsoleContext& context_;
    std::function<TTSAPI*()> tsapi_;
};

} // namespace console
