// A tree of the file system's folders that reads each level only when it is first needed, and
// the "Select Directory" dialog on it. Shared by the administration program, the wallboard and
// the voice server manager. Paths end with "/"; the one root is "/". Main thread only.
#pragma once

#include <QDialog>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;

namespace admin {

// Which folders are listed: hidden ones (a leading ".") with Hidden, others with Normal, all
// with All.
enum class DirType { Normal = 1, Hidden = 2, All = 4 };

struct DirListOptions {
    int types = static_cast<int>(DirType::Normal);
    // Whether folders below a "recycled" folder are listed (the folder itself always is).
    bool goBelowRecycleBin = true;
};

// An entry of a folder search.
enum DirAttr { kDirAttrHidden = 0x02, kDirAttrDirectory = 0x10 };
struct TDirRec {
    int Attr = 0;
    std::string Name;
};

// May refuse a folder (its path with "/"): set `doAdd` false.
using AddDirEvent = std::function<void(const std::string& path, bool& doAdd)>;
// Replaces the file system search of a folder (its path with "/"): `first` asks for the first
// entry, then the next; `result` 0 with `rec` filled while there are entries.
using FindDirEvent = std::function<void(const std::string& path, TDirRec& rec, int& result, bool first)>;

// The sub-folders of `path` the options accept, sorted without regard to letter case; unreadable
// folders give none.
std::vector<std::string> ListDirectories(const std::string& path, const DirListOptions& options);
// Whether `path` has at least one such sub-folder; stops at the first.
bool HasDirectory(const std::string& path, const DirListOptions& options);
// The path with one trailing "/", and without it.
std::string AddSlash(const std::string& path);
std::string RemoveSlash(const std::string& path);

class TDirTree : public QTreeView {
public:
    explicit TDirTree(QWidget* parent = nullptr, DirListOptions options = {});

    // Selects the folder, reading the levels on the way; a level missing leaves the selection as
    // it was. Raises std::invalid_argument "Invalid Directory Name" for an empty value; "?" does
    // nothing; a path that does not exist selects the root.
    void SetDirectory(const std::string& path);
    // The selected folder's path, "?" when nothing is selected.
    std::string GetDirectory() const;
    // The node of an exact path, walking only what has been read; none when it is not there.
    QStandardItem* FindNodeByPath(const std::string& path) const;
    void AddDirectory(const std::string& parentPath, const std::string& name);
    void DeleteDirectory(const std::string& path);
    // Reads the tree again and selects the folder selected before; when it is gone, its root;
    // else the last folder selected under the first root whose level is read.
    void Reload();
    // Setting another value reads the tree again.
    void SetDirType(int types);
    void SetGoBelowRecycleBin(bool below);
    // Whether the node's level has been listed.
    static bool IsNodeRead(const QStandardItem& node);
    static std::string NodePath(const QStandardItem& node);

    QStandardItemModel& Model() const { return *model_; }

    AddDirEvent OnAddDir;
    FindDirEvent OnFindDir;
    // After a node's pictures are set.
    std::function<void(QStandardItem& node)> OnGetIcon;

private:
    void readDrives();
    QStandardItem* addNode(QStandardItem* parent, const std::string& path, const std::string& name);
    void readChildren(QStandardItem& node);
    void probeChildren(QStandardItem& node);
    void change(const QModelIndex& current);

    QStandardItemModel* model_;
    DirListOptions options_;
    // The last folder selected under each root, the current folder's at first.
    std::map<std::string, std::string> lastDirs_;
    bool read_ = false;
};

class TDirectorySelectionForm : public QDialog {
public:
    // `start`: the folder selected first, when it exists (else the user's home folder).
    explicit TDirectorySelectionForm(const std::string& start = {}, QWidget* parent = nullptr);

    bool ValidateNewDirEntry(const std::string& name, bool showMessage);
    void SetFormStatus();
    void CreateNewDirectory();
    void DeleteCurrentDirectory();
    void OkClick();

    // The chosen folder; empty on Cancel.
    std::string SelectedDirectory;

    TDirTree* DirTree1;
    QLineEdit* SelectedDirectoryEdit;
    QLineEdit* NewDirectoryEdit;
    QPushButton* CreateButton;
    QPushButton* DeleteButton;
    QPushButton* OkButton;
    QPushButton* CancelButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows the dialog modally; `directory` gets the chosen folder, empty on Cancel.
void LaunchDirectorySelectionForm(std::string& directory);
// The full path of a folder (relative ones from the current folder), empty when it cannot be
// entered.
std::string ExpandDirectoryPath(const std::string& directory);

} // namespace admin
