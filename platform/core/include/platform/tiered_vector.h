// A sequence of small trivially copyable values (pointers, numbers) reached by position like a
// std::vector, for long ordered lists that take inserts and removals anywhere. The values lie in
// chunks of at most 2^ChunkBits slots; a full chunk splits in two and a chunk that runs low is
// merged with a neighbour, so an insert or removal moves the values of one chunk and adds one to
// the start position of each later chunk (one pass over a small array of numbers), not every
// later value. Reaching a position is a binary search over the chunk starts; `partitionPoint`
// searches the chunks first and then one chunk, with no more probes than a flat binary search.
// A short sequence has one chunk that grows from one slot, so that many small lists stay
// small. Not thread safe.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace platform {

template <class T, unsigned ChunkBits = 7> class TieredVector {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(ChunkBits >= 1 && ChunkBits < 20);

public:
    static constexpr size_t kChunkSize = size_t{1} << ChunkBits;

    size_t size() const { return chunks_.empty() ? 0 : startOf(chunks_.size() - 1) + chunks_.back().count; }
    bool empty() const { return chunks_.empty(); }

    // No bounds check: 0 <= index < size().
    T& operator[](size_t index) {
        const size_t c = chunkOf(index);
        return chunks_[c].values[index - startOf(c)];
    }
    const T& operator[](size_t index) const {
        const size_t c = chunkOf(index);
        return chunks_[c].values[index - startOf(c)];
    }
    T& back() {
        Chunk& last = chunks_.back();
        return last.values[last.count - 1];
    }

    void push_back(T value) {
        if (!chunks_.empty() && chunks_.back().count < chunks_.back().capacity) {
            Chunk& last = chunks_.back(); // room in the last chunk
            last.values[last.count++] = value;
        } else {
            insert(size(), value);
        }
    }
    void pop_back() { erase(size() - 1); }

    // 0 <= index <= size().
    void insert(size_t index, T value) {
        const size_t n = size();
        if (index > n)
            throw std::out_of_range("TieredVector::insert");
        if (chunks_.empty())
            addChunk(0, kFirstCapacity, 0);
        size_t c = index == n ? chunks_.size() - 1 : chunkOf(index);
        if (chunks_[c].count == chunks_[c].capacity) {
            if (chunks_[c].capacity < kChunkSize) {
                chunks_[c].grow(std::min(size_t{2} * chunks_[c].capacity, kChunkSize));
            } else if (c + 1 == chunks_.size() && index == n) {
                addChunk(c + 1, kChunkSize, n); // a fill in order packs its chunks full
                c = c + 1;
            } else {
                split(c);
                if (index >= startOf(c + 1))
                    ++c;
            }
        }
        Chunk& chunk = chunks_[c];
        const size_t k = index - startOf(c);
        std::memmove(&chunk.values[k + 1], &chunk.values[k], (chunk.count - k) * sizeof(T));
        chunk.values[k] = value;
        ++chunk.count;
        for (size_t later = c; later < starts_.size(); ++later) // the starts of the chunks after c
            ++starts_[later];
    }

    // 0 <= index < size().
    void erase(size_t index) {
        if (index >= size())
            throw std::out_of_range("TieredVector::erase");
        const size_t c = chunkOf(index);
        Chunk& chunk = chunks_[c];
        const size_t k = index - startOf(c);
        std::memmove(&chunk.values[k], &chunk.values[k + 1], (chunk.count - k - 1) * sizeof(T));
        --chunk.count;
        for (size_t later = c; later < starts_.size(); ++later)
            --starts_[later];
        if (chunk.count == 0) {
            removeChunk(c);
        } else if (chunk.count < kChunkSize / 4) {
            // A chunk that runs low joins a neighbour when both fit in half a chunk, so that the
            // chunks stay at least a quarter full on average.
            if (c + 1 < chunks_.size() && chunk.count + chunks_[c + 1].count <= kChunkSize / 2)
                merge(c);
            else if (c > 0 && chunks_[c - 1].count + chunk.count <= kChunkSize / 2)
                merge(c - 1);
        }
    }

    void clear() {
        chunks_.clear();
        starts_.clear();
    }

    // The first position whose value `pred` is false of, for a `pred` true of a prefix of the
    // values and false of the rest (size() when it is true of all).
    template <class Pred> size_t partitionPoint(Pred pred) const {
        // The first chunk whose first value is false of pred; the point lies in the chunk before.
        size_t lo = 0, hi = chunks_.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (pred(chunks_[mid].values[0]))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == 0)
            return 0;
        const Chunk& chunk = chunks_[lo - 1];
        const T* first = chunk.values.get();
        const T* at = std::partition_point(first + 1, first + chunk.count, pred);
        return startOf(lo - 1) + static_cast<size_t>(at - first);
    }

    // Calls f on every value in order.
    template <class F> void forEach(F f) {
        for (Chunk& chunk : chunks_)
            for (size_t k = 0; k < chunk.count; ++k)
                f(chunk.values[k]);
    }
    template <class F> void forEach(F f) const {
        for (const Chunk& chunk : chunks_)
            for (size_t k = 0; k < chunk.count; ++k)
                f(chunk.values[k]);
    }

private:
    static constexpr size_t kFirstCapacity = 1;

    // A chunk's counts fit 32 bits (a chunk has at most 2^19 slots): two words a chunk.
    struct Chunk {
        std::unique_ptr<T[]> values;
        uint32_t capacity = 0;
        uint32_t count = 0;

        void grow(size_t to) {
            auto bigger = std::make_unique_for_overwrite<T[]>(to);
            std::memcpy(bigger.get(), values.get(), count * sizeof(T));
            values = std::move(bigger);
            capacity = static_cast<uint32_t>(to);
        }
    };

    // The position of chunk c's first value (0 for the first chunk, which has no entry).
    size_t startOf(size_t c) const { return c == 0 ? 0 : starts_[c - 1]; }
    // The chunk that holds position index (< size()): the upper bound of index among the starts,
    // searched without a branch on them (the searches of a list reach positions all over it, and
    // a mispredicted branch a step cost more than the step).
    size_t chunkOf(size_t index) const {
        if (starts_.empty())
            return 0;
        const size_t* base = starts_.data();
        for (size_t length = starts_.size(); length > 1;) {
            const size_t half = length / 2;
            base += base[half] <= index ? half : 0;
            length -= half;
        }
        return static_cast<size_t>(base - starts_.data()) + (*base <= index);
    }
    void addChunk(size_t at, size_t capacity, size_t start) {
        Chunk chunk;
        chunk.values = std::make_unique_for_overwrite<T[]>(capacity);
        chunk.capacity = static_cast<uint32_t>(capacity);
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(at), std::move(chunk));
        if (at > 0) // only into a sequence that has its first chunk
            starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(at - 1), start);
    }
    void removeChunk(size_t c) {
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
        // An emptied first chunk gives its place to the next, whose start is then 0.
        if (!starts_.empty())
            starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(c == 0 ? 0 : c - 1));
    }
    // The upper half of a full chunk moves to a new chunk after it.
    void split(size_t c) {
        const size_t half = chunks_[c].count / 2;
        addChunk(c + 1, kChunkSize, startOf(c) + half);
        Chunk& low = chunks_[c];
        Chunk& high = chunks_[c + 1];
        high.count = static_cast<uint32_t>(low.count - half);
        std::memcpy(high.values.get(), low.values.get() + half, high.count * sizeof(T));
        low.count = static_cast<uint32_t>(half);
    }
    // Chunk c + 1 joins chunk c.
    void merge(size_t c) {
        Chunk& low = chunks_[c];
        const Chunk& high = chunks_[c + 1];
        if (low.capacity < low.count + high.count)
            low.grow(kChunkSize);
        std::memcpy(low.values.get() + low.count, high.values.get(), high.count * sizeof(T));
        low.count += high.count;
        removeChunk(c + 1);
    }

    std::vector<Chunk> chunks_;
    // The position of each chunk's first value but the first chunk's (0): a sequence of one chunk,
    // as most short lists are, has no entry and no allocation for them. The size follows from
    // the last chunk's start and count.
    std::vector<size_t> starts_;
};

} // namespace platform
