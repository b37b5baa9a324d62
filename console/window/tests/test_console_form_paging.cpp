// The main window's page action with its real dialogs: the action posts WM_PAGEACTION, whose
// handler shows the group choice and then the paging dialog for the group chosen; the form
// variables point at each dialog only while it is shown.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "console/dialogs/page_group_form.h"
#include "console/dialogs/paging_form.h"
#include "console/model/paging.h"
#include "console/window/console_form_paging.h"
#include "console_form_fixture.h"
#include "platform/ui_actions.h"

namespace console::testing {
namespace {

TEST_F(ConsoleFormTest, ThePageActionRunsTheGroupChoiceAndThePagingDialog) {
    ASSERT_TRUE(make(environment()));
    auto group = std::make_unique<TPageGroup>();
    group->GroupRef = "G1";
    group->Name = "Porters";
    context->G_ConsolePageGroupList->Add("G1", group.get());
    context->G_PageGroupList->Add("G1", std::move(group));

    TConsoleFormPaging* paging = form->Paging();
    ASSERT_NE(paging, nullptr);
    std::string title, to;
    bool choiceShown = false;
    // Each modal dialog in turn, as the operator answers them.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (TSelectPageGroupForm* choice = paging->SelectPageGroupForm(); choice && choice->isVisible()) {
            choiceShown = true;
            choice->PageButton->click();
        } else if (TPagingForm* page = paging->PagingForm(); page && page->isVisible()) {
            title = page->windowTitle().toStdString();
            to = page->ToEdit->text().toStdString();
            page->CloseWith(console::ModalResult::mrCancel);
        }
    });
    driver.start(10);
    form->SetActionEnabled(WindowAction::CallControlPageAction, true);
    form->ActionOf(WindowAction::CallControlPageAction)->trigger();
    ASSERT_TRUE(until([&] { return !to.empty(); }));
    EXPECT_TRUE(choiceShown);
    EXPECT_EQ(title, "Paging Group");
    EXPECT_EQ(to, "Porters");
    ASSERT_TRUE(until([&] { return paging->PagingForm() == nullptr; }));
    EXPECT_EQ(paging->SelectPageGroupForm(), nullptr);
    EXPECT_TRUE(logged(R"x("TConsoleForm.CallControlPageActionExecute","WM_PAGEACTION")x"));
    EXPECT_TRUE(logged(R"x("TConsoleForm.WMPageAction")x"));
}

} // namespace
} // namespace console::testing
