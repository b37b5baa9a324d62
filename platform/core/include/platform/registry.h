// The machine's settings store, standing where the programs used HKEY_LOCAL_MACHINE.
//
// One text file per machine (registry.txt in the data root), laid out like a .reg file:
//   [Software\Vel Systems\Call Plexa\Defaults]
//   "Server Name"="cds1"
//   "Server Port No."=dword:0000073f
// and ending with a terminator line, so a file cut short is recognised and refused (never
// overwritten). Key paths and value names are case-insensitive and keep the spelling they were
// created with. Every write re-reads the file under an advisory lock (flock on "<file>.lock",
// waited for in turn with the other writers, at most 10 s), applies the one change and atomically
// replaces the file (mode 0600; rewritten by root, another account's file keeps its owner), so
// programs writing different values at the same time lose nothing. Every read reads the file; it
// is parsed again only when its text changed. A file above 64 MB is refused unread.
//
// Thread safe: a Registry object may be shared by threads (an internal mutex guards its open
// key), and any number of objects and processes may use one file.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Raised for a damaged or unwritable file and for a value read as the wrong type (the message
// then contains "not readable").
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class RegistryValueType { String, Dword };

class Registry {
public:
    // The machine's file, programFolder() / "registry.txt".
    Registry();
    // Another file (tests, tools).
    explicit Registry(std::filesystem::path file);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    static std::filesystem::path defaultFile();
    // Makes `file` (an empty registry) and its lock file where they do not exist yet, owner-only
    // and created exclusively in the folder as openFolderForWriting opens it (never through a
    // link; the registry appears whole or not at all), so an install can give them to the account
    // that uses them before another program's first write makes them its own. What exists is left
    // as it is. RegistryError when they cannot be made.
    static void createFiles(const std::filesystem::path& file);
    // createFiles in `folder`, the registry's folder already open (`file` names the registry, for
    // the errors): for a caller that holds the folder it judged.
    static void createFiles(int folder, const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }

    // Makes `path` the open key: "\A\B" is absolute, "A\B" relative to the open key. Without
    // `canCreate`, a missing key returns false and the open key stays as it was; with it, the
    // missing keys are created. "" or "\" is the root.
    bool openKey(const std::string& path, bool canCreate);
    // Back to the root.
    void closeKey();
    // The open key, absolute, in the stored spelling ("\Software\..."; "\" for the root).
    std::string currentPath() const;

    // `path` is absolute or relative to the open key, as for openKey.
    bool keyExists(const std::string& path) const;
    bool valueExists(const std::string& name) const;
    std::optional<RegistryValueType> valueType(const std::string& name) const;

    // Values of the open key. nullopt when the value does not exist; RegistryError ("not
    // readable") when it holds the other type.
    std::optional<std::string> readString(const std::string& name) const;
    std::optional<uint32_t> readDword(const std::string& name) const;
    // Writes (creating the open key again if another program deleted it meanwhile). A value of
    // the other type under the same name is replaced.
    void writeString(const std::string& name, const std::string& value);
    void writeDword(const std::string& name, uint32_t value);
    // True when the value existed.
    bool deleteValue(const std::string& name);
    // Deletes the key with all its sub-keys; true when it existed. The root cannot be deleted;
    // the open key may be (reads of it then find nothing).
    bool deleteKey(const std::string& path);

    // Names of the open key's sub-keys and values, in the order they were created.
    std::vector<std::string> keyNames() const;
    std::vector<std::string> valueNames() const;

    // Groups the writes between beginUpdate() and endUpdate() into one replace of the file, for
    // programs that save many values at once. The file's lock is held meanwhile, so other
    // writers wait (bounded) and nothing is lost; reads through this object see the pending
    // changes. Calls nest; the outermost endUpdate() writes. cancelUpdate() drops the batch.
    void beginUpdate();
    void endUpdate();
    void cancelUpdate();

    // RAII form: ends the update on scope exit (a failed write then throws RegistryError from
    // here), or cancels it when the scope is left by an exception.
    class Update {
    public:
        explicit Update(Registry& r) : reg_(r), exceptions_(std::uncaught_exceptions()) {
            reg_.beginUpdate();
        }
        ~Update() noexcept(false) {
            if (std::uncaught_exceptions() > exceptions_)
                reg_.cancelUpdate();
            else
                reg_.endUpdate();
        }
        Update(const Update&) = delete;
        Update& operator=(const Update&) = delete;

    private:
        Registry& reg_;
        int exceptions_;
    };

    struct UpdateState;

private:
    std::vector<std::string> resolve(const std::string& path) const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::vector<std::string> current_; // components of the open key
    std::unique_ptr<UpdateState> pending_;
};

} // namespace platform
