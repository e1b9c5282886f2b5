// The conditions compared by observer.
#include "study/Comparisons.h"

namespace Study {

std::vector<TComparison> CompareConditions(const std::vector<std::string>&, const std::vector<TObserverExponents>&) {
    return {};  // to come: the tests of each pair
}

}  // namespace Study
