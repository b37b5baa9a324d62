// A keyed list that also keeps its objects in display order: by text key, and in OrderIndex by
// display sequence (equal sequences in the order added). It owns its objects: each is freed when
// its entry goes and with the list.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/lists/search_list.h"
#include "console/model/owning_search_list.h"

namespace console {

template <class T> class TDisplayOrderList : public TOwningSearchList<T> {
    using Base = TOwningSearchList<T>;

public:
    TCustomIntSearchList OrderIndex;

    ~TDisplayOrderList() override { Clear(); }

    // Returns the position in the keyed list (-1: appended at its end).
    int AddItem(std::string_view key, int32_t order, std::unique_ptr<T> obj) {
        OrderIndex.Add(order, obj.get());
        return Base::Add(key, std::move(obj));
    }
    // In display order.
    T* InOrder(int index) const { return static_cast<T*>(OrderIndex.GetObject(index)); }
    // Removes the entry from both orders and hands its object to the caller.
    std::unique_ptr<T> TakeItem(int index) {
        if (const int at = OrderIndex.IndexOfObject(Base::At(index)); at >= 0)
            OrderIndex.Delete(at);
        return Base::Take(index);
    }
    void DeleteItem(int index) { TakeItem(index); }
    // Frees every object, from the last.
    void Clear() {
        OrderIndex.Clear();
        Base::Clear();
    }

private:
    // Both orders change together: through the operations above.
    int Add(std::string_view key, std::unique_ptr<T> obj) { return Base::Add(key, std::move(obj)); }
    std::unique_ptr<T> Take(int index) { return Base::Take(index); }
    void Delete(int index) { Base::Delete(index); }
};

} // namespace console
