// The main window's menu rules, the logon and password change, the server settings view, the
// About box and the program's start.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "admin/app/logon_forms.h"
#include "admin/app/main_form.h"
#include "admin/app/small_forms.h"
#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/op_log.h"
#include "admin/base/registry_data.h"
#include "admin/frame/ui_messages.h"
#include "admin/sql/db_settings.h"
#include "common/controls/numeric_only_edit.h"
#include "db_test_support.h"
#include "platform/db_install.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/testing/other_account.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "running_clock.h"
#include "serverlink/scramble.h"

namespace admin {
namespace {

using platform::ui::ModalResult;

// Runs `act` on the modal dialog once it is open.
void whenModal(std::function<void(QDialog&)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

class AdminMainForm : public ::testing::Test {
protected:
    AdminMainForm() {
        context_.ProgramFolder = folder_.path();
        context_.Registry = &registry_;
        context_.Messages = &messages_;
        setDefaults("YES");
    }
    void setDefaults(const char* displayLogin) {
        registry_.openKey(std::string(kRegistryBase) + "\\Configuration\\Defaults", true);
        registry_.writeString("Login_Name", "Admin");
        registry_.writeString("password", serverlink::ScrambleText("Secret"));
        if (displayLogin)
            registry_.writeString("DisplayLogin", displayLogin);
        else
            registry_.deleteValue("DisplayLogin");
        registry_.closeKey();
    }
    void setValue(const std::string& key, const std::string& name, const std::string& value) {
        registry_.openKey(std::string(kRegistryBase) + "\\" + key, true);
        registry_.writeString(name, value);
        registry_.closeKey();
    }
    TQdxConfigurationForm& open() {
        form_ = std::make_unique<TQdxConfigurationForm>(context_, registry_);
        form_->FormCreate();
        form_->CreateStartForms();
        form_->show();
        answers_.clear(); // the box of the keys this small store lacks
        return *form_;
    }
    bool enabled(const char* menu) const { return form_->Menu(menu)->menuAction()->isEnabled(); }
    bool locked() const {
        return enabled("&File") && enabled("&Help") && !enabled("&Database") && !enabled("&Configuration") &&
               !enabled("&Reports");
    }
    bool allEnabled() const {
        for (const char* menu : {"&File", "&Database", "&Configuration", "&Reports", "&Help"})
            if (!enabled(menu))
                return false;
        return true;
    }
    std::string log() const {
        std::ifstream in(std::filesystem::path(folder_.path()) / "AdminLogs.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Logs on through the dialog with the entries; the dialog's picture is saved as `shot`.
    void logon(const std::string& name, const std::string& password, bool expectAccepted,
               const char* shot = nullptr) {
        whenModal([&](QDialog& d) {
            auto& logonForm = static_cast<TLogon&>(d);
            EXPECT_EQ(&logonForm, form_->LogonForm);         // the reference keeps the dialog shown
            EXPECT_EQ(d.focusWidget(), logonForm.LogonName); // typing at once goes into the name
            logonForm.LogonName->setText(QString::fromStdString(name));
            logonForm.LogonPassword->setText(QString::fromStdString(password));
            if (shot)
                platform::ui::saveScreenshot(d, shot);
            logonForm.LoginButton->click();
            if (!expectAccepted && d.isVisible())
                logonForm.CancelButton->click();
        });
        form_->LogonClick();
    }

    platform::db::testing::TempDir folder_{"adminapp"};
    platform::Registry registry_{std::filesystem::path(folder_.path()) / "registry.txt"};
    UiAdminMessages messages_;
    platform::ui::ScriptedAnswers answers_;
    TAdminContext context_;
    std::unique_ptr<TQdxConfigurationForm> form_;
};

TEST_F(AdminMainForm, OpensLockedAndTheLogonUnlocksWithTheExactNameOnly) {
    TQdxConfigurationForm& form = open();
    EXPECT_EQ(form.windowTitle().toStdString(), kAdminCaption);
    EXPECT_TRUE(locked());
    EXPECT_FALSE(form.Item("&Change Password...")->isEnabled());
    EXPECT_NE(log().find("Admin Application Started at \t\t: "), std::string::npos);
    platform::ui::saveScreenshot(form, "main_window_locked");
    // The start's dialogs exist, hidden, owned by the window.
    ASSERT_NE(form.LogonForm, nullptr);
    ASSERT_NE(form.ChangePasswordForm, nullptr);
    EXPECT_EQ(form.LogonForm->parent(), &form);
    EXPECT_FALSE(form.LogonForm->isVisible());

    // The name in another letter case is refused; the dialog stays open until cancelled.
    answers_.push(ModalResult::Ok);
    logon("admin", "Secret", false, "logon");
    ASSERT_EQ(answers_.asked().size(), 1u);
    EXPECT_EQ(answers_.asked()[0].text, "Specified details for user are incorrect.\n\rThe correct details "
                                        "must be entered to login successfully.");
    // Cancelled: still locked, the item enabled again.
    EXPECT_TRUE(locked());
    EXPECT_TRUE(form.Item("&Logon...")->isEnabled());
    EXPECT_FALSE(form.LoggedOn());

    logon("  Admin ", " Secret ", true);
    EXPECT_TRUE(form.LoggedOn());
    EXPECT_TRUE(allEnabled());
    EXPECT_EQ(form.Item("&Logon...")->text().toStdString(), "&Logout");
    EXPECT_NE(log().find("User Logged In :  Date/Time("), std::string::npos);

    // Logging out locks again.
    form.LogonClick();
    EXPECT_TRUE(locked());
    EXPECT_EQ(form.Item("&Logon...")->text().toStdString(), "&Logon");
}

TEST_F(AdminMainForm, AFreshRootGetsItsLogsOnlyAndOpensLocked) {
    const platform::db::testing::TempDir fresh("freshroot");
    platform::Registry store(std::filesystem::path(fresh.path()) / "registry.txt");
    context_.ProgramFolder = fresh.path();
    TQdxConfigurationForm form(context_, store);
    form.FormCreate();
    ASSERT_EQ(answers_.asked().size(), 1u); // the missing-entries box
    EXPECT_NE(answers_.asked()[0].text.find("Configuration\\Defaults]"), std::string::npos);
    EXPECT_TRUE(form.Item("&Logon...")->isVisible());
    EXPECT_FALSE(form.Menu("&Database")->menuAction()->isEnabled());
    for (const auto& entry : std::filesystem::directory_iterator(fresh.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "AdminLogs.txt" || name == "AAOutput.Txt") << name;
        EXPECT_EQ(entry.status().permissions() &
                      (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                  std::filesystem::perms::none)
            << name;
    }
}

TEST_F(AdminMainForm, TheLogonSwitchDecidesTheLock) {
    struct Case {
        const char* displayLogin; // nullptr: absent
        bool asks;
    };
    for (const Case& c : {Case{"NO", false}, Case{"YES", true}, Case{nullptr, true}}) {
        SCOPED_TRACE(c.displayLogin ? c.displayLogin : "absent");
        setDefaults(c.displayLogin);
        TQdxConfigurationForm& form = open();
        EXPECT_EQ(form.Item("&Logon...")->isVisible(), c.asks);
        EXPECT_EQ(form.Item("&Change Password...")->isVisible(), c.asks);
        EXPECT_EQ(c.asks ? locked() : allEnabled(), true);
    }
}

TEST_F(AdminMainForm, APasswordChangeWritesThePasswordOrKeepsTheOldOne) {
    TQdxConfigurationForm& form = open();
    logon("Admin", "Secret", true);
    // The old password in any letter case; a failing store keeps the old password.
    const std::filesystem::path file = registry_.file();
    std::filesystem::rename(file, std::filesystem::path(folder_.path()) / "saved.txt");
    std::filesystem::create_directory(file); // the store cannot be replaced now
    answers_.push(ModalResult::Ok);
    whenModal([&](QDialog& d) {
        auto& change = static_cast<TChangePWord&>(d);
        change.TxtOldPassword->setText("SECRET");
        change.TxtNewPassword->setText("Fresh");
        change.TxtConfirmNewPassword->setText("fresh");
        platform::ui::saveScreenshot(d, "change_password");
        change.OkButton->click();
        EXPECT_TRUE(d.isVisible());
        change.CancelButton->click();
    });
    form.ChangePasswordClick();
    ASSERT_EQ(answers_.asked().size(), 1u);
    EXPECT_EQ(answers_.asked()[0].text,
              "Your password could not be changed: the settings could not be written.");
    EXPECT_EQ(log().find("Password Changed"), std::string::npos);
    form.LogonClick(); // log off
    logon("Admin", "Secret", true);
    EXPECT_TRUE(form.LoggedOn());

    // With the store back the change is written and the new password logs on.
    std::filesystem::remove(file);
    std::filesystem::rename(std::filesystem::path(folder_.path()) / "saved.txt", file);
    answers_.clear();
    answers_.push(ModalResult::Ok);
    whenModal([&](QDialog& d) {
        auto& change = static_cast<TChangePWord&>(d);
        change.TxtOldPassword->setText("secret");
        change.TxtNewPassword->setText("Fresh");
        change.TxtConfirmNewPassword->setText("fresh");
        change.OkButton->click();
    });
    form.ChangePasswordClick();
    ASSERT_EQ(answers_.asked().size(), 1u);
    EXPECT_EQ(answers_.asked()[0].text, "Your password has been changed successfully.");
    EXPECT_NE(log().find("Password Changed :  Date/Time("), std::string::npos);
    platform::Registry fresh(file);
    EXPECT_EQ(TRegistryData(fresh).Password, serverlink::ScrambleText("Fresh"));
    form.LogonClick();
    logon("Admin", "Fresh", true);
    EXPECT_TRUE(form.LoggedOn());
}

TEST_F(AdminMainForm, OnlyTheMissingSelectionIsRestoredAtStart) {
    static platform::db::testing::OdbcSandbox sandbox;
    testing::RunningClock clock;
    // Config.db names both databases; the settings name the logging one only.
    const std::string location = folder_.path() + "/";
    for (const char* file : {"cfg.db", "other.db"})
        platform::db::createDatabaseFile(location + file);
    std::ofstream(std::filesystem::path(location) / kConfigDbFileName, std::ios::binary)
        << "[ACTIVE DATABASE]\r\ncfg.db,Main," << location << ",," << serverlink::ScrambleText("")
        << "\r\n[END]\r\n\r\n[LOG DATABASE]\r\nother.db,Other," << location << ",Admin,\r\n[END]\r\n";
    for (const char* key : {"Configuration Database", "Logging Database"})
        setValue(key, "Driver", kAccessDriver);
    setValue("Logging Database", "Database", "logs.db");
    setValue("Logging Database", "Login", "keeper");
    open();
    platform::Registry fresh(registry_.file());
    const TRegistryData data(fresh);
    EXPECT_EQ(data.ConfigDatabase, location + "cfg.db");
    EXPECT_EQ(data.ConfigLogin, "Admin"); // the entry has none: the file driver's default
    EXPECT_EQ(data.ConfigStatus, "Open");
    EXPECT_EQ(data.LogDatabase, "logs.db");
    EXPECT_EQ(data.LogLogin, "keeper");
}

TEST_F(AdminMainForm, AnUnknownHostTypeShowsNoReportAndLeavesTheMenusEnabled) {
    setDefaults("NO");
    setValue("Configuration\\Version", "Version", "Unknown");
    TQdxConfigurationForm& form = open();
    form.HostReportClick();
    EXPECT_TRUE(allEnabled());
    EXPECT_EQ(HostReportModule("Cisco"), "TCiscoHostDataMod");
    EXPECT_EQ(HostReportModule("cisco"), "");
}

TEST_F(AdminMainForm, TheServerSettingsViewKeepsDigitsWritesThePortAndIsLeftByTheClose) {
    setDefaults("NO");
    registry_.openKey(std::string(kRegistryBase) + "\\Defaults", true);
    registry_.writeDword("Server Port No.", 1859);
    registry_.closeKey();
    TQdxConfigurationForm& form = open();
    form.Item("&Server Settings...")->setVisible(true);
    form.Item("&Server Settings...")->trigger();
    answers_.clear(); // the view's own snapshot lists the missing keys too
    auto* view = dynamic_cast<TRouterSettingsForm*>(form.CurrentView());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(enabled("&File"));
    EXPECT_EQ(view->ServerPortNoEdit->text().toStdString(), "1859");
    platform::ui::saveScreenshot(form, "server_settings");

    // A letter typed or pasted between the digits goes at once.
    view->ServerPortNoEdit->setCursorPosition(2);
    view->ServerPortNoEdit->insert("x");
    EXPECT_EQ(view->ServerPortNoEdit->text().toStdString(), "1859");
    QApplication::clipboard()->setText("7a");
    view->ServerPortNoEdit->setCursorPosition(2);
    view->ServerPortNoEdit->paste();
    EXPECT_EQ(view->ServerPortNoEdit->text().toStdString(), "18759");
    view->ServerPortNoEdit->QLineEdit::setText("");
    answers_.push(ModalResult::Ok);
    view->OkButton->click();
    ASSERT_EQ(answers_.asked().size(), 1u);
    EXPECT_EQ(answers_.asked()[0].text, "Server number cannot be blank.\n\rPlease enter a valid number");

    view->ServerPortNoEdit->QLineEdit::setText("2001");
    view->OkButton->click();
    EXPECT_EQ(form.CurrentView(), nullptr);
    EXPECT_TRUE(allEnabled());
    platform::Registry fresh(registry_.file());
    EXPECT_EQ(TRegistryData(fresh).ServerPortNo, 2001);

    // Closing the window while the view is open leaves the view only; the next close ends it.
    form.Item("&Server Settings...")->trigger();
    answers_.clear();
    ASSERT_NE(form.CurrentView(), nullptr);
    form.close();
    EXPECT_EQ(form.CurrentView(), nullptr);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(allEnabled());
    form.close();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AdminMainForm, TheAboutBoxAndTheServerSelection) {
    setDefaults("NO");
    registry_.openKey(std::string(kRegistryBase) + "\\Configuration\\Version", true);
    for (const auto& [name, value] : {std::pair{"Major", 3}, {"Minor", 2}, {"Build", 17}})
        registry_.writeDword(name, value);
    registry_.closeKey();
    TQdxConfigurationForm& form = open();
    whenModal([](QDialog& d) {
        auto& about = static_cast<TAppAboutForm&>(d);
        EXPECT_EQ(d.windowTitle().toStdString(), "About Vel Plexa Administration");
        EXPECT_EQ(about.ApplicationLabel->text().toStdString(), "Vel Plexa Administration");
        EXPECT_EQ(about.VersionLabel->text().toStdString(), "Version: 3.2.17");
        EXPECT_EQ(d.property("helpContext").toInt(), 3);
        platform::ui::saveScreenshot(d, "about");
        about.OkButton->click();
    });
    form.AboutClick();
    EXPECT_TRUE(allEnabled());

    setValue("Configuration\\Defaults", "SQL Servers", "alpha; beta;;");
    TServerSelectionForm selection(registry_);
    ASSERT_EQ(selection.ServerList->count(), 2);
    EXPECT_EQ(selection.ServerList->item(1)->text().toStdString(), "beta");
    platform::ui::saveScreenshot(selection, "server_selection");
    selection.OkClick();
    EXPECT_EQ(selection.SelectedServer, "");
    selection.ServerList->setCurrentRow(1);
    selection.OkClick();
    EXPECT_EQ(selection.SelectedServer, "beta");
}

TEST_F(AdminMainForm, TheHelpOpensThePageOfItsContextAndThePrinterSetUpSaysWhenThereIsNone) {
    setDefaults("NO");
    const std::filesystem::path folder = folder_.path(), opened = folder / "opened.txt",
                                viewer = folder / "viewer.sh", pages = folder / "HELP" / "CONFIG2";
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
    setenv("CALLPLEXA_HELP_VIEWER", viewer.c_str(), 1);
    // The page the viewer was last given, by its file name.
    // The viewer is a process of its own: its file can exist before its line is written.
    auto shown = [&] {
        std::string text;
        for (int i = 0; i < 500 && (text.empty() || text.back() != '\n'); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(opened);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::filesystem::remove(opened);
        return std::filesystem::path(text.substr(0, text.find('\n'))).filename().string();
    };
    TQdxConfigurationForm& form = open();

    // Without the pages each help item says so.
    answers_.push(ModalResult::Ok);
    answers_.push(ModalResult::Ok);
    form.Item("&Contents")->trigger();
    form.Item("&Keyword Search")->trigger();
    ASSERT_EQ(answers_.asked().size(), 2u);
    EXPECT_EQ(answers_.asked()[1].text, "Help is not currently available.");

    std::filesystem::create_directories(pages);
    for (const char* page : {"index.html", "1.html", "5.html", "6.html", "8.html", "9.html", "67.html"})
        std::ofstream(pages / page) << "<html></html>";
    form.Item("&Contents")->trigger();
    EXPECT_EQ(shown(), "index.html");
    // A report's context lasts while it runs; the window's own comes back with the menus.
    // Without a database the preview opens empty.
    whenModal([&form](QDialog& preview) {
        EXPECT_EQ(form.property("helpContext").toInt(), 69);
        EXPECT_EQ(preview.windowTitle().toStdString(), "Configuration Warnings Report - Print Preview");
        preview.reject();
    });
    form.Item("Vel Plexa Warnings Report")->trigger();
    EXPECT_EQ(form.property("helpContext").toInt(), 1);
    form.findChild<QAction*>("HelpContextAction")->trigger();
    EXPECT_EQ(shown(), "1.html");
    // F1 in an open menu: the highlighted item's context, else the menu's.
    struct Case {
        const char* menu;
        const char* item; // nullptr: none highlighted
        const char* page;
    };
    for (const Case& c : {Case{"&Database", "&Log DB...", "9.html"}, Case{"&File", "E&xit", "5.html"},
                          Case{"&Reports", nullptr, "67.html"}}) {
        SCOPED_TRACE(c.menu);
        QMenu* menu = form.Menu(c.menu);
        menu->popup(form.mapToGlobal(QPoint(0, 0)));
        menu->setActiveAction(c.item ? form.Item(c.item) : nullptr);
        QTest::keyClick(menu, Qt::Key_F1);
        menu->close();
        EXPECT_EQ(shown(), c.page);
    }
    // The dialogs' Help buttons open their own contexts.
    whenModal([](QDialog& d) {
        d.findChild<QPushButton*>("HelpButton")->click();
        d.reject();
    });
    form.LogonClick();
    EXPECT_EQ(shown(), "5.html");
    TChangePWord change(*context_.RegistryData, registry_, &form);
    change.findChild<QPushButton*>("HelpButton")->click();
    EXPECT_EQ(shown(), "6.html");
    unsetenv("CALLPLEXA_HELP_VIEWER");

    // The printer set-up: a system without a printer is said; a chosen one is not.
    answers_.clear();
    answers_.pushPrinterSetup(platform::ui::PrinterSetup::NoPrinter);
    answers_.pushPrinterSetup(platform::ui::PrinterSetup::Chosen);
    answers_.push(ModalResult::Ok);
    form.Item("&Printer...")->trigger();
    form.Item("&Printer...")->trigger();
    EXPECT_EQ(answers_.printerSetupsAsked().size(), 2u);
    ASSERT_EQ(answers_.asked().size(), 1u);
    EXPECT_EQ(answers_.asked()[0].text, "There is no printer installed on this machine.");
    EXPECT_EQ(answers_.unexpected(), 0);
}

// How a test makes a file of the program's hostile, as an outside tester did.
enum class Made { Kept, Fifo, ReadOnly, Unreadable, Missing };

void makeFile(const std::filesystem::path& file, Made made) {
    namespace fs = std::filesystem;
    switch (made) {
    case Made::Kept:
        return;
    case Made::Fifo:
        fs::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << file;
        return;
    case Made::ReadOnly:
    case Made::Unreadable:
        if (!fs::exists(file))
            std::ofstream(file) << "";
        fs::permissions(file, made == Made::ReadOnly ? fs::perms::owner_read : fs::perms::none);
        return;
    case Made::Missing:
        fs::remove(file);
        return;
    }
}

// Which account a case binds: a FIFO, a missing file or a link of another account's binds root
// too, a file's mode only an account without root's rights.
enum class Binds { Anyone, NotRoot, RootOnly };

Binds bindsOf(std::initializer_list<Made> files, bool throughLink) {
    if (throughLink)
        return Binds::RootOnly;
    for (Made made : files)
        if (made == Made::ReadOnly || made == Made::Unreadable)
            return Binds::NotRoot;
    return Binds::Anyone;
}

// Set in the run of this test program as nobody that root's run starts for the cases that do not
// bind root.
constexpr const char* kOtherAccountRun = "ADMIN_TEST_OTHER_ACCOUNT_RUN";
bool otherAccountRun() {
    return std::getenv(kOtherAccountRun) != nullptr;
}

// Whether this run takes a case: root's those that bind root, the run as nobody that root starts
// the rest; another account's run every case that binds it.
bool runsHere(Binds binds) {
    if (otherAccountRun())
        return binds == Binds::NotRoot;
    const bool root = ::geteuid() == 0;
    return binds == Binds::Anyone || (binds == Binds::RootOnly) == root;
}

// The account root's run makes the cases that do not bind root bind: nobody, where it can run
// `program`; none in another account's run, or where nobody cannot (a build in root's home).
const struct passwd* otherAccountFor(const std::string& program) {
    if (::geteuid() != 0 || platform::testing::otherAccount() == nullptr)
        return nullptr;
    if (const struct passwd* nobody = platform::testing::otherAccountThatRuns(program))
        return nobody;
    std::cerr << "The cases that bind only an account without root's rights did not run: nobody cannot run "
              << program << ".\n";
    return nullptr;
}

// Root's run: this test again, in a run of this program as nobody.
void rerunAsNobody() {
    const std::string program = platform::executablePath().string();
    const struct passwd* nobody = otherAccountFor(program);
    if (nobody == nullptr)
        return;
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    // Its own data root, which its contexts name until the test sets their folders.
    const platform::db::testing::TempDir root("nobodysroot");
    ASSERT_EQ(::chown(root.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    std::vector<std::string> run = platform::testing::asOtherAccount();
    run.insert(run.end(), {"/usr/bin/env", std::string(kOtherAccountRun) + "=1",
                           "CALLPLEXA_ROOT=" + root.path(), "HOME=" + root.path(), program,
                           std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()});
    const platform::db::testing::CommandResult result = platform::db::testing::runCommand(run, 240'000);
    EXPECT_EQ(result.exitCode, 0) << "the run as nobody:\n" << result.output;
}

// A start on hostile files, as an ordinary user meets them: a log that cannot be written is said
// once, with its file and why, and the program goes on without it; the rest of the start is made
// whatever the files hold, so the logon works, or refuses where the store could not be read.
TEST(AdminHostileStart, ALogItCannotWriteIsSaidOnceAndTheStartIsMadeWhatever) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        Made opLog, exceptionLog, registry;
        bool throughLink = false; // the program's folder named through a link of another account's
    };
    const Case cases[] = {
        {"the operation log a FIFO", Made::Fifo, Made::Kept, Made::Kept},
        {"the exception log a FIFO", Made::Kept, Made::Fifo, Made::Kept},
        {"both logs FIFOs", Made::Fifo, Made::Fifo, Made::Kept},
        {"the operation log read-only", Made::ReadOnly, Made::Kept, Made::Kept},
        {"the exception log read-only", Made::Kept, Made::ReadOnly, Made::Kept},
        {"both logs read-only", Made::ReadOnly, Made::ReadOnly, Made::Kept},
        {"the folder named through another account's link", Made::Kept, Made::Kept, Made::Kept, true},
        {"the registry a FIFO", Made::Kept, Made::Kept, Made::Fifo},
        {"the registry unreadable", Made::Kept, Made::Kept, Made::Unreadable},
        {"the registry missing", Made::Kept, Made::Kept, Made::Missing},
    };
    // Why a log cannot be written, 0 when it can.
    const auto fault = [](Made made, bool throughLink) {
        return throughLink ? ELOOP : made == Made::Fifo ? ENXIO : made == Made::ReadOnly ? EACCES : 0;
    };
    std::vector<platform::ui::MessageRequest> shown; // a box of each log, for the pictures
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!runsHere(bindsOf({c.opLog, c.exceptionLog, c.registry}, c.throughLink)))
            continue;
        const platform::db::testing::TempDir base("hostile");
        const fs::path folder = fs::path(base.path()) / "root";
        fs::create_directory(folder);
        platform::Registry registry(folder / "registry.txt");
        {
            platform::Registry::Update update(registry);
            for (const char* key : {"Configuration\\Version", "Defaults", "Server\\Host PBX Configuration",
                                    "Server\\Defaults", "Configuration Database", "Logging Database",
                                    "Configuration\\Supported Databases", "Configuration\\Defaults"})
                registry.openKey(std::string(kRegistryBase) + "\\" + key, true);
            registry.writeString("Login_Name", "Admin");
            registry.writeString("password", serverlink::ScrambleText("Secret"));
            registry.closeKey();
        }
        makeFile(folder / kOpLogFileName, c.opLog);
        makeFile(folder / kExceptionLogFileName, c.exceptionLog);
        makeFile(registry.file(), c.registry);
        fs::path programFolder = folder;
        if (c.throughLink) {
            const struct passwd* other = ::getpwnam("nobody");
            if (other == nullptr)
                continue; // no other account to own the link
            const fs::path theirs = fs::path(base.path()) / "theirs";
            fs::create_directory(theirs);
            programFolder = theirs / "link";
            fs::create_directory_symlink(folder, programFolder);
            ASSERT_EQ(::lchown(theirs.c_str(), other->pw_uid, other->pw_gid), 0);
            ASSERT_EQ(::lchown(programFolder.c_str(), other->pw_uid, other->pw_gid), 0);
        }
        UiAdminMessages messages;
        platform::ui::ScriptedAnswers answers;
        TAdminContext context;
        context.ProgramFolder = programFolder;
        context.Registry = &registry;
        context.Messages = &messages;
        TQdxConfigurationForm form(context, registry);
        form.FormCreate();
        form.CreateStartForms();
        form.show();
        ASSERT_NE(context.RegistryData, nullptr);
        ASSERT_NE(context.OpLog, nullptr);
        EXPECT_NE(form.LogonForm, nullptr);
        EXPECT_NE(form.ChangePasswordForm, nullptr);
        EXPECT_FALSE(form.Menu("&Configuration")->menuAction()->isEnabled()); // the logon fails closed
        whenModal([&](QDialog& d) {
            auto& logon = static_cast<TLogon&>(d);
            logon.LogonName->setText("Admin");
            logon.LogonPassword->setText("Secret");
            logon.LoginButton->click();
            if (d.isVisible())
                logon.CancelButton->click();
        });
        form.LogonClick();
        EXPECT_EQ(form.LoggedOn(), c.registry == Made::Kept);
        LogException("TQdxConfigurationForm.Test", "one");
        LogException("TQdxConfigurationForm.Test", "two");

        // The operation log's box, then the exception log's when the operation log's failure is
        // the first line it cannot write; the store's, and the logon's refusal; else the exception
        // log's at the first line after the logon.
        const auto lost = [&](const char* log, const char* name, int error) {
            return std::string("The ") + log + " " + (programFolder / name).string() +
                   " cannot be written: " + platform::openFaultText(error) +
                   ". The program goes on without it.";
        };
        const int opFault = fault(c.opLog, c.throughLink),
                  exceptionFault = fault(c.exceptionLog, c.throughLink);
        std::vector<std::string> said;
        if (opFault != 0)
            said.push_back(lost("operation log", kOpLogFileName, opFault));
        if (exceptionFault != 0 && opFault != 0)
            said.push_back(lost("exception log", kExceptionLogFileName, exceptionFault));
        if (c.registry != Made::Kept)
            said.insert(said.end(), {c.registry == Made::Missing ? "required by this application are missing"
                                                                 : "Unable to connect to local registry.",
                                     "Specified details for user are incorrect."});
        if (exceptionFault != 0 && opFault == 0)
            said.push_back(lost("exception log", kExceptionLogFileName, exceptionFault));
        std::vector<std::string> asked;
        for (const platform::ui::MessageRequest& request : answers.asked())
            asked.push_back(request.text);
        EXPECT_EQ(asked.size(), said.size()) << ::testing::PrintToString(asked);
        for (size_t i = 0; i < std::min(said.size(), asked.size()); ++i)
            EXPECT_NE(asked[i].find(said[i]), std::string::npos) << asked[i];
        if (c.opLog == Made::Fifo && c.exceptionLog == Made::Fifo)
            shown = answers.asked();
        if (context.OpLog->IsOpen()) { // a log that works has its lines
            std::ifstream in(folder / kOpLogFileName);
            const std::string text(std::istreambuf_iterator<char>(in), {});
            EXPECT_NE(text.find("Admin Application Started at"), std::string::npos);
            EXPECT_EQ(text.find("User Logged In") != std::string::npos, c.registry == Made::Kept);
        }
    }
    if (otherAccountRun())
        return;
    if (::geteuid() == 0)
        rerunAsNobody();
    ASSERT_EQ(shown.size(), 2u);
    platform::ui::saveMessageScreenshot(shown[0], "operation_log_lost");
    platform::ui::saveMessageScreenshot(shown[1], "exception_log_lost");
}

// The program on a root the installation script made, seen from outside as an administrator
// sees it: its own log and the single running program.
TEST(AdminProgram, StartsOnAFreshRootAndASecondStartEndsAtOnceLeavingTheFirst) {
    platform::db::testing::TempDir root("qdxroot");
    ASSERT_EQ(std::system(("bash " ADMIN_KEYS_SCRIPT " " + root.path() + " >/dev/null").c_str()), 0);
    const std::string env = "CALLPLEXA_ROOT=" + root.path() + " QT_QPA_PLATFORM=offscreen ";
    const std::filesystem::path log = std::filesystem::path(root.path()) / "AdminLogs.txt",
                                pid = std::filesystem::path(root.path()) / "pid.txt";
    const auto starts = [&log] {
        std::ifstream in(log);
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.rfind("Admin Application Started at", 0) == 0 ? 1 : 0;
        return n;
    };
    std::thread first([&] {
        std::system(
            ("sh -c 'echo $$ >" + pid.string() + "; exec env " + env + "timeout 30 " QDXCONFIG_PROGRAM "'")
                .c_str());
    });
    // The log's first line is written once the program holds its data root.
    for (int i = 0; i < 400 && starts() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(starts(), 1);
    // A second start asks the first to come forward and ends with 0 before it opens anything.
    EXPECT_EQ(std::system(("env " + env + "timeout 30 " QDXCONFIG_PROGRAM).c_str()), 0);
    EXPECT_EQ(starts(), 1);
    std::string firstPid;
    std::getline(std::ifstream(pid) >> std::ws, firstPid);
    EXPECT_EQ(std::system(("kill -0 " + firstPid).c_str()), 0); // the first runs on
    std::system(("kill " + firstPid).c_str());
    first.join();
    // A fresh root gets the log owner-only and no key of the program's own.
    EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::group_all,
              std::filesystem::perms::none);
}

// The program on hostile files, run as an ordinary user runs it: it comes to its start (where a
// box of what it cannot read or write holds it, alive; what follows the boxes is the test above)
// or ends by itself with 1, standard error naming the folder and why. Never a crash, never a
// silent 0.
TEST(AdminProgram, OnHostileFilesItStartsOrEndsWithOneNamingWhatIsWrong) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        Made logs, registry;
        bool rootReadOnly = false, throughLink = false;
    };
    const Case cases[] = {
        {"both logs FIFOs", Made::Fifo, Made::Kept},
        {"both logs read-only", Made::ReadOnly, Made::Kept},
        {"the registry a FIFO", Made::Kept, Made::Fifo},
        {"the registry unreadable", Made::Kept, Made::Unreadable},
        {"the registry missing", Made::Kept, Made::Missing},
        {"the data root read-only", Made::Kept, Made::Kept, true},
        {"the data root named through another account's link", Made::Kept, Made::Kept, false, true},
    };
    const auto readText = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Root's run makes a case that does not bind root bind nobody, and plants nobody's link.
    const struct passwd* nobody = otherAccountFor(QDXCONFIG_PROGRAM);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Binds binds = c.rootReadOnly ? Binds::NotRoot : bindsOf({c.logs, c.registry}, c.throughLink);
        if (::geteuid() == 0 ? binds != Binds::Anyone && nobody == nullptr : binds == Binds::RootOnly)
            continue;
        const platform::db::testing::TempDir base("qdxhostile");
        fs::permissions(base.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        const fs::path folder = fs::path(base.path()) / "root";
        ASSERT_EQ(std::system(("bash " ADMIN_KEYS_SCRIPT " " + folder.string() + " >/dev/null").c_str()), 0);
        for (const char* log : {kOpLogFileName, kExceptionLogFileName})
            makeFile(folder / log, c.logs);
        makeFile(folder / "registry.txt", c.registry);
        const bool asNobody = binds == Binds::NotRoot && ::geteuid() == 0;
        if (asNobody) {
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                ASSERT_EQ(::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            ASSERT_EQ(::lchown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        if (c.rootReadOnly)
            fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
        fs::path dataRoot = folder;
        if (c.throughLink) {
            const fs::path theirs = fs::path(base.path()) / "theirs";
            fs::create_directory(theirs);
            fs::create_directory_symlink(base.path(), theirs / "link");
            ASSERT_EQ(::lchown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            ASSERT_EQ(::lchown((theirs / "link").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            dataRoot = theirs / "link" / "root";
        }

        const fs::path errors = fs::path(base.path()) / "errors.txt";
        std::vector<std::string> args = {"-c", "exec \"$@\" 2>'" + errors.string() + "'", "sh"};
        if (asNobody) {
            const std::vector<std::string> as = platform::testing::asOtherAccount();
            args.insert(args.end(), as.begin(), as.end());
        }
        args.insert(args.end(), {"/usr/bin/env", "-u", "XDG_RUNTIME_DIR",
                                 "CALLPLEXA_ROOT=" + dataRoot.string(), QDXCONFIG_PROGRAM});
        // What shows that it came to its start, or what it ends with.
        const bool ends = c.rootReadOnly || c.throughLink;
        const fs::path shows = ends || c.logs != Made::Kept ? errors : folder / kOpLogFileName;
        const std::string said =
            c.rootReadOnly
                ? "qdxconfig does not start: its data root " + dataRoot.string() +
                      " cannot be written: Permission denied. Give this account write access to it, "
                      "or set CALLPLEXA_ROOT to a folder it can write.\n"
            : c.throughLink
                ? "qdxconfig does not start: its data root " + dataRoot.string() +
                      " cannot be written: its path runs through a link that is not followed there"
            : c.logs != Made::Kept
                ? "log lines are being lost: cannot write " + (folder / kOpLogFileName).string() + ": "
                : "Admin Application Started at";
        platform::Process program;
        ASSERT_TRUE(program.start("/bin/sh", args, {{"QT_QPA_PLATFORM", "offscreen"}})) << program.error();
        if (ends) {
            const std::optional<platform::ExitStatus> status = program.wait(60'000);
            ASSERT_TRUE(status.has_value()) << "still running";
            EXPECT_TRUE(status->exited && status->exitCode == 1) << status->exitCode << " " << status->signal;
        } else {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (program.running() && readText(shows).find(said) == std::string::npos &&
                   std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_TRUE(program.running()) << "it ended: " << readText(errors);
            program.kill(SIGTERM);
            ASSERT_TRUE(program.wait(30'000).has_value());
        }
        EXPECT_NE(readText(shows).find(said), std::string::npos) << readText(errors);
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add); // for the clean-up
    }
}

} // namespace
} // namespace admin
