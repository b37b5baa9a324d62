/*
 * Shows the file system as a tree view that is read one level at a time, and builds on it a dialog
 * for choosing, creating and deleting folders. Every listing goes through one enumeration, which
 * takes names from the disk or from a handler, filters them and feeds either a full sorted read or
 * a probe that stops at the first hit. Nodes carry their path and a read flag, and lookups walk
 * down by comparing those paths. The dialog changes the disk first and the tree afterwards, and
 * follows the tree's current index to enable its buttons.
 */
#include "admin/dirtree/dir_tree.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"

namespace admin {

namespace {

// The folder's full path with its trailing slash. The placeholder child carries no such data, so
// its path reads back as empty, which is how the code tells it from a folder.
constexpr int kPathRole = Qt::UserRole + 1;
// False until readChildren has listed the folder. A node with only a placeholder below it is still
// unread.
constexpr int kReadRole = Qt::UserRole + 2;
// The text of the child that only gives a folder its expand button.
constexpr const char* kPlaceholder = "**";

// Expects a path that ends in a slash, since both the recycle test and the handler compare or
// receive it in that form.
bool acceptDir(const std::string& path, const DirListOptions& options, const AddDirEvent* onAddDir) {
    if (!options.goBelowRecycleBin) {
        // The recycle folder is listed; nothing below it.
        const std::string lower = QString::fromStdString(path).toLower().toStdString();
        // The match must reach the end of the path for the folder to pass: "/a/Recycled/" matches
        // at 2, and 2 + 10 equals its length of 12, so it is kept, while "/a/Recycled/b/" is
        // longer and is refused.
        const size_t at = lower.find("/recycled/");
        if (at != std::string::npos && at + std::string("/recycled/").size() != lower.size())
            return false;
    }
    // Stays true unless the handler clears it, so a handler that ignores the argument accepts the
    // folder.
    bool add = true;
    if (onAddDir && *onAddDir)
        (*onAddDir)(path, add);
    return add;
}

// All overrides the other bits. Without it a hidden folder needs Hidden and a plain one needs
// Normal, so Hidden alone lists hidden folders only.
bool attrAccepted(int attr, int types) {
    if (types & static_cast<int>(DirType::All))
        return true;
    const bool hidden = attr & kDirAttrHidden;
    if (hidden && !(types & static_cast<int>(DirType::Hidden)))
        return false;
    return (types & static_cast<int>(DirType::Normal)) || hidden;
}

// The file system's search of a folder, in the form of the search handler.
class FileSearch {
public:
    explicit FileSearch(const std::string& path)
        : it_(path, std::filesystem::directory_options::skip_permission_denied, error_) {}
    // Answers 0 with a record, or 1 at the end or on any error. A folder that cannot be opened
    // therefore looks the same as an empty one.
    int next(TDirRec& rec, bool first) {
        // The iterator already stands on the first entry after construction, so advancing on the
        // first call would skip it.
        if (!first && !error_)
            it_.increment(error_);
        if (error_ || it_ == std::filesystem::directory_iterator())
            return 1;
        rec.Name = it_->path().filename().string();
        // A separate error code, so that one entry whose type cannot be determined counts as no
        // folder without ending the whole search.
        std::error_code typeError;
        const bool directory = it_->is_directory(typeError) && !typeError;
        rec.Attr = (directory ? kDirAttrDirectory : 0) | (rec.Name[0] == '.' ? kDirAttrHidden : 0);
        return 0;
    }

private:
    // Must be declared before it_, because members are initialised in this order and the
    // iterator's constructor writes its error here.
    std::error_code error_;
    std::filesystem::directory_iterator it_;
};

// Calls `take` with each accepted sub-folder's name of `path` until it answers false; the search
// handler, when set, stands in for the file system.
template <class Take>
void forEachDirectory(const std::string& path, const DirListOptions& options, const AddDirEvent* onAddDir,
                      const FindDirEvent* onFindDir, Take take) {
    // The handler is looked up once per search, and the disk is not opened at all when it is set.
    const bool handled = onFindDir && *onFindDir;
    std::optional<FileSearch> files;
    if (!handled)
        files.emplace(path);
    TDirRec rec;
    int result = 0;
    auto find = [&](bool first) {
        // A fresh record for each step, so that a field the handler leaves alone does not carry
        // over from the previous entry.
        rec = TDirRec{};
        // The handler ends the search with any non-zero result. The variable starts at 0 and is
        // kept between calls, so a handler must set it at the end or the loop goes on.
        if (handled)
            (*onFindDir)(path, rec, result, first);
        else
            result = files->next(rec, first);
    };
    for (find(true); result == 0; find(false)) {
        if (!(rec.Attr & kDirAttrDirectory) || rec.Name.empty() || rec.Name == "." || rec.Name == "..")
            continue;
        // The order matters to handlers: OnAddDir is asked before the attributes are checked, so
        // it also hears of folders that the type filter then drops. The name is appended directly,
        // so the path given must end in a slash.
        if (acceptDir(path + rec.Name + "/", options, onAddDir) && attrAccepted(rec.Attr, options.types) &&
            !take(rec.Name))
            return;
    }
}

std::vector<std::string> sortedDirectories(const std::string& path, const DirListOptions& options,
                                           const AddDirEvent* onAddDir, const FindDirEvent* onFindDir) {
    std::vector<std::string> names;
    forEachDirectory(path, options, onAddDir, onFindDir, [&](const std::string& name) {
        names.push_back(name);
        return true;
    });
    // The search gives no useful order, so names are sorted here without regard to case: "alpha"
    // comes before "Beta", which a plain byte comparison would reverse.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

// Stops at the first accepted folder, which keeps the probe for an expand button cheaper than a
// full listing. It applies the same filters as the listing, so a folder whose sub-folders are all
// refused gets no button.
bool anyDirectory(const std::string& path, const DirListOptions& options, const AddDirEvent* onAddDir,
                  const FindDirEvent* onFindDir) {
    bool found = false;
    forEachDirectory(path, options, onAddDir, onFindDir, [&](const std::string&) {
        found = true;
        return false;
    });
    return found;
}

// The child of `node` whose path is `path`, or none.
QStandardItem* childWithPath(const QStandardItem& node, const std::string& path) {
    for (int i = 0; i < node.rowCount(); ++i)
        if (TDirTree::NodePath(*node.child(i)) == path)
            return node.child(i);
    return nullptr;
}

// Without a registered message object the text is dropped silently.
void inform(const std::string& text) {
    if (AdminMessages* messages = adminMessages())
        messages->Information(text);
}

} // namespace

// An empty path becomes "/", so the result is never empty and callers may look at its first
// character.
std::string AddSlash(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

// The root "/" is kept whole, since removing its slash would leave nothing.
std::string RemoveSlash(const std::string& path) {
    return path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

// The path should end in a slash, as names are joined to it for the recycle test. A missing folder
// gives an empty list.
std::vector<std::string> ListDirectories(const std::string& path, const DirListOptions& options) {
    return sortedDirectories(path, options, nullptr, nullptr);
}

bool HasDirectory(const std::string& path, const DirListOptions& options) {
    return anyDirectory(path, options, nullptr, nullptr);
}

TDirTree::TDirTree(QWidget* parent, DirListOptions options)
    : QTreeView(parent), model_(new QStandardItemModel(this)), options_(options) {
    setObjectName("DirTree");
    setModel(model_);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // Seeds the memory for the root with the working directory, so that a Reload with nothing ever
    // selected has a folder to go to.
    lastDirs_["/"] = error ? std::string("/") : AddSlash(current.string());
    // Opening a node replaces its placeholder with the real level, then probes each new child so
    // that those with sub-folders can be opened in turn. The tree thus stays one probe ahead of
    // what is shown.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (QStandardItem* node = model_->itemFromIndex(index)) {
            readChildren(*node);
            for (int i = 0; i < node->rowCount(); ++i)
                probeChildren(*node->child(i));
        }
    });
    // Needs the selection model that setModel created, so it must come after that call.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { change(index); });
    // Runs before a caller can assign any handler, so the first read uses the disk. A caller that
    // sets handlers calls Reload to have the root read through them.
    readDrives();
}

bool TDirTree::IsNodeRead(const QStandardItem& node) {
    return node.data(kReadRole).toBool();
}

std::string TDirTree::NodePath(const QStandardItem& node) {
    return node.data(kPathRole).toString().toStdString();
}

QStandardItem* TDirTree::addNode(QStandardItem* parent, const std::string& path, const std::string& name) {
    auto* node = new QStandardItem(QString::fromStdString(name));
    // Every stored path gets its trailing slash here, and childWithPath relies on that when it
    // compares whole strings.
    node->setData(QString::fromStdString(AddSlash(path)), kPathRole);
    node->setData(false, kReadRole);
    // A folder shows open while selected; the root shows its drive.
    QIcon icon;
    if (parent == model_->invisibleRootItem()) {
        icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    } else {
        icon.addPixmap(style()->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
        icon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    }
    node->setIcon(icon);
    parent->appendRow(node);
    // Called last, when the node has its path, default icon and place in the tree, so the handler
    // can read them and replace the icon.
    if (OnGetIcon)
        OnGetIcon(*node);
    return node;
}

// Lists a level once; later calls return at once until Reload builds new nodes. Any rows present
// before the read, such as the placeholder, are dropped.
void TDirTree::readChildren(QStandardItem& node) {
    if (IsNodeRead(node))
        return;
    HourglassCursor hourglass;
    node.removeRows(0, node.rowCount());
    // Set whatever the listing finds, so that an empty folder is not searched again on each visit.
    node.setData(true, kReadRole);
    const std::string path = NodePath(node);
    for (const std::string& name : sortedDirectories(path, options_, &OnAddDir, &OnFindDir))
        addNode(&node, path + name, name);
}

// Leaves a node alone when its level is known or it already has a row, so repeated expanding adds
// no second placeholder.
void TDirTree::probeChildren(QStandardItem& node) {
    if (IsNodeRead(node) || node.rowCount() > 0)
        return;
    if (anyDirectory(NodePath(node), options_, &OnAddDir, &OnFindDir))
        node.appendRow(new QStandardItem(kPlaceholder));
}

void TDirTree::readDrives() {
    HourglassCursor hourglass;
    // Keeps change() from recording anything while the nodes are being replaced.
    read_ = false;
    model_->clear();
    // When the handler refuses "/", the model stays empty; other methods therefore check for a
    // missing first item.
    if (acceptDir("/", options_, &OnAddDir))
        probeChildren(*addNode(model_->invisibleRootItem(), "/", "/"));
    read_ = true;
}

// Records the selected folder under the path of its top node. Clearing the selection or landing on
// a placeholder records nothing, so the last real folder survives for Reload.
void TDirTree::change(const QModelIndex& current) {
    if (!read_)
        return;
    const QStandardItem* node = model_->itemFromIndex(current);
    if (!node || NodePath(*node).empty())
        return;
    const QStandardItem* root = node;
    while (root->parent())
        root = root->parent();
    lastDirs_[NodePath(*root)] = NodePath(*node);
}

void TDirTree::Reload() {
    // Taken before the nodes are destroyed. With no selection it is "?", which SetDirectory
    // ignores.
    const std::string remembered = GetDirectory();
    readDrives();
    SetDirectory(remembered);
    // Selection can still be missing here when the folder exists on disk but the current filters
    // hide it, or when nothing was selected before.
    if (model_->rowCount() == 0 || currentIndex().isValid())
        return;
    // Gone: its root.
    if (!remembered.empty() && remembered[0] == '/')
        SetDirectory("/");
    if (currentIndex().isValid())
        return;
    try {
        // The first root whose level is read (or that has none), and the folder last selected
        // under it; the root itself when that is gone.
        int row = 0;
        for (;;) {
            const QStandardItem* first = model_->item(row)->child(0);
            if (!first || IsNodeRead(*first) || row + 1 >= model_->rowCount())
                break;
            ++row;
        }
        QStandardItem* root = model_->item(row);
        // A copy, because SetDirectory triggers change(), which may overwrite this very entry
        // before the comparison below. A folder that is gone makes SetDirectory choose "/", the
        // comparison differs, and the root is selected.
        const std::string last = lastDirs_[NodePath(*root)];
        SetDirectory(last);
        if (GetDirectory() != last)
            setCurrentIndex(root->index());
    } catch (const std::exception&) {
    }
}

void TDirTree::SetDirType(int types) {
    if (types == options_.types)
        return;
    options_.types = types;
    Reload();
}

void TDirTree::SetGoBelowRecycleBin(bool below) {
    if (below == options_.goBelowRecycleBin)
        return;
    options_.goBelowRecycleBin = below;
    Reload();
}

// Reads each level on the way down but not the target's own. An empty value throws, and "?" is
// accepted as no change so that GetDirectory's answer can be passed back.
void TDirTree::SetDirectory(const std::string& value) {
    if (value.empty())
        throw std::invalid_argument("Invalid Directory Name");
    if (value == "?")
        return;
    std::string path = AddSlash(value);
    std::error_code error;
    if (!std::filesystem::is_directory(RemoveSlash(path), error))
        path = "/";
    QStandardItem* node = model_->item(0);
    size_t done = 1; // "/" is the root
    // For "/a/b/" the first round finds the slash at 2 and looks for "/a/", the second finds it at
    // 4 and looks for "/a/b/"; then done is 5, the length, and the loop ends. The trailing slash
    // guarantees that find succeeds in every round.
    while (node && done < path.size()) {
        readChildren(*node);
        const size_t next = path.find('/', done);
        QStandardItem* found = childWithPath(*node, path.substr(0, next + 1));
        if (!found)
            return; // a level is missing: the selection stays
        node = found;
        done = next + 1;
    }
    if (!node)
        return;
    setCurrentIndex(node->index());
    // The view opens closed parents while scrolling, and the expanded handler then probes the
    // target and its siblings.
    scrollTo(node->index(), QAbstractItemView::PositionAtTop);
}

std::string TDirTree::GetDirectory() const {
    const QStandardItem* node = model_->itemFromIndex(currentIndex());
    if (!node || NodePath(*node).empty())
        return "?";
    return NodePath(*node);
}

// Looks only at nodes already present and reads nothing, so a folder below an unread level gives
// nullptr even if it exists on disk. An empty value means the root.
QStandardItem* TDirTree::FindNodeByPath(const std::string& value) const {
    const std::string path = AddSlash(value);
    QStandardItem* node = model_->item(0);
    if (!node || path[0] != '/')
        return nullptr;
    size_t done = 1;
    while (node && done < path.size()) {
        const size_t next = path.find('/', done);
        node = childWithPath(*node, path.substr(0, next + 1));
        done = next + 1;
    }
    return node;
}

// Call it after the folder exists on disk: an unread parent is listed afresh and finds it there,
// and only a parent already read gets the node added by hand. An unknown parent is ignored.
void TDirTree::AddDirectory(const std::string& parentPath, const std::string& name) {
    QStandardItem* parent = FindNodeByPath(parentPath);
    if (!parent)
        return;
    if (!IsNodeRead(*parent)) {
        // Its level is listed now, the new folder with it.
        parent->removeRows(0, parent->rowCount());
        readChildren(*parent);
        return;
    }
    probeChildren(*addNode(parent, AddSlash(parentPath) + name, name));
    parent->sortChildren(0);
}

// Removes the node only; the disk is not touched. A top node has no parent(), so its row is taken
// from the invisible root.
void TDirTree::DeleteDirectory(const std::string& path) {
    if (QStandardItem* node = FindNodeByPath(path)) {
        QStandardItem* parent = node->parent() ? node->parent() : model_->invisibleRootItem();
        parent->removeRow(node->row());
    }
}

TDirectorySelectionForm::TDirectorySelectionForm(const std::string& start, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TDirectorySelectionForm");
    setWindowTitle("Select Directory");
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(" Directory Selection ");
    auto* boxLayout = new QVBoxLayout(box);
    DirTree1 = new TDirTree(
        nullptr, DirListOptions{static_cast<int>(DirType::Normal) | static_cast<int>(DirType::All), true});
    boxLayout->addWidget(DirTree1);
    auto* form = new QFormLayout;
    SelectedDirectoryEdit = new QLineEdit;
    SelectedDirectoryEdit->setReadOnly(true);
    NewDirectoryEdit = new QLineEdit;
    NewDirectoryEdit->setMaxLength(255);
    form->addRow("Selected Directory:", SelectedDirectoryEdit);
    form->addRow("New Directory:", NewDirectoryEdit);
    boxLayout->addLayout(form);
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    CreateButton = new QPushButton("C&reate");
    DeleteButton = new QPushButton("&Delete");
    // Hidden but still enabled or disabled by SetFormStatus, because the Delete key consults that
    // state.
    DeleteButton->setVisible(false);
    OkButton = new QPushButton("&OK");
    OkButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel");
    buttons->addWidget(CreateButton);
    buttons->addWidget(DeleteButton);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    resize(420, 460);

    // Connected before the first SetDirectory below, so that the starting folder already fills the
    // edit.
    connect(DirTree1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        SelectedDirectoryEdit->setText(QString::fromStdString(DirTree1->GetDirectory()));
        SetFormStatus();
    });
    connect(NewDirectoryEdit, &QLineEdit::textChanged, this, [this] { SetFormStatus(); });
    connect(CreateButton, &QPushButton::clicked, this, [this] {
        if (ValidateNewDirEntry(NewDirectoryEdit->text().toStdString(), true))
            CreateNewDirectory();
    });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteCurrentDirectory(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        SelectedDirectory.clear();
        reject();
    });

    std::error_code error;
    // A start that is empty or not a folder falls back to the home directory.
    const std::string first = !start.empty() && std::filesystem::is_directory(start, error)
                                  ? start
                                  : QDir::homePath().toStdString();
    DirTree1->SetDirectory(first);
    SelectedDirectory.clear();
    SetFormStatus();
}

// Blank entries are refused without a message; forbidden characters are reported only when asked.
// The check ignores blanks around the name.
bool TDirectorySelectionForm::ValidateNewDirEntry(const std::string& entry, bool showMessage) {
    try {
        const std::string name = QString::fromStdString(entry).trimmed().toStdString();
        if (name.empty())
            return false;
        if (name.find_first_of("/\\:*?\"<>") != std::string::npos) {
            if (showMessage)
                inform("A directory name cannot contain any of the following characters:\r/\\:*?\"<>");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        LogException("TDirectorySelectionForm.ValidateNewDirEntry", e.what());
        return false;
    }
}

void TDirectorySelectionForm::SetFormStatus() {
    try {
        const std::string selected = SelectedDirectoryEdit->text().trimmed().toStdString();
        CreateButton->setEnabled(!NewDirectoryEdit->text().trimmed().isEmpty() && !selected.empty());
        const QStandardItem* node = DirTree1->Model().itemFromIndex(DirTree1->currentIndex());
        // A placeholder counts as a row, so a folder probed and found to have sub-folders is not
        // offered for deletion.
        DeleteButton->setEnabled(node && node->rowCount() == 0);
        std::error_code error;
        OkButton->setEnabled(!selected.empty() && std::filesystem::is_directory(selected, error));
    } catch (const std::exception& e) {
        LogException("TDirectorySelectionForm.SetFormStatus", e.what());
    }
}

void TDirectorySelectionForm::CreateNewDirectory() {
    try {
        const std::string parent = DirTree1->GetDirectory();
        if (parent == "?")
            return;
        const std::string name = NewDirectoryEdit->text().toStdString();
        // GetDirectory's path ends in a slash, so the name can be joined directly.
        const std::string path = parent + name;
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            inform("The specified directory already exists.\r\rPlease ensure the directory specified is a "
                   "new one.");
            NewDirectoryEdit->setFocus();
            return;
        }
        // create_directory can answer false without an error when the folder already exists, so
        // both results are tested.
        if (!std::filesystem::create_directory(path, error) || error) {
            inform("A problem has occurred attempting to create new directory:\r" + path);
            return;
        }
        // The node must be in the tree before SetDirectory can select it.
        DirTree1->AddDirectory(parent, name);
        if (DirTree1->FindNodeByPath(parent))
            DirTree1->SetDirectory(path);
        NewDirectoryEdit->clear();
    } catch (const std::exception& e) {
        LogException("TDirectorySelectionForm.CreateNewDirectory", e.what());
    }
}

void TDirectorySelectionForm::DeleteCurrentDirectory() {
    try {
        const std::string path = DirTree1->GetDirectory();
        std::error_code error;
        if (path == "?" || !std::filesystem::is_directory(path, error)) {
            inform("The specified directory does not exist.\r\rPlease ensure the directory for deletion "
                   "exists.");
            return;
        }
        if (ConfirmYesNo("Are you sure about deleting directory:\r" + path) != ModalAnswer::Yes)
            return;
        // Removes a single empty folder, never its contents, so one that still holds files ends in
        // the message. The node goes only after the disk removal succeeded.
        if (!std::filesystem::remove(RemoveSlash(path), error) || error) {
            inform("A problem has occurred attempting to delete directory:\r" + path);
            return;
        }
        DirTree1->DeleteDirectory(path);
    } catch (const std::exception& e) {
        LogException("TDirectorySelectionForm.DeleteCurrentDirectory", e.what());
    }
}

void TDirectorySelectionForm::OkClick() {
    SelectedDirectory = SelectedDirectoryEdit->text().trimmed().toStdString();
    accept();
}

// Receives keys that the focused child did not use, so Delete inside the name edit still edits
// text. click() does nothing on a disabled button, whereas the direct delete call needs its own
// check.
void TDirectorySelectionForm::keyPressEvent(QKeyEvent* event) {
    // Insert creates, Delete deletes (when it may), as the buttons do.
    if (event->key() == Qt::Key_Insert) {
        CreateButton->click();
        return;
    }
    if (event->key() == Qt::Key_Delete && DeleteButton->isEnabled()) {
        DeleteCurrentDirectory();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The argument is emptied first, so cancelling or an exception leaves it empty.
void LaunchDirectorySelectionForm(std::string& directory) {
    directory.clear();
    try {
        TDirectorySelectionForm form;
        if (form.exec() == QDialog::Accepted)
            directory = form.SelectedDirectory;
    } catch (const std::exception& e) {
        LogException("LaunchDirectorySelectionForm", e.what());
    }
}

// Resolves relative parts and symbolic links to an absolute path. A missing path or a plain file
// gives an empty string.
std::string ExpandDirectoryPath(const std::string& directory) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::canonical(directory, error);
    if (error || !std::filesystem::is_directory(full, error))
        return {};
    return full.string();
}

} // namespace admin
