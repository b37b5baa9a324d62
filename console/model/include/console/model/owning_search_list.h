// A keyed list that owns the objects it carries: each comes in as a std::unique_ptr and is freed
// when its entry is deleted, on Clear and with the list.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/model/search_list.h"

namespace console {

template <class T> class TOwningSearchList : public TCustomSearchList {
public:
    ~TOwningSearchList() override { Clear(); }

    int Add(std::string_view key, std::unique_ptr<T> obj) {
        T* raw = obj.get();
        owned_.emplace(raw, std::move(obj));
        return TCustomSearchList::Add(key, raw);
    }
    void AddAll(std::vector<std::pair<std::string, std::unique_ptr<T>>> items) {
        std::vector<TCustomSearchValue> values;
        values.reserve(items.size());
        for (auto& [key, obj] : items) {
            values.push_back({std::move(key), obj.get()});
            T* raw = obj.get();
            owned_.emplace(raw, std::move(obj));
        }
        TCustomSearchList::AddAll(std::move(values));
    }
    T* At(int index) const { return static_cast<T*>(GetObject(index)); }
    T* Find(std::string_view key) const {
        int i = IndexOf(key);
        return i < 0 ? nullptr : At(i);
    }
    // Removes the entry and hands its object to the caller.
    std::unique_ptr<T> Take(int index) {
        T* raw = At(index);
        TCustomSearchList::Delete(index);
        auto it = owned_.find(raw);
        std::unique_ptr<T> obj = std::move(it->second);
        owned_.erase(it);
        return obj;
    }
    void Delete(int index) { Take(index); }
    // Frees every object, from the last.
    void Clear() {
        while (Count() > 0)
            Delete(Count() - 1);
    }

private:
    using TCustomSearchList::Add;
    using TCustomSearchList::AddAll;
    std::unordered_map<T*, std::unique_ptr<T>> owned_;
};

} // namespace console
