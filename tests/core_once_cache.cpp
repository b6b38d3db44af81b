// core::OnceCache on a key of its own (a name): each key made once for all
// its callers, the least recently used made values out beyond the bound in
// bytes, a failed making not kept, keys being made never pushing made ones
// out. (The feed's use of it, with its windows and cells: feed_cache_cells.)

#include "core/OnceCache.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A value of 100 bytes, and its bytes as the cache counts them.
struct Text {
    std::string Body;
};
std::size_t BytesOf(const Text& text) { return text.Body.size(); }

using Cache = core::OnceCache<Text, std::string>;
constexpr std::size_t OneValue = 100 + Cache::EntryBytes;

// Gets key, counting the makings in `makes`.
Cache::Pointer Get(Cache& cache, const std::string& key, int& makes, bool& found)
{
    return cache.Get(key, [&] {
        ++makes;
        return std::make_shared<const Text>(Text{std::string(100, key[0])});
    }, found);
}

TEST(OnceCache, MakesEachKeyOnceAndHandsTheSameValueOut)
{
    Cache cache(4 * OneValue);
    int makes = 0;
    bool found = true;
    const Cache::Pointer first = Get(cache, "a", makes, found);
    EXPECT_FALSE(found);
    const Cache::Pointer again = Get(cache, "a", makes, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->Body, std::string(100, 'a'));
    EXPECT_EQ(makes, 1);
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(cache.Bytes(), OneValue);
}

TEST(OnceCache, CallersOfAKeyBeingMadeWaitForThatOneMaking)
{
    Cache cache(4 * OneValue);
    constexpr int Callers = 8;
    std::atomic<int> makes{0};
    std::mutex mutex;
    std::condition_variable arrivedAll;
    int arrived = 0;
    std::vector<Cache::Pointer> values(Callers);
    std::vector<std::thread> threads;
    for (int i = 0; i < Callers; ++i) {
        threads.emplace_back([&, i] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++arrived;
            }
            arrivedAll.notify_all();
            bool found = false;
            values[i] = cache.Get("a", [&] {
                ++makes;
                // The making lasts until every caller has come: each of them
                // finds the key being made, or made.
                std::unique_lock<std::mutex> lock(mutex);
                arrivedAll.wait(lock, [&] { return arrived == Callers; });
                return std::make_shared<const Text>(Text{"made once"});
            }, found);
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(makes.load(), 1);
    for (const Cache::Pointer& value : values) EXPECT_EQ(value, values[0]);
}

TEST(OnceCache, TheLeastRecentlyUsedMadeValueLeavesFirst)
{
    Cache cache(2 * OneValue);
    int makes = 0;
    bool found = false;
    Get(cache, "a", makes, found);
    Get(cache, "b", makes, found);
    Get(cache, "a", makes, found);  // a used after b
    Get(cache, "c", makes, found);  // b leaves
    EXPECT_EQ(makes, 3);
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(cache.Bytes(), 2 * OneValue);
    Get(cache, "a", makes, found);
    EXPECT_TRUE(found);
    Get(cache, "c", makes, found);
    EXPECT_TRUE(found);
    Get(cache, "b", makes, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(makes, 4);
}

TEST(OnceCache, AFailedMakingIsNotKept)
{
    Cache cache(2 * OneValue);
    bool found = false;
    EXPECT_THROW(cache.Get("e", []() -> Cache::Pointer { throw std::runtime_error("cannot make it"); }, found),
                 std::runtime_error);
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
    int makes = 0;
    EXPECT_EQ(Get(cache, "e", makes, found)->Body, std::string(100, 'e'));
    EXPECT_FALSE(found);
    EXPECT_EQ(makes, 1);
}

TEST(OnceCache, KeysBeingMadeNeverPushMadeOnesOut)
{
    Cache cache(OneValue);
    int makes = 0;
    bool found = false;
    Get(cache, "a", makes, found);
    cache.Get("b", [&] {
        // While b is being made, a is still kept: the bound counts made values.
        EXPECT_EQ(cache.Size(), 2u);
        EXPECT_EQ(cache.Bytes(), OneValue);
        return std::make_shared<const Text>(Text{std::string(100, 'b')});
    }, found);
    // Made, b takes the one place: a leaves.
    EXPECT_EQ(cache.Size(), 1u);
    Get(cache, "b", makes, found);
    EXPECT_TRUE(found);
    Get(cache, "a", makes, found);
    EXPECT_FALSE(found);
}

}  // namespace
