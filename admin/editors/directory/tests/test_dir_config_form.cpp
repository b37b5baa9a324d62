// The gateway editor's Directory Groups, External CLI and Directory Configuration pages driven
// through their widgets offscreen: a group, an external entry, a job title, regions sorted by a
// header click, a branch with a queue dropped into it, departments reordered in their priority
// group and an icon set are typed in and saved, and the directory is exported; a screenshot of
// every page and sub-page.
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

#include "acd_editor_fixture.h"
#include "admin/directory/dir_config_form.h"
#include "admin/gateway/ctgateway_directory_form.h"
#include "admin/gateway/ctgateway_form.h"
#include "admin/queues/acd_editor_form.h"
#include "editor_form_fixture.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

class ConfigSite : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        insertGatewayDefaults();
        exec("DELETE FROM Contact_Properties"); // the fixture's own catalogue, not the shipped one
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "COMPANY_NAME"})
            exec(std::string(
                     "INSERT INTO Contact_Properties (Contact_Property_Ref, Property_Name, Property_Size, "
                     "Keyword_Search_Ind, Permanent_Ind) VALUES ('P_") +
                 name + "', '" + name + "', 50, 'N', 'Y')");
        exec("INSERT INTO Contact_Header (Contact_Unique_Ref, Contact_Type) VALUES ('CON000001', 'INTNL')");
        exec("INSERT INTO Contact_Items VALUES ('ITM000001', 'CON000001', 'P_FIRST_NAME', 'Anna', 1)");
        exec("INSERT INTO Contact_Items VALUES ('ITM000002', 'CON000001', 'P_LAST_NAME', 'Smith', 1)");
        exec("INSERT INTO Contact_Numbers VALUES ('NUM000001', 'CON000001', '2001', 'INTNL', NULL)");
        exec("INSERT INTO Contact_Numbers VALUES ('NUM000002', 'CON000001', '2999', 'INTN2', NULL)");
        for (const char* q : {"'QUE000001', 'Sales'", "'QUE000002', 'Accounts'"})
            exec(
                std::string("INSERT INTO Queue_Details (Queue_Unique_Ref, Queue_Name, Queue_Type) VALUES (") +
                q + ", 'ACDQ')");
        exec("UPDATE Default_Details SET Default_Redirection_Type = 'RQUE', Default_Redirection_Dest = "
             "'QUE000002'");
        connect(0).execute("UPDATE Unique_Numbers SET Contact_Unique = 10, Contact_Number_Unique = 10, "
                           "Contact_Item_Unique = 100");
    }
};

class DirectoryConfigForm : public EditorFormFixture<ConfigSite, AddEditorViews> {
protected:
    static void clickHeader(platform::ui::TableView& view, int column) {
        QHeaderView* h = view.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 5, 5));
    }
    static std::vector<std::string> rows(const TEditorRows& r) {
        std::vector<std::string> out;
        for (int i = 0; i < r.Count(); ++i)
            out.push_back(r.CellText(i, 0));
        return out;
    }
    static std::vector<std::string> items(const QListWidget& l) {
        std::vector<std::string> out;
        for (int i = 0; i < l.count(); ++i)
            out.push_back(l.item(i)->text().toStdString());
        return out;
    }
    // A drop as a drag from the list `from` (its entry `row`) would end, at the point of `target`.
    static void drop(TDragList& target, const char* from, int row, QPoint at) {
        QMimeData data;
        data.setData(TDragList::kMimeType, QByteArray(from) + "\n" + QByteArray::number(row));
        // The drop goes to the widget that took the drag's entry, as in a real drag.
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target.viewport(), &enter);
        QDropEvent event(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target.viewport(), &event);
    }
    static void activate(QComboBox& combo, const QString& text) {
        const int at = combo.findText(text);
        combo.setCurrentIndex(at);
        emit combo.activated(at);
    }
};

TEST_P(DirectoryConfigForm, EveryDirectoryPageTakesWhatIsTypedAndTheSaveStoresIt) {
    main_->Item("CT &Gateway...")->trigger();
    auto* form = dynamic_cast<TCTGatewayForm*>(main_->CurrentView());
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    TDirectoryConfigPages& p = *form->ConfigPages;

    // Directory groups: a new group takes one device, flagged by Check All.
    clickTab(*form->PageControl1, "Directory Groups");
    EXPECT_EQ(p.AvailableDevicesGrid->rowCount(), 2);
    EXPECT_FALSE(p.GroupNameEdit->isEnabled());
    p.NewDirectoryGroupButton->click();
    QTest::keyClicks(p.GroupNameEdit, "Sales");
    QTest::keyClicks(p.GroupDescEdit, "Sales desk");
    p.AvailableDevicesGrid->selectRow(0);
    EXPECT_TRUE(p.AddGroupDeviceButton->isEnabled());
    p.AddGroupDeviceButton->click();
    ASSERT_EQ(p.UsedDevicesGrid->rowCount(), 1);
    EXPECT_EQ(p.UsedDevicesGrid->item(0, 1)->checkState(), Qt::Unchecked);
    p.UsedDevicesGrid->item(0, 1)->setCheckState(Qt::Checked);
    EXPECT_EQ(p.Groups().Used.at(0).Blf, "Y");
    p.ClearAllBLFBtn->click();
    EXPECT_EQ(p.UsedDevicesGrid->item(0, 1)->checkState(), Qt::Unchecked);
    p.CheckAllBLFBtn->click();
    EXPECT_EQ(p.UsedDevicesGrid->item(0, 1)->checkState(), Qt::Checked);
    p.UpdateDirectoryGroupButton->click();
    EXPECT_EQ(rows(p.Groups().GroupRows), std::vector<std::string>{"Sales"});
    EXPECT_FALSE(p.GroupNameEdit->isEnabled());
    p.DirectoryGroupListView->selectRow(0);
    EXPECT_EQ(p.GroupNameEdit->text(), "Sales");
    EXPECT_EQ(p.UsedDevicesGrid->item(0, 0)->text(), "2001");
    EXPECT_EQ(p.UsedDevicesGrid->item(0, 2)->text(), "Anna");
    platform::ui::saveScreenshot(*main_, "gateway_directory_groups");

    // External CLI: the hyphen is not typed into Business 1 but is into Fax.
    clickTab(*form->PageControl1, "External CLI");
    p.NewCLIButton->click();
    QTest::keyClicks(p.ExternalEdits[TExternalCLIPage::kFirstName], "Zoe");
    QTest::keyClicks(p.ExternalEdits[TExternalCLIPage::kLastName], "Ward");
    QTest::keyClicks(p.ExternalEdits[TExternalCLIPage::kCompany], "Acme");
    QTest::keyClicks(p.ExternalEdits[TExternalCLIPage::kBusiness1], "0113-496");
    QTest::keyClicks(p.ExternalEdits[TExternalCLIPage::kFax], "0113-497");
    EXPECT_EQ(p.ExternalEdits[TExternalCLIPage::kBusiness1]->text(), "0113496");
    EXPECT_EQ(p.ExternalEdits[TExternalCLIPage::kFax]->text(), "0113-497");
    p.UpdateExtCliButton->click();
    EXPECT_EQ(rows(p.ExternalCLI().CLIRows), std::vector<std::string>{"Zoe Ward"});
    EXPECT_FALSE(p.UpdateExtCliButton->isEnabled());
    platform::ui::saveScreenshot(*main_, "gateway_external_cli");

    // Job titles: the code is upper case.
    clickTab(*form->PageControl1, "Directory Configuration");
    platform::ui::PageControl& sub = *p.DirectoryConfigurationSubPageControl;
    EXPECT_EQ(sub.currentWidget(), p.DirectoryGeneralTabSheet);
    p.DirectoryJobTitleNewButton->click();
    QTest::keyClicks(p.DirectoryFullJobTitleEdit, "Manager");
    QTest::keyClicks(p.DirectoryJobTitleEdit, "mgr");
    EXPECT_EQ(p.DirectoryJobTitleEdit->text(), "MGR");
    p.DirectoryJobTitleUpdateButton->click();
    ASSERT_EQ(rows(p.Structure().JobTitleRows), std::vector<std::string>{"Manager"});
    EXPECT_EQ(p.Structure().JobTitleRows.CellText(0, 1), "MGR");
    platform::ui::saveScreenshot(*main_, "gateway_job_titles");

    // Regions: the first header click sorts descending, the second ascending.
    clickTab(sub, " Regions ");
    for (const char* name : {"North", "South"}) {
        p.DirectoryRegionNewButton->click();
        QTest::keyClicks(p.DirectoryRegionNameEdit, name);
        p.DirectoryRegionUpdateButton->click();
    }
    EXPECT_EQ(rows(p.Structure().RegionRows), (std::vector<std::string>{"North", "South"}));
    clickHeader(*p.DirectoryRegionsListView, 0);
    EXPECT_EQ(rows(p.Structure().RegionRows), (std::vector<std::string>{"South", "North"}));
    clickHeader(*p.DirectoryRegionsListView, 0);
    EXPECT_EQ(rows(p.Structure().RegionRows), (std::vector<std::string>{"North", "South"}));
    platform::ui::saveScreenshot(*main_, "gateway_regions");

    // Branches: a queue dropped from Available Queues; a drop from the list itself is refused.
    clickTab(sub, " Branches ");
    ASSERT_EQ(items(*p.AvailableQueuesListView), (std::vector<std::string>{"Accounts", "Sales"}));
    p.DirectoryBranchNewButton->click();
    QTest::keyClicks(p.DirectoryBranchNameEdit, "Leeds");
    choose(*p.DirectoryBranchRegionsComboBox, "North");
    drop(*p.SelectedQueuesListView, "AvailableQueuesListView", 1, QPoint(5, 5));
    EXPECT_EQ(items(*p.SelectedQueuesListView), std::vector<std::string>{"Sales"});
    drop(*p.SelectedQueuesListView, "SelectedQueuesListView", 0, QPoint(5, 5));
    EXPECT_EQ(items(*p.SelectedQueuesListView), std::vector<std::string>{"Sales"});
    EXPECT_EQ(items(*p.AvailableQueuesListView), std::vector<std::string>{"Accounts"});
    p.DirectoryBranchUpdateButton->click();
    EXPECT_EQ(rows(p.Structure().BranchRows), std::vector<std::string>{"Leeds"});
    EXPECT_EQ(p.Structure().BranchRows.CellText(0, 1), "North");
    platform::ui::saveScreenshot(*main_, "gateway_branches");

    // Departments, then their order in the branch.
    clickTab(sub, "Departments");
    for (const char* name : {"Sales", "Support", "Audit"}) {
        p.DirectoryDepartmentNewButton->click();
        QTest::keyClicks(p.DirectoryDepartmentNameEdit, name);
        activate(*p.DirectoryDepartmentRegionsComboBox, "North");
        activate(*p.DirectoryDepartmentBranchComboBox, "Leeds");
        p.DirectoryDepartmentUpdateButton->click();
        ASSERT_TRUE(asked().empty());
    }
    activate(*p.DirDeptPriorityBranchesComboBox, "Leeds");
    ASSERT_EQ(items(*p.DirDeptPriorityListView), (std::vector<std::string>{"Sales", "Support", "Audit"}));
    EXPECT_EQ(p.DirDeptPriorityListView->currentRow(), 0);
    EXPECT_FALSE(p.DirDeptMoveUpSpeedBtn->isEnabled());
    p.DirDeptPriorityListView->setCurrentRow(2);
    p.DirDeptMoveUpSpeedBtn->click();
    EXPECT_EQ(items(*p.DirDeptPriorityListView), (std::vector<std::string>{"Sales", "Audit", "Support"}));
    // Dropped on the last entry, the first goes to the end.
    const QRect last = p.DirDeptPriorityListView->visualItemRect(p.DirDeptPriorityListView->item(2));
    drop(*p.DirDeptPriorityListView, "DirDeptPriorityListView", 0, last.center());
    EXPECT_EQ(items(*p.DirDeptPriorityListView), (std::vector<std::string>{"Audit", "Support", "Sales"}));
    EXPECT_TRUE(p.DirDeptPriorityUpdateButton->isEnabled());
    p.DirDeptPriorityUpdateButton->click();
    EXPECT_FALSE(p.DirDeptPriorityUpdateButton->isEnabled());
    // Entering the list with nothing selected shows its first department.
    clickTab(sub, " Regions ");
    clickTab(sub, "Departments");
    EXPECT_TRUE(p.DirectoryDepartmentNameEdit->text().isEmpty());
    QFocusEvent entered(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(p.DirectoryDepartmentsListView, &entered);
    EXPECT_EQ(p.DirectoryDepartmentNameEdit->text(), "Audit");
    activate(*p.DirDeptPriorityBranchesComboBox, "Leeds");
    platform::ui::saveScreenshot(*main_, "gateway_departments");

    // Icon sets, and the upload group's button once the server is typed.
    clickTab(sub, " Icons ");
    const std::filesystem::path icon =
        platform::ui::screenshotFile("dir_config_icon").replace_extension(".ico");
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(30, 90, 200));
    ASSERT_TRUE(picture.save(QString::fromStdString(icon.string()), "ICO"));
    p.DirectoryIconSetNewButton->click();
    QTest::keyClicks(p.DirectoryIconSetNameEdit, "Blue");
    for (QLineEdit* e : p.IconEdits)
        QTest::keyClicks(e, QString::fromStdString(icon.string()));
    p.DirectoryIconSetUpdateButton->click();
    EXPECT_GE(p.Structure().IconSetRows.RowOf(p.Structure().ShownIconSet()), 0);
    EXPECT_EQ(p.DirectoryIconSetNameEdit->text(), "Blue");
    EXPECT_FALSE(p.IconImages[0]->pixmap().isNull());
    EXPECT_FALSE(p.UploadIconsButton->isEnabled());
    QTest::keyClicks(p.WebServerEdit, "web.example.org");
    EXPECT_TRUE(p.UploadIconsButton->isEnabled());
    platform::ui::saveScreenshot(*main_, "gateway_icon_sets");
    // Not sent: the connection edit is no pending change for the close.
    p.WebServerEdit->clear();
    p.Structure().ConnectionChanged = false;
    ASSERT_TRUE(asked().empty());

    // The export asks for the file and writes the workbook under that name with ".xls".
    clickTab(*form->PageControl1, "Main Directory");
    const std::filesystem::path book = platform::ui::screenshotFile("dir_config_export");
    std::filesystem::remove(book.string() + ".xls");
    answers_.pushSaveFile(book.string());
    answers_.push(ModalResult::Ok);
    form->DirectoryPages->ExportButton->click();
    EXPECT_TRUE(std::filesystem::exists(book.string() + ".xls"));
    EXPECT_EQ(asked(), std::vector<std::string>{"Contacts exported successfully."});

    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(main_->CurrentView(), nullptr) << ::testing::PrintToString(asked());
    EXPECT_EQ(column(1, "SELECT BLF FROM Directory_Group_Numbers"), std::vector<std::string>{"Y"});
    EXPECT_EQ(column(1, "SELECT Contact_Type FROM Contact_Header WHERE Contact_Type = 'EXTNL'"),
              std::vector<std::string>{"EXTNL"});
    EXPECT_EQ(column(1, "SELECT Dept_Name FROM Directory_Depts ORDER BY Dept_Priority"),
              (std::vector<std::string>{"Audit", "Support", "Sales"}));
    EXPECT_EQ(column(1, "SELECT Queue_Unique_Ref FROM Directory_Branch_Queues"),
              std::vector<std::string>{"QUE000001"});
}

INSTANTIATE_TEST_SUITE_P(Engines, DirectoryConfigForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
