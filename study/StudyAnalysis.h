// The analysis of a whole study: each observer (in each condition) fitted by UAnalysis::Analyse
// in parallel, optionally after equalising the observers' moduli; the ratings pooled across
// observers per condition and stimulus (geometric mean and geometric standard deviation) and
// both models fitted to the pooled geometric means; and the group summary of the exponents.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/UAnalysis.h"
#include "analysis/UStatistics.h"
#include "study/Cancelled.h"
#include "study/Comparisons.h"
#include "study/MixedModel.h"
#include "study/StudyData.h"
#include "study/StudyOptional.h"

namespace Study {

// What each observer's model is fitted to.
enum class TFit {
    Points,  // every judgement, in row order
    Means,   // the geometric mean rating at each distinct stimulus, stimuli ascending
};

enum class TNormalize {
    None,
    Modulus,  // each observer's ratings × G / g_o (geometric means of the condition and the observer)
};

struct TAnalysisOptions {
    TFit Fit = TFit::Points;
    TNormalize Normalize = TNormalize::None;
    // How model 2 is fitted, for the observers and the pooled fits.
    UAnalysis::TThresholdFit ThresholdFit = UAnalysis::TThresholdFit::Specified;
    // The mixed model of all the observers' points (FitMixedModel).
    TMixedOptions Mixed;
    // Observers analysed at once (at least 1).
    int Jobs = 1;
    // When set: once it holds true, no further observer is started and AnalyseStudy raises
    // ECancelled after those in hand.
    const std::atomic<bool>* Cancel = nullptr;
    // When not empty: the report file of each observer (empty for none), in TStudyData order.
    std::vector<std::string> ObserverReports;
    // When not empty: the report file of each condition's pooled analysis, in condition order.
    std::vector<std::string> PooledReports;
    // Called after each observer's analysis with the number done and the number in all, on the
    // calling thread, the observers taken in order.
    std::function<void(std::size_t, std::size_t)> Progress;
};

// The status of an observer or a pooled fit that was analysed.
inline constexpr const char* StatusOk = "ok";

// How an observer's analysis ended.
enum class TOutcome {
    NotFitted,  // refused before any fit (excluded, its means or normalisation failed, cancelled)
    Failed,     // its points were fitted and the analysis raised (its report shows where)
    Analysed,   // ended normally
};

// The points an observer's model was fitted to: a copy of its own (normalised points, the
// geometric means), or a reference to points kept elsewhere (the study's points fitted as read,
// which must then outlive it), so that a large study is not held twice.
class TFittedPoints {
public:
    TFittedPoints() = default;
    explicit TFittedPoints(UAnalysis::TDataSet own) : own_(std::move(own)) {}
    static TFittedPoints Referring(const UAnalysis::TDataSet& points) {
        TFittedPoints fitted;
        fitted.referred_ = &points;
        return fitted;
    }
    const UAnalysis::TDataSet& operator*() const { return referred_ != nullptr ? *referred_ : own_; }
    const UAnalysis::TDataSet* operator->() const { return &**this; }

private:
    UAnalysis::TDataSet own_;
    const UAnalysis::TDataSet* referred_ = nullptr;
};

// One observer in one condition.
struct TObserverResult {
    std::string Observer, Condition;
    int Skipped = 0;
    TOutcome Outcome = TOutcome::NotFitted;
    std::string Reason;  // why it was not analysed; empty when it was
    bool Analysed() const { return Outcome == TOutcome::Analysed; }
    // Whether its points went to the analysis (and so it has a report).
    bool PointsFitted() const { return Outcome != TOutcome::NotFitted; }
    // StatusOk or why the observer failed.
    std::string Status() const { return Analysed() ? StatusOk : Reason; }
    // The factor its ratings were multiplied by (1 without normalisation).
    long double Factor = 1.0L;
    // The points fitted: normalised, and the geometric means with TFit::Means; without either,
    // the study's own points (AnalyseStudy's results refer to its TStudyData).
    TFittedPoints Fitted;
    UAnalysis::TResults Results;
    UStatistics::TStatistics Statistics;
    // EstBeta ∓ t(0.975, N − 2) · StdErrBeta.
    TOptional BetaLow95, BetaHigh95;
    // 1 or 2, the model with the smaller AICc; 0 when either is undefined.
    int Preferred = 0;
};

// The ratings of one stimulus pooled across the observers of a condition.
struct TPooledPoint {
    long double Stimulus = 0;
    int N = 0;
    long double GeoMean = 0;
    TOptional GeoSD;  // exp of the sample standard deviation (n − 1) of the logs; none for n = 1
};

// Statistics of a sample of exponents.
struct TSpread {
    int N = 0;
    TOptional Mean, SD, Median, Min, Max;
    // Mean ∓ t(0.975, N − 1) · SD / √N.
    TOptional Low95, High95;
};

struct TConditionResult {
    std::string Condition;
    int Analysed = 0, Failed = 0;
    int SkippedRows = 0;  // the skipped rows of the condition's observers
    // EstBeta over the observers analysed; EstBeta1 over those whose model 2 is identified with a
    // residual degree of freedom (TStatistics::Model2Tested; Beta1.N says how many).
    TSpread Beta, Beta1;
    TOptional GeoMeanK;                // the geometric mean of their EstK
    int Compared = 0;                  // how many have both AICc values
    int ThresholdBetter = 0;           // how many of those have AICc1 < AICc0
    std::vector<TPooledPoint> Pooled;  // stimuli ascending
    // The fit to the pooled geometric means.
    bool PooledAnalysed = false;
    std::string PooledStatus;
    UAnalysis::TResults PooledResults;
    UStatistics::TStatistics PooledStatistics;
};

struct TStudyResults {
    bool HasCondition = false;
    TFit Fit = TFit::Points;  // as the analysis was asked
    TNormalize Normalize = TNormalize::None;
    UAnalysis::TThresholdFit ThresholdFit = UAnalysis::TThresholdFit::Specified;
    std::vector<TObserverResult> Observers;    // in TStudyData order
    std::vector<TConditionResult> Conditions;  // in condition order
    int SkippedUnassigned = 0;
    // The conditions compared by observer, and the mixed model (not fitted when not asked).
    std::vector<TComparison> Comparisons;
    TMixedModel Mixed;
    bool MixedAsked = false;  // whether the analysis asked for the mixed model (TMixedOptions::Fit)
    int Failed() const;
};

// ---- The pieces, each a function of values --------------------------------------------------

// exp(mean ln x) of positive values.
long double GeometricMean(const std::vector<long double>& values);

// The pooled points of a set of (stimulus, rating) pairs: per distinct stimulus, ascending.
std::vector<TPooledPoint> PoolByStimulus(const std::vector<long double>& stimulus,
                                         const std::vector<long double>& rating);
// The same for the points of several data sets taken one after the other, without joining them.
std::vector<TPooledPoint> PoolByStimulus(const std::vector<const UAnalysis::TDataSet*>& sets);

// The data set of the geometric mean rating at each distinct stimulus, stimuli ascending.
UAnalysis::TDataSet MeansByStimulus(const UAnalysis::TDataSet& data);

// The modulus factors G / g_o of a condition's observers' ratings: g_o the geometric mean of
// observer o's ratings, G that of all ratings together.
std::vector<long double> ModulusFactors(const std::vector<const std::vector<long double>*>& ratings);

// Statistics of a sample (in any order).
TSpread SpreadOf(std::vector<long double> values);

// The analysis of one observer's points (already normalised): Analyse with its report to
// `reportPath` (none when empty), the statistics, the interval of the exponent and the model
// preferred, model 2 fitted as `options` asks. A failure of the analysis or of the report
// becomes the status. The result's Fitted refers to `fitted`.
TObserverResult AnalyseObserver(const UAnalysis::TDataSet& fitted, const std::string& reportPath,
                                const UAnalysis::TOptions& options = {});

// Writes the report of a condition's pooled fit to `reportPath` as AnalyseStudy writes it, from
// the pooled points already found (only that fit is run again, to format its report).
void WritePooledReport(const TConditionResult& condition, const std::string& reportPath,
                       const UAnalysis::TOptions& options);

// The whole study; the results refer to the study's points, which must outlive them. An observer's failure becomes its
// status; raises Platform::EMathError only when the study-wide arithmetic (the modulus factors, the pooled means)
// leaves the range.
TStudyResults AnalyseStudy(const TStudyData& study, const TAnalysisOptions& options);
// A study about to go would leave the results referring to nothing.
TStudyResults AnalyseStudy(TStudyData&& study, const TAnalysisOptions& options) = delete;

}  // namespace Study
