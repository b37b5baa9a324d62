#include "sorted_array.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace ctdriver {

TSortedArray::TSortedArray(Keys keys) : keys_(keys) {
    capacity_ = kInitialBytes / kEntryBytes;
    entries_ = static_cast<Entry*>(std::malloc(capacity_ * sizeof(Entry)));
    if (!entries_)
        throw std::bad_alloc();
}

TSortedArray::~TSortedArray() {
    std::free(entries_);
}

int TSortedArray::compare(uintptr_t a, uintptr_t b) const {
    if (keys_ == Keys::Text) {
        int r = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    uint32_t x = static_cast<uint32_t>(a), y = static_cast<uint32_t>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

size_t TSortedArray::search(uintptr_t key, bool& found) const {
    size_t low = 0, high = count_; // [low, high)
    found = false;
    while (low < high) {
        size_t middle = (low + high) / 2;
        int c = compare(entries_[middle].key, key);
        if (c == 0) {
            found = true;
            return middle;
        }
        if (c < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void TSortedArray::insert(uintptr_t key, void* value) {
    if (count_ == capacity_) {
        Entry* grown = static_cast<Entry*>(std::realloc(entries_, (capacity_ + 1) * sizeof(Entry)));
        if (!grown)
            throw std::bad_alloc();
        entries_ = grown;
        ++capacity_;
    }
    bool found;
    size_t at = search(key, found);
    std::memmove(entries_ + at + 1, entries_ + at, (count_ - at) * sizeof(Entry));
    entries_[at] = Entry{key, value};
    ++count_;
}

void* TSortedArray::find(uintptr_t key) const {
    bool found;
    size_t at = search(key, found);
    return found ? entries_[at].value : nullptr;
}

int TSortedArray::remove(uintptr_t key) {
    bool found;
    size_t at = search(key, found);
    if (!found)
        return 0;
    std::memmove(entries_ + at, entries_ + at + 1, (count_ - at - 1) * sizeof(Entry));
    --count_;
    return 1;
}

int TSortedArray::removeEntry(uintptr_t key, const void* value) {
    bool found;
    size_t at = search(key, found);
    if (!found)
        return 0;
    // Equal keys lie next to each other around the one the search met.
    size_t first = at;
    while (first > 0 && compare(entries_[first - 1].key, key) == 0)
        --first;
    for (size_t i = first; i < count_ && compare(entries_[i].key, key) == 0; ++i) {
        if (entries_[i].value == value) {
            std::memmove(entries_ + i, entries_ + i + 1, (count_ - i - 1) * sizeof(Entry));
            --count_;
            return 1;
        }
    }
    return 0;
}

} // namespace ctdriver
