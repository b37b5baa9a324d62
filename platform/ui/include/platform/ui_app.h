// Application services: one running instance per user, help by context number, and dragging
// with a picture. GUI thread only.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QtGlobal>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QObject;
class QWidget;

namespace platform::ui {

// Called by every windowed program before its QApplication, so that its terminal shows only
// what the program means to say. Without XDG_RUNTIME_DIR (a root shell, xvfb-run, a service)
// Qt warns at each start and falls back to a folder in /tmp: the program gets its own instead,
// "runtime" in the data root (mode 0700), where no other account can change it
// (untrustedFileFault, platform/paths.h): made only in a data root that passed that check, through
// the descriptor it opened, and never by root in another account's data root.
// Qt's messages then go to standard error as before,
// less the platform plugins' notes on what they do not support (isPlatformNote).
void prepareWindowedProgram();
// The note a platform plugin without a feature prints whenever a window uses it (the offscreen
// plugin's size hints, its raise()): it says nothing about the program.
bool isPlatformNote(QtMsgType type, const QString& message);

// One instance of a program per data root. The first start listens on a local socket in the
// data root; a later start finds it, asks it to raise its window and is told to exit. Where the
// folder fails untrustedFileFault (platform/paths.h; root on another account's data root), no
// socket is made there: the start runs unguarded and says why on standard error.
class SingleInstance {
public:
    // `name` names the program ("zarazeri"); the socket is <folder>/<name>.instance.
    explicit SingleInstance(const std::string& name, std::filesystem::path folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True: this is the only instance (it now answers later starts). False: another instance
    // runs and has been asked to raise itself; the caller exits with code 0. A socket that cannot
    // be made (in a folder another account may change, or at a path too long for one) is said on
    // standard error, and the start runs unguarded (true).
    bool claim();
    // Runs on the first instance when a later start asks it to come to the front.
    std::function<void()> onRaise;
    // Brings a window to the front (restoring it when minimised); the usual onRaise.
    static void raiseWindow(QWidget* window);

    const std::filesystem::path& socketPath() const { return path_; }

private:
    std::filesystem::path path_;
    QLocalServer* server_ = nullptr;
};

// Help pages as HTML files in one folder: "<context>.html" for a context number, "index.html"
// for the contents, "search.html" for the keyword search. Pages are opened by the viewer program
// with the page's path as its one argument (never through a shell).
class HelpFolder {
public:
    // `viewer` empty: $CALLPLEXA_HELP_VIEWER, else /usr/bin/xdg-open.
    explicit HelpFolder(std::filesystem::path folder, std::string viewer = {});

    // The page for a context (the contents when there is none); empty when neither exists.
    std::filesystem::path pageFor(int context) const;
    bool showContext(int context);
    bool showContents();
    bool showKeywordSearch();
    const std::string& lastError() const { return error_; }
    const std::string& viewer() const { return viewer_; }

private:
    bool open(const std::filesystem::path& page);
    std::filesystem::path folder_;
    std::string viewer_;
    std::string error_;
};

// The help context of an object: its own "helpContext" property or that of its nearest parent
// with one; `fallback` when none has one.
int helpContextOf(const QObject* object, int fallback);

// Dragging inside the program: a picture with a hot spot under the mouse, and a payload that
// drop targets read while the drag lasts.
struct DragRequest {
    QWidget* source = nullptr;
    QPixmap image;
    QPoint hotSpot;
    std::any payload;
};
// Runs the drag until the drop or cancel; returns true when it was dropped on a target that
// accepted it.
bool startDrag(DragRequest request);
// The payload of the drag in progress, or nullptr.
const std::any* currentDragPayload();
// The request of the drag in progress (its picture and hot spot), or nullptr.
const DragRequest* currentDrag();
// Replaces the drag's modal run (tests drop by script): gets the request, returns "dropped".
void setDragRunner(std::function<bool(const DragRequest&)> runner);
// The MIME type our drags carry.
extern const char* const kDragMimeType;

} // namespace platform::ui
