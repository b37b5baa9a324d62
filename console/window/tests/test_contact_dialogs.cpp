// The contact actions that open dialogs, on the real window with a small directory: each opens
// its dialog for the right contact, placed and filled as the action asks; and the model's
// events reach the open dialogs through the window's dialog services (closing them, removing
// lines, showing the salutation and the presence warning).
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "console/dialogs/alternate_numbers_form.h"
#include "console/dialogs/meetings_form.h"
#include "console/dialogs/paging_form.h"
#include "console/dialogs/presence_warning_form.h"
#include "console/dialogs/settings_form.h"
#include "console/dialogs/status_form.h"
#include "console/dialogs/update_contact_form.h"
#include "console/model/call_events.h"
#include "console/model/call_filters.h"
#include "console/model/call_lists.h"
#include "console/model/call_matching_list.h"
#include "console/model/call_objects.h"
#include "console/model/call_prompts.h"
#include "console/model/connection_management.h"
#include "console/model/invoke_ids.h"
#include "console/model/monitored_devices.h"
#include "console/model/presence_calendar.h"
#include "console/model/request_answers.h"
#include "console/model/window_state.h"
#include "console/window/console_form_paging.h"
#include "console/window/line_list_view.h"
#include "console/window/list_panels.h"
#include "console/window/open_dialogs.h"
#include "console/window/salutation_form.h"
#include "console/window/speed_dial_form.h"
#include "directory_panels_fixture.h"
#include "fakes/sample_call_events.h"
#include "platform/ui_actions.h"
#include "platform/ui_text.h"

namespace console::testing {
namespace {

class ContactDialogsTest : public DirectoryPanelsTest {
protected:
    void SetUp() override {
        DirectoryPanelsTest::SetUp();
        fillAll();
        ASSERT_NE(context->G_OperatorOBJ, nullptr);
        context->G_OperatorOBJ->SetInternalDeviceDigits(4);
    }
    void TearDown() override {
        context->CurrentCallList.Clear();
        DirectoryPanelsTest::TearDown();
    }

    // Runs `run` (which shows a dialog modally); while the dialog that `open` finds is visible,
    // `look` sees it and then it is closed with Cancel. True when it was seen. A modal dialog
    // that is not the one looked for is closed after a while, so that a miss fails, not hangs.
    template <class Form>
    bool whileOpen(const std::function<Form*()>& open, const std::function<void()>& run,
                   const std::function<void(Form&)>& look) {
        bool seen = false;
        QElapsedTimer waited;
        waited.start();
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            Form* dialog = open();
            if (dialog && dialog->isVisible() && !seen) {
                seen = true;
                look(*dialog);
                if ((dialog = open()) && dialog->isVisible())
                    static_cast<QDialog*>(dialog)->done(static_cast<int>(ModalResult::mrCancel));
            } else if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                       other && !seen && waited.elapsed() > 3000) {
                other->reject();
            }
        });
        driver.start(5);
        run();
        return seen;
    }
    // The dialog a form reference points at.
    template <class Form> static std::function<Form*()> at(Form* const& reference) {
        return [&reference] { return reference; };
    }

    TOpenDialogs& dialogs() { return form->OpenDialogs(); }
    TDisplayObject* entryOf(WindowList list, int row) {
        return dynamic_cast<TDisplayObject*>(DisplayObjectOfLine(context->List(list).Line(row)));
    }
    // A current call, selected, for `number` (call-for extension) and `transfer` (the
    // displayed transfer number).
    TCallObject* currentCall(const std::string& number, const std::string& transfer) {
        calls_.push_back(std::make_unique<TCallObject>());
        TCallObject* call = calls_.back().get();
        call->IPCallID = 70 + static_cast<int>(calls_.size());
        call->CallForExt = number;
        call->XFerToDisplayNo = transfer;
        auto line = std::make_unique<TCallDisplayObject>();
        line->IPCallID = call->IPCallID;
        line->Number = "01632960099";
        line->Link(call);
        GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
        form->CurrentCallList->setItemIndex(context->CurrentCallList.Count() - 1);
        return call;
    }
    void execute(WindowAction action) { form->ActionOf(action)->trigger(); }
    void giveAlternate(TContactDetails* contact, TContactDetails* alternate) {
        auto link = std::make_unique<TAlternateContactDetails>(contact, AlternateKind::Alternate);
        link->LinkedContact = alternate;
        contact->Alternates.AddAlternate(1, std::move(link));
        alternate->Referrers.Add(contact->ContactRef, contact);
    }

    std::vector<std::unique_ptr<TCallObject>> calls_;
};

TEST_F(ContactDialogsTest, TheContactDialogOpensForTheEntryOrTheCallersContact) {
    settings().AllowContactAmendments = true;
    struct Case {
        const char* what;
        std::function<void()> prepare;
        WindowAction action;
        std::string contactRef; // empty: a new contact
        int kind;
        bool blfTicked;
    };
    const Case cases[] = {
        {"an internal entry",
         [&] {
             form->InternalDirectoryListBox->setFocus();
             form->InternalDirectoryListBox->setItemIndex(2);
         },
         WindowAction::ContactsPropertiesAction, "C2", 1, false},
        {"an external entry",
         [&] {
             form->ExternalExtensionsLabelClick();
             form->ExternalNumbersList->setFocus();
             form->ExternalNumbersList->setItemIndex(0);
         },
         WindowAction::ContactsPropertiesAction,
         entryOf(WindowList::ExternalNumbersList, 0)->Contact->ContactRef, 2, false},
        // The busy-lamp list has the focus but no selection: the current call's contact, by
        // its call-for extension before its transfer number.
        {"the caller",
         [&] {
             form->BusyLampLabelClick();
             form->BusyLampList->setFocus();
             form->BusyLampList->setItemIndex(-1);
             currentCall("2004", "2006");
         },
         WindowAction::ContactsPropertiesAction, "C3", 1, false},
        {"a new internal contact from the busy lamps", [&] { form->BusyLampList->setFocus(); },
         WindowAction::ContactsAddContactAction, "", 1, true},
        {"a new external contact",
         [&] {
             form->ExternalExtensionsLabelClick();
             form->ExternalNumbersList->setFocus();
         },
         WindowAction::ContactsAddContactAction, "", 2, false},
    };
    for (const Case& c : cases) {
        form->activateWindow();
        c.prepare();
        QApplication::processEvents();
        dialogs::TUpdateContactForm* seen = nullptr;
        std::string contactRef = "-";
        int kind = 0;
        bool blf = false;
        const bool opened = whileOpen<dialogs::TUpdateContactForm>(
            at(dialogs().UpdateContactForm),
            [&] {
                form->SetActionEnabled(c.action, true);
                execute(c.action);
            },
            [&](dialogs::TUpdateContactForm& d) {
                seen = &d;
                contactRef = d.Contact ? d.Contact->ContactRef : "";
                kind = d.ContactType;
                blf = d.IntBLFCheckBox && d.IntBLFCheckBox->isChecked();
            });
        ASSERT_TRUE(opened) << c.what;
        EXPECT_EQ(contactRef, c.contactRef) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
        EXPECT_EQ(blf, c.blfTicked) << c.what;
        EXPECT_EQ(dialogs().UpdateContactForm, nullptr) << c.what << ": the reference ends with the dialog";
        context->CurrentCallList.Clear();
    }
}

TEST_F(ContactDialogsTest, StatusAndMeetingsOpenForTheEntryTheActionCarries) {
    TDisplayObject* entry = entryOf(WindowList::InternalDirectoryListBox, 4);
    TInternalDevice device;
    device.DeviceNumber = entry->GetNumber();
    TInternalDevice* own = entry->Details;
    entry->Details = &device;
    const auto carry = [&](WindowAction action) {
        form->ActionOf(action)->setTag(static_cast<TObject*>(entry));
        form->SetActionEnabled(action, true);
        execute(action);
    };
    for (WindowAction page : {WindowAction::StatusCallsAction, WindowAction::StatusMessagesAction}) {
        TDisplayObject* shown = nullptr;
        QWidget* panel = nullptr;
        QWidget* wanted = nullptr;
        ASSERT_TRUE(whileOpen<TStatusForm>(
            at(dialogs().StatusForm), [&] { carry(page); },
            [&](TStatusForm& d) {
                shown = d.Entry();
                panel = d.ShownPanel();
                wanted = page == WindowAction::StatusCallsAction ? d.CallsBasePanel : d.MessagesBasePanel;
                EXPECT_EQ(dialogs().DialogDisplayObject(ConsoleDialog::StatusForm), entry);
            }));
        EXPECT_EQ(shown, entry);
        EXPECT_EQ(panel, wanted) << "the action's page";
        EXPECT_EQ(dialogs().StatusForm, nullptr);
        EXPECT_FALSE(form->ActionOf(page)->tag().has_value()) << "the tag is taken";
    }
    entry->Details = own;

    TProfile profile;
    TMeeting meeting;
    meeting.Subject = "Budget";
    TProfileMeeting link;
    link.Profile = &profile;
    link.Meeting = &meeting;
    profile.Meetings.Add(&link, 0);
    entry->Contact->Profile = &profile;
    TContactDetails* contact = nullptr;
    ASSERT_TRUE(whileOpen<TMeetingsForm>(
        at(dialogs().MeetingsForm), [&] { carry(WindowAction::ContactsViewMeetingsAction); },
        [&](TMeetingsForm& d) { contact = d.Contact(); }));
    EXPECT_EQ(contact, entry->Contact);
    entry->Contact->Profile = nullptr;
}

TEST_F(ContactDialogsTest, TheAlternateNumbersWindowOpensUnderTheSelectedLine) {
    TDisplayObject* withAlternate = entryOf(WindowList::BusyLampList, 1);
    giveAlternate(withAlternate->Contact, entryOf(WindowList::BusyLampList, 5)->Contact);

    // Nothing without alternates.
    form->BusyLampList->setFocus();
    form->BusyLampList->setItemIndex(0);
    EXPECT_FALSE(whileOpen<TAlternateNumbersForm>(
        at(dialogs().AlternateNumbersForm), [&] { form->ContactsViewAlternateNumbersActionExecute(); },
        [](TAlternateNumbersForm&) {}));

    form->BusyLampList->setItemIndex(1);
    const QRect line = form->BusyLampList->itemRect(1);
    const QPoint under = form->BusyLampList->viewport()->mapToGlobal(QPoint(0, line.bottom() + 1));
    QRect placed;
    std::string title;
    ASSERT_TRUE(whileOpen<TAlternateNumbersForm>(
        at(dialogs().AlternateNumbersForm), [&] { form->ContactsViewAlternateNumbersActionExecute(); },
        [&](TAlternateNumbersForm& d) {
            placed = d.geometry();
            title = platform::ui::fromQt(d.windowTitle());
        }));
    EXPECT_EQ(placed.left(), under.x() + 100);
    EXPECT_EQ(placed.top(), under.y());
    EXPECT_NE(title.find(withAlternate->Contact->GetFullName()), std::string::npos) << title;

    // From a current call: the displayed transfer number names the contact; 600 pixels wide.
    form->CurrentCallList->setFocus();
    currentCall("2003", withAlternate->GetNumber());
    TContactDetails* contact = nullptr;
    ASSERT_TRUE(whileOpen<TAlternateNumbersForm>(
        at(dialogs().AlternateNumbersForm), [&] { form->ContactsViewAlternateNumbersActionExecute(); },
        [&](TAlternateNumbersForm& d) {
            placed = d.geometry();
            contact = d.LineEntry(0) ? d.LineEntry(0)->Contact : nullptr;
        }));
    EXPECT_EQ(placed.width(), 600);
    EXPECT_EQ(contact, withAlternate->Contact);
}

TEST_F(ContactDialogsTest, TheModelsEventsReachTheOpenDialogs) {
    // A line taken out of the directory leaves the open alternate numbers window.
    TDisplayObject* entry = entryOf(WindowList::BusyLampList, 1);
    giveAlternate(entry->Contact, entryOf(WindowList::BusyLampList, 5)->Contact);
    form->BusyLampList->setFocus();
    form->BusyLampList->setItemIndex(1);
    int before = 0, after = 0;
    ASSERT_TRUE(whileOpen<TAlternateNumbersForm>(
        at(dialogs().AlternateNumbersForm), [&] { form->ContactsViewAlternateNumbersActionExecute(); },
        [&](TAlternateNumbersForm& d) {
            before = d.AlternateNumbersListBox->count();
            RemoveFromOpenForms(d.LineEntry(0), entry->Contact);
            after = d.AlternateNumbersListBox->count();
        }));
    EXPECT_EQ(after, before - 1);

    // The end of the call that the paging dialog shows closes it with Cancel.
    TCallEvents events;
    constexpr int32_t kAlerting = 1, kFinish = 6;
    events.ProcessIPCallEvent(SampleCallEvent(kAlerting, 995, 3, "Q01", "01234567"));
    TCallObject* call = context->G_CallMatchingList->FindCallID(995, true);
    ASSERT_NE(call, nullptr);
    TCallDisplayObject line;
    line.Link(call);
    int closedWith = -1;
    bool stillVisible = true;
    ASSERT_TRUE(whileOpen<TPagingForm>(
        [this] { return form->Paging()->PagingForm(); },
        [&] {
            const int result = static_cast<int>(form->Paging()->RunPagingForm(&line, entry, false));
            closedWith = result;
        },
        [&](TPagingForm& d) {
            EXPECT_EQ(dialogs().DialogCall(ConsoleDialog::PagingForm), call);
            events.ProcessIPCallEvent(SampleCallEvent(kFinish, 995, 3, "Q01", "01234567"));
            stillVisible = d.isVisible();
        }));
    EXPECT_FALSE(stillVisible);
    EXPECT_EQ(closedWith, static_cast<int>(ModalResult::mrCancel));

    // A lost connection closes the status dialog with Cancel.
    form->ActionOf(WindowAction::StatusCallsAction)->setTag(static_cast<TObject*>(entry));
    ModalResult statusResult = ModalResult::mrNone;
    ASSERT_TRUE(whileOpen<TStatusForm>(
        at(dialogs().StatusForm), [&] { form->StatusActionExecute(WindowAction::StatusCallsAction); },
        [&](TStatusForm& d) {
            GP_ProcessLostConnection();
            statusResult = d.isVisible() ? ModalResult::mrNone : static_cast<ModalResult>(d.result());
        }));
    EXPECT_EQ(statusResult, ModalResult::mrCancel);

    // The server's confirmation of a speed-dial amendment closes the speed-dial dialog with OK.
    ASSERT_NE(context->G_InvokeIDs, nullptr);
    context->G_InvokeIDs->AmendSpeedDial = 41;
    ModalResult speedDialResult = ModalResult::mrNone;
    ASSERT_TRUE(whileOpen<TSpeedDialForm>([this] { return form->SpeedDialForm(); },
                                          [this] { form->SpeedDialPanel()->ShowSpeedDialForm(nullptr); },
                                          [&](TSpeedDialForm& d) {
                                              TRequestAnswer answer;
                                              answer.InvokeID = 41;
                                              EVT_ProcessConfirmation(answer);
                                              speedDialResult = d.isVisible()
                                                                    ? ModalResult::mrNone
                                                                    : static_cast<ModalResult>(d.result());
                                          }));
    EXPECT_EQ(speedDialResult, ModalResult::mrOk);
}

TEST_F(ContactDialogsTest, ACallFiltersSalutationIsShownAndFreed) {
    serverlink::TQDXFilterItemDetails details;
    details.Description = "Reception";
    details.Salutation = "Good morning, Northwind Traders.";
    TCallFilter filter(details, "");
    std::string shown;
    PostedMessage message{WindowMessage::WM_SHOWSALUTATIONFORM, 0, 0, nullptr, &filter};
    ASSERT_TRUE(whileOpen<TSalutationForm>(
        [this] { return dialogs().SalutationForm(); }, [&] { form->WMSHOWSALUTATIONFORM(message); },
        [&](TSalutationForm& d) { shown = platform::ui::fromQt(d.SalutationMemo->toPlainText()); }));
    EXPECT_EQ(shown, details.Salutation);
    EXPECT_EQ(dialogs().SalutationForm(), nullptr);
}

TEST_F(ContactDialogsTest, ThePresenceWarningComesWhenTheModelAsksAndGoesForTheNextOne) {
    settings().PresenceStatusPrompt = true;
    TContactDetails* contact = entryOf(WindowList::InternalDirectoryListBox, 3)->Contact;
    TDSKContactStatus state(contact);
    contact->ContactStatus = &state;
    ASSERT_TRUE(GP_DisplayPresenceWarning(nullptr, contact));
    TObject* shown = nullptr;
    bool again = true;
    ASSERT_TRUE(whileOpen<TPresenceSetWarningForm>(
        [this] { return dialogs().PresenceSetWarningForm(); },
        [&] { until([&] { return !again; }); }, // the warning is shown from the main loop
        [&](TPresenceSetWarningForm&) {
            shown = dialogs().DialogDisplayObject(ConsoleDialog::PresenceSetWarningForm);
            again = GP_DisplayPresenceWarning(nullptr, contact);
        }));
    EXPECT_EQ(shown, contact->GetInternalDisplayObject());
    EXPECT_FALSE(again) << "the open warning is closed instead";
    ASSERT_NE(dialogs().PresenceSetWarningForm(), nullptr) << "kept for the next one";
    EXPECT_EQ(dialogs().PresenceSetWarningForm()->result(), static_cast<int>(ModalResult::mrOk));
    contact->ContactStatus = nullptr;
}

TEST_F(ContactDialogsTest, ThePreferencesActionRunsTheSettingsDialog) {
    bool found = false;
    ASSERT_TRUE(whileOpen<TOperatorSettingsForm>(
        [] { return OperatorSettingsForm(); }, [this] { form->OptionsPreferencesActionExecute(); },
        [&](TOperatorSettingsForm&) {
            found = dialogs().DialogVisible(ConsoleDialog::OperatorSettingsForm);
        }));
    EXPECT_TRUE(found);
    EXPECT_FALSE(dialogs().DialogExists(ConsoleDialog::OperatorSettingsForm));
}

} // namespace
} // namespace console::testing
