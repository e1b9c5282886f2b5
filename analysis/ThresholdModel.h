// The threshold power function R = k1·(S − theta1)^Beta1 on one set of points: its sum of
// squared log residuals, the change of variables that removes its constraints, and the
// objective and gradient the minimiser sees. A model refers to the points (it does not copy
// them) and carries all its working storage, so any number of models can be used at once on
// different threads.
//
// Two arithmetics give bit-identical results: the plain one takes every logarithm afresh at
// each place the formulas name it; the fast one (after UseLogRatings) reads ln Rating from
// model 1, takes the logarithms of the differences several at a time, while every sum still
// runs in data order; it also tells the minimiser on which side of a value the objective lies where sums in double
// precision, with a bound on their error, suffice (ObjectiveSide).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/AnalysisOptions.h"
#include "analysis/Model2Domain.h"
#include "numerics/UTypeDefMat.h"

namespace UAnalysis {

using UTypeDefMat::TVector;

class TThresholdModel {
public:
    // The points stimulus[0 .. n−1] and rating[0 .. n−1]; they must outlive the model.
    TThresholdModel(const long double* stimulus, const long double* rating, int n);

    // From now on the fast arithmetic, with logRating[i] = ln rating[i] (kept by reference) and
    // the fast paths `options` chooses, unless it asks for the plain arithmetic. The points and
    // logRating must not change while the model is used: it keeps its last sums.
    void UseLogRatings(const long double* logRating, const TOptions& options);

    // The smallest stimulus, which bounds theta1 in the change of variables.
    void SetMinStimulus(long double minStimulus) { minStimulus_ = minStimulus; }
    long double MinStimulus() const { return minStimulus_; }

    // Σ (ln Rating[i] − (ln k + Beta·ln(Stimulus[i] − theta)))², in data order.
    long double SSE(long double k, long double Beta, long double theta);

    // k1 = z1² + 1e-5, Beta1 = z2² + 1e-5, theta1 = (MinStimulus − 1e-5) − z3², and back.
    void ZToParams(const TVector& z, long double& k1, long double& Beta1, long double& theta1) const;
    void ParamsToZ(long double k, long double Beta, long double theta, TVector& z) const;

    // SSE through the change of variables, and its gradient with respect to z (entries 1 .. 3).
    long double Objective(const TVector& z);
    void Gradient(const TVector& z, TVector& g);

    // The side of `level` on which Objective(z) lies, where the fast arithmetic can tell it
    // without the extended sum: +1 above, −1 below, 0 where it cannot tell (always 0 in the plain
    // arithmetic). From the model's recent sums, else from the sum in double precision and a
    // bound on its distance from the extended one. Raises what Objective raises before its sum.
    int ObjectiveSide(const TVector& z, long double level);

    // How many sums of squares the model has computed (a recent sum reused is not one).
    long long SumsComputed() const { return sumsComputed_; }

private:
    long double SSEPlain(long double k, long double Beta, long double theta) const;
    long double SSEFast(long double k, long double Beta, long double theta);
    long double AddSquares(long double Beta, long double lnK, int begin, int end, long double sum) const;
    void GradientPlain(const TVector& z, TVector& g) const;
    void GradientFast(const TVector& z, TVector& g);
    void AddGradientTerms(long double Beta1, long double lnK1, int begin, int end, long double& s1, long double& s2,
                          long double& s3) const;
    int SSESide(long double k, long double Beta, long double theta, long double level);
    bool DifferencesValid(long double theta) const;
    void LogDifferences(long double theta, int begin, int end);

    // The parameters of an SSE by their bits (the same bits, the same sum).
    struct TParams {
        TParams() = default;
        TParams(long double k, long double Beta, long double theta);
        bool operator==(const TParams& other) const {  // theta's significand first: it tells most apart
            return bits[0] == other.bits[0] && bits[1] == other.bits[1] && bits[2] == other.bits[2] &&
                   bits[3] == other.bits[3];
        }
        // theta's, k's and Beta's significands, their sign-and-exponent fields in the low 48 bits
        // of the last (all ones for no parameters: an empty entry matches none)
        std::array<std::uint64_t, 4> bits{0, 0, 0, ~std::uint64_t{0}};
    };
    struct TRecentSSE {
        TParams params;
        long double sse = 0.0L;
    };
    // The recent SSE of these parameters, or null.
    const long double* RecentSSE(const TParams& params) const;

    const long double* stimulus_;
    const long double* rating_;
    int n_;
    long double minStimulus_ = 0.0L;
    // The fast arithmetic: ln Rating, the stimulus range, and per point d = S − theta and ln d.
    const long double* logRating_ = nullptr;
    // The smallest and the largest stimulus, found by UseLogRatings for the fast arithmetic's
    // checks (DifferencesValid, SSESide); minStimulus_ is the bound the caller sets for the
    // change of variables.
    long double rangeLow_ = 0.0L, rangeHigh_ = 0.0L;
    std::vector<long double> d_, logD_;
    // The fast paths chosen (UseLogRatings) and the count of SumsComputed.
    bool sideJudgement_ = false, recentSums_ = false;
    long long sumsComputed_ = 0;
    // SSESide's data: S − smallest S and ln Rating as doubles, the largest of each (the first in
    // extended), a point of the smallest and one of the largest stimulus, room for d and k, and
    // the reference: d and k at the last theta and k whose logarithms it took, their logarithms
    // and reciprocals (these once the reference serves), the smallest d there and the largest
    // |ln d|.
    std::vector<double> offsetDouble_, logRatingDouble_, quickD_, quickLogD_, quickPerD_;
    bool quickReference_ = false, quickPerDReady_ = false;
    long double quickTheta_ = 0.0L, quickK_ = 0.0L, quickGap_ = 0.0L;
    double quickMaxLogD_ = 0.0;
    long double offsetMax_ = 0.0L;
    double logRatingMax_ = 0.0;
    int smallest_ = 0, largest_ = 0;
    // The last SSEs of the fast arithmetic: the minimiser's line searches come back to points they
    // have just evaluated (about one call in eight, mostly one or two calls later).
    std::array<TRecentSSE, 8> recent_{};
    std::size_t nextRecent_ = 0;
};

}  // namespace UAnalysis
