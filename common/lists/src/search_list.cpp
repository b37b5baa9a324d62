#include "common/lists/search_list.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>

#include <atomic>

namespace console {

namespace {

// Collation weights over Windows-1252 bytes. Primary: symbols (by byte value) < digits <
// letters, accented letters weighing as their base letter, case ignored. Secondary: the
// accent (0 for a plain letter), still ignoring case.
struct Collation {
    std::array<uint16_t, 256> primary{};
    std::array<uint8_t, 256> secondary{};
};

constexpr uint16_t kDigitBase = 300;
constexpr uint16_t kLetterBase = 400;

constexpr unsigned char foldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 32);
    switch (c) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return c;
    }
}

// The base letter ('a'..'z') of a folded byte, '{' for a letter after z, 0 for no letter.
constexpr char baseLetter(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c);
    switch (c) {
    case 0x83:
        return 'f'; // f with hook
    case 0x9A:
        return 's'; // s caron
    case 0x9C:
        return 'o'; // oe
    case 0x9E:
        return 'z'; // z caron
    case 0xAA:
        return 'a'; // feminine ordinal
    case 0xB5:
        return 'm'; // micro
    case 0xBA:
        return 'o'; // masculine ordinal
    case 0xDF:
        return 's'; // sharp s
    case 0xE7:
        return 'c';
    case 0xF0:
        return 'd'; // eth
    case 0xF1:
        return 'n';
    case 0xFD:
    case 0xFF:
        return 'y';
    case 0xFE:
        return '{'; // thorn
    default:
        break;
    }
    if (c >= 0xE0 && c <= 0xE6)
        return 'a';
    if (c >= 0xE8 && c <= 0xEB)
        return 'e';
    if (c >= 0xEC && c <= 0xEF)
        return 'i';
    if ((c >= 0xF2 && c <= 0xF6) || c == 0xF8)
        return 'o';
    if (c >= 0xF9 && c <= 0xFC)
        return 'u';
    return 0;
}

constexpr Collation makeCollation() {
    Collation t{};
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<unsigned char>(i);
        const unsigned char f = foldCase(c);
        const char base = baseLetter(f);
        if (c >= '0' && c <= '9') {
            t.primary[i] = static_cast<uint16_t>(kDigitBase + (c - '0'));
        } else if (c == 0xB9 || c == 0xB2 || c == 0xB3) { // superscript one, two, three
            t.primary[i] = static_cast<uint16_t>(kDigitBase + (c == 0xB9 ? 1 : c == 0xB2 ? 2 : 3));
            t.secondary[i] = c;
        } else if (base != 0) {
            t.primary[i] = static_cast<uint16_t>(kLetterBase + (base - 'a'));
            t.secondary[i] = (f >= 'a' && f <= 'z') ? 0 : f;
        } else {
            t.primary[i] = static_cast<uint16_t>(1 + c);
        }
    }
    return t;
}

constexpr Collation kCollation = makeCollation();

inline bool ignorable(unsigned char c, bool wordSort) {
    return wordSort && (c == '-' || c == '\'');
}

// The bytes of a text, read one by one.
struct PlainText {
    const unsigned char* p;
    const unsigned char* end;
    explicit PlainText(std::string_view text)
        : p(reinterpret_cast<const unsigned char*>(text.data())), end(p + text.size()) {}
    bool done() const { return p == end; }
    unsigned char peek() const { return *p; }
    void next() { ++p; }
    // Past the common run of identical bytes of both.
    static void skipCommon(PlainText& a, PlainText& b) {
        while (a.p != a.end && b.p != b.end && *a.p == *b.p) {
            ++a.p;
            ++b.p;
        }
    }
};

// The bytes of a packed text (PackSpaceRuns) as spelled out.
struct PackedText {
    const unsigned char* p;
    const unsigned char* end;
    unsigned spaces = 0; // left of the run being read
    explicit PackedText(std::string_view text)
        : p(reinterpret_cast<const unsigned char*>(text.data())), end(p + text.size()) {
        settle();
    }
    static constexpr unsigned char kMark = static_cast<unsigned char>(kSpaceRunMark);
    // Into the next run when one starts here (a run is never empty, and two runs in a row
    // only when the first is 255 long).
    [[gnu::always_inline]] void settle() {
        if (end - p >= 2 && p[0] == kMark && p[1] != 0) [[unlikely]] {
            spaces = p[1];
            p += 2;
        }
    }
    [[gnu::always_inline]] bool done() const { return spaces == 0 && p == end; }
    [[gnu::always_inline]] unsigned char peek() const { return spaces ? ' ' : *p; }
    [[gnu::always_inline]] void next() {
        if (spaces > 1) {
            --spaces;
            return;
        }
        if (spaces == 1)
            spaces = 0;
        else
            p += (*p == kMark && end - p >= 2) ? 2 : 1;
        settle();
    }
    // Past the common run of identical codes of both (a code: a byte, or the mark and its byte).
    // Called on texts just made: one that starts with a run is taken back to its mark.
    static void skipCommon(PackedText& a, PackedText& b) {
        for (PackedText* t : {&a, &b})
            if (t->spaces != 0) {
                t->p -= 2;
                t->spaces = 0;
            }
        const unsigned char *pa = a.p, *pb = b.p;
        for (;;) {
            if (pa == a.end || pb == b.end || *pa != *pb)
                break;
            if (*pa == kMark && a.end - pa >= 2) {
                if (b.end - pb < 2 || pa[1] != pb[1])
                    break;
                pa += 2;
                pb += 2;
            } else {
                ++pa;
                ++pb;
            }
        }
        // Both stand at the start of a code.
        a.p = pa;
        b.p = pb;
        a.settle();
        b.settle();
    }
};

template <class Text> int compareWeights(Text a, Text b, bool wordSort) {
    // A common run of identical bytes weighs the same on both sides in every pass, so the
    // order is decided by what follows it.
    Text::skipCommon(a, b);
    Text i = a, j = b;
    for (;;) {
        while (!i.done() && ignorable(i.peek(), wordSort))
            i.next();
        while (!j.done() && ignorable(j.peek(), wordSort))
            j.next();
        if (i.done() || j.done())
            break;
        const uint16_t wa = kCollation.primary[i.peek()], wb = kCollation.primary[j.peek()];
        if (wa != wb)
            return wa < wb ? -1 : 1;
        i.next();
        j.next();
    }
    if (!i.done())
        return 1;
    if (!j.done())
        return -1;
    // Same letters: the accents decide, then (word sort) the ignored characters.
    for (i = a, j = b;;) {
        while (!i.done() && ignorable(i.peek(), wordSort))
            i.next();
        while (!j.done() && ignorable(j.peek(), wordSort))
            j.next();
        if (i.done() || j.done())
            break;
        const uint8_t sa = kCollation.secondary[i.peek()], sb = kCollation.secondary[j.peek()];
        if (sa != sb)
            return sa < sb ? -1 : 1;
        i.next();
        j.next();
    }
    return wordSort ? compareWeights(a, b, false) : 0;
}

// The byte form of a text: compared as bytes (shorter first on a common start) it orders as
// compareWeights does. The primary weights as ranks of one byte (0 ends them), then the
// accents, then (word sort) the string sort's form of the whole text, ignored characters
// included. When the primaries agree both texts have as many accents, so the parts line up.
// Sorting needs only its first bytes, as big-endian numbers.
struct PrimaryRanks {
    std::array<uint8_t, 256> rank{};
};

constexpr PrimaryRanks makePrimaryRanks() {
    std::array<bool, 512> used{};
    for (int i = 0; i < 256; ++i)
        used[kCollation.primary[i]] = true;
    std::array<int, 512> below{};
    for (size_t w = 1; w < used.size(); ++w)
        below[w] = below[w - 1] + used[w - 1];
    PrimaryRanks r{};
    for (int i = 0; i < 256; ++i) {
        if (below[kCollation.primary[i]] + 1 > 255)
            throw "more primary weights than a byte holds";
        r.rank[i] = static_cast<uint8_t>(below[kCollation.primary[i]] + 1);
    }
    return r;
}

constexpr PrimaryRanks kPrimaryRanks = makePrimaryRanks();

struct FormHead {
    uint64_t high = 0, low = 0;
    auto operator<=>(const FormHead&) const = default;
};

// The first sixteen bytes of the byte form, zeros past its end.
template <class Text> FormHead formHead(std::string_view text, bool wordSort) {
    unsigned char head[16] = {};
    size_t at = 0;
    for (int part = 0; part < (wordSort ? 2 : 1) && at < 16; ++part) {
        const bool skip = part == 0 && wordSort;
        for (Text t(text); !t.done() && at < 16; t.next())
            if (!ignorable(t.peek(), skip))
                head[at++] = kPrimaryRanks.rank[t.peek()];
        if (at < 16)
            head[at++] = 0;
        for (Text t(text); !t.done() && at < 16; t.next())
            if (!ignorable(t.peek(), skip))
                head[at++] = kCollation.secondary[t.peek()];
    }
    FormHead h;
    for (int b = 0; b < 8; ++b) {
        h.high = (h.high << 8) | head[b];
        h.low = (h.low << 8) | head[8 + b];
    }
    return h;
}

std::atomic<SearchListExceptionReporter> gReporter{nullptr};

void report(std::string_view routine, const std::exception& e) {
    if (SearchListExceptionReporter r = gReporter.load())
        r(routine, e.what());
}

[[noreturn]] void indexError(int index, int count) {
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + "), count " +
                            std::to_string(count));
}

} // namespace

void SetSearchListExceptionReporter(SearchListExceptionReporter reporter) {
    gReporter = reporter;
}

int AnsiCompareText(std::string_view s1, std::string_view s2) {
    return compareWeights(PlainText(s1), PlainText(s2), true);
}

int GP_String_AnsiCompareText(std::string_view s1, std::string_view s2) {
    try {
        return compareWeights(PlainText(s1), PlainText(s2), false);
    } catch (const std::exception& e) {
        report("GP_String_AnsiCompareText", e);
        return 0;
    }
}

int AnsiComparePackedText(std::string_view s1, std::string_view s2) {
    return compareWeights(PackedText(s1), PackedText(s2), true);
}

int GP_String_AnsiComparePackedText(std::string_view s1, std::string_view s2) {
    return compareWeights(PackedText(s1), PackedText(s2), false);
}

void PackSpaceRuns(std::string_view text, std::string& to) {
    const char special[] = {' ', kSpaceRunMark};
    for (size_t i = 0; i < text.size();) {
        const size_t at = std::min(text.find_first_of(std::string_view(special, 2), i), text.size());
        to.append(text.substr(i, at - i)); // the bytes up to the next space or mark as they are
        if (at == text.size())
            break;
        if (text[at] == kSpaceRunMark) {
            to += kSpaceRunMark;
            to += '\0';
            i = at + 1;
            continue;
        }
        size_t run = 0;
        while (at + run < text.size() && text[at + run] == ' ')
            ++run;
        i = at + run;
        while (run >= 3) {
            const size_t part = std::min<size_t>(run, 255);
            to += kSpaceRunMark;
            to += static_cast<char>(part);
            run -= part;
        }
        to.append(run, ' ');
    }
}

std::string PackSpaceRuns(std::string_view text) {
    std::string packed;
    PackSpaceRuns(text, packed);
    return packed;
}

std::string UnpackSpaceRuns(std::string_view packed) {
    std::string text;
    text.reserve(packed.size());
    for (PackedText t(packed); !t.done(); t.next())
        text += static_cast<char>(t.peek());
    return text;
}

namespace {

bool isPacked(TCompareFunction compare) {
    return compare == &AnsiComparePackedText || compare == &GP_String_AnsiComparePackedText;
}

bool isWordSort(TCompareFunction compare) {
    return compare == &AnsiCompareText || compare == &AnsiComparePackedText;
}

FormHead formHeadFor(std::string_view text, TCompareFunction compare) {
    return isPacked(compare) ? formHead<PackedText>(text, isWordSort(compare))
                             : formHead<PlainText>(text, isWordSort(compare));
}

} // namespace

namespace {

// Items (a form head, a position that rises in the order given) in key order: by the head; the
// compare function and then the position decide between equal heads.
template <class Item, class KeyOf>
void sortByForm(std::vector<Item>& items, KeyOf keyOf, TCompareFunction compare) {
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const std::string_view ka = keyOf(a), kb = keyOf(b);
        if (ka != kb)
            if (const int c = compare(ka, kb); c != 0)
                return c < 0;
        return a.position < b.position;
    });
}

} // namespace

std::vector<uint32_t> StableSortOrder(const std::vector<std::string_view>& keys, TCompareFunction compare) {
    if (keys.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("Too many keys to sort");
    std::vector<uint32_t> order(keys.size());
    if (compare != &AnsiCompareText && compare != &GP_String_AnsiCompareText && !isPacked(compare)) {
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return compare(keys[a], keys[b]) < 0; });
        return order;
    }
    struct Item {
        FormHead head;
        uint32_t position;
    };
    std::vector<Item> items(keys.size());
    for (uint32_t i = 0; i < items.size(); ++i)
        items[i] = {formHeadFor(keys[i], compare), i};
    sortByForm(
        items, [&](const Item& item) { return keys[item.position]; }, compare);
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].position;
    return order;
}

std::string GP_RemoveChars(std::string_view text, std::string_view chars) {
    std::string result(text);
    try {
        for (char c : chars)
            for (size_t at = result.find(c); at != std::string::npos; at = result.find(c, at))
                result.erase(at, 1);
    } catch (const std::exception& e) {
        report("GP_RemoveChars", e);
    }
    return result;
}

// ---- TCustomSearchList ----

TCustomSearchList::TCustomSearchList() = default;

TCustomSearchList::~TCustomSearchList() {
    Clear();
}

TCustomSearchList::Small* TCustomSearchList::newSmall(uint32_t count, uint32_t keyBytes) {
    void* block = ::operator new(sizeof(Small) + count * sizeof(Slot) + keyBytes);
    Small* small = static_cast<Small*>(block);
    small->count = count;
    small->keyBytes = keyBytes;
    return small;
}

void TCustomSearchList::freeRep() {
    if (Small* small = smallBlock())
        ::operator delete(small);
    else if (Store* big = bigStore(); big && big->sharers.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete big;
    rep_ = 0;
}

TCustomSearchList::Store& TCustomSearchList::makeStore() {
    auto made = std::make_unique<Store>();
    if (const Small* small = smallBlock()) {
        made->keys.assign(small->keys(), small->keyBytes);
        for (uint32_t i = 0; i < small->count; ++i)
            made->entries.push_back(small->slotArray()[i]);
    } else if (const Store* shared = rep_ ? bigStore() : nullptr) {
        made->keys = shared->keys;
        made->releasedKeyBytes = shared->releasedKeyBytes;
        shared->entries.forEach([&made](const Slot& s) { made->entries.push_back(s); });
    }
    freeRep();
    rep_ = reinterpret_cast<uintptr_t>(made.release());
    return *bigStore();
}

void TCustomSearchList::insertSmall(size_t position, std::string_view key, TObject* obj) {
    const Small* old = smallBlock();
    const uint32_t count = old ? old->count : 0, bytes = old ? old->keyBytes : 0;
    Small* made = newSmall(count + 1, bytes + static_cast<uint32_t>(key.size()));
    Slot* slots = made->slotArray();
    if (old) {
        std::memcpy(slots, old->slotArray(), position * sizeof(Slot));
        std::memcpy(slots + position + 1, old->slotArray() + position, (count - position) * sizeof(Slot));
    }
    slots[position] = {obj, bytes, static_cast<uint32_t>(key.size())};
    char* keyBytes = const_cast<char*>(made->keys());
    if (bytes)
        std::memcpy(keyBytes, old->keys(), bytes);
    if (!key.empty())
        std::memcpy(keyBytes + bytes, key.data(), key.size());
    freeRep();
    rep_ = reinterpret_cast<uintptr_t>(made) | 1;
}

void TCustomSearchList::eraseSmall(size_t position) {
    const Small* old = smallBlock();
    if (old->count == 1) {
        freeRep();
        return;
    }
    Small* made = newSmall(old->count - 1, old->keyBytes - old->slotArray()[position].Length);
    char* keyBytes = const_cast<char*>(made->keys());
    uint32_t at = 0, offset = 0;
    for (uint32_t i = 0; i < old->count; ++i) {
        if (i == position)
            continue;
        const Slot& slot = old->slotArray()[i];
        made->slotArray()[at++] = {slot.Obj, offset, slot.Length};
        if (slot.Length)
            std::memcpy(keyBytes + offset, old->keys() + slot.Offset, slot.Length);
        offset += slot.Length;
    }
    freeRep();
    rep_ = reinterpret_cast<uintptr_t>(made) | 1;
}

template <class Pred> size_t TCustomSearchList::partitionPoint(Pred pred) const {
    if (const Small* small = smallBlock()) {
        const char* keyBytes = small->keys();
        const Slot* first = small->slotArray();
        return static_cast<size_t>(
            std::partition_point(
                first, first + small->count,
                [&](const Slot& s) { return pred(std::string_view(keyBytes + s.Offset, s.Length)); }) -
            first);
    }
    const Store& big = store();
    const char* keyBytes = big.keys.data();
    return big.entries.partitionPoint(
        [&](const Slot& s) { return pred(std::string_view(keyBytes + s.Offset, s.Length)); });
}

TCustomSearchList::Slot TCustomSearchList::slotAt(size_t index) const {
    if (const Small* small = smallBlock())
        return small->slotArray()[index];
    return store().entries[index];
}

std::string_view TCustomSearchList::keyAt(size_t index) const {
    if (const Small* small = smallBlock()) {
        const Slot& slot = small->slotArray()[index];
        return {small->keys() + slot.Offset, slot.Length};
    }
    const Store& big = store();
    const Slot& slot = big.entries[index];
    return {big.keys.data() + slot.Offset, slot.Length};
}

void TCustomSearchList::SetSearchType(std::string_view searchType) {
    const bool stringSort = searchType == kStringSearchType;
    if (PacksSpaceRuns())
        compare_ = stringSort ? &GP_String_AnsiComparePackedText : &AnsiComparePackedText;
    else
        compare_ = stringSort ? &GP_String_AnsiCompareText : &AnsiCompareText;
}

TCompareFunction TCustomSearchList::CompareFunction() const {
    if (compare_ == &AnsiComparePackedText)
        return &AnsiCompareText;
    if (compare_ == &GP_String_AnsiComparePackedText)
        return &GP_String_AnsiCompareText;
    return compare_;
}

bool TCustomSearchList::PacksSpaceRuns() const {
    return isPacked(compare_);
}

void TCustomSearchList::PackSpaceRunsOfKeys() {
    if (Count() > 0)
        throw std::logic_error("PackSpaceRunsOfKeys on a list with entries");
    compare_ = isWordSort(compare_) ? &AnsiComparePackedText : &GP_String_AnsiComparePackedText;
}

void TCustomSearchList::appendKey(std::string_view key, std::string& to) const {
    if (const TKeyRules* own = OwnKeyRules())
        own->AppendKey(key, to);
    else if (PacksSpaceRuns())
        PackSpaceRuns(key, to);
    else
        to.append(key);
}

std::string TCustomSearchList::MakeKey(std::string_view key) const {
    std::string stored;
    appendKey(key, stored);
    return stored;
}

std::string_view TCustomSearchList::KeyText(int index, std::string& buffer) const {
    const std::string_view stored = KeyView(index);
    if (!PacksSpaceRuns() || stored.find(kSpaceRunMark) == std::string_view::npos)
        return stored;
    buffer = UnpackSpaceRuns(stored);
    return buffer;
}

int TCustomSearchList::checked(int index) const {
    if (index < 0 || index >= Count())
        indexError(index, Count());
    return index;
}

TCustomSearchList::Slot TCustomSearchList::storeKey(std::string_view key, TObject* obj) {
    if (keys().size() + key.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("Keyed list keys too long");
    const Slot slot{obj, static_cast<uint32_t>(keys().size()), static_cast<uint32_t>(key.size())};
    keys().append(key);
    return slot;
}

void TCustomSearchList::keyReleased(const Slot& slot) {
    if (entries().empty()) {
        freeRep();
        return;
    }
    released() += slot.Length;
    // Packed when most of the block is bytes of removed entries.
    if (released() < 4096 || released() < keys().size() / 2)
        return;
    std::string packed;
    packed.reserve(keys().size() - released());
    entries().forEach([&](Slot& s) {
        const uint32_t offset = static_cast<uint32_t>(packed.size());
        packed.append(keys(), s.Offset, s.Length);
        s.Offset = offset;
    });
    keys() = std::move(packed);
    released() = 0;
}

int TCustomSearchList::Add(std::string_view key, TObject* obj) {
    std::string stored = MakeKey(key);
    const int position = insertPosition(stored);
    InsertEntry(position, std::move(stored), obj);
    return position;
}

void TCustomSearchList::AddAll(std::vector<TCustomSearchValue> items) {
    if (items.empty())
        return;
    if (!(rep_ && !(rep_ & 1)) && Count() + items.size() <= kSmallEntries) {
        for (const auto& item : items) // a short list stays in its block
            TCustomSearchList::Add(item.Key, item.Obj);
        return;
    }
    // The keys as stored, side by side in the order given, become the list's key bytes as they
    // are; each sort item carries its key's place and its object, so that the sorted entries are
    // made in one pass over the items.
    std::string fresh;
    size_t given = 0;
    for (const auto& item : items)
        given += item.Key.size() + 1;
    fresh.reserve(given); // the stored keys are as long as the given ones but where they pack
    struct Item {
        FormHead head;
        TObject* obj;
        uint32_t position; // of the key in `fresh`: rises strictly in the order given
        uint32_t length;
    };
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const auto& item : items) {
        const size_t at = fresh.size();
        appendKey(item.Key, fresh);
        if (fresh.size() >= std::numeric_limits<uint32_t>::max())
            throw std::length_error("Keyed list keys too long");
        sorted.push_back({{}, item.Obj, static_cast<uint32_t>(at), static_cast<uint32_t>(fresh.size() - at)});
        fresh += '\0'; // so that even empty keys lie at rising positions
    }
    const auto keyOf = [&fresh](const Item& item) {
        return std::string_view(fresh).substr(item.position, item.length);
    };
    if (const TKeyRules* own = OwnKeyRules()) {
        // No byte forms of keys of a list's own: a stable sort by its compare.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const Item& a, const Item& b) { return own->Compare(keyOf(a), keyOf(b)) < 0; });
    } else {
        // The byte forms order as the selected compare function: the sort needs no check.
        for (Item& item : sorted)
            item.head = formHeadFor(keyOf(item), compare_);
        sortByForm(sorted, keyOf, compare_);
    }
    if (keys().size() + fresh.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("Keyed list keys too long");
    const uint32_t base = static_cast<uint32_t>(keys().size());
    if (base == 0)
        keys() = std::move(fresh);
    else
        keys().append(fresh);
    released() += sorted.size(); // the separators
    std::vector<Slot> added;
    added.reserve(sorted.size());
    for (const Item& item : sorted)
        added.push_back({item.obj, base + item.position, item.length});
    if (entries().empty()) {
        for (const Slot& slot : added)
            entries().push_back(slot);
        return;
    }
    // The new entries, in their order, go after the old ones with equal keys: a stable merge.
    // Each new key's place among the old ones is found by a galloping search from the place of
    // the one before, so a few keys added to a long list cost a few compares each, not a walk.
    const size_t old = entries().size();
    // The old entries side by side: the search and the merge read them in place.
    std::vector<Slot> before;
    before.reserve(old);
    entries().forEach([&before](const Slot& s) { before.push_back(s); });
    std::vector<Slot> merged;
    merged.reserve(old + added.size());
    size_t i = 0;
    const std::string_view keyBlock = keys();
    const TCompareFunction compare = keyCompare();
    for (const Slot& slot : added) {
        const std::string_view key = keyBlock.substr(slot.Offset, slot.Length);
        const auto after = [&](size_t at) {
            return compare(key, keyBlock.substr(before[at].Offset, before[at].Length)) >= 0;
        };
        size_t lo = i, step = 1;
        while (lo + step <= old && after(lo + step - 1)) {
            lo += step;
            step *= 2;
        }
        size_t hi = std::min(old, lo + step - 1);
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (after(mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        merged.insert(merged.end(), before.begin() + static_cast<std::ptrdiff_t>(i),
                      before.begin() + static_cast<std::ptrdiff_t>(lo));
        i = lo;
        merged.push_back(slot);
    }
    merged.insert(merged.end(), before.begin() + static_cast<std::ptrdiff_t>(i), before.end());
    entries().clear();
    for (const Slot& slot : merged)
        entries().push_back(slot);
}

void TCustomSearchList::FillFromBlock(std::string block, const std::vector<uint32_t>& starts,
                                      const std::vector<uint32_t>& order,
                                      const std::vector<TObject*>& objects) {
    if (!entries().empty())
        throw std::logic_error("FillFromBlock on a list with entries");
    if (block.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("Keyed list keys too long");
    keys() = std::move(block);
    released() = 0;
    for (uint32_t i : order)
        entries().push_back({objects[i], starts[i], starts[i + 1] - starts[i]});
}

void TCustomSearchList::CopyEntriesOf(const TCustomSearchList& other) {
    if (Count() > 0)
        throw std::logic_error("CopyEntriesOf on a list with entries");
    compare_ = other.compare_;
    if (other.Count() == 0)
        return;
    if (const Small* small = other.smallBlock()) {
        Small* made = newSmall(small->count, small->keyBytes);
        std::memcpy(made->slotArray(), small->slotArray(), small->count * sizeof(Slot) + small->keyBytes);
        rep_ = reinterpret_cast<uintptr_t>(made) | 1;
        return;
    }
    freeRep(); // an emptied store
    Store* from = other.bigStore();
    from->sharers.fetch_add(1, std::memory_order_relaxed);
    rep_ = other.rep_;
}

void TCustomSearchList::InsertEntry(int position, std::string storedKey, TObject* obj) {
    if (position > Count())
        indexError(position, Count());
    const size_t at = position < 0 ? static_cast<size_t>(Count()) : static_cast<size_t>(position);
    if (const Small* small = smallBlock(); !rep_ || (small && small->count < kSmallEntries &&
                                                     small->keyBytes + storedKey.size() <= kSmallKeyBytes)) {
        insertSmall(at, storedKey, obj);
        return;
    }
    const Slot slot = storeKey(storedKey, obj);
    entries().insert(at, slot);
}

int TCustomSearchList::FindInsertPosition(std::string_view key) const {
    return insertPosition(MakeKey(key));
}

int TCustomSearchList::insertPosition(std::string_view k) const {
    // After the last entry whose key is not greater; -1 for the end.
    const TCompareFunction compare = keyCompare();
    const size_t at = partitionPoint([&](std::string_view key) { return compare(k, key) >= 0; });
    return at == static_cast<size_t>(Count()) ? -1 : static_cast<int>(at);
}

int TCustomSearchList::lowerBound(std::string_view k) const {
    const TCompareFunction compare = keyCompare();
    return static_cast<int>(partitionPoint([&](std::string_view key) { return compare(k, key) > 0; }));
}

int TCustomSearchList::IndexOf(std::string_view key) const {
    const std::string k = MakeKey(key);
    const int at = lowerBound(k);
    return at < Count() && CompareKeys(k, keyAt(static_cast<size_t>(at))) == 0 ? at : -1;
}

namespace {
template <class Compare> int nearest(int count, Compare compareAt) {
    if (count == 0)
        return -1;
    int lo = 0, hi = count - 1, mid = 0, c = 0, result = -1;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        c = compareAt(mid);
        if (c > 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0)
                result = mid;
        }
    }
    if (c == 0)
        return result;
    if (c < 0)
        return mid;
    return mid == count - 1 ? count - 1 : mid + 1;
}
} // namespace

int TCustomSearchList::FindNearest(std::string_view key) const {
    if (Count() == 0)
        return -1;
    return std::min(lowerBound(MakeKey(key)), Count() - 1);
}

namespace {
// The bytes a search takes out of the keys it reaches.
struct ByteSet {
    std::array<bool, 256> in{};
    explicit ByteSet(std::string_view chars) {
        for (const char c : chars)
            in[static_cast<unsigned char>(c)] = true;
    }
    bool has(char c) const { return in[static_cast<unsigned char>(c)]; }
};

// The text without the bytes of `taken`: the text itself when it has none, else spelled out in
// `buffer` (no string made for each key a search reaches).
std::string_view withoutChars(std::string_view text, const ByteSet& taken, std::string& buffer) {
    size_t at = 0;
    while (at < text.size() && !taken.has(text[at]))
        ++at;
    if (at == text.size())
        return text;
    buffer.assign(text.substr(0, at));
    for (; at < text.size(); ++at)
        if (!taken.has(text[at]))
            buffer += text[at];
    return buffer;
}
} // namespace

int TCustomSearchList::FindNearestIgnoringChars(std::string_view key, std::string_view chars) const {
    const ByteSet taken(chars);
    std::string stripped; // one buffer for every key reached
    if (PacksSpaceRuns()) {
        // The characters are taken out of the keys as given, and those compared as given.
        const TCompareFunction compare = CompareFunction();
        std::string buffer;
        return nearest(
            Count(), [&](int i) { return compare(key, withoutChars(KeyText(i, buffer), taken, stripped)); });
    }
    const std::string k = MakeKey(key);
    const TCompareFunction compare = keyCompare();
    return nearest(Count(), [&](int i) {
        return compare(k, withoutChars(keyAt(static_cast<size_t>(i)), taken, stripped));
    });
}

int TCustomSearchList::IndexOfObject(const TObject* obj) const {
    if (const Small* small = smallBlock()) {
        for (uint32_t i = 0; i < small->count; ++i)
            if (small->slotArray()[i].Obj == obj)
                return static_cast<int>(i);
        return -1;
    }
    int at = 0, found = -1;
    store().entries.forEach([&](const Slot& s) {
        if (found < 0 && s.Obj == obj)
            found = at;
        ++at;
    });
    return found;
}

int TCustomSearchList::IndexOfEntry(std::string_view key, const TObject* obj) const {
    // Equal keys lie together from the first one on; a key gone stale is found by the walk.
    // A packed list's keys are compared packed (other lists compare their stored keys with the
    // key as given).
    const std::string packed = PacksSpaceRuns() ? MakeKey(key) : std::string();
    const std::string_view k = PacksSpaceRuns() ? std::string_view(packed) : key;
    for (int i = IndexOf(key); i >= 0 && i < Count() && compare_(KeyView(i), k) == 0; ++i)
        if (GetObject(i) == obj)
            return i;
    return IndexOfObject(obj);
}

TObject* TCustomSearchList::GetObject(int index) const {
    return slotAt(static_cast<size_t>(checked(index))).Obj;
}

void TCustomSearchList::SetObject(int index, TObject* obj) {
    const size_t at = static_cast<size_t>(checked(index));
    if (Small* small = smallBlock())
        small->slotArray()[at].Obj = obj;
    else
        entries()[at].Obj = obj;
}

TCustomSearchEntry TCustomSearchList::Entry(int index) const {
    const size_t at = static_cast<size_t>(checked(index));
    return {keyAt(at), slotAt(at).Obj};
}

void TCustomSearchList::Delete(int index) {
    const size_t at = static_cast<size_t>(checked(index));
    if (smallBlock()) {
        eraseSmall(at);
        return;
    }
    const Slot slot = entries()[at];
    entries().erase(at);
    keyReleased(slot);
}

void TCustomSearchList::Clear() {
    freeRep();
}

const TCustomSearchList::Store& TCustomSearchList::emptyStore() {
    static const Store empty;
    return empty;
}

// ---- TCustomIntSearchList ----

int TCustomIntSearchList::checked(int index) const {
    if (index < 0 || index >= Count())
        indexError(index, Count());
    return index;
}

int TCustomIntSearchList::FindInsertPosition(int32_t key) const {
    const int count = Count();
    if (count == 0)
        return -1;
    int lo = 0, hi = count - 1, mid = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        const int32_t probe = entries_[static_cast<size_t>(mid)].Key;
        if (probe == key)
            break;
        if (key > probe)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    const int32_t probe = entries_[static_cast<size_t>(mid)].Key;
    if (probe == key) {
        if (mid == count - 1)
            return -1;
        for (int i = mid + 1; i < count; ++i)
            if (entries_[static_cast<size_t>(i)].Key > key)
                return i;
        return -1;
    }
    if (probe > key)
        return mid;
    return mid == count - 1 ? -1 : mid + 1;
}

int TCustomIntSearchList::Add(int32_t key, TObject* obj) {
    const int position = FindInsertPosition(key);
    if (position < 0)
        entries_.push_back({key, obj});
    else
        entries_.insert(entries_.begin() + position, TCustomIntSearchValue{key, obj});
    return position;
}

int TCustomIntSearchList::IndexOf(int32_t key) const {
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int32_t probe = entries_[static_cast<size_t>(mid)].Key;
        if (probe == key)
            return mid;
        if (key > probe)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

int TCustomIntSearchList::IndexOfObject(const TObject* obj) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].Obj == obj)
            return static_cast<int>(i);
    return -1;
}

TObject* TCustomIntSearchList::GetObject(int index) const {
    return entries_[static_cast<size_t>(checked(index))].Obj;
}

void TCustomIntSearchList::SetObject(int index, TObject* obj) {
    entries_[static_cast<size_t>(checked(index))].Obj = obj;
}

int32_t TCustomIntSearchList::Key(int index) const {
    return entries_[static_cast<size_t>(checked(index))].Key;
}

void TCustomIntSearchList::Delete(int index) {
    entries_.erase(entries_.begin() + checked(index));
}

void TCustomIntSearchList::Clear() {
    entries_.clear();
}

// ---- TCustomDateTimeSearchList ----

int TCustomDateTimeSearchList::checked(int index) const {
    if (index < 0 || index >= Count())
        indexError(index, Count());
    return index;
}

int TCustomDateTimeSearchList::FindInsertPosition(platform::TDateTime dateTime) const {
    const int count = Count();
    if (count == 0)
        return -1;
    int lo = 0, hi = count - 1, mid = 0, c = 0, p = -1;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        const platform::TDateTime probe = keys_[static_cast<size_t>(mid)].DateTime;
        c = dateTime > probe ? 1 : dateTime < probe ? -1 : 0;
        if (c > 0) {
            lo = mid + 1;
        } else if (c < 0) {
            hi = mid - 1;
        } else {
            p = mid + 1;
            lo = mid + 1;
        }
    }
    if (c == 0)
        return p <= count - 1 ? p : -1;
    if (c < 0)
        return mid;
    return mid < count - 1 ? mid + 1 : -1;
}

int TCustomDateTimeSearchList::Add(TObject* obj, platform::TDateTime dateTime) {
    const int position = FindInsertPosition(dateTime);
    if (position < 0) {
        keys_.push_back({dateTime});
        objects_.push_back(obj);
    } else {
        keys_.insert(keys_.begin() + position, TDateTimeObj{dateTime});
        objects_.insert(objects_.begin() + position, obj);
    }
    return position;
}

TObject* TCustomDateTimeSearchList::Items(int index) const {
    return objects_[static_cast<size_t>(checked(index))];
}

platform::TDateTime TCustomDateTimeSearchList::Key(int index) const {
    return keys_[static_cast<size_t>(checked(index))].DateTime;
}

int TCustomDateTimeSearchList::IndexOf(const TObject* obj) const {
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i] == obj)
            return static_cast<int>(i);
    return -1;
}

void TCustomDateTimeSearchList::Delete(int index) {
    checked(index);
    keys_.erase(keys_.begin() + index);
    objects_.erase(objects_.begin() + index);
}

void TCustomDateTimeSearchList::Clear() {
    while (!keys_.empty())
        keys_.pop_back();
    objects_.clear();
}

} // namespace console
