// The analysis of one data set: the fit of the power function R = k·S^Beta (model 1), the fit
// of the threshold power function R = k1·(S − theta1)^Beta1 (model 2) and the comparison of
// the two models.
//
// Analyse is the analysis as a function of values: a data set in, results out, the lines of the
// results block to a sink. It keeps no state between calls and any number of calls may run at
// once on different threads. Over it stands the module of the calculate command: one data set
// and its results per process (AnalysisState), CalcEstimates and the objective and gradient as
// plain routines without context.
#pragma once

#include <string>
#include <vector>

#include "analysis/AnalysisOptions.h"
#include "analysis/Model2Domain.h"
#include "analysis/ReportSink.h"
#include "numerics/UTypeDefMat.h"

namespace UAnalysis {

using UTypeDefMat::TVector;

// Capacity of the data set of the calculate command (and of every data set the programs read).
constexpr int MaxData = 10000;

// ---- The analysis as values --------------------------------------------------------------

// The points, in order; Stimulus and Rating have the same length.
struct TDataSet {
    std::vector<long double> Stimulus, Rating;
};

// Every figure of one analysis, zero when default-constructed. An analysis that ends with an
// error leaves the figures of the steps before it set and the later ones as they were.
struct TResults {
    int NumData = 0;
    // Model 1: the intercept ln k of ln R on ln S, k = exp(LnK), Beta, the residual sum of
    // squares, Sigma = sqrt(SSE / N), the log-likelihood (without −(N/2)·ln 2π) and the AIC.
    long double LnK = 0, EstK = 0, EstBeta = 0, SSE0 = 0, Sigma0 = 0, LogLik0 = 0, AIC0 = 0;
    // The smallest stimulus, which bounds theta1.
    long double MinStimulus = 0;
    // Model 2, the same figures.
    long double EstK1 = 0, EstBeta1 = 0, EstTheta1 = 0, SSE1 = 0, Sigma1 = 0, LogLik1 = 0, AIC1 = 0;
    // LogLik1 − LogLik0 and its p-value, 1 − P(chi-square(1) ≤ ChiSquare), never below 0.
    // Where the global fit of model 2 passes through every point (SSE1 = 0), LogLik1, AIC1,
    // ChiSquare and PValue have no value and stay 0.
    long double ChiSquare = 0, PValue = 0;
    // How often the minimiser called the objective and the gradient of model 2. ObjectiveCalls
    // counts the calls the specified minimiser makes, whatever the arithmetic answers them from;
    // ObjectiveEvaluations the objective's sums really computed for them (a recent sum reused or
    // a side told from the double-precision sums is not one): as many with the plain arithmetic,
    // at most as many otherwise. The global fit runs no minimiser: its ObjectiveCalls and
    // GradientCalls stay 0 and have no value, and ObjectiveEvaluations counts the profile's
    // evaluations in extended precision.
    long long ObjectiveCalls = 0, GradientCalls = 0;
    long long ObjectiveEvaluations = 0;
    // How model 2 was fitted.
    TThresholdFit ThresholdFit = TThresholdFit::Specified;
};

// The bounds of model 2's domain its estimates lie on, named and joined by "+" in the order
// k1, Beta1, theta1 ("k1", "k1+theta1"); empty where none does. An estimate lies on its bound
// where it is within a part in 1e9 of the bound (of 1 where the bound is smaller), closer than
// the minimiser's step tolerance can tell apart.
std::string BoundsReached(const TResults& results);

// The whole analysis of `data`: model 1, model 2 and the comparison, each figure stored in
// `results` as it is computed and the results block written to `report` (nothing is formatted
// when it is null). Raises "Mat-Inverse Error" (Platform::ESingularMatrix) or a floating-point
// error (Platform::EMathError) at the step where it happens, after the report lines of the steps
// before it.
// The two forms without options use the defaults.
void Analyse(const TDataSet& data, TResults& results, TReportSink* report, const TOptions& options);
void Analyse(const TDataSet& data, TResults& results, TReportSink* report);
TResults Analyse(const TDataSet& data);

// ---- The calculate command's module ------------------------------------------------------

// The calculate command's data set (at most MaxData points, filled from the grid) and the
// results of its last calculation.
struct TAnalysisState {
    TDataSet Data;
    TResults Results;
};

// The state of the process (static storage, empty at start).
extern TAnalysisState AnalysisState;

// Runs Analyse on the state's data set into the state's results, appending the results block
// to the open report file (UReport::ReportFile) and writing it out. Raises what Analyse raises,
// leaving the results of the steps before the failure updated and the later ones untouched.
void CalcEstimates();

// Σ (ln Rating[i] − (ln k + Beta·ln(Stimulus[i] − theta)))² over the state's data set.
long double ThresholdSSE(long double k, long double Beta, long double theta);

// The change of variables of model 2 on the state's results' MinStimulus: k1 = z1² + 1e-5,
// Beta1 = z2² + 1e-5, theta1 = (MinStimulus − 1e-5) − z3², and its inverse (entries 1 .. 3).
void ZToParams(const TVector& z, long double& k1, long double& Beta1, long double& theta1);
void ParamsToZ(long double k, long double Beta, long double theta, TVector& z);

// Model 2's objective (ThresholdSSE through the change of variables) and its gradient with
// respect to z on the state's data set; n is ignored (the problem always has 3 variables).
// The objective counts its calls in the state's results' ObjectiveCalls, the gradient in
// GradientCalls.
long double ThresholdObjective(TVector z, int n);
void ThresholdGradient(TVector z, int n, TVector& g);

}  // namespace UAnalysis
