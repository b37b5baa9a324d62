// The gateway editor view's directory pages over their controllers (ctgateway_directory.h,
// props_form.h): the "Main Directory" page, the "Keyword Fields" sub-page and the modal
// "Contact Properties" dialog. See docs/admin.md "The gateway editor". Main thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "admin/gateway/ctgateway_directory.h"
#include "admin/gateway/props_dialogs.h"
#include "admin/gateway/props_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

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

// "Alternate Departments".
class TAlternateDepartment final : public QDialog {
public:
    TAlternateDepartment(TAlternateDepartmentEditor& editor, QWidget* parent);
    QTreeWidget *AvailableDepartmenListView, *SelectedDepartmentListView;
    QPushButton *cmdAdd, *cmdAddAll, *cmdRemove, *cmdRemoveAll, *cmdUpdate, *cmdCancel;

protected:
    void reject() override;

private:
    static std::vector<int> selectedRows(QTreeWidget* view);
    void showLists();
    void showButtons();
    TAlternateDepartmentEditor& editor_;
};

// "Contacts": the chooser of an assistant or an alternate contact, one row per extension of
// every other internal contact. "&OK" closes it only when the choice was taken.
class TAltContacts final : public QDialog {
public:
    TAltContacts(TAltExtnsEditor& editor, const TQDXStaticDetails& graph, bool assistant, QWidget* parent);
    QTableWidget* AltContactListView;
    QPushButton *OKbtn, *btnCancel;

private:
    TAltExtnsEditor& editor_;
    bool assistant_;
    std::vector<std::pair<std::string, std::string>> candidates_;
};

// "Alternate Extensions": the assistant and the ordered alternate contacts.
class TAltExtnsForm final : public QDialog {
public:
    TAltExtnsForm(TAltExtnsEditor& editor, const TQDXStaticDetails& graph, QWidget* parent);
    QTableWidget *AssistantGrid, *AlterContactGrid;
    QPushButton *cmdAdd, *cmdDelete, *cmdAddAltContact, *BtnDelete, *SpeedButton1, *SpeedButton2, *cmdUpdate,
        *cmdCancel;
    // The chooser once shown (the tests answer it).
    std::function<void(QDialog&)> OnDialogShown;

protected:
    void reject() override;

private:
    void showLists(int currentAlternate = 0);
    void showButtons();
    TAltExtnsEditor& editor_;
    const TQDXStaticDetails& graph_;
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
        *txtCostCenter;
    QLineEdit *txtAddressLine[4], *txtUserField[3];
    // Free text for a console contact (and for a list the directory source maps), a pick list
    // for a web directory contact.
    QComboBox *cmbJobTitle, *cmbMainDept, *cmbIconSet, *cmbRegion;
    QLabel* lblRegion;
    QRadioButton *ConsoleContactRadioButton, *WebDirContactRadioButton;
    QListWidget* KeywordList;
    QPushButton *cmdNew, *cmdContactNotes, *cmdUpdate, *cmdClose;
    QPushButton *cmdAltFirstName, *cmdAltLastName, *cmdAltExtension, *cmdKeyword, *cmdEditDepartment;
    // Each sub-dialog once shown (the tests answer it).
    std::function<void(QDialog&)> OnDialogShown;

protected:
    void reject() override;

private:
    void readFields();
    // Each one-line edit of the contact's fields with the field it shows.
    std::vector<std::pair<QLineEdit*, std::string*>> fieldEdits();
    void runDialog(QDialog& dialog);
    void showLists();
    void showButtons();
    void setFreeText(QComboBox* list, bool freeText);
    static void showReadOnly(QWidget* w, bool readOnly);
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
