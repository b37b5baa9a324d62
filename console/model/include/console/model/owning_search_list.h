// A keyed list that owns the objects it carries: each comes in as a std::unique_ptr and is freed
// when its entry is deleted, on Clear and with the list. Every object in the list is one it was
// given (the base list's Add and AddAll are hidden), so owning needs no record beside the entries.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/lists/search_list.h"

namespace console {

template <class T> class TOwningSearchList : public TCustomSearchList {
public:
    TOwningSearchList() = default;
    ~TOwningSearchList() override { Clear(); }

    int Add(std::string_view key, std::unique_ptr<T> obj) {
        return TCustomSearchList::Add(key, obj.release());
    }
    void AddAll(std::vector<std::pair<std::string, std::unique_ptr<T>>> items) {
        std::vector<TCustomSearchValue> values;
        values.reserve(items.size());
        for (auto& [key, obj] : items)
            values.push_back({std::move(key), obj.release()});
        TCustomSearchList::AddAll(std::move(values));
    }
    T* At(int index) const { return static_cast<T*>(GetObject(index)); }
    T* Find(std::string_view key) const {
        int i = IndexOf(key);
        return i < 0 ? nullptr : At(i);
    }
    // Removes the entry and hands its object to the caller.
    std::unique_ptr<T> Take(int index) {
        std::unique_ptr<T> obj(At(index));
        TCustomSearchList::Delete(index);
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
    using TCustomSearchList::SetObject;
};

} // namespace console
