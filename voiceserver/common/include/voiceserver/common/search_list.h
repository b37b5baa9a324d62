// The voice server's keyed list: the programs' upper-cased keyed list as it stands (keys with a
// to z upper-cased, compared by byte value; a bad index does nothing).
//
// TOwningSearchList is the same list owning its objects: they are added as std::unique_ptr,
// freed by Free, Clear and the destructor, and handed back by Take.
//
// No lock of its own: the users serialise their access.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/lists/object.h"
#include "common/lists/upper_case_search_list.h"

namespace voiceserver {

using console::TObject;
using console::UpperKey;

class TCustomSearchList : public console::TUpperCaseSearchList {};

template <class T> class TOwningSearchList : public TCustomSearchList {
    static_assert(std::is_base_of_v<TObject, T>);

public:
    TOwningSearchList() = default;
    ~TOwningSearchList() override { Clear(); }

    int Add(std::string_view key, std::unique_ptr<T> obj) {
        return TCustomSearchList::Add(key, obj.release());
    }
    T* Item(int index) const { return static_cast<T*>(GetObject(index)); }
    T* ByKey(std::string_view key) const {
        const int i = Find(key);
        return i < 0 ? nullptr : Item(i);
    }
    // Removes the entry and hands its object over; nullptr for an index out of range.
    std::unique_ptr<T> Take(int index) {
        if (index < 0 || index >= Count())
            return nullptr;
        std::unique_ptr<T> obj(Item(index));
        TCustomSearchList::Delete(index);
        return obj;
    }
    // Removes the entry and frees its object.
    void Free(int index) { Take(index).reset(); }
    // Frees every object, from the last entry to the first.
    void Clear() {
        while (Count() > 0)
            Free(Count() - 1);
    }

private:
    using TCustomSearchList::Add;
};

} // namespace voiceserver
