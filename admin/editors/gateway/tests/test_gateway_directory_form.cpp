// The gateway editor's directory pages driven through their widgets offscreen: a new contact
// typed into "Contact Properties" is listed, saved and found again; a screenshot of the Main
// Directory page, the contact dialog, its sub-dialogs and the Keyword Fields sub-page.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <tuple>

#include "acd_editor_fixture.h"
#include "admin/gateway/ctgateway_directory_form.h"
#include "admin/gateway/ctgateway_form.h"
#include "admin/queues/acd_editor_form.h"
#include "editor_form_fixture.h"
#include "platform/ui_loop.h"
#include "platform/ui_screenshot.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

// Drives the directory pages through real widget clicks and keystrokes, then checks both the
// widgets and the rows left in the database. The fixture lays down defaults and a small property
// catalogue before a test opens the gateway form, because the tests refer to those rows by their
// refs. Dialogs are handled from hooks: a test installs a callback, clicks the button that opens
// the dialog, and the callback queues the steps that fill it in and close it. Sub-dialogs repeat
// that pattern one level down. Database checks come last, after the form has closed.
class DirectorySite : public AcdEditorSite {
protected:
    void SetUp() override {
        // The base set-up runs first; the lines below build on the context and database it leaves.
        AcdEditorSite::SetUp();
        // The program's loop: the directory search runs in slices on it.
        context_.MainLoop = &loop_;
        insertGatewayDefaults();
        exec("DELETE FROM Contact_Properties"); // the fixture's own catalogue, not the shipped one
        // The ref is the name with P_ in front, so FIRST_NAME is stored as P_FIRST_NAME. The
        // second test writes contact items against that ref by hand, so the prefix must not change
        // on its own.
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "FULL_NAME", "EMAIL", "KEYWORD"})
            exec(std::string(
                     "INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
                     "Keyword_Search_Ind, Permanent_Ind) VALUES ('P_") +
                 name + "', '" + name + "', 50, 'N', 'Y')");
    }
    // The fixture owns the loop, and the context receives only its address.
    platform::ui::QtLoop loop_;
};

// Adds nothing of its own; it joins the directory data to the editor form fixture and gives the
// parameterised tests a name to hang on.
class GatewayDirectoryForm : public EditorFormFixture<DirectorySite, AddEditorViews> {};

TEST_P(GatewayDirectoryForm, ANewContactTypedIntoItsDialogIsListedAndStored) {
    main_->Item("CT &Gateway...")->trigger();
    auto* form = dynamic_cast<TCTGatewayForm*>(main_->CurrentView());
    // The cast gives null when another view, or none, is open. Stopping here keeps the next line
    // from dereferencing it, and the message prints what the program asked.
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TGatewayDirectoryPages& pages = *form->DirectoryPages;
    clickTab(*form->PageControl1, "Main Directory");
    EXPECT_EQ(pages.DirectoryGrid->rowCount(), 0);
    EXPECT_FALSE(pages.ClearDirectoryButton->isEnabled());

    // Set inside the callback and asserted after the click. Without it, a dialog that never
    // appeared would skip the expectations below and the test could still pass them by.
    bool shown = false;
    // The hook must be in place before the button is clicked. It does no work itself: the zero
    // timer puts the steps on the event queue, so they run when the dialog's loop turns. Naming
    // the dialog as the timer's context drops the steps if the dialog is destroyed first.
    pages.OnPropsShown = [&](TPropsForm& dialog) {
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
            // Serves the three sub-dialogs through one hook, telling them apart by type. Each
            // branch ends by clicking a button that closes its dialog, which lets the opening
            // click return.
            dialog.OnDialogShown = [&](QDialog& sub) {
                QTimer::singleShot(0, &sub, [&] {
                    const std::string name = sub.objectName().toStdString();
                    subDialogs.push_back(name);
                    if (auto* keywords = dynamic_cast<TAlternatesForm*>(&sub)) {
                        // The apostrophe is deliberate input: the keyword list is later expected
                        // to hold "Plumbing", without it.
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
            // Names are recorded as the dialogs open, so this checks both that all three appeared
            // and that they followed the order of the clicks.
            EXPECT_EQ(subDialogs,
                      (std::vector<std::string>{"AlternatesForm", "ContNotesForm", "AltExtnsForm"}));
            ASSERT_EQ(dialog.KeywordList->count(), 1);
            EXPECT_EQ(dialog.KeywordList->item(0)->text(), "Plumbing");
            // Going through the sub-dialogs must not wipe what was typed but not yet saved.
            EXPECT_EQ(dialog.txtFirstName->text(), "Dora");
            dialog.cmdUpdate->click();
            // Saving leaves the dialog open with nothing left to save, so closing it takes a
            // separate click.
            EXPECT_FALSE(dialog.cmdUpdate->isEnabled());
            dialog.cmdClose->click();
        });
    };
    pages.AddDirectoryButton->click();
    ASSERT_TRUE(shown);
    // The search fills the grid in slices, so the row may arrive after the click returns. The wait
    // keeps processing events for up to 30 seconds and ends as soon as one row is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pages.DirectoryGrid->rowCount() == 1; }, 30'000));
    // Stops the test when the row is missing, since item() would return null for the cells read
    // next.
    ASSERT_EQ(pages.DirectoryGrid->rowCount(), 1);
    EXPECT_EQ(pages.DirectoryGrid->item(0, 1)->text(), "2004");
    EXPECT_EQ(pages.DirectoryGrid->item(0, 2)->text(), "Dora");
    platform::ui::saveScreenshot(*main_, "gateway_main_directory");

    clickTab(*form->PageControl1, "Directory Keywords");
    clickTab(*form->KeywordsPageControl, "Keyword Fields");
    EXPECT_EQ(pages.DisplayedOptions->count(), 0);
    pages.AvailableOptions->setCurrentRow(0);
    pages.AddButton->click();
    EXPECT_EQ(pages.DisplayedOptions->count(), 1);
    EXPECT_TRUE(pages.cmdDirectorySettingsUpdate->isEnabled());
    platform::ui::saveScreenshot(*main_, "gateway_keyword_fields");
    pages.cmdDirectorySettingsUpdate->click();

    // Leftover answers are dropped first, so the one Ok queued here is the next to be used when
    // the form closes.
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(main_->CurrentView(), nullptr) << ::testing::PrintToString(asked());
    // Comparing the whole column also shows that exactly one number was stored, not merely that
    // 2004 is among them.
    EXPECT_EQ(column(1, "SELECT Device_Number FROM Contact_Numbers"), std::vector<std::string>{"2004"});
    EXPECT_EQ(column(1, "SELECT Directory_Group_Name FROM Directory_Groups"),
              std::vector<std::string>{"Default"});
}

TEST_P(GatewayDirectoryForm,
       AWebDirectoryContactPicksItsDepartmentAlternatesAndAlternateContactsInTheirDialogs) {
    int n = 0;
    // Refs follow list order: DEPT_REF becomes PX1, BRANCH_REF PX2, ALTERNATE_DEPARTMENT PX4 and
    // ALTERNATE_CONTACT_REF PX5. The final check reads by these refs, so new names belong at the
    // end.
    for (const char* name : {"DEPT_REF", "BRANCH_REF", "REGION_REF", "ALTERNATE_DEPARTMENT",
                             "ALTERNATE_CONTACT_REF", "ASSISTANT_CONTACT_REF", "DEPARTMENT"})
        exec("INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
             "Keyword_Search_Ind, Permanent_Ind) VALUES ('PX" +
             std::to_string(++n) + "', '" + name + "', 50, 'N', 'Y')");
    // Region, branch and departments go in from the top down, as each row names the ref of the one
    // above it.
    exec("INSERT INTO Directory_Regions (Dir_Region_Ref, Region_Name) VALUES ('REG000001', 'North')");
    exec("INSERT INTO Directory_Branches (Dir_Branch_Ref, Dir_Region_Ref, Branch_Name, Branch_Code) VALUES "
         "('BRA000001', 'REG000001', 'Leeds', 'LDS')");
    for (const char* dept : {"('DEP000001', 'BRA000001', 'Sales')", "('DEP000002', 'BRA000001', 'Billing')",
                             "('DEP000003', 'BRA000001', 'Support')"})
        exec(std::string("INSERT INTO Directory_Depts (Dir_Dept_Ref, Dir_Branch_Ref, Dept_Name) VALUES ") +
             dept);
    const std::tuple<const char*, const char*, const char*> contacts[] = {{"1", "Anna", "2001"},
                                                                          {"2", "Bob", "2002"}};
    for (const auto& [i, first, number] : contacts) {
        const std::string ref = std::string("CON00000") + i;
        exec("INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type) VALUES ('" + ref + "', 'INTNL')");
        exec("INSERT INTO Contact_Items VALUES ('ITM00000" + std::string(i) + "', '" + ref +
             "', 'P_FIRST_NAME', '" + first + "', 1)");
        exec("INSERT INTO Contact_Numbers VALUES ('NUM00000" + std::string(i) + "', '" + ref + "', '" +
             number + "', 'INTNL', NULL)");
    }
    // The handwritten refs end in 1 and 2; the counters are moved above them so that refs drawn
    // while saving do not collide.
    connect(0).execute("UPDATE Unique_Numbers SET Contact_Unique = 10, Contact_Number_Unique = 10, "
                       "Contact_Item_Unique = 100, Agent_Unique = 10");
    main_->Item("CT &Gateway...")->trigger();
    auto* form = dynamic_cast<TCTGatewayForm*>(main_->CurrentView());
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TGatewayDirectoryPages& pages = *form->DirectoryPages;
    clickTab(*form->PageControl1, "Main Directory");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.DirectoryGrid->rowCount() == 2; }, 30'000));
    pages.DirectoryGrid->setCurrentCell(0, 1); // Anna, 2001

    bool shown = false;
    pages.OnPropsShown = [&](TPropsForm& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            shown = true;
            // The number fields take only their characters; the department list no backslash.
            QTest::keyClicks(dialog.txtBuisness, "01a2-3!");
            EXPECT_EQ(dialog.txtBuisness->text(), "0123");
            QTest::keyClicks(dialog.txtPager, "7(7)/x");
            EXPECT_EQ(dialog.txtPager->text(), "7(7)");
            // lineEdit() is null on a combo box that is not editable, so this must hold before
            // typing into it.
            ASSERT_TRUE(dialog.cmbMainDept->isEditable());
            QTest::keyClicks(dialog.cmbMainDept->lineEdit(), "Back\\office");
            EXPECT_EQ(dialog.cmbMainDept->currentText(), "Backoffice");
            EXPECT_TRUE(dialog.cmbRegion->isVisibleTo(&dialog));
            // A web directory contact picks its department; its region list goes.
            dialog.WebDirContactRadioButton->click();
            EXPECT_FALSE(dialog.cmbMainDept->isEditable());
            EXPECT_FALSE(dialog.cmbRegion->isVisibleTo(&dialog));
            EXPECT_FALSE(dialog.cmdEditDepartment->isEnabled());
            // Three departments plus one further entry make four, with Sales at index 1.
            ASSERT_EQ(dialog.cmbMainDept->count(), 4);
            dialog.cmbMainDept->setCurrentIndex(1);
            EXPECT_EQ(dialog.cmbMainDept->currentText(), "Sales - Leeds");
            EXPECT_TRUE(dialog.cmdEditDepartment->isEnabled());
            std::vector<std::string> subDialogs;
            dialog.OnDialogShown = [&](QDialog& sub) {
                QTimer::singleShot(0, &sub, [&] {
                    subDialogs.push_back(sub.objectName().toStdString());
                    if (auto* depts = dynamic_cast<TAlternateDepartment*>(&sub)) {
                        // Three departments less the main one leaves Billing and Support.
                        EXPECT_EQ(depts->AvailableDepartmenListView->topLevelItemCount(), 2); // not Sales
                        depts->cmdAdd->click(); // the first, Billing, chosen at opening
                        EXPECT_EQ(depts->SelectedDepartmentListView->topLevelItemCount(), 1);
                        EXPECT_TRUE(depts->cmdUpdate->isEnabled());
                        platform::ui::saveScreenshot(sub, "gateway_alternate_departments");
                        depts->cmdUpdate->click();
                    } else if (auto* chooser = dynamic_cast<TAltContacts*>(&sub)) {
                        ASSERT_EQ(chooser->AltContactListView->rowCount(), 1); // Bob; never Anna herself
                        chooser->AltContactListView->setCurrentCell(0, 1);
                        platform::ui::saveScreenshot(sub, "gateway_contact_chooser");
                        chooser->OKbtn->click();
                    } else if (auto* extensions = dynamic_cast<TAltExtnsForm*>(&sub)) {
                        // This click opens the contact chooser, which comes back through the same
                        // hook; the row is there once the chooser has closed with OK.
                        extensions->cmdAddAltContact->click();
                        ASSERT_EQ(extensions->AlterContactGrid->rowCount(), 1);
                        EXPECT_EQ(extensions->AlterContactGrid->item(0, 1)->text(), "2002");
                        EXPECT_FALSE(extensions->SpeedButton1->isEnabled());
                        platform::ui::saveScreenshot(sub, "gateway_alternate_extensions");
                        extensions->cmdUpdate->click();
                        // Update leaves this dialog open, and Cancel then closes it. The alternate
                        // contact already taken over survives, as the stored rows show at the end.
                        extensions->cmdCancel->click();
                    }
                });
            };
            dialog.cmdEditDepartment->click();
            // Billing is an alternate now, no longer a main department.
            EXPECT_EQ(dialog.cmbMainDept->count(), 3);
            EXPECT_EQ(dialog.cmbMainDept->currentText(), "Sales - Leeds");
            dialog.cmdAltExtension->click();
            // AltContacts comes last because it is opened from inside AltExtnsForm, whose name is
            // recorded before its button is clicked.
            EXPECT_EQ(subDialogs,
                      (std::vector<std::string>{"AlternateDepartment", "AltExtnsForm", "AltContacts"}));
            platform::ui::saveScreenshot(dialog, "gateway_contact_properties_web");
            dialog.cmdUpdate->click();
            EXPECT_FALSE(dialog.cmdUpdate->isEnabled());
            dialog.cmdClose->click();
        });
    };
    pages.cmdDirectoryProperties->click();
    ASSERT_TRUE(shown);
    answers_.clear();
    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(main_->CurrentView(), nullptr) << ::testing::PrintToString(asked());
    std::vector<std::string> stored;
    // Values are gathered in property order into one list, so a missing or doubled row shifts the
    // comparison and fails. The branch was never picked by hand: BRA000001 follows from choosing
    // Sales, which belongs to Leeds.
    for (const char* property : {"PX1", "PX2", "PX4", "PX5"})
        for (const std::string& data :
             column(1, std::string(
                           "SELECT Property_Data FROM Contact_Items WHERE Contact_Unique_Ref = 'CON000001' "
                           "AND Contact_Property_Ref = '") +
                           property + "'"))
            stored.push_back(data);
    EXPECT_EQ(stored, (std::vector<std::string>{"DEP000001", "BRA000001", "DEP000002", "CON000002"}));
}

// Both tests run once per engine, four runs in all, so SQL used here has to be valid in SQLite and
// PostgreSQL alike.
INSTANTIATE_TEST_SUITE_P(Engines, GatewayDirectoryForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
