// Splitting a loop over independent elements between the calling thread and one helper thread.
// Only work whose results do not depend on how it is split goes through here (each element
// computed on its own); sums stay sequential in the caller, so results never change.
#pragma once

#include <functional>

namespace Platform {

// Runs body(begin, end) over [0, n): the first part on the helper thread and the rest on the
// calling thread, when n is at least minimumToSplit and the machine has a second core;
// otherwise body(0, n) on the calling thread. Returns when both parts are done. An exception
// from either part is raised to the caller (the first part's first). The helper thread runs
// with the x87 precision control at extended, as the program sets it.
void ParallelFor(int n, int minimumToSplit, const std::function<void(int begin, int end)>& body);

// Switches the splitting off (tests compare the split and the unsplit arithmetic).
void SetParallelEnabled(bool enabled);

}  // namespace Platform
