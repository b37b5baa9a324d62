// The gateway editor view's directory pages over their controllers (ctgateway_directory.h,
// props_form.h): the "Main Directory" page, the "Keyword Fields" sub-page and the modal
// "Contact Properties" dialog. See docs/admin.md "The gateway editor". Main thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "admin/ctgateway_directory.h"
#include "admin/props_dialogs.h"
#include "admin/props_form.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace admin {

class TCTGatewayEditor;

// "Alternate First Name Spellings", "Alternate Last Name Spellings" and "Keyword List".
class TAlternatesForm final : public QDialog {
public:
    TAlternatesForm(TAlternatesEditor& editor, QWidget* parent);
    QLineEdit* txtName;
    QListWidget* NameList;
    QPushButton *cmdAdd, *cmdAmend, *cmdDelete, *cmdUpdate, *cmdCancel;

protected:
    void reject() override;

private:
    void showList();
    TAlternatesEditor& editor_;
};

// "Contact Notes".
class TContNotesForm final : public QDialog {
public:
    TContNotesForm(TContNotesEditor& editor, QWidget* parent);
    QPlainTextEdit *NotesMemo, *AbsentMessage;
    QPushButton *cmdUpdate, *cmdCancel;

private:
    TContNotesEditor& editor_;
};

// "Alternate Extensions": the assistant and the alternate contacts, chosen from the contacts'
// extensions.
class TAltExtnsForm final : public QDialog {
public:
    TAltExtnsForm(TAltExtnsEditor& editor, const TQDXStaticDetails& graph, QWidget* parent);
    QListWidget *AssistantGrid, *AlterContactGrid, *Candidates;
    QPushButton *cmdAdd, *cmdDelete, *cmdAddAltContact, *BtnDelete, *SpeedButton1, *SpeedButton2, *cmdUpdate,
        *cmdCancel;

protected:
    void reject() override;

private:
    void showLists();
    std::string candidateRef() const;
    TAltExtnsEditor& editor_;
    const TQDXStaticDetails& graph_;
    std::vector<std::pair<std::string, std::string>> candidates_;
};

// "Contact Properties": the fields of the contact over its controller.
class TPropsForm final : public QDialog {
public:
    TPropsForm(TPropsEditor& editor, QWidget* parent);
    // The fields from the controller, and the buttons' states.
    void ShowFields();
    QLineEdit *txtTitle, *txtInitals, *txtFirstName, *txtMiddleName, *txtLastName, *txtEmail, *txtPostCode,
        *UserProfileEdit, *txtPIN, *txtExtension, *txtBuisness, *txtBuisnessNumber2, *txtHome, *txtFax,
        *txtMobile, *txtPager, *txtPickupExtension, *txtCompany, *txtRoomName, *txtSection, *txtLocation,
        *txtCostCenter, *cmbMainDept;
    QLineEdit *txtAddressLine[4], *txtUserField[3];
    QRadioButton *ConsoleContactRadioButton, *WebDirContactRadioButton;
    QListWidget* KeywordList;
    QPushButton *cmdNew, *cmdContactNotes, *cmdUpdate, *cmdClose;
    QPushButton *cmdAltFirstName, *cmdAltLastName, *cmdAltExtension, *cmdKeyword;
    // Each sub-dialog once shown (the tests answer it).
    std::function<void(QDialog&)> OnDialogShown;

protected:
    void reject() override;

private:
    void readFields();
    void runDialog(QDialog& dialog);
    TPropsEditor& editor_;
    bool loading_ = false;
};

class TGatewayDirectoryPages {
public:
    TGatewayDirectoryPages(TCTGatewayEditor& editor, TAdminContext& context);
    ~TGatewayDirectoryPages();
    QWidget* BuildMainDirectory();
    QWidget* BuildKeywordFields();
    // A page of the editor was entered: the directory page lists its contacts anew.
    void PageEntered(QWidget* page);
    TGatewayDirectory& Directory() { return *directory_; }
    // Shown modally by "&New", "&Properties" and "Cop&y"; the tests look at it.
    std::function<void(TPropsForm&)> OnPropsShown;
    // Each dialog of "&Import" as it is about to run modally (dir_import_form.h).
    std::function<void(QDialog&)> OnImportShown;

    QWidget *DirectoryTabSheet = nullptr, *KeywordSettingsTabSheet = nullptr;
    QTableWidget* DirectoryGrid = nullptr;
    QLineEdit *txtFilterFirstName, *txtFilterDepartment, *txtFilterExtension, *txtFilterKeyword;
    QPushButton *AddDirectoryButton, *cmdDirectoryProperties, *cmdCopy, *DeleteDirectoryButton,
        *ClearDirectoryButton, *ImportButton, *ExportButton, *cmdFilterApply, *cmdFilterClear;
    QListWidget *AvailableOptions, *DisplayedOptions;
    QPushButton *AddButton, *addallbutton, *RemoveallButton, *RemoveButton, *cmdDirectorySettingsUpdate;

private:
    void fillGrid();
    void showKeywordFields();
    void openProps(bool copyOrNew, bool selected);
    void readFilters();

    TCTGatewayEditor& editor_;
    TAdminContext& context_;
    std::unique_ptr<TGatewayDirectory> directory_;
    // The context of the widgets' connections: they end with these pages, before the widgets go.
    std::unique_ptr<QObject> guard_;
    bool refreshPending_ = false;
};

} // namespace admin
