// The sorted key/value array behind the address-name, line-handle and pending-request maps.
// Keys are texts (compared as strcmp does) or unsigned 32-bit values. Driver thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ctdriver {

class TSortedArray {
public:
    enum class Keys { Text, Unsigned };
    static constexpr size_t kEntryBytes = 8; // a 32-bit key and a 32-bit value, as the layout counts them
    static constexpr size_t kInitialBytes = 80;

    explicit TSortedArray(Keys keys);
    ~TSortedArray();
    TSortedArray(const TSortedArray&) = delete;
    TSortedArray& operator=(const TSortedArray&) = delete;

    // Inserts in front of an entry with an equal key, else in front of the first greater key.
    // Throws std::bad_alloc when the storage cannot grow (nothing changes then).
    void Insert(const char* key, void* value) { insert(reinterpret_cast<uintptr_t>(key), value); }
    void Insert(uint32_t key, void* value) { insert(key, value); }
    void* Find(const char* key) const { return find(reinterpret_cast<uintptr_t>(key)); }
    void* Find(uint32_t key) const { return find(key); }
    // 1 when an entry with the key was removed, 0 when there was none.
    int Remove(const char* key) { return remove(reinterpret_cast<uintptr_t>(key)); }
    int Remove(uint32_t key) { return remove(key); }
    // Removes the entry with an equal key that holds `value`; 1 when there was one.
    int RemoveEntry(const char* key, const void* value) {
        return removeEntry(reinterpret_cast<uintptr_t>(key), value);
    }
    int RemoveEntry(uint32_t key, const void* value) { return removeEntry(key, value); }
    void Reset() { count_ = 0; }
    int Count() const { return static_cast<int>(count_); }
    void* ItemAt(uint32_t index) const { return index < count_ ? entries_[index].value : nullptr; }

    size_t capacityBytes() const { return capacity_ * kEntryBytes; }
    size_t usedBytes() const { return count_ * kEntryBytes; }

private:
    struct Entry {
        uintptr_t key;
        void* value;
    };
    int compare(uintptr_t a, uintptr_t b) const;
    // Binary search: index of an equal key (found = true) or of the first greater key.
    size_t search(uintptr_t key, bool& found) const;
    void insert(uintptr_t key, void* value);
    void* find(uintptr_t key) const;
    int remove(uintptr_t key);
    int removeEntry(uintptr_t key, const void* value);

    Keys keys_;
    Entry* entries_ = nullptr;
    size_t capacity_ = 0; // entries
    size_t count_ = 0;
};

} // namespace ctdriver
