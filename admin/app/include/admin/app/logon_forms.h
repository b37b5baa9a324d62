// The administrator's logon and password change dialogs. The one account is the registry pair
// "Login_Name" and "password" under "Configuration\Defaults"; the logon gates the main window's
// menus only. Main thread only.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace platform {
class Registry;
}

namespace admin {

class TRegistryData;

class TLogon : public QDialog {
public:
    explicit TLogon(QWidget* parent = nullptr);
    void SetUserDetails(const TRegistryData& registryData);
    // Trims and keeps the entries; false (with its message) when the name is empty.
    bool ReadEntries();
    // "&Login": accepts when both entries match exactly; else says so and stays open.
    void LoginClick();

    QLineEdit* LogonName;
    QLineEdit* LogonPassword;
    QPushButton* LoginButton;
    QPushButton* CancelButton;

private:
    std::string expectedName_, expectedPassword_, name_, password_;
};

class TChangePWord : public QDialog {
public:
    // `registry`: where the new password is written; `data`: the main window's snapshot, which
    // takes the new password only when the write succeeded.
    TChangePWord(TRegistryData& registryData, platform::Registry& registry, QWidget* parent = nullptr);
    bool ValidateEntries();
    // "&OK": validates, writes the password and accepts; a failed write is said and the dialog
    // stays open with the old password kept.
    void OkClick();

    QLineEdit* TxtUserName;
    QLineEdit* TxtOldPassword;
    QLineEdit* TxtNewPassword;
    QLineEdit* TxtConfirmNewPassword;
    QPushButton* OkButton;
    QPushButton* CancelButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TRegistryData& data_;
    platform::Registry& registry_;
    std::string password_;
};

// Writes the scrambled password alone into "Configuration\Defaults"; false when the key is
// missing or the store could not be written.
bool WriteAdministratorPassword(platform::Registry& registry, const std::string& scrambled);

} // namespace admin
