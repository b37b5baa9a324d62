// Console dialogs for tests: which dialog is open and what it shows are plain fields; every
// hook the model calls is recorded by name (with its text argument, if any). Main thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/model/dialog_services.h"

namespace console::testing {

// Dialog state lives in one map keyed by dialog. Queries read it through state(), which adds
// nothing, while CloseDialog and ShowDialogModal create a missing entry. The remaining hooks
// either append their name to calls or, for the new contact ref and the confirmed refs, just keep
// the value, so a test checks those through the fields and not through calls.
class FakeConsoleDialogs : public ConsoleDialogs {
public:
    // A test fills in call and displayObject itself, because no method here sets them. closedWith
    // stays mrNone until CloseDialog runs, which tells a dialog that was closed from one that was
    // merely never visible.
    struct DialogState {
        bool exists = false, visible = false;
        TCallObject* call = nullptr;
        TObject* displayObject = nullptr;
        ModalResult closedWith = ModalResult::mrNone;
        int shown = 0;
    };
    std::map<ConsoleDialog, DialogState> dialogs;
    // One selection for the whole fake, not part of DialogState; null until a test sets it.
    TObject* presenceWarningSelected = nullptr;
    std::string newContactRef;
    std::set<std::string> confirmedRefs;
    // "Hook" or "Hook:argument", in call order.
    std::vector<std::string> calls;

    bool DialogExists(ConsoleDialog d) const override { return state(d).exists; }
    bool DialogVisible(ConsoleDialog d) const override { return state(d).visible; }
    // Closing hides the dialog but leaves exists as it was, so DialogExists can still be true
    // afterwards. For a dialog with no entry it creates one, with exists false and the given
    // result.
    void CloseDialog(ConsoleDialog d, ModalResult result) override {
        dialogs[d].visible = false;
        dialogs[d].closedWith = result;
    }
    TCallObject* DialogCall(ConsoleDialog d) const override { return state(d).call; }
    TObject* DialogDisplayObject(ConsoleDialog d) const override { return state(d).displayObject; }
    TObject* PresenceWarningSelectedObject() const override { return presenceWarningSelected; }
    // Neither the dialog nor the object is recorded, so a test can count these calls but not tell
    // them apart.
    void RemoveDisplayObjectLine(ConsoleDialog, const TObject*) override {
        calls.push_back("RemoveDisplayObjectLine");
    }
    void RebindParkAction(ConsoleDialog, WindowAction) override { calls.push_back("RebindParkAction"); }

    void AlternateNumbersPopulateList(TContactDetails*) override {
        calls.push_back("AlternateNumbersPopulateList");
    }
    void MeetingsClearProfileMeetings(TProfile*) override { calls.push_back("MeetingsClearProfileMeetings"); }
    void MeetingsUpdateProfileMeeting(TProfileMeeting*) override {
        calls.push_back("MeetingsUpdateProfileMeeting");
    }
    void MeetingsRefreshMeetings() override { calls.push_back("MeetingsRefreshMeetings"); }
    void MeetingsUpdateMeeting(TMeeting*) override { calls.push_back("MeetingsUpdateMeeting"); }
    void OperatorSettingsSetServerTabEnabledState() override {
        calls.push_back("OperatorSettingsSetServerTabEnabledState");
    }
    // Returns mrOk at once instead of waiting for the user. The dialog therefore stays visible
    // after the call, until CloseDialog or the test clears it, and two calls in a row leave shown
    // at 2.
    ModalResult ShowDialogModal(ConsoleDialog d) override {
        dialogs[d].exists = dialogs[d].visible = true;
        ++dialogs[d].shown;
        return ModalResult::mrOk;
    }
    void PresenceWarningSetEnvironment(TCallObject*, TContactDetails*) override {
        calls.push_back("PresenceWarningSetEnvironment");
    }
    // Just the text is kept: "Busy" gives "PresenceWarningUpdatePhoneStatus:Busy". The picture is
    // dropped.
    void PresenceWarningUpdatePhoneStatus(const TSharedPicture*, const std::string& text) override {
        calls.push_back("PresenceWarningUpdatePhoneStatus:" + text);
    }
    void StatusSetButtonStates() override { calls.push_back("StatusSetButtonStates"); }
    void StatusSetStoredPresenceRef(const std::string& ref) override {
        calls.push_back("StatusSetStoredPresenceRef:" + ref);
    }
    void StatusSetPresenceEditVisible(bool visible) override {
        calls.push_back(std::string("StatusSetPresenceEditVisible:") + (visible ? "1" : "0"));
    }
    void StatusUpdateContactStatus(const std::string& ref, TDSKContactStatus*) override {
        calls.push_back("StatusUpdateContactStatus:" + ref);
    }
    // No lock is taken; the two entries let a test check that updates in calls lie between
    // StatusLock and StatusUnLock.
    void StatusLock() override { calls.push_back("StatusLock"); }
    void StatusUnLock() override { calls.push_back("StatusUnLock"); }
    void StatusUpdateCall(TCallDeviceSnapShot*) override { calls.push_back("StatusUpdateCall"); }
    void StatusUpdateMessage(TMessageDeviceSnapShot*) override { calls.push_back("StatusUpdateMessage"); }
    void StatusUpdatePresenceImage(const TSharedPicture*) override {
        calls.push_back("StatusUpdatePresenceImage");
    }
    std::string UpdateContactNewContactRef() const override { return newContactRef; }
    void SetUpdateContactNewContactRef(const std::string& ref) override { newContactRef = ref; }
    // A set, so confirming the same ref twice keeps one entry and a single removal clears it.
    // Removing an unknown ref does nothing.
    void UpdateContactAddConfirmedRef(const std::string& ref) override { confirmedRefs.insert(ref); }
    void UpdateContactRemoveConfirmedRef(const std::string& ref) override { confirmedRefs.erase(ref); }
    bool UpdateContactHasConfirmedRef(const std::string& ref) const override {
        return confirmedRefs.count(ref) != 0;
    }
    void UpdateContactCreateNewContactItems(const std::string& ref) override {
        calls.push_back("UpdateContactCreateNewContactItems:" + ref);
    }
    void UpdateContactCreateNewContactNumbers(const std::string& ref) override {
        calls.push_back("UpdateContactCreateNewContactNumbers:" + ref);
    }
    void UpdateContactCreateNewContactInfo(const std::string& ref) override {
        calls.push_back("UpdateContactCreateNewContactInfo:" + ref);
    }
    // Ref and group are joined by a slash, so C1 and 2 end the entry with ":C1/2".
    void UpdateContactAddNewNumberToDirectoryGroup(const std::string& ref, int group) override {
        calls.push_back("UpdateContactAddNewNumberToDirectoryGroup:" + ref + "/" + std::to_string(group));
    }
    void UpdateContactRemoveAlternateFromScreen(TContactDetails*) override {
        calls.push_back("UpdateContactRemoveAlternateFromScreen");
    }
    void SalutationSetEnvironment(TCallFilter*) override { calls.push_back("SalutationSetEnvironment"); }

private:
    // Returns a copy, with defaults for a dialog that has no entry. Using find keeps this const
    // and stops a mere query from adding an entry to dialogs.
    DialogState state(ConsoleDialog d) const {
        auto it = dialogs.find(d);
        return it == dialogs.end() ? DialogState{} : it->second;
    }
};

} // namespace console::testing
