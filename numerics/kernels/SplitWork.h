// Splitting the per-element work of a loop between the calling thread and one helper thread,
// while whatever accumulates the results runs on the calling thread in element order. Results
// never depend on the split: each element is computed on its own and sums stay sequential.
//
// Safe to call from several threads at once. There is one helper; a caller splits only when it
// gets the helper and the running computations leave a core free for it (TComputeScope), so
// concurrent analyses each keep to their own core instead of fighting over the helper.
#pragma once

#include "numerics/kernels/FunctionRef.h"

namespace Kernels {

using TRangeWork = TFunctionRef<void(int begin, int end)>;

// Runs compute(begin, end) over [0, n) and consume(begin, end) after it, consume always on the
// calling thread and over the elements in order. With n at least minimumToSplit, a free core
// and the helper free, the elements are shared: the calling thread computes and consumes pieces
// from the front while the helper computes pieces from the back, until they meet at some m; then
// the calling thread consumes [m, n). Each claim takes half of what is left, in multiples of a
// quarter of minimumToSplit (every boundary but n a multiple of it), so that neither thread
// waits long for the other however fast each runs. Otherwise compute(0, n) and consume(0, n)
// run on the calling thread. An exception from a compute part is raised to the caller, the
// first in element order, before its piece is consumed. The helper thread runs with the x87
// precision control at extended.
void SplitWork(int n, int minimumToSplit, TRangeWork compute, TRangeWork consume);
// The same, but the calling thread's elements go through whole(begin, end) instead of compute
// and consume: one pass that consumes each element as it computes it, without keeping it. Unsplit
// that is whole(0, n); split, whole on the calling thread's pieces [0, m) in order while the
// helper computes [m, n), then consume(m, n). Only the helper's elements are kept and read back.
void SplitWork(int n, int minimumToSplit, TRangeWork compute, TRangeWork consume, TRangeWork whole);

// A computation in progress that may split its work (one analysis): while more of them run
// than there are cores beyond the first, none splits.
class TComputeScope {
public:
    TComputeScope();
    ~TComputeScope();
    TComputeScope(const TComputeScope&) = delete;
    TComputeScope& operator=(const TComputeScope&) = delete;
};

}  // namespace Kernels
