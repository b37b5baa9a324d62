// Reading the line API's structures of variable size (dwTotalSize, dwNeededSize, ...).
// Driver thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "tapi_binding.h"

namespace ctdriver {

// A line-API structure of variable size, allocated with std::calloc.
struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};
template <typename T> using LineBuffer = std::unique_ptr<T, FreeDeleter>;

// A line API that keeps asking for more without needing it is given up on.
inline constexpr int kMaxRegrowths = 8;

// A zeroed structure of `size` bytes (at least the structure itself) that says so in dwTotalSize,
// or null.
template <typename T> LineBuffer<T> allocateSized(uint32_t size) {
    LineBuffer<T> p(static_cast<T*>(std::calloc(1, std::max<size_t>(size, sizeof(T)))));
    if (p)
        p->dwTotalSize = size;
    return p;
}

// The structure `read(T*)` fills, asked again with the size the library needs, or null: the read failed,
// memory ran out, or the library asked for no more than it had or kept asking for more.
template <typename T, typename Read> LineBuffer<T> readGrowing(uint32_t size, Read&& read) {
    for (int round = 0; round <= kMaxRegrowths; ++round) {
        LineBuffer<T> p = allocateSized<T>(size);
        if (!p)
            return nullptr;
        const uint32_t r = read(p.get());
        if (r == 0 && p->dwTotalSize >= p->dwNeededSize)
            return p;
        const uint32_t needed = p->dwNeededSize;
        p.reset();
        if ((static_cast<int32_t>(r) < 0 && r != LINEERR_STRUCTURETOOSMALL) || needed <= size)
            return nullptr;
        size = needed;
    }
    return nullptr;
}

} // namespace ctdriver
