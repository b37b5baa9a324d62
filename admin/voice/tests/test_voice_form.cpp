// The voice configuration's view, opened from the main window's menu against the voicehub program
// and the CT driver on the simulated switch of this test program, driven through its widgets
// offscreen with the boxes answered by ScriptedAnswers; a screenshot of each page.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <tuple>

#include "../../editors/queues/tests/acd_editor_fixture.h"
#include "../../editors/tests/editor_form_fixture.h"
#include "admin/frame/form_helpers.h"
#include "admin/queues/business_hours_form.h"
#include "admin/voice/sqr_config_form.h"
#include "admin/voice/voice_script.h"
#include "common/ctbinding/tsapi.h"
#include "platform/tapi_control.h"
#include "platform/ui_controls.h"
#include "platform/ui_loop.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_views.h"
#include "voicehub_kit.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

constexpr const char* kNoPhoneLines =
    "Unable to connect phone lines, Voice processing will not be available.";

// The configuration databases of the editors' site, the voicehub program (one for the suite) and,
// on this program's switch, the administrator's telephones 3001 and 3002 (the voice port is their
// far end).
class VoiceSite : public AcdEditorSite {
protected:
    static void TearDownTestSuite() { hub_.reset(); }
    void SetUp() override {
        AcdEditorSite::SetUp();
        context_.MainLoop = &loop_;
        if (!hub_) {
            hubDir_ = std::make_unique<platform::db::testing::TempDir>("voicehub");
            hub_ = std::make_unique<voicehub_testing::VoiceHubProgram>(hubDir_->path() + "/root");
            ASSERT_TRUE(hub_->Start());
        }
        setenv("CALLPLEXA_LIBDIR", VOICE_TEST_LIBDIR, 1);
        tapisim_reset();
        char reply[256];
        for (const char* line :
             {"line add name=\"Admin\" addresses=3001", "line add name=\"Desk\" addresses=3002"})
            ASSERT_EQ(tapisim_command(line, reply, sizeof reply), 0) << reply;
        tapisim_set_dial_steps(1); // the caller's telephone dials before the port rings
        writeKey("Configuration\\Defaults", "Voice Server Name", "127.0.0.1");
        writeNumber("Configuration\\Defaults", "Voice Server Port", hub_->Port());
        writeKey("Configuration\\Defaults", "TSP Device List Available", "YES");
        writeKey("Configuration\\Defaults", "Voice Queue Location Required", "YES");
        writeKey("Defaults", "CT Driver Name", console::kDriverDescription2x);
    }
    void TearDown() override {
        tapisim_reset();
        AcdEditorSite::TearDown();
    }

    platform::ui::QtLoop loop_;
    static inline std::unique_ptr<platform::db::testing::TempDir> hubDir_;
    static inline std::unique_ptr<voicehub_testing::VoiceHubProgram> hub_;
};

// A way to the voice server whose queue of connections is full for `holdFor`: a connect to it
// completes only when the kernel takes one of the connect's resent requests after that (at 1 s,
// 3 s, ...), as on a machine too loaded to answer at once; then every byte goes both ways.
class SlowToAccept {
public:
    SlowToAccept(uint16_t target, std::chrono::milliseconds holdFor) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port_ = ntohs(a.sin_port);
        filler_ = connectTo(port_); // a backlog of 0 holds one connection: this one
        thread_ = std::thread([this, target, holdFor] {
            std::this_thread::sleep_for(holdFor);
            ::close(::accept(listener_, nullptr, nullptr)); // the filler's
            pollfd p = {listener_, POLLIN, 0};
            if (::poll(&p, 1, 120'000) != 1)
                return;
            const int client = ::accept(listener_, nullptr, nullptr);
            const int server = connectTo(target);
            pollfd both[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char buffer[16384];
            while (!stop_ && client >= 0 && server >= 0) {
                if (::poll(both, 2, 50) <= 0)
                    continue;
                const int from = (both[0].revents != 0) ? 0 : 1;
                const ssize_t n = ::read(both[from].fd, buffer, sizeof buffer);
                if (n <= 0 || ::send(both[1 - from].fd, buffer, size_t(n), MSG_NOSIGNAL) != n)
                    break;
            }
            ::close(client);
            ::close(server);
        });
    }
    ~SlowToAccept() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(filler_);
        ::close(listener_);
    }
    uint16_t port() const { return port_; }

private:
    static int connectTo(uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return fd;
    }

    int listener_ = -1, filler_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class VoiceForm : public EditorFormFixture<VoiceSite, AddVoiceView> {
protected:
    TSQRConfigForm* openForm() {
        main_->Item("&Voice Plexa...")->trigger();
        auto* form = dynamic_cast<TSQRConfigForm*>(main_->CurrentView());
        return form && form->ConfigPanel->isVisible() ? form : nullptr;
    }
    bool open(TSQRConfigForm* form) const { return form->ConfigPanel->isVisible(); }
    bool until(const std::function<bool()>& done, int ms = 30'000) {
        return platform::EventLoop::waitServing(done, std::chrono::milliseconds(ms));
    }
};

TEST_P(VoiceForm, OpensOnTheVoiceServerAndKeepsItsEditsUntilEveryQuestionIsAnsweredYes) {
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    EXPECT_EQ(asked(), std::vector<std::string>{});
    TSQRConfigEditor& editor = form->Editor();
    EXPECT_EQ(main_->windowTitle().toStdString(),
              "Database " + std::filesystem::path(config_.database).filename().string());
    ASSERT_NE(editor.Client(), nullptr);
    EXPECT_TRUE(editor.Client()->Registered());
    EXPECT_TRUE(editor.VoiceProcessingAvailable());
    EXPECT_EQ(form->Phrase_Status_Label->text(), "Ready");
    EXPECT_NE(form->PhrasesLocalDevices->findText("3001"), -1);
    EXPECT_TRUE(form->VoiceQLocGroupBox->isVisible());
    for (int page = 0; page < form->InQueueMessagePageControl->count(); ++page) {
        clickTab(*form->InQueueMessagePageControl,
                 form->InQueueMessagePageControl->tabText(page).toStdString());
        ASSERT_EQ(form->InQueueMessagePageControl->activePage(), page);
        platform::ui::saveScreenshot(*main_, "voice_form_" + std::to_string(page));
    }

    // In-queue messages without the override message: OK refuses and shows the General page.
    editor.Graph()->InQueueMessages.Add(std::make_unique<TSQRDetails>());
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Exceeded Threshold Override Message cannot be none."});
    EXPECT_EQ(form->InQueueMessagePageControl->activePage(), 0);
    EXPECT_TRUE(open(form));
    editor.Graph()->DefaultDetails.IQP_Threshold_Message_ID = "MSG000001";

    // No to the first of two questions keeps both edits and the form.
    editor.SetMark(VoiceMark::General, true);
    editor.SetMark(VoiceMark::Session, true);
    answers_.push(ModalResult::No);
    answers_.push(ModalResult::Yes);
    form->CancelButton->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{"The general details have been changed.\n\rDo you want to abandon "
                                       "changes?"});
    EXPECT_TRUE(editor.Mark(VoiceMark::General));
    EXPECT_TRUE(editor.Mark(VoiceMark::Session));
    EXPECT_TRUE(open(form));
    editor.SetMark(VoiceMark::General, false);
    editor.SetMark(VoiceMark::Session, false);

    // A save that fails keeps the form open, with its changes.
    editor.SetConfigChanged(true);
    exec("DROP TABLE Skill_Details");
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(asked().size(), 1u);
    EXPECT_TRUE(open(form));
    EXPECT_TRUE(editor.ConfigChanged());

    // Cancel asks about the changes, and the closing says nothing of the lost connection.
    answers_.push(ModalResult::Yes);
    form->CancelButton->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{
                  "You have made changes to the configuration. \n\rAre you sure you want to abandon these "
                  "changes?"});
    EXPECT_FALSE(open(form));
    EXPECT_EQ(main_->windowTitle().toStdString(), kAdminCaption);
}

TEST_P(VoiceForm, WithoutPhoneLinesOrAQueueLocationTheFormStillOpens) {
    writeKey("Configuration\\Defaults", "Voice Queue Location Required", "NO");
    writeKey("Configuration\\Version", "Version", "3.12.1"); // a newer program: both sites rewritten
    writeKey("Defaults", "CT Driver Name", "");
    answers_.push(ModalResult::Ok);
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(asked(), std::vector<std::string>{kNoPhoneLines});
    EXPECT_FALSE(form->VoiceQLocGroupBox->isVisible());
    EXPECT_TRUE(form->GroupBox8->isVisible());
    EXPECT_EQ(form->Phrase_Status_Label->text(), "Unavailable");
    EXPECT_FALSE(form->ConnectPhraseBtn->isEnabled());
    platform::ui::saveScreenshot(*main_, "voice_form_no_location");
    // Without the location group an update stores an empty location.
    form->Editor().Graph()->DefaultDetails.Voice_Location = "3001";
    QTest::keyClicks(form->IQP_Threshold, "7");
    form->GeneralUpdateBtn->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(form->Editor().Graph()->DefaultDetails.Voice_Location, "");
    EXPECT_TRUE(form->Editor().ConfigChanged());
    form->Editor().SetConfigChanged(false);
    for (const int kind : {1, 0})
        EXPECT_EQ(column(kind, "SELECT Company_Name || ' ' || Version FROM Site_Details"),
                  std::vector<std::string>{"Acme 3.12.1"});
    writeKey("Configuration\\Version", "Version", "3.12");
    for (const int kind : {1, 0})
        connect(kind).execute("UPDATE Site_Details SET Version = '3.12'");
    form->CancelButton->click();
    EXPECT_FALSE(open(form));
    EXPECT_EQ(asked(), std::vector<std::string>{});

    // A voice server that cannot be reached says so, alone.
    writeNumber("Configuration\\Defaults", "Voice Server Port", 1);
    answers_.push(ModalResult::Ok);
    EXPECT_EQ(openForm(), nullptr);
    EXPECT_EQ(asked(), std::vector<std::string>{"You have lost connection with the voice server."});
    // A database that is not selected says only that.
    selectDatabases("Closed");
    answers_.push(ModalResult::Ok);
    EXPECT_EQ(openForm(), nullptr);
    const std::vector<std::string> boxes = asked();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("A Configuration database has not been selected.", 0), 0u);
}

// A voice server that takes the connection late, as on a loaded machine: the editor waits for the
// connect's outcome and opens.
TEST_P(VoiceForm, AVoiceServerSlowToTakeTheConnectionIsWaitedFor) {
    SlowToAccept slow(hub_->Port(), std::chrono::milliseconds(2000));
    ASSERT_NE(slow.port(), 0);
    writeNumber("Configuration\\Defaults", "Voice Server Port", slow.port());
    const auto start = std::chrono::steady_clock::now();
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_TRUE(form->Editor().Client()->Registered());
    form->CancelButton->click();
    EXPECT_FALSE(open(form));
}

TEST_P(VoiceForm, ARecordingCallRingsThePortFromTheAdministratorsTelephoneAndFreesItOnHangUp) {
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TSQRConfigEditor& editor = form->Editor();
    clickTab(*form->InQueueMessagePageControl, "Phrases");
    form->PhrasesLocalDevices->setCurrentText("3001");
    form->ConnectPhraseBtn->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(form->Phrase_Status_Label->text(), "Connecting");
    EXPECT_TRUE(editor.PhraseHoldsCall());
    EXPECT_TRUE(editor.MessageHoldsCall());
    EXPECT_EQ(form->MessagesLocalDevices->currentText(), "3001");
    ASSERT_TRUE(until([&] { return form->OutGoingCallForm->isVisible(); }));
    EXPECT_NE(editor.CurrentPhrase().CallNumber, 0);
    EXPECT_FALSE(form->ConfigPanel->isEnabled());
    platform::ui::saveScreenshot(*form->OutGoingCallForm, "voice_form_connect_dialog");
    // The port rings: the dialog goes.
    ASSERT_TRUE(until([&] { return !form->OutGoingCallForm->isVisible(); }));
    EXPECT_TRUE(form->ConfigPanel->isEnabled());
    platform::ui::saveScreenshot(*main_, "voice_form_connecting");

    // The port answers: connected. The switch numbers its calls from 0x100 on, over the whole
    // program; its one call now is the one it answers.
    uint32_t call = 0x100;
    while (call < 0x10000 && tapisim_far_answer(call) != 0)
        ++call;
    ASSERT_LT(call, 0x10000u);
    ASSERT_TRUE(until([&] { return form->Phrase_Status_Label->text() == "Connected"; }));
    EXPECT_FALSE(form->OutGoingCallForm->isVisible());

    // A hang-up with a changed phrase loaded loses the change, says so, and frees the port.
    editor.CurrentPhrase().Flag1 = true;
    editor.SetMark(VoiceMark::Phrase, true);
    answers_.push(ModalResult::Ok);
    ASSERT_EQ(tapisim_set_call_state(call, 1), 0); // LINECALLSTATE_IDLE: the handset is put down
    ASSERT_TRUE(until([&] { return !editor.PhraseHoldsCall(); }));
    EXPECT_EQ(asked(), std::vector<std::string>{
                           "Connection to the voice server has been terminated. Changes will be lost."});
    EXPECT_EQ(form->Phrase_Status_Label->text(), "Ready");
    EXPECT_FALSE(editor.Mark(VoiceMark::Phrase));
    EXPECT_TRUE(editor.MessageHoldsCall());
    int32_t id = 0;
    ASSERT_EQ(editor.Client()->AllocatePort(id), 0); // the port is free again
    int32_t value = 0;
    EXPECT_EQ(editor.Events().WaitForConfirmation(id, value), 0);

    // The form closes while CT events still arrive: the event thread ends before its list goes.
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        CTLineEventRecord r{};
        r.ET = 99;
        while (!stop)
            editor.CTLineEvent(&r);
    });
    form->CancelButton->click();
    stop = true;
    feeder.join();
    EXPECT_FALSE(open(form));
    EXPECT_EQ(asked(), std::vector<std::string>{});
}

// The administrator's telephone rings the voice port: on this program's switch the port's far end
// answers, on the voicehub program's own switch the port is offered the call and answers it. The
// phrases and the message made of them are stored at the voice server, and each opening lists
// what the voice server holds.
TEST_P(VoiceForm, PhrasesRecordedOverTheSwitchAndAMessageOfThemAreStoredAtTheVoiceServer) {
    TSQRConfigForm* form = nullptr;
    std::string hubCall;
    const auto connectCall = [&] {
        clickTab(*form->InQueueMessagePageControl, "Phrases");
        form->PhrasesLocalDevices->setCurrentText("3001");
        form->ConnectPhraseBtn->click();
        ASSERT_TRUE(until([&] { return form->OutGoingCallForm->isVisible(); }))
            << ::testing::PrintToString(asked()) << form->Phrase_Status_Label->text().toStdString();
        ASSERT_TRUE(until([&] { return !form->OutGoingCallForm->isVisible(); }));
        uint32_t call = 0x100;
        while (call < 0x10000 && tapisim_far_answer(call) != 0)
            ++call;
        ASSERT_TRUE(until([&] { return form->Phrase_Status_Label->text() == "Connected"; }));
        ASSERT_EQ(hub_->Switch("log clear"), "ok");
        // The port the voice server allocated: V1 is 2001, V2 2002.
        const std::string port = form->Editor().Client()->PortIdentifier();
        ASSERT_EQ(port.size(), 2u) << port;
        const std::string offered = hub_->Switch("call incoming from=3001 to=200" + port.substr(1));
        ASSERT_EQ(offered.rfind("ok ", 0), 0u) << offered;
        hubCall = offered.substr(3);
        ASSERT_TRUE(until([&] { return hub_->Switch("log").find("lineAnswer") != std::string::npos; }));
    };
    const auto reopen = [&] {
        // The port's caller hangs up first (LINECALLSTATE_IDLE), so the port is free for the next
        // opening.
        ASSERT_EQ(hub_->Switch("call state " + hubCall + " 1"), "ok");
        answers_.push(ModalResult::Yes);
        form->CancelButton->click();
        ASSERT_FALSE(open(form));
        asked();
        form = openForm();
        ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
        connectCall();
    };
    // New, the description, Record; the prompt plays, the recording starts (its silence watch),
    // "#" ends it and 1 keeps it; Update stores it.
    const auto record = [&](const char* description) {
        form->NewPhraseBtn->click();
        QTest::keyClicks(form->Phrase_Description, description);
        ASSERT_EQ(hub_->Switch("log clear"), "ok");
        form->RecordPhraseBtn->click();
        ASSERT_EQ(asked(), std::vector<std::string>{});
        EXPECT_EQ(form->Phrase_Status_Label->text(), "Recording");
        ASSERT_TRUE(until([&] { return hub_->Switch("log").find("lineMonitorTones") != std::string::npos; }));
        ASSERT_EQ(hub_->Switch("call digits " + hubCall + " #"), "ok");
        ASSERT_EQ(hub_->Switch("call digits " + hubCall + " 1"), "ok");
        ASSERT_TRUE(until([&] { return form->Phrase_Status_Label->text() == "Connected"; }));
        EXPECT_TRUE(form->Editor().CurrentPhrase().Flag1);
        form->UpdatePhraseBtn->click();
        ASSERT_EQ(asked(), std::vector<std::string>{});
    };
    const auto row = [](QTreeWidget* list, const char* text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        return found.size() == 1 ? found[0] : nullptr;
    };
    const auto click = [](QTreeWidget* list, QTreeWidgetItem* item) {
        list->setCurrentItem(item);
        emit list->itemClicked(item, 0);
    };

    form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    connectCall();
    record("Welcome");
    const std::string welcome = form->Editor().CurrentPhrase().PhraseRef;
    EXPECT_EQ(welcome.rfind("PHS", 0), 0u) << welcome;
    EXPECT_EQ(welcome, form->Editor().Client()->PhraseIdentifier());
    EXPECT_TRUE(std::filesystem::exists(hub_->Folder("user") + welcome.substr(3) + ".wav"));
    ASSERT_NE(row(form->PhraseList, "Welcome"), nullptr);
    EXPECT_NE(form->StartPhraseList->findText("Welcome"), -1);
    platform::ui::saveScreenshot(*main_, "voice_phrase_recorded");
    record("Thanks");

    // A message of the two phrases, stored at the voice server.
    clickTab(*form->InQueueMessagePageControl, "Messages");
    form->NewMessageBtn->click();
    QTest::keyClicks(form->Message_Description, "Your place");
    form->MessageTypeList->setCurrentText("Queue Position");
    form->StartPhraseList->setCurrentText("Welcome");
    form->EndPhraseList->setCurrentText("Thanks");
    form->UpdateMessageBtn->click();
    ASSERT_EQ(asked(), std::vector<std::string>{});
    const std::string message = form->Editor().Client()->MessageIdentifier();
    EXPECT_EQ(message.rfind("MSG", 0), 0u) << message;

    // Opened again, the lists are the voice server's: a phrase the message uses is not deleted.
    reopen();
    ASSERT_NE(row(form->PhraseList, "Welcome"), nullptr);
    ASSERT_NE(row(form->PhraseList, "Thanks"), nullptr);
    click(form->PhraseList, row(form->PhraseList, "Welcome"));
    EXPECT_EQ(form->Editor().CurrentPhrase().PhraseRef, welcome);
    answers_.push(ModalResult::Ok);
    form->PhraseDeleteBtn->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{"This phrase is currently in use and therefore may not be deleted."});

    // The stored message with its end phrase changed is stored under its own description.
    clickTab(*form->InQueueMessagePageControl, "Messages");
    asked();
    ASSERT_NE(row(form->MessageList, "Your place"), nullptr);
    click(form->MessageList, row(form->MessageList, "Your place"));
    EXPECT_EQ(form->StartPhraseList->currentText(), "Welcome");
    form->EndPhraseList->setCurrentText("Welcome");
    form->UpdateMessageBtn->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(form->Editor().Client()->MessageIdentifier(), message);
    reopen();
    clickTab(*form->InQueueMessagePageControl, "Messages");
    asked();
    ASSERT_NE(row(form->MessageList, "Your place"), nullptr); // listed once
    click(form->MessageList, row(form->MessageList, "Your place"));
    EXPECT_EQ(form->EndPhraseList->currentText(), "Welcome");

    // Deleted at the voice server, the message leaves the list; its phrases may then go.
    form->MessageDeleteBtn->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(form->MessageList->findItems("Your place", Qt::MatchExactly).size(), 0);
    clickTab(*form->InQueueMessagePageControl, "Phrases");
    asked();
    click(form->PhraseList, row(form->PhraseList, "Thanks"));
    form->PhraseDeleteBtn->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    reopen();
    EXPECT_EQ(row(form->PhraseList, "Thanks"), nullptr);
    EXPECT_NE(row(form->PhraseList, "Welcome"), nullptr);
    EXPECT_EQ(form->MessageList->findItems("Your place", Qt::MatchExactly).size(), 0);
    EXPECT_EQ(hub_->Switch("call state " + hubCall + " 1"), "ok");
    answers_.push(ModalResult::Yes);
    form->CancelButton->click();
    EXPECT_FALSE(open(form));
}

TEST_P(VoiceForm, AHaldenHostConfirmsATelephoneOnceByAHangUpAndClosingTheConfirmationAbandons) {
    writeKey("Configuration\\Version", "Version", "Halden");
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TSQRConfigEditor& editor = form->Editor();
    clickTab(*form->InQueueMessagePageControl, "Phrases");
    // Runs `step` on the loop once the confirmation is awaited (the click waits for it).
    std::function<void()> whenAwaited;
    const auto onConfirmation = [&](std::function<void()> step) {
        whenAwaited = [&, step] {
            if (editor.LoginConfirmationPending() && form->HaldenForm->isVisible())
                step();
            else
                loop_.postDelayed(5, whenAwaited);
        };
        loop_.post(whenAwaited);
    };

    // Closing the confirmation abandons the connect.
    form->PhrasesLocalDevices->setCurrentText("3002");
    onConfirmation([&] {
        platform::ui::saveScreenshot(*form->HaldenForm, "voice_form_login_confirmation");
        form->HaldenForm->reject();
    });
    form->ConnectPhraseBtn->click();
    EXPECT_FALSE(form->HaldenForm->isVisible());
    EXPECT_FALSE(editor.PhraseHoldsCall());
    EXPECT_TRUE(editor.ConfirmedDevices().empty());
    EXPECT_EQ(form->Phrase_Status_Label->text(), "Ready");
    EXPECT_EQ(asked(), std::vector<std::string>{});

    // A hang-up on the telephone confirms it, and the port is rung.
    form->PhrasesLocalDevices->setCurrentText("3001");
    onConfirmation([&] {
        CTLineEventRecord r{};
        r.ET = DEVT_ONHOOK;
        editor.CTLineEvent(&r);
    });
    form->ConnectPhraseBtn->click();
    EXPECT_EQ(editor.ConfirmedDevices(), std::vector<std::string>{"3001"});
    EXPECT_TRUE(editor.PhraseHoldsCall());
    EXPECT_EQ(form->Phrase_Status_Label->text(), "Connecting");
    EXPECT_EQ(asked(), std::vector<std::string>{});
    form->CancelButton->click();
    EXPECT_FALSE(open(form));
}

TEST_P(VoiceForm, ThePhraseAndMessageListsKeepUserPhrasesAndRefuseListedDescriptions) {
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TSQRConfigEditor& editor = form->Editor();
    clickTab(*form->InQueueMessagePageControl, "Phrases");
    form->PhrasesLocalDevices->setCurrentText("3001");
    form->ConnectPhraseBtn->click();
    ASSERT_TRUE(until([&] { return form->OutGoingCallForm->isVisible(); }));
    ASSERT_TRUE(until([&] { return !form->OutGoingCallForm->isVisible(); }));
    uint32_t call = 0x100;
    while (call < 0x10000 && tapisim_far_answer(call) != 0)
        ++call;
    ASSERT_TRUE(until([&] { return form->Phrase_Status_Label->text() == "Connected"; }));
    const auto rows = [](QTreeWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->text(0).toStdString());
        return out;
    };
    const auto row = [](QTreeWidget* list, const char* text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        return found.empty() ? nullptr : found[0];
    };

    // The lists as the voice server reports them: only "PHS" and "SYS" references are kept.
    editor.AddPhrase("PHS000001", "Please hold");
    editor.AddPhrase("SYS000001", "System beep");
    editor.AddPhrase("XYZ000001", "Odd one");
    TMessageItem hold;
    hold.MessageRef = "MSG000001";
    hold.Description = "Hold on";
    hold.MessageType = 1;
    hold.Text1 = "PHS000001";
    editor.AddMessageToLists(hold);
    TMessageItem place = hold;
    place.MessageRef = "MSG000002";
    place.Description = "Your place";
    place.MessageType = 2;
    editor.AddMessageToLists(place);
    form->fillPhrasesAndMessages();
    // (The voice server's own phrases are listed too: the program serves every test of the suite.)
    EXPECT_NE(row(form->PhraseList, "Please hold"), nullptr);
    EXPECT_EQ(row(form->PhraseList, "Odd one"), nullptr);
    form->PhraseTypeComboBox->setCurrentText("System Phrases");
    EXPECT_EQ(rows(form->PhraseList), std::vector<std::string>{"System beep"});
    form->PhraseTypeComboBox->setCurrentText("User Phrases");
    // System phrases are never a message's phrases.
    EXPECT_EQ(form->StartPhraseList->findText("System beep"), -1);
    EXPECT_EQ(form->EndPhraseList->findText("System beep"), -1);
    EXPECT_NE(form->StartPhraseList->findText("Please hold"), -1);

    // A new phrase under a listed description is refused before anything is sent.
    form->NewPhraseBtn->click();
    QTest::keyClicks(form->Phrase_Description, "Please hold");
    answers_.push(ModalResult::Ok);
    form->UpdatePhraseBtn->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{"A Phrase with this discription already exists.\n\rPlease enter a "
                                       "diffrent phrase discription."});
    platform::ui::saveScreenshot(*main_, "voice_phrases_page");
    // A phrase that a message starts with is not deleted.
    form->PhraseList->setCurrentItem(row(form->PhraseList, "Please hold"));
    editor.CurrentPhrase().PhraseRef = "PHS000001";
    answers_.push(ModalResult::Ok);
    form->PhraseDeleteBtn->setEnabled(true);
    form->PhraseDeleteBtn->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{"This phrase is currently in use and therefore may not be deleted."});

    // "Standard" forces the end phrase to "None" and turns the test value off.
    answers_.push(ModalResult::Yes); // the typed phrase description is abandoned
    clickTab(*form->InQueueMessagePageControl, "Messages");
    asked();
    form->NewMessageBtn->click();
    form->MessageTypeList->setCurrentText("Queue Position");
    EXPECT_TRUE(form->EndPhraseList->isEnabled());
    EXPECT_TRUE(form->TestValue->isEnabled());
    form->MessageTypeList->setCurrentText("Standard");
    EXPECT_EQ(form->EndPhraseList->currentText(), "None");
    EXPECT_FALSE(form->EndPhraseList->isEnabled());
    EXPECT_FALSE(form->TestValue->isEnabled());
    // A new message under a listed description is refused.
    QTest::keyClicks(form->Message_Description, "Hold on");
    form->StartPhraseList->setCurrentText("Please hold");
    answers_.push(ModalResult::Ok);
    form->UpdateMessageBtn->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{"A Message with this discription already exists.\n\rPlease enter "
                                       "a diffrent Message discription."});
    EXPECT_NE(form->IQP_ThresholdOverideMessageList->findText("Hold on"), -1);
    EXPECT_EQ(form->IQP_ThresholdOverideMessageList->findText("Your place"), -1); // not standard
    // A stored message with a phrase changed goes on to the voice server under its own
    // description.
    answers_.push(ModalResult::Yes); // the unsaved new message is not kept
    answers_.push(ModalResult::Ok);
    form->MessageList->setCurrentItem(row(form->MessageList, "Your place"));
    editor.CurrentMessage().Flag3 = false;
    form->MessageListClick();
    EXPECT_EQ(form->Message_Description->text(), "Your place");
    EXPECT_FALSE(form->MessageTypeList->isEnabled());
    form->EndPhraseList->setCurrentText("Please hold");
    EXPECT_EQ(editor.CurrentMessage().PhraseRef2, "PHS000001");
    answers_.push(ModalResult::Ok);
    form->UpdateMessageBtn->click();
    for (const std::string& text : asked())
        EXPECT_EQ(text.find("A Message with this discription already exists."), std::string::npos);
    platform::ui::saveScreenshot(*main_, "voice_messages_page");

    // A deleted message leaves the override choices and the script model's list.
    editor.RemoveMessage("MSG000001");
    form->fillPhrasesAndMessages();
    EXPECT_EQ(row(form->MessageList, "Hold on"), nullptr);
    EXPECT_EQ(form->IQP_ThresholdOverideMessageList->findText("Hold on"), -1);
    EXPECT_TRUE(editor.Script().Messages.GetDescription("MSG000001").empty());
    answers_.push(ModalResult::Yes);
    answers_.push(ModalResult::Yes);
    answers_.push(ModalResult::Yes);
    form->CancelButton->click();
    EXPECT_FALSE(open(form));
}

// The pages that edit the configuration database, on both engines.
class VoicePages : public VoiceForm {};

TEST_P(VoicePages, TheGeneralPageKeepsItsRangesAndStoresAllOrNothing) {
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TSQRConfigEditor& editor = form->Editor();
    TMessageItem hold;
    hold.MessageRef = "MSG000001";
    hold.Description = "Hold on";
    hold.MessageType = 1;
    editor.AddMessageToLists(hold);
    form->fillPhrasesAndMessages();
    TQDXDefaultDetails& d = editor.Graph()->DefaultDetails;
    d.EAT_Max_Threshold = 45;
    d.EAT_Min_Threshold = 10;
    d.IQP_Threshold = 5;
    form->ShowGeneralSettings();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(form->EAT_MaxMThreshold->text(), "0");
    EXPECT_EQ(form->EAT_MaxSThreshold->text(), "45");
    EXPECT_FALSE(form->GeneralUpdateBtn->isEnabled());
    form->EAT_MinOverideMessageList->setCurrentIndex(-1);
    // The threshold runs 1 to 30.
    for (const auto& [typed, shown] : {std::pair{"45", "30"}, std::pair{"0", "1"}}) {
        form->IQP_Threshold->clear();
        QTest::keyClicks(form->IQP_Threshold, typed);
        EXPECT_EQ(form->IQP_Threshold->text(), shown) << typed;
    }
    EXPECT_TRUE(form->GeneralUpdateBtn->isEnabled());
    EXPECT_TRUE(editor.Mark(VoiceMark::General));
    // The spin buttons stop at the bounds: the threshold at 1, the maximum's minutes at 0.
    for (const auto& [upDown, step, shown] :
         {std::tuple{form->IQP_ThresholdUpDown, -1, "1"}, std::tuple{form->IQP_ThresholdUpDown, 1, "2"},
          std::tuple{form->IQP_ThresholdUpDown, -1, "1"},
          std::tuple{form->EAT_MaxMThresholdUpDown, -1, "0"}}) {
        upDown->stepBy(step);
        EXPECT_EQ(
            (upDown == form->IQP_ThresholdUpDown ? form->IQP_Threshold : form->EAT_MaxMThreshold)->text(),
            shown);
    }
    // The minimum must stay below the maximum: 1 minute steps back to 0.
    form->EAT_MinMThreshold->clear();
    answers_.push(ModalResult::Ok);
    QTest::keyClicks(form->EAT_MinMThreshold, "1");
    EXPECT_EQ(asked(),
              std::vector<std::string>{"The minimum estimated answer time must be less than the maximum."});
    EXPECT_EQ(form->EAT_MinMThreshold->text(), "0");
    platform::ui::saveScreenshot(*main_, "voice_general_page");

    // An override combo without a selection: nothing at all is stored, and it says so.
    answers_.push(ModalResult::Ok);
    form->GeneralUpdateBtn->click();
    EXPECT_EQ(asked().size(), 1u);
    EXPECT_EQ(d.IQP_Threshold, 5);
    EXPECT_EQ(d.EAT_Max_Threshold, 45);
    EXPECT_TRUE(form->GeneralUpdateBtn->isEnabled());
    EXPECT_FALSE(editor.ConfigChanged());
    form->EAT_MinOverideMessageList->setCurrentText("Hold on");
    form->GeneralUpdateBtn->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(d.IQP_Threshold, 1);
    EXPECT_EQ(d.EAT_Min_Threshold, 10);
    EXPECT_EQ(d.EAT_Min_Threshold_Message_ID, "MSG000001");
    EXPECT_EQ(d.IQP_Threshold_Message_ID, "");
    EXPECT_FALSE(form->GeneralUpdateBtn->isEnabled());
    EXPECT_TRUE(editor.ConfigChanged());
    answers_.push(ModalResult::Yes);
    form->CancelButton->click();
    EXPECT_FALSE(open(form));
}

// A voice session's breaks: the day list runs Sunday to Saturday and by time within a day, a break
// that encloses another is refused as one that overlaps it, and OK stores them.
TEST_P(VoicePages, BreakHoursOfAVoiceSessionAreOrderedRefuseOverlapsAndAreStored) {
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type) VALUES ('QUE000009', "
         "'Voice Desk', 'AUTO')");
    exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
         "Reason_Permanent) VALUES ('RSN000077', 'OOT', 'LUNCH', 'Lunch', 'N')");
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->InQueueMessagePageControl, "Break Hours");
    TBusinessHoursForm& page = *form->BreakHoursPage;
    ASSERT_TRUE(page.NightSeviceQueueCombo->isVisible());
    EXPECT_EQ(page.NightSeviceQueueCombo->currentText(), "Voice Desk");
    EXPECT_FALSE(page.NightServiceSubPageControl->tabBar()->isTabVisible(1));
    const auto add = [&](const char* day, QTime from, QTime to) {
        page.BHNewButton->click();
        page.Break.dayRadio->click();
        page.Break.day->setCurrentIndex(page.Break.day->findText(day));
        page.Break.reason->setCurrentIndex(page.Break.reason->findText("Lunch"));
        page.Break.start->setTime(from);
        page.Break.end->setTime(to);
        page.Break.destType->setCurrentIndex(page.Break.destType->findText("Device"));
        page.Break.dest->setEditText("5000");
        page.BHUpdateButton->click();
    };
    add("Saturday", QTime(9, 0), QTime(10, 0));
    add("Monday", QTime(14, 0), QTime(15, 0));
    add("Monday", QTime(9, 0), QTime(10, 0));
    add("Sunday", QTime(9, 0), QTime(10, 0));
    EXPECT_EQ(asked(), std::vector<std::string>{});
    TBusinessHours& hours = *form->BusinessHours;
    std::vector<std::string> rows;
    for (int i = 0; i < hours.DayRows().Count(); ++i)
        rows.push_back(hours.DayRows().CellText(i, 0) + " " + hours.DayRows().CellText(i, 1));
    EXPECT_EQ(rows, (std::vector<std::string>{"Sunday 09:00:00", "Monday 09:00:00", "Monday 14:00:00",
                                              "Saturday 09:00:00"}));
    // 08:00-12:00 around Monday's 09:00-10:00.
    answers_.push(ModalResult::Ok);
    add("Monday", QTime(8, 0), QTime(12, 0));
    EXPECT_EQ(asked(), std::vector<std::string>{kBreakClashMessage});
    EXPECT_EQ(hours.DayRows().Count(), 4);
    platform::ui::saveScreenshot(*main_, "voice_break_hours_page");

    answers_.push(ModalResult::Yes); // the refused break is abandoned
    form->CloseButton->click();
    EXPECT_FALSE(open(form));
    EXPECT_EQ(column(1, "SELECT Day_Desc FROM Out_Of_Hours WHERE Queue_Unique_Ref = 'QUE000009' ORDER BY "
                        "Day_Type"),
              (std::vector<std::string>{"Sunday", "Monday", "Saturday"}));
    EXPECT_EQ(column(1, "SELECT COUNT(*) FROM Out_Of_Hours_Details d JOIN Out_Of_Hours h ON h.BH_Unique_Ref "
                        "= d.BH_Unique_Ref WHERE h.Queue_Unique_Ref = 'QUE000009'"),
              std::vector<std::string>{"4"});
}

// A voice session's call filters live in its call queue: after New on a session without rows the
// first item is stored once edited; a second "DIVIN" filter is refused at New; a "QUEM" item needs a
// resource group; under device numbers a letter is refused, "#" and "*" accepted.
TEST_P(VoicePages, CallFiltersOfAVoiceSessionAreKeptInItsCallQueueAndChecked) {
    for (const char* sql :
         {"INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type) VALUES ('QUE000009', "
          "'Voice Desk', 'AUTO')",
          "INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Queue_Unique_Link) VALUES "
          "('QUE000010', 'Voice Desk Calls', 'CALLQ', 'QUE000009')",
          "INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type) VALUES ('QUE000011', "
          "'Voice Help', 'AUTO')",
          "INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type, Queue_Unique_Link) VALUES "
          "('QUE000012', 'Voice Help Calls', 'CALLQ', 'QUE000011')",
          "INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
          "Reason_Permanent) VALUES ('RSN000021', 'QFL', 'DDIM', 'DDI Match Filter', 'Y')",
          "INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
          "Reason_Permanent) VALUES ('RSN000022', 'QFL', 'DIVIN', 'Divert internal call filter', 'Y')",
          "INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
          "Reason_Permanent) VALUES ('RSN000023', 'QFL', 'QUEM', 'Queue Location Filter', 'Y')",
          "INSERT INTO Queue_Filters (Queue_Unique_Ref, Filter_Unique_Ref, Filter_Seq, Filter_Type, "
          "Filter_Desc, Filter_Process_Type) VALUES ('QUE000012', 'FLT000031', 1, 'DIVIN', 'Divert internal "
          "call filter', 'TEL')",
          "INSERT INTO Queue_Filter_Items (Filter_Item_Unique_Ref, Filter_Unique_Ref, Route_Tag, Item_Seq, "
          "Filter_Data, Filter_Priority, Resource_Group_Unique) VALUES ('FIT000031', 'FLT000031', 'in', 1, "
          "'', 0, '')",
          "INSERT INTO Queue_Filters (Queue_Unique_Ref, Filter_Unique_Ref, Filter_Seq, Filter_Type, "
          "Filter_Desc, Filter_Process_Type) VALUES ('QUE000012', 'FLT000032', 2, 'QUEM', 'Queue Location "
          "Filter', 'TEL')",
          "INSERT INTO Queue_Filter_Items (Filter_Item_Unique_Ref, Filter_Unique_Ref, Route_Tag, Item_Seq, "
          "Filter_Data, Filter_Priority, Resource_Group_Unique) VALUES ('FIT000032', 'FLT000032', 'loc', 1, "
          "'4000', 0, '')"})
        exec(sql);
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->InQueueMessagePageControl, "Voice Call Filters");
    const auto click = [](QTreeWidget* list, const char* text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        list->setCurrentItem(found[0]);
        emit list->itemClicked(found[0], 0);
    };
    const auto rows = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < form->AllFiltersListView->topLevelItemCount(); ++i)
            out.push_back(form->AllFiltersListView->topLevelItem(i)->text(0).toStdString() + " " +
                          form->AllFiltersListView->topLevelItem(i)->text(1).toStdString());
        return out;
    };
    const auto typeNumber = [&](const char* number) {
        form->FilterNumberEdit->selectAll();
        QTest::keyClicks(form->FilterNumberEdit, number);
    };
    click(form->SessionFiltersListView, "Voice Desk");
    EXPECT_EQ(rows(), std::vector<std::string>{});

    // New on a session without rows: the first edit enables Update.
    click(form->FiltersListView, "DDI Match Filter");
    ASSERT_TRUE(form->NewFilterItemButton->isEnabled());
    form->NewFilterItemButton->click();
    EXPECT_FALSE(form->UpDateFilterButton->isEnabled());
    typeNumber("01a3");
    ASSERT_TRUE(form->UpDateFilterButton->isEnabled());
    answers_.push(ModalResult::Ok);
    form->UpDateFilterButton->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{"Filter number must not contain non numeric characters.\n\rPlease "
                                       "enter a valid number"});
    typeNumber("#12*");
    EXPECT_EQ(ControlColour(*form->FilterNumberEdit), WindowColour());
    form->UpDateFilterButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(rows(), std::vector<std::string>{"DDI Match Filter #12*"});
    EXPECT_TRUE(form->Editor().ConfigChanged());
    // Without a row the group's controls are greyed; Down on the rows shows the first as a click.
    EXPECT_FALSE(form->FilterTagEdit->isEnabled());
    EXPECT_EQ(ControlColour(*form->FilterTagEdit), ButtonFaceColour());
    QTest::keyClick(form->AllFiltersListView, Qt::Key_Down);
    EXPECT_EQ(form->FilterNumberEdit->text(), "#12*");
    EXPECT_TRUE(form->FilterNumberEdit->isEnabled());
    EXPECT_EQ(ControlColour(*form->FilterTagEdit), WindowColour());

    // "DIVIN" is another session's already.
    click(form->FiltersListView, "Divert internal call filter");
    answers_.push(ModalResult::Ok);
    form->NewFilterItemButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"You cannot use this filter as it is already being used."});

    // The other session's location item has no resource group: an edit of it cannot be stored.
    click(form->SessionFiltersListView, "Voice Help");
    EXPECT_EQ(rows(),
              (std::vector<std::string>{"Divert internal call filter ", "Queue Location Filter 4000"}));
    click(form->AllFiltersListView, "Queue Location Filter");
    EXPECT_FALSE(form->FilterNumberEdit->isEnabled());
    EXPECT_FALSE(form->FiltersDeleteButton->isEnabled());
    QTest::keyClicks(form->FilterTagEdit, "x");
    ASSERT_TRUE(form->UpDateFilterButton->isEnabled());
    answers_.push(ModalResult::Ok);
    form->UpDateFilterButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{
                           "Queue DDI match filters must have a resource group assigned to them."});
    // Delete on the location row does nothing; Up shows the diversion row, whose number edit is
    // greyed in the light colour, and Delete deletes it.
    QTest::keyClick(form->AllFiltersListView, Qt::Key_Delete);
    EXPECT_EQ(rows().size(), 2u);
    QTest::keyClick(form->AllFiltersListView, Qt::Key_Up);
    EXPECT_EQ(form->FilterTagEdit->text(), "in");
    EXPECT_FALSE(form->FilterNumberEdit->isEnabled());
    EXPECT_EQ(ControlColour(*form->FilterNumberEdit), QApplication::palette().color(QPalette::Light));
    platform::ui::saveScreenshot(*main_, "voice_call_filters_page");
    QTest::keyClick(form->AllFiltersListView, Qt::Key_Delete);
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(rows(), std::vector<std::string>{"Queue Location Filter 4000"});

    answers_.push(ModalResult::Yes); // the refused edit is abandoned
    form->CloseButton->click();
    EXPECT_FALSE(open(form));
    EXPECT_EQ(column(1,
                     "SELECT i.Filter_Data FROM Queue_Filter_Items i JOIN Queue_Filters f ON "
                     "f.Filter_Unique_Ref = i.Filter_Unique_Ref WHERE f.Queue_Unique_Ref = 'QUE000010' AND "
                     "f.Filter_Type = 'DDIM'"),
              std::vector<std::string>{"#12*"});
    EXPECT_EQ(column(1, "SELECT Filter_Type FROM Queue_Filters WHERE Queue_Unique_Ref = 'QUE000012'"),
              std::vector<std::string>{"QUEM"});
}

// A new voice session with a name, a location and a script is stored with its call queue, system
// skill, location filter and script entry, and reopens; with the allocator failing nothing is made.
TEST_P(VoicePages, ANewVoiceSessionIsStoredWithItsCallQueueAndRefusedWithoutReferences) {
    exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
         "Reason_Permanent) VALUES ('RSN000023', 'QFL', 'QUEM', 'Queue Location Filter', 'Y')");
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    auto script = std::make_unique<TScriptLocation>();
    script->SetID("SCR000005");
    script->Description = "Main menu";
    form->Editor().Scripts().Items.push_back(std::move(script));
    clickTab(*form->InQueueMessagePageControl, "Voice Session");
    const auto enter = [&](const char* name, const char* location) {
        form->NewSessionButton->click();
        QTest::keyClicks(form->SessionNameEdit, name);
        QTest::keyClicks(form->SessionLocationEdit, location);
        form->ScriptReferenceComboBox->setCurrentIndex(form->ScriptReferenceComboBox->findText("Main menu"));
        ASSERT_TRUE(form->UpdateSessionButton->isEnabled());
        form->UpdateSessionButton->click();
    };
    TSQRStaticDetails& g = *form->Editor().Graph();
    const int queues = g.Queues.Count();

    // Without references nothing is made, and it says so.
    connect(0).execute("CREATE TABLE Saved_Numbers AS SELECT * FROM Unique_Numbers");
    connect(0).execute("DELETE FROM Unique_Numbers");
    answers_.push(ModalResult::Ok);
    enter("Help Desk", "4100");
    EXPECT_EQ(asked(), std::vector<std::string>{
                           "Unable to get a reference for the voice session; nothing was stored."});
    EXPECT_EQ(g.Queues.Count(), queues);
    EXPECT_EQ(g.Queues.FindByName("Help Desk"), nullptr);
    EXPECT_FALSE(form->Editor().ConfigChanged());
    connect(0).execute("INSERT INTO Unique_Numbers SELECT * FROM Saved_Numbers");

    // The same edits once the references can be had.
    form->UpdateSessionButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(form->SessionListView->findItems("Help Desk", Qt::MatchExactly).size(), 1);
    platform::ui::saveScreenshot(*main_, "voice_session_page");
    // (OK wants the override messages of the in-queue messages, which the session's script entry is.)
    g.DefaultDetails.IQP_Threshold_Message_ID = g.DefaultDetails.EAT_Min_Threshold_Message_ID =
        g.DefaultDetails.EAT_Max_Threshold_Message_ID = "MSG000001";
    form->CloseButton->click();
    EXPECT_FALSE(open(form));
    EXPECT_EQ(asked(), std::vector<std::string>{
                           "Changes will not take effect until the Vel Plexa Server is restarted."});

    EXPECT_EQ(column(1, "SELECT Queue_Name FROM Queue_Details ORDER BY Queue_Name"),
              (std::vector<std::string>{"Help Desk", "Help Desk Call Queue"}));
    form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->InQueueMessagePageControl, "Voice Session");
    ASSERT_EQ(form->SessionListView->findItems("Help Desk", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(form->SessionLocationEdit->text(), "4100");
    const TQDXQueueDetails* session = form->Editor().Graph()->Queues.FindByName("Help Desk");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->ScriptMessage->MessageRef, "SCR000005");
    const TQDXQueueDetails* callQueue = form->Editor().Graph()->Queues.FindByName("Help Desk Call Queue");
    ASSERT_NE(callQueue, nullptr);
    EXPECT_EQ(callQueue->QueueType, "CALLQ");
    EXPECT_EQ(callQueue->QueueLink, session->QueueRef);
    EXPECT_EQ(session->QueueLink, callQueue->QueueRef);
    EXPECT_EQ(
        column(1, "SELECT f.Filter_Type || ' ' || i.Filter_Data || ' ' || i.Route_Tag FROM Queue_Filters f "
                  "JOIN Queue_Filter_Items i ON i.Filter_Unique_Ref = f.Filter_Unique_Ref WHERE "
                  "f.Queue_Unique_Ref = '" +
                      session->QueueRef + "'"),
        std::vector<std::string>{"QUEM 4100 Help Desk Routing for Queue"});
    EXPECT_EQ(column(1, "SELECT COUNT(*) FROM Skill_Details WHERE Skill_Name = 'System'"),
              std::vector<std::string>{"1"});
    form->CancelButton->click();
    EXPECT_FALSE(open(form));
}

// A session's location may not be one of the switch's own devices (its own pre-queue device may
// stay); its overflow rows are edited in the queue editors' overflow group and checked at Update;
// its pre-queue device follows its location and goes with it. The list's keys: Up and Down show a
// row as a click does (a No to the question keeps the edits and their row), Delete deletes.
TEST_P(VoicePages, ASessionsLocationIsCheckedItsOverflowsStoredAndItsPreQueueDeviceFollowsIt) {
    for (const char* sql :
         {"INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
          "Reason_Permanent) VALUES ('RSN000023', 'QFL', 'QUEM', 'Queue Location Filter', 'Y')",
          "INSERT INTO Resource_Groups (Resource_Group_Unique, Resource_Group_Description, "
          "Access_Group_Unique) VALUES ('RGP90001', 'Main Group', '')"})
        exec(sql);
    for (const auto& [ref, number, type] :
         std::vector<std::array<const char*, 3>>{{"DEV90001", "3000", "GWY"},
                                                 {"DEV90002", "3100", "TRK"},
                                                 {"DEV90003", "3200", "SRVCE"},
                                                 {"DEV90004", "3300", "PREQ"}})
        exec(std::string("INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Name, Device_Type, "
                         "Resource_Group_Unique, Access_Group_Unique) VALUES ('") +
             ref + "', '" + number + "', '" + type + "', 'RGP90001', '')");
    writeKey("Configuration\\Defaults", "Queue PreQ Locations", "YES");
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TSQRStaticDetails& g = *form->Editor().Graph();
    g.DefaultDetails.Main_Device_Group = "2999";
    auto script = std::make_unique<TScriptLocation>();
    script->SetID("SCR000005");
    script->Description = "Main menu";
    form->Editor().Scripts().Items.push_back(std::move(script));
    clickTab(*form->InQueueMessagePageControl, "Voice Session");
    const auto enter = [&](const char* name, const char* location) {
        form->NewSessionButton->click();
        QTest::keyClicks(form->SessionNameEdit, name);
        QTest::keyClicks(form->SessionLocationEdit, location);
        form->ScriptReferenceComboBox->setCurrentIndex(form->ScriptReferenceComboBox->findText("Main menu"));
    };
    const auto preQueueDevices = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < g.ResourceGroups.Count(); ++i)
            for (const auto& d : g.ResourceGroups.Items(i)->Devices.PreQueueDevices)
                out.push_back(d->DeviceName);
        std::sort(out.begin(), out.end());
        return out;
    };
    enter("Help Desk", "");
    const std::string other = "\n\rPlease enter a different device number.";
    for (const auto& [location, refusal] : std::vector<std::pair<const char*, std::string>>{
             {"2999", "Voice session location cannot be hunt group header." + other},
             {"3000", "Voice session location cannot be a member of the hunt group device list." + other},
             {"3100", "Voice session location cannot be a trunk device." + other},
             {"3200", "Voice session location cannot be a member of the service queue device list." + other},
             {"3300", "Voice session location cannot be a routing device." + other}}) {
        retype(*form->SessionLocationEdit, location);
        answers_.push(ModalResult::Ok);
        form->UpdateSessionButton->click();
        EXPECT_EQ(asked(), std::vector<std::string>{refusal}) << location;
    }
    EXPECT_EQ(g.Queues.FindByName("Help Desk"), nullptr);

    // The overflow rows: a wait of two minutes to a device, and "Max Calls" refused without a number.
    platform::ui::ReportView& rows = *form->SessionOverflow.list;
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.cell(2, 0), "No Voice");
    rows.setSelectedRow(0);
    choose(*form->SessionOverflow.typeCombo, "Device");
    form->SessionOverflow.destinationCombo->setEditText("5000");
    ASSERT_TRUE(form->SessionOverflow.minutesEdit->isEnabled());
    form->SessionOverflow.minutesEdit->selectAll();
    QTest::keyClicks(form->SessionOverflow.minutesEdit, "2");
    EXPECT_EQ(rows.cell(0, 1) + " " + rows.cell(0, 2) + " " + rows.cell(0, 3), "Device 5000 00:02:00");
    platform::ui::saveScreenshot(*main_, "voice_session_overflows");
    rows.setSelectedRow(1);
    choose(*form->SessionOverflow.typeCombo, "Device");
    form->SessionOverflow.destinationCombo->setEditText("5001");
    ASSERT_TRUE(form->SessionOverflow.value->isEnabled());
    retype(*form->SessionOverflow.value, "0");
    EXPECT_EQ(rows.cell(1, 3), "0");
    retype(*form->SessionLocationEdit, "4100");
    answers_.push(ModalResult::Ok);
    form->UpdateSessionButton->click();
    EXPECT_EQ(asked(),
              std::vector<std::string>{
                  "Maximum queue calls must not be blank.\n\rPlease set a value for maximum queue calls."});
    EXPECT_EQ(g.Queues.FindByName("Help Desk"), nullptr);
    rows.setSelectedRow(1);
    retype(*form->SessionOverflow.value, "7");
    form->UpdateSessionButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_NE(g.Queues.FindByName("Help Desk"), nullptr);
    EXPECT_EQ(preQueueDevices(), (std::vector<std::string>{"3300", "4100"}));
    EXPECT_FALSE(form->SessionOverflow.typeCombo->isEnabled());

    // A new location renumbers the device; the session's own location stays allowed.
    retype(*form->SessionLocationEdit, "4200");
    form->UpdateSessionButton->click();
    retype(*form->SessionNameEdit, "Help Line");
    form->UpdateSessionButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(preQueueDevices(), (std::vector<std::string>{"3300", "4200"}));

    // A second session; Up shows the first, a No keeps an edit and its row, Delete deletes.
    enter("Night Desk", "4300");
    form->UpdateSessionButton->click();
    EXPECT_EQ(preQueueDevices(), (std::vector<std::string>{"3300", "4200", "4300"}));
    QTest::keyClick(form->SessionListView, Qt::Key_Up);
    EXPECT_EQ(form->SessionNameEdit->text(), "Help Line");
    QTest::keyClicks(form->SessionNameEdit, "s");
    answers_.push(ModalResult::No);
    QTest::keyClick(form->SessionListView, Qt::Key_Down);
    EXPECT_EQ(asked(),
              std::vector<std::string>{
                  "The current Voice Session details have been changed.\n\rDo you want to abandon changes?"});
    EXPECT_EQ(form->SessionListView->currentItem()->text(0), "Help Line");
    EXPECT_EQ(form->SessionNameEdit->text(), "Help Lines");
    EXPECT_TRUE(form->UpdateSessionButton->isEnabled());
    answers_.push(ModalResult::Yes);
    QTest::keyClick(form->SessionListView, Qt::Key_Down);
    EXPECT_EQ(asked().size(), 1u);
    ASSERT_EQ(form->SessionNameEdit->text(), "Night Desk");
    QTest::keyClick(form->SessionListView, Qt::Key_Delete);
    EXPECT_EQ(g.Queues.FindByName("Night Desk"), nullptr);
    EXPECT_EQ(preQueueDevices(), (std::vector<std::string>{"3300", "4200"}));
    EXPECT_EQ(form->SessionNameEdit->text(), "Help Line");

    g.DefaultDetails.IQP_Threshold_Message_ID = g.DefaultDetails.EAT_Min_Threshold_Message_ID =
        g.DefaultDetails.EAT_Max_Threshold_Message_ID = "MSG000001";
    form->CloseButton->click();
    EXPECT_FALSE(open(form));
    asked();
    EXPECT_EQ(
        column(1, "SELECT Device_Name FROM Main_Device_Group_List WHERE Device_Type = 'PREQ' ORDER BY 1"),
        (std::vector<std::string>{"3300", "4200"}));
    EXPECT_EQ(
        column(1, "SELECT o.Overflow_Type || ' ' || o.Overflow_Destination_Type || ' ' || "
                  "o.Overflow_Destination || ' ' || CAST(o.Overflow_Data AS VARCHAR(12)) FROM "
                  "Queue_Overflow_Details o JOIN Queue_Details q ON q.Queue_Unique_Ref = o.Queue_Unique_Ref "
                  "WHERE q.Queue_Name = 'Help Line' ORDER BY 1"),
        (std::vector<std::string>{"OFMQL RDEV 5001 7", "OFMWL RDEV 5000 120", "OFNQA RNONE None 0"}));
}

// A queue's in-queue messages: a series makes one entry per time, a No to the first overwrite keeps
// Update and the later times are still handled, a script overwriting an entry shows its
// description, several rows go in one step; a message saved twice is offered once.
TEST_P(VoicePages, InQueueMessagesAreMadeInSeriesOverwrittenOnAskingAndDeletedTogether) {
    exec("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type) VALUES ('QUE000021', "
         "'Sales Desk', 'ACDQ')");
    TSQRConfigForm* form = openForm();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TSQRConfigEditor& editor = form->Editor();
    TMessageItem hold;
    hold.MessageRef = "MSG000001";
    hold.Description = "Hold on";
    hold.MessageType = 1;
    editor.AddMessageToLists(hold);
    editor.AddMessageToLists(hold); // saved again
    auto script = std::make_unique<TScriptLocation>();
    script->SetID("SCR000005");
    script->Description = "Main menu";
    editor.Scripts().Items.push_back(std::move(script));
    clickTab(*form->InQueueMessagePageControl, "In Queue Messages");
    ASSERT_EQ(form->QueuesList->currentText(), "Sales Desk");
    EXPECT_EQ(form->AvailableMessageList->count(), 1);
    const auto box = [&](const char* name, const char* value) {
        auto* edit = form->ConfigPanel->findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->clear();
        QTest::keyClicks(edit, value);
    };
    const auto series = [&](const char* playSecs, const char* everyMins, const char* forMins) {
        box("PlayMinsBox", "0");
        box("PlaySecsBox", playSecs);
        box("EveryMinsBox", everyMins);
        box("EverySecsBox", "0");
        box("ForMinsBox", forMins);
        box("ForSecsBox", "0");
    };
    const auto rows = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < form->InQueueMessageListView->topLevelItemCount(); ++i)
            out.push_back(form->InQueueMessageListView->topLevelItem(i)->text(0).toStdString() + " " +
                          form->InQueueMessageListView->topLevelItem(i)->text(1).toStdString());
        return out;
    };

    form->NewIQMButton->click();
    form->AvailableMessageList->setCurrentIndex(form->AvailableMessageList->findText("Hold on"));
    series("30", "1", "3");
    form->IQMUpdateBtn->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(rows(), (std::vector<std::string>{"00 mins 30 secs Hold on", "01 mins 30 secs Hold on",
                                                "02 mins 30 secs Hold on", "03 mins 30 secs Hold on"}));

    // A script at 30 s and 90 s: No keeps 30 s, Yes overwrites 90 s with the script.
    form->NewIQMButton->click();
    form->PlayScriptRadioButton->click();
    form->IQMScriptComboBox->setCurrentIndex(form->IQMScriptComboBox->findText("Main menu"));
    series("30", "1", "1");
    answers_.push(ModalResult::No);
    answers_.push(ModalResult::Yes);
    form->IQMUpdateBtn->click();
    EXPECT_EQ(asked(), (std::vector<std::string>{
                           "Message interval 30 Second(s) is already in use, do you wish to overwrite the "
                           "existing message?",
                           "Message interval 1 Minute(s) and 30 Second(s) is already in use, do you wish to "
                           "overwrite the existing message?"}));
    EXPECT_TRUE(form->IQMUpdateBtn->isEnabled());
    EXPECT_EQ(rows(), (std::vector<std::string>{"00 mins 30 secs Hold on", "01 mins 30 secs Main menu",
                                                "02 mins 30 secs Hold on", "03 mins 30 secs Hold on"}));
    platform::ui::saveScreenshot(*main_, "voice_in_queue_messages_page");

    // Two rows selected go together, without a question.
    form->InQueueMessageListView->clearSelection();
    form->InQueueMessageListView->topLevelItem(2)->setSelected(true);
    form->InQueueMessageListView->topLevelItem(3)->setSelected(true);
    form->IQMDeleteBtn->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(rows(), (std::vector<std::string>{"00 mins 30 secs Hold on", "01 mins 30 secs Main menu"}));
    // Down on the list shows the next row as a click does.
    QTest::keyClick(form->InQueueMessageListView, Qt::Key_Down);
    EXPECT_EQ(form->ConfigPanel->findChild<QLineEdit*>("PlayMinsBox")->text(), "1");
    EXPECT_TRUE(form->PlayScriptRadioButton->isChecked());
    // The up-downs wrap: minutes 0 down to 60, the first play's seconds 59 up to 1.
    auto* upDown1 = form->ConfigPanel->findChild<QSpinBox*>("UpDown1");
    auto* upDown2 = form->ConfigPanel->findChild<QSpinBox*>("UpDown2");
    ASSERT_TRUE(upDown1 && upDown2);
    box("PlayMinsBox", "0");
    upDown1->stepDown();
    EXPECT_EQ(form->ConfigPanel->findChild<QLineEdit*>("PlayMinsBox")->text(), "60");
    box("PlaySecsBox", "59");
    upDown2->stepUp();
    EXPECT_EQ(form->ConfigPanel->findChild<QLineEdit*>("PlaySecsBox")->text(), "1");
    EXPECT_TRUE(form->IQMUpdateBtn->isEnabled());

    TQDXDefaultDetails& d = editor.Graph()->DefaultDetails;
    d.IQP_Threshold_Message_ID = d.EAT_Min_Threshold_Message_ID = d.EAT_Max_Threshold_Message_ID =
        "MSG000001";
    answers_.push(ModalResult::Yes); // the kept edits are abandoned
    form->CloseButton->click();
    EXPECT_FALSE(open(form));
    EXPECT_EQ(column(1, "SELECT Message_Type || ' ' || Message_Unique_Ref || ' ' || CAST(Play_Interval AS "
                        "VARCHAR(9)) FROM Queue_Messages WHERE Queue_Unique_Ref = 'QUE000021' ORDER BY "
                        "Play_Interval"),
              (std::vector<std::string>{"MSTND MSG000001 30", "SCRPT SCR000005 90"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, VoiceForm, ::testing::Values(Engine::SQLite), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, VoicePages, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
