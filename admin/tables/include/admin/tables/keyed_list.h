// The administration program's keyed list: the programs' upper-cased keyed list (keys with a to z
// upper-cased, compared by byte value), but an equal key goes before the ones already there, and
// an entry may have a second key, found by a linear search.
//
// It carries objects without owning them: whoever removes an entry frees its object. Bad indexes
// do nothing; the finders answer -1. No lock of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/lists/object.h"
#include "common/lists/upper_case_search_list.h"

namespace admin {

using console::TObject;

class TCustomSearchList : public console::TUpperCaseSearchList {
public:
    // The index before which `key` belongs (before an equal key), -1 after the last entry.
    int FindInsertPosition(std::string_view key) const;
    // Inserts at FindInsertPosition; answers that position (-1 when appended).
    int AddKeyed(std::string_view key, TObject* obj);
    // As AddKeyed, also keeping the upper-cased second key; answers the entry's index, also when
    // appended. A list is filled either only by AddKeyed or only by AddKeyedPair.
    int AddKeyedPair(std::string_view key, std::string_view secondKey, TObject* obj);
    // The entry whose second key equals the upper-cased text; -1 when none.
    int FindBySecondKey(std::string_view secondKey) const;
    // Removes the entry from the keys, second keys and objects; out of range does nothing.
    void DeleteItem(int index);
    // Empties the list; no object is freed.
    void ClearAll();

private:
    std::vector<std::string> secondKeys_;
};

// The keyed list owning its objects: added as std::unique_ptr, freed by Free, by Clear (from the
// first entry on) and by the destructor. No second keys.
template <class T> class TOwningKeyedList : public TCustomSearchList {
public:
    TOwningKeyedList() = default;
    ~TOwningKeyedList() override { Clear(); }

    // As AddKeyed; answers the object.
    T* Add(std::string_view key, std::unique_ptr<T> obj) {
        T* added = obj.get();
        AddKeyed(key, obj.release());
        return added;
    }
    // Adds every object under its key as Add would one after the other; into an empty list (a
    // loader's) with one sort.
    void AddAllKeyed(std::vector<std::pair<std::string, std::unique_ptr<T>>> items) {
        if (Count() > 0) {
            for (auto& [key, obj] : items)
                Add(key, std::move(obj));
            return;
        }
        // The sort keeps equal keys in the order given; one by one each goes before its equals.
        std::vector<console::TCustomSearchValue> values;
        values.reserve(items.size());
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            values.push_back({std::move(it->first), it->second.release()});
        AddAll(std::move(values));
    }
    T* Items(int index) const { return static_cast<T*>(GetObject(index)); }
    // The object of the entry whose key equals `key` (a to z in any case); nullptr when none.
    T* ByKey(std::string_view key) const {
        const int i = Find(key);
        return i < 0 ? nullptr : Items(i);
    }
    // Removes the entry and frees its object; out of range does nothing.
    void Free(int index) {
        if (index < 0 || index >= Count())
            return;
        std::unique_ptr<T> obj(Items(index));
        Delete(index);
    }
    void Clear() {
        while (Count() > 0)
            Free(0);
    }

private:
    // Entries come and go with their objects only.
    using TCustomSearchList::AddAll;
    using TCustomSearchList::AddKeyed;
    using TCustomSearchList::AddKeyedPair;
    using TCustomSearchList::ClearAll;
    using TCustomSearchList::Delete;
    using TCustomSearchList::DeleteItem;
};

} // namespace admin
