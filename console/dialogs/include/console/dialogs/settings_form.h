// The operator settings dialog ("Zarazeri Settings"): thirteen pages of console preferences
// edited on the settings object of the console context. Loading and the page handlers are in
// settings_pages.cpp, the checks and the applying in settings_validate.cpp, the two server
// pages in settings_servers.cpp.
//
// The dialog never writes the registry: an applied change reaches the settings object and the
// main window at once, and the settings object is written back when the console ends.
//
// Controls carry the objectName of their part in the dialog ("AutoDialCheckBox", ...), so
// tests find them. Every handler catches what it raises and logs it as
// "TOperatorSettingsForm.<name>". Main thread only.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/dialogs/settings_services.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTableView;
class QToolButton;

namespace platform::ui {
class Grid;
class ListBox;
class PageControl;
} // namespace platform::ui

namespace console {

class TDisplayColumn;
class TDisplayColumnList;
class TFilterAlignEdit;
class TNumericOnlyEdit;
class TSecondarySortList;
class TSettingsListBox;
class TQueueColourModel;
class TSecondarySortModel;

// The Available and Displayed lists of a page with their six buttons.
struct TListPair {
    TSettingsListBox* Available = nullptr;
    TSettingsListBox* Displayed = nullptr;
    QPushButton* Add = nullptr;       // ">"
    QPushButton* AddAll = nullptr;    // ">>"
    QPushButton* Remove = nullptr;    // "<"
    QPushButton* RemoveAll = nullptr; // "<<"
    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;
};

// The busy-lamp, internal and external directory pages.
struct TSearchPage {
    QWidget* Page = nullptr;
    QGroupBox* SearchGroup = nullptr;
    std::array<QComboBox*, 6> Search{};
    std::array<QLabel*, 6> SearchLabels{};
    QComboBox* NoOfFields = nullptr;
    QComboBox* DefaultOrder = nullptr;
    TListPair Lists;
};

// The primary and alternate server pages.
struct TServerPage {
    bool Primary = true;
    QWidget* Page = nullptr;
    QGroupBox* Group = nullptr;
    QRadioButton* NameRadio = nullptr;
    QRadioButton* AddressRadio = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* AddressEdit = nullptr;
    QPushButton* Connect = nullptr;
    QPushButton* Activate = nullptr;
    QFrame* StatusPanel = nullptr;
    QLabel* StatusLabel = nullptr;
    QLabel* RedLight = nullptr;
    QLabel* AmberLight = nullptr;
    QLabel* GreenLight = nullptr;
    std::vector<QWidget*> Labels; // the two explanatory labels
};

class TOperatorSettingsForm : public QDialog {
public:
    // The console and the agent outlive the dialog.
    TOperatorSettingsForm(TSettingsConsole& console, TSettingsAgent& agent, QWidget* parent = nullptr);
    // FormDestroy: frees the working secondary sorts, last first.
    ~TOperatorSettingsForm() override;

    // ---- Pages and loading ----
    // Fills every page; called once, before the dialog is shown.
    void SetEnvironment();
    // Enables or disables a control and, for a group box or a page, every control inside it;
    // an edit or combo box takes the window colour when enabled, the button-face colour else.
    void SetControlState(QWidget* control, bool enabled);
    void SetHelpJumps();
    // Moves the selected items (every item with `all`), with their columns, from one list to the other.
    void AddItems(platform::ui::ListBox* source, platform::ui::ListBox* dest, bool all);
    // Replaces the text of the item carrying `column` in a list box or combo box.
    void ChangeItemText(QWidget* control, const TDisplayColumn* column, const std::string& text);

    // Handlers of the pages.
    void CheckBoxClick(QObject* sender);
    void AutoDialCheckBoxClick();
    void ExternalAccessCheckBoxClick();
    void DialDelayBarChange();
    void WaveFileEditChange();
    void BrowseButtonClick(QPushButton* sender);
    void ColourButtonClick();
    void SearchBasedOnComboBoxChange();
    void NoOfSearchFieldsComboBoxChange(QComboBox* sender);
    void ListBoxClick(platform::ui::ListBox* sender);
    void ListBoxDblClick(platform::ui::ListBox* sender);
    void AddItemsButtonClick(QPushButton* sender);
    void ChangeOrderButtonClick(QToolButton* sender);
    // Drag and drop: whether `target` takes a drag from `source` (at a point of its viewport),
    // and the drop.
    bool ListBoxDragOver(platform::ui::ListBox* source, platform::ui::ListBox* target, QPoint pos);
    void ListBoxDragDrop(platform::ui::ListBox* source, platform::ui::ListBox* target, QPoint pos);
    void AlternateOrderListBoxClick();
    bool ColHdrsStringGridSelectCell(int row, int column);
    void ColHdrsStringGridSetEditText(int row, int column);
    void RestoreDefaultHdrsButtonClick();
    void QueueCallColoursGridButtonClick(int row);
    // Drawing a row of the colour grid: its pending colour.
    uint32_t QueueCallColoursGridGetDrawInfo(int row);
    void RestoreDefColoursButtonClick();
    // The pick of a row's secondary sort column by its display text.
    void SecondarySortGridComboGetValue(int row, const std::string& text);
    // The display texts the drop-down of a row offers.
    std::vector<std::string> SecondarySortGridComboCellLoaded(int row) const;
    void RestoreDefSortButtonClick();
    bool PageControl1Changing(int fromPage);
    void PageControl1Change();
    void helpbtnClick();

    // ---- Checks and applying ----
    // Every check first (the wave files included), then the applying; false and nothing
    // applied when a check fails.
    bool ApplyChanges();
    bool ValidateWaveFile(QLineEdit* edit);
    bool ValidateSearchFields(QGroupBox* group, QWidget* page);
    bool SearchFieldAlreadyUsed(QComboBox* box, QGroupBox* group, QWidget* page);
    bool ValidateColHdrDispName(int row, const std::string& text);
    void OkBtnClick();
    void ApplyBtnClick();
    void CancelBtnClick();

    // ---- Server pages ----
    void SetServerTabEnabledState();
    void ServerRadioButtonClick(QRadioButton* sender);
    void ServerEditChange(QLineEdit* sender);
    void ConnectButtonClick(QPushButton* sender);
    void ActivateButtonClick(QPushButton* sender);

    // Set while the dialog fills or refreshes its controls by code.
    bool Loading = false;
    // The edit right of every page but Secondary Sort and the server pages, fixed at loading.
    bool SupervisorEdit = false;
    bool HeaderTextChanged = false;
    int DialDelayMs = 0;

    // The help context of the page control (that of the page shown).
    int PageControl1HelpContext = 0;
    int helpContextOf(const QWidget* page) const;

    // ---- Controls ----
    platform::ui::PageControl* PageControl1 = nullptr;
    QWidget* GeneralTabSheet = nullptr;
    QWidget* TonesTabSheet = nullptr;
    QWidget* QueuedCallsTabSheet = nullptr;
    QWidget* DisplayTabSheet = nullptr;
    QWidget* SecondarySortTabSheet = nullptr;
    QWidget* CallParkTabSheet = nullptr;
    QWidget* BusyLampTabSheet = nullptr;
    QWidget* InternalDirectoryTabSheet = nullptr;
    QWidget* ExternalDirectoryTabSheet = nullptr;
    QWidget* PrimaryServerTabSheet = nullptr;
    QWidget* AlternateServerTabSheet = nullptr;
    QWidget* FieldHeadersTabSheet = nullptr;
    QWidget* AlternateNumbersTabSheet = nullptr;

    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* helpbtn = nullptr;

    // General
    QCheckBox* PopupOnQueuedCallsCheckBox = nullptr;
    QCheckBox* PopupOnMyCallsCheckBox = nullptr;
    QCheckBox* AutoMinimizeCheckBox = nullptr;
    QCheckBox* AutoDialCheckBox = nullptr;
    QGroupBox* AutoDialGroupBox = nullptr;
    QSlider* DialDelayBar = nullptr;
    QLabel* DialDelayLabel = nullptr;
    QCheckBox* ExternalAccessCheckBox = nullptr;
    QGroupBox* ExternalAccessGroupBox = nullptr;
    TNumericOnlyEdit* ExtAccessNumericOnlyEdit = nullptr;
    QCheckBox* AutoCamponCheckBox = nullptr;
    QGroupBox* ReEstablishGroupBox = nullptr;
    QCheckBox* AutoCamponReEstCheckBox = nullptr;
    TFilterAlignEdit* VoicemailPrefixFilterAlignEdit = nullptr;
    // Tones
    QGroupBox* QueuedRingGroupBox = nullptr;
    QCheckBox* RingCheckBox = nullptr;
    QLineEdit* WaveFileEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QCheckBox* NoTonesCheckBox = nullptr;
    QGroupBox* RevertedRingGroupBox = nullptr;
    QCheckBox* RevertedRingCheckBox = nullptr;
    QLineEdit* RevertedWaveFileEdit = nullptr;
    QPushButton* RevertedBrowseButton = nullptr;
    // Queued Calls
    QTableView* QueueCallColoursGrid = nullptr;
    QPushButton* RestoreDefColoursButton = nullptr;
    // Display
    QCheckBox* ChangeFontColourCheckBox = nullptr;
    QFrame* FontColourShape = nullptr;
    uint32_t FontColour = 0; // the colour FontColourShape is filled with
    QPushButton* ColourButton = nullptr;
    QCheckBox* ShowRoutingTagCheckBox = nullptr;
    QCheckBox* ShowRevertedReasonsCheckBox = nullptr;
    QCheckBox* CallFilterBusyLampCheckBox = nullptr;
    QCheckBox* DisplayRelatingParkDevicesCheckBox = nullptr;
    QCheckBox* PresenceStatusPromptCheckBox = nullptr;
    QCheckBox* DisplayDragImageCheckBox = nullptr;
    // The colour dialog's custom colours.
    std::vector<uint32_t> CustomColours;
    // Secondary Sort
    QTableView* SecondarySortGrid = nullptr;
    QPushButton* RestoreDefSortButton = nullptr;
    std::vector<QLabel*> SecondarySortLabels;
    // Call Park
    QCheckBox* OneKeyPersonalParkCheckBox = nullptr;
    QCheckBox* AutoCallPersonalParkCheckBox = nullptr;
    QCheckBox* ShowAllParkDevicesCheckBox = nullptr;
    // Busy Lamp, Internal Directory, External Directory
    TSearchPage BusyLamp, Internal, External;
    // Alternate Numbers
    TListPair Alternate;
    TSettingsListBox* AlternateOrderListBox = nullptr;
    QToolButton* AltOrderUpButton = nullptr;
    QToolButton* AltOrderDownButton = nullptr;
    // Field Headers
    platform::ui::Grid* ColHdrsStringGrid = nullptr;
    QPushButton* RestoreDefaultHdrsButton = nullptr;
    // Primary Server, Alternate Server
    TServerPage PrimaryServer, AlternateServer;

    // The working copies of the secondary sorts (owned with their entries).
    std::unique_ptr<TSecondarySortList> WorkSecondarySortList;
    // The column of each header grid row (the first row below the headings is row 0).
    std::vector<TDisplayColumn*> HeaderRows;

protected:
    // FormClose (any closing): the colours picked and not applied are dropped.
    void done(int result) override;

private:
    void buildPages();
    QWidget* buildGeneralPage();
    QWidget* buildTonesPage();
    QWidget* buildQueuedCallsPage();
    QWidget* buildDisplayPage();
    QWidget* buildSecondarySortPage();
    QWidget* buildCallParkPage();
    QWidget* buildSearchPage(TSearchPage& page, const char* prefix, const char* tabName);
    QWidget* buildServerPage(TServerPage& page, bool primary);
    QWidget* buildFieldHeadersPage();
    QWidget* buildAlternateNumbersPage();
    void buildListPair(TListPair& pair, const char* prefix, QWidget* parent, QBoxLayout* into);

    void enableApply() const;
    void fillViewLists(TSearchPage* page, TListPair& pair, const TDisplayColumnList& columns);
    void fillHeaderGrid();
    void loadServerPages();
    void setServerStatus(TServerPage& page, int light);
    void setServerLights();
    TServerPage& serverPageOf(const QObject* control);
    void setListButtons(TListPair& pair);
    TListPair* pairOf(const platform::ui::ListBox* list);
    void setDefaultButton(QPushButton* button);
    bool fail(QWidget* page, QWidget* focus, const std::string& text);
    void propagateHeaderTexts();
    void applyValues();

    TSettingsConsole& console_;
    TSettingsAgent& agent_;
    std::unique_ptr<TQueueColourModel> queueColours_;
    std::unique_ptr<TSecondarySortModel> secondarySorts_;
    std::vector<std::pair<QWidget*, int>> helpContexts_;
};

// The operator settings dialog while it exists (the console's server events refresh it).
TOperatorSettingsForm* OperatorSettingsForm();
// After a connection or login event: the server pages of the dialog, when it exists and is
// visible, follow the agent again.
void OperatorSettingsSetServerTabEnabledState();

// The settings' colour text ("ColorA" ... values) as a colour and back.
uint32_t customColourValue(const std::string& text);
std::string customColourText(uint32_t colour);

} // namespace console
