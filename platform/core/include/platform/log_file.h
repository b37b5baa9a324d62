// Appending to the programs' log files: owner-only files (they may hold names and numbers of the
// site), each line written with one write so that writers of the same file do not interleave.
// Thread safe.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Opens `file` for appending, creating it owner-only (0600); the descriptor, or -1 (errno set).
// Opened as openFileForWriting does (platform/paths.h): no other account's link leads it out of
// its folder, and only a regular file is taken.
int openAppendOwnerOnly(const std::filesystem::path& file);
// Writes all of `bytes`, going on after a partial or interrupted write; false on failure.
bool writeWhole(int fd, std::string_view bytes);
// Appends `bytes` to `file` (openAppendOwnerOnly); false when it could not be opened, written
// or closed, with the errno value in `error` where given. A failure is said once (noteLogWrite).
bool appendOwnerOnly(const std::filesystem::path& file, std::string_view bytes, int* error = nullptr);

// What became of a line meant for the log file `file`: `written`, or lost with `error` (an errno
// value; a full disk, say). The first loss is said on standard error, which a service's journal
// keeps; later losses are not, until a line reaches the file again.
void noteLogWrite(const std::filesystem::path& file, bool written, int error = 0);

} // namespace platform
