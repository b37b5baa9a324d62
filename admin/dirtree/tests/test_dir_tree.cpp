// The folder tree's lazy reading and the folder selection dialog's create, delete and choice.
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin/admin_context.h"
#include "admin/dir_tree.h"
#include "admin/ui_messages.h"
#include "db_test_support.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"

namespace admin {
namespace {

using platform::ui::ModalResult;

class AdminDirTree : public ::testing::Test {
protected:
    AdminDirTree() {
        context_.ProgramFolder = root_;
        context_.Messages = &messages_;
        for (const char* dir : {"Beta/inner/deep", "alpha", ".hidden", "recycled/below"})
            std::filesystem::create_directories(root_ / dir);
    }
    std::string root() const { return AddSlash(root_.string()); }

    platform::db::testing::TempDir folder_{"dirtree"};
    std::filesystem::path root_ = std::filesystem::canonical(std::filesystem::path(folder_.path()));
    UiAdminMessages messages_;
    platform::ui::ScriptedAnswers answers_;
    TAdminContext context_;
};

TEST_F(AdminDirTree, ListsSortedAndReadsALevelOnlyWhenWalkedThrough) {
    EXPECT_EQ(ListDirectories(root(), {}), (std::vector<std::string>{"alpha", "Beta", "recycled"}));
    EXPECT_EQ(ListDirectories(root(), {static_cast<int>(DirType::All), true}),
              (std::vector<std::string>{".hidden", "alpha", "Beta", "recycled"}));
    EXPECT_TRUE(ListDirectories(root() + "recycled/", {static_cast<int>(DirType::Normal), false}).empty());
    EXPECT_TRUE(ListDirectories(root() + "missing/", {}).empty());

    TDirTree tree;
    tree.SetDirectory(root() + "Beta");
    EXPECT_EQ(tree.GetDirectory(), root() + "Beta/");
    QStandardItem* beta = tree.FindNodeByPath(root() + "Beta");
    ASSERT_NE(beta, nullptr);
    // Beta itself is not listed yet: only a placeholder gives it its expand button.
    EXPECT_FALSE(TDirTree::IsNodeRead(*beta));
    tree.expand(beta->index());
    EXPECT_TRUE(TDirTree::IsNodeRead(*beta));
    ASSERT_EQ(beta->rowCount(), 1);
    EXPECT_EQ(TDirTree::NodePath(*beta->child(0)), root() + "Beta/inner/");
    EXPECT_FALSE(TDirTree::IsNodeRead(*beta->child(0)));
    EXPECT_EQ(beta->child(0)->rowCount(), 1); // probed: "deep" is below

    // A missing level leaves the selection; a missing path selects the root; empty is refused.
    tree.SetDirectory(root() + "alpha");
    EXPECT_EQ(tree.GetDirectory(), root() + "alpha/");
    tree.SetDirectory("/no/such/folder");
    EXPECT_EQ(tree.GetDirectory(), "/");
    EXPECT_THROW(tree.SetDirectory(""), std::invalid_argument);
}

TEST_F(AdminDirTree, TheDialogCreatesOnlyNewFoldersAndReturnsTheChoice) {
    TDirectorySelectionForm form(root());
    form.show();
    EXPECT_EQ(form.SelectedDirectoryEdit->text().toStdString(), root());
    EXPECT_FALSE(form.CreateButton->isEnabled());
    platform::ui::saveScreenshot(form, "directory_selection");

    // A name that exists: the message, and nothing new.
    form.NewDirectoryEdit->setText("alpha");
    ASSERT_TRUE(form.CreateButton->isEnabled());
    answers_.push(ModalResult::Ok);
    form.CreateButton->click();
    ASSERT_EQ(answers_.asked().size(), 1u);
    EXPECT_EQ(
        answers_.asked()[0].text,
        "The specified directory already exists.\r\rPlease ensure the directory specified is a new one.");
    EXPECT_EQ(ListDirectories(root(), {}).size(), 3u);

    // Forbidden characters are said; nothing is made.
    struct Case {
        const char* name;
        bool valid;
    };
    for (const Case& c : {Case{"  ", false}, Case{"a/b", false}, Case{"x?", false}, Case{"<y>", false},
                          Case{" new one ", true}})
        EXPECT_EQ(form.ValidateNewDirEntry(c.name, false), c.valid) << c.name;

    // A new name is made and selected.
    form.NewDirectoryEdit->setText("gamma");
    form.CreateButton->click();
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "gamma"));
    EXPECT_EQ(form.DirTree1->GetDirectory(), root() + "gamma/");
    EXPECT_TRUE(form.NewDirectoryEdit->text().isEmpty());

    // A folder without sub-folders may be deleted after the Yes.
    ASSERT_TRUE(form.DeleteButton->isEnabled());
    answers_.clear();
    answers_.push(ModalResult::Yes);
    form.DeleteCurrentDirectory();
    EXPECT_FALSE(std::filesystem::exists(root_ / "gamma"));
    EXPECT_EQ(form.DirTree1->FindNodeByPath(root() + "gamma"), nullptr);

    form.DirTree1->SetDirectory(root() + "alpha");
    form.OkButton->click();
    EXPECT_EQ(form.SelectedDirectory, root() + "alpha/");
}

} // namespace
} // namespace admin
