/*
 * Hands out indices from one shared atomic counter to the calling thread and the threads it
 * starts, and keeps each exception until all threads are joined.
 */
#include "core/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace core {

void ParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body)
{
    threads = std::max(1u, static_cast<unsigned>(std::min<std::size_t>(threads, count)));
    // One slot per index: no two threads write the same one, so no lock is needed.
    std::vector<std::exception_ptr> failures(count);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                body(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& thread : pool) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

// hardware_concurrency may return 0 when the count is unknown; ParallelFor then uses the calling
// thread alone.
unsigned ThreadsOrEveryCore(unsigned threads)
{
    return threads != 0 ? threads : std::thread::hardware_concurrency();
}

}  // namespace core
