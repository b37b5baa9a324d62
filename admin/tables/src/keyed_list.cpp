#include "admin/tables/keyed_list.h"

#include <algorithm>

namespace admin {

int TCustomSearchList::FindInsertPosition(std::string_view key) const {
    const std::string k = MakeKey(key);
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareKeys(KeyView(mid), k) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo == Count() ? -1 : lo;
}

int TCustomSearchList::AddKeyed(std::string_view key, TObject* obj) {
    const int position = FindInsertPosition(key);
    InsertEntry(position, MakeKey(key), obj);
    return position;
}

int TCustomSearchList::AddKeyedPair(std::string_view key, std::string_view secondKey, TObject* obj) {
    int position = FindInsertPosition(key);
    InsertEntry(position, MakeKey(key), obj);
    if (position < 0) {
        position = Count() - 1;
        secondKeys_.push_back(console::UpperKey(secondKey));
    } else {
        secondKeys_.insert(secondKeys_.begin() + std::min<size_t>(position, secondKeys_.size()),
                           console::UpperKey(secondKey));
    }
    return position;
}

int TCustomSearchList::FindBySecondKey(std::string_view secondKey) const {
    const std::string k = console::UpperKey(secondKey);
    for (size_t i = 0; i < secondKeys_.size(); ++i)
        if (secondKeys_[i] == k)
            return static_cast<int>(i);
    return -1;
}

void TCustomSearchList::DeleteItem(int index) {
    if (index < 0 || index >= Count())
        return;
    Delete(index);
    if (static_cast<size_t>(index) < secondKeys_.size())
        secondKeys_.erase(secondKeys_.begin() + index);
}

void TCustomSearchList::ClearAll() {
    Clear();
    secondKeys_.clear();
}

} // namespace admin
