// Keyed lists: objects kept in key order, found by binary search, equal keys allowed (they lie
// next to each other in the order they were added). A list never owns the objects it carries,
// only its own entry records; it has no lock of its own, its owner guards it where several
// threads reach it. Indexes are 0-based; an index outside 0..Count()-1 raises std::out_of_range.
//
// TCustomSearchList is the base of the suite's text-keyed lists. Derived lists change how keys
// are stored and compared by overriding OwnKeyRules (a list whose keys are kept upper-cased,
// compared by bytes, for instance); every search goes through MakeKey and CompareKeys, which
// follow those rules.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/lists/object.h"
#include "platform/clock.h"
#include "platform/tiered_vector.h"

namespace console {

// The two comparisons of directory texts. Both ignore case (ASCII and the Windows-1252
// letters), treat accented letters as their base letter first, and return -1, 0 or 1.
// AnsiCompareText is the word sort: hyphen and apostrophe weigh less than any letter, so that
// "O'Neill" sorts among "ONeill" and "Oneil"; they only decide between texts that are
// otherwise equal. GP_String_AnsiCompareText is the string sort: hyphen and apostrophe are
// symbols, and symbols sort before digits and letters. Thread safe.
int AnsiCompareText(std::string_view s1, std::string_view s2);
int GP_String_AnsiCompareText(std::string_view s1, std::string_view s2);

// Keys with long runs of spaces (the column lists' keys, padded after each text as the pad
// settings ask) can be stored short: PackSpaceRuns writes each run of three or more spaces as
// the byte kSpaceRunMark and the run's length (a run longer than 255 as several), and the mark
// itself as the mark and a zero. The packed comparisons order packed keys exactly as the plain
// ones order the keys spelled out. Thread safe.
inline constexpr char kSpaceRunMark = '\x01';
void PackSpaceRuns(std::string_view text, std::string& to);
std::string PackSpaceRuns(std::string_view text);
std::string UnpackSpaceRuns(std::string_view packed);
int AnsiComparePackedText(std::string_view s1, std::string_view s2);
int GP_String_AnsiComparePackedText(std::string_view s1, std::string_view s2);

// Text without any of the characters of `chars`. Thread safe.
std::string GP_RemoveChars(std::string_view text, std::string_view chars);

// Where the text routines report an exception they caught: the routine's name and the message.
// The console's log installs itself here; without a reporter the exception is dropped.
using SearchListExceptionReporter = void (*)(std::string_view routine, std::string_view message);
void SetSearchListExceptionReporter(SearchListExceptionReporter reporter);

using TCompareFunction = int (*)(std::string_view, std::string_view);

// The search type that selects GP_String_AnsiCompareText; every other text selects the word sort.
inline constexpr std::string_view kStringSearchType = "String Search";

struct TCustomSearchValue {
    std::string Key;
    TObject* Obj = nullptr; // not owned; may be carried by several lists
};

// An entry as the list holds it. The key's bytes belong to the list and stay valid until the
// list next changes.
struct TCustomSearchEntry {
    std::string_view Key;
    TObject* Obj = nullptr;
};

// The positions of `keys` from the lowest under `compare`, equal keys in their given order: a
// stable sort. For the compare functions above (plain and packed) it compares precomputed byte
// forms of the keys and calls the function only between keys whose forms start alike. Thread safe.
std::vector<uint32_t> StableSortOrder(const std::vector<std::string_view>& keys, TCompareFunction compare);

class TCustomSearchList {
public:
    TCustomSearchList();
    virtual ~TCustomSearchList();
    TCustomSearchList(const TCustomSearchList&) = delete;
    TCustomSearchList& operator=(const TCustomSearchList&) = delete;

    // "String Search" (exactly) selects the string sort, anything else the word sort. Existing
    // entries are not re-sorted: call it on an empty list.
    void SetSearchType(std::string_view searchType);
    // The compare function of keys as given (for a list that packs its keys, the plain one).
    TCompareFunction CompareFunction() const;
    // The compare function of the keys as stored: that of the block FillFromBlock takes.
    TCompareFunction StoredCompareFunction() const { return compare_; }
    // The list stores its keys with their runs of spaces packed (PackSpaceRuns).
    bool PacksSpaceRuns() const;

    // Inserts after the last entry with an equal key; returns the position, or -1 when the
    // entry was appended at the end (an empty list included).
    int Add(std::string_view key, TObject* obj);
    // Adds every item as Add would one after the other (equal keys after the ones already there,
    // among themselves in the order given), with one sort and one merge instead of an insert
    // each: the way loaders fill a list.
    void AddAll(std::vector<TCustomSearchValue> items);
    // Where a new entry with `key` keeps the order: after the last equal key; -1 for the end.
    int FindInsertPosition(std::string_view key) const;
    // The first (lowest) entry whose key compares equal; -1 if none.
    int IndexOf(std::string_view key) const;
    // The first entry whose key is not smaller than `key`; Count()-1 when all keys are
    // smaller; -1 for an empty list. For type-ahead search.
    int FindNearest(std::string_view key) const;
    // As FindNearest, with each entry key stripped of `chars` first (the caller strips `key`).
    int FindNearestIgnoringChars(std::string_view key, std::string_view chars) const;
    // Linear search for the first entry carrying `obj`; -1 if none.
    int IndexOfObject(const TObject* obj) const;
    // The entry carrying `obj` whose key is (or was) `key`: found by the key, else by a walk.
    int IndexOfEntry(std::string_view key, const TObject* obj) const;

    TObject* GetObject(int index) const;
    template <class T> T* ObjectAs(int index) const { return dynamic_cast<T*>(GetObject(index)); }
    // Replaces the carried object; the entry does not move.
    void SetObject(int index, TObject* obj);
    int Count() const {
        if (const Small* small = smallBlock())
            return static_cast<int>(small->count);
        return rep_ ? static_cast<int>(bigStore()->entries.size()) : 0;
    }
    TCustomSearchEntry Entry(int index) const;
    // The key as it was given.
    std::string Key(int index) const {
        std::string buffer;
        return std::string(KeyText(index, buffer));
    }
    // The key as it was given without a copy where it is stored so (else spelled out into
    // `buffer`), valid until the list next changes or `buffer` does.
    std::string_view KeyText(int index, std::string& buffer) const;
    // The key as stored, without a copy, valid until the list next changes: the key as given
    // unless the list packs its keys or derives them (MakeKey).
    std::string_view KeyView(int index) const { return Entry(index).Key; }

    // Fills an empty list with the entries of another list of the same kind, in its order: the
    // keys are copied, the objects shared. A long list's store is shared until either list
    // changes (the one that changes takes a copy first).
    void CopyEntriesOf(const TCustomSearchList& other);
    // Both lists read the same store (or are both empty): they hold the same entries.
    bool SharesEntriesWith(const TCustomSearchList& other) const { return rep_ == other.rep_ && !(rep_ & 1); }
    // Removes the entry; the carried object is untouched.
    void Delete(int index);
    // Removes every entry, from the last to the first; the carried objects are untouched.
    void Clear();

protected:
    // How a list with keys of its own stores and compares them: the stored form of a key added
    // to the end of `to`, and the order of two stored keys (-1, 0 or 1).
    struct TKeyRules {
        void (*AppendKey)(std::string_view key, std::string& to);
        TCompareFunction Compare;
    };
    // The rules of a list with keys of its own (an object that outlives the list); null for the
    // base's: keys as given (packed, after PackSpaceRunsOfKeys) in the selected compare's order.
    // One hook for both, so that a list never stores keys one way and sorts them another.
    virtual const TKeyRules* OwnKeyRules() const { return nullptr; }
    // The stored form of a key given to Add and to the searches.
    std::string MakeKey(std::string_view key) const;
    // The order of two stored keys.
    int CompareKeys(std::string_view a, std::string_view b) const { return keyCompare()(a, b); }
    // From now on the keys are stored with their runs of spaces packed and compared so; kept
    // across SetSearchType. Call it on an empty list.
    void PackSpaceRunsOfKeys();
    // Inserts an entry with an already stored key at `position` (-1: at the end), for lists
    // that place equal keys their own way. The caller keeps the order.
    void InsertEntry(int position, std::string storedKey, TObject* obj);
    // Fills an empty list in one go from stored keys laid side by side in `block` (key i runs from
    // starts[i] to starts[i + 1]; starts has one more item than objects), carrying objects[i],
    // the entries taking them in `order`. The block becomes the list's key store: no key is
    // copied again.
    void FillFromBlock(std::string block, const std::vector<uint32_t>& starts,
                       const std::vector<uint32_t>& order, const std::vector<TObject*>& objects);
    // Room for that many more key bytes; the store grows by doubling, so that filling a list
    // page by page copies its keys a few times, not once a page.
    void ReserveKeyBytes(size_t bytes) {
        if (const size_t need = keys().size() + bytes; need > keys().capacity())
            keys().reserve(std::max(need, 2 * keys().capacity()));
    }

private:
    // An entry: its object and where its key's bytes lie among the list's key bytes.
    struct Slot {
        TObject* Obj;
        uint32_t Offset;
        uint32_t Length;
    };

    TCompareFunction keyCompare() const {
        const TKeyRules* own = OwnKeyRules();
        return own ? own->Compare : compare_;
    }
    void appendKey(std::string_view key, std::string& to) const;
    int checked(int index) const;
    int insertPosition(std::string_view storedKey) const;
    // The first entry whose key is not smaller than the stored key; Count() when none.
    int lowerBound(std::string_view storedKey) const;
    // The first position whose entry `pred(key)` is false of (pred true of a prefix).
    template <class Pred> size_t partitionPoint(Pred pred) const;
    std::string_view keyAt(size_t index) const;
    Slot slotAt(size_t index) const;
    Slot storeKey(std::string_view key, TObject* obj);
    void keyReleased(const Slot& slot);

    // The entries in key order, in chunks of up to 1,024 so that an insert or removal moves
    // little also in a list of a million; the keys' bytes side by side in one block (entries
    // removed leave their bytes until it is packed).
    // A store copied into another list is shared by both (`sharers`) until one of them writes.
    struct Store {
        platform::TieredVector<Slot, 10> entries;
        std::string keys;
        size_t releasedKeyBytes = 0;
        std::atomic<uint32_t> sharers{1};
    };
    // Most lists of a directory stay empty or short (a number's groups, a contact's numbers,
    // lines and name keywords): a list has no block while empty, and a short one filled by
    // single adds keeps its entries and then its keys' bytes in one block of its own (a Small
    // header, kSmallEntries slots at most, the bytes packed). It moves to a Store when it grows
    // past that or is filled in bulk, and gives the store back when emptied. Readers of a list
    // without a store see an empty one that is never written.
    struct Small {
        uint32_t count;
        uint32_t keyBytes;
        Slot* slotArray() { return reinterpret_cast<Slot*>(this + 1); }
        const Slot* slotArray() const { return reinterpret_cast<const Slot*>(this + 1); }
        const char* keys() const { return reinterpret_cast<const char*>(slotArray() + count); }
    };
    static constexpr uint32_t kSmallEntries = 8;
    static constexpr uint32_t kSmallKeyBytes = 1024;
    static_assert(sizeof(Small) % alignof(Slot) == 0);
    // rep_ is 0 (empty), a Store, or a Small block with its lowest bit set.
    const Small* smallBlock() const {
        return (rep_ & 1) ? reinterpret_cast<const Small*>(rep_ & ~uintptr_t{1}) : nullptr;
    }
    Small* smallBlock() { return (rep_ & 1) ? reinterpret_cast<Small*>(rep_ & ~uintptr_t{1}) : nullptr; }
    Store* bigStore() const { return reinterpret_cast<Store*>(rep_); } // neither empty nor small
    // Makes the block of `count` slots and `keyBytes` bytes (uninitialised) the list's.
    Small* newSmall(uint32_t count, uint32_t keyBytes);
    void insertSmall(size_t position, std::string_view key, TObject* obj);
    void eraseSmall(size_t position);
    void freeRep();
    // The list's Store, made (from its short block, if any) when there is none.
    // A store shared with another list is copied first: what is changed is this list's alone.
    Store& store() {
        return rep_ && !(rep_ & 1) && bigStore()->sharers.load(std::memory_order_acquire) == 1 ? *bigStore()
                                                                                               : makeStore();
    }
    Store& makeStore();
    const Store& store() const { return rep_ && !(rep_ & 1) ? *bigStore() : emptyStore(); }
    static const Store& emptyStore();
    platform::TieredVector<Slot, 10>& entries() { return store().entries; }
    std::string& keys() { return store().keys; }
    size_t& released() { return store().releasedKeyBytes; }

    // The compare of stored keys: one of the two plain functions, or of the two packed ones
    // for a list that packs its keys (no flag of its own: the lists of a directory are many).
    TCompareFunction compare_ = &AnsiCompareText;
    uintptr_t rep_ = 0;
};

struct TCustomIntSearchValue {
    int32_t Key = 0;
    TObject* Obj = nullptr; // not owned
};

// Integer keys in non-decreasing signed order.
class TCustomIntSearchList {
public:
    TCustomIntSearchList() = default;
    virtual ~TCustomIntSearchList() = default;
    TCustomIntSearchList(const TCustomIntSearchList&) = delete;
    TCustomIntSearchList& operator=(const TCustomIntSearchList&) = delete;

    // Inserts after the last equal key; returns the position, -1 when appended.
    int Add(int32_t key, TObject* obj);
    int FindInsertPosition(int32_t key) const;
    // An entry with an equal key (the one the binary search meets first, not necessarily the
    // lowest); -1 if none.
    int IndexOf(int32_t key) const;
    int IndexOfObject(const TObject* obj) const;
    TObject* GetObject(int index) const;
    template <class T> T* ObjectAs(int index) const { return dynamic_cast<T*>(GetObject(index)); }
    void SetObject(int index, TObject* obj);
    int32_t Key(int index) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    void Delete(int index);
    void Clear();

private:
    int checked(int index) const;
    std::vector<TCustomIntSearchValue> entries_;
};

struct TDateTimeObj {
    platform::TDateTime DateTime = 0;
};

// Objects in non-decreasing order of a date/time key. The objects are the list's items; the
// keys lie in a second list of the same length and order. A null object is stored as a null
// item, so keys and objects always stay paired.
class TCustomDateTimeSearchList {
public:
    TCustomDateTimeSearchList() = default;
    virtual ~TCustomDateTimeSearchList() = default;
    TCustomDateTimeSearchList(const TCustomDateTimeSearchList&) = delete;
    TCustomDateTimeSearchList& operator=(const TCustomDateTimeSearchList&) = delete;

    // Inserts after the last equal key; returns the position, -1 when appended.
    int Add(TObject* obj, platform::TDateTime dateTime);
    int FindInsertPosition(platform::TDateTime dateTime) const;
    TObject* Items(int index) const;
    template <class T> T* ObjectAs(int index) const { return dynamic_cast<T*>(Items(index)); }
    platform::TDateTime Key(int index) const;
    int IndexOf(const TObject* obj) const;
    int Count() const { return static_cast<int>(objects_.size()); }
    void Delete(int index);
    void Clear();

private:
    int checked(int index) const;
    std::vector<TObject*> objects_;
    std::vector<TDateTimeObj> keys_;
};

} // namespace console
