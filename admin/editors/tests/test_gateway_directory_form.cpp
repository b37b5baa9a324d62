// The gateway editor's directory pages driven through their widgets offscreen: a new contact
// typed into "Contact Properties" is listed, saved and found again; a screenshot of the Main
// Directory page, the contact dialog, its sub-dialogs and the Keyword Fields sub-page.
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "acd_editor_fixture.h"
#include "admin/ccconfigu_form.h"
#include "admin/ctgateway_directory_form.h"
#include "admin/ctgateway_form.h"
#include "editor_form_fixture.h"
#include "platform/ui_loop.h"
#include "platform/ui_screenshot.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

// Sets up a site with the contact properties the directory needs, then enters one contact through
// nested dialogs and follows it to the grid and the database. The dialogs block the click that
// opens them, so their input is scripted in advance: a hook receives each dialog as it is shown
// and posts a timer that types and clicks once the dialog handles events. The grid is filled later
// by a search on the main loop, so the test waits for the row before reading it.
class DirectorySite : public AcdEditorSite {
protected:
    void SetUp() override {
        // The base set-up comes first, since the lines below change its context and insert into
        // its database.
        AcdEditorSite::SetUp();
        // The program's loop: the directory search runs in slices on it.
        context_.MainLoop = &loop_;
        insertGatewayDefaults();
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "FULL_NAME", "EMAIL", "KEYWORD"})
            exec(std::string(
                     "INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
                     "Keyword_Search_Ind, Permanent_Ind) VALUES ('P_") +
                 name + "', '" + name + "', 50, 'N', 'Y')");
    }
    platform::ui::QtLoop loop_;
};

class GatewayDirectoryForm : public EditorFormFixture<DirectorySite, AddEditorViews> {};

TEST_P(GatewayDirectoryForm, ANewContactTypedIntoItsDialogIsListedAndStored) {
    main_->Item("CT &Gateway...")->trigger();
    auto* form = dynamic_cast<TCTGatewayForm*>(main_->CurrentView());
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TGatewayDirectoryPages& pages = *form->DirectoryPages;
    clickTab(*form->PageControl1, "Main Directory");
    EXPECT_EQ(pages.DirectoryGrid->rowCount(), 0);
    EXPECT_FALSE(pages.ClearDirectoryButton->isEnabled());

    // Set by the script inside the dialog. If the dialog never ran, the expectations in the script
    // would be skipped without a failure, so the flag is asserted after the click.
    bool shown = false;
    // Must be installed before the add button is pressed, because that click returns only after
    // the dialog has closed.
    pages.OnPropsShown = [&](TPropsForm& dialog) {
        // A zero delay puts the script off until the dialog's own event loop runs; with the dialog
        // as context object, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, &dialog, [&] {
            shown = true;
            EXPECT_FALSE(dialog.cmdUpdate->isEnabled());
            QTest::keyClicks(dialog.txtFirstName, "Dora");
            QTest::keyClicks(dialog.txtLastName, "Green");
            QTest::keyClicks(dialog.txtExtension, "2004");
            EXPECT_TRUE(dialog.cmdUpdate->isEnabled());
            platform::ui::saveScreenshot(dialog, "gateway_contact_properties");
            // Each sub-dialog: a keyword, a note, and a look at the alternate extensions.
            std::vector<std::string> subDialogs;
            // The same scheme one level down: each button click below stays in its sub-dialog
            // until the timer's script has closed it.
            dialog.OnDialogShown = [&](QDialog& sub) {
                QTimer::singleShot(0, &sub, [&] {
                    const std::string name = sub.objectName().toStdString();
                    subDialogs.push_back(name);
                    // The dialog's type picks the script. Each branch ends in a button that closes
                    // the sub-dialog, otherwise the click that opened it would not return.
                    if (auto* keywords = dynamic_cast<TAlternatesForm*>(&sub)) {
                        QTest::keyClicks(keywords->txtName, "Plum'bing");
                        keywords->cmdAdd->click();
                        platform::ui::saveScreenshot(sub, "gateway_contact_keywords");
                        keywords->cmdUpdate->click();
                    } else if (auto* notes = dynamic_cast<TContNotesForm*>(&sub)) {
                        QTest::keyClicks(notes->NotesMemo, "Mornings only");
                        platform::ui::saveScreenshot(sub, "gateway_contact_notes");
                        notes->cmdUpdate->click();
                    } else if (auto* extensions = dynamic_cast<TAltExtnsForm*>(&sub)) {
                        platform::ui::saveScreenshot(sub, "gateway_alternate_extensions");
                        extensions->cmdCancel->click();
                    }
                });
            };
            dialog.cmdKeyword->click();
            dialog.cmdContactNotes->click();
            dialog.cmdAltExtension->click();
            // The names come in the order of the three clicks, because each sub-dialog is finished
            // before the next one opens.
            EXPECT_EQ(subDialogs,
                      (std::vector<std::string>{"AlternatesForm", "ContNotesForm", "AltExtnsForm"}));
            ASSERT_EQ(dialog.KeywordList->count(), 1);
            // The keyword was typed as "Plum'bing"; the apostrophe is dropped on the way into the
            // list.
            EXPECT_EQ(dialog.KeywordList->item(0)->text(), "Plumbing");
            EXPECT_EQ(dialog.txtFirstName->text(), "Dora");
            dialog.cmdUpdate->click();
            // Updating stores the contact and disables the button again but leaves the dialog
            // open, hence the separate close.
            EXPECT_FALSE(dialog.cmdUpdate->isEnabled());
            dialog.cmdClose->click();
        });
    };
    pages.AddDirectoryButton->click();
    ASSERT_TRUE(shown);
    // Handles events for up to 5000 ms while the search fills the grid, and goes on as soon as the
    // one row is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pages.DirectoryGrid->rowCount() == 1; }, 5000));
    ASSERT_EQ(pages.DirectoryGrid->rowCount(), 1);
    EXPECT_EQ(pages.DirectoryGrid->item(0, 1)->text(), "2004");
    EXPECT_EQ(pages.DirectoryGrid->item(0, 2)->text(), "Dora");
    platform::ui::saveScreenshot(*main_, "gateway_main_directory");

    clickTab(*form->PageControl1, "Directory Keywords");
    clickTab(*form->KeywordsPageControl, "Keyword Fields");
    EXPECT_EQ(pages.DisplayedOptions->count(), 0);
    // The add button moves the current row of the available list, so a row has to be made current
    // first.
    pages.AvailableOptions->setCurrentRow(0);
    pages.AddButton->click();
    EXPECT_EQ(pages.DisplayedOptions->count(), 1);
    EXPECT_TRUE(pages.cmdDirectorySettingsUpdate->isEnabled());
    platform::ui::saveScreenshot(*main_, "gateway_keyword_fields");
    pages.cmdDirectorySettingsUpdate->click();

    // Removes answers left over from earlier steps, so that the Ok queued next is the one the
    // close receives.
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(main_->CurrentView(), nullptr) << ::testing::PrintToString(asked());
    EXPECT_EQ(column(1, "SELECT Device_Number FROM Contact_Numbers"), std::vector<std::string>{"2004"});
    EXPECT_EQ(column(1, "SELECT Directory_Group_Name FROM Directory_Groups"),
              std::vector<std::string>{"Default"});
}

INSTANTIATE_TEST_SUITE_P(Engines, GatewayDirectoryForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
