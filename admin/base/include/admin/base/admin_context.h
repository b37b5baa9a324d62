// The administration program's program-wide state: one object, built by the program's main
// before any window and freed after them, holding the registry snapshot, the operation log, the
// queue-change list of the queue editors and the services the Qt-free units ask of the windows.
// Tests build a fresh one. See docs/admin.md.
//
// The context installs itself as the program's one context while it lives (a nested one stands
// in for the outer until it ends); the program's routines reach it through adminContext().
// Everything in it belongs to the main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "admin/base/typed_texts.h"

namespace platform {
class EventLoop;
class Registry;
} // namespace platform

namespace admin {

class AdminMessages;
class TLoadProgress;
class TRegistryData;
class TOpLogFile;

class TAdminContext {
public:
    TAdminContext();
    // Frees the operation log and the registry snapshot.
    ~TAdminContext();
    TAdminContext(const TAdminContext&) = delete;
    TAdminContext& operator=(const TAdminContext&) = delete;

    // Where the program's files lie: AAOutput.Txt, AdminLogs.txt and the schema scripts. The
    // data root unless main or a test sets another.
    std::filesystem::path ProgramFolder;
    // The settings store every registry snapshot reads (not owned; set by main or a test).
    platform::Registry* Registry = nullptr;
    // The message boxes and the cursor (not owned; set by the frame or a test).
    AdminMessages* Messages = nullptr;
    // The main thread's loop (not owned); the thread checks pass while there is none.
    platform::EventLoop* MainLoop = nullptr;
    // The load-progress form while one is shown (not owned), or none.
    TLoadProgress* LoadProgress = nullptr;

    // The main window's registry snapshot, read at start.
    std::unique_ptr<TRegistryData> RegistryData;
    // The one operation log, AdminLogs.txt.
    std::unique_ptr<TOpLogFile> OpLog;
    // Whether the exception log, AAOutput.Txt, has been said to fail: once a run (LogException).
    bool ExceptionLogSaid = false;
    // References of the queues edited since the queue-editing view loaded, each once in the
    // order of its first change; and whether the Queue_Details writer only updates those.
    std::vector<std::string> ChangedQueues;
    bool ChangedQueuesOnly = false;
    // The typed fields whose characters were substituted, said before the save.
    TTypedTextNotes TypedTexts;

private:
    TAdminContext* outer_;
};

// The program's context; raises std::logic_error when there is none.
TAdminContext& adminContext();
// The program's context, or none.
TAdminContext* currentAdminContext();
// The check at the entry of a main-thread-only routine; passes while the context has no loop.
void assertMainThread(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                      int line = __builtin_LINE());

} // namespace admin
