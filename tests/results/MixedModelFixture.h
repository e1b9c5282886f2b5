// A study's results with a hand-made mixed model, for the tests of its tables, JSON, summary and
// views (the fit itself is tested with the study).
#pragma once

#include "study/StudyAnalysis.h"

namespace MixedModelFixture {

// Two conditions, A (the reference) and B, and a fitted model with the random slope only; some
// figures undefined (none) to see them null and empty.
inline Study::TStudyResults HandMadeStudy() {
    Study::TStudyResults results;
    results.HasCondition = true;
    results.MixedAsked = true;
    for (const char* name : {"A", "B"}) results.Conditions.emplace_back().Condition = name;
    Study::TMixedModel& m = results.Mixed;
    m.Fitted = true;
    m.Formula = "log(Rating) ~ log(Stimulus) * Condition + (log(Stimulus) | Observer)";
    m.RandomEffects = Study::TRandomEffects::Slope;
    m.NumData = 48;
    m.Observers = 4;
    m.REMLCriterion = -12.5L;
    m.SDResidual = 0.25L;
    m.Converged = true;
    m.Note = "slope: no observer is seen in two conditions";
    m.FixedEffects = {{"(Intercept)", 0.5L, 0.125L, 3.0L, 4.0L, 0.03125L, 0.25L, 0.75L},
                      {"log(Stimulus)", 0.75L, 0.0625L, 2.5L, 12.0L, 0.001L, 0.5L, 1.0L},
                      {"ConditionB", -0.25L, 0.125L, {}, {}, {}, {}, {}}};
    m.RandomEffectsSD = {{"(Intercept)", 0.375L}, {"log(Stimulus)", 0.0L}};
    m.Correlations = {{"(Intercept)", "log(Stimulus)", std::nullopt}};
    m.Exponents = {{"A", 0.75L, 0.0625L, 2.5L, 0.5L, 1.0L}, {"B", 0.625L, 0.0625L, 2.5L, 0.375L, 0.875L}};
    m.ConditionTest = Study::TConditionTest{4.0L, 1.0L, 2.5L, 0.125L, 3.5L, 1, 0.0625L};
    return results;
}

}  // namespace MixedModelFixture
