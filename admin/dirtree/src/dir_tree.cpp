#include "admin/dir_tree.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "admin/admin_messages.h"
#include "admin/gen_proc.h"

namespace admin {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kReadRole = Qt::UserRole + 2;
// The text of the child that only gives a folder its expand button.
constexpr const char* kPlaceholder = "**";

bool accepted(const std::string& path, const std::string& name, const DirListOptions& options) {
    if (name == "." || name == "..")
        return false;
    const bool all = options.types & static_cast<int>(DirType::All);
    if (!all && name[0] == '.' && !(options.types & static_cast<int>(DirType::Hidden)))
        return false;
    if (!options.goBelowRecycleBin) {
        // The recycle folder is listed; nothing below it.
        const QString lower = QString::fromStdString(path).toLower();
        if (lower.contains("/recycled/"))
            return false;
    }
    return true;
}

// Calls `take` with each accepted sub-folder's name until it answers false.
template <class Take>
void forEachDirectory(const std::string& path, const DirListOptions& options, Take take) {
    std::error_code error;
    std::filesystem::directory_iterator it(path, std::filesystem::directory_options::skip_permission_denied,
                                           error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (!it->is_directory(typeError) || typeError)
            continue;
        const std::string name = it->path().filename().string();
        if (accepted(path, name, options) && !take(name))
            return;
    }
}

// The child of `node` whose path is `path`, or none.
QStandardItem* childWithPath(const QStandardItem& node, const std::string& path) {
    for (int i = 0; i < node.rowCount(); ++i)
        if (TDirTree::NodePath(*node.child(i)) == path)
            return node.child(i);
    return nullptr;
}

void inform(const std::string& text) {
    if (AdminMessages* messages = adminMessages())
        messages->Information(text);
}

} // namespace

std::string AddSlash(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

std::string RemoveSlash(const std::string& path) {
    return path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

std::vector<std::string> ListDirectories(const std::string& path, const DirListOptions& options) {
    std::vector<std::string> names;
    forEachDirectory(path, options, [&](const std::string& name) {
        names.push_back(name);
        return true;
    });
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool HasDirectory(const std::string& path, const DirListOptions& options) {
    bool found = false;
    forEachDirectory(path, options, [&](const std::string&) {
        found = true;
        return false;
    });
    return found;
}

TDirTree::TDirTree(QWidget* parent, DirListOptions options)
    : QTreeView(parent), model_(new QStandardItemModel(this)), options_(options) {
    setObjectName("DirTree");
    setModel(model_);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (QStandardItem* node = model_->itemFromIndex(index)) {
            readChildren(*node);
            for (int i = 0; i < node->rowCount(); ++i)
                probeChildren(*node->child(i));
        }
    });
    Reload();
}

bool TDirTree::IsNodeRead(const QStandardItem& node) {
    return node.data(kReadRole).toBool();
}

std::string TDirTree::NodePath(const QStandardItem& node) {
    return node.data(kPathRole).toString().toStdString();
}

QStandardItem* TDirTree::addNode(QStandardItem* parent, const std::string& path, const std::string& name) {
    auto* node = new QStandardItem(QString::fromStdString(name));
    node->setData(QString::fromStdString(AddSlash(path)), kPathRole);
    node->setData(false, kReadRole);
    parent->appendRow(node);
    return node;
}

void TDirTree::readChildren(QStandardItem& node) {
    if (IsNodeRead(node))
        return;
    HourglassCursor hourglass;
    node.removeRows(0, node.rowCount());
    node.setData(true, kReadRole);
    const std::string path = NodePath(node);
    for (const std::string& name : ListDirectories(path, options_))
        addNode(&node, path + name, name);
}

void TDirTree::probeChildren(QStandardItem& node) {
    if (IsNodeRead(node) || node.rowCount() > 0)
        return;
    if (HasDirectory(NodePath(node), options_))
        node.appendRow(new QStandardItem(kPlaceholder));
}

void TDirTree::Reload() {
    const std::string remembered = model_->rowCount() ? GetDirectory() : std::string("?");
    model_->clear();
    QStandardItem* root = addNode(model_->invisibleRootItem(), "/", "/");
    probeChildren(*root);
    if (remembered != "?")
        SetDirectory(remembered);
}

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
    scrollTo(node->index(), QAbstractItemView::PositionAtTop);
}

std::string TDirTree::GetDirectory() const {
    const QStandardItem* node = model_->itemFromIndex(currentIndex());
    if (!node || NodePath(*node).empty())
        return "?";
    return NodePath(*node);
}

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
    const std::string first = !start.empty() && std::filesystem::is_directory(start, error)
                                  ? start
                                  : QDir::homePath().toStdString();
    DirTree1->SetDirectory(first);
    SelectedDirectory.clear();
    SetFormStatus();
}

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
        const std::string path = parent + name;
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            inform("The specified directory already exists.\r\rPlease ensure the directory specified is a "
                   "new one.");
            NewDirectoryEdit->setFocus();
            return;
        }
        if (!std::filesystem::create_directory(path, error) || error) {
            inform("A problem has occurred attempting to create new directory:\r" + path);
            return;
        }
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

std::string ExpandDirectoryPath(const std::string& directory) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::canonical(directory, error);
    if (error || !std::filesystem::is_directory(full, error))
        return {};
    return full.string();
}

} // namespace admin
