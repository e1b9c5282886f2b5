/*
 * Turns one analysis into named values and writes each value as comma-separated text or as a JSON
 * member. A caller walks one of the name lists, looks each name up with ResultField, calls the
 * field's Value on a TFieldSource and hands the result to FieldCsvText or AddJsonField. The table
 * holds name, meaning and getter together, while the lists hold just names, so a name in a list
 * must match the table letter for letter. The getters do not look at NeedsAnalysis; whoever walks
 * the list has to test it before calling Value. The tables are constants, and the getters are
 * lambdas without captures, so a value depends on nothing but its source.
 */
#include "results/ResultFields.h"

#include <array>
#include <stdexcept>

#include "results/OptionWords.h"
#include "study/StudyText.h"

namespace Results {

namespace {

using TSource = TFieldSource;

// A figure that is not optional converts to a filled optional here, so a NaN or an infinity still
// counts as a value at this point. Leaving such a number empty is up to the writing functions, or
// to a helper such as OfLikelihood1 that returns nullopt first.
TFieldValue Num(const std::optional<long double>& value) { return {.Kind = TFieldValue::Number, .Real = value}; }
// Whole numbers travel in their own long long member and not through Real, so a count is written
// as an integer without passing through the number formatting.
TFieldValue Int(const std::optional<long long>& value) { return {.Kind = TFieldValue::Integer, .Whole = value}; }
TFieldValue Yes(bool value) { return {.Kind = TFieldValue::Bool, .Yes = value}; }
// The text is copied into the value, so the value stays good after the source or a temporary
// string, such as the one made for ThresholdFit, is gone.
TFieldValue Words(const std::string& value) { return {.Kind = TFieldValue::Text, .Words = value}; }

// The study's observers carry their own interval of Beta and preferred model; an analysis
// alone has the statistics' interval and no preference.
const Study::TObserverResult& Observer(const TSource& s) {
    // A logic_error because this is a mistake in the choice of fields and not in the data:
    // Observer, Condition, Skipped, Status, Factor and Preferred all come through here, so a list
    // used for an analysis alone must leave them out.
    if (s.Observer == nullptr) throw std::logic_error("an observer's field without an observer");
    return *s.Observer;
}
// The two sources are not mixed: with an observer present, its end is returned even when it is
// empty, and the statistics' end is not tried in its place. Without an observer the field still
// works, unlike those that go through Observer().
std::optional<long double> BetaEnd(const TSource& s, bool high) {
    if (s.Observer != nullptr) return high ? s.Observer->BetaHigh95 : s.Observer->BetaLow95;
    return high ? s.Statistics.BetaHigh95 : s.Statistics.BetaLow95;
}

// A figure of model 2's likelihood, undefined where model 2 passes through every point.
std::optional<long double> OfLikelihood1(const TSource& s, long double value) {
    // Written as a negated comparison so that a NaN SSE1 is refused along with zero: NaN > 0 is
    // false, so the result is nullopt. With SSE1 = 0 the logarithm in the likelihood has no finite
    // value.
    if (!(s.Results.SSE1 > 0.0L)) return std::nullopt;
    return value;
}
// The report's comparison of the models, undefined where model 2's tests do not hold (the report
// itself prints it as it always has).
std::optional<long double> OfComparison(const TSource& s, long double value) {
    // Covers ChiSquare and PValue, which come from the results as plain figures. LRStatistic and
    // LRPValue are taken from the statistics directly and do not pass this test.
    if (!s.Statistics.Model2Tested) return std::nullopt;
    return value;
}

// A count of the minimiser's calls; the global fit runs no minimiser, so it has none.
std::optional<long long> OfMinimiser(const TSource& s, long long calls) {
    // Empty and not 0, so that "no minimiser ran" differs from a count: under the global fit
    // ObjectiveCalls becomes nullopt, then an empty cell in comma-separated text and null in JSON.
    // ObjectiveEvaluations skips this helper because the global fit does form sums.
    if (s.Results.ThresholdFit == UAnalysis::TThresholdFit::Global) return std::nullopt;
    return calls;
}

// clang-format off
const TResultField kFields[] = {
    {"Observer", "the observer", false, [](const TSource& s) { return Words(Observer(s).Observer); }},
    {"Condition", "the condition", false, [](const TSource& s) { return Words(Observer(s).Condition); }},
    {"NumData", "number of points N", false, [](const TSource& s) { return Int(s.Results.NumData); }},
    {"Skipped", "rows skipped for a missing or non-positive value", false,
     [](const TSource& s) { return Int(Observer(s).Skipped); }},
    {"Status", "ok, or why the analysis failed", false, [](const TSource& s) { return Words(Observer(s).Status()); }},
    {"Factor", "the factor the ratings were multiplied by (1 without normalisation)", true,
     [](const TSource& s) { return Num(Observer(s).Factor); }},
    {"EstK", "model 1, R = k * S^Beta: k", true, [](const TSource& s) { return Num(s.Results.EstK); }},
    {"EstBeta", "model 1: Beta", true, [](const TSource& s) { return Num(s.Results.EstBeta); }},
    {"Sigma0", "model 1: residual sigma", true, [](const TSource& s) { return Num(s.Results.Sigma0); }},
    {"LogLik0", "model 1: log-likelihood (without -N/2 ln 2pi)", true,
     [](const TSource& s) { return Num(s.Results.LogLik0); }},
    {"AIC0", "model 1: AIC", true, [](const TSource& s) { return Num(s.Results.AIC0); }},
    {"EstK1", "model 2, R = k1 * (S - theta1)^Beta1: k1", true, [](const TSource& s) { return Num(s.Results.EstK1); }},
    {"EstBeta1", "model 2: Beta1", true, [](const TSource& s) { return Num(s.Results.EstBeta1); }},
    {"EstTheta1", "model 2: theta1", true, [](const TSource& s) { return Num(s.Results.EstTheta1); }},
    {"Sigma1", "model 2: residual sigma", true, [](const TSource& s) { return Num(s.Results.Sigma1); }},
    {"LogLik1", "model 2: log-likelihood", true, [](const TSource& s) { return Num(OfLikelihood1(s, s.Results.LogLik1)); }},
    {"AIC1", "model 2: AIC", true, [](const TSource& s) { return Num(OfLikelihood1(s, s.Results.AIC1)); }},
    {"ChiSquare", "the report's comparison: LogLik1 - LogLik0", true,
     [](const TSource& s) { return Num(OfComparison(s, s.Results.ChiSquare)); }},
    {"PValue", "the report's p-value of ChiSquare", true, [](const TSource& s) { return Num(OfComparison(s, s.Results.PValue)); }},
    {"LRStatistic", "2 * (LogLik1 - LogLik0), the likelihood-ratio statistic", true,
     [](const TSource& s) { return Num(s.Statistics.LRStatistic); }},
    {"LRPValue", "its chi-square(1) upper tail", true, [](const TSource& s) { return Num(s.Statistics.LRPValue); }},
    {"AICc0", "model 1: -2 lnL + 2K + 2K(K+1)/(N-K-1), sigma counted, K = 3, lnL with -N/2 ln 2pi", true,
     [](const TSource& s) { return Num(s.Statistics.AICc0); }},
    {"AICc1", "model 2: the same, K = 4", true, [](const TSource& s) { return Num(s.Statistics.AICc1); }},
    {"RSquared0", "r^2 of the log-log fit", true, [](const TSource& s) { return Num(s.Statistics.RSquared0); }},
    {"StdErrK", "standard error of k", true, [](const TSource& s) { return Num(s.Statistics.StdErrK); }},
    {"StdErrBeta", "standard error of Beta", true, [](const TSource& s) { return Num(s.Statistics.StdErrBeta); }},
    {"StdErrK1", "standard error of k1", true, [](const TSource& s) { return Num(s.Statistics.StdErrK1); }},
    {"StdErrBeta1", "standard error of Beta1", true, [](const TSource& s) { return Num(s.Statistics.StdErrBeta1); }},
    {"StdErrTheta1", "standard error of theta1", true,
     [](const TSource& s) { return Num(s.Statistics.StdErrTheta1); }},
    {"KLow95", "model 1: lower end of k's exact 95% interval", true,
     [](const TSource& s) { return Num(s.Statistics.KLow95); }},
    {"KHigh95", "model 1: upper end of k's exact 95% interval", true,
     [](const TSource& s) { return Num(s.Statistics.KHigh95); }},
    {"BetaLow95", "model 1: EstBeta - t(0.975, N-2) StdErrBeta", true,
     [](const TSource& s) { return Num(BetaEnd(s, false)); }},
    {"BetaHigh95", "model 1: EstBeta + t(0.975, N-2) StdErrBeta", true,
     [](const TSource& s) { return Num(BetaEnd(s, true)); }},
    {"K1Low95", "model 2: lower end of k1's 95% profile-likelihood interval", true,
     [](const TSource& s) { return Num(s.Statistics.K1Low95); }},
    {"K1High95", "model 2: upper end of k1's interval", true, [](const TSource& s) { return Num(s.Statistics.K1High95); }},
    {"Beta1Low95", "model 2: lower end of Beta1's interval", true,
     [](const TSource& s) { return Num(s.Statistics.Beta1Low95); }},
    {"Beta1High95", "model 2: upper end of Beta1's interval", true,
     [](const TSource& s) { return Num(s.Statistics.Beta1High95); }},
    {"Theta1Low95", "model 2: lower end of theta1's interval", true,
     [](const TSource& s) { return Num(s.Statistics.Theta1Low95); }},
    {"Theta1High95", "model 2: upper end of theta1's interval", true,
     [](const TSource& s) { return Num(s.Statistics.Theta1High95); }},
    {"ProfileImprovedSSE1", "a profile found a smaller SSE than the minimiser", true,
     [](const TSource& s) { return Yes(s.Statistics.ProfileImprovedSSE1); }},
    {"ThresholdFit", "how model 2 was fitted: specified (the minimiser) or global (least squares over its domain)",
     true, [](const TSource& s) { return Words(std::string(ThresholdFitName(s.Results.ThresholdFit))); }},
    {"BoundsReached", "the bounds of model 2's domain its estimates lie on: k1, Beta1, theta1 joined by +", true,
     [](const TSource& s) { return Words(UAnalysis::BoundsReached(s.Results)); }},
    {"IntervalEndsAtBound", "the ends of model 2's intervals that lie on a bound of its domain, joined by +", true,
     [](const TSource& s) { return Words(s.Statistics.IntervalEndsAtBound); }},
    {"FStatistic", "the extra-sum-of-squares F test of the threshold, F(1, N-3)", true,
     [](const TSource& s) { return Num(s.Statistics.FStatistic); }},
    {"FPValue", "its p-value", true, [](const TSource& s) { return Num(s.Statistics.FPValue); }},
    {"AkaikeWeight0", "model 1's Akaike weight from AICc", true,
     [](const TSource& s) { return Num(s.Statistics.AkaikeWeight0); }},
    {"AkaikeWeight1", "model 2's Akaike weight from AICc", true,
     [](const TSource& s) { return Num(s.Statistics.AkaikeWeight1); }},
    {"Preferred", "1 or 2, the model with the smaller AICc", true,
     [](const TSource& s) {
         // Preferred is 0 when neither model is chosen, and that must not reach a table as if it
         // were a model's number: 2 is written as 2, 0 as an empty cell or null.
         const int preferred = Observer(s).Preferred;
         return Int(preferred == 0 ? std::nullopt : std::optional<long long>(preferred));
     }},
    {"Model2Identified", "model 2 has three distinct stimuli to be fitted to", true,
     [](const TSource& s) { return Yes(s.Statistics.Model2Identified); }},
    {"StatisticsNote", "why statistics are left empty (no residual degree of freedom, model 2 not identified)", true,
     [](const TSource& s) { return Words(s.Statistics.Note); }},
    {"ObjectiveCalls", "calls of the objective the specified minimiser makes for model 2 (none under the global fit)",
     true, [](const TSource& s) { return Int(OfMinimiser(s, s.Results.ObjectiveCalls)); }},
    {"GradientCalls", "calls of the gradient the minimiser makes for model 2 (none under the global fit)", true,
     [](const TSource& s) { return Int(OfMinimiser(s, s.Results.GradientCalls)); }},
    {"ObjectiveEvaluations", "sums of the objective really formed for model 2 (the global fit's profile evaluations)",
     true,
     [](const TSource& s) { return Int(s.Results.ObjectiveEvaluations); }},
};

// Holds none of the fields read through Observer(), since an analysis of a single file has no
// observer and those would throw. BetaLow95 and BetaHigh95 may stay, as BetaEnd falls back to the
// statistics.
constexpr std::string_view kBatchJson[] = {
    "NumData", "EstK", "EstBeta", "Sigma0", "LogLik0", "AIC0", "EstK1", "EstBeta1", "EstTheta1", "Sigma1",
    "LogLik1", "AIC1", "ChiSquare", "PValue", "LRStatistic", "LRPValue", "AICc0", "AICc1", "RSquared0", "StdErrK",
    "StdErrBeta", "StdErrK1", "StdErrBeta1", "StdErrTheta1", "KLow95", "KHigh95", "BetaLow95", "BetaHigh95",
    "K1Low95", "K1High95", "Beta1Low95", "Beta1High95", "Theta1Low95", "Theta1High95", "ProfileImprovedSSE1",
    "ThresholdFit", "BoundsReached", "IntervalEndsAtBound", "FStatistic", "FPValue", "AkaikeWeight0",
    "AkaikeWeight1", "Model2Identified", "StatisticsNote", "ObjectiveCalls", "GradientCalls", "ObjectiveEvaluations"};

// The order here is the order of the columns, so a name put in the middle moves the columns after
// it for anyone reading by position. Status stands after Preferred, and the three counts of work
// done for model 2 are left out.
constexpr std::string_view kObserverCsv[] = {
    "Observer", "Condition", "NumData", "Skipped", "Factor", "EstK", "EstBeta", "StdErrBeta", "BetaLow95",
    "BetaHigh95", "RSquared0", "EstK1", "EstBeta1", "EstTheta1", "StdErrBeta1", "LogLik0", "LogLik1", "AICc0", "AICc1",
    "LRStatistic", "LRPValue", "Preferred", "Status", "KLow95", "KHigh95", "K1Low95", "K1High95", "Beta1Low95",
    "Beta1High95", "Theta1Low95", "Theta1High95", "ProfileImprovedSSE1", "ThresholdFit", "BoundsReached",
    "IntervalEndsAtBound", "FStatistic", "FPValue", "AkaikeWeight0", "AkaikeWeight1", "Model2Identified",
    "StatisticsNote"};

// The same fields as the comma-separated list with two differences: Status comes right after
// Skipped, and ObjectiveCalls, GradientCalls and ObjectiveEvaluations are added at the end. A
// field added to one list does not appear in the other by itself.
constexpr std::string_view kObserverJson[] = {
    "Observer", "Condition", "NumData", "Skipped", "Status", "Factor", "EstK", "EstBeta", "StdErrBeta", "BetaLow95",
    "BetaHigh95", "RSquared0", "EstK1", "EstBeta1", "EstTheta1", "StdErrBeta1", "LogLik0", "LogLik1", "AICc0",
    "AICc1", "LRStatistic", "LRPValue", "Preferred", "KLow95", "KHigh95", "K1Low95", "K1High95", "Beta1Low95",
    "Beta1High95", "Theta1Low95", "Theta1High95", "ProfileImprovedSSE1", "ThresholdFit", "BoundsReached",
    "IntervalEndsAtBound", "FStatistic", "FPValue", "AkaikeWeight0", "AkaikeWeight1", "Model2Identified",
    "StatisticsNote", "ObjectiveCalls", "GradientCalls", "ObjectiveEvaluations"};

// A pooled fit belongs to no single observer, so nothing here is read through Observer(),
// Preferred included.
constexpr std::string_view kPooledFitJson[] = {
    "NumData", "EstK", "EstBeta", "StdErrBeta", "RSquared0", "EstK1", "EstBeta1", "EstTheta1", "LogLik0", "LogLik1",
    "AICc0", "AICc1", "LRStatistic", "LRPValue", "ThresholdFit", "Model2Identified", "StatisticsNote"};
// clang-format on

}  // namespace

// The span views a constant array that lives as long as the program, so it may be kept. Its order
// is the table's own, which differs from that of the lists below.
std::span<const TResultField> ResultFields() { return kFields; }

const TResultField& ResultField(std::string_view name) {
    // A plain search from the front, exact in case; the first match wins, which is why each name
    // must stand in the table once. The reference returned points into the table and stays valid.
    for (const TResultField& field : kFields)
        if (field.Name == name) return field;
    // Reached by a name misspelt in a list or left behind after a field was renamed. The compiler
    // does not compare the lists with the table, so such a mistake shows when the field is looked
    // up.
    throw std::logic_error("no result field " + std::string(name));
}

std::span<const std::string_view> BatchJsonFields() { return kBatchJson; }
std::span<const std::string_view> ObserverCsvFields() { return kObserverCsv; }
std::span<const std::string_view> ObserverJsonFields() { return kObserverJson; }
std::span<const std::string_view> PooledFitJsonFields() { return kPooledFitJson; }

// Text comes back as it stands, without quotes or escapes, so a comma or a quote in an observer's
// name is still bare in the result.
std::string FieldCsvText(const TFieldValue& v) {
    switch (v.Kind) {
        case TFieldValue::Number:
            return Study::NumberText(v.Real);
        case TFieldValue::Integer:
            // An undefined count gives an empty string while a count of zero gives "0", so the two
            // remain distinct in a table.
            return v.Whole ? JsonInteger(*v.Whole) : std::string();
        case TFieldValue::Bool:
            return v.Yes ? "1" : "0";
        case TFieldValue::Text:
            return v.Words;
    }
    // The cases cover every kind and each returns; this line serves a Kind outside the
    // enumeration. Having no default label lets a compiler warn when a new kind is added without a
    // case.
    return {};
}

// Adds one member per call for each of the four kinds, with an undefined value written as null and
// not skipped. Leaving a field out altogether has to be decided before the call.
void AddJsonField(TJsonObject& json, std::string_view name, const TFieldValue& v) {
    switch (v.Kind) {
        case TFieldValue::Number:
            json.AddNumber(name, v.Real);
            return;
        case TFieldValue::Integer:
            // JsonInteger already yields the digits as text, so the member goes in raw: AddString
            // would make 12 the string "12", and null the string "null".
            json.AddRaw(name, v.Whole ? JsonInteger(*v.Whole) : "null");
            return;
        case TFieldValue::Bool:
            json.AddBool(name, v.Yes);
            return;
        case TFieldValue::Text:
            json.AddString(name, v.Words);
            return;
    }
}

}  // namespace Results
