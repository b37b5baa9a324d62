// A keyed list that also keeps its objects in display order: by text key, and in OrderIndex by
// display sequence (equal sequences in the order added). The owning form frees its objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "console/model/search_list.h"

namespace console {

class TDisplayOrderList : public TCustomSearchList {
public:
    TCustomIntSearchList OrderIndex;

    // Returns the position in the keyed list (-1: appended at its end).
    int AddItem(std::string_view key, int32_t order, TObject* obj) {
        OrderIndex.Add(order, obj);
        return Add(key, obj);
    }
    // Removes the entry from both orders; the object is untouched.
    void DeleteItem(int index) {
        if (const int at = OrderIndex.IndexOfObject(GetObject(index)); at >= 0)
            OrderIndex.Delete(at);
        Delete(index);
    }
};

// A display-order list owning its objects: each is freed when its entry goes and with the list.
template <class T> class TOwningDisplayOrderList : public TDisplayOrderList {
public:
    ~TOwningDisplayOrderList() override { Clear(); }

    int AddItem(std::string_view key, int32_t order, std::unique_ptr<T> obj) {
        return TDisplayOrderList::AddItem(key, order, obj.release());
    }
    T* At(int index) const { return static_cast<T*>(GetObject(index)); }
    // In display order.
    T* InOrder(int index) const { return static_cast<T*>(OrderIndex.GetObject(index)); }
    T* Find(std::string_view key) const {
        const int i = IndexOf(key);
        return i < 0 ? nullptr : At(i);
    }
    // Removes the entry from both orders and hands its object to the caller.
    std::unique_ptr<T> TakeItem(int index) {
        std::unique_ptr<T> obj(At(index));
        TDisplayOrderList::DeleteItem(index);
        return obj;
    }
    void DeleteItem(int index) { TakeItem(index); }
    // Frees every object, from the last.
    void Clear() {
        OrderIndex.Clear();
        while (Count() > 0)
            DeleteItem(Count() - 1);
    }

private:
    using TCustomSearchList::Add;
    using TCustomSearchList::Delete;
    using TCustomSearchList::SetObject;
};

} // namespace console
