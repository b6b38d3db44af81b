#pragma once
// A small parallel for: body(0) ... body(count - 1) on up to `threads`
// threads, the calling thread among them, each index taken by whichever
// thread comes first. Used by the fits (a set a span) and by the truth (ELP's
// nodes).

#include <cstddef>
#include <functional>

namespace core {

// Runs every index once, whatever fails. A thread that cannot be started
// leaves its share to the others. When bodies throw, rethrows the exception
// of the lowest failing index after all have run, so that the error does not
// depend on the number of threads. threads 0 counts as 1.
void ParallelFor(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& body);

// The thread count the tools' --threads means: 0 is every core.
unsigned ThreadsOrEveryCore(unsigned threads);

}  // namespace core
