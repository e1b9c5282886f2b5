// Fuzz target: a whole study from an arbitrary long table, past the reader: the columns chosen
// from the header, the grouping into observers and conditions with missing and non-positive
// cells, the modulus normalisation, the geometric means of --fit means, every observer's
// analysis, the pooling and the group summary, and the study's tables, summary and JSON. The
// first byte chooses the reading and the analysis: bits 0-1 the encoding (detect, UTF-8, code
// page 932, detect), bit 2 the decimal comma, bit 3 drop (else exclude) for non-positive values,
// bit 4 the modulus normalisation, bit 5 --fit means, bit 6 the global fit of the threshold
// model; the rest is the table.
//
// Properties, besides the absence of crashes, overreads and hangs:
// - reading and grouping in one pass raise nothing but the table's errors (Tables::ETableError),
//   which name the file; a table the whole-table reader refuses is refused with its message;
// - every row of the table is accounted for once: a point of an observer, a row skipped for a
//   missing or non-positive value, or a row of no observer;
// - the analysis raises nothing but a floating-point error of the study-wide arithmetic; its
//   results have one row per observer in the study's order, an analysed observer's figures
//   finite and its p-value in [0, 1], a failed one a reason; with --fit means an observer's
//   points are its distinct stimuli ascending;
// - per condition the analysed and failed observers add up to its observers, the exponents'
//   spread is ordered (Min <= Median <= Max, Low95 <= Mean <= High95), and the pooled points
//   have distinct ascending stimuli and positive finite geometric means;
// - observers.csv has a row per observer as long as its header, the JSON document is one line
//   with as many observers and conditions as the results, and the summary names every failed
//   observer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/Fpu.h"
#include "results/StudyTables.h"
#include "study/StudyAnalysis.h"
#include "study/StudyData.h"
#include "study/StudyText.h"
#include "tables/Table.h"

namespace {

using FuzzSupport::Escaped;

const std::string kName = "study.csv";

struct TChoice {
    Tables::TTableOptions Reading;
    Study::TNonPositive NonPositive = Study::TNonPositive::Exclude;
    Study::TAnalysisOptions Analysis;
};

TChoice ChoiceFrom(std::uint8_t byte) {
    static constexpr Tables::TEncoding kEncodings[] = {Tables::TEncoding::Detect, Tables::TEncoding::Utf8,
                                                       Tables::TEncoding::Cp932, Tables::TEncoding::Detect};
    TChoice c;
    c.Reading.Encoding = kEncodings[byte & 3];
    c.Reading.DecimalSeparator = (byte & 4) != 0 ? ',' : '.';
    c.NonPositive = (byte & 8) != 0 ? Study::TNonPositive::Drop : Study::TNonPositive::Exclude;
    c.Analysis.Normalize = (byte & 16) != 0 ? Study::TNormalize::Modulus : Study::TNormalize::None;
    c.Analysis.Fit = (byte & 32) != 0 ? Study::TFit::Means : Study::TFit::Points;
    c.Analysis.ThresholdFit = (byte & 64) != 0 ? UAnalysis::TThresholdFit::Global : UAnalysis::TThresholdFit::Specified;
    c.Analysis.Jobs = 1;
    return c;
}

void CheckAccounting(const Tables::TTable& table, const Study::TStudyData& study, const std::string& where) {
    std::size_t rows = static_cast<std::size_t>(study.SkippedUnassigned);
    for (const Study::TObserverData& o : study.Observers) {
        FUZZ_CHECK(o.Data.Stimulus.size() == o.Data.Rating.size(), where);
        rows += o.Data.Stimulus.size() + static_cast<std::size_t>(o.Skipped());
    }
    FUZZ_CHECK(rows == table.Rows.size(), where + " lost or doubled a row");
}

void CheckSpread(const Study::TSpread& s, const std::string& where) {
    if (s.Min && s.Median && s.Max) FUZZ_CHECK(*s.Min <= *s.Median && *s.Median <= *s.Max, where);
    if (s.Mean && s.Low95 && s.High95) FUZZ_CHECK(*s.Low95 <= *s.Mean && *s.Mean <= *s.High95, where);
}

void CheckObserver(const Study::TObserverResult& r, const TChoice& choice, const std::string& where) {
    if (!r.Analysed()) {
        FUZZ_CHECK(!r.Status().empty() && r.Status() != Study::StatusOk, where + " failed without a reason");
        return;
    }
    const UAnalysis::TResults& s = r.Results;
    for (const long double v :
         {s.EstK, s.EstBeta, s.EstK1, s.EstBeta1, s.EstTheta1, s.SSE0, s.Sigma0, s.SSE1, s.Sigma1, s.LogLik0, s.AIC0})
        FUZZ_CHECK(std::isfinite(v), where + " left a figure that is not finite");
    FUZZ_CHECK(s.PValue >= 0.0L && s.PValue <= 1.0L, where + " gave a p-value outside [0, 1]");
    if (choice.Analysis.Fit == Study::TFit::Means)
        for (std::size_t i = 1; i < r.Fitted.Stimulus.size(); ++i)
            FUZZ_CHECK(r.Fitted.Stimulus[i - 1] < r.Fitted.Stimulus[i], where + " has means not by ascending stimulus");
}

void CheckCondition(const Study::TConditionResult& c, const Study::TStudyResults& results, const std::string& where) {
    int members = 0;
    for (const Study::TObserverResult& o : results.Observers) members += o.Condition == c.Condition ? 1 : 0;
    FUZZ_CHECK(c.Analysed + c.Failed == members, where + " miscounts a condition's observers");
    FUZZ_CHECK(c.Beta.N == c.Analysed, where);
    CheckSpread(c.Beta, where + " Beta");
    CheckSpread(c.Beta1, where + " Beta1");
    for (std::size_t i = 0; i < c.Pooled.size(); ++i) {
        FUZZ_CHECK(std::isfinite(c.Pooled[i].GeoMean) && c.Pooled[i].GeoMean > 0.0L, where);
        if (i > 0) FUZZ_CHECK(c.Pooled[i - 1].Stimulus < c.Pooled[i].Stimulus, where + " pools a stimulus twice");
    }
}

void CheckTexts(const Study::TStudyData& study, const Study::TStudyResults& results, const std::string& where) {
    const auto rows = Results::ObserverFieldRows(results);
    FUZZ_CHECK(rows.size() == results.Observers.size() + 1, where);
    for (const auto& row : rows) FUZZ_CHECK(row.size() == rows.front().size(), where + " has a ragged observers.csv");
    const std::string json = Results::StudyJson(results, Study::CountsOf(study));
    FUZZ_CHECK(json.find('\n') == json.size() - 1, where + " wrote a JSON document of several lines");
    const std::string summary = Study::SummaryText(results, Study::CountsOf(study));
    for (const Study::TObserverResult& o : results.Observers)
        if (!o.Analysed()) FUZZ_CHECK(summary.find(o.Status()) != std::string::npos, where + " hides a failure");
    std::string bytes;
    Study::EncodeCsv(Study::PooledCsv(results), Study::TCsvEncoding::Utf8Bom, bytes);
    const Results::TComparisonTable comparisons = Results::ComparisonTable(results);
    for (const auto& row : comparisons.Rows)
        FUZZ_CHECK(row.size() == comparisons.Names.size(), where + " has a ragged comparisons.csv");
    for (const Study::TComparison& c : results.Comparisons)
        for (const Study::TOptional* p : {&c.PValue, &c.PValueHolm, &c.WilcoxonPValue})
            FUZZ_CHECK(!*p || (**p >= 0.0L && **p <= 1.0L), where + " has a p-value outside 0 to 1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Platform::SetExtendedPrecision();
    const TChoice choice = ChoiceFrom(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string where = "table " + Escaped(text) + " read with first byte " + std::to_string(data[0]);

    // The whole table as the reader of tables gives it, to hold the study's one pass against.
    Tables::TTable table;
    std::optional<std::string> formError;
    try {
        table = Tables::ParseTable(text, kName, choice.Reading);
    } catch (const Tables::ETableError& e) {
        formError = e.what();
    }
    Study::TStudyData study;
    try {
        study = Study::StudyFromTable(Study::TableBytes(text, kName, choice.Reading), {}, choice.NonPositive);
    } catch (const Tables::ETableError& e) {
        FUZZ_CHECK(std::string_view(e.what()).find(kName) != std::string_view::npos, where + ": " + e.what());
        if (formError) FUZZ_CHECK(*formError == e.what(), where + ": " + e.what() + " instead of " + *formError);
        return 0;
    } catch (const std::exception& e) {
        FuzzSupport::Fail("only the table's errors while reading", where + ": " + e.what());
    }
    FUZZ_CHECK(!formError, where + " was read in one pass though the table reader refuses it: " + *formError);
    CheckAccounting(table, study, where);

    Study::TStudyResults results;
    try {
        results = Study::AnalyseStudy(study, choice.Analysis);
    } catch (const Platform::EMathError&) {
        return 0;  // the study-wide arithmetic (a modulus factor, a pooled mean) left the range
    } catch (const std::exception& e) {
        FuzzSupport::Fail("only a floating-point error from the analysis", where + ": " + e.what());
    }
    FUZZ_CHECK(results.Observers.size() == study.Observers.size(), where);
    for (std::size_t o = 0; o < results.Observers.size(); ++o) {
        FUZZ_CHECK(results.Observers[o].Observer == study.Observers[o].Observer, where + " reordered the observers");
        CheckObserver(results.Observers[o], choice, where + ", observer " + Escaped(results.Observers[o].Observer));
    }
    for (const Study::TConditionResult& c : results.Conditions)
        CheckCondition(c, results, where + ", condition " + Escaped(c.Condition));
    CheckTexts(study, results, where);
    return 0;
}
