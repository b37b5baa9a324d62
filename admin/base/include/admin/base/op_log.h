// The operation log AdminLogs.txt in the program folder: one line per entry, as the caller built
// it (the callers escape the peer texts they put in, platform::logEscape). Views, dialogs and
// table writers write through the context's one log. Main thread only.
#pragma once

#include <filesystem>
#include <string>

namespace admin {

class TOpLogFile {
public:
    // Opens `folder` / `fileName` for appending, creating it owner-only. A file that cannot be
    // opened is said (a box, and standard error) and logged with LogException under
    // "TOpLogFile.Create"; the log then writes nothing.
    TOpLogFile(const std::filesystem::path& folder, const std::string& fileName);
    // Closes the file; a failed close is logged under "TOpLogFile.Destroy".
    ~TOpLogFile();
    TOpLogFile(const TOpLogFile&) = delete;
    TOpLogFile& operator=(const TOpLogFile&) = delete;

    // Writes `text` and a line end at once; a failed write is tried once more, then dropped.
    void WriteEntry(const std::string& text);

    const std::filesystem::path& FileName() const { return file_; }
    bool IsOpen() const { return fd_ >= 0; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

// The file name of the operation log.
inline constexpr const char* kOpLogFileName = "AdminLogs.txt";

} // namespace admin
