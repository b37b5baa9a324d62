// Where the installation keeps its files, and how paths from settings map onto them.
//
// Thread safe throughout (the folders are read from the environment on every call, so tests
// may point them at a temporary folder with setenv before using them).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/types.h>

namespace platform {

// The data root: $CALLPLEXA_ROOT (a relative one taken from the current folder, the answer
// always absolute), or $HOME/.callplexa when that is unset or empty. Created on
// demand with mode 0700 (only the last level; a missing parent is an error). Root creates it only
// in its folder as dataRootPlaceFault's walk opened and judged it (mkdirat there), never by a name.
// Throws std::filesystem::filesystem_error when it cannot be created, with that refusal in its text.
std::filesystem::path dataRoot();
// Where dataRoot lies, made absolute; nothing is made. Throws as dataRoot does when no folder is
// named.
std::filesystem::path dataRootPath();
// For root, when the data root does not exist yet: why it may not be made where it is named, as
// untrustedFileFault judges the way there (a folder above it, or a link on the way, that another
// account owns or may change), naming the folder or link, its owner and mode. Empty when it exists,
// when it may be made, when the way there fails otherwise (dataRoot then says why) and when not
// root. Makes nothing (see docs/managers.md, "Root on another account's data root").
std::string dataRootPlaceFault();
// For every program run as root, at its very start: true, said on standard error (naming `program`
// and dataRootPlaceFault's reason), when the data root is missing and may not be made where it is
// named; the caller then ends with 1, having made nothing.
bool refusedOnUntrustedDataRootPlace(std::string_view program);
// The account that owns the data root, when this process runs as root and that account is not
// root: the folder judged on its descriptor, opened without following a link in its own place (a
// link there counts as its owner's; root's own link is followed). nullopt when not root, when root
// owns it, or when it does not exist yet (root makes it, as dataRoot does). Makes nothing. Every
// program asks at its very start, before anything is written (docs/managers.md, "Root on another
// account's data root"): a service then runs as that account, another program refuses.
std::optional<uid_t> otherAccountsDataRoot();
// For a program that keeps root's user and does not control the system's units: true, said on
// standard error (naming `program`, the data root, its owner and what to do), when root runs it on
// a data root another account owns, or on a missing one refusedOnUntrustedDataRootPlace refuses;
// the caller then ends with 1, having written nothing.
bool refusedOnAnotherAccountsDataRoot(std::string_view program);
// "The program folder" of the settings and logs: the data root.
std::filesystem::path programFolder();
// Where the installation's shared libraries lie: $CALLPLEXA_LIBDIR, else the folder of the
// running executable.
std::filesystem::path libraryFolder();
// The running executable (from /proc/self/exe).
std::filesystem::path executablePath();

// Maps a path from settings onto this system: backslashes become slashes, a drive letter
// ("C:") or a UNC prefix is dropped and such a Windows path is taken as lying under `base`.
// A relative path lies under `base`; a path that starts with "/" is kept as it is. Nothing is
// resolved on disk and ".." is kept (see confinePath).
std::filesystem::path normalisePath(const std::string& settingsPath,
                                    const std::filesystem::path& base = programFolder());

// normalisePath(`relative`, `base`) canonicalised (symbolic links and ".." resolved as far as the
// path exists), or nullopt when that lies outside `base`. For paths a peer sends.
std::optional<std::filesystem::path> confinePath(const std::filesystem::path& base,
                                                 const std::string& relative);
// The same; when nullopt comes back, `error` holds the system's reason the path could not be resolved
// (a folder on the way that cannot be searched, say), and is clear when the path lies outside `base`.
std::optional<std::filesystem::path> confinePath(const std::filesystem::path& base,
                                                 const std::string& relative, std::error_code& error);

// Opens `file` with `flags` (O_RDONLY, O_WRONLY or O_RDWR, with O_CREAT and `mode` to create it)
// without following a link in its last part and without waiting (a FIFO with no peer would hold
// the caller for ever), and keeps it only when it is a regular file; the descriptor comes back
// blocking and close-on-exec. -1 with errno set otherwise (ELOOP for a link, EINVAL for a
// special file). For files named by a peer or a script, after confinePath.
int openRegularFile(const std::filesystem::path& file, int flags, unsigned mode = 0600);
// openRegularFile of `file` in the open folder `folder` (a relative path is taken from there).
int openRegularFileAt(int folder, const std::filesystem::path& file, int flags, unsigned mode = 0600);
// The whole of the regular file `file` (opened as openRegularFile does) into `out`; false when it
// cannot be opened or read or has more than `maxBytes` bytes (`out` is then empty; errno says why,
// EFBIG for the size).
bool readRegularFile(const std::filesystem::path& file, size_t maxBytes, std::string& out);
// readRegularFile of `file` in the open folder `folder`.
bool readRegularFileAt(int folder, const std::filesystem::path& file, size_t maxBytes, std::string& out);
// `text` as the whole of the regular file `file` (replaceFile, `mode` when it is new); false on
// any failure, a link or a special file in its place included (nothing is written through it).
bool writeRegularFile(const std::filesystem::path& file, std::string_view text, unsigned mode = 0644);
// Every rewrite of a file goes through here: `text` is written to a new file in the same folder,
// flushed to the disk and renamed over `file`, so a crash or a full disk leaves the old contents
// or the new, never part of either. The file keeps its mode; a new one gets `mode` (umask
// applied). A link in its place is itself replaced (nothing is written through it); a folder or a
// special file is refused (EINVAL). Rewritten by root, a file of another account's keeps its owner
// and group (keepOwnerOf), and a new one in another account's folder is that account's
// (giveToFolderOwner). False with errno set on failure; the new file is then gone.
bool replaceFile(const std::filesystem::path& file, std::string_view text, unsigned mode = 0644);
// For a rewrite by root: gives the new file `fd` the owner and group of the regular file `name` in
// the open folder `folder` (the file it is about to replace), as editors do, so root's rewrite never
// takes a file away from the account that reads and writes it. Call it before setting the new
// file's mode (a change of owner clears the set-id bits). True when there is nothing to give (not
// root, no such file, a link, already root's); false with errno set when the change fails.
// Where there is no file `name` yet, the new file gets the folder's owner as giveToFolderOwner
// gives it.
bool keepOwnerOf(int folder, const std::string& name, int fd);
// For root making a file or folder: gives `fd`, just made in the open folder `folder`, the folder's
// owner and group where another account owns the folder, so nothing root makes in another
// account's data root is closed to it. Only for what this process made (never for a name that
// was there). True when there is nothing to give; false with errno set when the change fails.
bool giveToFolderOwner(int folder, int fd);
// `folder` made when it is missing (with `mode`, umask applied), in its parent as
// openFolderForWriting opens it, and given by root as giveToFolderOwner gives it; an existing one
// is kept as it is. False with errno set (ELOOP for a link in its place, ENOTDIR for a file).
bool makeFolderForWriting(const std::filesystem::path& folder, unsigned mode = 0755);

// Removes what writers that no longer run left beside `file`: the entries named
// `<file's name><marker><pid>` or `<file's name><marker><pid>-<n>` whose process has ended (a
// kill between create and rename). The temporary files of processes that still run are theirs.
void removeDeadWritersFiles(const std::filesystem::path& file, std::string_view marker);
// removeDeadWritersFiles for every file of `folder` (opened as openFolderForWriting opens it):
// what dead writers left beside any of them, including the files they never got to rename. For a
// service's start, over its own folders.
void removeDeadWritersFilesIn(const std::filesystem::path& folder, std::string_view marker);
// The same in a folder already opened.
void removeDeadWritersFilesIn(int folder, std::string_view marker);
// The names in the open folder `folder` ("." and ".." left out), listed through a descriptor of
// their own: what a sweep acts on is what this folder holds, whatever its path now leads to. When it
// cannot be listed whole, `error` (where given) gets the errno, else 0.
std::vector<std::string> folderEntries(int folder, int* error = nullptr);
// Removes `name` from the open folder `folder` when it is a regular file there; a link (whatever it
// leads to), a folder or a special file stays. True when it was removed. Every removal in a folder
// another account may change goes through here, so that a swapped name never leads it elsewhere.
bool removeRegularFileIn(int folder, const std::string& name);

// Why `file` may not decide what this process runs, loads or signals; empty when it may. The
// path is judged as written, from "/" to the file, as systemd's safe path resolution and sudo do
// it: every folder on the way, and the file, must be owned by root or by this process's effective
// user and writable by no one else, and every link on the way is judged by the folder that holds
// it. A folder that others may write counts only with the sticky bit (/tmp), and then only for
// what root or this user put there. A link in a folder that passes is followed (its target judged
// the same way, at most 40 links); a link in one that fails is refused. The answer names the
// first path that fails (a link with its folder), its owner and its mode (see docs/managers.md,
// "What a manager trusts"). Checking by name and opening the name again would let a folder's
// owner swap what is opened: read what decides through openTrustedFile or readTrustedFile.
std::string untrustedFileFault(const std::filesystem::path& file);
// untrustedFileFault's walk, and what it passed opened read-only (a regular file without waiting,
// a folder as one): the descriptor (close-on-exec, blocking; the caller closes it) is the very
// file the walk judged. -1 with `fault` saying why otherwise (a missing file included).
int openTrustedFile(const std::filesystem::path& file, std::string& fault);
// The whole of the regular file `file`, opened as openTrustedFile does, into `out`; false with
// `fault` set (and `out` empty) when it is refused, cannot be read or has more than `maxBytes`.
bool readTrustedFile(const std::filesystem::path& file, size_t maxBytes, std::string& out,
                     std::string& fault);

// For writers in a folder that another account may own (a data root): `folder` opened as a
// folder (close-on-exec; the caller closes it), following a link on the way only where the folder
// that holds it is root's or this user's and no one else may write it, so no other account's
// link leads a write out of the data root. -1 with errno set otherwise (ELOOP for such a link).
// With `fault`, every folder above `folder` is judged besides, as untrustedFileFault judges it,
// and `fault` says why when one fails: `folder` itself may be another account's (a data root root
// gives to the service's account), but no other account can put another folder in its place.
int openFolderForWriting(const std::filesystem::path& folder, std::string* fault = nullptr);
// `file` opened with `flags` (O_WRONLY or O_RDWR, O_APPEND, O_CREAT with `mode`, O_EXCL, O_TRUNC)
// in its folder as openFolderForWriting opens it, as openRegularFile opens it there: never through
// a link in the file's own place (ELOOP), without waiting, only a regular file (EINVAL otherwise),
// close-on-exec. A file root makes there is given as giveToFolderOwner gives it. -1 with errno set.
int openFileForWriting(const std::filesystem::path& file, int flags, unsigned mode = 0600);
// `file` opened read-only (close-on-exec, blocking, only a regular file) following every link on
// the way, its own place's included, only where the folder that holds it passes the same rule: what
// a program reads in a folder another account may own is never another file of its own choosing.
// -1 with errno set (ENOENT where it does not exist, ELOOP for such a link).
int openFileForReading(const std::filesystem::path& file);
// The whole of `file`, opened as openFileForReading opens it, into `out`; false with errno set (and
// `out` empty) when it cannot be opened or read or has more than `maxBytes` bytes (EFBIG).
bool readFileForReading(const std::filesystem::path& file, size_t maxBytes, std::string& out);
// `from` (openFileForReading) copied into `to` (openFileForWriting, a new file with `mode` unless
// `replace`, which empties an existing regular file and writes it). False with errno set; a new
// file then is gone. Never through a link another account may change, never from or into a FIFO,
// socket or device.
bool copyFileForWriting(const std::filesystem::path& from, const std::filesystem::path& to, bool replace,
                        unsigned mode = 0600);
// What an open of a file in a data root that failed with `error` means, for a message: a special
// file or a second name is "not a regular file", a link "a link that is not followed there".
std::string openFaultText(int error);

// The entry of `folder` whose name equals `name` ignoring case (ASCII and Windows-1252
// letters), preferring an exact match; nullopt when there is none.
std::optional<std::filesystem::path> findFileNoCase(const std::filesystem::path& folder,
                                                    const std::string& name);
// findFileNoCase, or folder / name when no spelling exists yet: the one file to open or create.
std::filesystem::path fileNoCase(const std::filesystem::path& folder, const std::string& name);

// Case folding used for names (ASCII and the Windows-1252 letters), byte for byte.
std::string foldNameCase(const std::string& text);

} // namespace platform
