#include "platform/ui_app.h"

#include <algorithm>

#include "platform/owned_fd.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui_text.h"

#include <QDrag>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QVariant>
#include <QWidget>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace platform::ui {

// ---------------------------------------------------------------------------------------------
// The start of a windowed program

bool isPlatformNote(QtMsgType type, const QString& message) {
    // "This plugin does not support <feature>()": propagateSizeHints() at a window's layout,
    // raise() when a second start brings the first to the front, and the like.
    static const QLatin1String lead("This plugin does not support ");
    if (type != QtWarningMsg || !message.startsWith(lead) || !message.endsWith(QLatin1String("()")))
        return false;
    const QStringView feature = QStringView(message).mid(lead.size()).chopped(2);
    return !feature.isEmpty() &&
           std::all_of(feature.begin(), feature.end(), [](QChar c) { return c.isLetter(); });
}

void prepareWindowedProgram() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Never made by root in another account's data root (a manager's there): the folder would be
    // root's, and Qt's own fallback serves as well.
    if ((!runtime || !*runtime) && !otherAccountsDataRoot()) {
        try {
            const std::filesystem::path root = dataRoot(), own = root / "runtime";
            // Qt makes its sockets and files there: only a folder no other account can change (a
            // link of another account's there would lead them anywhere), else Qt's own fallback. The
            // data root is judged before anything is made in it.
            std::string why;
            if (const platform::detail::Fd folder(openTrustedFile(root, why)); folder.get() >= 0) {
                ::mkdirat(folder.get(), "runtime", 0700);
                why = untrustedFileFault(own);
            }
            if (why.empty()) {
                ::chmod(own.c_str(), 0700); // safe by name: only root or this account can change it
                setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
            } else {
                std::fprintf(stderr, "%s; it is not used as the runtime folder\n", why.c_str());
            }
        } catch (const std::filesystem::filesystem_error&) {
            // No data root: Qt makes do with its own fallback, and says so.
        }
    }
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (isPlatformNote(type, message))
            return;
        const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
    });
}

// ---------------------------------------------------------------------------------------------
// SingleInstance

namespace {
constexpr int kConnectWaitMs = 1000;
const QByteArray kRaiseRequest = "raise\n";
} // namespace

SingleInstance::SingleInstance(const std::string& name, std::filesystem::path folder) {
    if (folder.empty())
        folder = dataRoot();
    path_ = folder / (name + ".instance");
}

SingleInstance::~SingleInstance() {
    if (server_) {
        server_->close(); // removes the socket file
        delete server_;
    }
}

bool SingleInstance::claim() {
    if (server_)
        return true;
    // The socket and Qt's temporary folder for it are made, and their mode set, by name: in a
    // folder another account may change, that account would choose where. Such a start runs
    // unguarded and says what to change.
    if (std::string why = untrustedFileFault(path_.parent_path()); !why.empty()) {
        std::fprintf(stderr,
                     "%s; %s is not made, so another instance of this program may start on the same "
                     "data root\n",
                     why.c_str(), path_.c_str());
        return true;
    }
    const QString path = QString::fromStdString(path_.string());
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(kConnectWaitMs)) {
            probe.write(kRaiseRequest);
            probe.waitForBytesWritten(kConnectWaitMs);
            probe.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: whatever socket file is left belongs to an instance that died.
    QLocalServer::removeServer(path);
    server_ = new QLocalServer;
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        const bool lostRace = server_->serverError() == QAbstractSocket::AddressInUseError;
        const std::string why = server_->errorString().toStdString();
        delete server_;
        server_ = nullptr;
        if (lostRace) // to an instance starting at the same moment: let that one run
            return false;
        // Not made at all (a path too long for a socket, say): the start is no second instance.
        std::fprintf(
            stderr,
            "%s cannot be made (%s), so another instance of this program may start on the same data root\n",
            path_.c_str(), why.c_str());
        return true;
    }
    QObject::connect(server_, &QLocalServer::newConnection, server_, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                const QByteArray got = peer->readAll();
                if (got.contains("raise") && onRaise)
                    onRaise();
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}

void SingleInstance::raiseWindow(QWidget* window) {
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// ---------------------------------------------------------------------------------------------
// HelpFolder

HelpFolder::HelpFolder(std::filesystem::path folder, std::string viewer)
    : folder_(std::move(folder)), viewer_(std::move(viewer)) {
    if (viewer_.empty()) {
        const char* env = std::getenv("CALLPLEXA_HELP_VIEWER");
        viewer_ = env && *env ? env : "/usr/bin/xdg-open";
    }
}

std::filesystem::path HelpFolder::pageFor(int context) const {
    std::error_code ec;
    const auto page = folder_ / (std::to_string(context) + ".html");
    if (context > 0 && std::filesystem::is_regular_file(page, ec))
        return page;
    const auto index = folder_ / "index.html";
    if (std::filesystem::is_regular_file(index, ec))
        return index;
    return {};
}

bool HelpFolder::open(const std::filesystem::path& page) {
    if (page.empty()) {
        error_ = "no help page in " + folder_.string();
        return false;
    }
    Process viewer;
    if (!viewer.start(viewer_, {page.string()})) {
        error_ = viewer.error();
        return false;
    }
    viewer.detach();
    error_.clear();
    return true;
}

int helpContextOf(const QObject* object, int fallback) {
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        const QVariant context = o->property("helpContext");
        if (context.isValid())
            return context.toInt();
    }
    return fallback;
}

bool HelpFolder::showContext(int context) {
    return open(pageFor(context));
}
bool HelpFolder::showContents() {
    return open(pageFor(0));
}

bool HelpFolder::showKeywordSearch() {
    std::error_code ec;
    const auto search = folder_ / "search.html";
    return open(std::filesystem::is_regular_file(search, ec) ? search : pageFor(0));
}

// ---------------------------------------------------------------------------------------------
// Dragging

const char* const kDragMimeType = "application/x-callplexa-drag";

namespace {
std::optional<DragRequest> gDrag;
std::function<bool(const DragRequest&)> gRunner;
} // namespace

void setDragRunner(std::function<bool(const DragRequest&)> runner) {
    gRunner = std::move(runner);
}

const std::any* currentDragPayload() {
    return gDrag ? &gDrag->payload : nullptr;
}
const DragRequest* currentDrag() {
    return gDrag ? &*gDrag : nullptr;
}

bool startDrag(DragRequest request) {
    if (gDrag)
        return false; // one drag at a time
    gDrag = std::move(request);
    bool dropped = false;
    if (gRunner) {
        dropped = gRunner(*gDrag);
    } else if (gDrag->source) {
        auto* drag = new QDrag(gDrag->source);
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kDragMimeType), QByteArray());
        drag->setMimeData(mime);
        if (!gDrag->image.isNull()) {
            drag->setPixmap(gDrag->image);
            drag->setHotSpot(gDrag->hotSpot);
        }
        dropped = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction) != Qt::IgnoreAction;
    }
    gDrag.reset();
    return dropped;
}

} // namespace platform::ui
