// The sync service manager's dialogs: the Preferences dialog, which edits a copy of the
// service's settings and sends the changed values to the service or, while it is not reachable,
// writes them all to the registry; and the connection dialog. GUI thread only.
#pragma once

#include <QDialog>

#include <string>

#include "managers/ldap/configuration.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace managers::ldap {

class TLDAPManagerContext;

class TServerConfigForm : public QDialog {
public:
    explicit TServerConfigForm(TLDAPManagerContext& context, QWidget* parent = nullptr);

    // Copies the settings and fills the fields.
    void ShowSettings(const TConfiguration& settings);
    void Button1Click(); // OK
    void Button2Click(); // Cancel
    void BrowseClick();

    // The fields' texts, and setting them.
    TServerConfigValues Values() const;
    void SetValues(const TServerConfigValues& values);
    const TConfiguration& Copy() const { return copy_; }
    // A field by its control name.
    QLineEdit* Field(const std::string& name) const;

    QTabWidget* PageControl;
    QCheckBox* DeleteObsoleteCheck;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    QLineEdit* edit(QWidget* parent, const char* name, const char* pattern, int maxLength = 0);
    TLDAPManagerContext& context_;
    TConfiguration copy_;
};

class TConnectionForm : public QDialog {
public:
    TConnectionForm(const std::string& name, uint16_t port, QWidget* parent = nullptr);
    // The name as typed, the port as the integer of its text (unchanged when no number).
    std::string Name() const;
    uint16_t Port() const;

    QLineEdit* NameEdit;
    QLineEdit* PortEdit;
    QPushButton* ConnectButton;
    QPushButton* CancelButton;

private:
    uint16_t port_;
};

} // namespace managers::ldap
