// The analysis module: the data set of one calculation, the results computed from it, the fit
// of the power function (model 1), the fit of the threshold power function (model 2) and the
// comparison of the two models. One instance of the state per process, zero at start,
// overwritten by each calculation.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "numerics/UTypeDefMat.h"

namespace UAnalysis {

using UTypeDefMat::TVector;

// Capacity of every per-point array.
constexpr int MaxData = 10000;

// A per-point array indexed 1 .. MaxData (element 0 unused).
using TPointArray = std::array<long double, MaxData + 1>;

// Row n of the model-1 design matrix: (1, ln Stimulus[n]), indexed 1 .. 2.
struct TDesignRow {
    long double e[2] = {};
    long double& operator[](int j) { return e[j - 1]; }
    const long double& operator[](int j) const { return e[j - 1]; }
};

struct TAnalysisState {
    // The data set: points 1 .. NumData of Stimulus and Rating.
    std::int32_t NumData = 0;
    TPointArray Stimulus{};
    TPointArray Rating{};

    // Model 1's working values: ln Rating, the design rows, the regression coefficients.
    TPointArray LogRating{};
    std::array<TDesignRow, MaxData + 1> DesignRows{};
    std::array<long double, 3> Coef{};  // Coef[1] intercept, Coef[2] slope of ln R on ln S

    // The results.
    long double EstK = 0, EstBeta = 0;                   // model 1
    long double EstK1 = 0, EstBeta1 = 0, EstTheta1 = 0;  // model 2
    long double AIC0 = 0, AIC1 = 0;
    long double LogLik0 = 0, LogLik1 = 0;  // without the constant term −(N/2)·ln 2π
    long double PValue = 0;

    // The smallest stimulus of the data set; bounds the threshold of model 2.
    long double MinStimulus = 0;

    // Values the report shows but the graph does not need, kept for the batch analyser:
    // the residual sums of squares, the two Sigmas and the chi-square statistic.
    long double SSE0 = 0, Sigma0 = 0, SSE1 = 0, Sigma1 = 0, ChiSquare = 0;
    // How often the minimiser called the objective and the gradient in the last calculation.
    long long ObjectiveCalls = 0, GradientCalls = 0;
};

// The state of the process (static storage, zero at start).
extern TAnalysisState AnalysisState;

// Runs the whole analysis on points 1 .. NumData of the state: model 1, model 2 and the
// comparison, storing every result in the state and appending the results block to the open
// report file (UReport). Raises "Mat-Inverse Error" or a floating-point error on failure,
// leaving the results of the steps before the failure updated and the later ones untouched.
void CalcEstimates();

// Σ (ln Rating[i] − (ln k + Beta·ln(Stimulus[i] − theta)))² over the data set.
long double ThresholdSSE(long double k, long double Beta, long double theta);

// The change of variables of model 2: k1 = z1² + 1e-5, Beta1 = z2² + 1e-5,
// theta1 = (MinStimulus − 1e-5) − z3², and its inverse (entries 1 .. 3 only).
void ZToParams(const TVector& z, long double& k1, long double& Beta1, long double& theta1);
void ParamsToZ(long double k, long double Beta, long double theta, TVector& z);

// Model 2's objective (ThresholdSSE through the change of variables) and its gradient with
// respect to z; n is ignored (the problem always has 3 variables).
long double ThresholdObjective(TVector z, int n);
void ThresholdGradient(TVector z, int n, TVector& g);

// The plain arithmetic: every logarithm taken afresh at each place the formulas name it.
// The default, faster arithmetic reuses logarithms already known within a calculation and
// gives bit-identical results; the plain one stays as the reference the tests compare with.
void SetPlainArithmetic(bool plain);
bool PlainArithmetic();

// Runs f with the state of a calculation in progress (the logarithms of the ratings known, as
// the objective and the gradient see them inside CalcEstimates), for benchmarks. Needs a
// completed calculation on the current data set.
void TimeInsideCalculation(const std::function<void()>& f);

}  // namespace UAnalysis
