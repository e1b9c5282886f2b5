// The profiled deviance of the linear mixed model log(Rating) ~ log(Stimulus) * Condition with
// random effects per observer, as lme4 defines it (Bates, Mächler, Bolker & Walker 2015,
// section 3), computed from cross-products summed per observer: the rows are passed over once
// into six sums per observer and condition, and every evaluation at a relative covariance factor
// θ works on those alone.
#pragma once

#include <cstddef>
#include <vector>

#include "study/MixedMatrix.h"

namespace Study::Mixed {

// The model's columns. Fixed effects, in R's order: (Intercept), log(Stimulus), the condition
// dummies, then (with Interaction) the log(Stimulus):Condition terms, the first condition being
// the reference. Random effects per observer: (Intercept), log(Stimulus), and with Maximal the
// same dummies and interactions as the fixed effects.
struct TDesign {
    std::size_t Conditions = 1;
    bool Interaction = true;
    bool Maximal = false;

    std::size_t FixedCount() const { return 2 + (Conditions - 1) * (Interaction ? 2 : 1); }
    std::size_t RandomCount() const { return Maximal ? 2 * Conditions : 2; }
    // The lower triangle of the relative covariance factor Λ of one observer.
    std::size_t ThetaCount() const { return RandomCount() * (RandomCount() + 1) / 2; }
};

// One observer's points in one condition, as sums of x = ln S and y = ln R.
struct TCellSums {
    std::size_t Observer = 0, Condition = 0;
    long double N = 0, X = 0, XX = 0, Y = 0, XY = 0, YY = 0;
};

// One observer's cross-products ZᵢᵀZᵢ, ZᵢᵀXᵢ and Zᵢᵀyᵢ.
struct TObserverSums {
    TMatrix ZtZ, ZtX;
    std::vector<long double> Zty;
};

// Every cross-product the criterion needs.
struct TSums {
    TDesign Design;
    long double N = 0;
    std::vector<TObserverSums> Observers;
    TMatrix XtX;
    std::vector<long double> Xty;
    long double YtY = 0;
};

// The cross-products of `design` from the cells of `observers` observers.
TSums BuildSums(const std::vector<TCellSums>& cells, std::size_t observers, const TDesign& design);

// The model at θ with β and the random effects profiled out.
struct TEvaluation {
    bool FullRank = false;      // false: XᵀV⁻¹X is singular (the fixed effects cannot be estimated)
    long double LogDetL2 = 0;   // Σᵢ log|Lᵢ|², Lᵢ Lᵢᵀ = ΛᵀZᵢᵀZᵢΛ + I
    long double LogDetRX2 = 0;  // log|R_X|²
    long double PWRSS = 0;      // the penalised residual sum of squares r²
    TMatrix RXt;                // R_Xᵀ, lower: R_XᵀR_X = XᵀX − Σᵢ R_ZX,iᵀR_ZX,i
    std::vector<long double> Beta;
};

// Λ of one observer from θ: the lower triangle filled column by column, as lme4 does.
TMatrix LambdaFromTheta(const std::vector<long double>& theta, std::size_t k);

TEvaluation Evaluate(const TSums& sums, const std::vector<long double>& theta);

// The REML criterion Σ log|Lᵢ|² + log|R_X|² + (n−p)(1 + log(2π r²/(n−p))), or the ML deviance
// Σ log|Lᵢ|² + n(1 + log(2π r²/n)), lme4's devfun(θ).
long double Criterion(const TSums& sums, const TEvaluation& evaluation, bool reml);
long double Criterion(const TSums& sums, const std::vector<long double>& theta, bool reml);

// The REML deviance in (θ, σ) as lmerTest's Satterthwaite method differentiates it:
// Σ log|Lᵢ|² + r²/σ² + (n−p) log(2πσ²) + log|R_X|².
long double DevianceAtSigma(const TSums& sums, const std::vector<long double>& theta, long double sigma);

// σ² (R_XᵀR_X)⁻¹, the covariance of β̂ at (θ, σ).
TMatrix CovarianceOfBeta(const TEvaluation& evaluation, long double sigma);

}  // namespace Study::Mixed
