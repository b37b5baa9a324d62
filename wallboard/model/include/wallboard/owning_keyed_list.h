// A list that owns its records, keeps them in the order of their keys (the wallboard's keyed
// list rules) and tells its observers of every change, so a window can show it through the Qt
// adapter. The records are found by key through the keyed list kept beside the lines.
// Loop thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/lists/owning_line_list.h"
#include "wallboard/search_list.h"

namespace wallboard {

template <class T> class TOwningKeyedList : public console::TOwningLineList {
public:
    // Inserts `record` under `key` after every entry with an equal key; returns its index.
    int AddKeyed(std::string_view key, std::unique_ptr<T> record) {
        T* raw = record.get();
        int at = keys_.Add(key, raw);
        if (at < 0)
            at = Count();
        Insert(at, std::move(record));
        return at;
    }
    // -1 when no entry has the key.
    int Find(std::string_view key) const { return keys_.Find(key); }
    T* Record(int index) const { return static_cast<T*>(Line(index)); }
    T* FindRecord(std::string_view key) const {
        const int at = Find(key);
        return at < 0 ? nullptr : Record(at);
    }
    // Takes the record out and hands it to the caller (to move it to another list).
    std::unique_ptr<T> TakeKeyed(int index) {
        keys_.Delete(index);
        return std::unique_ptr<T>(static_cast<T*>(Take(index).release()));
    }
    // Frees every record.
    void ClearKeyed() {
        keys_.Clear();
        Clear();
    }

private:
    TCustomSearchList keys_; // parallel to the lines: same order, same objects
};

} // namespace wallboard
