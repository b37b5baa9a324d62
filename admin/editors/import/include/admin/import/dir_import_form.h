// The views of the directory imports (dir_import.h, dir_import_wizard.h, dc_transfer.h): the
// import type choice "Select Directory Import Type", the wizard, the progress window of the
// workbook import, and the directory-server import's prompt and transfer dialog. See
// docs/admin.md "The directory import". Main thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "admin/import/dir_import.h"
#include "admin/import/dir_import_wizard.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;

namespace admin {

class TAdminContext;
class TCTGatewayEditor;
class TDcTransfer;
class TGatewayDirectory;

// Called with each dialog of an import as it is about to run modally (the tests answer it).
using ImportDialogHook = std::function<void(QDialog&)>;

// The progress window: runs the import when first shown; closes only by "&Close".
class TTransferProgressForm final : public QDialog {
public:
    TTransferProgressForm(TDirectoryImport& import, QWidget* parent);
    QLabel *ProgressLabel, *lblAbortMessage;
    QProgressBar* importProgressBar;
    QPushButton *btnAbort, *btnDetails;
    QTabWidget* MainPageControl;
    QTreeWidget *StatusListView, *ErrorListView;
    void ToggleDetails();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void showState();
    TDirectoryImport& import_;
    bool ran_ = false;
};

class TDirectoryImportWizard final : public QDialog {
public:
    TDirectoryImportWizard(TImportWizard& wizard, QWidget* parent);
    void InitialiseWizard();
    QStackedWidget* PageControl;
    QRadioButton *optNewFile, *optExistingFile;
    QLabel* lblDescription;
    QLineEdit *txtFileName, *txtSaveFileLocation;
    QPushButton *btnBrowse, *btnSaveFile;
    QListWidget *AvailableListBox, *SelectedListBox;
    QPushButton *AddAllFieldsBtn, *AddFieldBtn, *RemoveSelectedBtn, *RemoveAllSelectedFieldsBtn;
    QFrame* WaitingMessagePanel;
    QPushButton* btnContinue; // on the waiting panel: the user has finished with the workbook
    QPushButton *btnGeneralCancel, *btnGeneralPrevious, *btnNext;
    // The file dialogs (the tests answer them): the path chosen, empty for none.
    std::function<std::string()> ChooseFile, ChooseSaveFile;
    // Called once the template is written and opened, while the waiting panel shows.
    std::function<void(TDirectoryImportWizard&)> OnWaiting;

protected:
    void reject() override;

private:
    void showState();
    std::vector<std::string> chosen(QListWidget* list) const;
    TImportWizard& wizard_;
    bool waitDone_ = false;
};

// "Select Directory Import Type".
class TDataImpSelForm final : public QDialog {
public:
    TDataImpSelForm(TCTGatewayEditor& editor, TGatewayDirectory& directory, TAdminContext& context,
                    QWidget* parent);
    QGroupBox* ImportTypeGroup;
    QRadioButton *optDCDirectory, *optWizard;
    QCheckBox* chkAllowDuplicates;
    QPushButton *Button1, *Button2;
    ImportDialogHook OnDialogShown;

private:
    void importClicked();
    void runDialog(QDialog& dialog);
    TCTGatewayEditor& editor_;
    TGatewayDirectory& directory_;
    TAdminContext& context_;
};

// "DC Directory Import": the server's machine name.
class TDCDirForm final : public QDialog {
public:
    TDCDirForm(TCTGatewayEditor& editor, TGatewayDirectory& directory, QWidget* parent);
    QLineEdit* txtServerName;
    QPushButton *Button1, *Button2;
    ImportDialogHook OnDialogShown;
    // The setting "DC Directory CA File", handed to the transfer.
    std::string CAFile;
    // The setting "DC Directory Plain HTTP", handed to the transfer.
    bool PlainHttp = false;

private:
    void StartTransfer();
    TCTGatewayEditor& editor_;
    TGatewayDirectory& directory_;
};

// "Transferring Data": runs the transfer when first shown.
class TDCTRansferForm final : public QDialog {
public:
    TDCTRansferForm(TDcTransfer& transfer, QWidget* parent);
    QTreeWidget* StatusList;
    QProgressBar* ProgressBar;
    QPushButton* CancelButton;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void showState();
    TDcTransfer& transfer_;
    bool ran_ = false;
};

} // namespace admin
