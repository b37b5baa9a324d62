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
#include "db_test_support.h"
#include "platform/db.h"
#include "platform/registry.h"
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

// Sets an environment variable for the test's length.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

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
    // The kind's engine is now the server's, in the key the editors and the next start read.
    EXPECT_EQ(TRegistryData(*registry_).ConfigDriver, kSqlServerDriver);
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
    platform::db::Connection c = platform::db::Connection::openDsn(kConfigDsn, "tester");
    EXPECT_EQ(c.dbms(), platform::db::Dbms::PostgreSQL);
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
