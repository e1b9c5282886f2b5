// The mixed model against lme4 and lmerTest (figures in MixedReference.h, printed by
// tests/study/mixed_reference.R from the tables in tests/data/mixed/): the criterion at given θ
// apart from the optimiser, the fitted model, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/UAnalysis.h"
#include "study/Cancelled.h"
#include "study/MixedCriterion.h"
#include "study/MixedModel.h"
#include "study/MixedReference.h"
#include "tables/Table.h"

namespace {

using MixedReference::TReference;
using Study::TMixedModel;

// lme4's devfun agrees with ours to the rounding of doubles; the fit to the optimiser's tolerance.
constexpr long double kCriterionTolerance = 1e-9L;
// Used for coefficients and exponents, and also for the likelihood-ratio chi-square. It is looser
// than the criterion's because these figures come from where the optimiser stops, not from one
// evaluation at a given θ.
constexpr long double kEstimateTolerance = 1e-6L;
constexpr long double kStdErrorTolerance = 1e-5L;
// Also bounds the p-value of F, which is computed from the denominator df and so carries its
// error.
constexpr long double kDFTolerance = 1e-3L;
// The variance parameters are flatter: SDs and correlations within this, relative or absolute.
constexpr long double kVarianceTolerance = 1e-4L;
// Our REML criterion may exceed R's only by rounding.
constexpr long double kCriterionRounding = 1e-9L;

// A study read from its table: the point sets per observer and condition, in order of first
// appearance.
struct TStudy {
    // A condition's index here is the number that Points carry as their Condition. A table without
    // a Condition column gets one entry, the empty string, so index 0 is still valid.
    std::vector<std::string> Conditions;
    bool HasCondition = false;
    // A deque, because Points hold addresses of its elements: appending to a deque leaves existing
    // elements where they are, while a growing vector would move them. A copied TStudy would still
    // point into the sets of the original.
    std::deque<UAnalysis::TDataSet> Sets;
    // Runs parallel to Sets: entry i names the observer and condition of Sets[i] and points to it.
    std::vector<Study::TMixedPoints> Points;
};

// Groups the rows of a table by observer and condition, whatever their order in the file. Rows of
// one pair need not be adjacent, since the pair is looked up for every row.
TStudy ReadStudy(const std::string& name) {
    const Tables::TTable table =
        Tables::ReadTable(std::string(MAGEST_SOURCE_DIR) + "/tests/data/mixed/" + name + ".csv", {});
    // Gives -1 for a missing header. That is an expected answer for Condition alone, where it
    // means a study without conditions; the other columns are used as indices unchecked, so a
    // fixture must have them.
    const auto column = [&](const char* header) {
        const auto it = std::find(table.Header.begin(), table.Header.end(), header);
        return it == table.Header.end() ? -1 : static_cast<int>(it - table.Header.begin());
    };
    const int observer = column("Observer"), condition = column("Condition"), stimulus = column("Stimulus"),
              rating = column("Rating");
    TStudy study;
    study.HasCondition = condition >= 0;
    if (!study.HasCondition) study.Conditions.push_back("");
    // Maps an observer and condition to the index of their set in study.Sets.
    std::map<std::pair<std::string, std::string>, std::size_t> sets;
    for (std::size_t r = 0; r < table.Rows.size(); ++r) {
        const auto& row = table.Rows[r];
        const std::string c = study.HasCondition ? row[condition] : "";
        const auto known = std::find(study.Conditions.begin(), study.Conditions.end(), c);
        // Taken before the condition is appended. For a new condition, known is the end, so the
        // distance equals the current size, which is the index the append then gives it: with
        // {"a"} stored, a row of "b" gets 1.
        const std::size_t ci = static_cast<std::size_t>(known - study.Conditions.begin());
        if (known == study.Conditions.end()) study.Conditions.push_back(c);
        // emplace inserts only when the pair is new, and the size offered is the index the new set
        // is about to take. Either way it->second is the set this row belongs to.
        const auto [it, added] = sets.emplace(std::make_pair(row[observer], c), study.Sets.size());
        if (added) {
            study.Sets.emplace_back();
            study.Points.push_back({row[observer], ci, nullptr});
        }
        long double s = 0, y = 0;
        // A row that cannot be read fails the test but does not stop the reading.
        EXPECT_TRUE(Tables::ReadPoint(table, r, stimulus, rating, s, y));
        study.Sets[it->second].Stimulus.push_back(s);
        study.Sets[it->second].Rating.push_back(y);
    }
    // Sets and Points grew together in the loop above, so equal indices belong together; this
    // replaces the null pointers put there.
    for (std::size_t i = 0; i < study.Points.size(); ++i) study.Points[i].Points = &study.Sets[i];
    return study;
}

// An empty `effects` leaves the choice of random effects to the model, which the tests of the
// default rely on.
TMixedModel FitStudy(const TStudy& study, std::optional<Study::TRandomEffects> effects) {
    Study::TMixedOptions options;
    options.RandomEffects = effects;
    return Study::FitMixedModel(study.Conditions, study.HasCondition, study.Points, options);
}

// The per-observer sums of a study as the model builds them.
Study::Mixed::TSums SumsOf(const TStudy& study, Study::TRandomEffects effects) {
    std::map<std::string, std::size_t> observers;
    std::vector<Study::Mixed::TCellSums> cells;
    for (const Study::TMixedPoints& p : study.Points) {
        // Numbers observers by first appearance. The size is read before the insertion, so a new
        // observer gets the next free number and a known one keeps its own: P0, P0, P1 give 0, 0,
        // 1.
        const std::size_t o = observers.emplace(p.Observer, observers.size()).first->second;
        Study::Mixed::TCellSums s{o, p.Condition};
        for (std::size_t j = 0; j < p.Points->Stimulus.size(); ++j) {
            const long double x = std::log(p.Points->Stimulus[j]), y = std::log(p.Points->Rating[j]);
            // The count, sums, squares and cross product of the logs are all that least squares
            // needs from a cell, so the points themselves are not passed on.
            s.N += 1;
            s.X += x;
            s.XX += x * x;
            s.Y += y;
            s.XY += x * y;
            s.YY += y * y;
        }
        cells.push_back(s);
    }
    // With one condition there is nothing for a condition effect to vary over, so the last flag is
    // false and both choices of random effects give the same design.
    const Study::Mixed::TDesign design{study.Conditions.size(), true,
                                       effects == Study::TRandomEffects::Maximal && study.Conditions.size() > 1};
    return Study::Mixed::BuildSums(cells, observers.size(), design);
}

// The allowed error scales with the expected figure: 0.5 at 1e-6 allows 5e-7. The tiny floor
// matters only for an expected zero, where practically an exact match is still demanded. A NaN
// fails, as comparisons with it are false.
void ExpectRelative(long double actual, long double expected, long double tolerance, const std::string& what) {
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::max(std::fabs(expected), 1e-300L))
        << what << ": " << static_cast<double>(actual) << " against R's " << static_cast<double>(expected);
}

// Relative where the figure is not small, else absolute (SDs at zero, correlations near it).
void ExpectClose(long double actual, long double expected, long double tolerance, const std::string& what) {
    // The scale never drops below 1: an expected 0.2 at 1e-4 allows 1e-4, while 250 allows 0.025.
    EXPECT_LE(std::fabs(actual - expected), tolerance * std::max(std::fabs(expected), 1.0L))
        << what << ": " << static_cast<double>(actual) << " against R's " << static_cast<double>(expected);
}

class MixedModelAgainstR : public testing::TestWithParam<TReference> {};

// GoogleTest needs unique parameter names of letters, digits and underscores. The suffix keeps a
// table apart when it is listed with both kinds of random effects.
std::string CaseName(const testing::TestParamInfo<TReference>& info) {
    return std::string(info.param.Name) + (info.param.Effects == Study::TRandomEffects::Maximal ? "Maximal" : "Slope");
}

// The sums do not depend on θ, so they are built once and evaluated at every listed θ, by REML
// (true) and by ML (false). A failure here points to the sums or the criterion, not to the
// optimiser.
TEST_P(MixedModelAgainstR, CriterionAtGivenThetaIsLme4sDevfun) {
    const TReference& r = GetParam();
    const Study::Mixed::TSums sums = SumsOf(ReadStudy(r.Name), r.Effects);
    for (const auto& c : r.Criterion) {
        ExpectRelative(Study::Mixed::Criterion(sums, c.Theta, true), c.Reml, kCriterionTolerance, "REML");
        ExpectRelative(Study::Mixed::Criterion(sums, c.Theta, false), c.Ml, kCriterionTolerance, "ML");
    }
}

TEST_P(MixedModelAgainstR, FitMatchesLmerAndLmerTest) {
    const TReference& r = GetParam();
    const TMixedModel m = FitStudy(ReadStudy(r.Name), r.Effects);
    // Stops here if there is no fit, because the optionals dereferenced below would be empty.
    ASSERT_TRUE(m.Fitted) << m.Note;
    EXPECT_TRUE(m.Converged) << m.Note;
    EXPECT_EQ(m.Singular, r.Singular);
    // One-sided, since a lower criterion is a better optimum. The relative check below then bounds
    // the distance both ways: for a reference of -200, ours may lie 2e-7 above it and 2e-5 below.
    EXPECT_LE(*m.REMLCriterion, r.REMLCriterion + kCriterionRounding * std::fabs(r.REMLCriterion));
    EXPECT_LE(*m.REMLCriterion, r.REMLCriterionDefault);
    ExpectRelative(*m.REMLCriterion, r.REMLCriterion, kCriterionTolerance * 100, "REML criterion");
    ExpectRelative(*m.SDResidual, r.SDResidual, kVarianceTolerance, "residual SD");
    // The sizes must agree before the loop indexes both lists. Terms are compared by position, so
    // their order is checked too.
    ASSERT_EQ(m.FixedEffects.size(), r.Fixed.size());
    for (std::size_t i = 0; i < r.Fixed.size(); ++i) {
        const Study::TFixedEffect& f = m.FixedEffects[i];
        EXPECT_EQ(f.Term, r.Fixed[i].Term);
        ExpectRelative(f.Estimate, r.Fixed[i].Estimate, kEstimateTolerance, f.Term + " estimate");
        ExpectRelative(f.StdError, r.Fixed[i].StdError, kStdErrorTolerance, f.Term + " SE");
        // T, the p-value and the limits are checked for presence only; the df is also compared
        // with R's.
        ASSERT_TRUE(f.DF && f.T && f.PValue && f.Low95 && f.High95) << f.Term;
        ExpectRelative(*f.DF, r.Fixed[i].DF, kDFTolerance, f.Term + " df");
    }
    ASSERT_EQ(m.RandomEffectsSD.size(), r.SDs.size());
    for (std::size_t i = 0; i < r.SDs.size(); ++i)
        ExpectClose(m.RandomEffectsSD[i].SD, r.SDs[i], kVarianceTolerance, "SD of " + m.RandomEffectsSD[i].Term);
    ASSERT_EQ(m.Correlations.size(), r.Correlations.size());
    // A missing correlation becomes NaN, which fails the comparison instead of dereferencing an
    // empty optional.
    for (std::size_t i = 0; i < r.Correlations.size(); ++i)
        ExpectClose(m.Correlations[i].Correlation.value_or(NAN), r.Correlations[i], kVarianceTolerance,
                    "correlation " + m.Correlations[i].Term1 + ", " + m.Correlations[i].Term2);
    ASSERT_EQ(m.Exponents.size(), r.Exponents.size());
    for (std::size_t c = 0; c < r.Exponents.size(); ++c) {
        const Study::TGroupExponent& e = m.Exponents[c];
        ExpectRelative(e.Estimate, r.Exponents[c].Estimate, kEstimateTolerance, e.Condition + " exponent");
        ExpectRelative(e.StdError, r.Exponents[c].StdError, kStdErrorTolerance, e.Condition + " exponent SE");
        ASSERT_TRUE(e.DF && e.Low95 && e.High95);
        ExpectRelative(*e.DF, r.Exponents[c].DF, kDFTolerance, e.Condition + " exponent df");
    }
    ASSERT_EQ(m.ConditionTest.has_value(), r.HasConditionTest);
    // Comes after the check that both sides agree on having a condition test, so a test reported
    // where R has none still fails.
    if (!r.HasConditionTest) return;
    const Study::TConditionTest& t = *m.ConditionTest;
    ExpectRelative(*t.F, r.F, kStdErrorTolerance, "F");
    EXPECT_EQ(*t.NumDF, r.NumDF);
    ExpectRelative(*t.DenDF, r.DenDF, kDFTolerance, "F's denominator df");
    ExpectRelative(*t.FPValue, r.FPValue, kDFTolerance, "F's p");
    // Compared absolutely below 1, as a chi-square can be close to zero, where a relative
    // tolerance would ask for more than the two fits can give.
    ExpectClose(*t.LRChiSquare, r.LRChiSquare, kEstimateTolerance, "LR chi-square");
    EXPECT_EQ(t.LRDF, r.LRDF);
    ExpectRelative(*t.LRPValue, r.LRPValue, kStdErrorTolerance, "LR p");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MixedModelAgainstR, testing::ValuesIn(MixedReference::kReferences), CaseName);

// A made-up study: `observers` observers, observer o seen in the conditions `seen(o)`, `points`
// stimuli each, log R a smooth function of the observer, the condition and log S plus a
// deterministic wobble.
TStudy MadeUpStudy(std::size_t conditions, std::size_t observers, std::size_t points,
                   const std::function<std::vector<std::size_t>(std::size_t)>& seen) {
    // Condition c is named "c" plus its index, and observer o "P" plus its index. An observer adds
    // one set for each condition `seen(o)` returns.
    TStudy study;
    study.HasCondition = true;
    for (std::size_t c = 0; c < conditions; ++c) study.Conditions.push_back("c" + std::to_string(c));
    for (std::size_t o = 0; o < observers; ++o)
        for (std::size_t c : seen(o)) {
            UAnalysis::TDataSet set;
            for (std::size_t j = 0; j < points; ++j) {
                // Stimuli cycle through 2, 4, 8, 16, 32, 64, so j = 6 starts again at 2. With a
                // single point there is just one stimulus value.
                const long double s = std::exp2(static_cast<long double>(1 + j % 6));
                // Observer 5 in condition 1 gets 0.6 + 0.05 + 0.03 = 0.68, and an intercept of 0.3
                // + 0.2 = 0.5. Both vary between observers, which gives the random effects
                // something to estimate, and the sine keeps the residuals from vanishing.
                const long double exponent = 0.6L + 0.05L * c + 0.03L * (o % 4);
                set.Stimulus.push_back(s);
                set.Rating.push_back(std::exp(0.3L + 0.1L * (o % 3) + exponent * std::log(s) +
                                              0.1L * std::sin(7.0L * o + 3.0L * c + 11.0L * j)));
            }
            study.Sets.push_back(std::move(set));
            // The address stays valid while later sets are appended because Sets is a deque.
            study.Points.push_back({"P" + std::to_string(o), c, &study.Sets.back()});
        }
    return study;
}

// The indices 0 to conditions - 1; returned for every observer, they make a paired study.
std::vector<std::size_t> AllOf(std::size_t conditions) {
    std::vector<std::size_t> all(conditions);
    for (std::size_t c = 0; c < conditions; ++c) all[c] = c;
    return all;
}

TEST(MixedModel, RefusesWhatItCannotFitAndSaysWhy) {
    struct Case {
        const char* What;
        TStudy Study;
        std::optional<Study::TRandomEffects> Effects;
        const char* Note;
    };
    // The inner lambda captures c by value, because it is called after the outer one has returned.
    const auto paired = [](std::size_t c) { return [c](std::size_t) { return AllOf(c); }; };
    const auto first = [](std::size_t) { return std::vector<std::size_t>{0}; };
    // The sizes sit on the limits. One condition has 2 fixed effects, met by 2 observers with 1
    // point; 3 observers with 2 random effects each make 6, met by 6 points. Nine conditions give
    // 18 random effects per observer and 18 * 19 / 2 = 171 covariance parameters; o % 2 never
    // reaches c2.
    const Case cases[] = {
        {"one observer", MadeUpStudy(2, 1, 12, paired(2)), std::nullopt,
         "the mixed model needs at least two analysed observers (1 here)"},
        {"a condition without observers",
         MadeUpStudy(3, 4, 12, [](std::size_t o) { return std::vector<std::size_t>{o % 2}; }), std::nullopt,
         "the mixed model is not fitted: condition \"c2\" has no analysed observer"},
        {"as many points as fixed effects", MadeUpStudy(1, 2, 1, first), std::nullopt,
         "the mixed model is not fitted: 2 points are too few for its 2 fixed effects"},
        {"as many points as random effects", MadeUpStudy(1, 3, 2, first), std::nullopt,
         "the mixed model is not fitted: 6 points are too few for its 6 random effects (as lme4, more points "
         "than random effects are needed)"},
        {"maximal beyond 8 conditions", MadeUpStudy(9, 3, 12, paired(9)), Study::TRandomEffects::Maximal,
         "maximal random effects are refused beyond 8 conditions (9 here): they would have 171 covariance "
         "parameters; ask for slope"},
        {"beyond 50 conditions", MadeUpStudy(51, 3, 6, paired(51)), Study::TRandomEffects::Slope,
         "the mixed model is not fitted beyond 50 conditions (51 here): its 102 fixed effects would make it slow "
         "and its tables unreadable"},
    };
    for (const Case& c : cases) {
        const TMixedModel m = FitStudy(c.Study, c.Effects);
        EXPECT_FALSE(m.Fitted) << c.What;
        EXPECT_EQ(m.Note, c.Note) << c.What;
        EXPECT_TRUE(m.FixedEffects.empty() && !m.ConditionTest && !m.REMLCriterion) << c.What;
    }
}

TEST(MixedModel, AStudyWhoseStimuliTakeOneValueIsRefusedNotRaised) {
    TStudy study = MadeUpStudy(2, 4, 6, [](std::size_t) { return AllOf(2); });
    // With a constant log(Stimulus), slope and intercept cannot be told apart. Only the values
    // change, so the 48 points still exceed the random effects and the refusal is not the one for
    // too few points.
    for (UAnalysis::TDataSet& set : study.Sets) std::fill(set.Stimulus.begin(), set.Stimulus.end(), 4.0L);
    const TMixedModel m = FitStudy(study, std::nullopt);
    EXPECT_FALSE(m.Fitted);
    EXPECT_EQ(m.Note,
              "the mixed model is not fitted: its fixed effects cannot all be estimated (some "
              "condition's stimuli take a single value)");
}

TEST(MixedModel, TwoThousandConditionsReturnAtOnceWithTheReason) {
    // o / 2 puts two observers in each condition, 0 and 1 in c0 up to 3998 and 3999 in c1999, so
    // no condition is empty and the number of conditions is the reason given.
    const TStudy study = MadeUpStudy(2000, 4000, 6, [](std::size_t o) { return std::vector<std::size_t>{o / 2}; });
    // Started after the study is built, so the limit covers the call to the model alone.
    const auto start = std::chrono::steady_clock::now();
    const TMixedModel m = FitStudy(study, std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_FALSE(m.Fitted);
    EXPECT_EQ(m.Note,
              "the mixed model is not fitted beyond 50 conditions (2000 here): its 4000 fixed effects would "
              "make it slow and its tables unreadable");
}

TEST(MixedModel, DefaultRandomEffectsAreMaximalForFewPairedConditionsElseSlope) {
    struct Case {
        const char* What;
        TStudy Study;
        std::optional<Study::TRandomEffects> Effects;
        Study::TRandomEffects Chosen;
        // Note is compared as an ending, so an empty one accepts whatever note the fit leaves.
        std::string Formula, Note;
    };
    const auto paired = [](std::size_t c) { return [c](std::size_t) { return AllOf(c); }; };
    const std::string interaction = "log(Rating) ~ log(Stimulus) * Condition + ";
    // Five paired conditions would give 10 random effects per observer, hence 10 * 11 / 2 = 55
    // covariance parameters. In the independent study an observer sees one condition, o % 2, so
    // differences between conditions cannot be seen within an observer.
    const Case cases[] = {
        {"paired, 2 conditions", MadeUpStudy(2, 8, 12, paired(2)), std::nullopt, Study::TRandomEffects::Maximal,
         interaction + "(log(Stimulus) * Condition | Observer)", ""},
        {"independent", MadeUpStudy(2, 8, 12, [](std::size_t o) { return std::vector<std::size_t>{o % 2}; }),
         std::nullopt, Study::TRandomEffects::Slope, interaction + "(log(Stimulus) | Observer)", ""},
        {"paired, 5 conditions", MadeUpStudy(5, 8, 12, paired(5)), std::nullopt, Study::TRandomEffects::Slope,
         interaction + "(log(Stimulus) | Observer)",
         "random slopes only (log(Stimulus) | Observer): beyond 4 conditions the maximal model's 55 covariance "
         "parameters are not chosen by default"},
        {"slope asked", MadeUpStudy(2, 8, 12, paired(2)), Study::TRandomEffects::Slope, Study::TRandomEffects::Slope,
         interaction + "(log(Stimulus) | Observer)", ""},
    };
    for (const Case& c : cases) {
        const TMixedModel m = FitStudy(c.Study, c.Effects);
        EXPECT_EQ(m.RandomEffects, c.Chosen) << c.What;
        EXPECT_EQ(m.Formula, c.Formula) << c.What;
        // The choice's note comes after any note of the fit (a singular fit here and there).
        EXPECT_TRUE(m.Note.ends_with(c.Note)) << c.What << ": " << m.Note;
        EXPECT_TRUE(m.Fitted) << c.What;
        // One exponent per condition is due whichever random effects were chosen.
        EXPECT_EQ(m.Exponents.size(), c.Study.Conditions.size()) << c.What;
    }
}

TEST(MixedModel, ACancelFlagSetEndsTheFitWithECancelled) {
    const TStudy study = MadeUpStudy(2, 8, 12, [](std::size_t) { return AllOf(2); });
    // Set before the call, so the outcome does not depend on timing between threads. The study has
    // the shape of the paired one fitted above, so it would otherwise give a model.
    const std::atomic<bool> cancel{true};
    EXPECT_THROW(Study::FitMixedModel(study.Conditions, true, study.Points, {}, &cancel), Study::ECancelled);
}

}  // namespace
