// Rolling trace log: lines go into a ring of numbered files ("trace_0001.log" ...) beside a
// control file that holds the number in use. Each line is written as given and flushed.
//
// Thread safe: WriteTrace may be called from any thread; the setters belong before StartLogging.
// Files and the folder are created owner-only (0600 / 0700).
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/thread.h"

namespace serverlink {

// Quoted fields joined by commas, as trace and error lines are written.
inline std::string TraceFields(std::initializer_list<std::string> parts) {
    std::string line;
    for (const auto& p : parts) {
        if (!line.empty())
            line += ',';
        line += '"';
        line += p;
        line += '"';
    }
    return line;
}

class TRuntimeTraceLogging {
public:
    TRuntimeTraceLogging();
    virtual ~TRuntimeTraceLogging();
    TRuntimeTraceLogging(const TRuntimeTraceLogging&) = delete;
    TRuntimeTraceLogging& operator=(const TRuntimeTraceLogging&) = delete;

    // The control file's name (a base name with an extension); the trace files are named after it.
    void SetFileName(const std::string& name);
    // Creates the folder (one level) when missing; falls back to the default folder ("Trace"
    // in the program folder) when it still does not exist. Backslash paths are accepted.
    void SetFolder(const std::string& folder);
    // A count below 1 stores 0, which makes every file number 1.
    void SetMaxFiles(int64_t count);
    // 0 means 1000.
    void SetLinesPerFile(uint32_t count);

    // Opens the next trace file of the ring. True when it is open.
    bool StartLogging();
    // Writes one line (only while logging); rolls over to the next file after LinesPerFile lines.
    void WriteTrace(const std::string& text);
    void StopLogging();

    bool Running() const;
    std::string FileName() const;
    std::string Folder() const; // ends with a path separator
    uint32_t MaxFiles() const;
    uint32_t LinesPerFile() const;
    int32_t FileNumber() const;
    std::string TraceFilePath() const;

    // Written as the first line of every new trace file when not empty. Set before StartLogging.
    std::string HeaderLine;

    // The trace file name for `number` beside the control file `fileName`.
    static std::string TraceFileName(const std::string& fileName, int32_t number);
    static std::string DefaultFolder();

private:
    bool openTraceFile() REQUIRES(lock_);
    bool writeControl() REQUIRES(lock_);
    void closeFiles() REQUIRES(lock_);
    std::string controlPath() const REQUIRES(lock_);

    mutable platform::CriticalSection lock_;
    bool controlOpen_ GUARDED_BY(lock_) = false;
    std::FILE* trace_ GUARDED_BY(lock_) = nullptr;
    std::string tracePath_ GUARDED_BY(lock_);
    std::string fileName_ GUARDED_BY(lock_) = "trace.log";
    std::string folder_ GUARDED_BY(lock_);
    uint32_t maxFiles_ GUARDED_BY(lock_) = 10;
    uint32_t linesPerFile_ GUARDED_BY(lock_) = 1000;
    int32_t fileNumber_ GUARDED_BY(lock_) = 0;
    uint32_t lineCount_ GUARDED_BY(lock_) = 1;
};

} // namespace serverlink
