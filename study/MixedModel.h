// The group's exponent from one model of every judgement: the linear mixed model
//   log(Rating) ~ log(Stimulus) * Condition + (random effects | Observer)
// fitted by restricted maximum likelihood on the points the observers' fits used, with the
// fixed effects tested on Satterthwaite's degrees of freedom, each condition's exponent, and the
// joint test of whether the exponent differs between conditions. Every figure is defined as R's
// lme4 and lmerTest define it (term names included), so that a statistician can reproduce it.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "analysis/UAnalysis.h"
#include "study/StudyOptional.h"

namespace Study {

// The random effects per observer.
enum class TRandomEffects {
    Slope,    // (log(Stimulus) | Observer)
    Maximal,  // (log(Stimulus) * Condition | Observer)
};

// A fixed effect: its term as R names it ("(Intercept)", "log(Stimulus)", "Conditionnoise",
// "log(Stimulus):Conditionnoise"), the estimate, its standard error, Satterthwaite's degrees
// of freedom, t, the two-sided p and the 95 % interval.
struct TFixedEffect {
    std::string Term;
    long double Estimate = 0, StdError = 0;
    TOptional DF, T, PValue, Low95, High95;
};

// The standard deviation of a random effect, the term as R names it.
struct TRandomSD {
    std::string Term;
    long double SD = 0;
};

// The correlation of two random effects of the observer.
struct TRandomCorrelation {
    std::string Term1, Term2;
    TOptional Correlation;  // none when either SD is zero
};

// A condition's exponent: log(Stimulus) plus its interaction with the condition.
struct TGroupExponent {
    std::string Condition;
    long double Estimate = 0, StdError = 0;
    TOptional DF, Low95, High95;
};

// Whether the exponent differs between conditions: the Satterthwaite F of the
// log(Stimulus):Condition terms, and the likelihood-ratio test of the models with and without
// them, both fitted by maximum likelihood.
struct TConditionTest {
    TOptional F, NumDF, DenDF, FPValue;
    TOptional LRChiSquare;
    int LRDF = 0;
    TOptional LRPValue;
};

struct TMixedModel {
    bool Fitted = false;  // false: refused or failed, and Note says why
    std::string Formula;  // as R would write it
    TRandomEffects RandomEffects = TRandomEffects::Slope;
    int NumData = 0, Observers = 0;
    TOptional REMLCriterion, SDResidual;
    bool Singular = false, Converged = false;
    std::string Note;  // in words: why refused, a singular fit, no convergence, the choice made
    std::vector<TFixedEffect> FixedEffects;
    std::vector<TRandomSD> RandomEffectsSD;
    std::vector<TRandomCorrelation> Correlations;
    std::vector<TGroupExponent> Exponents;        // one per condition, in the study's order
    std::optional<TConditionTest> ConditionTest;  // none without conditions
};

// What the mixed model is asked: none, or its random effects (none chosen: maximal where some
// observer is seen in two conditions and there are at most 4 conditions, else slope).
struct TMixedOptions {
    bool Fit = true;
    std::optional<TRandomEffects> RandomEffects;
};

// One analysed observer's points in one condition, as its fit used them (normalised, and the
// geometric means when the observers were fitted to their means).
struct TMixedPoints {
    std::string Observer;
    std::size_t Condition = 0;  // index into the conditions
    const UAnalysis::TDataSet* Points = nullptr;
};

// The mixed model of the analysed observers' points, the conditions in the study's order, the
// first as reference (`conditions` holds one empty name for a study without a condition
// column). Refusals (fewer than two observers, fewer points than parameters, a condition without
// an analysed observer, maximal asked beyond 8 conditions) come back as a model not fitted with
// the reason in Note; never raises for the data. Once `cancel` holds true raises ECancelled.
TMixedModel FitMixedModel(const std::vector<std::string>& conditions, bool hasCondition,
                          const std::vector<TMixedPoints>& points, const TMixedOptions& options,
                          const std::atomic<bool>* cancel = nullptr);

}  // namespace Study
