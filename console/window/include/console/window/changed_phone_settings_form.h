// Shown while the operator's own phone forwards its calls or refuses them (do not disturb):
// the operator can only log out. Alt+F4 does not close it. Main thread only.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace console {

class TChangedPhoneSettingsForm : public QDialog {
public:
    explicit TChangedPhoneSettingsForm(QWidget* parent = nullptr);

    // `reason`: strCALL_FORWARDING_SET or strDO_NOT_DISTURB_SET.
    void SetEnvironment(const std::string& reason);
    // Closes with the OK result (the console then logs out) unless calls are in progress.
    void LogoutButtonClick();
    bool FormCloseQuery();

    bool AllowClose = true;
    QLabel* ReasonLabel = nullptr;
    QPushButton* LogoutButton = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace console
