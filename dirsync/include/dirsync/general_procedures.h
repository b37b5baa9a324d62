// The small shared units of the directory sync service: its keyed lists, the run and warning
// logs, the trace time stamp, the registry routines behind its settings, and conversions.
//
// The keyed dotted-address test, the Yes/No texts, the millisecond arithmetic, the version texts
// and the owner-only appends are the voice server's (voiceserver/general_procedures.h); the
// password scramble and the trace log are the server link's.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "voiceserver/common/general_procedures.h"
#include "voiceserver/common/search_list.h"

namespace dirsync {

// (key, object) pairs in ascending key order, compared byte by byte (case-sensitive). The list
// owns its objects and always locks its critical section: the service shares its lists between
// threads, and a lock that is sometimes off cannot be checked. Thread safe; a walker that needs
// several calls holds Lock() around them.
template <class T> class TGenericObjectList {
public:
    TGenericObjectList() = default;
    virtual ~TGenericObjectList() { ClearList(); }
    TGenericObjectList(const TGenericObjectList&) = delete;
    TGenericObjectList& operator=(const TGenericObjectList&) = delete;

    platform::CriticalSection& Lock() const RETURN_CAPABILITY(lock_) { return lock_; }

    // Inserts the pair at its key's place; an equal key keeps its text and takes the new object,
    // the old one freed first. Always true.
    bool AddOrReplace(const std::string& key, std::unique_ptr<T> object) {
        platform::Locker hold(lock_);
        const int pos = findPosition(key);
        if (pos < 0) {
            items_.emplace_back(key, std::move(object));
        } else if (items_[static_cast<size_t>(pos)].first != key) {
            items_.emplace(items_.begin() + pos, key, std::move(object));
        } else {
            auto& slot = items_[static_cast<size_t>(pos)].second;
            slot.reset();
            slot = std::move(object);
        }
        return true;
    }
    // The index of the equal key, else of the first greater key; -1 when the key is greater than
    // all or the list is empty.
    int FindPosition(const std::string& key) const {
        platform::Locker hold(lock_);
        return findPosition(key);
    }
    T* GetObjectAt(int index) const {
        platform::Locker hold(lock_);
        return index < 0 || index >= count() ? nullptr : items_[static_cast<size_t>(index)].second.get();
    }
    std::string GetKeyAt(int index) const {
        platform::Locker hold(lock_);
        return index < 0 || index >= count() ? std::string() : items_[static_cast<size_t>(index)].first;
    }
    // The object of the equal key; nullptr when there is none.
    T* FindObject(const std::string& key) const {
        platform::Locker hold(lock_);
        const int pos = findPosition(key);
        return pos < 0 || items_[static_cast<size_t>(pos)].first != key
                   ? nullptr
                   : items_[static_cast<size_t>(pos)].second.get();
    }
    int Count() const {
        platform::Locker hold(lock_);
        return count();
    }
    // Frees the object of the equal key and removes the pair; false when there is none.
    bool Delete(const std::string& key) {
        platform::Locker hold(lock_);
        const int pos = findPosition(key);
        if (pos < 0 || items_[static_cast<size_t>(pos)].first != key)
            return false;
        items_.erase(items_.begin() + pos);
        return true;
    }
    // Frees every object, then empties the list.
    void ClearList() {
        platform::Locker hold(lock_);
        items_.clear();
    }

private:
    int count() const REQUIRES(lock_) { return static_cast<int>(items_.size()); }
    int findPosition(const std::string& key) const REQUIRES(lock_) {
        auto it = std::lower_bound(items_.begin(), items_.end(), key,
                                   [](const auto& item, const std::string& k) { return item.first < k; });
        return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    }

    mutable platform::CriticalSection lock_;
    std::vector<std::pair<std::string, std::unique_ptr<T>>> items_ GUARDED_BY(lock_);
};

// Objects in ascending order of their addresses, owned, each at most once; locked as above.
template <class T> class TGenericPointerList {
public:
    TGenericPointerList() = default;
    virtual ~TGenericPointerList() { ClearList(); }
    TGenericPointerList(const TGenericPointerList&) = delete;
    TGenericPointerList& operator=(const TGenericPointerList&) = delete;

    platform::CriticalSection& Lock() const RETURN_CAPABILITY(lock_) { return lock_; }

    // Takes the object at its address place; one already in the list is not added again (and
    // stays owned by the list). Always true.
    bool Add(std::unique_ptr<T> object) {
        platform::Locker hold(lock_);
        T* raw = object.get();
        auto it = lowerBound(raw);
        if (it != items_.end() && it->get() == raw) {
            (void)object.release(); // the list owns it already
            return true;
        }
        items_.insert(it, std::move(object));
        return true;
    }
    // Frees and removes the object when it is in the list; false (nothing freed) otherwise.
    bool Remove(const T* object) {
        platform::Locker hold(lock_);
        auto it = lowerBound(object);
        if (it == items_.end() || it->get() != object)
            return false;
        items_.erase(it);
        return true;
    }
    int IndexOfPointer(const T* object) const {
        platform::Locker hold(lock_);
        auto it = lowerBound(object);
        return it == items_.end() || it->get() != object ? -1 : static_cast<int>(it - items_.begin());
    }
    T* GetItem(int index) const {
        platform::Locker hold(lock_);
        return index < 0 || index >= static_cast<int>(items_.size())
                   ? nullptr
                   : items_[static_cast<size_t>(index)].get();
    }
    int Count() const {
        platform::Locker hold(lock_);
        return static_cast<int>(items_.size());
    }
    void ClearList() {
        platform::Locker hold(lock_);
        items_.clear();
    }

private:
    auto lowerBound(const T* object) const REQUIRES(lock_) {
        return std::lower_bound(
            items_.begin(), items_.end(), object,
            [](const std::unique_ptr<T>& item, const T* p) { return std::less<const T*>()(item.get(), p); });
    }

    mutable platform::CriticalSection lock_;
    std::vector<std::unique_ptr<T>> items_ GUARDED_BY(lock_);
};

// The voice server's keyed list as the directory record lists derive from it.
class TBinarySearchList : public voiceserver::TCustomSearchList {};

// --- logs: "Log/" in `folder` (the program folder when empty), created when missing ---

std::filesystem::path LogFolder(const std::filesystem::path& folder = {});
// Appends "Date:", "Time:", "ErrorCode:", "SubCode:", "Description:", "Information:" (quoted,
// joined by commas) to LDAPRun.log. The texts go in as given: callers escape peer texts.
// Every failure is swallowed. Thread safe: each line is appended whole.
void WriteRunLog(std::string_view errorCode, std::string_view subCode, std::string_view description,
                 std::string_view information, const std::filesystem::path& folder = {});
// "Date:", "Time:", "WarningLevel:", "WarningDetail:" to LDAPWarnings.log; as WriteRunLog.
void WriteWarningLog(std::string_view level, std::string_view detail,
                     const std::filesystem::path& folder = {});

// "<class> - <message>"; the class alone for an access violation.
std::string ExceptionText(const std::exception& e);
// "d/m/yyyy h:mm:ss.zzz" of local time: day, month and hour without leading zeros.
std::string LogTimeStamp(platform::WallTime t);
std::string LogTimeStamp();

// --- version block ---

// The build's version text `name`; empty when the build has none.
std::string GetVersionInfoValue(std::string_view name);
std::string GetProductVersionText();
std::string GetFileVersionText();

// --- registry: each routine is true when done, false when the key or value could not be used ---

inline constexpr const char* kServiceRegRoot = "\\Software\\Vel Systems\\Call Plexa\\LDAP Synchronize Server";
// The service's key, "\" key when not blank, "\" sub-key when not blank.
std::string ServiceRegPath(std::string_view key, std::string_view subKey);
// An absent value reads as an empty text (true); a missing key gives false.
bool ReadRegString(platform::Registry& reg, const std::string& key, const std::string& name,
                   std::string& text);
// An absent or mistyped value gives false.
bool ReadRegInteger(platform::Registry& reg, const std::string& key, const std::string& name, int32_t& value);
// The key must exist.
bool WriteRegString(platform::Registry& reg, const std::string& key, const std::string& name,
                    const std::string& text);
// The key is created when missing.
bool WriteRegInteger(platform::Registry& reg, const std::string& key, const std::string& name, int32_t value);
// 1 text, 2 integer, 0 unknown, for the trimmed name.
int PropertyValueType(std::string_view name);

// --- conversions ---

// Digits and dots only, exactly three dots, after trimming.
bool IsIPAddress(std::string_view text);
std::string BoolToUpperYesNo(bool value);
// True only for the exact text "YES".
bool YesToBool(std::string_view text);
inline platform::TDateTime IncDateTimeMs(int64_t ms, platform::TDateTime t) {
    return voiceserver::AddMilliseconds(ms, t);
}
// The text followed by `fill` up to `length`; a text as long or longer comes back unchanged.
std::string PadRightWithChar(std::string_view text, size_t length, char fill);
// An empty text for the unset marker (one tab), otherwise apostrophes doubled.
std::string QuoteSQLText(std::string_view text);

} // namespace dirsync
