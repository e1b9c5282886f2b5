// Satterthwaite's degrees of freedom of contrasts of the mixed model's fixed effects, as lmerTest
// defines them: the variance parameters (θ, σ) have the covariance A = 2 H⁻¹, H the Hessian of the
// REML deviance in (θ, σ) at the optimum; a contrast's variance L V Lᵀ has the gradient g in (θ, σ),
// and ν = 2 (L V Lᵀ)² / (gᵀ A g). The derivatives are central differences with one Richardson
// step in extended precision, far more accurate than the figures need.
#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include "study/MixedCriterion.h"
#include "study/MixedMatrix.h"

namespace Study::Mixed {

struct TSatterthwaite {
    std::vector<long double> Beta;
    TMatrix Vcov;                   // σ² (R_XᵀR_X)⁻¹
    std::vector<TMatrix> Jacobian;  // ∂Vcov/∂(θ, σ), one matrix per variance parameter
    TMatrix VarparCov;              // A = 2 H⁺, over the eigenvalues of H above lmerTest's 1e-8
};

// The parts at the REML optimum (θ, σ). Raises ECancelled once `cancel` holds true.
TSatterthwaite SatterthwaiteAt(const TSums& sums, const std::vector<long double>& theta, long double sigma,
                               const std::atomic<bool>* cancel);

// A single contrast L β: its estimate, standard error and degrees of freedom (none when its
// variance does not depend on the variance parameters), as lmerTest's contest1D.
struct TContrast1 {
    long double Estimate = 0, StdError = 0;
    std::optional<long double> DF;
};
TContrast1 Contest1D(const TSatterthwaite& s, const std::vector<long double>& l);

// The joint F test of the rows of L, as lmerTest's contestMD: the rows turned into the
// eigenvectors of L V Lᵀ, an F over the q positive directions, and the denominator degrees of
// freedom of their νₘ (get_Fstat_ddf).
struct TContrastF {
    long double F = 0;
    int NumDF = 0;
    std::optional<long double> DenDF;
};
std::optional<TContrastF> ContestMD(const TSatterthwaite& s, const std::vector<std::vector<long double>>& rows);

}  // namespace Study::Mixed
