// The gateway editor view's directory pages over their controllers (ctgateway_directory.h,
// props_form.h): the "Main Directory" page, the "Keyword Fields" sub-page and the modal
// "Contact Properties" dialog. See docs/admin.md "The gateway editor". Main thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "admin/ctgateway_directory.h"
#include "admin/props_form.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace admin {

class TCTGatewayEditor;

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

protected:
    void reject() override;

private:
    void readFields();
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
};

} // namespace admin
