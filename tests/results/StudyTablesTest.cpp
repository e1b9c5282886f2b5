// The mixed model as the study's tables and JSON document show it, from a hand-made model (the
// fit itself is tested with the study): the member "mixedModel" and its shape, mixed-model.csv's
// rows under one header, the summary's lines, and the words of --mixed and --random-effects in a request.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "results/MixedModelFixture.h"
#include "results/StudyRequest.h"
#include "results/StudyTables.h"
#include "support/JsonValue.h"

namespace {

using JsonValue::Value;

using MixedModelFixture::HandMadeStudy;

// Takes a hand-made fitted model through the JSON document, the CSV table and the summary text,
// and compares each with figures written out here. No model is fitted, so a failure points at the
// writing and not at the numerics. Tests that need a model not asked for or not fitted change
// their own copy of the fixture, and the refused model starts from an empty study. The last test
// stands apart: it sends option words through ParseRequest and AnalysisOptions and looks at the
// settings that come out.
std::set<std::string> Keys(const Value& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.members) keys.insert(key);
    return keys;
}

// Writes the whole study as JSON, parses it back and picks one member, so the tests see values and
// not spacing. The result is returned by value because the parsed document is a temporary that
// ends with this statement.
Value MixedMember(const Study::TStudyResults& results) {
    return JsonValue::Parse(Results::StudyJson(results, {}))["mixedModel"];
}

TEST(MixedModelJson, HoldsTheModelWithRsTermNamesAndNullWhereUndefined) {
    const Value m = MixedMember(HandMadeStudy());
    ASSERT_EQ(m.kind, Value::Object);
    // Comparing sets finds a missing key as well as an added one, but says nothing of their order.
    EXPECT_EQ(Keys(m), (std::set<std::string>{"Formula", "RandomEffects", "NumData", "Observers", "REMLCriterion",
                                              "SDResidual", "Singular", "Converged", "Note", "FixedEffects",
                                              "RandomEffectsSD", "Correlations", "Exponents", "ConditionTest"}));
    EXPECT_EQ(m["Formula"].text, "log(Rating) ~ log(Stimulus) * Condition + (log(Stimulus) | Observer)");
    EXPECT_EQ(m["RandomEffects"].text, "slope");
    EXPECT_EQ(m["NumData"].number, 48);
    EXPECT_EQ(m["REMLCriterion"].number, -12.5L);
    // The fixture does not set Singular, so this is the default of the struct; Converged is set to
    // true there.
    EXPECT_FALSE(m["Singular"].boolean);
    EXPECT_TRUE(m["Converged"].boolean);

    // Asserted first because the lines below index the second and third rows.
    ASSERT_EQ(m["FixedEffects"].items.size(), 3u);
    const Value& slope = m["FixedEffects"][1];
    EXPECT_EQ(Keys(slope),
              (std::set<std::string>{"Term", "Estimate", "StdError", "DF", "T", "PValue", "Low95", "High95"}));
    EXPECT_EQ(slope["Term"].text, "log(Stimulus)");
    // 0.001 has no finite binary form, unlike 0.5 or 0.0625, so this equality needs the JSON text
    // to read back as exactly the same value.
    EXPECT_EQ(slope["PValue"].number, 0.001L);
    // The fixture gives ConditionB an estimate and a standard error and leaves these five empty;
    // each must be present as null and not dropped from the object.
    for (const char* undefined : {"DF", "T", "PValue", "Low95", "High95"})
        EXPECT_EQ(m["FixedEffects"][2][undefined].kind, Value::Null) << undefined;

    EXPECT_EQ(Keys(m["RandomEffectsSD"][0]), (std::set<std::string>{"Term", "SD"}));
    // An SD of zero is a defined figure and must stay a number, unlike the undefined correlation
    // below, which is null.
    EXPECT_EQ(m["RandomEffectsSD"][1]["SD"].number, 0.0L);
    EXPECT_EQ(Keys(m["Correlations"][0]), (std::set<std::string>{"Term1", "Term2", "Correlation"}));
    EXPECT_EQ(m["Correlations"][0]["Correlation"].kind, Value::Null);
    EXPECT_EQ(Keys(m["Exponents"][1]),
              (std::set<std::string>{"Condition", "Estimate", "StdError", "DF", "Low95", "High95"}));
    EXPECT_EQ(m["Exponents"][1]["Condition"].text, "B");

    const Value& test = m["ConditionTest"];
    EXPECT_EQ(Keys(test), (std::set<std::string>{"F", "NumDF", "DenDF", "FPValue", "LRChiSquare", "LRDF", "LRPValue"}));
    EXPECT_EQ(test["LRDF"].number, 1);
    EXPECT_EQ(test["FPValue"].number, 0.125L);
}

TEST(MixedModelJson, IsNullWhenNotAskedAndItsTestNullWithoutConditions) {
    Study::TStudyResults notAsked = HandMadeStudy();
    // The fitted model is still in the struct, so this shows that MixedAsked alone is enough to
    // make the member null.
    notAsked.MixedAsked = false;
    EXPECT_EQ(MixedMember(notAsked).kind, Value::Null);

    Study::TStudyResults oneCondition = HandMadeStudy();
    // The rest of the model stays fitted; just the test is gone, and its key must remain with a
    // null value.
    oneCondition.Mixed.ConditionTest.reset();
    EXPECT_EQ(MixedMember(oneCondition)["ConditionTest"].kind, Value::Null);

    // A model refused: its note says why, its figures null, its lists empty.
    Study::TStudyResults refused;
    // Nothing but the request and the note is set, so the member must be an object even with no
    // figures: null is kept for a model that was not asked for.
    refused.MixedAsked = true;
    refused.Mixed.Note = "fewer than two observers";
    const Value m = MixedMember(refused);
    EXPECT_EQ(m["Note"].text, "fewer than two observers");
    EXPECT_EQ(m["REMLCriterion"].kind, Value::Null);
    EXPECT_TRUE(m["FixedEffects"].items.empty());
}

TEST(MixedModelTable, WritesEveryRowUnderOneHeader) {
    // Sections in order: the fixed effects, the SDs (the residual's last), the correlations, the
    // exponents, then the two tests; a cell a row does not have is empty.
    const std::string expected =
        "Section,Term,Term2,Condition,Estimate,StdError,DF,DenDF,Statistic,PValue,Low95,High95\r\n"
        "FixedEffect,(Intercept),,,0.5,0.125,3,,4,0.03125,0.25,0.75\r\n"
        "FixedEffect,log(Stimulus),,,0.75,0.0625,2.5,,12,0.001,0.5,1\r\n"
        "FixedEffect,ConditionB,,,-0.25,0.125,,,,,,\r\n"
        "RandomSD,(Intercept),,,0.375,,,,,,,\r\n"
        "RandomSD,log(Stimulus),,,0,,,,,,,\r\n"
        "RandomSD,Residual,,,0.25,,,,,,,\r\n"
        "Correlation,(Intercept),log(Stimulus),,,,,,,,,\r\n"
        "Exponent,,,A,0.75,0.0625,2.5,,,,0.5,1\r\n"
        "Exponent,,,B,0.625,0.0625,2.5,,,,0.375,0.875\r\n"
        "FTest,log(Stimulus):Condition,,,,,1,2.5,4,0.125,,\r\n"
        "LRTest,log(Stimulus):Condition,,,,,1,,3.5,0.0625,,\r\n";
    // The two tests share the columns of the other rows: the F test puts its numerator df 1 under
    // DF and 2.5 under DenDF, while the likelihood ratio test has one df and leaves DenDF empty.
    EXPECT_EQ(Results::MixedModelCsv(HandMadeStudy()), expected);
    const Results::TResultTable table = Results::MixedModelTable(HandMadeStudy());
    // Three fixed effects, two random SDs and the residual's, one correlation, two exponents and
    // two tests make 3 + 3 + 1 + 2 + 2 = 11.
    EXPECT_EQ(table.Rows.size(), 11u);
    // A row must hold a value for each of the twelve columns, empty or not, or its cells would
    // shift under the wrong names.
    for (const auto& row : table.Rows) EXPECT_EQ(row.Values.size(), table.Names.size());
}

TEST(MixedModelTable, MakesConditionsSpreadsheetSafeUnlessRawAndHasOnlyItsHeaderWhenNotFitted) {
    Study::TStudyResults results = HandMadeStudy();
    // A spreadsheet takes a cell that begins with "=" for a formula.
    results.Mixed.Exponents[1].Condition = "=B";
    const std::string safe = Results::MixedModelCsv(results), raw = Results::MixedModelCsv(results, true);
    // The search starts at the line break and counts the commas, so it matches the Condition cell
    // of an Exponent row and not the same text elsewhere. The safe form has an apostrophe before
    // the "=", the raw form has none.
    EXPECT_NE(safe.find("\r\nExponent,,,'=B,"), std::string::npos) << safe;
    EXPECT_NE(raw.find("\r\nExponent,,,=B,"), std::string::npos) << raw;

    // The figures are still in the struct; with Fitted false they must not be written.
    results.Mixed.Fitted = false;
    EXPECT_EQ(Results::MixedModelCsv(results),
              "Section,Term,Term2,Condition,Estimate,StdError,DF,DenDF,Statistic,PValue,Low95,High95\r\n");
}

TEST(MixedModelSummary, SaysTheModelInAFewLinesAndNothingWhenNotAsked) {
    const std::string expected =
        "\nMixed model: log(Rating) ~ log(Stimulus) * Condition + (log(Stimulus) | Observer)\n"
        "  REML fit to 48 points of 4 observers; REML criterion -12.500, residual SD 0.2500\n"
        "  Exponent (A): 0.7500 (SE 0.0625, df 2.5), 95 % confidence interval 0.5000 to 1.0000\n"
        "  Exponent (B): 0.6250 (SE 0.0625, df 2.5), 95 % confidence interval 0.3750 to 0.8750\n"
        "  Exponent differs between conditions: F(1, 2.5) = 4.000, p = 0.125; likelihood ratio chi-square(1) = "
        "3.500, p = 0.0625\n"
        "  Note: slope: no observer is seen in two conditions\n";
    Study::TStudyResults results = HandMadeStudy();
    const std::string summary = Study::SummaryText(results, {});
    // The sizes are unsigned, so a shorter summary would make the subtraction below wrap round and
    // substr throw.
    ASSERT_GE(summary.size(), expected.size());
    // Compares the end of the text, so the model's section must be the last thing in the summary.
    EXPECT_EQ(summary.substr(summary.size() - expected.size()), expected);

    results.Mixed.Fitted = false;
    results.Mixed.Note = "fewer than two observers";
    EXPECT_NE(Study::SummaryText(results, {}).find("\nMixed model: not fitted: fewer than two observers\n"),
              std::string::npos);
    // Fitted is still false and the note still set, yet the section must go altogether: not asked
    // comes before not fitted.
    results.MixedAsked = false;
    EXPECT_EQ(Study::SummaryText(results, {}).find("Mixed model"), std::string::npos);
}

TEST(MixedModelOptions, WordsFillTheAnalysisAndMistakesAreRefused) {
    using Study::TRandomEffects;
    // One command line and what must come of it. Read is the result of ParseRequest and Error its
    // message, empty on success. Fit and Effects are compared just for requests that were read, so
    // in the refused rows they have no effect on the test.
    struct Case {
        std::vector<std::string> Options;
        bool Read;
        bool Fit;
        std::optional<TRandomEffects> Effects;
        std::string Error;
    };
    const Case cases[] = {
        {{}, true, true, std::nullopt, ""},  // reml, the random effects chosen by the data
        {{"--mixed", "reml"}, true, true, std::nullopt, ""},
        {{"--mixed", "none"}, true, false, std::nullopt, ""},
        {{"--random-effects", "slope"}, true, true, TRandomEffects::Slope, ""},
        {{"--random-effects", "maximal"}, true, true, TRandomEffects::Maximal, ""},
        {{"--mixed", "reml", "--random-effects", "maximal"}, true, true, TRandomEffects::Maximal, ""},
        {{"--mixed", "ml"}, false, true, std::nullopt, "--mixed must be reml or none, not \"ml\""},
        {{"--mixed", "REML"}, false, true, std::nullopt, "--mixed must be reml or none, not \"REML\""},
        {{"--random-effects", "intercept"},
         false,
         true,
         std::nullopt,
         "--random-effects must be slope or maximal, not \"intercept\""},
        {{"--mixed", "none", "--random-effects", "slope"},
         false,
         false,
         TRandomEffects::Slope,
         "--random-effects applies to the mixed model, which --mixed none turns off"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.Options;
        // The table's name comes after the options in each case, so the cases differ in their
        // options alone.
        args.push_back("table.csv");
        Results::TStudyRequest request;
        std::string error;
        const bool read = Results::ParseRequest(args, request, error);
        // Added to each check, because the loop would otherwise not say which command line failed.
        const std::string shown = ::testing::PrintToString(c.Options);
        EXPECT_EQ(read, c.Read) << shown;
        EXPECT_EQ(error, c.Error) << shown;
        // A refused request has no settings worth turning into analysis options.
        if (!read) continue;
        const Study::TMixedOptions mixed = Results::AnalysisOptions(request).Mixed;
        EXPECT_EQ(mixed.Fit, c.Fit) << shown;
        EXPECT_EQ(mixed.RandomEffects, c.Effects) << shown;
    }
}

}  // namespace
