// The main window's page routines against the simulated server, with the dialogs faked: whom
// the page action pages, the group choice and the completion after the paging dialog, the
// reply dialog's showing, the retract, and the continuations after a consultation.
#include <memory>
#include <string>
#include <vector>

#include "call_window_fixture.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_objects.h"
#include "console/model/monitored_devices.h"
#include "console/model/page_messages.h"
#include "console/model/paging.h"
#include "console/window/page_actions.h"

namespace console::testing {
namespace {

class FakePageDialogs : public TPageDialogs {
public:
    TPageGroup* ChoosePageGroup(const TCustomSearchList* groups) override {
        ++choices;
        offered = groups;
        return chosen;
    }
    ModalResult RunPagingForm(TCallDisplayObject* line, TObject* target, bool groupPage) override {
        pagings.push_back({line, target, groupPage});
        return pagingResult;
    }
    void RunReplyForm(TCallObject* call) override { replies.push_back(call); }

    struct Paging {
        TCallDisplayObject* line;
        TObject* target;
        bool groupPage;
    };
    int choices = 0;
    const TCustomSearchList* offered = nullptr;
    TPageGroup* chosen = nullptr;
    ModalResult pagingResult = ModalResult::mrCancel;
    std::vector<Paging> pagings;
    std::vector<TCallObject*> replies;
};

class PageActionsTest : public CallWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CallWindowTest::SetUp());
        server.agent->SetInternalDeviceDigits(4);
        host.active = true; // the selected entry counts only in the active window
        context.G_ContactPropertiesList = std::make_unique<TContactPropertiesList>();
        context.G_ContactList = std::make_unique<TContactList>();
        context.G_InternalDeviceList = std::make_unique<TInternalDeviceList>();
        context.G_DirectoryViews = std::make_unique<TDirectoryViews>("Word Search");
    }
    void TearDown() override {
        host.TakePosted();
        GP_CLClearList(WindowList::CurrentCallList);
        calls.clear();
        context.G_DirectoryViews.reset();
        context.G_ContactList.reset();
        context.G_InternalDeviceList.reset();
        context.G_ContactPropertiesList.reset();
        CallWindowTest::TearDown();
    }

    // An internal entry of the shown internal view whose device has the two message flags given.
    TDisplayObject* entry(const std::string& number, bool support, bool ready) {
        auto made = std::make_unique<TContactDetails>(context.G_ContactList.get());
        made->ContactRef = "C" + number;
        made->Type = 1;
        TContactDetails* contact = made.get();
        context.G_ContactList->AddContact(std::move(made));
        auto phone = std::make_unique<TPhoneDetails>();
        phone->PhoneRef = "P" + number;
        phone->Type = 1;
        phone->NumberText = number;
        phone->SetNumber(number);
        TPhoneDetails* raw = phone.get();
        context.G_ContactList->AddContactNumber(contact, std::move(phone), 1);
        TDisplayObject* line = contact->AddNumberDisplay(*raw, false);
        context.G_DirectoryViews->InternalView.AddDisplayObject(line);
        auto& device = devices.emplace_back(std::make_unique<TInternalDevice>());
        device->DeviceNumber = number;
        device->MessageSupport = support;
        device->MessageReady = ready;
        line->Details = device.get();
        return line;
    }
    TCallObject& currentCall(int32_t id) {
        auto& call = calls.emplace_back(std::make_unique<TCallObject>());
        call->IPCallID = id;
        auto line = std::make_unique<TCallDisplayObject>();
        line->IPCallID = id;
        line->Link(call.get());
        GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
        views[WindowList::CurrentCallList].itemIndex = 0;
        return *call;
    }
    TCallDisplayObject* currentLine() {
        return dynamic_cast<TCallDisplayObject*>(lines(WindowList::CurrentCallList).Line(0));
    }
    // The target of the one WM_PAGEACTION posted.
    TObject* postedTarget() {
        std::vector<PostedMessage> posted = host.TakePosted();
        EXPECT_EQ(posted.size(), 1u);
        if (posted.size() != 1)
            return nullptr;
        EXPECT_EQ(posted[0].message, WindowMessage::WM_PAGEACTION);
        EXPECT_EQ(posted[0].wParam != 0, posted[0].object != nullptr);
        return posted[0].object;
    }
    TPageGroup* addGroup(const std::string& ref) {
        auto group = std::make_unique<TPageGroup>();
        group->GroupRef = ref;
        group->Name = "Group " + ref;
        TPageGroup* raw = group.get();
        context.G_PageGroupList->Add(ref, std::move(group));
        return raw;
    }
    void reply(TCallObject& call, const std::string& type, const std::string& extension) {
        call.PageReply = std::make_unique<TXMLMsgResponse>();
        call.PageReply->ReplyType = type;
        call.PageReply->ReplyExtn = extension;
    }

    // A connected current call with a page reply of that type from 2001, and the response.
    void respond(int32_t id, const char* type) {
        TCallObject& call = currentCall(id);
        call.CallStatus = kCallStatusConnected;
        reply(call, type, "2001");
        PostedMessage message{WindowMessage::WM_PROCESSPAGERESPONSE, id, 0, nullptr, nullptr};
        actions.WMPROCESSPAGERESPONSE(message);
    }
    // The dial key's runs with Enter for the number and with those flags.
    int dialKeyRuns(const std::string& number, const std::string& flags) {
        const std::string start = R"x("ProcessDialKey","Key:KEY_MULTI_FUNCTION","InNo:)x" + number + "\",";
        int runs = 0;
        for (const std::string& l : logLines())
            runs += l.rfind(start, 0) == 0 && l.find(flags) != std::string::npos;
        return runs;
    }

    FakePageDialogs dialogs;
    TPageActions actions{dialogs};
    std::vector<std::unique_ptr<TInternalDevice>> devices;
    std::vector<std::unique_ptr<TCallObject>> calls;
};

TEST_F(PageActionsTest, TheDiallingBoxNumberIsLookedUpAndTheBoxEmptied) {
    TDisplayObject* paged = entry("2001", true, true);
    entry("2002", true, false);
    TDisplayObject* selected = entry("2003", true, true);
    struct Case {
        const char* box;
        TObject* selectedEntry;
        TObject* target;
    } cases[] = {
        {"20-01", nullptr, paged},    // digits only
        {"2001", selected, paged},    // the box wins over the selection
        {"2009", nullptr, nullptr},   // found nowhere: a group page
        {"2009", selected, selected}, // ... unless the selected entry supplies one
        {"2002", nullptr, nullptr},   // its device lacks flag 32
    };
    for (const Case& c : cases) {
        host.edits[WindowEdit::InternalDialingBox] = c.box;
        host.selectedEntry = c.selectedEntry;
        actions.CallControlPageActionExecute();
        EXPECT_EQ(postedTarget(), c.target) << c.box;
        EXPECT_EQ(host.edits[WindowEdit::InternalDialingBox], "") << c.box;
    }
    EXPECT_TRUE(logged(R"x("TConsoleForm.CallControlPageActionExecute","WM_PAGEACTION")x"));
}

TEST_F(PageActionsTest, TheCallsReplyOrCallForExtensionUnlessADirectoryPanelHasTheFocus) {
    TDisplayObject* replied = entry("2001", true, true);
    TDisplayObject* callFor = entry("2002", true, true);
    TDisplayObject* selected = entry("2003", true, true);
    TCallObject& call = currentCall(500);
    reply(call, "TEXT", "20 01");
    call.CallForExt = "2002";
    host.selectedEntry = selected;
    actions.CallControlPageActionExecute();
    EXPECT_EQ(postedTarget(), replied);
    call.PageReply.reset();
    actions.CallControlPageActionExecute();
    EXPECT_EQ(postedTarget(), callFor);
    call.CallForExt = "0123456789"; // not internal: the selected entry
    actions.CallControlPageActionExecute();
    EXPECT_EQ(postedTarget(), selected);
    call.CallForExt = "2002";
    host.focusPanel = WindowPanel::InternalExtensionsPanel;
    actions.CallControlPageActionExecute();
    EXPECT_EQ(postedTarget(), selected);
}

TEST_F(PageActionsTest, AGroupPageTakesTheCallsGroupOrTheChoice) {
    TPageGroup* porters = addGroup("G1");
    TPageGroup* wards = addGroup("G2");
    PostedMessage group{WindowMessage::WM_PAGEACTION, 0, 0, nullptr, nullptr};

    // No call: the operator's groups are offered; cancelling ends the page.
    actions.WMPageAction(group);
    EXPECT_EQ(dialogs.choices, 1);
    EXPECT_EQ(dialogs.offered, context.G_ConsolePageGroupList.get());
    EXPECT_TRUE(dialogs.pagings.empty());

    dialogs.chosen = wards;
    actions.WMPageAction(group);
    ASSERT_EQ(dialogs.pagings.size(), 1u);
    EXPECT_EQ(dialogs.pagings[0].target, wards);
    EXPECT_TRUE(dialogs.pagings[0].groupPage);

    // The call names a known group: no choice. OK for a distributed call completes it.
    TCallObject& call = currentCall(501);
    call.PageForGroup = "G1";
    call.CallInstance = kCallInstancePaging;
    dialogs.pagingResult = ModalResult::mrOk;
    actions.WMPageAction(group);
    EXPECT_EQ(dialogs.choices, 2);
    ASSERT_EQ(dialogs.pagings.size(), 2u);
    EXPECT_EQ(dialogs.pagings[1].target, porters);
    EXPECT_EQ(dialogs.pagings[1].line, currentLine());
    std::vector<PostedMessage> posted = host.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::WM_ASSIGNCALLSTATE);
    EXPECT_EQ(posted[0].wParam, 3);
    EXPECT_EQ(posted[0].lParam, 501);

    // An individual page of another call: nothing follows the dialog.
    call.CallInstance = 1;
    TDisplayObject* paged = entry("2001", true, true);
    PostedMessage individual{WindowMessage::WM_PAGEACTION, 1, 0, nullptr, paged};
    actions.WMPageAction(individual);
    EXPECT_EQ(dialogs.pagings.back().target, paged);
    EXPECT_FALSE(dialogs.pagings.back().groupPage);
    EXPECT_TRUE(host.TakePosted().empty());
}

TEST_F(PageActionsTest, TheReplyDialogOpensUnlessTheCallRevertedWithoutAReply) {
    TCallObject& call = currentCall(502);
    PostedMessage show{WindowMessage::WM_SHOWXMLMSGFORM, 0, 0, nullptr, &call};
    actions.WMSHOWXMLMSGFORM(show); // neither a reply nor a revert status
    call.RevertStatus = "Reverted";
    actions.WMSHOWXMLMSGFORM(show);
    reply(call, "NOW", "2001");
    actions.WMSHOWXMLMSGFORM(show);
    EXPECT_EQ(dialogs.replies, (std::vector<TCallObject*>{&call, &call}));

    // The view action works on the focused call list's selected line only.
    actions.ViewPageResponseActionExecute();
    EXPECT_TRUE(host.TakePosted().empty());
    host.focused = FormControl::CurrentCallList;
    actions.ViewPageResponseActionExecute();
    std::vector<PostedMessage> posted = host.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::WM_SHOWXMLMSGFORM);
    EXPECT_EQ(posted[0].object, &call);
}

TEST_F(PageActionsTest, RetractNeedsAConfirmedMessage) {
    actions.RetractLastPageMsgActionExecute();
    EXPECT_TRUE(logged(R"x("TConsoleForm.RetractLastPageMsgActionExecute","No message to retract")x"));
    context.G_InvokeIDs->LastPageMsgTransNo() = "T17";
    actions.RetractLastPageMsgActionExecute();
    EXPECT_TRUE(logged(R"x("GP_RetractPageMessage","G_OperatorOBJ.RecallXMLMessage(T17)")x"));
}

TEST_F(PageActionsTest, ContinuationsActOnlyOnTheSingleCurrentCall) {
    TCallObject& call = currentCall(503);
    reply(call, "TEXT", "2001");
    PostedMessage wrong{WindowMessage::WM_PROCESSPAGERESPONSE, 999, 0, nullptr, nullptr};
    actions.WMPROCESSPAGERESPONSE(wrong);
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMPROCESSPAGERESPONSE","Wrong call object")x"));
    PostedMessage park{WindowMessage::WM_PARKNPAGE, 503, 0, nullptr, nullptr};
    currentCall(504);
    actions.WMPARKNPAGE(park);
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMPARKNPAGE","No calls left to park and page")x"));
    GP_CLClearList(WindowList::CurrentCallList);
    actions.WMPARKNPAGE(park);
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMPARKNPAGE","No calls left to park and page")x"));
    TCallObject& only = currentCall(505);
    for (const char* type : {"TEXT", "DISMISS", "TIMEOUT", "RETRACT", "FAIL"}) {
        reply(only, type, "2001");
        PostedMessage respond{WindowMessage::WM_PROCESSPAGERESPONSE, 505, 0, nullptr, nullptr};
        actions.WMPROCESSPAGERESPONSE(respond);
        EXPECT_TRUE(
            logged(std::string(R"x("TConsoleForm.WMPROCESSPAGERESPONSE","ReplyType:)x") + type + "\""));
    }
    runPending();
    EXPECT_TRUE(receivedCodes().empty());
}

// Each answer on a call of its own: a transfer under way refuses further dial keys.
TEST_F(PageActionsTest, CamponDialsTheReplyingExtensionTwiceWithCamponSet) {
    addServiceQueue("SQ1");
    respond(506, "CAMPON");
    EXPECT_EQ(dialKeyRuns("2001", R"x("Consultation:No","Campon:Yes","ReEstablish:No")x"), 2);
    EXPECT_TRUE(logged(R"x("ProcessDialKey","RequestMoveCall(506,SQ1,)")x"));
}

TEST_F(PageActionsTest, VoicemailDialsThePrefixAndTheExtensionTwice) {
    addServiceQueue("SQ1");
    context.G_Operator_Registry->VoicemailPrefix = "8";
    respond(508, "VMAIL");
    EXPECT_EQ(dialKeyRuns("82001", R"x("Consultation:No","Campon:No","ReEstablish:No")x"), 2);
}

TEST_F(PageActionsTest, NowParksTheCallForTheReplyingExtension) {
    addServiceQueue("SQ1");
    TCallObject& call = currentCall(507);
    call.CallForName = "Bea Nurse";
    reply(call, "NOW", "2001");
    PostedMessage respond{WindowMessage::WM_PROCESSPAGERESPONSE, 507, 0, nullptr, nullptr};
    actions.WMPROCESSPAGERESPONSE(respond);
    EXPECT_EQ(context.G_InvokeIDs->MoveCallReason, "AutoPark");
    EXPECT_TRUE(loggedStart(R"x("GP_ParkForPage","G_OperatorOBJ.QDXRequestMoveCall(507,SQ1,)x"));
    const std::vector<std::string> labels =
        attachedLabels({"Console_PageForExt", "Console_CallForName", "Console_CallReason"});
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Console_PageForExt", "Console_CallForName", "Console_CallReason"}));
}

} // namespace
} // namespace console::testing
