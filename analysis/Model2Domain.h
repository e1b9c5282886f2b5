// The domain of model 2, the threshold power function R = k1·(S − theta1)^Beta1: k1 ≥ 1e-5,
// Beta1 ≥ 1e-5 and theta1 ≤ MinStimulus − 1e-5, the bounds the minimiser's change of variables
// keeps to and that the global fit and the profile intervals on the domain share.
#pragma once

namespace UAnalysis {

// The lower bound of k1 and of Beta1 in model 2's domain, and theta1's distance below the
// smallest stimulus at its upper bound.
inline constexpr long double kModel2Bound = 1e-5L;

}  // namespace UAnalysis
