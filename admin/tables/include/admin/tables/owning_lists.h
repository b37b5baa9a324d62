// The plain owning list of the configuration records, in the order of appending; the keyed one is
// TOwningKeyedList (admin/keyed_list.h). Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "admin/tables/keyed_list.h"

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
    // Removes entry `index` and hands it to the caller.
    std::unique_ptr<T> Extract(int index) {
        std::unique_ptr<T> item = std::move(items_.at(static_cast<size_t>(index)));
        items_.erase(items_.begin() + index);
        return item;
    }
    void Clear() {
        while (!items_.empty())
            items_.erase(items_.begin());
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

} // namespace admin
