// The control helpers of the views, and the confirmation box.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/frame/form_helpers.h"
#include "admin/frame/ui_messages.h"
#include "db_test_support.h"
#include "platform/registry.h"
#include "platform/ui_app.h"
#include "platform/ui_list_box.h"
#include "platform/ui_message_box.h"
#include "platform/ui_views.h"

namespace admin {
namespace {

// A box with an edit, a combo, a memo, a list and a button, and an inner box with an edit.
struct GroupBoxes {
    // Declared first because the other members are built with it as parent; it also deletes them,
    // so the plain pointers need no cleanup.
    QGroupBox outer;
    QLineEdit* edit = new QLineEdit(&outer);
    QComboBox* combo = new QComboBox(&outer);
    QPlainTextEdit* memo = new QPlainTextEdit(&outer);
    platform::ui::ReportView* list = new platform::ui::ReportView("List", &outer);
    QPushButton* button = new QPushButton(&outer);
    QGroupBox* inner = new QGroupBox(&outer);
    QLineEdit* innerEdit = new QLineEdit(inner);
};

TEST(AdminGroupBoxes, EnableStateReachesInnerBoxesAndColoursTheirEdits) {
    // With equal colours the checks below could not tell an enabled control from a disabled one.
    ASSERT_NE(WindowColour(), ButtonFaceColour());
    GroupBoxes g;
    SetGroupBoxEnableState(g.outer, false);
    for (QWidget* w : std::vector<QWidget*>{g.edit, g.combo, g.memo, g.list, g.button, g.inner, g.innerEdit})
        EXPECT_FALSE(w->isEnabled());
    // The call changes the contents of the box, not the box itself.
    EXPECT_TRUE(g.outer.isEnabled());
    for (QWidget* w : std::vector<QWidget*>{g.edit, g.combo, g.memo, g.innerEdit})
        EXPECT_EQ(ControlColour(*w), ButtonFaceColour());
    EXPECT_EQ(ControlColour(*g.list), WindowColour()); // lists keep their colour here

    SetGroupBoxEnableState(g.outer, true);
    for (QWidget* w : std::vector<QWidget*>{g.edit, g.combo, g.memo, g.list, g.button, g.inner, g.innerEdit})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(ControlColour(*g.innerEdit), WindowColour());
}

TEST(AdminGroupBoxes, ColourTakesTheBoxsOwnControlsOnly) {
    GroupBoxes g;
    SetGroupBoxColour(g.outer, false);
    for (QWidget* w : std::vector<QWidget*>{g.edit, g.combo, g.list})
        EXPECT_EQ(ControlColour(*w), ButtonFaceColour());
    // The inner edit is not a direct child of the outer box, so its colour is left alone.
    EXPECT_EQ(ControlColour(*g.innerEdit), WindowColour());
    EXPECT_FALSE(g.inner->isEnabled());
    EXPECT_FALSE(g.button->isEnabled());
    EXPECT_FALSE(g.innerEdit->isEnabled()); // through its disabled box
    SetGroupBoxColour(g.outer, true);
    EXPECT_EQ(ControlColour(*g.list), WindowColour());
    // Enabling the inner box is enough here, because the edit's own flag was never cleared.
    EXPECT_TRUE(g.innerEdit->isEnabled());
}

TEST(AdminListViews, LastColumnNarrowsWhileRowsOverflowAndComesBack) {
    platform::ui::ReportView view("List");
    view.setColumns({{"Name", 100}, {"Number", 80}});
    FitListViewColumnToScrollBar(view, 0); // no rows: left alone
    EXPECT_EQ(view.columnWidth(1), 80);
    // The array elements only lend three distinct addresses to the rows.
    int objects[3] = {};
    for (int& o : objects)
        view.addRow({"row", "1"}, &o);
    FitListViewColumnToScrollBar(view, 2);
    // Three rows against two visible ones overflow: 80 - 17 = 63, with 80 stored on the view.
    EXPECT_EQ(view.columnWidth(1), 63);
    FitListViewColumnToScrollBar(view, 2); // the full width is kept, not narrowed again
    EXPECT_EQ(view.columnWidth(1), 63);
    FitListViewColumnToScrollBar(view, 3); // as many rows as fit: unchanged
    EXPECT_EQ(view.columnWidth(1), 63);
    FitListViewColumnToScrollBar(view, 5);
    // Three rows are fewer than five, so the stored 80 comes back.
    EXPECT_EQ(view.columnWidth(1), 80);

    // Rows worked out from the height: ten rows high, nine fit.
    const int rowHeight = view.sizeHintForRow(0);
    // A height of 0 would make the function return early and leave the last check without meaning.
    ASSERT_GT(rowHeight, 0);
    view.resize(300, rowHeight * 10);
    // Seven more rows make ten against the nine that count as fitting, so the column narrows from
    // 80 to 63 again.
    for (int i = 0; i < 7; ++i)
        view.addRow({"more", "2"});
    FitListViewColumnToScrollBar(view, 0);
    EXPECT_EQ(view.columnWidth(1), 63);
}

TEST(AdminListViews, ObjectsAndCaptionsAreFoundInListsAndCombos) {
    // Only the addresses matter. `c` goes into neither list and stands for an unknown object.
    int a = 0, b = 0, c = 0;
    platform::ui::ReportView view("List");
    view.setColumns({{"Name", 100}});
    view.addRow({" Sales "}, &a);
    view.addRow({"Support"}, &b);
    QComboBox combo;
    // The combo holds the objects in the opposite order to the view, so each search has to find
    // its own control's index.
    combo.addItem("first", QVariant::fromValue<void*>(&b));
    combo.addItem("second", QVariant::fromValue<void*>(&a));
    QLineEdit edit;
    EXPECT_EQ(ItemAlreadyExists(&b, &view), 1);
    EXPECT_EQ(ItemAlreadyExists(&c, &view), -1);
    EXPECT_EQ(ItemAlreadyExists(&a, &combo), 1);
    EXPECT_EQ(ItemAlreadyExists(&c, &combo), -1);
    // An edit is neither a report view nor a combo box, so it gives -1 like the null control
    // below.
    EXPECT_EQ(ItemAlreadyExists(&a, &edit), -1);
    EXPECT_EQ(ItemAlreadyExists(&a, nullptr), -1);

    // The stored caption is " Sales ", so this match needs both the trimming and the ignoring of
    // case.
    EXPECT_TRUE(ListViewCaptionExists(view, -1, "SALES"));
    EXPECT_FALSE(ListViewCaptionExists(view, 0, "sales")); // the row being edited itself
    EXPECT_TRUE(ListViewCaptionExists(view, 0, "support"));
    // The whole caption has to match; a shared beginning is not enough.
    EXPECT_FALSE(ListViewCaptionExists(view, -1, "Sales Team"));
}

class AdminDeviceSort : public ::testing::Test {
protected:
    AdminDeviceSort() { context_.ProgramFolder = folder_.path(); }
    // Sorts a list box holding `entries` under the given device configuration and returns each
    // entry as text#index, the index being its place before the sort. That shows where equal
    // entries ended up.
    std::vector<std::string> sorted(const std::string& configuration,
                                    const std::vector<std::string>& entries) {
        // The setting must be in the registry before the TRegistryData below is built from it.
        registry_.openKey("\\Software\\Vel Systems\\Call Plexa\\Server\\Host PBX Configuration", true);
        registry_.writeString("Device Configuration", configuration);
        TRegistryData settings(registry_);
        platform::ui::ListBox box("Devices");
        for (size_t i = 0; i < entries.size(); ++i)
            box.addItem(entries[i], &objects_[i]);
        SortDeviceListBox(box, settings);
        std::vector<std::string> out;
        for (int i = 0; i < box.count(); ++i) {
            // Each entry keeps its object.
            const size_t index = static_cast<size_t>(static_cast<int*>(box.itemObject(i)) - objects_);
            EXPECT_EQ(entries.at(index), box.itemText(i));
            out.push_back(box.itemText(i) + "#" + std::to_string(index));
        }
        return out;
    }
    // Must stay ahead of registry_, whose file path comes from this folder; members are built in
    // order of declaration.
    platform::db::testing::TempDir folder_{"admin-sort"};
    platform::Registry registry_{folder_.file("registry.txt")};
    TAdminContext context_;
    platform::ui::ScriptedAnswers answers_;
    int objects_[8] = {};
};

TEST_F(AdminDeviceSort, NumbersSortByValueKeepingTheOrderOfEqualOnes) {
    struct Case {
        std::string configuration;
        std::vector<std::string> entries, sorted;
    };
    // In the first case 99 and 099 have the same value and stay in the order #1, #3, where a text
    // sort would put "099" first. In the last case "100" sorts as text ahead of the letters, and
    // Alpha stays ahead of alpha because the two are equal without case.
    const std::vector<Case> cases = {
        {"Device Numbers", {"2001", "99", "100", "099", "5"}, {"5#4", "99#1", "099#3", "100#2", "2001#0"}},
        {"Device Numbers", {"20", "1a", "3"}, {"20#0", "1a#1", "3#2"}}, // not a number: unchanged
        {"Device Numbers", {}, {}},
        {"Device Names", {"beta", "Alpha", "100", "alpha"}, {"100#2", "Alpha#1", "alpha#3", "beta#0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sorted(c.configuration, c.entries), c.sorted) << c.configuration;
}

// Stands in for a screen that cannot show a box: the question throws, while the other overrides do
// nothing.
class RaisingMessages final : public AdminMessages {
public:
    void Information(const std::string&) override {}
    ModalAnswer ConfirmYesNo(const std::string&) override { throw std::runtime_error("no screen"); }
    void SetHourglass(bool) override {}
};

TEST(AdminConfirm, AnswersTheButtonPressedAndNoWhenNoBoxCanShow) {
    TAdminContext context;
    UiAdminMessages messages;
    context.Messages = &messages;
    platform::ui::ScriptedAnswers answers;
    // The answers are used in the order pushed, so the first question gets No and the second Yes.
    answers.push(platform::ui::ModalResult::No);
    answers.push(platform::ui::ModalResult::Yes);
    EXPECT_EQ(ConfirmYesNo("Abandon changes?"), ModalAnswer::No);
    EXPECT_EQ(ConfirmYesNo("Abandon changes?"), ModalAnswer::Yes);
    ASSERT_EQ(answers.asked().size(), 2u);
    // The recorded request shows that the free ConfirmYesNo went through UiAdminMessages, with its
    // kind, buttons and text intact.
    EXPECT_EQ(answers.asked()[0].kind, platform::ui::MessageKind::Confirmation);
    EXPECT_EQ(answers.asked()[0].buttons, platform::ui::MessageButtons::YesNo);
    EXPECT_EQ(answers.asked()[0].text, "Abandon changes?");

    RaisingMessages raising;
    // Without a box nothing is abandoned.
    context.Messages = &raising;
    // The exception must not reach the caller; it counts as No, the answer that keeps the user's
    // changes.
    EXPECT_EQ(ConfirmYesNo("Abandon changes?"), ModalAnswer::No);
    // With no messages object there is nobody to ask, which also counts as No.
    context.Messages = nullptr;
    EXPECT_EQ(ConfirmYesNo("Abandon changes?"), ModalAnswer::No);
}

TEST(AdminStart, ASecondStartOfTheProgramFindsTheFirst) {
    platform::db::testing::TempDir folder("admin-start");
    // The guard must stay alive until the second call, since it is what makes that claim fail. It
    // is declared after the folder and so is released before the folder goes.
    std::unique_ptr<platform::ui::SingleInstance> first = CheckSingleInstance(folder.path());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->socketPath().filename(), "qdxconfig.instance");
    EXPECT_EQ(CheckSingleInstance(folder.path()), nullptr);
}

} // namespace
} // namespace admin
