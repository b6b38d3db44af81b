// The parallel for that runs the fits' spans and the sums of ELP's nodes.

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ParallelFor.h"

namespace {

// Every index runs once, whatever fails, and the error is the lowest failing
// index's, on any number of threads.
TEST(ParallelFor, EveryIndexRunsAndTheFirstFailureIsThrown)
{
    for (const unsigned threads : {0u, 1u, 3u, 64u}) {
        SCOPED_TRACE(threads);
        std::vector<std::atomic<int>> runs(40);
        try {
            core::ParallelFor(runs.size(), threads, [&](std::size_t i) {
                ++runs[i];
                if (i % 7 == 5) throw std::runtime_error("index " + std::to_string(i));
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "index 5");
        }
        for (const std::atomic<int>& count : runs) EXPECT_EQ(count.load(), 1);
    }
    core::ParallelFor(0, 4, [](std::size_t) { ADD_FAILURE() << "ran for no index"; });
}

}  // namespace
