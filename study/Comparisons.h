// The conditions compared by observer (two-stage): for every pair of conditions and for each
// exponent (Beta of the power law, Beta1 of the threshold law), the difference of the observers'
// exponents tested as R's t.test and wilcox.test test it (paired when some observer, matched by
// name, is analysed in both conditions: on the observers that have the exponent in both;
// independent otherwise), with Holm's adjustment over the pairs of one exponent.
#pragma once

#include <string>
#include <vector>

#include "study/StudyOptional.h"

namespace Study {

enum class TDesign { Paired, Independent };

// One exponent compared between two conditions (a = Condition1, b = Condition2, a first in the
// study's order). Numbers are none where undefined; Note says why in words.
struct TComparison {
    std::string Parameter;  // "Beta" or "Beta1"
    std::string Condition1, Condition2;
    TDesign Design = TDesign::Paired;
    int N1 = 0, N2 = 0;  // observers used from each condition
    int LeftOut = 0;     // paired: observers with the exponent in one of the two only (named in Note)
    TOptional Difference, StdError, DF, T, PValue, PValueHolm, Low95, High95, EffectSize;
    TOptional Wilcoxon, WilcoxonPValue;  // V (paired) or W (independent)
    std::string Note;
};

// An analysed observer's exponents in one condition: Beta always, Beta1 only where model 2 is
// identified with a residual degree of freedom.
struct TObserverExponents {
    std::string Observer;
    std::size_t Condition = 0;  // index into the conditions
    long double Beta = 0;
    TOptional Beta1;
};

// Every pair of conditions is compared up to this many conditions; beyond, each condition
// against the first, which each row's Note ends by saying (kAgainstFirstNote).
inline constexpr std::size_t kAllPairsUpTo = 12;
inline constexpr const char* kAgainstFirstNote = "more than 12 conditions: each compared with the first only";

// The comparisons of a study's conditions (in the study's order) from its analysed observers:
// Beta's pairs, then Beta1's, each in the order of the pairs (a, b), a before b; every pair up
// to 12 conditions, beyond that each condition against the first (said in the Note of each
// row). Empty for fewer than two conditions.
std::vector<TComparison> CompareConditions(const std::vector<std::string>& conditions,
                                           const std::vector<TObserverExponents>& observers);

// Holm's adjustment of p-values as R's p.adjust(p, "holm"): over the n defined ones, ascending,
// p(i) becomes min(1, max over j ≤ i of (n + 1 − j) · p(j)); an undefined p stays undefined.
std::vector<TOptional> HolmAdjusted(const std::vector<TOptional>& p);

}  // namespace Study
