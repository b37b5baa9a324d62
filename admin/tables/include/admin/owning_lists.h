// The two owning lists of the configuration records: a plain list in the order of appending, and
// the admin keyed list (admin/keyed_list.h) owning the objects it carries. Both free their entries
// when they are freed. Main thread only.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "admin/keyed_list.h"

namespace admin {

// A plain list in the order of appending that owns its entries and frees them from the front.
template <class T> class TOwningList {
public:
    TOwningList() = default;
    ~TOwningList() { Clear(); }
    TOwningList(const TOwningList&) = delete;
    TOwningList& operator=(const TOwningList&) = delete;

    T* Add(std::unique_ptr<T> item) {
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    int Count() const { return static_cast<int>(items_.size()); }
    T* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    // Removes entry `index` and frees it.
    void Delete(int index) { items_.erase(items_.begin() + index); }
    void Clear() {
        while (!items_.empty())
            items_.erase(items_.begin());
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

// The admin keyed list owning its objects: they come in as std::unique_ptr and are freed by Free,
// Clear and the destructor.
template <class T> class TOwningKeyedList : public TCustomSearchList {
    static_assert(std::is_base_of_v<TObject, T>);

public:
    TOwningKeyedList() = default;
    ~TOwningKeyedList() override { Clear(); }

    // As AddKeyed; answers the object.
    T* AddOwned(std::string_view key, std::unique_ptr<T> obj) {
        T* raw = obj.release();
        AddKeyed(key, raw);
        return raw;
    }
    T* Item(int index) const { return static_cast<T*>(GetObject(index)); }
    // The object of the entry whose key equals `key` (a to z in any case); nullptr when none.
    T* ByKey(std::string_view key) const {
        const int i = Find(key);
        return i < 0 ? nullptr : Item(i);
    }
    // Removes the entry and frees its object; out of range does nothing.
    void Free(int index) {
        if (index < 0 || index >= Count())
            return;
        std::unique_ptr<T> obj(Item(index));
        DeleteItem(index);
    }
    // Frees every object, from the last entry to the first.
    void Clear() {
        while (Count() > 0)
            Free(Count() - 1);
    }

private:
    using TCustomSearchList::AddKeyed;
    using TCustomSearchList::AddKeyedPair;
};

} // namespace admin
