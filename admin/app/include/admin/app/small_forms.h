// The server settings view, the server selection dialog and the About box. Main thread only.
#pragma once

#include <QDialog>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "admin/app/main_form.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace console {
class TNumericOnlyEdit;
}

namespace platform {
class Registry;
}

namespace admin {

struct TRegistryFields;
class TRegistryData;

// Edits the call-distribution server's TCP port ("Defaults", "Server Port No.").
class TRouterSettingsForm final : public TAdminView {
public:
    TRouterSettingsForm(TQdxConfigurationForm& main, platform::Registry& registry);
    ~TRouterSettingsForm() override;
    QWidget& Panel() override { return *RouterConfigPanel; }
    std::string Caption() const override { return "Vel Plexa Server Configuration"; }
    bool FormInitialise() override;
    void Leave() override { CancelClick(); }
    bool ValidateEntries();
    void OkClick();
    void CancelClick();

    QWidget* RouterConfigPanel;
    console::TNumericOnlyEdit* ServerPortNoEdit;
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    void leave();

    TQdxConfigurationForm& main_;
    platform::Registry& registry_;
    std::unique_ptr<TRegistryData> data_;
};

// Chooses one of the configured SQL servers ("SQL Servers" under "Configuration\Defaults", the
// names separated by ";"); the network is not browsed.
class TServerSelectionForm : public QDialog {
public:
    TServerSelectionForm(platform::Registry& registry, QWidget* parent = nullptr);
    void FillServerList();
    void OkClick();
    // Empty until a server is chosen.
    std::string SelectedServer;

    QListWidget* ServerList;
    QPushButton* OkButton;
    QPushButton* CancelButton;

private:
    platform::Registry& registry_;
};

class TAppAboutForm : public QDialog {
public:
    explicit TAppAboutForm(QWidget* parent = nullptr);
    void FormInitialise(const TRegistryData& registryData);
    QLabel* ApplicationLabel;
    QLabel* VersionLabel;
    QPushButton* OkButton;
};

// The program's version text: its version numbers as the installation recorded them.
std::string AdminVersionText(const TRegistryFields& data);

} // namespace admin
