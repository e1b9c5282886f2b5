/*
 * Turns a study's rating tables into fitted exponents. AnalyseStudy groups the observers by
 * condition, marks the unusable ones and, if asked, rescales ratings to a common modulus; it then
 * fits the observers in parallel, pools and summarises each condition, compares the conditions and
 * fits the mixed model. Normalisation must be complete before the parallel stage, since the
 * workers read its arrays without locks. A failure within one fit becomes a reason or status in
 * that result, so the other fits go on, while cancellation leaves AnalyseStudy as ECancelled.
 * Results may refer to the study's own points, so the study must outlive them.
 */
#include "study/StudyAnalysis.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "analysis/StudentT.h"
#include "analysis/UReport.h"
#include "platform/CheckedMath.h"
#include "platform/Errors.h"
#include "platform/OrderedWork.h"
#include "tables/DataFile.h"

namespace Study {

namespace {

using Platform::Div;
using Platform::Exp;
using Platform::Ln;
using Platform::Sqrt;

// The two-sided 95 % interval takes the t quantile at this probability.
constexpr long double kUpper95 = 0.975L;

// Mean and sample standard deviation (n − 1) of values, by two passes.
void MeanAndSD(const std::vector<long double>& v, long double& mean, TOptional& sd) {
    // For {2, 4, 6} the mean is 4, the squares sum to 8 and the deviation is √(8 / 2) = 2. An
    // empty list would ask Div for 0 / 0, so callers must pass at least one value.
    long double sum = 0.0L;
    for (long double x : v) sum += x;
    const long double n = static_cast<long double>(v.size());
    mean = Div(sum, n);
    // One value has no n − 1 to divide by; the reset also clears whatever the caller's variable
    // held before.
    if (v.size() < 2) {
        sd.reset();
        return;
    }
    long double squares = 0.0L;
    for (long double x : v) squares += (x - mean) * (x - mean);
    // s = √(Σ (x − mean)² / (n − 1)).
    sd = Sqrt(Div(squares, n - 1.0L));
}

std::vector<long double> Logs(const std::vector<long double>& values) {
    std::vector<long double> logs;
    logs.reserve(values.size());
    for (long double x : values) logs.push_back(Ln(x));
    return logs;
}

// The pooled points of the pairs that `forEachPoint(take)` hands to `take(stimulus, rating)`,
// twice: once to count each stimulus's ratings, once to keep them in lists of the exact size.
template <class ForEachPoint>
std::vector<TPooledPoint> PoolPoints(const ForEachPoint& forEachPoint) {
    // The map sorts by stimulus, so the pooled points come out in ascending order. Stimuli are
    // grouped by exact equality of the long double: two values that differ in the last digit make
    // two points.
    std::map<long double, std::size_t> counts;
    forEachPoint([&](long double s, long double) { ++counts[s]; });
    std::map<long double, std::vector<long double>> byStimulus;
    for (const auto& [s, n] : counts) byStimulus[s].reserve(n);
    // This pass must visit the same points as the counting pass, so forEachPoint has to be
    // repeatable and free of side effects.
    forEachPoint([&](long double s, long double r) { byStimulus[s].push_back(r); });
    std::vector<TPooledPoint> pooled;
    for (const auto& [s, ratings] : byStimulus) {
        TPooledPoint p;
        p.Stimulus = s;
        p.N = static_cast<int>(ratings.size());
        long double meanLog = 0.0L;
        TOptional sdLog;
        // Mean and deviation are taken on the logarithms and raised back, so GeoSD is a factor and
        // not a distance. Ratings 2 and 8 give GeoMean 4 and GeoSD exp(0.980), about 2.67; a
        // single rating leaves GeoSD empty.
        MeanAndSD(Logs(ratings), meanLog, sdLog);
        p.GeoMean = Exp(meanLog);
        if (sdLog) p.GeoSD = Exp(*sdLog);
        pooled.push_back(p);
    }
    return pooled;
}

// The observers' indices per condition.
std::vector<std::vector<std::size_t>> ObserversByCondition(const TStudyData& study) {
    std::map<std::string, std::size_t> index;
    for (std::size_t c = 0; c < study.Conditions.size(); ++c) index[study.Conditions[c]] = c;
    // A condition without observers keeps an empty group, so an index into the groups is also an
    // index into study.Conditions. Within a group the observers stay in study order.
    std::vector<std::vector<std::size_t>> groups(study.Conditions.size());
    for (std::size_t o = 0; o < study.Observers.size(); ++o) groups[index[study.Observers[o].Condition]].push_back(o);
    return groups;
}

// Why an observer's data cannot be analysed at all (empty when they can).
std::string Unusable(const TObserverData& o) {
    // A reason already recorded with the data takes precedence over the counts. Refusing observers
    // without points also keeps empty rating lists away from ModulusFactors.
    if (!o.Excluded.empty()) return o.Excluded;
    const int n = static_cast<int>(o.Data.Stimulus.size());
    if (n == 0) return "no points";
    if (n > UAnalysis::MaxData) return Tables::ConversionMessage(Tables::TooManyRows, n, UAnalysis::MaxData);
    return {};
}

// A report that could not be written is removed (a result file is complete or absent); one
// ended by a fault of the analysis keeps the lines written before it, as the window's does.
void RemoveUnwrittenReport(const std::string& reportPath) {
    if (!reportPath.empty()) std::remove(reportPath.c_str());
}

// The analysis of `data` with its report written to `reportPath` (none when empty); a failure
// the data explain names its cause first (UStatistics::ExplainingFailures).
void AnalyseWithReportFile(const UAnalysis::TDataSet& data, UAnalysis::TResults& results, const std::string& reportPath,
                           const UAnalysis::TOptions& options) {
    UStatistics::ExplainingFailures(data, [&] {
        if (reportPath.empty()) {
            UReport::AnalyseWithReport(data, results, nullptr, options);
            return;
        }
        // The sink lives inside the lambda, so it is destroyed before a caller's handler removes
        // the file. Close is called here, not left to the destructor, so that an error it raises
        // reaches the caller as a failure.
        UReport::TFileReportSink report(reportPath);
        UReport::AnalyseWithReport(data, results, &report, options);
        report.Close();
    });
}

// The pooled analysis of a condition: both models on the geometric means, with the window's
// report.
void AnalysePooled(TConditionResult& c, const std::string& reportPath, const UAnalysis::TOptions& options) {
    UAnalysis::TDataSet data;
    for (const TPooledPoint& p : c.Pooled) {
        data.Stimulus.push_back(p.Stimulus);
        data.Rating.push_back(p.GeoMean);
    }
    try {
        // Thrown inside the try so that a condition with no usable observer ends with an ordinary
        // status, before a report is opened.
        if (data.Stimulus.empty()) throw Platform::Exception("no points");
        AnalyseWithReportFile(data, c.PooledResults, reportPath, options);
        c.PooledStatistics = UStatistics::CalcStatistics(data, c.PooledResults, options);
        // Set only after both the fit and its statistics have succeeded; PooledResults may be
        // partly filled when this is still unset.
        c.PooledAnalysed = true;
        c.PooledStatus = StatusOk;
    } catch (const Platform::EInOutError& e) {
        RemoveUnwrittenReport(reportPath);
        c.PooledStatus = e.what();
    } catch (const std::exception& e) {
        c.PooledStatus = e.what();
    }
}

// The summary of the observers of a condition.
void Summarise(TConditionResult& c, const std::vector<TObserverResult>& observers,
               const std::vector<std::size_t>& members) {
    std::vector<long double> betas, betas1, lnK;
    for (std::size_t o : members) {
        const TObserverResult& r = observers[o];
        // Counted before the check below, so the skipped rows of observers who failed are in the
        // total as well.
        c.SkippedRows += r.Skipped;
        if (!r.Analysed()) {
            ++c.Failed;
            continue;
        }
        ++c.Analysed;
        betas.push_back(r.Results.EstBeta);
        // Model 2's figures only where it is identified with a residual degree of freedom.
        if (r.Statistics.Model2Tested) betas1.push_back(r.Results.EstBeta1);
        lnK.push_back(Ln(r.Results.EstK));
        // This leaves the loop body early for an observer lacking either AICc, so anything to be
        // counted for all analysed observers must stand above it. Equal AICc values count as
        // compared but not as better with a threshold, which agrees with Preferred in
        // AnalyseObserver.
        if (!r.Statistics.AICc0 || !r.Statistics.AICc1) continue;
        ++c.Compared;
        if (*r.Statistics.AICc1 < *r.Statistics.AICc0) ++c.ThresholdBetter;
    }
    c.Beta = SpreadOf(betas);
    c.Beta1 = SpreadOf(betas1);
    // With no analysed observer there is nothing to average, and GeoMeanK is left as it was
    // constructed.
    if (!lnK.empty()) {
        long double mean = 0.0L;
        TOptional sd;
        MeanAndSD(lnK, mean, sd);
        c.GeoMeanK = Exp(mean);
    }
}

}  // namespace

// Counts whatever is not analysed, so observers refused before fitting are included with those
// whose fit failed.
int TStudyResults::Failed() const {
    int failed = 0;
    for (const TObserverResult& o : Observers) failed += o.Analysed() ? 0 : 1;
    return failed;
}

// Averaging logarithms avoids forming the product of the ratings, which could overflow in a long
// list. The list must be non-empty and its values positive.
long double GeometricMean(const std::vector<long double>& values) {
    long double mean = 0.0L;
    TOptional sd;
    MeanAndSD(Logs(values), mean, sd);
    return Exp(mean);
}

std::vector<TPooledPoint> PoolByStimulus(const std::vector<long double>& stimulus,
                                         const std::vector<long double>& rating) {
    return PoolPoints([&](const auto& take) {
        for (std::size_t i = 0; i < stimulus.size(); ++i) take(stimulus[i], rating[i]);
    });
}

// Each rating weighs the same, whichever set it came from, so an observer with more ratings at a
// stimulus pulls its mean further.
std::vector<TPooledPoint> PoolByStimulus(const std::vector<const UAnalysis::TDataSet*>& sets) {
    return PoolPoints([&](const auto& take) {
        for (const UAnalysis::TDataSet* set : sets)
            for (std::size_t i = 0; i < set->Stimulus.size(); ++i) take(set->Stimulus[i], set->Rating[i]);
    });
}

// Repeated ratings collapse into one point per stimulus: (10, 2), (10, 8), (20, 5) become (10, 4),
// (20, 5). The result is in ascending order of stimulus, whatever the order of the input.
UAnalysis::TDataSet MeansByStimulus(const UAnalysis::TDataSet& data) {
    UAnalysis::TDataSet means;
    for (const TPooledPoint& p : PoolByStimulus(data.Stimulus, data.Rating)) {
        means.Stimulus.push_back(p.Stimulus);
        means.Rating.push_back(p.GeoMean);
    }
    return means;
}

// Each factor is G / g, the geometric mean of all ratings over the observer's own. Ratings {1, 4}
// and {8, 8} have g = 2 and 8 and G = 4, so the factors are 2 and 0.5 and both observers end with
// geometric mean 4. The factors keep the order of the lists, none of which may be empty.
std::vector<long double> ModulusFactors(const std::vector<const std::vector<long double>*>& ratings) {
    std::vector<long double> all;
    std::vector<long double> own;  // g_o of each observer
    for (const auto* r : ratings) {
        all.insert(all.end(), r->begin(), r->end());
        own.push_back(GeometricMean(*r));
    }
    const long double G = GeometricMean(all);
    std::vector<long double> factors;
    for (long double g : own) factors.push_back(Div(G, g));
    return factors;
}

// Takes its list by value because the median needs it sorted, and the caller's order must not
// change.
TSpread SpreadOf(std::vector<long double> values) {
    TSpread s;
    s.N = static_cast<int>(values.size());
    if (values.empty()) return s;
    long double mean = 0.0L;
    MeanAndSD(values, mean, s.SD);
    s.Mean = mean;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // With an even count the two middle values are averaged: {1, 2, 4, 8} gives (2 + 4) / 2 = 3.
    s.Median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0L;
    s.Min = values.front();
    s.Max = values.back();
    // SD is present only from two values on, which also keeps the degrees of freedom at 1 or more.
    // For {0.4, 0.6}, s / √n is 0.1 and t with 1 degree of freedom is about 12.71, so the interval
    // is roughly −0.77 to 1.77.
    if (s.SD) {
        // mean ∓ t(0.975, n − 1) · s / √n.
        const long double half = StudentT::Quantile(static_cast<long double>(n - 1), kUpper95) *
                                 Div(*s.SD, Sqrt(static_cast<long double>(n)));
        s.Low95 = mean - half;
        s.High95 = mean + half;
    }
    return s;
}

TObserverResult AnalyseObserver(const UAnalysis::TDataSet& fitted, const std::string& reportPath,
                                const UAnalysis::TOptions& options) {
    TObserverResult r;
    // The result only refers to `fitted` here. A caller whose points will not live as long as the
    // result must replace Fitted, as AnalyseStudy does for means and scaled points.
    r.Fitted = TFittedPoints::Referring(fitted);
    try {
        AnalyseWithReportFile(fitted, r.Results, reportPath, options);
        r.Statistics = UStatistics::CalcStatistics(fitted, r.Results, options);
        const int n = r.Results.NumData;
        // The line takes two parameters, so three points are the fewest that leave a degree of
        // freedom for t.
        if (r.Statistics.StdErrBeta && n > 2) {
            // EstBeta ∓ t(0.975, N − 2) · SE(Beta).
            const long double half =
                StudentT::Quantile(static_cast<long double>(n - 2), kUpper95) * *r.Statistics.StdErrBeta;
            r.BetaLow95 = r.Results.EstBeta - half;
            r.BetaHigh95 = r.Results.EstBeta + half;
        }
        // A tie goes to model 1, the one without the threshold.
        if (r.Statistics.AICc0 && r.Statistics.AICc1) r.Preferred = *r.Statistics.AICc1 < *r.Statistics.AICc0 ? 2 : 1;
        r.Outcome = TOutcome::Analysed;
    } catch (const Platform::EInOutError& e) {
        RemoveUnwrittenReport(reportPath);
        r.Outcome = TOutcome::Failed;
        r.Reason = e.what();
    } catch (const std::exception& e) {
        r.Outcome = TOutcome::Failed;
        r.Reason = e.what();
    } catch (...) {
        // Nothing thrown by a fit leaves this function, so one observer's failure cannot end the
        // whole study.
        r.Outcome = TOutcome::Failed;
        r.Reason = "Unknown error";
    }
    return r;
}

void WritePooledReport(const TConditionResult& condition, const std::string& reportPath,
                       const UAnalysis::TOptions& options) {
    // Works on a fresh result that holds just the pooled points, so the caller's condition is not
    // altered by the repeated analysis.
    TConditionResult again;
    again.Pooled = condition.Pooled;
    AnalysePooled(again, reportPath, options);
}

TStudyResults AnalyseStudy(const TStudyData& study, const TAnalysisOptions& options) {
    const std::size_t count = study.Observers.size();
    TStudyResults results;
    results.HasCondition = study.HasCondition;
    results.Fit = options.Fit;
    results.Normalize = options.Normalize;
    results.ThresholdFit = options.ThresholdFit;
    results.SkippedUnassigned = study.SkippedUnassigned;
    results.Observers.resize(count);

    // The points of each usable observer, normalised within its condition.
    const auto groups = ObserversByCondition(study);
    std::vector<std::string> unusable(count);
    // The points scaled by modulus normalisation (only then: the others are fitted as read).
    std::vector<UAnalysis::TDataSet> scaled(count);
    const auto normalised = [&](std::size_t o) -> const UAnalysis::TDataSet& {
        return options.Normalize == TNormalize::Modulus ? scaled[o] : study.Observers[o].Data;
    };
    // A factor of 1 stays for unusable observers and wherever modulus normalisation is not asked.
    std::vector<long double> factors(count, 1.0L);
    for (const auto& members : groups) {
        std::vector<std::size_t> usable;
        std::vector<const std::vector<long double>*> ratings;
        for (std::size_t o : members) {
            unusable[o] = Unusable(study.Observers[o]);
            if (!unusable[o].empty()) continue;
            usable.push_back(o);
            ratings.push_back(&study.Observers[o].Data.Rating);
        }
        if (options.Normalize == TNormalize::Modulus && !usable.empty()) {
            const std::vector<long double> f = ModulusFactors(ratings);
            for (std::size_t i = 0; i < usable.size(); ++i) factors[usable[i]] = f[i];
        }
        if (options.Normalize != TNormalize::Modulus) continue;
        for (std::size_t o : usable) {
            scaled[o] = study.Observers[o].Data;
            try {
                // If one rating fails, scaled[o] is left half scaled; marking the observer
                // unusable below keeps those points out of both the fit and the pool.
                for (long double& r : scaled[o].Rating) r = Platform::Finite(r * factors[o]);
            } catch (const std::exception& e) {  // a rating beyond the range once scaled
                unusable[o] = std::string("normalisation: ") + e.what();
            }
        }
    }

    // Each observer's analysis, in parallel, taken in order; none started once cancelled.
    UAnalysis::TOptions fitOptions;
    fitOptions.ThresholdFit = options.ThresholdFit;
    const auto cancelled = [&] { return options.Cancel != nullptr && options.Cancel->load(); };
    // Runs on the pool's threads, and so only reads what the enclosing function prepared and
    // returns everything in its own result. ObserverReports must be empty or hold one path per
    // observer.
    const auto analyse = [&](std::size_t o) {
        const TObserverData& data = study.Observers[o];
        TObserverResult r;
        if (cancelled()) return r;
        if (unusable[o].empty()) {
            const std::string report = options.ObserverReports.empty() ? std::string() : options.ObserverReports[o];
            try {
                // Only the study's own points are referred to; the others go with the result.
                if (options.Fit == TFit::Means) {
                    UAnalysis::TDataSet means = MeansByStimulus(normalised(o));
                    r = AnalyseObserver(means, report, fitOptions);
                    // `means` is a local of this block, so it is moved into the result in place of
                    // the reference AnalyseObserver made. The scaled points below are not moved,
                    // because pooling reads them again.
                    r.Fitted = TFittedPoints(std::move(means));
                } else {
                    r = AnalyseObserver(normalised(o), report, fitOptions);
                    if (options.Normalize == TNormalize::Modulus) r.Fitted = TFittedPoints(scaled[o]);
                }
            } catch (const std::exception& e) {  // the means themselves failed
                r.Reason = e.what();
            }
        } else {
            r.Reason = unusable[o];
            // No fit has run to fill this in, so the number of points read is recorded by hand.
            r.Results.NumData = static_cast<int>(data.Data.Stimulus.size());
        }
        // Set after the branches because the assignment from AnalyseObserver replaces the whole of
        // r.
        r.Observer = data.Observer;
        r.Condition = data.Condition;
        r.Skipped = data.Skipped();
        r.Factor = factors[o];
        return r;
    };
    // Declared after the arrays the workers read, so it is destroyed before them, also when
    // ECancelled is thrown below.
    Platform::TOrderedWork<TObserverResult> work(count, options.Jobs, analyse);
    for (std::size_t o = 0; o < count; ++o) {
        results.Observers[o] = work.Take(o);
        // A worker that sees the flag returns a blank result; checking after Take ends the study
        // before such a result is reported as progress or summarised.
        if (cancelled()) throw ECancelled();  // the pool's destructor waits for the observers in hand
        if (options.Progress) options.Progress(o + 1, count);
    }

    // Pooling and the summary, per condition.
    for (std::size_t c = 0; c < groups.size(); ++c) {
        TConditionResult cr;
        cr.Condition = study.Conditions[c];
        std::vector<const UAnalysis::TDataSet*> sets;
        // An observer whose own fit failed is still pooled as long as the points are usable. The
        // pool takes the single ratings even when observers are fitted to their means.
        for (std::size_t o : groups[c])
            if (unusable[o].empty()) sets.push_back(&normalised(o));
        cr.Pooled = PoolByStimulus(sets);
        AnalysePooled(cr, options.PooledReports.empty() ? std::string() : options.PooledReports[c], fitOptions);
        Summarise(cr, results.Observers, groups[c]);
        results.Conditions.push_back(std::move(cr));
    }

    // The experiment's question: the conditions compared by observer, and the mixed model.
    std::vector<std::size_t> conditionOf(count);
    // Inverts the groups; each observer is in exactly one, so every entry is filled.
    for (std::size_t c = 0; c < groups.size(); ++c)
        for (std::size_t o : groups[c]) conditionOf[o] = c;
    std::vector<TObserverExponents> exponents;
    std::vector<TMixedPoints> points;
    for (std::size_t o = 0; o < count; ++o) {
        const TObserverResult& r = results.Observers[o];
        if (!r.Analysed()) continue;
        const std::size_t condition = conditionOf[o];
        TOptional beta1;
        if (r.Statistics.Model2Tested) beta1 = r.Results.EstBeta1;
        exponents.push_back({r.Observer, condition, r.Results.EstBeta, beta1});
        // The pointer leads into results.Observers, which was given its full size at the start and
        // must not be resized while the mixed model reads the points.
        points.push_back({r.Observer, condition, &*r.Fitted});
    }
    results.Comparisons = CompareConditions(study.Conditions, exponents);
    results.MixedAsked = options.Mixed.Fit;
    if (options.Mixed.Fit)
        results.Mixed = FitMixedModel(study.Conditions, study.HasCondition, points, options.Mixed, options.Cancel);
    return results;
}

}  // namespace Study
