// The mixed model of every judgement: the design chosen and checked, θ found by NLopt's BOBYQA
// on the REML criterion of the per-observer sums, then the fixed effects with Satterthwaite's
// degrees of freedom, the random effects' SDs and correlations, each condition's exponent and
// the tests of whether the exponent differs between conditions.
#include "study/MixedModel.h"

#include <nlopt.h>

#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "analysis/StudentT.h"
#include "platform/CheckedMath.h"
#include "platform/Errors.h"
#include "platform/Quote.h"
#include "study/Cancelled.h"
#include "study/MixedCriterion.h"
#include "study/MixedSatterthwaite.h"

namespace Study {

namespace {

using namespace Mixed;

// Conditions beyond which no mixed model is fitted: its 2C fixed effects make every evaluation
// of the criterion grow as C² per observer and the Satterthwaite derivatives as C⁴.
constexpr std::size_t kMaxConditions = 50;
// Maximal random effects have (2C)(2C + 1)/2 covariance parameters: chosen by default up to 4
// conditions (36 parameters), refused beyond 8 (136).
constexpr std::size_t kDefaultMaximalConditions = 4;
constexpr std::size_t kMaxMaximalConditions = 8;
// lme4's isSingular: a θ with lower bound 0 below this is on the boundary.
constexpr long double kSingularTolerance = 1e-4L;
// BOBYQA's evaluation limit.
constexpr int kMaxEvaluations = 100000;
// The two-sided 95 % interval.
constexpr long double kUpperQuantile = 0.975L;

std::string ConditionTerm(const std::string& condition) { return "Condition" + condition; }

std::vector<std::string> FixedTerms(const std::vector<std::string>& conditions) {
    std::vector<std::string> terms{"(Intercept)", "log(Stimulus)"};
    for (std::size_t c = 1; c < conditions.size(); ++c) terms.push_back(ConditionTerm(conditions[c]));
    for (std::size_t c = 1; c < conditions.size(); ++c)
        terms.push_back("log(Stimulus):" + ConditionTerm(conditions[c]));
    return terms;
}

std::string Formula(bool compared, TRandomEffects effects) {
    if (!compared) return "log(Rating) ~ log(Stimulus) + (log(Stimulus) | Observer)";
    return std::string("log(Rating) ~ log(Stimulus) * Condition + ") + (effects == TRandomEffects::Maximal
                                                                            ? "(log(Stimulus) * Condition | Observer)"
                                                                            : "(log(Stimulus) | Observer)");
}

// The observers by name, in order of first appearance, and each point set's observer.
struct TObservers {
    std::vector<std::string> Names;
    std::vector<std::size_t> Of;
    bool SeenTwice = false;  // some observer is seen in two conditions
};

TObservers IndexObservers(const std::vector<TMixedPoints>& points) {
    TObservers o;
    std::map<std::string, std::size_t> index;
    for (const TMixedPoints& p : points) {
        const auto [it, added] = index.emplace(p.Observer, o.Names.size());
        if (added)
            o.Names.push_back(p.Observer);
        else
            o.SeenTwice = true;
        o.Of.push_back(it->second);
    }
    return o;
}

// The six sums of each point set, x = ln S and y = ln R through the checked logarithm.
std::vector<TCellSums> CellSums(const std::vector<TMixedPoints>& points, const TObservers& observers) {
    std::vector<TCellSums> cells;
    std::vector<long double> x, y;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const UAnalysis::TDataSet& data = *points[i].Points;
        const std::size_t n = data.Stimulus.size();
        x.resize(n);
        y.resize(n);
        Platform::LnArray(data.Stimulus.data(), x.data(), n);
        Platform::LnArray(data.Rating.data(), y.data(), n);
        TCellSums s{observers.Of[i], points[i].Condition};
        for (std::size_t j = 0; j < n; ++j) {
            s.N += 1.0L;
            s.X += x[j];
            s.XX += x[j] * x[j];
            s.Y += y[j];
            s.XY += x[j] * y[j];
            s.YY += y[j] * y[j];
        }
        cells.push_back(s);
    }
    return cells;
}

// lme4's start: Λ = I.
std::vector<long double> StartTheta(std::size_t k) {
    std::vector<long double> theta;
    for (std::size_t j = 0; j < k; ++j)
        for (std::size_t i = j; i < k; ++i) theta.push_back(i == j ? 1.0L : 0.0L);
    return theta;
}

// Whether each θ is a diagonal element of Λ (lower bound 0).
std::vector<bool> OnDiagonal(std::size_t k) {
    std::vector<bool> diagonal;
    for (std::size_t j = 0; j < k; ++j)
        for (std::size_t i = j; i < k; ++i) diagonal.push_back(i == j);
    return diagonal;
}

struct TFit {
    std::vector<long double> Theta;
    long double Criterion = 0;
    bool Converged = false;
};

// What the objective needs; an error inside NLopt's C code is kept and raised after it returns.
struct TObjective {
    const TSums& Sums;
    bool Reml;
    long double Offset;  // the criterion at the start, taken off so that the double keeps the changes
    const std::atomic<bool>* Cancel;
    nlopt_opt Optimiser = nullptr;
    std::exception_ptr Error;
};

double Objective(unsigned n, const double* x, double*, void* data) {
    TObjective& o = *static_cast<TObjective*>(data);
    try {
        if (o.Cancel != nullptr && o.Cancel->load()) throw ECancelled();
        return static_cast<double>(Criterion(o.Sums, std::vector<long double>(x, x + n), o.Reml) - o.Offset);
    } catch (...) {
        o.Error = std::current_exception();
        nlopt_force_stop(o.Optimiser);
        return HUGE_VAL;
    }
}

// How one BOBYQA run stops and starts.
struct TStopping {
    double XTolAbs, XTolRel, FTolAbs, FTolRel;
    double StepFraction, StepFloor;  // first steps max(StepFraction |θ|, StepFloor); 0, 0: NLopt's
};

// Tighter than lme4's defaults (nloptwrap's xtol_abs 1e-8 and ftol_abs 1e-8, and nloptr's
// xtol_rel 1e-4, which ends most of lme4's fits): no relative step tolerance, steps of 1e-10,
// and a change of the criterion of at most 1e-14 or 1e-15 of the criterion at the start (its
// rounding grows with the number of points). The fit starts with NLopt's first steps
// (0.75 |θ|, 1 at 0) as lme4's does; a refit from an optimum takes first steps of at least 0.1,
// since NLopt's from a θ near 0 would be so small that BOBYQA crawls.
constexpr TStopping kFitStopping{1e-10, 0.0, 1e-14, 1e-15, 0.0, 0.0};
constexpr TStopping kRefitStopping{1e-10, 0.0, 1e-14, 1e-15, 0.75, 0.1};

// The minimum of the REML criterion (or the ML deviance) over θ by BOBYQA from `start`, the
// diagonal of Λ bounded below by 0.
TFit Minimise(const TSums& sums, bool reml, const std::vector<long double>& start, const TStopping& stopping,
              const std::atomic<bool>* cancel) {
    const std::size_t n = start.size();
    const std::unique_ptr<nlopt_opt_s, decltype(&nlopt_destroy)> optimiser(
        nlopt_create(NLOPT_LN_BOBYQA, static_cast<unsigned>(n)), &nlopt_destroy);
    const std::vector<bool> diagonal = OnDiagonal(sums.Design.RandomCount());
    std::vector<double> lower(n), x(n), step(n);
    for (std::size_t i = 0; i < n; ++i) {
        lower[i] = diagonal[i] ? 0.0 : -HUGE_VAL;
        x[i] = static_cast<double>(start[i]);
        step[i] = std::max(stopping.StepFraction * std::fabs(x[i]), stopping.StepFloor);
    }
    TObjective objective{sums, reml, Criterion(sums, start, reml), cancel, optimiser.get(), nullptr};
    nlopt_set_lower_bounds(optimiser.get(), lower.data());
    nlopt_set_min_objective(optimiser.get(), &Objective, &objective);
    nlopt_set_xtol_abs1(optimiser.get(), stopping.XTolAbs);
    nlopt_set_xtol_rel(optimiser.get(), stopping.XTolRel);
    const double scale = std::fabs(static_cast<double>(objective.Offset));
    nlopt_set_ftol_abs(optimiser.get(), std::max(stopping.FTolAbs, stopping.FTolRel * scale));
    nlopt_set_maxeval(optimiser.get(), kMaxEvaluations);
    if (stopping.StepFloor > 0.0) nlopt_set_initial_step(optimiser.get(), step.data());
    double minimum = 0.0;
    const nlopt_result result = nlopt_optimize(optimiser.get(), x.data(), &minimum);
    if (objective.Error) std::rethrow_exception(objective.Error);
    TFit fit;
    fit.Theta.assign(x.begin(), x.end());
    fit.Criterion = Criterion(sums, fit.Theta, reml);
    fit.Converged = result == NLOPT_SUCCESS || result == NLOPT_FTOL_REACHED || result == NLOPT_XTOL_REACHED;
    return fit;
}

// P(T > |t|) · 2 for Student's t with df degrees of freedom.
long double TwoSidedP(long double t, long double df) { return 2.0L * StudentT::Cdf(df, -std::fabs(t)); }

// P(F > f) for F with (d1, d2) degrees of freedom: I_{d2/(d2 + d1 f)}(d2/2, d1/2).
long double FUpperTail(long double f, long double d1, long double d2) {
    return StudentT::IncompleteBeta(d2 / 2.0L, d1 / 2.0L, d2 / (d2 + d1 * f));
}

// P(X > x) for a chi-square with df degrees of freedom, in closed form (t = x/2):
// even df: e^{−t} Σ_{j<df/2} t^j/j!; odd df: erfc √t + e^{−t} Σ_{j<(df−1)/2} t^{j+½}/Γ(j + 3/2).
long double ChiSquareUpperTail(long double x, int df) {
    const long double t = x / 2.0L;
    long double sum = 0.0L;
    if (df % 2 == 0) {
        long double term = 1.0L;
        for (int j = 0; j < df / 2; ++j) {
            sum += term;
            term *= t / static_cast<long double>(j + 1);
        }
        return Platform::Exp(-t) * sum;
    }
    const long double root = Platform::Sqrt(t);
    long double term = root / std::tgamma(1.5L);  // t^{1/2}/Γ(3/2)
    for (int j = 0; j < (df - 1) / 2; ++j) {
        sum += term;
        term *= t / (static_cast<long double>(j) + 1.5L);
    }
    return std::erfc(root) + Platform::Exp(-t) * sum;
}

// A contrast's t, p and 95 % interval from its estimate, standard error and df.
template <typename T>
void FillTest(T& out, long double estimate, long double se, const TOptional& df) {
    out.Estimate = estimate;
    out.StdError = se;
    out.DF = df;
    if (!df) return;
    const long double q = StudentT::Quantile(*df, kUpperQuantile);
    out.Low95 = estimate - q * se;
    out.High95 = estimate + q * se;
}

std::vector<long double> Unit(std::size_t p, std::size_t i) {
    std::vector<long double> l(p, 0.0L);
    l[i] = 1.0L;
    return l;
}

void AddFixedEffects(TMixedModel& model, const TSatterthwaite& s, const std::vector<std::string>& terms) {
    for (std::size_t i = 0; i < terms.size(); ++i) {
        const TContrast1 c = Contest1D(s, Unit(terms.size(), i));
        TFixedEffect effect;
        effect.Term = terms[i];
        FillTest(effect, c.Estimate, c.StdError, c.DF);
        effect.T = c.Estimate / c.StdError;
        if (c.DF) effect.PValue = TwoSidedP(*effect.T, *c.DF);
        model.FixedEffects.push_back(effect);
    }
}

// Each condition's exponent: log(Stimulus) + log(Stimulus):Condition_c.
void AddExponents(TMixedModel& model, const TSatterthwaite& s, const std::vector<std::string>& conditions) {
    const std::size_t p = s.Beta.size(), count = conditions.size();
    for (std::size_t c = 0; c < count; ++c) {
        std::vector<long double> l = Unit(p, 1);
        if (c > 0) l[count + c] = 1.0L;
        const TContrast1 contrast = Contest1D(s, l);
        TGroupExponent exponent;
        exponent.Condition = conditions[c];
        FillTest(exponent, contrast.Estimate, contrast.StdError, contrast.DF);
        model.Exponents.push_back(exponent);
    }
}

// VarCorr: Σ = σ² Λ Λᵀ, the SDs and the correlations of the lower triangle column by column.
void AddRandomEffects(TMixedModel& model, const std::vector<long double>& theta, long double sigma,
                      const std::vector<std::string>& terms) {
    const std::size_t k = terms.size();
    const TMatrix lambda = LambdaFromTheta(theta, k);
    TMatrix sigmaMatrix(k, k);
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = 0; j < k; ++j)
            for (std::size_t m = 0; m <= std::min(i, j); ++m) sigmaMatrix(i, j) += lambda(i, m) * lambda(j, m);
    for (std::size_t i = 0; i < k; ++i)
        model.RandomEffectsSD.push_back({terms[i], sigma * std::sqrt(sigmaMatrix(i, i))});
    for (std::size_t j = 0; j < k; ++j)
        for (std::size_t i = j + 1; i < k; ++i) {
            TRandomCorrelation r{terms[j], terms[i], std::nullopt};
            if (sigmaMatrix(i, i) > 0.0L && sigmaMatrix(j, j) > 0.0L)
                r.Correlation = sigmaMatrix(i, j) / std::sqrt(sigmaMatrix(i, i) * sigmaMatrix(j, j));
            model.Correlations.push_back(r);
        }
}

// The Satterthwaite F of the log(Stimulus):Condition terms and the likelihood-ratio test of the
// models with and without them, both fitted by maximum likelihood.
TConditionTest TestConditions(const TSatterthwaite& s, const std::vector<TCellSums>& cells, std::size_t observers,
                              const TSums& full, const TFit& reml, const std::atomic<bool>* cancel) {
    const std::size_t count = full.Design.Conditions, p = s.Beta.size();
    std::vector<std::vector<long double>> rows;
    for (std::size_t c = 1; c < count; ++c) rows.push_back(Unit(p, count + c));
    TConditionTest test;
    if (const std::optional<TContrastF> f = ContestMD(s, rows)) {
        test.F = f->F;
        test.NumDF = f->NumDF;
        test.DenDF = f->DenDF;
        if (f->DenDF) test.FPValue = FUpperTail(f->F, f->NumDF, *f->DenDF);
    }
    TDesign reducedDesign = full.Design;
    reducedDesign.Interaction = false;
    const TSums reduced = BuildSums(cells, observers, reducedDesign);
    // The full model's ML fit starts from its REML θ (R's refit); the reduced model's from lme4's
    // start, as R fits it first: the full model's θ is far from the reduced model's optimum
    // when the random slopes must take up the exponents' difference.
    const TFit fullML = Minimise(full, false, reml.Theta, kRefitStopping, cancel);
    const TFit reducedML = Minimise(reduced, false, StartTheta(reducedDesign.RandomCount()), kFitStopping, cancel);
    // R's anova: χ² = max(0, deviance(reduced) − deviance(full)), df the difference in parameters.
    test.LRChiSquare = std::max(0.0L, reducedML.Criterion - fullML.Criterion);
    test.LRDF = static_cast<int>(count - 1);
    test.LRPValue = ChiSquareUpperTail(*test.LRChiSquare, test.LRDF);
    return test;
}

// The reason the model is not fitted, or empty.
std::string Refusal(const std::vector<std::string>& conditions, const std::vector<TMixedPoints>& points,
                    const TObservers& observers, const TDesign& design) {
    if (observers.Names.size() < 2)
        return "the mixed model needs at least two analysed observers (" + std::to_string(observers.Names.size()) +
               " here)";
    std::vector<bool> seen(conditions.size(), false);
    for (const TMixedPoints& p : points) seen[p.Condition] = true;
    for (std::size_t c = 0; c < conditions.size(); ++c)
        if (!seen[c])
            return "the mixed model is not fitted: condition " + Platform::Quote(conditions[c]) +
                   " has no analysed observer";
    std::size_t n = 0;
    for (const TMixedPoints& p : points) n += p.Points->Stimulus.size();
    const std::size_t fixed = design.FixedCount(), random = design.RandomCount() * observers.Names.size();
    if (n <= fixed)
        return "the mixed model is not fitted: " + std::to_string(n) + " points are too few for its " +
               std::to_string(fixed) + " fixed effects";
    if (n <= random)
        return "the mixed model is not fitted: " + std::to_string(n) + " points are too few for its " +
               std::to_string(random) + " random effects (as lme4, more points than random effects are needed)";
    return {};
}

// The random effects asked or chosen, with a note on the choice when it needs one.
TRandomEffects ChooseEffects(const TMixedOptions& options, std::size_t conditions, bool seenTwice, std::string& note) {
    if (options.RandomEffects) return *options.RandomEffects;
    if (!seenTwice) return TRandomEffects::Slope;
    if (conditions <= kDefaultMaximalConditions) return TRandomEffects::Maximal;
    note = "random slopes only (log(Stimulus) | Observer): beyond " + std::to_string(kDefaultMaximalConditions) +
           " conditions the maximal model's " + std::to_string(conditions * (2 * conditions + 1)) +
           " covariance parameters are not chosen by default";
    return TRandomEffects::Slope;
}

void AppendNote(std::string& note, const std::string& more) {
    if (more.empty()) return;
    note += note.empty() ? more : "; " + more;
}

std::vector<std::string> RandomTerms(const std::vector<std::string>& conditions, bool maximal) {
    if (maximal) return FixedTerms(conditions);
    return {"(Intercept)", "log(Stimulus)"};
}

// The REML fit and everything computed from it.
void Fit(TMixedModel& model, const std::vector<std::string>& conditions, const std::vector<TCellSums>& cells,
         std::size_t observers, const TDesign& design, const std::atomic<bool>* cancel) {
    const TSums sums = BuildSums(cells, observers, design);
    model.NumData = static_cast<int>(sums.N);
    const std::vector<long double> start = StartTheta(design.RandomCount());
    if (!Evaluate(sums, start).FullRank) {
        model.Note =
            "the mixed model is not fitted: its fixed effects cannot all be estimated (some condition's "
            "stimuli take a single value)";
        return;
    }
    const TFit fit = Minimise(sums, true, start, kFitStopping, cancel);
    const TEvaluation at = Evaluate(sums, fit.Theta);
    const long double sigma = Platform::Sqrt(at.PWRSS / (sums.N - static_cast<long double>(design.FixedCount())));
    const TSatterthwaite s = SatterthwaiteAt(sums, fit.Theta, sigma, cancel);
    const std::vector<bool> diagonal = OnDiagonal(design.RandomCount());
    for (std::size_t i = 0; i < fit.Theta.size(); ++i)
        model.Singular = model.Singular || (diagonal[i] && fit.Theta[i] < kSingularTolerance);
    model.Converged = fit.Converged;
    model.REMLCriterion = fit.Criterion;
    model.SDResidual = sigma;
    AddFixedEffects(model, s, FixedTerms(conditions));
    AddRandomEffects(model, fit.Theta, sigma, RandomTerms(conditions, design.Maximal));
    AddExponents(model, s, conditions);
    if (design.Conditions > 1) model.ConditionTest = TestConditions(s, cells, observers, sums, fit, cancel);
    model.Fitted = true;
    if (model.Singular)
        AppendNote(model.Note,
                   "singular fit: some random-effect variance or correlation is on its boundary "
                   "(lme4's isSingular); the random effects are more than the data support");
    if (!model.Converged)
        AppendNote(model.Note,
                   "the optimiser of the variance parameters stopped before its tolerance "
                   "(evaluation limit or failure): the figures may be off the optimum");
}

}  // namespace

TMixedModel FitMixedModel(const std::vector<std::string>& conditions, bool hasCondition,
                          const std::vector<TMixedPoints>& points, const TMixedOptions& options,
                          const std::atomic<bool>* cancel) {
    TMixedModel model;
    model.RandomEffects = options.RandomEffects.value_or(TRandomEffects::Slope);
    model.Formula = Formula(hasCondition && conditions.size() > 1, model.RandomEffects);
    if (conditions.size() > kMaxConditions) {
        model.Note = "the mixed model is not fitted beyond " + std::to_string(kMaxConditions) + " conditions (" +
                     std::to_string(conditions.size()) + " here): its " + std::to_string(2 * conditions.size()) +
                     " fixed effects would make it slow and its tables unreadable";
        return model;
    }
    if (options.RandomEffects == TRandomEffects::Maximal && conditions.size() > kMaxMaximalConditions) {
        model.Note = "maximal random effects are refused beyond " + std::to_string(kMaxMaximalConditions) +
                     " conditions (" + std::to_string(conditions.size()) + " here): they would have " +
                     std::to_string(conditions.size() * (2 * conditions.size() + 1)) +
                     " covariance parameters; ask for slope";
        return model;
    }
    const TObservers observers = IndexObservers(points);
    model.Observers = static_cast<int>(observers.Names.size());
    std::string choice;
    model.RandomEffects = ChooseEffects(options, conditions.size(), observers.SeenTwice, choice);
    model.Formula = Formula(hasCondition && conditions.size() > 1, model.RandomEffects);
    const TDesign design{conditions.size(), true,
                         model.RandomEffects == TRandomEffects::Maximal && conditions.size() > 1};
    model.Note = Refusal(conditions, points, observers, design);
    if (!model.Note.empty()) return model;
    try {
        Fit(model, conditions, CellSums(points, observers), observers.Names.size(), design, cancel);
    } catch (const Platform::Exception& e) {
        TMixedModel failed;
        failed.Formula = model.Formula;
        failed.RandomEffects = model.RandomEffects;
        failed.NumData = model.NumData;
        failed.Observers = model.Observers;
        model = failed;
        model.Note = std::string("the mixed model failed: ") + e.what();
    }
    AppendNote(model.Note, choice);
    return model;
}

}  // namespace Study
