#include <gtest/gtest.h>

#include <algorithm>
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
// small chunks make every chunk boundary, splits, merges and chunks coming and going occur.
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
        if (step % 50 == 0 || plain.size() < 20) {
            ASSERT_EQ(contents(tiered), plain) << "step " << step;
            std::vector<int> walked;
            tiered.forEach([&](int v) { walked.push_back(v); });
            ASSERT_EQ(walked, plain) << "step " << step;
        }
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
    v.insert(0, -1);  // a full chunk splits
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

// The partition point of a sorted sequence is where a flat binary search ends, at every chunk
// boundary and both ends; the sequence is filled in shuffled order, so its chunks split.
TEST(TieredVector, PartitionPointMatchesTheFlatSearch) {
    std::mt19937 random(3);
    for (size_t n : {0u, 1u, 3u, 4u, 5u, 17u, 64u, 257u}) {
        std::vector<int> values;
        for (size_t i = 0; i < n; ++i)
            values.push_back(static_cast<int>(i / 2)); // pairs of equal values
        std::shuffle(values.begin(), values.end(), random);
        TieredVector<int, 2> v;
        std::vector<int> plain;
        for (int value : values) {
            const auto at = std::upper_bound(plain.begin(), plain.end(), value);
            v.insert(static_cast<size_t>(at - plain.begin()), value);
            plain.insert(at, value);
        }
        ASSERT_EQ(contents(v), plain);
        for (int probe = -1; probe <= static_cast<int>(n / 2) + 1; ++probe) {
            const auto below = [&](int x) { return x < probe; };
            const auto flat =
                static_cast<size_t>(std::partition_point(plain.begin(), plain.end(), below) - plain.begin());
            EXPECT_EQ(v.partitionPoint(below), flat) << n << " " << probe;
        }
    }
}
