// The contact dialog: adds a directory contact or shows and amends one. It works on copies and
// sends requests through the agent; the directory changes only when the server's events come
// back. A new contact is completed by those events (the hooks below), the first change event of
// one of its new numbers closing the dialog with OK.
//
// Filling and the controls: update_contact_form.cpp; saving: contact_save.cpp; keywords and the
// alternate lists: contact_keywords_page.cpp. Main thread only.
#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "console/dialogs/contact_dialog_host.h"
#include "console/dialogs/contact_keywords.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace platform::ui {
class PageControl;
}

namespace console {
class TDisplayColumn;
class TFilterAlignEdit;
class TPhoneDetails;
} // namespace console

namespace console::dialogs {

class TAlternatePickerForm;

class TUpdateContactForm : public QDialog {
public:
    explicit TUpdateContactForm(ContactDialogHost& host, QWidget* parent = nullptr);
    // Puts the application's key handling back and frees the copies.
    ~TUpdateContactForm() override;

    // Fills the dialog: the contact (none for a new one), its type (1 internal, 2 external), the
    // number a new contact starts with and the first tick of its busy-lamp box.
    void SetEnvironment(TContactDetails* contact, int contactType, const std::string& number, bool blf);

    // Read by the opener after the dialog closed.
    std::string CreatedContactRef;
    std::string SelectedNumber;
    // The alternate picker while it is open (none otherwise).
    TAlternatePickerForm* AlternatePickerForm = nullptr;

    // The server-event hooks (through the console's dialog services).
    std::string NewContactRef;
    std::vector<std::string> ConfirmedNumberRefs;
    void CreateNewContactItems(const std::string& contactRef);
    void CreateNewContactNumbers(const std::string& contactRef);
    void CreateNewContactInfo(const std::string& contactRef);
    // `numberType` -1 when not given.
    void AddNewNumberToDirectoryGroup(const std::string& numberRef, int numberType);
    void RemoveAlternateFromScreen(TContactDetails* contact);
    // The number references the server confirmed, waiting for their change events.
    void AddConfirmedNumberRef(const std::string& numberRef) { ConfirmedNumberRefs.push_back(numberRef); }
    bool HasConfirmedNumberRef(const std::string& numberRef) const;
    void RemoveConfirmedNumberRef(const std::string& numberRef);

    // Saving.
    void OKButtonClick();
    void CancelButtonClick();
    bool ValidateChanges();
    bool ContactAlreadyExists(const std::string& number, const std::string& first,
                              const std::string& last) const;
    bool ApplyChanges();
    void CreateNewContact();
    bool SendNumberToServer(const std::string& contactRef, TPhoneDetails* phone, const std::string& text,
                            int type);
    void UpdateDirGroupNo(const TPhoneDetails* phone);
    bool UpdateContactItems(const std::string& contactRef);
    bool UpdateKeywords(const std::string& contactRef, KeywordBin& removed, const KeywordLines& current);
    bool UpdateAlternates(const std::string& contactRef,
                          std::vector<std::unique_ptr<TAlternateContactDetails>>& removed,
                          const AlternateRows& rows);
    bool SendContactItemToServer(const std::string& contactRef, const std::string& value,
                                 TContactProperty* property, int sequence, const TContactItemDetails* item);
    bool UpdateContactInfo(const std::string& contactRef);

    // The handlers of the controls.
    void ContactEditChange(QWidget* sender);
    void NumberEditChange(TFilterAlignEdit* sender);
    void ControlEnter();
    void ControlExit(TFilterAlignEdit* sender);
    void BLFCheckBoxClick();
    void MemoChanged();
    void UseNumberButtonClick();
    void SendEMailBitBtnClick();
    void DeleteButtonClick();
    void PropertiesPageControlChange(int page);
    // The mail link the e-mail button opens (percent-encoded); empty without one plain address.
    std::string MailLink() const;

    // Keywords and the alternate lists (contact_keywords_page.cpp).
    void KeywordsListBoxClick();
    void KeywordsListBoxKeyUp(int key);
    void KeywordEditChange();
    void KeywordAddButtonClick();
    void KeywordReplaceButtonClick();
    void KeywordDeleteButtonClick();
    void AlternatesButtonClick(QWidget* sender);
    void AlternatesListViewClick(QTreeWidget* sender);
    void AlternatesListViewKeyUp(QTreeWidget* sender, int key);
    // A drop of the selected alternate on the row at `row` (-1: below the last one).
    void AlternatesListViewDragDrop(int row);
    void AltMoveSpeedButtonClick(QWidget* sender);
    void AlternateAddReplaceButtonClick(QWidget* sender);
    void AlternateDeleteButtonClick(QWidget* sender);

    // The dialog's state.
    TContactDetails* Contact = nullptr;
    int ContactType = 1;
    bool IsNewContact = true;
    bool DetailsChanged = false, NumbersChanged = false, BLFChanged = false, InfoChanged = false;
    bool Modified = false;
    bool PageChangedByArrowKey = false;
    std::array<TPhoneDetails*, 8> NumberSlots{}; // by number type 1..7
    std::string InfoRef;
    TFilterAlignEdit* LastNumberEdit = nullptr;
    KeywordLines Keywords;
    KeywordBin DeletedKeywords;
    KeywordLines AltFirstNames, AltLastNames, AltDepartments;
    KeywordBin DeletedAltFirstNames, DeletedAltLastNames, DeletedAltDepartments;
    std::vector<std::unique_ptr<TAlternateContactDetails>> DeletedAlternates;
    AlternateRows AssistantRows, AlternateRowsList;
    // The dialog's own cursor is the hour-glass (waiting for the server).
    bool Busy() const { return busy_; }

    // The controls.
    platform::ui::PageControl* PropertiesPageControl = nullptr;
    QPushButton *OKButton = nullptr, *CancelButton = nullptr, *DeleteButton = nullptr;
    QWidget *ContactTabSheet = nullptr, *NumbersTabSheet = nullptr, *AlternateNumbersTabSheet = nullptr,
            *CompanyTabSheet = nullptr, *KeywordsTabSheet = nullptr, *InfoTabSheet = nullptr;
    QGroupBox *ContactDetailsGroupBox = nullptr, *ContactNumbersGroupBox = nullptr,
              *CompanyDetailsGroupBox = nullptr, *KeywordDetailsGroupBox = nullptr,
              *AssistantGroupBox = nullptr, *AlternatesGroupBox = nullptr, *InformationGroupBox = nullptr,
              *AbsentMessageGroupBox = nullptr;
    QComboBox* RegionComboBox = nullptr;
    QToolButton *AlternateFirstNameButton = nullptr, *AlternateLastNameButton = nullptr,
                *AlternateDepartmentsButton = nullptr, *SendEMailBitBtn = nullptr;
    QCheckBox* IntBLFCheckBox = nullptr;
    QPushButton* UseNumberButton = nullptr;
    QPlainTextEdit *InformationMemo = nullptr, *AbsentMessageMemo = nullptr;
    QListWidget* KeywordsListBox = nullptr;
    QLineEdit* KeywordEdit = nullptr;
    QPushButton *KeywordAddButton = nullptr, *KeywordReplaceButton = nullptr, *KeywordDeleteButton = nullptr;
    QTreeWidget *AssistantListView = nullptr, *AlternatesListView = nullptr;
    QPushButton *AssistantAddButton = nullptr, *AssistantReplaceButton = nullptr,
                *AssistantDeleteButton = nullptr, *AlternateAddButton = nullptr,
                *AlternateReplaceButton = nullptr, *AlternateDeleteButton = nullptr;
    QToolButton *AltMoveUpSpeedButton = nullptr, *AltMoveDownSpeedButton = nullptr;

    // One row of the field table: the column's default name, the item name, the label, the
    // edit (none for the region), the display column and the contact's item (none when new).
    struct Field {
        const char* DefaultName;
        const char* ItemName;
        QLabel* Label = nullptr;
        QLineEdit* Edit = nullptr;
        TDisplayColumn* Column = nullptr;
        TContactItemDetails* Item = nullptr;
    };
    std::vector<Field> Fields; // in saving order, the region last
    Field* FieldOf(const char* itemName);
    // One number row by type 1..7 (index 0 unused).
    struct NumberRow {
        const char* DefaultName = "";
        QLabel* Label = nullptr;
        TFilterAlignEdit* Edit = nullptr;
        TDisplayColumn* Column = nullptr;
    };
    std::array<NumberRow, 8> Numbers;
    TDisplayColumn *AssistantColumn = nullptr, *AlternatesColumn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape and the window's close button: Cancel.
    void reject() override;

private:
    void build();
    void buildDetailsPage();
    void buildNumbersPage();
    void buildAlternatesPage();
    void buildCompanyPage();
    void buildKeywordsPage();
    void buildInfoPage();
    QLineEdit* addFieldRow(QWidget* group, int row, const char* defaultName, const char* itemName, int width,
                           int maxLength);
    void setupControls(QWidget* parent, int delta);
    void setReadOnlyState(QWidget* control, bool readOnly);
    void positionNumberControls();
    void setupFormPositions();
    void loadContact();
    void loadKeywordsAndAlternates();
    void rebuildListColumns();
    void showKeywords();
    void showRows(QTreeWidget* view, const AlternateRows& rows);
    void setKeywordButtons(bool afterEdit);
    // The trimmed keyword text when it is not empty and no other line than `skip` has it.
    bool keywordTextAccepted(int skip, std::string& text);
    // After an Add, Replace or Delete: the list shown with `selected`, the states of a change.
    void keywordsChanged(int selected);
    void setBusy(bool on);
    void refusal(QWidget* page, QWidget* control, const std::string& text);
    std::string columnDisplayName(const TDisplayColumn* column, const char* fallback) const;
    TContactProperty* fieldProperty(const Field& field) const;
    AlternateRows& rowsOf(QTreeWidget* view);
    static bool allowAmendments();

    ContactDialogHost& host_;
    bool busy_ = false;
    QObject* keyHook_ = nullptr; // the application's key handling while the dialog runs
    bool sendFailed_ = false;    // an item request of this save could not be handed over
    bool loading_ = false;
    int okLeft_ = 0, cancelLeft_ = 0, deleteLeft_ = 0;
};

} // namespace console::dialogs
