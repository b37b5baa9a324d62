// The folder tree's lazy reading and the folder selection dialog's create, delete and choice.
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/dirtree/dir_tree.h"
#include "admin/frame/ui_messages.h"
#include "db_test_support.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"

namespace admin {
namespace {

using platform::ui::ModalResult;

// Works on a real temporary folder with mixed-case names, a hidden folder, a recycle folder with
// content and a chain three levels deep, so that sorting, filtering and lazy reading each have
// something to act on.
class AdminDirTree : public ::testing::Test {
protected:
    AdminDirTree() {
        context_.ProgramFolder = root_;
        context_.Messages = &messages_;
        for (const char* dir : {"Beta/inner/deep", "alpha", ".hidden", "recycled/below"})
            std::filesystem::create_directories(root_ / dir);
    }
    // The canonical path has no trailing slash, while node paths do; this form can be compared
    // with them directly.
    std::string root() const { return AddSlash(root_.string()); }

    platform::db::testing::TempDir folder_{"dirtree"};
    // Must follow folder_, whose path it is built from.
    std::filesystem::path root_ = std::filesystem::canonical(std::filesystem::path(folder_.path()));
    UiAdminMessages messages_;
    platform::ui::ScriptedAnswers answers_;
    TAdminContext context_;
};

TEST_F(AdminDirTree, ListsSortedAndReadsALevelOnlyWhenWalkedThrough) {
    // The default options leave out the hidden folder but keep the recycle folder itself.
    EXPECT_EQ(ListDirectories(root(), {}), (std::vector<std::string>{"alpha", "Beta", "recycled"}));
    EXPECT_EQ(ListDirectories(root(), {static_cast<int>(DirType::All), true}),
              (std::vector<std::string>{".hidden", "alpha", "Beta", "recycled"}));
    EXPECT_EQ(ListDirectories(root(), {static_cast<int>(DirType::Hidden), true}),
              std::vector<std::string>{".hidden"});
    // The only entry, "below", would have the path ".../recycled/below/", which runs on past the
    // recycle folder and is refused.
    EXPECT_TRUE(ListDirectories(root() + "recycled/", {static_cast<int>(DirType::Normal), false}).empty());
    EXPECT_EQ(ListDirectories(root(), {static_cast<int>(DirType::Normal), false}).size(), 3u);
    // A search that fails to open its folder ends at once and yields no names.
    EXPECT_TRUE(ListDirectories(root() + "missing/", {}).empty());

    TDirTree tree;
    // Walking to Beta reads the levels above it, not Beta itself.
    tree.SetDirectory(root() + "Beta");
    EXPECT_EQ(tree.GetDirectory(), root() + "Beta/");
    QStandardItem* beta = tree.FindNodeByPath(root() + "Beta");
    ASSERT_NE(beta, nullptr);
    // Beta itself is not listed yet: only a placeholder gives it its expand button.
    EXPECT_FALSE(TDirTree::IsNodeRead(*beta));
    // Expanding fires the handler that reads Beta and then probes "inner", which is why the one
    // child below is itself unread yet has a row.
    tree.expand(beta->index());
    EXPECT_TRUE(TDirTree::IsNodeRead(*beta));
    ASSERT_EQ(beta->rowCount(), 1);
    EXPECT_EQ(TDirTree::NodePath(*beta->child(0)), root() + "Beta/inner/");
    EXPECT_FALSE(TDirTree::IsNodeRead(*beta->child(0)));
    EXPECT_EQ(beta->child(0)->rowCount(), 1); // probed: "deep" is below

    // A missing level leaves the selection; a missing path selects the root; empty is refused.
    tree.SetDirectory(root() + "alpha");
    EXPECT_EQ(tree.GetDirectory(), root() + "alpha/");
    // The path is not on disk, so it is replaced by "/" before the walk begins.
    tree.SetDirectory("/no/such/folder");
    EXPECT_EQ(tree.GetDirectory(), "/");
    EXPECT_THROW(tree.SetDirectory(""), std::invalid_argument);
}

TEST_F(AdminDirTree, AReloadReturnsToTheFolderOrItsRootOrTheLastOneSelected) {
    TDirTree tree(nullptr, {static_cast<int>(DirType::All), true});
    tree.SetDirectory(root() + "Beta/inner");
    // All nodes are rebuilt, so the folder is found again by its path and the levels above it are
    // read anew.
    tree.Reload();
    EXPECT_EQ(tree.GetDirectory(), root() + "Beta/inner/");

    // A folder the new setting hides: its root.
    tree.SetDirectory(root() + ".hidden");
    ASSERT_EQ(tree.GetDirectory(), root() + ".hidden/");
    // The folder still exists on disk, so SetDirectory walks towards it, finds no node for it and
    // selects nothing; Reload then falls back to "/".
    tree.SetDirType(static_cast<int>(DirType::Normal));
    EXPECT_EQ(tree.GetDirectory(), "/");
    EXPECT_EQ(tree.FindNodeByPath(root() + ".hidden"), nullptr);

    // Nothing selected: the folder last selected, or the root when it is gone.
    tree.SetDirectory(root() + "alpha");
    // An invalid index is not recorded, so the tree still remembers "alpha" as the folder last
    // selected.
    tree.setCurrentIndex({});
    tree.Reload();
    EXPECT_EQ(tree.GetDirectory(), root() + "alpha/");
    tree.SetDirectory(root() + "Beta/inner/deep");
    tree.setCurrentIndex({});
    // Removed behind the tree's back, so the remembered path fails the disk check during Reload
    // and the root is taken.
    std::filesystem::remove(root_ / "Beta/inner/deep");
    tree.Reload();
    EXPECT_EQ(tree.GetDirectory(), "/");
}

TEST_F(AdminDirTree, TheHandlersSearchRefuseAndDecorate) {
    // A search of our own: three folders and a file under the root, nothing deeper.
    const std::vector<TDirRec> entries{{kDirAttrDirectory, "zeta"},
                                       {0, "notes.txt"},
                                       {kDirAttrDirectory | kDirAttrHidden, ".cache"},
                                       {kDirAttrDirectory, "Alpha"},
                                       {kDirAttrDirectory, "skip"}};
    std::vector<std::string> searched;
    // One position serves all searches. That works because each search ends or is abandoned before
    // the next begins, and a new one resets it.
    size_t at = 0;
    TDirTree tree;
    tree.OnFindDir = [&](const std::string& path, TDirRec& rec, int& result, bool first) {
        if (first) {
            searched.push_back(path);
            at = 0;
        }
        // Only "/" has entries. Any result other than 0 ends a search, so the other folders appear
        // empty.
        result = path == "/" && at < entries.size() ? 0 : 18;
        if (result == 0)
            rec = entries[at++];
    };
    // Paths reach the handler with their trailing slash, so the comparison must include it.
    tree.OnAddDir = [](const std::string& path, bool& add) { add = path != "/skip/"; };
    int decorated = 0;
    tree.OnGetIcon = [&](QStandardItem& node) {
        EXPECT_FALSE(node.icon().isNull());
        ++decorated;
    };
    // The constructor read the root from the disk before the handlers were set; this repeats it
    // through them.
    tree.Reload();
    tree.SetDirectory("/");
    tree.expand(tree.Model().item(0)->index());
    QStandardItem* top = tree.Model().item(0);
    // Of five entries, the file is no folder, ".cache" is dropped as hidden and "skip" is refused
    // by the handler, which leaves two.
    ASSERT_EQ(top->rowCount(), 2);
    EXPECT_EQ(TDirTree::NodePath(*top->child(0)), "/Alpha/");
    EXPECT_EQ(TDirTree::NodePath(*top->child(1)), "/zeta/");
    EXPECT_EQ(top->child(0)->rowCount(), 0); // probed through the handler: nothing below
    // The root, Alpha and zeta. Placeholders are not added through addNode and do not count.
    EXPECT_EQ(decorated, 3);
    // The first "/" is the probe during Reload, the second is the full read on expanding, and the
    // last two are the probes of the new children in sorted order.
    EXPECT_EQ(searched, (std::vector<std::string>{"/", "/", "/Alpha/", "/zeta/"}));

    // Refusing the root leaves the tree empty.
    tree.OnAddDir = [](const std::string&, bool& add) { add = false; };
    tree.Reload();
    EXPECT_EQ(tree.Model().rowCount(), 0);
    EXPECT_EQ(tree.GetDirectory(), "?");
}

TEST_F(AdminDirTree, TheDialogCreatesOnlyNewFoldersAndReturnsTheChoice) {
    TDirectorySelectionForm form(root());
    form.show();
    EXPECT_EQ(form.SelectedDirectoryEdit->text().toStdString(), root());
    // A folder is selected, but the name is still empty.
    EXPECT_FALSE(form.CreateButton->isEnabled());
    platform::ui::saveScreenshot(form, "directory_selection");

    // A name that exists: the message, and nothing new.
    form.NewDirectoryEdit->setText("alpha");
    ASSERT_TRUE(form.CreateButton->isEnabled());
    // Queued before the click, because the message is answered while the click is being handled.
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
    // Messages are off, so no answers are needed. The last case passes because outer blanks are
    // trimmed for the check and an inner blank is allowed.
    for (const Case& c : {Case{"  ", false}, Case{"a/b", false}, Case{"x?", false}, Case{"<y>", false},
                          Case{" new one ", true}})
        EXPECT_EQ(form.ValidateNewDirEntry(c.name, false), c.valid) << c.name;

    // A new name is made and selected.
    form.NewDirectoryEdit->setText("gamma");
    form.CreateButton->click();
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "gamma"));
    // The new node was added to the tree and then selected, so the dialog moves into the folder it
    // made.
    EXPECT_EQ(form.DirTree1->GetDirectory(), root() + "gamma/");
    EXPECT_TRUE(form.NewDirectoryEdit->text().isEmpty());

    // A folder without sub-folders may be deleted after the Yes.
    ASSERT_TRUE(form.DeleteButton->isEnabled());
    answers_.clear();
    answers_.push(ModalResult::Yes);
    // Called directly, since its button is hidden in the dialog. The Yes queued above lets the
    // removal go ahead.
    form.DeleteCurrentDirectory();
    EXPECT_FALSE(std::filesystem::exists(root_ / "gamma"));
    EXPECT_EQ(form.DirTree1->FindNodeByPath(root() + "gamma"), nullptr);

    form.DirTree1->SetDirectory(root() + "alpha");
    form.OkButton->click();
    // The choice is the text of the edit, which holds the node's path and so ends in a slash.
    EXPECT_EQ(form.SelectedDirectory, root() + "alpha/");
}

} // namespace
} // namespace admin
