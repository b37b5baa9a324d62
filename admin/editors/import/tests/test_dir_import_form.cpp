// The directory imports driven through their dialogs offscreen, from the directory page's
// "&Import": the wizard makes the template (read back with libfreexl), the user fills it, and
// the progress window imports it; again by matching fields and with none; then, on a "Cisco"
// host, the directory-server import against a local HTTP server, and a cancelled wizard. A
// screenshot of every page and of the progress window.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <unistd.h>

#include <filesystem>

#include "acd_editor_fixture.h"
#include "admin/gateway/ctgateway_directory_form.h"
#include "admin/gateway/ctgateway_form.h"
#include "admin/import/dir_export.h"
#include "admin/import/dir_import_form.h"
#include "admin/import/import_workbook.h"
#include "admin/import/xls_writer.h"
#include "admin/queues/acd_editor_form.h"
#include "editor_form_fixture.h"
#include "http_server.h"
#include "platform/ui_loop.h"
#include "platform/ui_screenshot.h"

namespace admin::testing {
namespace {

namespace fs = std::filesystem;
using platform::ui::ModalResult;
using platform::ui::saveScreenshot;

// Site the import tests run on: the editor fixture plus an event loop, gateway defaults, a small
// contact property catalogue and a scratch folder for workbooks. The loop is a member, so the
// pointer handed to the context stays valid for the whole test.
class ImportFormSite : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        context_.MainLoop = &loop_;
        insertGatewayDefaults();
        exec("DELETE FROM Contact_Properties"); // the fixture's own catalogue, not the shipped one
        // Each property's key is its name behind P_, so FIRST_NAME is stored under P_FIRST_NAME.
        for (const char* name :
             {"FIRST_NAME", "LAST_NAME", "FULL_NAME", "INTNL", "KEYWORD", "DEPARTMENT", "EMAIL"})
            exec(std::string(
                     "INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
                     "Keyword_Search_Ind, Permanent_Ind) VALUES ('P_") +
                 name + "', '" + name + "', 50, 'N', 'Y')");
        // The process id keeps test processes running at the same time out of each other's
        // workbooks. Tests in one process reuse the name, which works because TearDown removes the
        // folder after each.
        folder_ = fs::temp_directory_path() / ("import-form-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw, so a folder that cannot be removed still lets
        // the base TearDown run.
        fs::remove_all(folder_, ec);
        AcdEditorSite::TearDown();
    }
    platform::ui::QtLoop loop_;
    fs::path folder_;
};

class DirectoryImportForm : public EditorFormFixture<ImportFormSite, AddEditorViews> {
protected:
    TGatewayDirectoryPages& openDirectory() {
        main_->Item("CT &Gateway...")->trigger();
        form_ = dynamic_cast<TCTGatewayForm*>(main_->CurrentView());
        EXPECT_NE(form_, nullptr) << ::testing::PrintToString(asked());
        clickTab(*form_->PageControl1, "Main Directory");
        return *form_->DirectoryPages;
    }
    // Runs "&Import" with `answer` given each dialog once its modal run has begun.
    void import(TGatewayDirectoryPages& pages, std::function<void(QDialog&)> answer) {
        // The hook is called before the dialog's own event loop runs, so the answer is queued with
        // a zero timer and fires inside that loop. The dialog is the timer's context object: if it
        // is destroyed first, the answer is dropped rather than run on a dead reference.
        pages.OnImportShown = [answer](QDialog& dialog) {
            QTimer::singleShot(0, &dialog, [answer, &dialog] { answer(dialog); });
        };
        pages.ImportButton->click();
        // The answer captures the caller's locals by reference, so it must not stay installed
        // after this call.
        pages.OnImportShown = nullptr;
    }
    // Replaces the list's selection with the items whose text matches exactly. A text that is not
    // found is skipped silently, so callers check the resulting count.
    static void select(QListWidget& list, const std::vector<QString>& texts) {
        list.clearSelection();
        for (const QString& text : texts)
            for (QListWidgetItem* item : list.findItems(text, Qt::MatchExactly))
                item->setSelected(true);
    }
    // The progress window: waits for its end, shows its lists, closes it.
    static void finishProgress(TTransferProgressForm& progress, const char* shot = nullptr) {
        // The abort button doubles as the close button, and its caption changing to "&Close" marks
        // the end of the transfer. qWaitFor keeps processing events meanwhile, for up to 60
        // seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress.btnAbort->text() == "&Close"; }, 60'000));
        if (shot != nullptr)
            saveScreenshot(progress, shot);
        EXPECT_EQ(progress.btnDetails->text(), "De&tails >>");
        progress.btnDetails->click();
        if (shot != nullptr)
            saveScreenshot(progress, std::string(shot) + "_details");
        progress.btnAbort->click();
    }
    // Sheet contents for a filled-in template: the heading row, then one full-width row per
    // contact. Only cells 2, 4 and 19, counted from zero, hold text; for the first contact these
    // are Ann, Lee and 3001. The other cells stay empty strings.
    std::vector<std::vector<std::string>> threeContacts() const {
        std::vector<std::vector<std::string>> rows = {
            std::vector<std::string>(kExportHeadings, kExportHeadings + kExportColumnCount)};
        const char* names[][3] = {{"Ann", "Lee", "3001"}, {"Ben", "Kay", "3002"}, {"Cy", "Roe", "3003"}};
        for (const auto& n : names) {
            std::vector<std::string> row(kExportColumnCount);
            row[2] = n[0];
            row[4] = n[1];
            row[19] = n[2];
            rows.push_back(row);
        }
        return rows;
    }
    // Null until openDirectory runs, and still null after it if the view that opened is of another
    // type.
    TCTGatewayForm* form_ = nullptr;
};

// Three imports of the same three contacts: through a new template, then from the existing
// workbook with the default matching fields, then with no matching field. The row count should go
// 3, 3, 6.
TEST_P(DirectoryImportForm, TheWizardsTemplateFilledInIsImportedAndAgainByMatchingFieldsOrAsNewContacts) {
    TGatewayDirectoryPages& pages = openDirectory();
    ASSERT_NE(form_, nullptr);
    const std::string path = (folder_ / "directory.xls").string();
    // Counts the times the wizard stops to wait for the user, to show that the template is made
    // exactly once and only by the intended click.
    int templates = 0;
    bool progressShown = false;
    import(pages, [&](QDialog& dialog) {
        // The one lambda answers each dialog of the chain in turn, and the cast tells which is
        // open: type choice, wizard, then progress window.
        if (auto* choice = dynamic_cast<TDataImpSelForm*>(&dialog)) {
            // Not a "Cisco" host: the wizard alone.
            EXPECT_TRUE(choice->optDCDirectory->isHidden());
    EXPECT_TRUE(choice->optWizard->isChecked());
    EXPECT_FALSE(choice->chkAllowDuplicates->isEnabled());
    saveScreenshot(*choice, "import_type_choice");
    choice->Button1->click();
}
else if (auto* w = dynamic_cast<TDirectoryImportWizard*>(&dialog)) {
    EXPECT_EQ(w->PageControl->currentIndex(), 0);
    EXPECT_FALSE(w->btnGeneralPrevious->isEnabled());
    saveScreenshot(*w, "import_wizard_introduction");
    w->btnNext->click();
    saveScreenshot(*w, "import_wizard_source");
    w->btnNext->click();
    // A new workbook: Next waits for its name.
    EXPECT_EQ(w->PageControl->currentIndex(), 3);
    EXPECT_FALSE(w->btnNext->isEnabled());
    // Stands in for the file chooser, so no native dialog opens. The workbook need not exist yet.
    w->ChooseSaveFile = [&] { return path; };
    w->btnSaveFile->click();
    EXPECT_TRUE(w->btnNext->isEnabled());
    saveScreenshot(*w, "import_wizard_save_file");
    w->btnNext->click();
    EXPECT_EQ(w->PageControl->currentIndex(), 4);
    // Three fields are preselected. Adding all gives 50, removing all empties the list, and the
    // two picked below leave 2.
    EXPECT_EQ(w->SelectedListBox->count(), 3);
    w->AddAllFieldsBtn->click();
    EXPECT_FALSE(w->AddFieldBtn->isEnabled());
    EXPECT_FALSE(w->AddAllFieldsBtn->isEnabled());
    EXPECT_EQ(w->SelectedListBox->count(), 50);
    w->RemoveAllSelectedFieldsBtn->click();
    EXPECT_FALSE(w->RemoveSelectedBtn->isEnabled());
    EXPECT_FALSE(w->RemoveAllSelectedFieldsBtn->isEnabled());
    // Picked with Last Name first, yet First Name is expected at the top: the result does not
    // follow the order given here.
    select(*w->AvailableListBox, {"Last Name", "First Name"});
    w->AddFieldBtn->click();
    // ASSERT returns from the lambda here, so item(0) is not read from a list that is too short.
    ASSERT_EQ(w->SelectedListBox->count(), 2);
    EXPECT_EQ(w->SelectedListBox->item(0)->text(), "First Name");
    saveScreenshot(*w, "import_wizard_matching");
    // The template: the header row alone; the user fills in three contacts.
    w->OnWaiting = [&](TDirectoryImportWizard& wizard) {
        ++templates;
        EXPECT_TRUE(wizard.WaitingMessagePanel->isVisible());
        EXPECT_FALSE(wizard.btnGeneralCancel->isEnabled());
        EXPECT_FALSE(wizard.btnGeneralPrevious->isEnabled());
        TImportSheet sheet;
        EXPECT_TRUE(ReadXlsSheet(path, "Sheet1", sheet));
        EXPECT_EQ(sheet.Captions.size(), kExportColumnCount);
        EXPECT_TRUE(sheet.Rows.empty());
        wizard.btnNext->click(); // ignored while waiting
        if (templates == 1)
            saveScreenshot(wizard, "import_wizard_waiting");
        // Written over the template at the same path and sheet name, and before Continue, so that
        // the wizard goes on with a filled workbook.
        EXPECT_TRUE(WriteXlsWorkbook(path, "Sheet1", threeContacts(), nullptr));
        wizard.btnContinue->click();
    };
    // Back from the matching fields and forward again: still "&Next", which makes the template.
    w->btnGeneralPrevious->click();
    EXPECT_EQ(w->PageControl->currentIndex(), 3);
    EXPECT_EQ(w->btnNext->text(), "&Next");
    w->btnNext->click();
    EXPECT_EQ(w->PageControl->currentIndex(), 4);
    EXPECT_EQ(w->btnNext->text(), "&Next");
    EXPECT_EQ(templates, 0);
    // The waiting hook runs within this click, so the count is already 1 on the next line. It
    // would be 2 if the extra Next inside the hook had been obeyed.
    w->btnNext->click();
    EXPECT_EQ(templates, 1);
    EXPECT_EQ(w->btnNext->text(), "Fini&sh");
    EXPECT_FALSE(w->btnGeneralPrevious->isEnabled());
    EXPECT_TRUE(w->btnGeneralCancel->isEnabled());
    w->btnNext->click(); // Finish
}
else if (auto* progress = dynamic_cast<TTransferProgressForm*>(&dialog)) {
    progressShown = true;
    finishProgress(*progress, "import_progress");
}
} // namespace
);
EXPECT_TRUE(progressShown);
EXPECT_EQ(asked(), std::vector<std::string>{});
// The grid may fill after the click has returned, hence the wait. The passes below count on
// starting from three rows.
ASSERT_TRUE(QTest::qWaitFor([&] { return pages.DirectoryGrid->rowCount() == 3; }, 30'000));
saveScreenshot(*main_, "import_main_directory");

// The existing workbook, matched by the default fields and then by none.
for (bool matching : {true, false}) {
        import(pages, [&](QDialog& dialog) {
            if (auto* choice = dynamic_cast<TDataImpSelForm*>(&dialog)) {
                choice->Button1->click();
}
else if (auto* w = dynamic_cast<TDirectoryImportWizard*>(&dialog)) {
    w->btnNext->click();
    w->optExistingFile->click();
    w->btnNext->click();
    // Page 2 belongs to the existing-workbook path; the new-workbook path went straight to page 3.
    EXPECT_EQ(w->PageControl->currentIndex(), 2);
    EXPECT_FALSE(w->btnNext->isEnabled());
    w->ChooseFile = [&] { return path; };
    w->btnBrowse->click();
    EXPECT_TRUE(w->btnNext->isEnabled());
    if (matching)
        saveScreenshot(*w, "import_wizard_browse");
    w->btnNext->click();
    // With an existing workbook there is no template to make, so the matching page offers Finish
    // at once.
    EXPECT_EQ(w->btnNext->text(), "Fini&sh");
    if (!matching)
        w->RemoveAllSelectedFieldsBtn->click();
    w->btnNext->click();
}
else if (auto* progress = dynamic_cast<TTransferProgressForm*>(&dialog)) {
    finishProgress(*progress);
}
} // namespace admin::testing
);
// Matched rows fall on the contacts already there, so 3 stays 3. Without matching fields each row
// becomes a new contact: 3 + 3 = 6.
const int expected = matching ? 3 : 6;
EXPECT_TRUE(QTest::qWaitFor([&] { return pages.DirectoryGrid->rowCount() == expected; }, 30'000))
    << pages.DirectoryGrid->rowCount();
}

answers_.clear();
// Queued before the click, so the answer is ready if closing asks a question.
answers_.push(ModalResult::Ok);
form_->CloseButton->click();
EXPECT_EQ(main_->CurrentView(), nullptr) << ::testing::PrintToString(asked());
// Counted in the database itself, not in the grid.
EXPECT_EQ(column(1, "SELECT Contact_Unique_Ref FROM Contact_Header").size(), 6u);
}

TEST_P(DirectoryImportForm, ACiscoHostImportsFromTheDirectoryServerAndACancelledWizardImportsNothing) {
    HttpServer server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    // Six values a line. The second line leaves three of them empty, so blank fields pass through
    // the import too.
    server.put("VelLDAP/DCDirMain.asp", "Lee,Ann,Sales,Acme,ann@example.org,3001\nKay,Ben,,,,3002\n");
    server.put("VelLDAP/VelFinish.txt", "2\n");
    TGatewayDirectoryPages& pages = openDirectory();
    // The host type and CA file must be set before the import starts: the choice dialog offers the
    // directory server according to the former, and the local server supplies the latter.
    context_.RegistryData->Version = "Cisco"; // the main window's snapshot
    context_.RegistryData->DCDirectoryCAFile = server.caFile();
    ASSERT_NE(form_, nullptr);
    import(pages, [&](QDialog& dialog) {
        if (auto* choice = dynamic_cast<TDataImpSelForm*>(&dialog)) {
            EXPECT_TRUE(choice->optDCDirectory->isChecked());
    EXPECT_TRUE(choice->chkAllowDuplicates->isEnabled());
    saveScreenshot(*choice, "import_type_choice_cisco");
    choice->Button1->click();
}
else if (auto* prompt = dynamic_cast<TDCDirForm*>(&dialog)) {
    // Pressed with the name still empty: the prompt must complain and stay open for the typing
    // that follows.
    prompt->Button1->click();
    EXPECT_EQ(asked(), std::vector<std::string>{"Please enter a server name"});
    // The port is known only at run time, so it is typed as part of the server name.
    QTest::keyClicks(prompt->txtServerName, QString("127.0.0.1:%1").arg(server.port()));
    saveScreenshot(*prompt, "dc_directory_import");
    prompt->Button1->click();
}
else if (auto* wizard = dynamic_cast<TDirectoryImportWizard*>(&dialog)) {
    ADD_FAILURE() << "the wizard opened";
    // Cancelled even though the test has already failed, so the modal run ends instead of hanging.
    wizard->btnGeneralCancel->click();
}
else if (auto* transfer = dynamic_cast<TDCTRansferForm*>(&dialog)) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return transfer->CancelButton->text() == "&OK"; }, 60'000));
    EXPECT_EQ(transfer->StatusList->topLevelItemCount(), 4);
    saveScreenshot(*transfer, "dc_transferring_data");
    transfer->CancelButton->click();
}
});
EXPECT_TRUE(QTest::qWaitFor([&] { return pages.DirectoryGrid->rowCount() == 2; }, 30'000));

// The wizard cancelled: no progress window, nothing imported.
bool progress = false;
    import(pages, [&](QDialog& dialog) {
        if (auto* choice = dynamic_cast<TDataImpSelForm*>(&dialog)) {
            // Choosing the wizard by hand must switch the duplicates box off again, as it applies
            // only to the server import.
            choice->optWizard->click();
    EXPECT_FALSE(choice->chkAllowDuplicates->isEnabled());
    choice->Button1->click();
    }
    else if (auto* w = dynamic_cast<TDirectoryImportWizard*>(&dialog)) {
        w->btnGeneralCancel->click();
    }
    else if (dynamic_cast<TTransferProgressForm*>(&dialog) != nullptr) {
        progress = true;
    }
    });
    EXPECT_FALSE(progress);
    // Still the two contacts from the server import.
    EXPECT_EQ(pages.DirectoryGrid->rowCount(), 2);
    }

    // Runs both tests once per database engine, four runs in all.
    INSTANTIATE_TEST_SUITE_P(Engines, DirectoryImportForm,
                             ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

    } // namespace
    } // namespace admin::testing
