#include "analysis/UAnalysis.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/GlobalFit.h"
#include "analysis/ReportFile.h"
#include "analysis/ThresholdModel.h"
#include "analysis/UNotation.h"
#include "numerics/UMatCalc.h"
#include "numerics/UOptMultDim.h"
#include "numerics/UPValChiSqr.h"
#include "platform/CheckedMath.h"
#include "platform/Errors.h"
#include "platform/ExtLog.h"
#include "platform/Fpu.h"

namespace UAnalysis {

using Platform::Div;
using Platform::Finite;
using Platform::Ln;
using UTypeDefMat::TMatrix;

TAnalysisState AnalysisState;

namespace {

// The row test of MatInverse for the 2 × 2 normal matrix of model 1.
constexpr long double kInverseEps = 1e-9L;
// The minimiser's step and point tolerance and its value tolerance.
constexpr long double kXTol = 1e-7L;
constexpr long double kFTol = 1e-14L;
// The line the global fit adds to the results block, after theta1's.
constexpr std::string_view kGlobalFitLine = "(global least-squares fit over theta1)";
// The line that ends the global fit's block where model 2 passes through every point.
constexpr std::string_view kExactFitLine = "(model 2 fits every point exactly: no log-likelihood, AIC1 or chi-square)";

// One analysis in progress: the data, where its figures go, the report, and model 1's
// logarithms, which model 2 reuses.
class TAnalysisRun {
public:
    TAnalysisRun(const TDataSet& data, TResults& results, TReportSink* report, const TOptions& options)
        : options_(options),
          s_(data.Stimulus),
          r_(data.Rating),
          n_(static_cast<int>(data.Stimulus.size())),
          out_(results),
          report_(report),
          model_(s_.data(), r_.data(), n_) {}

    void FitPowerFunction();
    void FitThresholdFunction(TThresholdFit fit);

private:
    void MinimiseFromPowerFunction();
    void FitGlobally();

    // LogLik := ln(Sigma)·(−N) − SSE′ / (Sigma·Sigma·2), SSE′ being the sum taken again.
    long double LogLikelihood(long double sigma, long double k, long double Beta, long double theta) {
        const long double first = Ln(sigma) * (-static_cast<long double>(n_));
        const long double sseAgain = model_.SSE(k, Beta, theta);
        return Finite(first - Div(sseAgain, Finite(sigma * sigma * 2.0L)));
    }

    // The report lines: blank, label + value as fixed 9:2, label + value in the general notation.
    void BlankLine() {
        if (report_) report_->WriteLine({});
    }
    void FixedLine(std::string_view label, long double value) {
        if (report_) report_->WriteLine(std::string(label) + UNotation::FixedField(value, 9, 2));
    }
    void GeneralLine(std::string_view label, long double value, int precision, int digits) {
        if (report_) report_->WriteLine(std::string(label) + UNotation::General(value, precision, digits));
    }

    const TOptions options_;
    const std::vector<long double>& s_;
    const std::vector<long double>& r_;
    const int n_;
    TResults& out_;
    TReportSink* report_;
    TThresholdModel model_;
    std::vector<long double> logRating_, logStimulus_;  // model 1's y and second design column
};

// Model 1: least squares of ln R on ln S through the inverted normal equations. The design
// row of point p is (1, ln S_p); its first column is written as the literal 1 (the products
// with it are exact, as with a stored 1).
void TAnalysisRun::FitPowerFunction() {
    out_.NumData = n_;
    logRating_.resize(static_cast<std::size_t>(n_));
    logStimulus_.resize(static_cast<std::size_t>(n_));
    // Together where every value is positive and finite (the bits of Ln); otherwise one at a
    // time, the rating's logarithm before the stimulus's, so that the first value Ln rejects
    // raises.
    const auto positiveFinite = [](long double x) { return x > 0.0L && !std::isinf(x); };
    if (std::all_of(r_.begin(), r_.end(), positiveFinite) && std::all_of(s_.begin(), s_.end(), positiveFinite)) {
        Platform::ExtLogArray(r_.data(), logRating_.data(), r_.size());
        Platform::ExtLogArray(s_.data(), logStimulus_.data(), s_.size());
    } else {
        for (int i = 0; i < n_; ++i) {
            logRating_[i] = Ln(r_[i]);
            logStimulus_[i] = Ln(s_[i]);
        }
    }
    model_.UseLogRatings(logRating_.data(), options_);
    const auto X = [&](int p, int j) { return j == 1 ? 1.0L : logStimulus_[p]; };

    // A = XᵀX, each element a running sum in data order.
    TMatrix A;
    for (int i = 1; i <= 2; ++i)
        for (int j = i; j <= 2; ++j) {
            long double sum = 0.0L;
            for (int p = 0; p < n_; ++p) sum = sum + X(p, i) * X(p, j);
            A[i][j] = Finite(sum);
            if (j != i) A[j][i] = A[i][j];
        }

    TMatrix Ainv;
    int err = 0;
    UMatCalc::MatInverse(A, Ainv, 2, kInverseEps, err);
    if (err != 0) throw Platform::ESingularMatrix();

    // Coef = (XᵀX)⁻¹ Xᵀ y, one running sum per row: all points for j = 1, then for j = 2.
    long double coef[3] = {};
    for (int r = 1; r <= 2; ++r) {
        long double sum = 0.0L;
        for (int j = 1; j <= 2; ++j)
            for (int p = 0; p < n_; ++p) sum = sum + (Ainv[r][j] * X(p, j)) * logRating_[p];
        coef[r] = Finite(sum);
    }

    out_.LnK = coef[1];
    out_.EstK = Platform::Exp(coef[1]);
    out_.EstBeta = coef[2];
    BlankLine();
    FixedLine("k    = ", out_.EstK);
    FixedLine("Beta = ", out_.EstBeta);

    out_.SSE0 = model_.SSE(out_.EstK, out_.EstBeta, 0.0L);
    out_.Sigma0 = Platform::Sqrt(Div(out_.SSE0, static_cast<long double>(n_)));
    FixedLine("Sigma = ", out_.Sigma0);

    out_.LogLik0 = LogLikelihood(out_.Sigma0, out_.EstK, out_.EstBeta, 0.0L);
    out_.AIC0 = Finite(out_.LogLik0 * (-2.0L) + 4.0L);
    GeneralLine("AIC = ", out_.AIC0, 9, 2);
}

// Model 2 by the conjugate-gradient minimiser from model 1's estimates (theta1 = 0), through the
// change of variables; ObjectiveCalls and GradientCalls count the minimiser's calls.
void TAnalysisRun::MinimiseFromPowerFunction() {
    TVector z;
    model_.ParamsToZ(out_.EstK, out_.EstBeta, 0.0L, z);
    out_.ObjectiveCalls = 0;
    out_.GradientCalls = 0;
    out_.ObjectiveEvaluations = 0;
    const auto objective = [&](const TVector& x, int) {
        ++out_.ObjectiveCalls;
        const long long before = model_.SumsComputed();
        const long double value = model_.Objective(x);
        out_.ObjectiveEvaluations += model_.SumsComputed() - before;
        return value;
    };
    const auto gradient = [&](const TVector& x, int, TVector& g) {
        ++out_.GradientCalls;
        model_.Gradient(x, g);
    };
    // Where the minimiser needs only the side of a value on which the objective lies, the model
    // tells it from cheaper sums when it can; each answer stands for a call.
    const auto side = [&](const TVector& x, int, long double level, UOptMultDim::TUsableSides usable) {
        int s = model_.ObjectiveSide(x, level);
        if ((s > 0 && usable == UOptMultDim::TUsableSides::BelowOnly) ||
            (s < 0 && usable == UOptMultDim::TUsableSides::AboveOnly))
            s = 0;
        if (s != 0) ++out_.ObjectiveCalls;
        return s;
    };
    UOptMultDim::MinimizeCG(objective, gradient, side, 3, z, kXTol, kFTol);

    model_.ZToParams(z, out_.EstK1, out_.EstBeta1, out_.EstTheta1);
}

// Model 2 at the least-squares minimum over its whole domain (TThresholdProfile). No minimiser
// runs: ObjectiveCalls and GradientCalls stay 0, ObjectiveEvaluations counts the profile's
// evaluations in extended precision.
void TAnalysisRun::FitGlobally() {
    out_.ObjectiveCalls = 0;
    out_.GradientCalls = 0;
    out_.ObjectiveEvaluations = 0;
    TThresholdProfile profile(s_.data(), logRating_.data(), n_, out_.MinStimulus);
    const TGlobalFit fit = profile.Fit();
    out_.EstK1 = fit.K1;
    out_.EstBeta1 = fit.Beta1;
    out_.EstTheta1 = fit.Theta1;
    out_.ObjectiveEvaluations = fit.ProfileEvaluations;
}

// Model 2 and the comparison of the two models, fitted as `fit` says. The global fit's block has
// one line more, after theta1's, saying so.
void TAnalysisRun::FitThresholdFunction(TThresholdFit fit) {
    out_.ThresholdFit = fit;
    // Only a strictly smaller value replaces the current minimum.
    long double minStimulus = s_[0];
    for (int i = 1; i < n_; ++i)
        if (!(s_[i] >= minStimulus)) minStimulus = s_[i];
    out_.MinStimulus = minStimulus;
    model_.SetMinStimulus(minStimulus);

    if (fit == TThresholdFit::Global)
        FitGlobally();
    else
        MinimiseFromPowerFunction();

    BlankLine();
    FixedLine("k1     = ", out_.EstK1);
    FixedLine("Beta1  = ", out_.EstBeta1);
    FixedLine("theta1 = ", out_.EstTheta1);
    if (fit == TThresholdFit::Global && report_) report_->WriteLine(kGlobalFitLine);

    out_.SSE1 = model_.SSE(out_.EstK1, out_.EstBeta1, out_.EstTheta1);
    out_.Sigma1 = Platform::Sqrt(Div(out_.SSE1, static_cast<long double>(n_)));
    FixedLine("Sigma1 = ", out_.Sigma1);
    // The global fit can reach SSE1 = 0 (three points, or an exact threshold law), where ln Sigma1
    // has no value: the block ends there and LogLik1, AIC1, ChiSquare and PValue stay 0, which
    // SSE1 = 0 marks as undefined. The specified fit raises at the logarithm, as it always has.
    if (fit == TThresholdFit::Global && out_.SSE1 == 0.0L) {
        out_.LogLik1 = out_.AIC1 = out_.ChiSquare = out_.PValue = 0.0L;
        if (report_) report_->WriteLine(kExactFitLine);
        return;
    }

    out_.LogLik1 = LogLikelihood(out_.Sigma1, out_.EstK1, out_.EstBeta1, out_.EstTheta1);
    out_.AIC1 = Finite(out_.LogLik1 * (-2.0L) + 6.0L);
    GeneralLine("AIC1 = ", out_.AIC1, 9, 2);

    // The plain difference of the log-likelihoods, as the reports have always shown it.
    out_.ChiSquare = Finite(out_.LogLik1 - out_.LogLik0);
    BlankLine();
    GeneralLine("Chi-square = ", out_.ChiSquare, 9, 2);

    // The quadrature of the distribution function can end one step above 1 for a large
    // statistic; a probability is never negative.
    const long double upperTail = 1.0L - UPValChiSqr::ChiSquareProbability(1, out_.ChiSquare);
    out_.PValue = upperTail < 0.0L ? 0.0L : upperTail;
    GeneralLine("p-value = ", out_.PValue, 5, 4);
}

}  // namespace

void Analyse(const TDataSet& data, TResults& results, TReportSink* report, const TOptions& options) {
    if (data.Stimulus.size() != data.Rating.size())
        throw Platform::Exception("The data set has a different number of stimuli and ratings");
    Platform::SetExtendedPrecision();
    TAnalysisRun run(data, results, report, options);
    run.FitPowerFunction();
    run.FitThresholdFunction(options.ThresholdFit);
}

void Analyse(const TDataSet& data, TResults& results, TReportSink* report) {
    Analyse(data, results, report, TOptions{});
}

TResults Analyse(const TDataSet& data) {
    TResults results;
    Analyse(data, results, nullptr);
    return results;
}

namespace {
// How close to a bound of model 2's domain an estimate counts as lying on it (BoundsReached).
constexpr long double kOnBound = 1e-9L;
bool OnBound(long double distance, long double bound) {
    return distance <= kOnBound * std::max(1.0L, std::fabs(bound));
}
}  // namespace

std::string BoundsReached(const TResults& r) {
    std::string names;
    const auto add = [&](bool on, const char* name) {
        if (on) names += (names.empty() ? "" : "+") + std::string(name);
    };
    const long double thetaBound = r.MinStimulus - kModel2Bound;
    add(OnBound(r.EstK1 - kModel2Bound, kModel2Bound), "k1");
    add(OnBound(r.EstBeta1 - kModel2Bound, kModel2Bound), "Beta1");
    add(OnBound(thetaBound - r.EstTheta1, thetaBound), "theta1");
    return names;
}

// ---- The calculate command's module ------------------------------------------------------

namespace {

// The state's model on its data set, with its results' MinStimulus.
TThresholdModel StateModel() {
    const TDataSet& data = AnalysisState.Data;
    TThresholdModel model(data.Stimulus.data(), data.Rating.data(), static_cast<int>(data.Stimulus.size()));
    model.SetMinStimulus(AnalysisState.Results.MinStimulus);
    return model;
}

}  // namespace

void CalcEstimates() {
    // The analysis stores each figure in the state's results as it computes it, so that the
    // figures it does not reach before an error keep their earlier values.
    Analyse(AnalysisState.Data, AnalysisState.Results, &UReport::ReportFile());
    // The block is on disk when the calculation ends, as the calculate command expects.
    UReport::ReportFile().Flush();
}

long double ThresholdSSE(long double k, long double Beta, long double theta) {
    return StateModel().SSE(k, Beta, theta);
}

void ZToParams(const TVector& z, long double& k1, long double& Beta1, long double& theta1) {
    StateModel().ZToParams(z, k1, Beta1, theta1);
}

void ParamsToZ(long double k, long double Beta, long double theta, TVector& z) {
    StateModel().ParamsToZ(k, Beta, theta, z);
}

long double ThresholdObjective(TVector z, int /*n*/) {
    ++AnalysisState.Results.ObjectiveCalls;
    return StateModel().Objective(z);
}

void ThresholdGradient(TVector z, int /*n*/, TVector& g) {
    ++AnalysisState.Results.GradientCalls;
    StateModel().Gradient(z, g);
}

}  // namespace UAnalysis
