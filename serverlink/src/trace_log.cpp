#include "serverlink/trace_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/log_file.h"
#include "platform/paths.h"

namespace serverlink {

namespace {

std::string withSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolder(const std::string& path) {
    if (isDirectory(path))
        return true;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return ::mkdir(p.c_str(), 0700) == 0 || isDirectory(path);
}

// Creates or empties `path` owner-only and opens it for writing.
std::FILE* createOwnerOnly(const std::string& path) {
    // Never through another account's link (the trace folder lies in the data root).
    int fd = platform::openFileForWriting(path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        platform::noteLogWrite(path, false, errno); // said once: the trace stops here
        return nullptr;
    }
    ::fchmod(fd, 0600); // an older file may have had wider rights
    std::FILE* f = ::fdopen(fd, "w");
    if (f == nullptr)
        ::close(fd);
    return f;
}

} // namespace

TRuntimeTraceLogging::TRuntimeTraceLogging() : folder_(DefaultFolder()) {}

TRuntimeTraceLogging::~TRuntimeTraceLogging() {
    platform::Locker l(lock_);
    closeFiles();
}

std::string TRuntimeTraceLogging::DefaultFolder() {
    try {
        return withSeparator((platform::programFolder() / "Trace").string());
    } catch (...) {
        return "Trace/";
    }
}

std::string TRuntimeTraceLogging::TraceFileName(const std::string& fileName, int32_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    size_t slash = fileName.find_last_of('/');
    size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return fileName + "_" + digits;
    return fileName.substr(0, dot) + "_" + digits + fileName.substr(dot);
}

void TRuntimeTraceLogging::SetFileName(const std::string& name) {
    platform::Locker l(lock_);
    fileName_ = name;
}

void TRuntimeTraceLogging::SetFolder(const std::string& folder) {
    std::string chosen;
    try {
        if (!folder.empty()) {
            std::string path = platform::normalisePath(folder).string();
            if (makeFolder(path))
                chosen = withSeparator(path);
        }
    } catch (...) {
        chosen.clear();
    }
    if (chosen.empty())
        chosen = DefaultFolder();
    platform::Locker l(lock_);
    folder_ = chosen;
}

void TRuntimeTraceLogging::SetMaxFiles(int64_t count) {
    platform::Locker l(lock_);
    maxFiles_ = count < 1 ? 0 : static_cast<uint32_t>(count > UINT32_MAX ? UINT32_MAX : count);
}

void TRuntimeTraceLogging::SetLinesPerFile(uint32_t count) {
    platform::Locker l(lock_);
    linesPerFile_ = count == 0 ? 1000 : count;
}

std::string TRuntimeTraceLogging::controlPath() const {
    return folder_ + fileName_;
}

bool TRuntimeTraceLogging::writeControl() {
    const std::string path = controlPath();
    if (!platform::replaceFile(path, std::to_string(fileNumber_) + "\n", 0600)) {
        platform::noteLogWrite(path, false, errno); // said once: the trace stops here
        return false;
    }
    // An older file may have had wider rights; changed on the file written, never through a link.
    if (const int fd = platform::openFileForWriting(path, O_WRONLY); fd >= 0) {
        (void)::fchmod(fd, 0600);
        ::close(fd);
    }
    return true;
}

bool TRuntimeTraceLogging::openTraceFile() {
    if (trace_ != nullptr) {
        std::fclose(trace_);
        trace_ = nullptr;
    }
    tracePath_ = folder_ + TraceFileName(fileName_, fileNumber_);
    trace_ = createOwnerOnly(tracePath_);
    lineCount_ = 1;
    if (trace_ == nullptr)
        return false;
    if (!HeaderLine.empty()) {
        std::fputs(HeaderLine.c_str(), trace_);
        std::fputc('\n', trace_);
        std::fflush(trace_);
    }
    return true;
}

bool TRuntimeTraceLogging::StartLogging() {
    platform::Locker l(lock_);
    try {
        closeFiles();
        if (!makeFolder(folder_))
            return false;
        int64_t number = 1;
        // Only a regular file in its folder, without waiting: a FIFO there would hold the start.
        std::string line;
        if (platform::readFileForReading(controlPath(), 4096, line)) {
            line.erase(std::min(line.find('\n'), line.size()));
            char* end = nullptr;
            errno = 0;
            long long n = std::strtoll(line.c_str(), &end, 10);
            bool readable = end != line.c_str() && errno == 0 && n >= 0;
            number = readable ? n + 1 : 1;
            if (number > static_cast<int64_t>(maxFiles_))
                number = 1;
        }
        fileNumber_ = static_cast<int32_t>(number);
        if (!writeControl())
            return false;
        controlOpen_ = true;
        if (!openTraceFile()) {
            closeFiles();
            return false;
        }
        return true;
    } catch (...) {
        closeFiles();
        return false;
    }
}

void TRuntimeTraceLogging::WriteTrace(const std::string& text) {
    platform::Locker l(lock_);
    if (trace_ == nullptr)
        return;
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), trace_) == text.size();
    written = std::fputc('\n', trace_) != EOF && written;
    written = std::fflush(trace_) == 0 && written;
    if (!written)
        std::clearerr(trace_); // the next line is tried again
    platform::noteLogWrite(tracePath_, written, errno);
    ++lineCount_;
    if (lineCount_ > linesPerFile_ && controlOpen_) {
        int64_t next = int64_t(fileNumber_) + 1;
        fileNumber_ = next > static_cast<int64_t>(maxFiles_) ? 1 : static_cast<int32_t>(next);
        writeControl();
        openTraceFile();
    }
}

void TRuntimeTraceLogging::StopLogging() {
    platform::Locker l(lock_);
    closeFiles();
}

void TRuntimeTraceLogging::closeFiles() {
    controlOpen_ = false;
    if (trace_ != nullptr) {
        std::fclose(trace_);
        trace_ = nullptr;
    }
}

bool TRuntimeTraceLogging::Running() const {
    platform::Locker l(lock_);
    return trace_ != nullptr;
}
std::string TRuntimeTraceLogging::FileName() const {
    platform::Locker l(lock_);
    return fileName_;
}
std::string TRuntimeTraceLogging::Folder() const {
    platform::Locker l(lock_);
    return folder_;
}
uint32_t TRuntimeTraceLogging::MaxFiles() const {
    platform::Locker l(lock_);
    return maxFiles_;
}
uint32_t TRuntimeTraceLogging::LinesPerFile() const {
    platform::Locker l(lock_);
    return linesPerFile_;
}
int32_t TRuntimeTraceLogging::FileNumber() const {
    platform::Locker l(lock_);
    return fileNumber_;
}
std::string TRuntimeTraceLogging::TraceFilePath() const {
    platform::Locker l(lock_);
    return tracePath_;
}

} // namespace serverlink
