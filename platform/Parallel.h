// Splitting the per-element work of a loop between the calling thread and one helper thread,
// while whatever accumulates the results runs on the calling thread in element order. Results
// never depend on the split: each element is computed on its own and sums stay sequential.
#pragma once

#include <functional>

namespace Platform {

// Runs compute(begin, end) over [0, n) and consume(begin, end) after it, consume always on the
// calling thread and over the elements in order. With n at least minimumToSplit and a second
// core, the elements are split in two halves: the calling thread computes and consumes the
// first half while the helper computes the second, then the calling thread consumes the second.
// Otherwise compute(0, n) and consume(0, n) run on the calling thread. An exception from a
// compute part is raised to the caller, the first half's first, before that half is consumed.
// The helper thread runs with the x87 precision control at extended, as the program sets it.
void SplitWork(int n, int minimumToSplit, const std::function<void(int begin, int end)>& compute,
               const std::function<void(int begin, int end)>& consume);

// Switches the splitting off (tests compare the split and the unsplit arithmetic).
void SetParallelEnabled(bool enabled);

}  // namespace Platform
