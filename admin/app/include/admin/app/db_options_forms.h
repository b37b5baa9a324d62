// The database options view and its dialogs: creation, copy, move, properties and the purge of
// the logging data. The list and its credentials live in a TDatabaseList (admin/db_maintenance.h),
// which the view shows and the dialogs change; no control holds a login or password it does not
// edit. Main thread only.
#pragma once

#include <QDialog>
#include <QWidget>

#include <memory>
#include <string>

#include "admin/app/main_form.h"
#include "admin/sql/db_maintenance.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace platform {
class Registry;
}
namespace platform::ui {
class ReportView;
}

namespace admin {

// The small box shown while a repair or compaction runs.
class TCompactRepairProgress : public QDialog {
public:
    explicit TCompactRepairProgress(QWidget* parent = nullptr);
    QLabel* ProgressLabel;
};

// The window of the purge: its caption names the table, the gauge runs from 0 to 1000.
class TProgressForm : public QDialog {
public:
    explicit TProgressForm(QWidget* parent = nullptr);
    QProgressBar* Gauge1;
};

class TConfigDBOptionsForm final : public TAdminView {
public:
    // kind: "Config" or "Log".
    TConfigDBOptionsForm(TQdxConfigurationForm& main, platform::Registry& registry, std::string kind);
    ~TConfigDBOptionsForm() override;
    QWidget& Panel() override { return *DBOptionsPanel; }
    std::string Caption() const override { return caption_; }
    bool FormInitialise() override;
    void Leave() override { OKButtonClick(); }

    void Setup();
    void UpdateButtons();
    void OpenButtonClick();
    void CloseButtonClick();
    void NewButtonClick();
    void btnNewLogDbClick();
    void CopyButtonClick();
    void MoveButtonClick();
    void PropertiesButtonClick();
    void PurgeButtonClick();
    void DeleteDBButtonClick();
    void RepairDBButtonClick();
    void CompactDBButtonClick();
    void OKButtonClick();
    void DBPageControlChange();

    TDatabaseList& List() { return list_; }
    // Shows the list again after a change of its rows.
    void RefreshList();

    QWidget* DBOptionsPanel;
    QTabWidget* DBPageControl;
    QWidget *SelectPage, *MaintenancePage, *HousekeepingPage;
    QPushButton *OpenButton, *CloseButton, *NewButton, *PropertiesButton, *CopyButton, *MoveButton,
        *btnNewLogDb, *PurgeButton, *CompactDBButton, *RepairDBButton, *DeleteDBButton, *OKButton;
    platform::ui::ReportView* DBListView;

private:
    void selectFromView();

    TQdxConfigurationForm& main_;
    platform::Registry& registry_;
    std::string kind_;
    std::string caption_;
    TDatabaseList list_;
};

class TNewDBForm : public QDialog {
public:
    TNewDBForm(TDatabaseList& list, std::string kind, platform::Registry& registry,
               QWidget* parent = nullptr);
    void SetControlsState();
    void chkUseSQLAuthinticationClick();
    void BrowseButtonClick();
    void OKButtonClick();

    QLineEdit *DBNameEdit, *DBDescriptionEdit, *DBPathEdit, *DBUserNameEdit, *DBPassWordEdit;
    QLabel* Label1;
    QPushButton *BrowseButton, *OKButton, *CancelButton;
    QCheckBox* chkUseSQLAuthintication;
    QGroupBox* AuthenticationGroupBox;
    // The engine of the new database: "SQLite file" or "PostgreSQL server"; starts at the kind's.
    // Another one becomes the kind's engine once the database is made.
    QComboBox* EngineCombo;
    static constexpr const char* kSQLiteEngine = "SQLite file";
    static constexpr const char* kPostgreSQLEngine = "PostgreSQL server (host:port)";

private:
    TDatabaseList& list_;
    std::string kind_;
    platform::Registry& registry_;
    std::string driver_;
};

class TCopyDBForm : public QDialog {
public:
    TCopyDBForm(TDatabaseList& list, bool move, std::string kind, platform::Registry& registry,
                QWidget* parent = nullptr);
    void SetControlsState();
    void chkUseSQLAuthinticationClick();
    void BrowseButtonClick();
    void OKButtonClick();

    QLineEdit *DBNameEdit, *DBDescriptionEdit, *DBPathEdit, *DBUserNameEdit, *DBPassWordEdit;
    QLabel* Label1;
    QPushButton *BrowseButton, *OKButton, *CancelButton;
    QCheckBox* chkUseSQLAuthintication;
    QGroupBox *CopyDBGroupBox, *AuthenticationGroupBox;

private:
    TDatabaseList& list_;
    bool move_;
    std::string kind_;
    platform::Registry& registry_;
    std::string driver_;
};

class TMoveDBForm : public QDialog {
public:
    TMoveDBForm(TDatabaseList& list, std::string kind, platform::Registry& registry,
                QWidget* parent = nullptr);
    void BrowseButtonClick();
    void OKButtonClick();

    QLineEdit *DBNameEdit, *DBDescriptionEdit, *DBPathEdit;
    QPushButton *BrowseButton, *OKButton, *CancelButton;
    QGroupBox* MoveDBGroupBox;

private:
    TDatabaseList& list_;
    std::string kind_;
    platform::Registry& registry_;
};

class TDBPropertiesForm : public QDialog {
public:
    TDBPropertiesForm(TDatabaseList& list, std::string kind, platform::Registry& registry,
                      QWidget* parent = nullptr);
    void chkUseSQLAuthinticationClick();
    void OKButtonClick();

    QLineEdit *DBNameEdit, *DBPathEdit, *DBDescriptionEdit, *DBUserNameEdit, *DBPassWordEdit;
    QLabel* Label1;
    QCheckBox* chkUseSQLAuthintication;
    QGroupBox *PropertiesGroupBox, *AuthenticationGroupBox;
    QPushButton *OKButton, *CancelButton;

private:
    TDatabaseList& list_;
    std::string kind_;
    platform::Registry& registry_;
};

class TDeleteDatesForm : public QDialog {
public:
    explicit TDeleteDatesForm(TDatabaseList& list, QWidget* parent = nullptr);
    // Refuses a day after today; sets the picked time of day to 0.
    bool ValidatePurgeDate();
    void OKButtonClick();

    QGroupBox* DeleteDatesGroupBox;
    QDateEdit* DateTimePicker;
    QPushButton *OKButton, *CancelButton;

private:
    TDatabaseList& list_;
};

} // namespace admin
