// The voice configuration editor's view: the eight pages and the buttons over its controller
// (sqr_config.h), hosted by the main window as the "&Voice Plexa..." view, and the "Connect"
// dialog shown while the administrator's telephone rings. It moves values between the controls
// and the controller and asks it for every decision. See docs/admin.md "The voice editor". Main
// thread only.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "admin/editing/overflow_editing.h"
#include "admin/frame/admin_views.h"
#include "admin/master/graph_routines.h"
#include "admin/queues/business_hours_form.h"
#include "admin/voice/box_dialogs.h"
#include "admin/voice/sqr_config.h"

class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;

namespace platform::ui {
class PageControl;
}

namespace admin {

class TSQRConfigForm final : public TAdminView, private TSQRConfigView {
public:
    TSQRConfigForm(TAdminContext& context, TViewHost& main);
    ~TSQRConfigForm() override;

    QWidget& Panel() override { return *ConfigPanel; }
    std::string Caption() const override { return editor_.Caption(); }
    bool FormInitialise() override;
    void Leave() override { CancelButtonClick(); }

    TSQRConfigEditor& Editor() { return editor_; }
    void CloseButtonClick();
    void CancelButtonClick();

    // The controls, by their names in the form.
    QWidget* ConfigPanel;
    platform::ui::PageControl* InQueueMessagePageControl;
    QPushButton *CloseButton, *CancelButton, *HelpButton;
    // General page.
    QGroupBox *VoiceQLocGroupBox, *GroupBox8, *GroupBox9;
    QComboBox *VoiceQueueLocationList, *IQP_ThresholdOverideMessageList, *EAT_MinOverideMessageList,
        *EAT_MaxOverideMessageList;
    QLineEdit *IQP_Threshold, *EAT_MinMThreshold, *EAT_MinSThreshold, *EAT_MaxMThreshold, *EAT_MaxSThreshold;
    QSpinBox *IQP_ThresholdUpDown, *EAT_MinMThresholdUpDown, *EAT_MinSThresholdUpDown,
        *EAT_MaxMThresholdUpDown, *EAT_MaxSThresholdUpDown;
    QPushButton* GeneralUpdateBtn;
    // Break Hours page: the queue editors' page on the voice sessions (queues of type "AUTO"),
    // its queue-breaks sub-page alone.
    std::unique_ptr<TBusinessHours> BusinessHours;
    std::unique_ptr<TBusinessHoursForm> BreakHoursPage;
    void ShowBreakHours();
    // In Queue Messages page.
    QComboBox *QueuesList, *AvailableMessageList, *IQMScriptComboBox;
    QTreeWidget* InQueueMessageListView;
    QRadioButton *PlayMessageRadioButton, *PlayScriptRadioButton;
    // PlayMinsBox, PlaySecsBox, EveryMinsBox, EverySecsBox, ForMinsBox, ForSecsBox.
    std::array<QLineEdit*, 6> iqmBoxes_{};
    // Their up-downs UpDown1, UpDown2, UpDown5, UpDown3, UpDown6, UpDown4 (they wrap).
    std::array<QSpinBox*, 6> iqmUpDowns_{};
    QPushButton *NewIQMButton, *IQMUpdateBtn, *IQMDeleteBtn;
    void ShowInQueueMessages();
    void FillInQueueMessageList();
    void InQueueMessageListViewClick();
    void IQMUpdateBtnClick();
    void IQMDeleteBtnClick();
    // Voice Session page.
    QTreeWidget* SessionListView;
    QLineEdit *SessionNameEdit, *SessionLocationEdit;
    QComboBox* ScriptReferenceComboBox;
    QPushButton *NewSessionButton, *UpdateSessionButton, *SessionDeleteButton;
    // The session's overflow rows and their editors (the queue editors' overflow group).
    QGroupBox* OverflowPropertiesGroupBox;
    TOverflowControls SessionOverflow;
    void ShowSessions();
    void SessionListViewClick();
    // Up and Down show the row as a click does, Delete deletes as the Delete button does.
    void SessionListViewKeyUp(int key);
    void NewSessionButtonClick();
    void UpdateSessionButtonClick();
    void SessionDeleteButtonClick();
    // Voice Call Filters page.
    QTreeWidget *SessionFiltersListView, *FiltersListView, *AllFiltersListView;
    QGroupBox* VoiceFilterPropertiesGroupBox;
    QComboBox* ResourceGroupComboBox;
    QLineEdit *FilterNumberEdit, *FilterTagEdit;
    QPushButton *NewFilterItemButton, *UpDateFilterButton, *FiltersDeleteButton;
    void ShowCallFilters();
    void ShowSessionFilters(TQDXQueueDetails* session);
    void FiltersListViewClick();
    void AllFiltersListViewClick();
    void FilterEdited();
    void NewFilterItemButtonClick();
    void UpDateFilterButtonClick();
    void FiltersDeleteButtonClick();
    TQDXQueueDetails* FilterSession() const;
    TQDXQueueDetails* FilterCallQueue() const;
    // The General page: the stored defaults into the controls, and back on Update.
    void ShowGeneralSettings();
    void GeneralUpdateBtnClick();
    // Phrases and Messages pages.
    QLabel *Phrase_Status_Label, *Message_Status_Label;
    QComboBox *PhrasesLocalDevices, *MessagesLocalDevices, *PhraseTypeComboBox;
    QPushButton *ConnectPhraseBtn, *PlayPhraseBtn, *StopPhraseBtn, *RecordPhraseBtn, *NewPhraseBtn;
    QPushButton *ConnectMessageBtn, *PlayMessageBtn, *StopMessageBtn, *NewMessageBtn;
    // The "Connect" dialog.
    QDialog* OutGoingCallForm;
    QPushButton* OutGoingCancelButton;
    // The "Login Confirmation" dialog of a Halden host.
    QDialog* HaldenForm;
    // Phrases page.
    QTreeWidget *PhraseList, *MessageList;
    QLineEdit *Phrase_Description, *Message_Description, *TestValue;
    QPushButton *UpdatePhraseBtn, *PhraseDeleteBtn, *UpdateMessageBtn, *MessageDeleteBtn;
    QComboBox *StartPhraseList, *EndPhraseList, *MessageTypeList;

    // The lists of the two pages from the editor's phrases and messages (the opening runs it).
    void fillPhrasesAndMessages();
    void PhraseTypeComboBoxChange();
    void PhraseListClick();
    void NewPhraseBtnClick();
    void RecordPhraseBtnClick();
    void PlayPhraseBtnClick();
    void StopPhraseBtnClick();
    void UpdatePhraseBtnClick();
    void PhraseDeleteBtnClick();
    void MessageListClick();
    void NewMessageBtnClick();
    void MessageTypeListChange();
    void PlayMessageBtnClick();
    void StopMessageBtnClick();
    void UpdateMessageBtnClick();
    void MessageDeleteBtnClick();
    // Voice Scripts page.
    QTreeWidget *VoiceScriptListView, *ScriptTree;
    QPushButton *DeleteVoiceScriptButton, *OpenButton, *NewScriptButton, *UpdateScriptButton, *NodePropButton,
        *DeleteBoxButton;
    QLineEdit* DescriptionEdit;
    QGroupBox* ScriptTreeGroupBox;
    QMenu* ScriptTreePopupMenu;
    QAction *Rename1, *Modify1, *GotoBox1, *Delete1;

    // The script page's operations, as its controls run them.
    void OpenButtonClick();
    // Loads a script text into the tree editor.
    void OpenScript(const std::vector<std::string>& lines);
    void NewScriptButtonClick();
    void UpdateScriptButtonClick();
    void DeleteVoiceScript();
    void EditBoxButtonClick(QTreeWidgetItem* node);
    // Deletes the node's box or branch, after the question; true when deleted.
    bool DeleteNode(QTreeWidgetItem* node);
    void ScriptTreeDblClick(QTreeWidgetItem* node);
    void SetScriptTreeMenuItems(QTreeWidgetItem* node);
    void ScriptTreeEdited(QTreeWidgetItem* node, const std::string& text);
    // The node of a box, by its text; nullptr when none.
    QTreeWidgetItem* FindTreeNodeBox(const std::string& name) const;
    QTreeWidgetItem* FindParentNode(const void* box) const;
    bool NewScriptMark() const { return newScript_; }

private:
    void ShowVoiceStatus(int state) override;
    void ShowPage(int page, const std::string& control) override;
    void ShowOutgoingCall(bool shown) override;
    void ShowLoginConfirmation(bool shown) override;
    void RestoreVoiceButtons() override;
    QWidget* buildGeneral();
    void buildGeneralSettings();
    void connectGeneralSettings();
    void generalEdited();
    void thresholdEdited();
    void answerTimeEdited(QLineEdit* edit, bool minimum, bool minutes);
    bool generalFilling_ = false;
    QWidget* buildPhrases();
    QWidget* buildMessages();
    QWidget* buildScripts();
    QWidget* buildBreakHours();
    QWidget* buildCallFilters();
    QWidget* buildSessions();
    QWidget* buildInQueueMessages();
    std::string InQueueQueueRef() const;
    void addInQueueRow(TSQRDetails& entry, QTreeWidgetItem* row = nullptr);
    void showInQueueEntry(QTreeWidgetItem* row);
    void ResetInQueueMessageFields();
    void EnableInQueueMessageProperties(bool on);
    void InQueueMessageEdited();
    void ShowSelectedSession();
    void SessionEdited();
    bool ValidSession(const TQDXQueueDetails* session);
    void UpdateSessionButtons();
    void UpdateOverflowControls();
    bool sessionNew_ = false, sessionLoading_ = false;
    // The session whose properties are shown; null for none or a new one.
    const TQDXQueueDetails* shownSession_ = nullptr;
    void AddFilterItemRow(TQDXQueueFilterItem& item, QTreeWidgetItem* row);
    void ClearFilterProperties();
    void UpdateFilterControls();
    bool ValidFilterItem(const std::string& code, const TQDXQueueFilter* filter,
                         const TQDXQueueFilterItem* item);
    std::vector<TResourceGroupChoice> resourceGroups_;
    bool filterItemNew_ = false, filtersFilling_ = false;
    void fillScriptList();
    void buildPhraseList(QVBoxLayout& layout);
    void buildMessageList(QVBoxLayout& layout);
    void fillPhraseList();
    void fillMessageList();
    void fillPhraseChoices();
    void fillOverrideChoices();
    void EnablePhraseDescription(bool enabled);
    void EnableMessageProperties(bool enabled);
    void restorePhraseButtons();
    bool SavePhrase();
    bool SaveMessage();
    void selectByRef(QComboBox& combo, const std::string& ref);
    int unsavedQuestion(const char* text);
    bool phraseFilling_ = false, messageFilling_ = false, newPhrase_ = false;
    void addScriptItem(TScriptLocation* location);
    QTreeWidgetItem* AddNewNode(QTreeWidgetItem* parent, const std::string& text, int kind, void* object);
    void AddChildren(TCustomBox* box);
    void UpdateDisplayNames(const std::string& oldName, const std::string& newName);
    void SelectSpecifiedBox(QTreeWidgetItem* node);
    void clearEditor();
    void scriptChanged();
    TBoxDialogEnvironment dialogEnvironment() const;
    void close();
    bool newScript_ = false;

    TViewHost& main_;
    TSQRConfigEditor editor_;
};

// Gives the views' registry the maker of the voice configuration's view.
void AddVoiceView(TViewRegistry& views, TAdminContext& context);

} // namespace admin
