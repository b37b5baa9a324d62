#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/tiered_vector.h"

using platform::TieredVector;

namespace {

template <class V> std::vector<int> contents(const V& v) {
    std::vector<int> out;
    for (size_t i = 0; i < v.size(); ++i)
        out.push_back(v[i]);
    return out;
}

// Random inserts and removals anywhere, each checked against a std::vector doing the same; the
// small chunks make every chunk boundary, the ring wrap-round and chunks coming and going occur.
template <unsigned Bits> void playAgainstVector(unsigned seed) {
    TieredVector<int, Bits> tiered;
    std::vector<int> plain;
    std::mt19937 random(seed);
    for (int step = 0; step < 4000; ++step) {
        // Grow first, then shrink to empty, then grow again.
        const bool grow = plain.empty() || (step % 2000 < 1200 ? random() % 4 != 0 : random() % 4 == 0);
        if (grow) {
            const size_t at = random() % (plain.size() + 1);
            tiered.insert(at, step);
            plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), step);
        } else {
            const size_t at = random() % plain.size();
            tiered.erase(at);
            plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at));
        }
        ASSERT_EQ(tiered.size(), plain.size()) << step;
        if (step % 50 == 0 || plain.size() < 20)
            ASSERT_EQ(contents(tiered), plain) << "step " << step;
    }
    while (!plain.empty()) {
        ASSERT_EQ(tiered.back(), plain.back());
        tiered.pop_back();
        plain.pop_back();
    }
    EXPECT_TRUE(tiered.empty());
}

} // namespace

TEST(TieredVector, KeepsTheOrderOfAVectorUnderInsertsAndRemovalsAnywhere) {
    for (unsigned seed : {1u, 2u}) {
        playAgainstVector<1>(seed);
        playAgainstVector<2>(seed);
        playAgainstVector<3>(seed);
        playAgainstVector<7>(seed);
    }
}

TEST(TieredVector, EndsAndBoundsAndClear) {
    TieredVector<int, 2> v; // chunks of four
    for (int i = 0; i < 8; ++i)
        v.push_back(i);
    v.insert(0, -1);  // every chunk passes one value on; a third chunk starts
    v.insert(9, 100); // at the end
    v.insert(4, 50);  // a chunk's first slot
    EXPECT_EQ(contents(v), (std::vector<int>{-1, 0, 1, 2, 50, 3, 4, 5, 6, 7, 100}));
    v.erase(0);
    v.erase(3);
    v[0] = 9;
    EXPECT_EQ(contents(v), (std::vector<int>{9, 1, 2, 3, 4, 5, 6, 7, 100}));
    EXPECT_THROW(v.insert(10, 1), std::out_of_range);
    EXPECT_THROW(v.erase(9), std::out_of_range);
    v.clear();
    EXPECT_TRUE(v.empty());
    v.push_back(5);
    EXPECT_EQ(contents(v), (std::vector<int>{5}));
}
