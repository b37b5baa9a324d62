// A sequence of small trivially copyable values (pointers, numbers) reached by position like a
// std::vector, for long ordered lists that take inserts and removals anywhere: the values lie in
// ring buffers of 2^ChunkBits slots, every one full but the last, so that an insert or removal
// moves the values of one chunk and one value per later chunk instead of every later value.
// Reaching a position stays a shift and a few loads. A short sequence has one ring that grows
// from a few slots, so that many small lists stay small. Not thread safe.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

template <class T, unsigned ChunkBits = 7> class TieredVector {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(ChunkBits >= 1 && ChunkBits < 20);

public:
    static constexpr size_t kChunkSize = size_t{1} << ChunkBits;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // No bounds check: 0 <= index < size().
    T& operator[](size_t index) { return chunks_[index >> ChunkBits].at(index & kMask); }
    const T& operator[](size_t index) const { return chunks_[index >> ChunkBits].at(index & kMask); }
    T& back() { return (*this)[size_ - 1]; }

    void push_back(T value) {
        if (!chunks_.empty() && chunks_.back().count <= chunks_.back().mask) {
            chunks_.back().pushBack(value); // room in the last ring
            ++size_;
        } else {
            insert(size_, value);
        }
    }
    void pop_back() { erase(size_ - 1); }

    // 0 <= index <= size().
    void insert(size_t index, T value) {
        if (index > size_)
            throw std::out_of_range("TieredVector::insert");
        if (chunks_.empty())
            addChunk(kFirstCapacity);
        else if (Chunk& last = chunks_.back(); last.count == last.mask + 1) {
            if (chunks_.size() == 1 && last.count < kChunkSize)
                last.grow();
            else
                addChunk(kChunkSize);
        }
        const size_t first = index >> ChunkBits;
        // Each later chunk hands its predecessor's last value on to its own front.
        for (size_t c = chunks_.size() - 1; c > first; --c)
            chunks_[c].pushFront(chunks_[c - 1].popBack());
        chunks_[first].insertAt(index & kMask, value);
        ++size_;
    }

    // 0 <= index < size().
    void erase(size_t index) {
        if (index >= size_)
            throw std::out_of_range("TieredVector::erase");
        const size_t first = index >> ChunkBits;
        chunks_[first].eraseAt(index & kMask);
        for (size_t c = first + 1; c < chunks_.size(); ++c)
            chunks_[c - 1].pushBack(chunks_[c].popFront());
        --size_;
        if (chunks_.back().count == 0) {
            if (chunks_.back().mask == kMask)
                spare_ = std::move(chunks_.back().ring);
            chunks_.pop_back();
        }
    }

    void clear() {
        chunks_.clear();
        size_ = 0;
    }

private:
    static constexpr size_t kMask = kChunkSize - 1;
    static constexpr size_t kFirstCapacity = kChunkSize < 4 ? kChunkSize : 4;

    struct Chunk {
        std::unique_ptr<T[]> ring;
        size_t mask = 0; // the ring's size less one: kMask, or less for a lone first ring
        size_t head = 0;
        size_t count = 0;

        T& at(size_t k) { return ring[(head + k) & mask]; }
        const T& at(size_t k) const { return ring[(head + k) & mask]; }
        // Twice the ring, the values from the first slot on.
        void grow() {
            auto bigger = std::make_unique<T[]>(2 * (mask + 1));
            for (size_t k = 0; k < count; ++k)
                bigger[k] = at(k);
            ring = std::move(bigger);
            mask = 2 * mask + 1;
            head = 0;
        }
        void pushFront(T value) {
            head = (head - 1) & mask;
            ring[head] = value;
            ++count;
        }
        void pushBack(T value) {
            at(count) = value;
            ++count;
        }
        T popFront() {
            T value = ring[head];
            head = (head + 1) & mask;
            --count;
            return value;
        }
        T popBack() {
            --count;
            return at(count);
        }
        // The shorter side moves by one.
        void insertAt(size_t k, T value) {
            if (k < count / 2) {
                head = (head - 1) & mask;
                for (size_t j = 0; j < k; ++j)
                    at(j) = at(j + 1);
            } else {
                for (size_t j = count; j > k; --j)
                    at(j) = at(j - 1);
            }
            at(k) = value;
            ++count;
        }
        void eraseAt(size_t k) {
            if (k < count / 2) {
                for (size_t j = k; j > 0; --j)
                    at(j) = at(j - 1);
                head = (head + 1) & mask;
            } else {
                for (size_t j = k; j + 1 < count; ++j)
                    at(j) = at(j + 1);
            }
            --count;
        }
    };

    void addChunk(size_t capacity) {
        Chunk chunk;
        chunk.ring = capacity == kChunkSize && spare_ ? std::move(spare_) : std::make_unique<T[]>(capacity);
        chunk.mask = capacity - 1;
        chunks_.push_back(std::move(chunk));
    }

    std::vector<Chunk> chunks_;
    std::unique_ptr<T[]> spare_; // the last chunk freed, kept for the next one
    size_t size_ = 0;
};

} // namespace platform
