// The shape of the mixed model's reference figures (MixedReference.h, printed by
// tests/study/mixed_reference.R).
#pragma once

#include <vector>

#include "study/MixedModel.h"

namespace MixedReference {

// lme4's devfun(θ) of the REML criterion and of the ML deviance.
struct TCriterionCase {
    std::vector<long double> Theta;
    long double Reml, Ml;
};

struct TFixedReference {
    const char* Term;
    long double Estimate, StdError, DF;
};

struct TExponentReference {
    long double Estimate, StdError, DF;
};

struct TReference {
    const char* Name;  // tests/data/mixed/NAME.csv
    Study::TRandomEffects Effects;
    std::vector<TCriterionCase> Criterion;
    long double REMLCriterion, REMLCriterionDefault;  // tight tolerances, lme4's defaults
    std::vector<long double> Theta;
    std::vector<TFixedReference> Fixed;
    std::vector<long double> SDs, Correlations;
    long double SDResidual;
    std::vector<TExponentReference> Exponents;
    bool HasConditionTest;
    long double F, NumDF, DenDF, FPValue, LRChiSquare;
    int LRDF;
    long double LRPValue;
    bool Singular;
};

}  // namespace MixedReference
