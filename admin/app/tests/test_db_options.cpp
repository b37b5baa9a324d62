// The database options view and its dialogs on the demo data root that tools/admin-keys and
// admin-demo make: real forms offscreen, a screenshot of each.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "admin/app/db_options_forms.h"
#include "admin/app/main_form.h"
#include "admin/base/admin_context.h"
#include "admin/base/registry_data.h"
#include "admin/frame/ui_messages.h"
#include "admin/sql/db_settings.h"
#include "admin/sql/sql_layer.h"
#include "admin/tables/contact_records.h"
#include "db_test_support.h"
#include "platform/db.h"
#include "platform/registry.h"
#include "platform/testing/scoped_env.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_views.h"
#include "running_clock.h"

namespace admin {
namespace {

using platform::ui::ModalResult;
using ::testing::HasSubstr;

void whenDialog(std::function<void(QDialog&)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

using platform::testing::ScopedEnv;

class AdminDbOptions : public ::testing::Test {
protected:
    AdminDbOptions() {
        // One root for the process, made afresh for each test: the driver manager keeps what it
        // read of its ini files for a while, by path.
        const std::string root = folder_.path();
        for (const auto& entry : std::filesystem::directory_iterator(root))
            std::filesystem::remove_all(entry.path());
        EXPECT_EQ(std::system(("'" + std::string(ADMIN_KEYS_SCRIPT) + "' '" + root + "' >/dev/null").c_str()),
                  0);
        EXPECT_EQ(
            std::system(("'" + std::string(ADMIN_DEMO_PROGRAM) + "' '" + root + "' >/dev/null").c_str()), 0);
        registry_ = std::make_unique<platform::Registry>(std::filesystem::path(root) / "registry.txt");
        context_.ProgramFolder = root;
        context_.Registry = registry_.get();
        context_.Messages = &messages_;
    }
    TConfigDBOptionsForm& open(ViewKind kind) {
        form_ = std::make_unique<TQdxConfigurationForm>(context_, *registry_);
        form_->FormCreate();
        form_->show();
        answers_.clear();
        form_->OpenView(kind);
        auto* view = dynamic_cast<TConfigDBOptionsForm*>(form_->CurrentView());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    std::string configDb() const {
        std::ifstream in(std::filesystem::path(folder_.path()) / "Config.db", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& r : answers_.asked())
            out.push_back(r.text);
        return out;
    }
    static int rowNamed(TConfigDBOptionsForm& view, const std::string& name) {
        for (int i = 0; i < view.DBListView->rowCount(); ++i)
            if (view.DBListView->cell(i, 0) == name)
                return i;
        return -1;
    }

    static inline platform::db::testing::TempDir folder_{"admindemo"};
    static inline ScopedEnv ini_{"ODBCINI", folder_.path() + "/odbc.ini"};
    static inline ScopedEnv sys_{"ODBCSYSINI", folder_.path()};
    std::unique_ptr<platform::Registry> registry_;
    UiAdminMessages messages_;
    platform::ui::ScriptedAnswers answers_;
    TAdminContext context_;
    std::unique_ptr<TQdxConfigurationForm> form_;
};

TEST_F(AdminDbOptions, TheViewsOnTheDemoRootListItsDatabases) {
    testing::RunningClock clock;
    TConfigDBOptionsForm& config = open(ViewKind::ConfigDBOptions);
    EXPECT_EQ(form_->windowTitle().toStdString(), "CT Configuration Database Options");
    ASSERT_EQ(config.DBListView->rowCount(), 2);
    const int demo = rowNamed(config, "DemoCfg");
    ASSERT_GE(demo, 0);
    EXPECT_EQ(config.DBListView->cell(demo, 1), "Demo site");
    EXPECT_EQ(config.DBListView->cell(demo, 3), "Open");
    EXPECT_EQ(config.DBListView->cell(rowNamed(config, "SpareCfg"), 3), "Closed");
    // No column holds a credential.
    EXPECT_EQ(config.DBListView->columnCount(), 4);
    platform::ui::saveScreenshot(*form_, "db_options_config");
    // The demo site is in the open database, with the contact properties its editors store into;
    // the logging database's counters are past every reference of its rows and the reserved ones,
    // and it is made: the log page offers no New.
    {
        platform::db::Connection c = platform::db::Connection::openDsn(kConfigDsn);
        auto count = [&c](const std::string& table) {
            platform::db::Statement s(c, "SELECT COUNT(*) FROM " + table);
            s.execute();
            return s.next() ? s.row().at(0).asInteger() : -1;
        };
        EXPECT_EQ(count("Queue_Details"), 3);
        EXPECT_GT(count("Contact_Properties"), 0);
        platform::db::Connection log = platform::db::Connection::openDsn(kLogDsn);
        for (int kind = 0; kind < 42; ++kind) {
            const UniqueColumns columns = UniqueNumberColumns(kind);
            if (columns.counter.empty() || columns.counter == columns.prefix)
                continue;
            platform::db::Statement s(log, "SELECT " + std::string(columns.counter) + ", " +
                                               std::string(columns.prefix) + " FROM Unique_Numbers");
            s.execute();
            ASSERT_TRUE(s.next());
            const int64_t counter = s.row().at(0).asInteger();
            const std::string prefix = s.row().at(1).asText();
            s.closeCursor();
            EXPECT_GE(counter, std::max(ReservedUniqueCount(kind), HighestHeldNumber(c, kind, prefix)))
                << columns.counter;
        }
        EXPECT_EQ(HighestHeldNumber(c, 0, "AGT"), 4);
        // The agents' contacts are listed by their internal numbers, and the site has the
        // defaults the gateway editor's OK asks for: a default queue of the site and a
        // break-hours overflow.
        platform::db::Statement numbers(c, "SELECT n.Device_Type FROM Contact_Numbers n, Contact_Header h "
                                           "WHERE n.Contact_Unique_Ref = h.Contact_Unique_Ref AND "
                                           "h.User_Unique_Ref IS NOT NULL");
        numbers.execute();
        std::vector<std::string> types;
        while (numbers.next())
            types.push_back(numbers.row().at(0).asText());
        EXPECT_EQ(types, (std::vector<std::string>{"INTNL", "INTNL"}));
        // Every number has a kind the editors know, or no page shows it.
        platform::db::Statement kinds(c, "SELECT Number_Unique_Ref, Device_Type FROM Contact_Numbers");
        kinds.execute();
        while (kinds.next())
            EXPECT_NE(std::find(std::begin(kNumberKinds), std::end(kNumberKinds), kinds.row().at(1).asText()),
                      std::end(kNumberKinds))
                << kinds.row().at(0).asText() << " " << kinds.row().at(1).asText();
        // Every contact has its last name, or the editors list it as a blank row.
        platform::db::Statement unnamed(
            c, "SELECT h.Contact_Unique_Ref FROM Contact_Header h WHERE NOT EXISTS (SELECT 1 FROM "
               "Contact_Items i, Contact_Properties p WHERE i.Contact_Unique_Ref = h.Contact_Unique_Ref AND "
               "p.Contact_Property_Ref = i.Contact_Property_Ref AND p.Property_Name = 'LAST_NAME' AND "
               "i.Property_Data <> '')");
        unnamed.execute();
        while (unnamed.next())
            ADD_FAILURE() << unnamed.row().at(0).asText() << " has no last name";
        platform::db::Statement defaults(
            c,
            "SELECT d.Default_BHDevice_Type, d.Default_BHDevice_Number, q.Queue_Type FROM Default_Details d, "
            "Queue_Details q WHERE d.Default_Redirection_Type = 'RQUE' AND q.Queue_Unique_Ref = "
            "d.Default_Redirection_Dest");
        defaults.execute();
        ASSERT_TRUE(defaults.next());
        EXPECT_EQ(defaults.row().at(0).asText(), "RDEV");
        EXPECT_FALSE(defaults.row().at(1).asText().empty());
        EXPECT_EQ(defaults.row().at(2).asText(), "ACDQ");
        EXPECT_FALSE(TRegistryData(*registry_).CreateNewLogFile);
    }
    // Opening the spare database closes the other; closing it leaves none open, and says so in
    // the key the editors read.
    config.DBListView->setSelectedRow(rowNamed(config, "SpareCfg"));
    ASSERT_TRUE(config.OpenButton->isEnabled());
    config.OpenButton->click();
    EXPECT_EQ(config.DBListView->cell(rowNamed(config, "SpareCfg"), 3), "Open");
    EXPECT_EQ(config.DBListView->cell(rowNamed(config, "DemoCfg"), 3), "Closed");
    EXPECT_THAT(configDb(), HasSubstr("[ACTIVE DATABASE]\r\nSpareCfg.mdb,"));
    ASSERT_TRUE(config.CloseButton->isEnabled());
    config.CloseButton->click();
    EXPECT_THAT(configDb(), HasSubstr("[ACTIVE DATABASE]\r\n[END]"));
    EXPECT_EQ(TRegistryData(*registry_).ConfigStatus, "Closed");
    config.OKButtonClick();

    TConfigDBOptionsForm& log = open(ViewKind::LogDBOptions);
    ASSERT_EQ(log.DBListView->rowCount(), 1);
    EXPECT_EQ(log.DBListView->cell(0, 0), "VelLogDB");
    EXPECT_FALSE(log.DBPageControl->isTabVisible(0));
    platform::ui::saveScreenshot(*form_, "db_options_log");
    EXPECT_EQ(answers_.unexpected(), 0);
}

TEST_F(AdminDbOptions, TheDialogsCreateCopyEditAndPurgeThroughTheirForms) {
    testing::RunningClock clock;
    TConfigDBOptionsForm& view = open(ViewKind::ConfigDBOptions);
    const std::string data = folder_.path() + "/data/";

    // Creation: a name with a semicolon is refused, then a good one is made.
    answers_.push(ModalResult::Ok);
    whenDialog([&](QDialog& d) {
        auto& f = static_cast<TNewDBForm&>(d);
        EXPECT_EQ(d.windowTitle().toStdString(), "Create Configuration Database");
        EXPECT_FALSE(f.AuthenticationGroupBox->isVisible());
        f.DBNameEdit->setText("New;Cfg");
        f.DBDescriptionEdit->setText("Branch office");
        f.DBPathEdit->setText(QString::fromStdString(data));
        platform::ui::saveScreenshot(d, "db_new");
        f.OKButton->click();
        EXPECT_TRUE(d.isVisible());
        f.DBNameEdit->setText("NewCfg");
        f.OKButton->click();
        if (d.isVisible())
            f.CancelButton->click();
    });
    view.NewButton->click();
    ASSERT_GE(shown().size(), 1u);
    EXPECT_THAT(shown()[0], HasSubstr("is not allowed"));
    EXPECT_FALSE(std::filesystem::exists(data + "New;Cfg.db"));
    const int made = rowNamed(view, "NewCfg");
    ASSERT_GE(made, 0);
    EXPECT_THAT(configDb(), HasSubstr("NewCfg.mdb,Branch office,"));

    // Copy: the same description in other letters is refused.
    view.DBListView->setSelectedRow(made);
    ASSERT_TRUE(view.CopyButton->isEnabled());
    answers_.push(ModalResult::Ok);
    answers_.push(ModalResult::Ok);
    whenDialog([&](QDialog& d) {
        auto& f = static_cast<TCopyDBForm&>(d);
        f.DBNameEdit->setText("CopyCfg");
        f.DBDescriptionEdit->setText("BRANCH OFFICE");
        f.DBPathEdit->setText(QString::fromStdString(data));
        platform::ui::saveScreenshot(d, "db_copy");
        f.OKButton->click();
        EXPECT_TRUE(d.isVisible());
        f.DBDescriptionEdit->setText("Branch copy");
        f.OKButton->click();
        if (d.isVisible())
            f.CancelButton->click();
    });
    view.CopyButton->click();
    EXPECT_THAT(shown(), ::testing::Contains(
                             "You must specify a different description than the database you are copying."));
    EXPECT_THAT(shown(), ::testing::Contains("Database copied Successfully."));
    EXPECT_TRUE(std::filesystem::exists(data + "CopyCfg.db"));

    // Move: into a new folder, after the question.
    view.DBListView->setSelectedRow(rowNamed(view, "CopyCfg"));
    answers_.push(ModalResult::Yes); // "Directory does not exist. Create it?"
    whenDialog([&](QDialog& d) {
        auto& f = static_cast<TMoveDBForm&>(d);
        EXPECT_EQ(f.DBNameEdit->text().toStdString(), "CopyCfg");
        f.DBPathEdit->setText(QString::fromStdString(data + "moved"));
        platform::ui::saveScreenshot(d, "db_move");
        f.OKButton->click();
        if (d.isVisible())
            f.CancelButton->click();
    });
    view.MoveButton->click();
    EXPECT_EQ(view.DBListView->cell(rowNamed(view, "CopyCfg"), 2), data + "moved/");
    EXPECT_TRUE(std::filesystem::exists(data + "moved/CopyCfg.db"));

    // Properties: the description changes, the list and Config.db follow.
    view.DBListView->setSelectedRow(rowNamed(view, "CopyCfg"));
    whenDialog([&](QDialog& d) {
        auto& f = static_cast<TDBPropertiesForm&>(d);
        EXPECT_EQ(f.DBNameEdit->text().toStdString(), "CopyCfg");
        f.DBDescriptionEdit->setText("Branch copy, renamed");
        answers_.push(ModalResult::Ok); // the comma is refused
        f.OKButton->click();
        f.DBDescriptionEdit->setText("Branch copy renamed");
        platform::ui::saveScreenshot(d, "db_properties");
        f.OKButton->click();
        if (d.isVisible())
            f.CancelButton->click();
    });
    view.PropertiesButton->click();
    EXPECT_EQ(view.DBListView->cell(rowNamed(view, "CopyCfg"), 1), "Branch copy renamed");
    EXPECT_THAT(configDb(), HasSubstr("CopyCfg.mdb,Branch copy renamed,"));
    view.OKButtonClick();

    // The purge of the logging database: tomorrow is refused, today purges.
    {
        platform::db::Connection c = platform::db::Connection::openDsn(kLogDsn);
        c.execute("INSERT INTO Call_Details_001 (Start_Date_Time, Record_Ref) VALUES (?, 'old')",
                  {platform::db::Value::dateTime(platform::nowDateTime() - 3)});
    }
    TConfigDBOptionsForm& log = open(ViewKind::LogDBOptions);
    log.DBListView->setSelectedRow(0);
    answers_.clear();
    answers_.push(ModalResult::Ok); // "Date must be less than today"
    answers_.push(ModalResult::No); // no compaction
    answers_.push(ModalResult::Ok); // purged
    whenDialog([&](QDialog& d) {
        auto& f = static_cast<TDeleteDatesForm&>(d);
        f.DateTimePicker->setDate(f.DateTimePicker->date().addDays(1));
        f.OKButton->click();
        EXPECT_TRUE(d.isVisible());
        f.DateTimePicker->setDate(f.DateTimePicker->date().addDays(-1));
        platform::ui::saveScreenshot(d, "db_purge");
        f.OKButton->click();
        if (d.isVisible())
            f.CancelButton->click();
    });
    log.PurgeButton->click();
    EXPECT_EQ(shown().front(), "Date must be less than today");
    EXPECT_EQ(shown().back(), "Database purged successfully.");
    platform::db::Connection c = platform::db::Connection::openDsn(kLogDsn);
    platform::db::Statement s(c, "SELECT COUNT(*) FROM Call_Details_001");
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.row().at(0).asInteger(), 0);
    EXPECT_EQ(answers_.unexpected(), 0);
}

// On the demo root of SQLite files the administrator chooses the PostgreSQL engine in the dialog,
// makes a configuration database on the server and opens it.
TEST_F(AdminDbOptions, APostgreSQLDatabaseIsChosenCreatedOnTheServerWithItsLoginAndOpened) {
    testing::RunningClock clock;
    TConfigDBOptionsForm& view = open(ViewKind::ConfigDBOptions);
    const std::string server = "127.0.0.1:" + std::to_string(platform::db::testing::sharedPostgres().port());
    const std::string name = "Gui" + std::to_string(::getpid() % 100000);
    answers_.push(ModalResult::Ok); // the user name is asked for
    whenDialog([&](QDialog& d) {
        auto& f = static_cast<TNewDBForm&>(d);
        EXPECT_EQ(f.EngineCombo->currentText().toStdString(), TNewDBForm::kSQLiteEngine);
        EXPECT_FALSE(f.AuthenticationGroupBox->isVisible());
        f.EngineCombo->setCurrentIndex(f.EngineCombo->findText(TNewDBForm::kPostgreSQLEngine));
        EXPECT_TRUE(f.AuthenticationGroupBox->isVisible());
        EXPECT_EQ(f.Label1->text().toStdString(), "Server: ");
        f.DBNameEdit->setText(QString::fromStdString(name));
        f.DBDescriptionEdit->setText("On the server");
        f.DBPathEdit->setText(QString::fromStdString(server));
        f.OKButton->click();
        EXPECT_TRUE(d.isVisible());
        f.DBUserNameEdit->setText("tester");
        platform::ui::saveScreenshot(d, "db_new_sql_server");
        f.OKButton->click();
        if (d.isVisible())
            f.CancelButton->click();
    });
    view.NewButton->click();
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(shown()[0], "You must specify a user name for SQL Server Authentication.");
    const int row = rowNamed(view, name);
    ASSERT_GE(row, 0) << ::testing::PrintToString(shown());
    EXPECT_EQ(view.DBListView->cell(row, 2), server);
    EXPECT_THAT(configDb(), HasSubstr(name + ",On the server," + server + ",tester,"));
    // The demo database still open keeps its engine in the key the editors and the next start
    // read, and its line keeps the file form.
    EXPECT_EQ(TRegistryData(*registry_).ConfigDriver, kAccessDriver);
    EXPECT_THAT(configDb(), HasSubstr("[ACTIVE DATABASE]\r\nDemoCfg.mdb,"));
    EXPECT_THAT(configDb(), HasSubstr("SpareCfg.mdb,"));
    {
        platform::db::Connection c = platform::db::Connection::openDsn(kConfigDsn, "tester");
        platform::db::Statement s(c, "SELECT COUNT(*) FROM Site_Details");
        s.execute();
        ASSERT_TRUE(s.next());
        EXPECT_EQ(s.row().at(0).asInteger(), 1);
    }
    // Opened: the configuration in use, through the data source the editors open.
    view.DBListView->setSelectedRow(rowNamed(view, name));
    if (view.CloseButton->isEnabled())
        view.CloseButton->click();
    ASSERT_TRUE(view.OpenButton->isEnabled());
    view.OpenButton->click();
    EXPECT_EQ(view.DBListView->cell(rowNamed(view, name), 3), "Open") << ::testing::PrintToString(shown());
    EXPECT_THAT(configDb(), HasSubstr("[ACTIVE DATABASE]\r\n" + name + ",On the server," + server));
    const TRegistryData settings(*registry_);
    EXPECT_EQ(settings.ConfigDatabase, name);
    EXPECT_EQ(settings.ConfigServer, server);
    EXPECT_EQ(settings.ConfigStatus, "Open");
    EXPECT_EQ(settings.ConfigDriver, kSqlServerDriver);
    {
        platform::db::Connection c = platform::db::Connection::openDsn(kConfigDsn, "tester");
        EXPECT_EQ(c.dbms(), platform::db::Dbms::PostgreSQL);
    }
    // The SQLite databases of the root still open as files, and the server's stays listed as one.
    view.DBListView->setSelectedRow(rowNamed(view, "DemoCfg"));
    ASSERT_TRUE(view.OpenButton->isEnabled());
    view.OpenButton->click();
    EXPECT_EQ(view.DBListView->cell(rowNamed(view, "DemoCfg"), 3), "Open")
        << ::testing::PrintToString(shown());
    EXPECT_EQ(view.DBListView->cell(rowNamed(view, name), 3), "Closed");
    EXPECT_THAT(configDb(), HasSubstr("[ACTIVE DATABASE]\r\nDemoCfg.mdb,"));
    EXPECT_THAT(configDb(), HasSubstr("\r\n" + name + ",On the server," + server));
    EXPECT_EQ(TRegistryData(*registry_).ConfigDriver, kAccessDriver);
    platform::db::Connection c = platform::db::Connection::openDsn(kConfigDsn);
    EXPECT_EQ(c.dbms(), platform::db::Dbms::SQLite);
}

// A root of the installation's settings alone (tools/admin-keys, no demo): the logging database,
// an SQLite configuration, a PostgreSQL one on the tests' server and a second SQLite one are made
// through the options views; then each is opened by the view of a new process (the program
// started again), which adds a row and reads it back, twice round. Every database stays openable
// on the engine it was made on, whatever was made or opened after it.
class AdminBareRoot : public ::testing::Test {
protected:
    AdminBareRoot() {
        if (std::getenv("ADMIN_OPEN_ROOT") == nullptr)
            EXPECT_EQ(
                std::system(("'" + std::string(ADMIN_KEYS_SCRIPT) + "' '" + where_ + "' >/dev/null").c_str()),
                0);
        registry_ = std::make_unique<platform::Registry>(std::filesystem::path(where_) / "registry.txt");
        context_.ProgramFolder = where_;
        context_.Registry = registry_.get();
        context_.Messages = &messages_;
    }
    TConfigDBOptionsForm& open(ViewKind kind) {
        form_ = std::make_unique<TQdxConfigurationForm>(context_, *registry_);
        form_->FormCreate();
        form_->show();
        form_->OpenView(kind);
        auto* view = dynamic_cast<TConfigDBOptionsForm*>(form_->CurrentView());
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // "&New" of the view with the engine, name and place; the dialog must close on its OK.
    void make(TConfigDBOptionsForm& view, QPushButton* newButton, bool postgres, const std::string& name,
              const std::string& where) {
        whenDialog([&](QDialog& d) {
            auto& f = static_cast<TNewDBForm&>(d);
            f.EngineCombo->setCurrentIndex(f.EngineCombo->findText(postgres ? TNewDBForm::kPostgreSQLEngine
                                                                            : TNewDBForm::kSQLiteEngine));
            f.DBNameEdit->setText(QString::fromStdString(name));
            f.DBDescriptionEdit->setText(QString::fromStdString(name + " site"));
            f.DBPathEdit->setText(QString::fromStdString(where));
            if (postgres)
                f.DBUserNameEdit->setText("tester");
            platform::ui::saveScreenshot(d, postgres ? "db_bare_new_server" : "db_bare_new_file");
            f.OKButton->click();
            EXPECT_FALSE(d.isVisible()) << name;
            if (d.isVisible())
                f.CancelButton->click();
        });
        newButton->click();
        EXPECT_GE(AdminDbOptionsRow(view, name), 0) << name;
    }
    static int AdminDbOptionsRow(TConfigDBOptionsForm& view, const std::string& name) {
        for (int i = 0; i < view.DBListView->rowCount(); ++i)
            if (view.DBListView->cell(i, 0) == name)
                return i;
        return -1;
    }

    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& r : answers_.asked())
            out.push_back(r.text);
        return out;
    }

    platform::db::testing::TempDir root_{"adminbare"};
    // A new process works on the root of the test that started it.
    const std::string where_ = std::getenv("ADMIN_OPEN_ROOT") ? std::getenv("ADMIN_OPEN_ROOT") : root_.path();
    ScopedEnv ini_{"ODBCINI", where_ + "/odbc.ini"};
    ScopedEnv sys_{"ODBCSYSINI", where_};
    std::unique_ptr<platform::Registry> registry_;
    UiAdminMessages messages_;
    platform::ui::ScriptedAnswers answers_;
    TAdminContext context_;
    std::unique_ptr<TQdxConfigurationForm> form_;
};

// The program started again on the root: its options view opens the database named by
// ADMIN_OPEN_NAME (kind ADMIN_OPEN_KIND), which must open; a row goes in through the kind's data
// source and is read back with the rows of the rounds before. Run by the test below only.
TEST_F(AdminBareRoot, ChildOpensTheNamedDatabase) {
    const char* name = std::getenv("ADMIN_OPEN_NAME");
    if (name == nullptr)
        GTEST_SKIP() << "run by BothEnginesLiveSideBySideOnARootOfTheInstallationsSettings";
    testing::RunningClock clock;
    const bool log = std::string(std::getenv("ADMIN_OPEN_KIND")) == "Log";
    const std::string login = std::getenv("ADMIN_OPEN_LOGIN");
    const int round = std::atoi(std::getenv("ADMIN_OPEN_ROUND"));
    answers_.push(ModalResult::Ok); // the configuration view says when none is in use yet
    TConfigDBOptionsForm& view = open(log ? ViewKind::LogDBOptions : ViewKind::ConfigDBOptions);
    const int row = AdminDbOptionsRow(view, name);
    ASSERT_GE(row, 0);
    view.DBListView->setSelectedRow(row);
    if (view.CloseButton->isEnabled())
        view.CloseButton->click();
    ASSERT_TRUE(view.OpenButton->isEnabled());
    view.OpenButton->click();
    ASSERT_EQ(view.DBListView->cell(AdminDbOptionsRow(view, name), 3), "Open")
        << ::testing::PrintToString(shown());
    platform::ui::saveScreenshot(*form_, log ? "db_bare_open_log" : "db_bare_open_config");
    EXPECT_EQ(answers_.unexpected(), 0) << ::testing::PrintToString(shown());
    EXPECT_THAT(shown(), ::testing::AnyOf(::testing::IsEmpty(),
                                          ::testing::ElementsAre("No active Configuration Database found.")));
    // What the editors open next: the key names this database on its own engine.
    const TRegistryData settings(*registry_);
    EXPECT_EQ(log ? settings.LogDriver : settings.ConfigDriver,
              login.empty() ? kAccessDriver : kSqlServerDriver);
    EXPECT_EQ(log ? settings.LogStatus : settings.ConfigStatus, "Open");

    platform::db::Connection c = platform::db::Connection::openDsn(log ? kLogDsn : kConfigDsn, login);
    const std::string mark = std::string(name) + "-" + std::to_string(round);
    const std::string table = log ? "Call_Details_001" : "Queue_Details";
    const std::string column = log ? "Record_Ref" : "Queue_Name";
    c.execute("INSERT INTO " + table + " (" + column + ") VALUES (?)", {mark});
    platform::db::Statement s(c, "SELECT " + column + " FROM " + table + " ORDER BY " + column);
    s.execute();
    std::vector<std::string> marks;
    while (s.next())
        marks.push_back(s.row().at(0).asText());
    std::vector<std::string> expected;
    for (int i = 1; i <= round; ++i)
        expected.push_back(std::string(name) + "-" + std::to_string(i));
    EXPECT_EQ(marks, expected);
}

TEST_F(AdminBareRoot, BothEnginesLiveSideBySideOnARootOfTheInstallationsSettings) {
    testing::RunningClock clock;
    const std::string data = root_.path() + "/data/";
    const std::string server = "127.0.0.1:" + std::to_string(platform::db::testing::sharedPostgres().port());
    const std::string pgName = "Bare" + std::to_string(::getpid() % 100000);
    EXPECT_FALSE(std::filesystem::exists(root_.path() + "/CREATE.QDX"));

    answers_.push(ModalResult::Ok); // "No active Logging Database found."
    TConfigDBOptionsForm& log = open(ViewKind::LogDBOptions);
    ASSERT_TRUE(log.btnNewLogDb->isVisible());
    answers_.push(ModalResult::Yes); // "Directory does not exist. Create it?"
    make(log, log.btnNewLogDb, false, "VelLogDB", data);
    // The root has its logging database: no second one is offered, now or after a restart.
    EXPECT_FALSE(log.btnNewLogDb->isVisible());
    EXPECT_FALSE(TRegistryData(*registry_).CreateNewLogFile);
    platform::ui::saveScreenshot(*form_, "db_bare_log");
    log.OKButtonClick();
    TConfigDBOptionsForm& config = open(ViewKind::ConfigDBOptions);
    make(config, config.NewButton, false, "FirstCfg", data);
    make(config, config.NewButton, true, pgName, server);
    make(config, config.NewButton, false, "SecondCfg", data);
    platform::ui::saveScreenshot(*form_, "db_bare_config");
    config.OKButtonClick();
    EXPECT_THAT(shown(), ::testing::ElementsAre("No active Logging Database found.",
                                                "Directory does not exist. Create it?"));
    EXPECT_EQ(answers_.unexpected(), 0);
    form_.reset();

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    struct Made {
        const char* kind;
        std::string name, login;
    };
    const std::vector<Made> made = {{"Log", "VelLogDB", ""},
                                    {"Config", "FirstCfg", ""},
                                    {"Config", pgName, "tester"},
                                    {"Config", "SecondCfg", ""}};
    for (int round = 1; round <= 2; ++round)
        for (const Made& m : made) {
            SCOPED_TRACE(m.name + " round " + std::to_string(round));
            ScopedEnv root("ADMIN_OPEN_ROOT", root_.path()), kind("ADMIN_OPEN_KIND", m.kind),
                name("ADMIN_OPEN_NAME", m.name), login("ADMIN_OPEN_LOGIN", m.login),
                turn("ADMIN_OPEN_ROUND", std::to_string(round));
            EXPECT_EQ(
                std::system(("'" + self + "' --gtest_filter=AdminBareRoot.ChildOpensTheNamedDatabase >'" +
                             root_.path() + "/child.txt' 2>&1")
                                .c_str()),
                0)
                << [&] {
                       std::ifstream in(root_.path() + "/child.txt");
                       return std::string(std::istreambuf_iterator<char>(in), {});
                   }();
        }
}

// An installation's settings alone: its logging database is still to be made, its media folder is.
TEST(AdminKeys, AFreshInstallationStillHasItsLoggingDatabaseToMake) {
    platform::db::testing::TempDir root("adminkeys");
    ASSERT_EQ(
        std::system(("'" + std::string(ADMIN_KEYS_SCRIPT) + "' '" + root.path() + "' >/dev/null").c_str()),
        0);
    platform::Registry registry(std::filesystem::path(root.path()) / "registry.txt");
    EXPECT_TRUE(TRegistryData(registry).CreateNewLogFile);
    // The messaging editor's sounds have a folder to go to.
    ASSERT_TRUE(registry.openKey(std::string(kRegistryBase) + "\\Configuration\\Defaults", false));
    const std::string media = registry.readString("Server Media Folder").value_or("");
    registry.closeKey();
    EXPECT_EQ(std::filesystem::path(media), std::filesystem::path(root.path()) / "media");
    EXPECT_TRUE(std::filesystem::is_directory(media));
}

} // namespace
} // namespace admin
