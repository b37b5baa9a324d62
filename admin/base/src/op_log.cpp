/*
 * Appends operation entries to one log file, held open from construction to destruction. A file
 * that cannot be opened does not make the constructor throw: the failure is reported there, and
 * WriteEntry then does nothing.
 */
#include "admin/base/op_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "admin/base/admin_context.h"
#include "admin/base/admin_messages.h"
#include "admin/base/gen_proc.h"
#include "platform/log_file.h"

namespace admin {

TOpLogFile::TOpLogFile(const std::filesystem::path& folder, const std::string& fileName)
    : file_(folder / fileName) {
    assertMainThread();
    fd_ = platform::openAppendOwnerOnly(file_);
    if (fd_ >= 0)
        return;
    // errno is copied at once, since the calls that follow may change it before the message and
    // the exception log use it.
    const int error = errno;
    platform::noteLogWrite(file_, false, error);
    if (AdminMessages* messages = adminMessages())
        messages->Information(LostLogText("operation log", file_, error));
    LogException("TOpLogFile.Create", file_.string() + ": " + std::strerror(error));
}

TOpLogFile::~TOpLogFile() {
    if (fd_ >= 0 && ::close(fd_) != 0)
        LogException("TOpLogFile.Destroy", std::strerror(errno));
}

void TOpLogFile::WriteEntry(const std::string& text) {
    assertMainThread();
    if (fd_ < 0)
        return;
    // One write of the whole line, so a line is never split by another writer's.
    const std::string line = text + "\n";
    if (!platform::writeWhole(fd_, line))
        (void)platform::writeWhole(fd_, line);
}

} // namespace admin
