#include "platform/registry.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "owned_fd.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

const char kHeader[] = "MACHINE REGISTRY 1";
const char kTerminator[] = "; end of registry";
// A writer holds the lock for one read-modify-replace; this bounds the wait for it.
constexpr auto kLockWait = std::chrono::seconds(10);
// No settings file comes near this; a larger one (a huge sparse file, say) is refused before it is
// read into memory, every read would read it whole.
constexpr size_t kMaxFileBytes = 64u << 20;

struct Value {
    std::string name;
    RegistryValueType type = RegistryValueType::String;
    std::string text;
    uint32_t dword = 0;
};

struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<Key> children;

    Key* child(const std::string& n) {
        std::string f = foldNameCase(n);
        for (auto& c : children)
            if (foldNameCase(c.name) == f)
                return &c;
        return nullptr;
    }
    const Key* child(const std::string& n) const { return const_cast<Key*>(this)->child(n); }
    Value* value(const std::string& n) {
        std::string f = foldNameCase(n);
        for (auto& v : values)
            if (foldNameCase(v.name) == f)
                return &v;
        return nullptr;
    }
    const Value* value(const std::string& n) const { return const_cast<Key*>(this)->value(n); }
};

using Path = std::vector<std::string>;

const Key* findKey(const Key& root, const Path& path) {
    const Key* k = &root;
    for (const auto& part : path) {
        k = k->child(part);
        if (!k)
            return nullptr;
    }
    return k;
}

// Creates what is missing; `spelled` receives the stored spelling of every component.
Key& makeKey(Key& root, const Path& path, Path* spelled = nullptr) {
    Key* k = &root;
    if (spelled)
        spelled->clear();
    for (const auto& part : path) {
        Key* next = k->child(part);
        if (!next) {
            k->children.push_back(Key{part, {}, {}});
            next = &k->children.back();
        }
        k = next;
        if (spelled)
            spelled->push_back(k->name);
    }
    return *k;
}

// ---- text form ----

void appendHex(std::string& out, unsigned char c) {
    platform::appendHex(out, c, HexCase::Lower);
}

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                out += "\\x";
                appendHex(out, c);
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string keyComponent(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c >= 0x7F || c == '%') {
            out += '%';
            appendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void writeKey(std::string& out, const Key& k, const std::string& path, bool isRoot) {
    if (!isRoot || !k.values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const auto& v : k.values) {
            out += v.name.empty() ? std::string("@") : quote(v.name);
            out += '=';
            if (v.type == RegistryValueType::Dword) {
                char buf[20];
                std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
                out += buf;
            } else {
                out += quote(v.text);
            }
            out += '\n';
        }
        out += '\n';
    }
    for (const auto& c : k.children)
        writeKey(out, c, isRoot ? keyComponent(c.name) : path + "\\" + keyComponent(c.name), false);
}

std::string serialise(const Key& root) {
    std::string out = kHeader;
    out += "\n; Keys in [brackets], values as \"Name\"=\"text\" or \"Name\"=dword:<hex>, \\xHH (%HH in key "
           "names) for other bytes.\n"
           "; The last line marks a complete file: a file without it is refused.\n\n";
    writeKey(out, root, "", true);
    out += kTerminator;
    out += '\n';
    return out;
}

class Parser {
public:
    Parser(const std::string& text, const fs::path& file) : text_(text), file_(file) {}

    Key parse() {
        if (text_.size() < sizeof kTerminator || text_.back() != '\n')
            damaged("the end marker is missing (the file was cut short)");
        size_t endLine = text_.rfind('\n', text_.size() - 2);
        std::string last = text_.substr(endLine == std::string::npos ? 0 : endLine + 1);
        last.pop_back();
        if (!last.empty() && last.back() == '\r')
            last.pop_back();
        if (last != kTerminator)
            damaged("the end marker is missing (the file was cut short)");
        Key root;
        Key* section = nullptr;
        size_t pos = 0;
        int lineNo = 0;
        bool headerSeen = false;
        while (pos < text_.size()) {
            size_t nl = text_.find('\n', pos);
            std::string line = text_.substr(pos, nl - pos);
            pos = nl + 1;
            ++lineNo;
            line_ = lineNo;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!headerSeen) {
                if (line != kHeader)
                    damaged("the first line is not \"" + std::string(kHeader) + "\"");
                headerSeen = true;
                continue;
            }
            if (line.empty() || line[0] == ';')
                continue;
            if (line[0] == '[') {
                if (line.back() != ']')
                    damaged("a key line does not end with ']'");
                section = &makeKey(root, parseKeyPath(line.substr(1, line.size() - 2)));
                continue;
            }
            if (!section)
                damaged("a value stands before the first key");
            parseValue(line, *section);
        }
        return root;
    }

private:
    [[noreturn]] void damaged(const std::string& why) const {
        std::string where = line_ ? " at line " + std::to_string(line_) : std::string();
        throw RegistryError("Registry file \"" + file_.string() + "\" is damaged" + where + ": " + why +
                            "; it is left as it is");
    }

    Path parseKeyPath(const std::string& s) {
        Path out;
        std::string part;
        for (size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c == '\\') {
                if (!part.empty())
                    out.push_back(part);
                part.clear();
            } else if (c == '%') {
                int hi = i + 2 < s.size() ? hexDigitValue(s[i + 1]) : -1;
                int lo = hi >= 0 ? hexDigitValue(s[i + 2]) : -1;
                if (lo < 0)
                    damaged("a bad %-escape in a key name");
                part += static_cast<char>(hi * 16 + lo);
                i += 2;
            } else {
                part += c;
            }
        }
        if (!part.empty())
            out.push_back(part);
        return out;
    }

    // Reads a quoted string at line[i] (the opening quote); leaves i after the closing quote.
    std::string parseQuoted(const std::string& line, size_t& i) {
        std::string out;
        ++i;
        while (true) {
            if (i >= line.size())
                damaged("a text has no closing quote");
            char c = line[i++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= line.size())
                damaged("a text ends inside an escape");
            char e = line[i++];
            switch (e) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                int hi = i + 1 < line.size() ? hexDigitValue(line[i]) : -1;
                int lo = hi >= 0 ? hexDigitValue(line[i + 1]) : -1;
                if (lo < 0)
                    damaged("a bad \\x escape");
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                damaged("an unknown escape");
            }
        }
    }

    void parseValue(const std::string& line, Key& key) {
        size_t i = 0;
        Value v;
        if (line[0] == '@') {
            i = 1;
        } else if (line[0] == '"') {
            v.name = parseQuoted(line, i);
        } else {
            damaged("a line is neither a key, a value nor a comment");
        }
        if (i >= line.size() || line[i] != '=')
            damaged("a value name is not followed by '='");
        ++i;
        if (i < line.size() && line[i] == '"') {
            v.type = RegistryValueType::String;
            v.text = parseQuoted(line, i);
            if (i != line.size())
                damaged("text follows a value");
        } else if (line.compare(i, 6, "dword:") == 0) {
            std::string digits = line.substr(i + 6);
            if (digits.empty() || digits.size() > 8)
                damaged("a DWORD needs 1 to 8 hex digits");
            uint32_t n = 0;
            for (char c : digits) {
                int d = hexDigitValue(c);
                if (d < 0)
                    damaged("a DWORD needs 1 to 8 hex digits");
                n = n * 16 + static_cast<uint32_t>(d);
            }
            v.type = RegistryValueType::Dword;
            v.dword = n;
        } else {
            damaged("a value is neither a quoted text nor dword:");
        }
        if (Value* old = key.value(v.name))
            *old = std::move(v);
        else
            key.values.push_back(std::move(v));
    }

    const std::string& text_;
    const fs::path& file_;
    int line_ = 0;
};

// ---- file access ----

// The last parsed text of each file. A read compares the whole text rather than trusting the
// file's inode, size and time stamp: inode numbers are reused at once after a replace and time
// stamps are coarse, so two quick same-size writes could otherwise look unchanged.
struct CacheEntry {
    std::string text;
    std::shared_ptr<const Key> root;
};

std::mutex cacheMutex;
std::map<std::string, CacheEntry> cache;

[[noreturn]] void fail(const fs::path& file, const std::string& what, int err) {
    throw RegistryError("Registry file \"" + file.string() + "\": " + what + ": " + openFaultText(err));
}

using detail::Fd;

// The current content of `file` (an empty root when the file does not exist).
std::shared_ptr<const Key> load(const fs::path& file) {
    // Never another file through a link another account put where the registry lies.
    Fd fd(openFileForReading(file));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return std::make_shared<const Key>();
        fail(file, "cannot open", errno);
    }
    const auto tooLarge = [&] {
        fail(file, "cannot read more than " + std::to_string(kMaxFileBytes >> 20) + " MB", EFBIG);
    };
    if (struct stat st{}; ::fstat(fd.get(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
        tooLarge();
    std::string text;
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(file, "cannot read", errno);
        }
        if (n == 0)
            break;
        if (text.size() + static_cast<size_t>(n) > kMaxFileBytes)
            tooLarge(); // it grew meanwhile
        text.append(buf, static_cast<size_t>(n));
    }
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto it = cache.find(file.string());
        if (it != cache.end() && it->second.text == text)
            return it->second.root;
    }
    auto root = std::make_shared<const Key>(Parser(text, file).parse());
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache[file.string()] = CacheEntry{std::move(text), root};
    return root;
}

void writeFully(int fd, const std::string& data, const fs::path& file) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(file, "cannot write", errno);
        }
        done += static_cast<size_t>(n);
    }
}

// Ends a waiter's blocking flock early: its handler does nothing and is installed without
// SA_RESTART, so the call returns EINTR. SIGURG is ignored by default and the suite sends it to
// no one (no socket of ours takes out-of-band data); a handler the program set is left alone.
constexpr int kWakeSignal = SIGURG;

void installWakeHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction old {};
        if (::sigaction(kWakeSignal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            return;
        struct sigaction sa {};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        ::sigaction(kWakeSignal, &sa, nullptr);
    });
}

// Takes the side lock file, queued behind the writers before this one for at most kLockWait.
// The wait is a blocking flock on a thread of its own: the kernel hands the lock on the moment it
// is let go, where a poll could miss it to a luckier writer again and again. A wait that ends at
// the limit wakes that thread (kWakeSignal, again until it has seen it) and joins it before the
// write returns, so nothing of the wait is left however long the holder keeps the lock.
Fd lockFile(const fs::path& file) {
    fs::path lockPath = file;
    lockPath += ".lock";
    Fd lockFd(openFileForWriting(lockPath, O_RDWR | O_CREAT, 0600));
    if (lockFd.get() < 0)
        fail(lockPath, "cannot open the lock file", errno);
    int rc;
    while ((rc = ::flock(lockFd.get(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0)
        return lockFd; // nobody holds it: no thread needed
    if (errno != EWOULDBLOCK)
        fail(lockPath, "cannot lock", errno);

    installWakeHandler();
    std::mutex m;
    std::condition_variable done;
    int error = 0;
    bool finished = false, abandoned = false;
    std::thread waiter([&, fd = lockFd.get()] {
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, kWakeSignal);
        ::pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
        int r;
        while ((r = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
            const std::lock_guard<std::mutex> lock(m);
            if (abandoned)
                break;
        }
        const int e = r == 0 ? 0 : errno;
        const std::lock_guard<std::mutex> lock(m);
        finished = true;
        error = abandoned ? EWOULDBLOCK : e;
        done.notify_one();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        if (!done.wait_for(lock, kLockWait, [&] { return finished; })) {
            abandoned = true;
            // A signal that comes before the waiter is back in flock is missed: sent again.
            while (!finished) {
                ::pthread_kill(waiter.native_handle(), kWakeSignal);
                done.wait_for(lock, std::chrono::milliseconds(20), [&] { return finished; });
            }
        }
    }
    waiter.join();
    // A lock taken just as the wait ended is let go with the descriptor.
    if (abandoned)
        throw RegistryError("Registry file \"" + file.string() + "\": another program holds the lock");
    if (error != 0)
        fail(lockPath, "cannot lock", error);
    return lockFd;
}

// Replaces `file` by `root` (caller holds the lock).
void store(const fs::path& file, Key root) {
    std::string text = serialise(root);
    // Under the lock no live writer of this file is between create and rename.
    removeDeadWritersFiles(file, ".tmp");
    // In the folder as first opened: no other account's link leads the new file elsewhere.
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const Fd dirFd(openFolderForWriting(dir));
    if (dirFd.get() < 0)
        fail(dir, "cannot open the folder", errno);
    const std::string name = file.filename().string();
    const std::string temp = name + ".tmp" + std::to_string(::getpid());
    const fs::path tempPath = dir / temp;
    ::unlinkat(dirFd.get(), temp.c_str(), 0);
    Fd out(::openat(dirFd.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0)
        fail(tempPath, "cannot create", errno);
    try {
        writeFully(out.get(), text, tempPath);
        // Rewritten by root, the file stays the account's that uses it (an install for a service's
        // account gives it the registry before root's manager writes its defaults).
        if (!keepOwnerOf(dirFd.get(), name, out.get()) || ::fchmod(out.get(), 0600) != 0 ||
            ::fsync(out.get()) != 0)
            fail(tempPath, "cannot write", errno);
        if (::renameat(dirFd.get(), temp.c_str(), dirFd.get(), name.c_str()) != 0)
            fail(file, "cannot replace", errno);
    } catch (...) {
        ::unlinkat(dirFd.get(), temp.c_str(), 0);
        throw;
    }
    ::fsync(dirFd.get());
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache[file.string()] = CacheEntry{std::move(text), std::make_shared<const Key>(std::move(root))};
}

// Takes the side lock file, re-reads, lets `change` edit a copy and, when it reports a change,
// replaces the file. Returns what `change` returned.
bool modify(const fs::path& file, const std::function<bool(Key&)>& change) {
    Fd lock = lockFile(file);
    Key root = *load(file); // throws for a damaged file, which then stays untouched
    if (!change(root))
        return false;
    store(file, std::move(root));
    return true;
}

Path split(const std::string& path) {
    Path out;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty())
                out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        out.push_back(part);
    return out;
}

std::string join(const Path& p) {
    std::string out;
    for (const auto& part : p)
        out += "\\" + part;
    return out.empty() ? "\\" : out;
}

} // namespace

// An update in progress: the lock, the working copy and whether it changed.
struct Registry::UpdateState {
    Fd lock;
    Key root;
    bool dirty = false;
    int depth = 0;
};

namespace {
std::shared_ptr<const Key> snapshot(const fs::path& file, const Registry::UpdateState* pending) {
    if (pending) // no ownership: the state outlives every use under the object's mutex
        return std::shared_ptr<const Key>(std::shared_ptr<const Key>(), &pending->root);
    return load(file);
}

bool apply(const fs::path& file, Registry::UpdateState* pending, const std::function<bool(Key&)>& change) {
    if (!pending)
        return modify(file, change);
    const bool changed = change(pending->root);
    pending->dirty |= changed;
    return changed;
}
} // namespace

Registry::Registry() : Registry(defaultFile()) {}

Registry::Registry(fs::path file) : file_(std::move(file)) {}

Registry::~Registry() {
    // An update left open by an exception is abandoned: half a batch is not written.
}

void Registry::beginUpdate() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_) {
        ++pending_->depth;
        return;
    }
    auto state = std::make_unique<UpdateState>();
    state->lock = lockFile(file_);
    state->root = *load(file_);
    state->depth = 1;
    pending_ = std::move(state);
}

void Registry::endUpdate() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_ || --pending_->depth > 0)
        return;
    std::unique_ptr<UpdateState> state = std::move(pending_);
    if (state->dirty)
        store(file_, std::move(state->root));
}

void Registry::cancelUpdate() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.reset();
}

fs::path Registry::defaultFile() {
    return programFolder() / "registry.txt";
}

void Registry::createFiles(const fs::path& file) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const Fd dirFd(openFolderForWriting(dir));
    if (dirFd.get() < 0)
        fail(dir, "cannot open the folder", errno);
    createFiles(dirFd.get(), file);
}

void Registry::createFiles(int folder, const fs::path& file) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string name = file.filename().string();
    const std::string lockName = name + ".lock";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    // What root makes in another account's folder is that account's, or its own run could not
    // take the lock or rewrite the file.
    if (Fd lock(::openat(folder, lockName.c_str(), flags, 0600)); lock.get() < 0 && errno != EEXIST)
        fail(dir / lockName, "cannot create the lock file", errno);
    else if (lock.get() >= 0 && !giveToFolderOwner(folder, lock.get()))
        fail(dir / lockName, "cannot give the lock file to the folder's owner", errno);
    // Written beside it and linked to its name, which fails where anything lies there already.
    const std::string temp = name + ".tmp" + std::to_string(::getpid()) + "-0";
    ::unlinkat(folder, temp.c_str(), 0);
    Fd out(::openat(folder, temp.c_str(), flags, 0600));
    if (out.get() < 0)
        fail(dir / temp, "cannot create", errno);
    int error = 0;
    try {
        if (!giveToFolderOwner(folder, out.get()))
            fail(dir / temp, "cannot give to the folder's owner", errno);
        writeFully(out.get(), serialise(Key{}), dir / temp);
    } catch (...) {
        ::unlinkat(folder, temp.c_str(), 0);
        throw;
    }
    if (::fsync(out.get()) != 0 ||
        (::linkat(folder, temp.c_str(), folder, name.c_str(), 0) != 0 && errno != EEXIST))
        error = errno;
    ::unlinkat(folder, temp.c_str(), 0);
    if (error != 0)
        fail(file, "cannot create", error);
    ::fsync(folder);
}

Path Registry::resolve(const std::string& path) const {
    Path out;
    if (path.empty() || path[0] != '\\')
        out = current_;
    for (auto& part : split(path))
        out.push_back(std::move(part));
    return out;
}

bool Registry::openKey(const std::string& path, bool canCreate) {
    std::lock_guard<std::mutex> lock(mutex_);
    Path target = resolve(path);
    auto root = snapshot(file_, pending_.get());
    if (findKey(*root, target)) {
        current_.clear();
        for (const Key* k = root.get(); const auto& part : target) {
            k = k->child(part);
            current_.push_back(k->name);
        }
        return true;
    }
    if (!canCreate)
        return false;
    Path spelled;
    apply(file_, pending_.get(), [&](Key& r) {
        bool existed = findKey(r, target) != nullptr;
        makeKey(r, target, &spelled);
        return !existed;
    });
    current_ = spelled;
    return true;
}

void Registry::closeKey() {
    std::lock_guard<std::mutex> lock(mutex_);
    current_.clear();
}

std::string Registry::currentPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return join(current_);
}

bool Registry::keyExists(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return findKey(*snapshot(file_, pending_.get()), resolve(path)) != nullptr;
}

std::optional<RegistryValueType> Registry::valueType(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto root = snapshot(file_, pending_.get());
    const Key* k = findKey(*root, current_);
    const Value* v = k ? k->value(name) : nullptr;
    if (!v)
        return std::nullopt;
    return v->type;
}

bool Registry::valueExists(const std::string& name) const {
    return valueType(name).has_value();
}

std::optional<std::string> Registry::readString(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto root = snapshot(file_, pending_.get());
    const Key* k = findKey(*root, current_);
    const Value* v = k ? k->value(name) : nullptr;
    if (!v)
        return std::nullopt;
    if (v->type != RegistryValueType::String)
        throw RegistryError("Registry value \"" + name + "\" of " + join(current_) +
                            " is not readable as a text (it holds a DWORD)");
    return v->text;
}

std::optional<uint32_t> Registry::readDword(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto root = snapshot(file_, pending_.get());
    const Key* k = findKey(*root, current_);
    const Value* v = k ? k->value(name) : nullptr;
    if (!v)
        return std::nullopt;
    if (v->type != RegistryValueType::Dword)
        throw RegistryError("Registry value \"" + name + "\" of " + join(current_) +
                            " is not readable as a DWORD (it holds a text)");
    return v->dword;
}

void Registry::writeString(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    apply(file_, pending_.get(), [&](Key& r) {
        Key& k = makeKey(r, current_);
        Value* v = k.value(name);
        if (!v) {
            k.values.push_back(Value{name, RegistryValueType::String, value, 0});
            return true;
        }
        if (v->type == RegistryValueType::String && v->text == value)
            return false;
        v->type = RegistryValueType::String;
        v->text = value;
        v->dword = 0;
        return true;
    });
}

void Registry::writeDword(const std::string& name, uint32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    apply(file_, pending_.get(), [&](Key& r) {
        Key& k = makeKey(r, current_);
        Value* v = k.value(name);
        if (!v) {
            k.values.push_back(Value{name, RegistryValueType::Dword, {}, value});
            return true;
        }
        if (v->type == RegistryValueType::Dword && v->dword == value)
            return false;
        v->type = RegistryValueType::Dword;
        v->text.clear();
        v->dword = value;
        return true;
    });
}

bool Registry::deleteValue(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return apply(file_, pending_.get(), [&](Key& r) {
        Key* k = const_cast<Key*>(findKey(r, current_));
        if (!k)
            return false;
        std::string f = foldNameCase(name);
        for (auto it = k->values.begin(); it != k->values.end(); ++it) {
            if (foldNameCase(it->name) == f) {
                k->values.erase(it);
                return true;
            }
        }
        return false;
    });
}

bool Registry::deleteKey(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    Path target = resolve(path);
    if (target.empty())
        throw RegistryError("Registry file \"" + file_.string() + "\": the root key cannot be deleted");
    return apply(file_, pending_.get(), [&](Key& r) {
        Path parentPath(target.begin(), target.end() - 1);
        Key* parent = const_cast<Key*>(findKey(r, parentPath));
        if (!parent)
            return false;
        std::string f = foldNameCase(target.back());
        for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
            if (foldNameCase(it->name) == f) {
                parent->children.erase(it);
                return true;
            }
        }
        return false;
    });
}

std::vector<std::string> Registry::keyNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto root = snapshot(file_, pending_.get());
    std::vector<std::string> out;
    if (const Key* k = findKey(*root, current_))
        for (const auto& c : k->children)
            out.push_back(c.name);
    return out;
}

std::vector<std::string> Registry::valueNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto root = snapshot(file_, pending_.get());
    std::vector<std::string> out;
    if (const Key* k = findKey(*root, current_))
        for (const auto& v : k->values)
            out.push_back(v.name);
    return out;
}

} // namespace platform
