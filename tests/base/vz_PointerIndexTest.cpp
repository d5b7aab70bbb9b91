// SPDX-License-Identifier: MIT
#include <vz/base/vz_PointerIndex.h>

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

// Seeded streams of stores and erasures, dense and sparse, checked against
// std::unordered_map after every step: erasing in the middle of a probe run
// must keep every later key of the run findable.
TEST(PointerIndex, AgreesWithAHashMapOverStoresAndErasures) {
    struct Case {
        int keys;
        int steps;
        unsigned seed;
    };
    for (const Case c : {Case{8, 2000, 1u}, Case{300, 20000, 2u}, Case{5000, 60000, 3u}}) {
        SCOPED_TRACE(c.keys);
        std::vector<int> objects(static_cast<std::size_t>(c.keys));
        vz_PointerIndex<int> index;
        std::unordered_map<const int*, std::size_t> ref;
        std::mt19937 rng(c.seed);
        for (int step = 0; step < c.steps; ++step) {
            const int* key = &objects[rng() % objects.size()];
            if (rng() % 3 != 0) {
                index.set(key, static_cast<std::size_t>(step));
                ref[key] = static_cast<std::size_t>(step);
            } else {
                ASSERT_EQ(index.erase(key), ref.erase(key) == 1);
            }
            ASSERT_EQ(index.size(), ref.size());
            if (step % 97 == 0 || c.keys < 10) {
                for (const int& o : objects) {
                    auto found = ref.find(&o);
                    const std::size_t* got = index.find(&o);
                    ASSERT_EQ(got != nullptr, found != ref.end());
                    if (got) {
                        ASSERT_EQ(*got, found->second);
                    }
                }
            }
        }
        index.clear();
        EXPECT_EQ(index.size(), 0u);
        EXPECT_FALSE(index.contains(&objects[0]));
    }
}
