// The paging dialog, the group choice and the page reply: what they show for a call and its
// page reply, the message they compose, the buttons' states, the consultation road, the Tab
// keys of the message tree, the stored size and closing from outside.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "console/dialogs/page_group_form.h"
#include "console/dialogs/page_reply_form.h"
#include "console/dialogs/paging_form.h"
#include "console/model/call_events.h"
#include "console/model/call_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/page_messages.h"
#include "console/model/paging.h"
#include "console/model/server_queues.h"
#include "dialog_fixture.h"

namespace console::testing {
namespace {

using platform::ui::fromQt;

// Supplies one call, its display line and three page messages. The dialogs take the call from the
// line or directly, and the tests then look at the widgets, the call and the shared context.
// PageReplyTest builds on the same call.
class PagingFormTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        context.CallEvents = std::make_unique<TCallEvents>();
        // M1 is added before M0 but has position 2 against 1, so a tree in the order of adding
        // would show Visitors first and fail the tests.
        addMessage("M1", "Visitors", 2, false,
                   {{"I11", "Visitor waiting", "Visitor in reception", false},
                    {"I12", "Call back", "Call back", true}});
        addMessage("M0", "General", 1, true,
                   {{"I01", "Free text", "", true}, {"I02", "Meeting", "Meeting now", false}});
        addMessage("M2", "Empty", 3, false, {});
        // 42 is the number by which the messages posted to the main window name this call.
        call.IPCallID = 42;
        call.CTCallID = 7;
        // The paging dialog is given only the display line and reaches the call through this link.
        line.Link(&call);
        // The caller's name and company that the paging dialog shows where no page reply supplies
        // others.
        line.ContactName = "Ann Caller";
        line.CompanyText = "Acme";
    }
    void TearDown() override {
        // A test may leave HeldConsultationCall pointing at the fixture's call. The event object
        // goes here, while that call still exists, and before the base class takes down the rest.
        context.CallEvents.reset();
        DialogTest::TearDown();
    }

    // One item as the tests write it down: display is the text in the tree, text is what gets
    // sent. "Visitor waiting" is shown, for example, and "Visitor in reception" goes out.
    struct Item {
        const char* ref;
        const char* display;
        const char* text;
        bool free;
    };
    // Each message gets a timeout of 30 and each item a priority of 5, the values the composed
    // page is later checked for. An empty list of items gives a message node without children.
    void addMessage(const std::string& ref, const std::string& name, int position, bool autoOpen,
                    std::vector<Item> items) {
        auto message = std::make_unique<TPageMessage>();
        message->MessageRef = ref;
        message->DisplayName = name;
        message->AutoOpen = autoOpen;
        message->Timeout = 30;
        int sequence = 0;
        for (const Item& i : items) {
            auto item = std::make_unique<TPageMessageItem>();
            item->ItemRef = i.ref;
            item->DisplayName = i.display;
            item->DefaultContent = i.text;
            item->FreeText = i.free;
            item->Priority = 5;
            // This pointer stays good when the message moves into the list below, since moving a
            // unique_ptr leaves the object where it is.
            item->Message = message.get();
            // Items are numbered from 1 in the order written, which is their order in the tree.
            message->Items.AddItem(i.ref, ++sequence, std::move(item));
        }
        context.G_PageMessageList->AddItem(ref, position, std::move(message));
    }
    // G_PageGroupList owns the group; the console's list only gets a pointer to it. With console
    // false the group exists but is not among the console's own groups.
    TPageGroup* addGroup(const std::string& ref, const std::string& name, bool console = true) {
        auto group = std::make_unique<TPageGroup>();
        group->GroupRef = ref;
        group->Name = name;
        TPageGroup* raw = group.get();
        context.G_PageGroupList->Add(ref, std::move(group));
        if (console)
            context.G_ConsolePageGroupList->Add(ref, raw);
        return raw;
    }
    // The park button is shown only when there is a service queue, so a test that needs it calls
    // this before filling the dialog.
    void addServiceQueue() {
        context.G_ServiceQueueList = std::make_unique<TServiceQueueList>();
        auto queue = std::make_unique<TQDXQueue>();
        queue->QueueRef = "SQ1";
        context.G_ServiceQueueList->Add("SQ1", std::move(queue));
    }
    // The tree's node with that text.
    static QTreeWidgetItem* node(TPagingForm& form, const char* text) {
        // The recursive search also finds items under closed messages, and the match is on the
        // whole text, so "Call" would not find "Call back".
        const auto found =
            form.MessagesTreeView->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static std::string current(TPagingForm& form) {
        QTreeWidgetItem* n = form.MessagesTreeView->currentItem();
        return n ? fromQt(n->text(0)) : "";
    }

    TCallObject call;
    // Declared after the call it is linked to, and so destroyed before it.
    TCallDisplayObject line;
};

// Opens the dialog for a call that already has a page reply, which must bring back the item, free
// text, urgency and name.
TEST_F(PagingFormTest, FillsTreeFromMessagesAndTakesTheReplysChoices) {
    TContactDetails* bea = addContact("C1", "Bea", "Nurse");
    bea->Type = 1;
    TDisplayObject* entry = addNumber(bea, "C1-INT", "2001", 1, dirViews().InternalView);
    call.PageReply = std::make_unique<TXMLMsgResponse>();
    // I12 belongs to M1, which does not open by itself. The reply's item is what expands Visitors
    // and selects "Call back".
    call.PageReply->ItemRef = "I12";
    call.PageReply->ClientData = "  Room 5 ";
    // Blanks around the mark must not matter: " URGENT " still ticks the check box.
    call.PageReply->MsgLine1 = " URGENT ";
    call.PageReply->MsgLine2 = "Carl Caller";
    call.PageReply->MsgLine3 = "  ";
    TPagingForm form(host);
    // The last argument is false for paging one person, as the caption checked below shows. The
    // tests that page a group pass true.
    form.SetEnvironment(&line, entry, false);

    ASSERT_EQ(form.MessagesTreeView->topLevelItemCount(), 3);
    EXPECT_EQ(fromQt(form.MessagesTreeView->topLevelItem(0)->text(0)), "General"); // display order
    EXPECT_TRUE(form.MessagesTreeView->topLevelItem(0)->isExpanded());             // its own flag
    EXPECT_TRUE(node(form, "Visitors")->isExpanded());                             // the reply's message
    EXPECT_EQ(form.MessagesTreeView->topLevelItem(2)->childCount(), 0);
    EXPECT_EQ(current(form), "Call back");
    EXPECT_EQ(fromQt(form.FreeFormatMsgMemo->toPlainText()), "Room 5");
    EXPECT_TRUE(form.FreeFormatMsgMemo->isEnabled());
    EXPECT_TRUE(form.UrgentCheckBox->isChecked());
    EXPECT_EQ(fromQt(form.NameEdit->text()), "Carl Caller");
    EXPECT_EQ(fromQt(form.CompanyEdit->text()), "Acme"); // a blank reply company keeps the line's
    EXPECT_EQ(fromQt(form.windowTitle()), "Paging Individual");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(fromQt(form.ToEdit->text()), entry->GetName() + " (2001)");
    EXPECT_EQ(form.Target(), entry);
    EXPECT_EQ(form.Call(), &call);
    EXPECT_EQ(form.NameEdit->maxLength(), 40); // no FULL_NAME property
    EXPECT_EQ(form.PageButton->property("HelpContext").toInt(), 252);
    EXPECT_FALSE(form.ParkButton->isVisibleTo(&form)); // no service queue
    EXPECT_TRUE(form.PageButton->isEnabled());
    // With the park button hidden, the page button is the one that Return presses.
    EXPECT_TRUE(form.PageButton->isDefault());
    form.show();
    saveScreenshot(form, "paging_form");
}

// The fourth line is the item's text, " - " and the memo; the separator appears only when both
// sides have text. "Call back" with "Room 5" gives "Call back - Room 5".
TEST_F(PagingFormTest, ComposesTheMessageOfTheSelectedItem) {
    struct Case {
        const char* item;
        const char* memo;
        bool urgent;
        const char* line4;
        const char* clientData;
    } cases[] = {
        {"Call back", "Room 5", false, "Call back - Room 5", "Room 5"},
        {"Call back", " Room 5 ", false, "Call back -  Room 5 ", " Room 5 "}, // blanks kept
        {"Call back", "   ", false, "Call back", ""},                         // blank memo: item text alone
        {"Free text", "Room 5", true, "Room 5", "Room 5"},                    // no item text: no " - "
        {"Visitor waiting", "", false, "Visitor in reception", ""},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so that no memo text or check mark is left over from the one
        // before.
        TPagingForm form(host);
        form.SetEnvironment(&line, nullptr, true);
        form.MessagesTreeView->setCurrentItem(node(form, c.item));
        form.FreeFormatMsgMemo->setPlainText(QString::fromUtf8(c.memo));
        form.UrgentCheckBox->setChecked(c.urgent);
        // The name is trimmed when the page is composed, while the memo's outer blanks are kept.
        form.NameEdit->setText(" Ann ");
        // The caller owns the page. Nothing is sent by composing it.
        std::unique_ptr<TXMLMsgPage> page = form.GetPageMessage(form.MessagesTreeView->currentItem());
        ASSERT_TRUE(page) << c.item;
        EXPECT_EQ(page->MsgLine4, c.line4) << c.item << "/" << c.memo;
        EXPECT_EQ(page->ClientData, c.clientData) << c.item << "/" << c.memo;
        EXPECT_EQ(page->MsgLine1, c.urgent ? "URGENT" : "");
        EXPECT_EQ(page->Urgent, c.urgent);
        EXPECT_EQ(page->MsgLine2, "Ann");
        EXPECT_EQ(page->MsgLine3, "Acme");
        // The priority comes from the item, the timeout in the next check from its message.
        EXPECT_EQ(page->Priority, 5);
        EXPECT_EQ(page->TimeOut, 30);
        EXPECT_FALSE(form.GetPageMessage(node(form, "Visitors"))) << "a message node has no item";
    }
}

TEST_F(PagingFormTest, ButtonsFollowTheItemTheMemoAndTheCall) {
    addServiceQueue();
    TPagingForm form(host);
    form.SetEnvironment(&line, nullptr, true);
    // "General" opens by itself: its first item is selected; a free item without text waits.
    EXPECT_EQ(current(form), "Free text");
    EXPECT_TRUE(form.ParkButton->isVisibleTo(&form));
    // "Free text" has no text of its own and the memo is empty, so there would be nothing to send.
    EXPECT_FALSE(form.PageButton->isEnabled());
    EXPECT_FALSE(form.ParkButton->isEnabled());
    form.FreeFormatMsgMemo->setPlainText("Room 5");
    EXPECT_TRUE(form.ParkButton->isEnabled());
    // When it is shown, the park button takes the default from the page button.
    EXPECT_TRUE(form.ParkButton->isDefault());
    EXPECT_FALSE(form.PageButton->isDefault());
    // A message without items stays selectable, but it has nothing to send or to add free text to.
    form.MessagesTreeView->setCurrentItem(node(form, "Empty"));
    EXPECT_FALSE(form.PageButton->isEnabled());
    EXPECT_FALSE(form.FreeFormatMsgMemo->isEnabled());
    // The memo keeps to one line of at most 100 characters.
    form.MessagesTreeView->setCurrentItem(node(form, "Call back"));
    form.FreeFormatMsgMemo->setPlainText(QString(120, 'x') + "\nmore");
    EXPECT_EQ(form.FreeFormatMsgMemo->toPlainText(), QString(100, 'x'));

    // A distributed call is completed by the main window: no call, no park.
    call.CallInstance = kCallInstancePaging;
    TPagingForm distributed(host);
    distributed.SetEnvironment(&line, nullptr, true);
    EXPECT_EQ(distributed.Call(), nullptr);
    // The service queue is still there; it is the missing call that hides the button.
    EXPECT_FALSE(distributed.ParkButton->isVisibleTo(&distributed));
    EXPECT_EQ(distributed.PageButton->property("HelpContext").toInt(), 251);
}

TEST_F(PagingFormTest, WithoutExpandedMessagesTheFirstMessageIsSelected) {
    // The first in order is General, the only message that opens by itself, so now none is
    // expanded.
    context.G_PageMessageList->InOrder(0)->AutoOpen = false;
    TPagingForm form(host);
    // No display line means no call either, and the dialog must cope with both missing.
    form.SetEnvironment(nullptr, nullptr, true);
    EXPECT_EQ(current(form), "General");
    EXPECT_FALSE(form.PageButton->isEnabled());
    EXPECT_EQ(form.Call(), nullptr);
    // Without a target nothing is sent and the dialog stays.
    form.MessagesTreeView->setCurrentItem(node(form, "Meeting"));
    form.PageButtonClick();
    // The result stays 0 until the dialog is closed with an answer.
    EXPECT_EQ(form.result(), 0);
}

// The call is on hold while a second one, the consultation, is active. Parking must store the page
// on the held call and ask for the consultation to be cleared.
TEST_F(PagingFormTest, ParkDuringAConsultationMarksTheHeldCallAndClearsTheConsultation) {
    TCallObject consultation;
    consultation.IPCallID = 77;
    // Call 77 is the consultation and the fixture's call 42 the one that is held.
    call.LinkWith(consultation);
    context.CallEvents->HeldConsultationCall = &call;
    settings().UserExt = "3000";
    TPageGroup* group = addGroup("G1", "Porters");
    TPagingForm form(host);
    form.SetEnvironment(&line, group, true);
    form.MessagesTreeView->setCurrentItem(node(form, "Call back"));
    form.FreeFormatMsgMemo->setPlainText("Room 5");
    form.ParkButtonClick();
    EXPECT_TRUE(call.AutoRetrieve);
    EXPECT_TRUE(call.PerformParkNPage());
    // A group as target fills PageForGroup and leaves the extension empty.
    EXPECT_EQ(call.PageForGroup, "G1");
    EXPECT_EQ(call.PageForExt, "");
    EXPECT_EQ(call.CallForName, "Porters");
    ASSERT_TRUE(call.PageMessage);
    EXPECT_EQ(call.PageMessage->MsgLine4, "Call back - Room 5");
    EXPECT_EQ(call.PageMessage->ItemRef, "I12");
    // The clear was asked for the consultation, 77, and not for the held call 42.
    EXPECT_EQ(context.G_InvokeIDs->CallControlCallID, 77);
    // The agent has no connection: the clear was not sent and the dialog stays open.
    EXPECT_EQ(form.result(), 0);
    // The consultation is a local object that goes before the fixture's call, so the link between
    // them is undone first.
    call.Unlink();
}

// General is open with two items, Visitors is closed and Empty has none. Tab walks the visible
// nodes downwards, Shift+Tab goes from item to item upwards, and at either end the focus leaves
// the tree.
TEST_F(PagingFormTest, TabMovesBetweenItemsInsideTheTree) {
    TPagingForm form(host);
    form.SetEnvironment(nullptr, nullptr, true);
    form.show();
    // The keys only work on the tree while it has the focus, so the dialog must be shown and its
    // events handled first.
    form.MessagesTreeView->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(current(form), "Free text");
    QTest::keyClick(form.MessagesTreeView, Qt::Key_Tab);
    EXPECT_EQ(current(form), "Meeting");
    QTest::keyClick(form.MessagesTreeView, Qt::Key_Tab); // the next message is closed: stays on it
    EXPECT_EQ(current(form), "Visitors");
    QTest::keyClick(form.MessagesTreeView, Qt::Key_Tab);
    EXPECT_EQ(current(form), "Empty");
    QTest::keyClick(form.MessagesTreeView, Qt::Key_Tab); // the last node: the focus moves on
    EXPECT_EQ(current(form), "Empty");
    EXPECT_FALSE(form.MessagesTreeView->hasFocus());
    // The last Tab moved the focus away but left "Empty" current, so the way back starts from
    // there.
    form.MessagesTreeView->setFocus();
    // Back from a node without children goes to the node before it, a closed message's too.
    QTest::keyClick(form.MessagesTreeView, Qt::Key_Backtab);
    EXPECT_EQ(current(form), "Call back");
    QTest::keyClick(form.MessagesTreeView, Qt::Key_Backtab);
    EXPECT_EQ(current(form), "Visitor waiting");
    QTest::keyClick(form.MessagesTreeView, Qt::Key_Backtab); // over the message node
    EXPECT_EQ(current(form), "Meeting");
    QTest::keyClick(form.MessagesTreeView, Qt::Key_Backtab);
    EXPECT_EQ(current(form), "Free text");
    QTest::keyClick(form.MessagesTreeView, Qt::Key_Backtab); // first item of the first message
    EXPECT_EQ(current(form), "Free text");
    EXPECT_FALSE(form.MessagesTreeView->hasFocus());
}

TEST_F(PagingFormTest, KeepsItsSizeAndClosesFromOutside) {
    {
        // The inner block destroys this dialog before the settings are read, so the size must have
        // been stored by then.
        TPagingForm form(host);
        form.show();
        form.resize(420, 600);
        // Lets the pending resize events arrive before the dialog goes.
        QApplication::processEvents();
    }
    EXPECT_EQ(settings().PageFormWidth, 420);
    EXPECT_EQ(settings().PageFormHeight, 600);
    TPagingForm form(host);
    EXPECT_EQ(form.size(), QSize(420, 600));
    form.SetEnvironment(&line, nullptr, true);
    // The call's server side ends while the dialog is shown.
    QTimer::singleShot(0, &form, [&form] { form.CloseWith(ModalResult::mrCancel); });
    // 2 is the result for mrCancel.
    EXPECT_EQ(form.exec(), 2);
}

// Wards and Cleaners are at location R1 but not in the console's list; Porters is in that list and
// has no location. Each setting therefore offers groups that the other does not.
TEST_F(PagingFormTest, SelectGroupOffersTheTargetsLocationOrTheConsolesGroups) {
    auto location = std::make_unique<TPageLocation>();
    location->RegionRef = "R1";
    TPageLocation* north = location.get();
    context.G_RegionList->Add("R1", std::move(location));
    TPageGroup* porters = addGroup("G1", "Porters");
    TPageGroup* wards = addGroup("G2", "Wards", false);
    wards->SetLocation(north);
    porters->SetLocation(nullptr);
    TPageGroup* cleaners = addGroup("G3", "Cleaners", false);
    cleaners->SetLocation(north);

    // The target is Wards at R1. Without the setting its location decides, giving Cleaners and
    // Wards by name; with it only the console's Porters is offered.
    struct Case {
        bool always;
        std::vector<std::string> offered;
    } cases[] = {{false, {"Cleaners", "Wards"}}, {true, {"Porters"}}};
    for (const Case& c : cases) {
        settings().AlwaysUseZarazeriPageGroups = c.always;
        TPagingForm form(host);
        form.SetEnvironment(&line, wards, true);
        std::vector<std::string> offered;
        // SelectGroupButtonClick blocks in a modal dialog. This runs inside that dialog's event
        // loop, notes the groups on offer and presses its button to let the call return.
        QTimer::singleShot(0, &form, [&offered] {
            auto* choice = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* group = dynamic_cast<TSelectPageGroupForm*>(choice);
            ASSERT_NE(group, nullptr);
            for (int i = 0; i < group->PageListView->topLevelItemCount(); ++i)
                offered.push_back(fromQt(group->PageListView->topLevelItem(i)->text(0)));
            // Nothing is selected here, so the group accepted is the one the dialog selected
            // itself, the first in the list.
            group->PageButton->click();
        });
        form.SelectGroupButtonClick();
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(fromQt(form.ToEdit->text()), c.offered.front());
        EXPECT_EQ(dynamic_cast<TPageGroup*>(form.ToEditTag())->Name, c.offered.front());
        // The choice goes into the To field and its tag, while Target() still returns what
        // SetEnvironment was given.
        EXPECT_EQ(form.Target(), wards);
        EXPECT_EQ(fromQt(form.windowTitle()), "Paging Group");
    }
}

// The groups are added out of alphabetical order so that sorting shows: G2, Cleaners, must come
// first and be selected.
TEST_F(PagingFormTest, GroupChoiceListsSortedAndNeedsASelection) {
    addGroup("G1", "Wards");
    addGroup("G2", "Cleaners");
    addGroup("G3", "Porters");
    TSelectPageGroupForm form(host);
    form.SetEnvironment(context.G_ConsolePageGroupList.get());
    ASSERT_EQ(form.PageListView->topLevelItemCount(), 3);
    EXPECT_EQ(fromQt(form.PageListView->topLevelItem(0)->text(0)), "Cleaners");
    EXPECT_EQ(form.SelectedGroup()->GroupRef, "G2");
    EXPECT_TRUE(form.PageButton->isEnabled());
    EXPECT_EQ(form.property("HelpContext").toInt(), 278);
    form.show();
    saveScreenshot(form, "page_group_form");

    // The button stays pressable by code with nothing selected, so the handler itself has to
    // refuse and keep the dialog open.
    form.PageListView->clearSelection();
    form.PageButtonClick();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "You must specify a page group.");
    EXPECT_EQ(form.result(), 0);

    TSelectPageGroupForm empty(host);
    // No list at all counts as an empty one: there is nothing to choose and the button is
    // disabled.
    empty.SetEnvironment(nullptr);
    EXPECT_FALSE(empty.PageButton->isEnabled());
}

class PageReplyTest : public PagingFormTest {
protected:
    // Replaces the call's page reply. The dialog reads it in SetEnvironment, so this must be
    // called before that. The reason has two lines, parted by CR LF, and the memo must show them
    // as two.
    void reply(const char* type, const char* extension = "2001", const char* text = "") {
        call.PageReply = std::make_unique<TXMLMsgResponse>();
        call.PageReply->SenderName = "Operator One";
        call.PageReply->ReasonText = "Visitor in reception\r\nCall back";
        call.PageReply->ReplyType = type;
        call.PageReply->ReplyExtn = extension;
        call.PageReply->ReplyText = text;
    }
    static QStringList memo(TXMLMsgReplyForm& form) {
        return form.XMLMsgReplyMemo->toPlainText().split('\n');
    }
};

// The reply type decides which buttons are shown, which is the default and what the memo ends
// with.
TEST_F(PageReplyTest, CaptionAndDefaultFollowTheReplyType) {
    struct Case {
        const char* type;
        const char* caption; // empty: the send button is hidden
        // Null where the last line is not checked. Every case passes the text "Back in five", but
        // only TEXT shows it, indented by two blanks.
        const char* lastLine;
    } cases[] = {
        {"NOW", "&Take Call", "  Take call now"}, {"CAMPON", "&Queue Call", nullptr},
        {"VMAIL", "&Voice Mail", nullptr},        {"TEXT", "", "  Back in five"},
        {"DISMISS", "", "  Page Dismissed"},      {"TIMEOUT", "", "  Page Timeout"},
        {"RETRACT", "", "  Page Reclaimed"},      {"FAIL", "", "  "},
    };
    for (const Case& c : cases) {
        reply(c.type, "2001", "Back in five");
        TXMLMsgReplyForm form(host);
        form.SetEnvironment(&call);
        const bool send = *c.caption != 0;
        EXPECT_EQ(form.SendCallButton->isVisibleTo(&form), send) << c.type;
        if (send) {
            EXPECT_EQ(fromQt(form.SendCallButton->text()), c.caption);
        }
        EXPECT_EQ(form.SendCallButton->isDefault(), send) << c.type;
        // Send and Close are never both the default: where there is no send button, Return closes
        // the dialog.
        EXPECT_EQ(form.CloseButton->isDefault(), !send) << c.type;
        EXPECT_FALSE(form.ClearCallButton->isVisibleTo(&form));
        if (c.lastLine) {
            EXPECT_EQ(fromQt(memo(form).back()), c.lastLine) << c.type;
        }
        if (send) {
            // QRect::right() is the last pixel inside the button, so the gap to the close button
            // is six pixels.
            EXPECT_EQ(form.SendCallButton->geometry().right(), form.CloseButton->x() - 7) << c.type;
        }
    }
    // A distributed call: the clear button shows and is the default without a send button.
    call.CallInstance = kCallInstancePaging;
    // TEXT has no send button, which leaves the default to the clear button instead of Close.
    reply("TEXT");
    TXMLMsgReplyForm form(host);
    form.SetEnvironment(&call);
    EXPECT_TRUE(form.ClearCallButton->isVisibleTo(&form));
    EXPECT_TRUE(form.ClearCallButton->isDefault());
    EXPECT_FALSE(form.CloseButton->isDefault());
}

// First the full memo for a known extension, then the ways of naming the answering party when the
// contact or a part of the data is missing.
TEST_F(PageReplyTest, MemoNamesTheSenderTheReasonAndTheAnsweringParty) {
    TContactDetails* bea = colleague("C1", "Bea", "Nurse", "2001");
    reply("NOW");
    TXMLMsgReplyForm form(host);
    form.SetEnvironment(&call);
    const QStringList lines = memo(form);
    // Sender, two reason lines, a blank line, the answering party and the answer.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(fromQt(lines[0]), "Operator One Says:");
    EXPECT_EQ(fromQt(lines[1]), "  Visitor in reception");
    EXPECT_EQ(fromQt(lines[2]), "  Call back");
    EXPECT_EQ(fromQt(lines[3]), "");
    EXPECT_EQ(fromQt(lines[4]), bea->GetFullName() + " (2001) Responds:");
    EXPECT_EQ(form.Contact(), bea);
    EXPECT_EQ(form.property("HelpContext").toInt(), 263);
    form.show();
    saveScreenshot(form, "page_reply_form");

    // The name noted on the call comes before the contact's: 2001 is Bea's extension, yet "Dr Who"
    // is shown. With no name and no contact, as for 2999, the number stands alone.
    struct Case {
        const char* callFor;
        const char* extension;
        const char* line;
    } cases[] = {{"", "2999", "2999 Responds:"},
                 {"Dr Who", "", "Dr Who Responds:"},
                 {"Dr Who", "2001", "Dr Who (2001) Responds:"}};
    for (const Case& c : cases) {
        reply("NOW", c.extension);
        call.PageReply->ReasonText.clear();
        call.CallForName = c.callFor;
        TXMLMsgReplyForm other(host);
        other.SetEnvironment(&call);
        const QStringList shown = memo(other);
        // Without a reason the sender, the blank line, the answering party and the answer remain,
        // so the party is at index 2 and not 4.
        ASSERT_EQ(shown.size(), 4) << c.line; // an empty reason gives no lines
        EXPECT_EQ(fromQt(shown[2]), c.line);
    }
}

// Three ways out of the dialog: a message to the main window, a mark on the held call when a
// consultation is running, and the clearing of a distributed call.
TEST_F(PageReplyTest, SendPostsTheResponseOrClearsTheConsultationFirst) {
    TContactDetails* bea = colleague("C1", "Bea", "Nurse", "2001");
    reply("CAMPON");
    // Left empty so that sending has to fill in the name from the contact found by extension 2001.
    call.CallForName = "";
    {
        TXMLMsgReplyForm form(host);
        form.SetEnvironment(&call);
        form.SendCallButtonClick();
        EXPECT_EQ(form.result(), 1);
    }
    EXPECT_EQ(call.CallForName, bea->GetFullName());
    // Taking the messages also empties the store, so each later check sees only what was posted
    // since.
    std::vector<PostedMessage> posted = window.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::WM_PROCESSPAGERESPONSE);
    EXPECT_EQ(posted[0].wParam, 42);

    // During a consultation from the held call the held call is marked and the consultation goes.
    TCallObject held, consultation;
    consultation.IPCallID = 78;
    held.LinkWith(consultation);
    context.CallEvents->HeldConsultationCall = &held;
    // No contact has 2999, so the name on the held call stays empty.
    reply("NOW", "2999");
    {
        TXMLMsgReplyForm form(host);
        form.SetEnvironment(&call);
        form.SendCallButtonClick();
        EXPECT_EQ(form.result(), 1);
    }
    EXPECT_TRUE(held.AutoRetrieve);
    // Here the answer is noted on the held call and nothing is posted to the main window, as the
    // check for an empty store below confirms.
    EXPECT_TRUE(held.PageResponsePending);
    EXPECT_EQ(held.CallForName, ""); // no contact for the extension
    // The clear names the consultation, 78, not the held call.
    EXPECT_EQ(context.G_InvokeIDs->CallControlCallID, 78);
    EXPECT_TRUE(window.TakePosted().empty());
    // Both calls are local while the event object lives on until TearDown, so the link and the
    // pointer to the held call are removed here.
    held.Unlink();
    context.CallEvents->HeldConsultationCall = nullptr;

    // Clear Call on a distributed call asks the main window to complete it, and stays open.
    call.CallInstance = kCallInstancePaging;
    TXMLMsgReplyForm form(host);
    form.SetEnvironment(&call);
    form.ClearCallButtonClick();
    EXPECT_EQ(form.result(), 0);
    posted = window.TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, WindowMessage::WM_ASSIGNCALLSTATE);
    EXPECT_EQ(posted[0].wParam, 3);
    // The main window is told which call is meant by its number, 42.
    EXPECT_EQ(posted[0].lParam, 42);
    QTimer::singleShot(0, &form, [&form] { form.CloseWith(ModalResult::mrCancel); });
    EXPECT_EQ(form.exec(), 2);
}

// The button's right edge is fixed beside Close, so a caption that needs more room can only push
// the left edge outwards.
TEST_F(PageReplyTest, ALongCaptionWidensTheSendButtonToTheLeft) {
    reply("NOW");
    TXMLMsgReplyForm form(host);
    // The caption is a global text read while the dialog is filled. It is swapped just around that
    // call and put back before the checks, so other tests see the usual one.
    const std::string saved = strTAKE_CALL_BTN_CAPTION;
    strTAKE_CALL_BTN_CAPTION = "&Take the call now, straight away";
    form.SetEnvironment(&call);
    strTAKE_CALL_BTN_CAPTION = saved;
    // The close button serves as the measure, as its width does not depend on this caption.
    EXPECT_GT(form.SendCallButton->width(), form.CloseButton->width());
    EXPECT_EQ(form.SendCallButton->geometry().right(), form.CloseButton->x() - 7);
}

} // namespace
} // namespace console::testing
