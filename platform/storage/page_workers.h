// A few threads of the process that open the pages of a long reading side
// by side: deciphering and authenticating a page is most of what reading a
// large file costs, and the pages of one piece read ahead are independent
// of each other. The work is given as an index range; the caller takes
// part, and the call returns once every index is done.
//
// The threads start on first use and live as long as the process (never
// joined, so that no exit waits for them). In a child made by fork they do
// not exist: there, and whenever another call already uses them, the work
// runs on the calling thread alone. Work must not throw.
#pragma once

#include <cstddef>
#include <functional>

namespace tk {

// Runs work(i) for every i from 0 to count - 1, spread over the workers and
// the calling thread; returns when all are done.
void forEachOnWorkers(size_t count, const std::function<void(size_t)>& work);

}  // namespace tk
