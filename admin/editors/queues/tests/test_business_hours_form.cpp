// The ACD editor's "Break Hours" page driven through its widgets offscreen, the boxes answered by
// ScriptedAnswers: breaks of a queue, a template with a break, and its copy into the queue, saved
// by "&OK"; a screenshot of each sub-page.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>

#include <memory>

#include "acd_editor_fixture.h"
#include "admin/app/main_form.h"
#include "admin/frame/ui_messages.h"
#include "admin/queues/acd_editor_form.h"
#include "admin/queues/business_hours_form.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"
#include "platform/ui_views.h"

namespace admin::testing {
namespace {

using platform::ui::ModalResult;

class BusinessHoursForm : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
             "Reason_Permanent) VALUES ('RSN000007', 'OOT', 'NIGHT', 'Night', 'N')");
        connect(0).execute("UPDATE Unique_Numbers SET OOH_Template_Unique = 2");
        context_.Messages = &uiMessages_;
        writeKey("Configuration\\Defaults", "DisplayLogin", "NO");
        main_ = std::make_unique<TQdxConfigurationForm>(context_, *registry_);
        AddEditorViews(*main_, context_);
        main_->FormCreate();
        main_->resize(790, 570);
        main_->show();
    }
    void TearDown() override {
        main_.reset();
        AcdEditorSite::TearDown();
    }
    TQDXConfigForm* openEditor() {
        main_->Item("&Call Plexa ACD...")->trigger();
        return dynamic_cast<TQDXConfigForm*>(main_->CurrentView());
    }
    static void clickTab(platform::ui::PageControl& pages, const std::string& caption) {
        for (int i = 0; i < pages.count(); ++i)
            if (pages.tabText(i).toStdString() == caption)
                QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(i).center());
    }
    static void choose(QComboBox& combo, const QString& text) {
        combo.setCurrentIndex(combo.findText(text));
        emit combo.activated(combo.currentIndex());
    }
    // The break's controls as a user sets them: a day (or the date), the times, a device.
    static void enter(TBreakControls& c, const QString& day, QDate date, QTime from, QTime to,
                      const QString& device) {
        if (day.isEmpty()) {
            c.dateRadio->click();
            c.date->setDate(date);
        } else {
            c.dayRadio->click();
            c.day->setCurrentIndex(c.day->findText(day));
        }
        c.start->setTime(from);
        c.end->setTime(to);
        c.destType->setCurrentIndex(c.destType->findText("Device"));
        c.dest->setEditText(device);
    }
    std::vector<std::string> asked() {
        std::vector<std::string> out;
        for (const auto& request : answers_.asked())
            out.push_back(request.text);
        answers_.clear();
        return out;
    }

    UiAdminMessages uiMessages_;
    platform::ui::ScriptedAnswers answers_;
    std::unique_ptr<TQdxConfigurationForm> main_;
};

TEST_P(BusinessHoursForm, BreaksAndATemplateCopiedIntoTheQueueAreStoredThroughThePage) {
    TQDXConfigForm* form = openEditor();
    ASSERT_NE(form, nullptr) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Queues");
    form->QueueNewButton->click();
    QTest::keyClicks(form->QueueNameEdit, "Sales");
    QTest::keyClicks(form->QueueLocationEdit, "2000");
    form->QueueUpdateButton->click();
    ASSERT_EQ(form->Editor().QueueRows().Count(), 1) << ::testing::PrintToString(asked());
    clickTab(*form->PageControl1, "Break Hours");
    TBusinessHoursForm& page = *form->BreakHoursPage;
    ASSERT_TRUE(page.NightSeviceQueueCombo->isVisible());
    ASSERT_EQ(page.NightSeviceQueueCombo->currentText(), "Sales");
    EXPECT_FALSE(page.BHUpdateButton->isEnabled());

    const QDate nextWeek = QDate::currentDate().addDays(7);
    page.BHNewButton->click();
    enter(page.Break, "Monday", {}, QTime(12, 0), QTime(13, 0), "5000");
    page.BHUpdateButton->click();
    page.BHNewButton->click();
    enter(page.Break, "", nextWeek, QTime(1, 0), QTime(2, 0), "5001");
    page.BHUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    TBusinessHours& hours = form->Editor().BusinessHours();
    ASSERT_EQ(hours.DayRows().Count(), 1);
    EXPECT_EQ(hours.DayRows().CellText(0, 1), "12:00:00");
    ASSERT_EQ(hours.DateRows().Count(), 1);
    EXPECT_EQ(hours.DateRows().CellText(0, 0), nextWeek.toString("dd/MM/yyyy").toStdString());
    // The 08:00:00-18:00:00 break around the Monday one is refused.
    page.BHNewButton->click();
    enter(page.Break, "Monday", {}, QTime(8, 0), QTime(18, 0), "5000");
    answers_.push(ModalResult::Ok);
    page.BHUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kBreakClashMessage});
    EXPECT_EQ(hours.DayRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "business_hours_queue_breaks");
    // Leaving the refused break asks; Yes drops it.
    answers_.push(ModalResult::Yes);
    clickTab(*page.NightServiceSubPageControl, "Break Hours Templates");
    EXPECT_EQ(asked().size(), 1u);

    page.BHTemplateNewButton->click();
    QTest::keyClicks(page.BHTemplateNameEdit, " Week#end ");
    EXPECT_EQ(page.BHTemplateNameEdit->text(), " Weekend ");
    page.BHTemplateUpdateButton->click();
    ASSERT_EQ(hours.TemplateRows().Count(), 1) << ::testing::PrintToString(asked());
    EXPECT_EQ(hours.TemplateRows().CellText(0, 0), "Weekend");
    platform::ui::saveScreenshot(*main_, "business_hours_templates");
    clickTab(*page.TemplatePageControl, "Template Configuration");
    ASSERT_EQ(page.TemplateComboBox->currentText(), "Weekend");
    page.BHTemplateBreakNewButton->click();
    enter(page.TemplateBreak, "Tuesday", {}, QTime(9, 0), QTime(10, 0), "5002");
    page.BHTemplateBreakUpdateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{});
    ASSERT_EQ(hours.TemplateDayRows().Count(), 1);
    platform::ui::saveScreenshot(*main_, "business_hours_template_configuration");

    clickTab(*page.NightServiceSubPageControl, "Template Assignment");
    EXPECT_EQ(page.BHTemplateAssignmentQueuesListView->selectedRows(), std::vector<int>{0});
    EXPECT_EQ(page.BHTemplatesComboBox->currentText(), "Weekend - (Default)");
    platform::ui::saveScreenshot(*main_, "business_hours_template_assignment");
    answers_.push(ModalResult::Yes);
    page.ApplyBHTemplateButton->click();
    EXPECT_EQ(asked(), std::vector<std::string>{kAppendOrOverwriteQuestion});
    EXPECT_EQ(hours.DayRows().Count(), 2);

    answers_.push(ModalResult::Ok);
    form->CloseButton->click();
    EXPECT_EQ(main_->CurrentView(), nullptr);
    EXPECT_EQ(column(1, "SELECT Destination FROM Out_Of_Hours_Details ORDER BY Destination"),
              (std::vector<std::string>{"5000", "5001", "5002"}));
    EXPECT_EQ(column(1, "SELECT BH_Template_Desc FROM Out_Of_Hours_Templates"),
              std::vector<std::string>{"Weekend"});
}

INSTANTIATE_TEST_SUITE_P(Engines, BusinessHoursForm, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

} // namespace
} // namespace admin::testing
