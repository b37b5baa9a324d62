// A console window for tests: every named control is a plain value the test can set and read,
// and posted messages are queued for the test to take. The lists it would show are the console
// context's; FakeListViews stands in for their list boxes. Main thread only, except PostMessage
// (locked).
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console/model/window_services.h"

namespace console::testing {

// Setters write to public fields and getters read them back, so a test can prepare what the model
// will see and later check what the model did. Calls with no state to keep just raise a counter.
// Nothing is drawn, and no setter triggers another hook, so a test has to make any follow-up call
// itself.
class FakeConsoleWindow : public ConsoleWindow {
public:
    // The defaults describe an action nobody has touched: enabled, visible and unchecked. A first
    // write through one setter creates the entry with these defaults, so disabling an action
    // leaves it visible.
    struct ActionState {
        bool enabled = true, visible = true, checked = false;
        int executed = 0, imageIndex = -1;
        std::string shortCut;
    };
    // exists and visible are independent flags. ShowFormModal sets only exists, CloseForm clears
    // only visible, and FreeForm clears both; a test that needs a visible form sets the flag
    // itself.
    struct FormState {
        bool exists = false, visible = false;
        ModalResult modalAnswer = ModalResult::mrCancel; // what ShowFormModal returns
        int shown = 0, freed = 0;
        ModalResult closedWith = ModalResult::mrNone;
    };

    // Translations the text table gives (English -> text); other texts are returned unchanged.
    std::map<std::string, std::string, std::less<>> texts;
    // An entry appears on the first write or execution, so a missing key shows that the model has
    // not changed or run that action.
    std::map<WindowAction, ActionState> actions;
    std::map<WindowEdit, std::string> edits;
    std::map<WindowImage, bool> images;
    // Sizes are set by the test alone, as the interface part shown here has no setter for them; a
    // panel without an entry measures 0 by 0.
    std::map<WindowPanel, std::pair<int, int>> panels; // width, height
    // Kept apart from the sizes, so giving a panel a width does not affect whether it is visible.
    std::map<WindowPanel, bool> panelVisible;
    std::map<WindowControl, std::string> captions;
    std::map<WindowForm, FormState> forms;
    std::map<int, std::string> statusPanels;
    std::map<int, bool> statusBevelLowered;
    ProgressBarState progress;
    int width = 1024, height = 768;
    bool hourGlass = false, minimized = false, active = true;
    int refreshed = 0, restored = 0, shiftKeyUps = 0, broughtToFront = 0;
    int loginEnabled = 0, loginDisabled = 0;
    std::string changedPhoneSettingsText;
    // Returned whole by LoginDetails. LoginFormClearPassword empties the Password field in place,
    // so a later LoginDetails sees it gone.
    LoginFormDetails login;
    int loginExtensionsCleared = 0, recordingRefreshed = 0;
    bool mainMenuEnabled = true;
    // The last SetDirectoryControlsEnabled: search edits, contact actions, park-view actions.
    std::array<bool, 3> directoryControls{true, true, true};
    int minimizedCount = 0, beeps = 0, soundsStopped = 0, ringsPlayed = 0, holdListClicks = 0;
    std::string strippedNumber;
    // Plain text handed back by ShownQueue; a test assigns another queue name to change what the
    // model finds.
    std::string shownQueue = "All Queues";
    int32_t codeFormCallID = -1;
    // The action the park item of the call-control tool bar runs.
    WindowAction parkItem = WindowAction::CallControlParkAction;
    // Read together with diallingCallID by DiallingRecordActive; no method changes either, so the
    // test sets both.
    bool diallingActive = false;
    int32_t diallingCallID = 0;

    // Messages posted so far (any thread), taken by the test.
    std::vector<PostedMessage> TakePosted();

    // The one method meant for other threads. The fields above have no lock, so a worker thread
    // must not touch them.
    void PostMessage(PostedMessage message) override;
    std::string ConsoleText(std::string_view english) const override;

    bool ActionEnabled(WindowAction action) const override;
    void SetActionEnabled(WindowAction action, bool enabled) override { actions[action].enabled = enabled; }
    bool ActionVisible(WindowAction action) const override;
    void SetActionVisible(WindowAction action, bool visible) override { actions[action].visible = visible; }
    bool ActionChecked(WindowAction action) const override;
    void SetActionChecked(WindowAction action, bool checked) override { actions[action].checked = checked; }
    // Counts the request without running anything, and counts it for a disabled action too, so a
    // test can notice a run that should have been prevented.
    void ExecuteAction(WindowAction action) override { ++actions[action].executed; }
    void SetActionShortCut(WindowAction action, const std::string& shortCut) override {
        actions[action].shortCut = shortCut;
    }
    void SetActionImageIndex(WindowAction action, int index) override { actions[action].imageIndex = index; }

    std::string EditText(WindowEdit edit) const override;
    void SetEditText(WindowEdit edit, const std::string& text) override { edits[edit] = text; }
    // Leaves an empty entry in place, which EditText reports just as it does an edit that was
    // never set.
    void ClearEdit(WindowEdit edit) override { edits[edit].clear(); }

    bool ImageVisible(WindowImage image) const override;
    void SetImageVisible(WindowImage image, bool visible) override { images[image] = visible; }

    int PanelWidth(WindowPanel panel) const override;
    int PanelHeight(WindowPanel panel) const override;
    bool PanelVisible(WindowPanel panel) const override;
    int WindowWidth() const override { return width; }
    int WindowHeight() const override { return height; }

    std::string ControlCaption(WindowControl control) const override;
    void SetControlCaption(WindowControl control, const std::string& caption) override {
        captions[control] = caption;
    }

    std::string StatusPanelText(int panel) const override;
    void SetStatusPanelText(int panel, const std::string& text) override { statusPanels[panel] = text; }
    void SetStatusPanelBevelLowered(int panel, bool lowered) override { statusBevelLowered[panel] = lowered; }
    ProgressBarState Progress() const override { return progress; }
    void SetProgress(const ProgressBarState& state) override { progress = state; }
    // Plain addition with no clamping to the bar's range: position 5 stepped by 3 gives 8, and a
    // negative delta moves it back.
    void ProgressStepBy(int delta) override { progress.position += delta; }
    void Refresh() override { ++refreshed; }

    void SetHourGlass(bool on) override { hourGlass = on; }

    bool IsMinimized() const override { return minimized; }
    // Counts each call even when the window was not minimized, so restored tells how often the
    // model asked, not how often the state changed.
    void Restore() override {
        minimized = false;
        ++restored;
    }
    bool ApplicationActive() const override { return active; }
    void SendShiftKeyUp() override { ++shiftKeyUps; }
    void BringToFront() override { ++broughtToFront; }

    bool FormExists(WindowForm form) const override;
    bool FormVisible(WindowForm form) const override;
    ModalResult ShowFormModal(WindowForm form) override;
    void CloseForm(WindowForm form, ModalResult result) override;
    void FreeForm(WindowForm form) override;
    void LoginFormEnableControls() override { ++loginEnabled; }
    void LoginFormDisableControls() override { ++loginDisabled; }
    // Setting the text also marks the form as existing, so FormExists is true from then on until
    // FreeForm. It does not make the form visible or count it as shown.
    void SetChangedPhoneSettingsText(const std::string& text) override {
        forms[WindowForm::ChangedPhoneSettingsForm].exists = true;
        changedPhoneSettingsText = text;
    }
    LoginFormDetails LoginDetails() const override { return login; }
    void LoginFormClearPassword() override { login.Password.clear(); }
    // Counted only: the details in login keep their extensions.
    void LoginFormClearExtensions() override { ++loginExtensionsCleared; }
    void SetMainMenuEnabled(bool enabled) override { mainMenuEnabled = enabled; }
    // The three flags are replaced together, so an earlier call leaves no trace. The array order
    // is the parameter order: (true, false, true) is stored as searches on, contact actions off,
    // park views on.
    void SetDirectoryControlsEnabled(bool searchEdits, bool contactActions, bool parkViewActions) override {
        directoryControls = {searchEdits, contactActions, parkViewActions};
    }
    void RefreshRecordingState() override { ++recordingRefreshed; }

    // Sets the same flag that IsMinimized reads and Restore clears, so the model sees the effect
    // of its own call.
    void MinimizeApplication() override {
        minimized = true;
        ++minimizedCount;
    }
    void Beep() override { ++beeps; }
    void StopSound() override { ++soundsStopped; }
    void ExecRingTimer() override { ++ringsPlayed; }
    void HoldQueueListClick() override { ++holdListClicks; }
    std::string StrippedNumberText() const override { return strippedNumber; }
    void SetStrippedNumberText(const std::string& text) override { strippedNumber = text; }
    int32_t CodeFormCallID() const override { return codeFormCallID; }
    // Succeeds only if the item currently runs the from action. Starting at CallControlParkAction,
    // a change from that action to another returns true; repeating the same call returns false and
    // changes nothing, because the item has already moved on.
    bool RebindParkAction(WindowAction from, WindowAction to) override {
        if (parkItem != from)
            return false;
        parkItem = to;
        return true;
    }
    std::string ShownQueue() const override { return shownQueue; }
    // The identifier is written even when the result is false, so the caller's variable is
    // overwritten in both cases.
    bool DiallingRecordActive(int32_t& callIdentifier) const override {
        callIdentifier = diallingCallID;
        return diallingActive;
    }

    // action is empty until SetMenuItemAction runs, which separates an item that was never rebound
    // from one bound to a particular action.
    struct MenuItemState {
        bool enabled = true, visible = true;
        std::optional<WindowAction> action;
    };
    std::map<WindowAction, int> tagsCleared;
    std::map<WindowAction, std::string> hints;
    std::map<WindowMenuItem, MenuItemState> menuItems;
    std::optional<WindowPanel> focusPanel;
    std::optional<WindowEdit> focusEdit;
    bool ctrlDown = false;
    int queuedPopups = 0, recordingStates = 0;

    // Counts the clears per action; no tag value is kept.
    void ClearActionTag(WindowAction action) override { ++tagsCleared[action]; }
    void SetActionHint(WindowAction action, const std::string& hint) override { hints[action] = hint; }
    void SetMenuItemEnabled(WindowMenuItem item, bool enabled) override { menuItems[item].enabled = enabled; }
    // An item without an entry counts as visible, matching the default in MenuItemState, and the
    // query adds no entry.
    bool MenuItemVisible(WindowMenuItem item) const override {
        auto it = menuItems.find(item);
        return it == menuItems.end() || it->second.visible;
    }
    void SetMenuItemVisible(WindowMenuItem item, bool visible) override { menuItems[item].visible = visible; }
    void SetMenuItemAction(WindowMenuItem item, WindowAction action) override {
        menuItems[item].action = action;
    }
    // An empty optional equals no panel, so with focusPanel unset this is false for each one.
    // Panel and edit focus are separate fields: setting focusEdit does not put the focus in a
    // panel.
    bool PanelContainsFocus(WindowPanel panel) const override { return focusPanel == panel; }
    bool EditFocused(WindowEdit edit) const override { return focusEdit == edit; }
    bool ControlKeyDown() const override { return ctrlDown; }
    void QueuedCallsPopupActionBarExPopup() override { ++queuedPopups; }
    void ProcessCallRecordingState() override { ++recordingStates; }

private:
    // Guards posted_ alone. Both functions that touch the queue take it, and any new one must do
    // so too.
    std::mutex postedMutex_;
    std::vector<PostedMessage> posted_;
};

} // namespace console::testing
