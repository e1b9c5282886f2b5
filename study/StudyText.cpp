/*
 * Turns a study's results into a comma-separated table of pooled points and a readable summary.
 * Table cells pass through NumberText or SpreadsheetCell, then CsvField by way of CsvRow, and
 * EncodeCsv converts a finished UTF-8 text to its final bytes. The summary takes its reading
 * counts from CountsOf and is put together by SummaryText from helpers that each return whole
 * lines, or nothing when their section does not apply. Table numbers keep full precision and leave
 * undefined values empty, while the summary rounds them and shows a dash. The functions share no
 * state, so their order matters only along these two paths.
 */
#include "study/StudyText.h"

#include <charconv>
#include <cmath>

#include "platform/TextFile.h"
#include "platform/TextToFloat.h"

namespace Study {

namespace {

// Decimal text with `decimals` digits after the point, for the readable summary.
std::string Fixed(long double value, int decimals) {
    // An undefined optional also comes out as a dash, so the summary has one mark for a figure
    // that is missing, infinite or not a number.
    if (!std::isfinite(value)) return "-";
    char buffer[128];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // Fixed notation writes out every digit before the point, so a value such as 1e200 needs over
    // 200 characters and does not fit the buffer. The shortest text, which may use an exponent,
    // then stands in for it.
    if (ec != std::errc()) return NumberText(value);
    return std::string(buffer, end);
}
std::string Fixed(const TOptional& value, int decimals) { return value ? Fixed(*value, decimals) : "-"; }

// Six significant digits, for k, which may be of any size.
std::string Significant(long double value) {
    char buffer[128];
    // General format with precision 6 drops trailing zeros and moves to an exponent for very large
    // or small values: 1234567 becomes 1.23457e+06 and 0.5 stays 0.5.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (ec != std::errc()) return NumberText(value);
    return std::string(buffer, end);
}
std::string Significant(const TOptional& value) { return value ? Significant(*value) : "-"; }

// Only exactly 1 takes the singular, so 0 reads as "0 observers". Both forms are whole phrases,
// which lets a caller inflect a verb along with its noun.
std::string Plural(int n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Gives two lines. The second is padded by the length of the name, so that "95 %" stands under
// "mean" of the first. The length is counted in bytes, so the alignment holds for ASCII names.
std::string SpreadLine(const std::string& name, const TSpread& s) {
    return "  " + name + ": mean " + Fixed(s.Mean, 4) + ", SD " + Fixed(s.SD, 4) + ", median " + Fixed(s.Median, 4) +
           ", range " + Fixed(s.Min, 4) + " to " + Fixed(s.Max, 4) + "\n" + "  " + std::string(name.size(), ' ') +
           "  95 % confidence interval of the mean: " + Fixed(s.Low95, 4) + " to " + Fixed(s.High95, 4) + "\n";
}

std::string PooledLines(const TConditionResult& c) {
    std::string text =
        "  Pooled geometric means (" + Plural(static_cast<int>(c.Pooled.size()), "stimulus", "stimuli") + "): ";
    // Without a fit the status takes the place of the figures, and neither PooledResults nor
    // PooledStatistics is read.
    if (!c.PooledAnalysed) return text + "not fitted: " + c.PooledStatus + "\n";
    const UAnalysis::TResults& r = c.PooledResults;
    text += "R = " + Significant(r.EstK) + " * S^" + Fixed(r.EstBeta, 4);
    if (c.PooledStatistics.RSquared0) text += " (r^2 " + Fixed(*c.PooledStatistics.RSquared0, 4) + ")";
    // The sign is moved into the operator so that the formula never shows two in a row: a theta1
    // of 0.5 gives "(S - 0.5000)" and one of -0.5 gives "(S + 0.5000)".
    const std::string shift = r.EstTheta1 < 0.0L ? " + " + Fixed(-r.EstTheta1, 4) : " - " + Fixed(r.EstTheta1, 4);
    text += "\n    threshold model: R = " + Significant(r.EstK1) + " * (S" + shift + ")^" + Fixed(r.EstBeta1, 4) + "\n";
    text += "    AICc " + Fixed(c.PooledStatistics.AICc0, 3) + " (power) and " + Fixed(c.PooledStatistics.AICc1, 3) +
            " (threshold); likelihood ratio " + Fixed(c.PooledStatistics.LRStatistic, 3) +
            ", p = " + Significant(c.PooledStatistics.LRPValue) + "\n";
    if (!c.PooledStatistics.Note.empty()) text += "    not tested: " + c.PooledStatistics.Note + "\n";
    return text;
}

// The mixed model in a few lines: the formula, the fit, each condition's exponent with its
// interval, the tests of a difference between conditions and the note; none when not asked.
std::string MixedModelLines(const TStudyResults& results) {
    // The empty text lets SummaryText append this section without asking whether the model was
    // wanted.
    if (!results.MixedAsked) return {};
    const TMixedModel& m = results.Mixed;
    // In an unfitted model Note carries the reason. In a fitted one it is an extra remark, added
    // as the last line.
    if (!m.Fitted) return "\nMixed model: not fitted: " + m.Note + "\n";
    std::string text = "\nMixed model: " + m.Formula + "\n";
    text += "  REML fit to " + Plural(m.NumData, "point", "points") + " of " +
            Plural(m.Observers, "observer", "observers") + "; REML criterion " + Fixed(m.REMLCriterion, 3) +
            ", residual SD " + Fixed(m.SDResidual, 4) + (m.Singular ? "; singular" : "") +
            (m.Converged ? "" : "; not converged") + "\n";
    // One line per exponent. Without a condition column the name in parentheses is left out, since
    // there is nothing to tell apart.
    for (const TGroupExponent& e : m.Exponents)
        text += "  Exponent" + (results.HasCondition ? " (" + e.Condition + ")" : std::string()) + ": " +
                Fixed(e.Estimate, 4) + " (SE " + Fixed(e.StdError, 4) + ", df " + Fixed(e.DF, 1) +
                "), 95 % confidence interval " + Fixed(e.Low95, 4) + " to " + Fixed(e.High95, 4) + "\n";
    // The test is optional, and its line is left out when there is none. DenDF gets a decimal
    // because it need not be a whole number, unlike the integer LRDF.
    if (const auto& t = m.ConditionTest)
        text += "  Exponent differs between conditions: F(" + Fixed(t->NumDF, 0) + ", " + Fixed(t->DenDF, 1) +
                ") = " + Fixed(t->F, 3) + ", p = " + Significant(t->FPValue) + "; likelihood ratio chi-square(" +
                std::to_string(t->LRDF) + ") = " + Fixed(t->LRChiSquare, 3) + ", p = " + Significant(t->LRPValue) +
                "\n";
    if (!m.Note.empty()) text += "  Note: " + m.Note + "\n";
    return text;
}

}  // namespace

std::string NumberText(long double value) {
    if (!std::isfinite(value)) return {};
    char buffer[128];
    // Without a format or precision, to_chars picks the shortest text that reads back exactly,
    // whatever the locale. That takes far fewer than 128 characters, so Fixed and Significant can
    // rely on it when their own text does not fit.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string NumberText(const TOptional& value) { return value ? NumberText(*value) : std::string(); }

std::string CsvField(std::string_view text) {
    // The test for an empty text must come before front() and back(), which are undefined on an
    // empty view. An empty field is written as nothing at all, without quotes.
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return std::string(text);
    std::string field = "\"";
    for (char c : text) {
        // A quote inside the field is written twice, so that a reader does not take it for the
        // closing one: a"b becomes "a""b".
        if (c == '"') field += '"';
        field += c;
    }
    return field + "\"";
}

std::string CsvRow(const std::vector<std::string>& fields) {
    std::string row;
    // The comma goes before every field but the first, so there is no trailing comma. An empty
    // list gives a bare line end.
    for (std::size_t i = 0; i < fields.size(); ++i) row += (i == 0 ? "" : ",") + CsvField(fields[i]);
    return row + "\r\n";
}

std::string SpreadsheetCell(std::string_view cell) {
    long double number = 0.0L;
    const bool formulaLike = !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
    // The parse matters only for its success, and number is discarded. It runs only for cells with
    // a suspect first character: "-1.5" parses and stays, "-abc" does not and becomes "'-abc", and
    // "abc" is returned without a parse.
    if (!formulaLike || Platform::TextToFloat(cell, '.', number)) return std::string(cell);
    return "'" + std::string(cell);
}

std::string PooledCsv(const TStudyResults& results, bool rawText) {
    std::vector<std::string> header;
    // The condition column depends on the same flag here and in the rows below. Both must change
    // together, or the cells would no longer stand under their headers.
    if (results.HasCondition) header.push_back("Condition");
    for (const char* name : {"Stimulus", "N", "GeoMean", "GeoSD"}) header.push_back(name);
    std::string text = CsvRow(header);
    for (const TConditionResult& c : results.Conditions)
        for (const TPooledPoint& p : c.Pooled) {
            std::vector<std::string> row;
            // SpreadsheetCell has to see the raw name, before CsvRow quotes it. For "=a,b" the
            // apostrophe then lands inside the quotes, whereas after quoting the first character
            // would be a quote and the test would miss the equals sign.
            if (results.HasCondition) row.push_back(rawText ? c.Condition : SpreadsheetCell(c.Condition));
            row.push_back(NumberText(p.Stimulus));
            row.push_back(std::to_string(p.N));
            row.push_back(NumberText(p.GeoMean));
            row.push_back(NumberText(p.GeoSD));
            text += CsvRow(row);
        }
    return text;
}

bool EncodeCsv(const std::string& utf8, TCsvEncoding encoding, std::string& bytes) {
    switch (encoding) {
        case TCsvEncoding::Utf8Bom:
            // These three bytes are the UTF-8 byte-order mark, and they stand once, ahead of the
            // whole text.
            bytes = "\xEF\xBB\xBF" + utf8;
            return true;
        case TCsvEncoding::Utf8:
            bytes = utf8;
            return true;
        case TCsvEncoding::Cp932:
            return Platform::Utf8ToCp932(utf8, bytes);
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new encoding is not handled above.
    return false;
}

TReadingCounts CountsOf(const TStudyData& study) {
    TReadingCounts counts;
    counts.SkippedUnassigned = study.SkippedUnassigned;
    for (const TObserverData& o : study.Observers) {
        counts.SkippedMissing += o.SkippedMissing;
        counts.SkippedNonPositive += o.SkippedNonPositive;
    }
    // Observers counted once however many conditions they judged in.
    std::vector<std::string> names;
    // Comparing with the last name alone is enough because Observers is ordered by observer first,
    // which puts one observer's conditions side by side: A, A, B gives 2. In an order such as A,
    // B, A the first would be counted twice. Excluded observers count too.
    for (const TObserverData& o : study.Observers)
        if (names.empty() || names.back() != o.Observer) names.push_back(o.Observer);
    counts.Observers = static_cast<int>(names.size());
    return counts;
}

namespace {

// Which fit of the threshold model the study holds: a line for the global fit; for the specified
// one, how many observers' fits a profile of theta1 found short of the least-squares minimum
// (none: no line, as the specified summary has always been).
std::string ThresholdFitLines(const TStudyResults& results) {
    if (results.ThresholdFit == UAnalysis::TThresholdFit::Global)
        return "Threshold model: the global least-squares fit over theta1\n";
    int stopped = 0;
    for (const TObserverResult& o : results.Observers)
        if (o.Analysed() && o.Statistics.ProfileImprovedSSE1) ++stopped;
    if (stopped == 0) return {};
    return "Threshold model: the specified fit; " + Plural(stopped, "observer's fit stops", "observers' fits stop") +
           " short of the least-squares minimum (ProfileImprovedSSE1), --threshold-fit global finds it\n";
}

// A p-value in the summary: "= 0.0031", or "< 0.0001" below that.
std::string PText(long double p) {
    constexpr long double kSmallest = 0.0001L;  // the smallest p written with 4 decimals
    // Four decimals would show 0.00003 as "= 0.0000", hence the bound. A p that is not a number
    // fails the comparison and comes out as "= -".
    return p < kSmallest ? "< 0.0001" : "= " + Fixed(p, 4);
}

// The figures of a comparison after its name: the difference and its interval, the t test, the
// effect size and the Wilcoxon test, each as far as it is defined.
std::string ComparisonFigures(const TComparison& c) {
    const bool paired = c.Design == TDesign::Paired;
    // Without a difference nothing follows the name and the group sizes on the comparison's line.
    if (!c.Difference) return {};
    std::string text = ": difference " + Fixed(c.Difference, 3);
    // The t test is printed whole or not at all. DF and both p-values are dereferenced below, so
    // their checks must stay in this condition.
    if (c.T && c.DF && c.PValue && c.PValueHolm && c.Low95 && c.High95 && c.EffectSize) {
        const long double df = *c.DF;
        text += " [" + Fixed(c.Low95, 3) + ", " + Fixed(c.High95, 3) + "], t(" +
                (df == std::floor(df) ? NumberText(df) : Fixed(df, 2)) + ") = " + Fixed(c.T, 2) + ", p " +
                PText(*c.PValue) + " (Holm " + PText(*c.PValueHolm) + "), " + (paired ? "dz" : "d") + " = " +
                Fixed(c.EffectSize, 2);
    }
    // Checked apart from the t test, so either can appear without the other. The statistic itself
    // can also stand without a p-value.
    if (c.Wilcoxon) {
        text += std::string("; Wilcoxon ") + (paired ? "V" : "W") + " = " + NumberText(c.Wilcoxon);
        if (c.WilcoxonPValue) text += ", p " + PText(*c.WilcoxonPValue);
    }
    return text;
}

// The section of the conditions compared: a line per comparison, its note on a second line
// (the note of many conditions once, above them all).
std::string ComparisonLines(const TStudyResults& results) {
    const bool againstFirst = results.Conditions.size() > kAllPairsUpTo;
    std::string text =
        "\nConditions compared by observer (difference = second - first; p adjusted by Holm over the "
        "pairs of each exponent)\n";
    if (againstFirst) text += std::string("  ") + kAgainstFirstNote + "\n";
    for (const TComparison& c : results.Comparisons) {
        const bool paired = c.Design == TDesign::Paired;
        // A paired comparison has a single n, the N1 shared by both sides, while independent
        // groups show both sizes.
        text += "  " + c.Parameter + ", " + c.Condition2 + " - " + c.Condition1 + " (" +
                (paired ? "paired, n = " + std::to_string(c.N1)
                        : "independent, n = " + std::to_string(c.N1) + " and " + std::to_string(c.N2)) +
                ")" + ComparisonFigures(c) + "\n";
        std::string note = c.Note;
        const std::string_view many = kAgainstFirstNote;
        // The shared sentence already stands above the list, so it is cut from the end of each
        // note, along with the two characters that join it to any earlier remark. The minimum
        // covers a note that is nothing but this sentence: the cut is then its whole length and
        // leaves it empty, where two more would wrap below zero.
        if (againstFirst && note.ends_with(many)) note.resize(note.size() - std::min(note.size(), many.size() + 2));
        if (!note.empty()) text += "    " + note + "\n";
    }
    return text;
}

}  // namespace

std::string SummaryText(const TStudyResults& results, const TReadingCounts& counts) {
    std::string text = "Study of " + Plural(counts.Observers, "observer", "observers");
    if (results.HasCondition)
        text += " in " + Plural(static_cast<int>(results.Conditions.size()), "condition", "conditions");
    text += "\n";
    // The std::string is needed because a literal and the const char* from the conditional cannot
    // be added to each other.
    text += std::string("Fitted: ") +
            (results.Fit == TFit::Means ? "the geometric mean rating at each stimulus" : "every judgement") +
            "; moduli " + (results.Normalize == TNormalize::Modulus ? "equalised" : "as given") + "\n";
    text += ThresholdFitLines(results);
    text += "Rows skipped: " + std::to_string(counts.SkippedMissing) + " with a missing stimulus or rating, " +
            std::to_string(counts.SkippedNonPositive) + " with a value not positive";
    // Unlike the two counts before it, which appear even at zero, this one is mentioned only when
    // there are such rows.
    if (counts.SkippedUnassigned > 0)
        text += ", " + std::to_string(counts.SkippedUnassigned) + " without an observer" +
                (results.HasCondition ? " or condition" : "");
    text += "\n";
    const int failed = results.Failed();
    text += "Observers not analysed: " + std::to_string(failed) + "\n";
    for (const TObserverResult& o : results.Observers)
        if (!o.Analysed())
            text +=
                "  " + o.Observer + (results.HasCondition ? " (" + o.Condition + ")" : "") + ": " + o.Status() + "\n";
    for (const TConditionResult& c : results.Conditions) {
        text += "\n";
        // Without a condition column the single condition has an empty name, so its block starts
        // without a heading.
        text += results.HasCondition ? "Condition " + c.Condition + "\n" : std::string();
        text += "  Observers analysed: " + std::to_string(c.Analysed) + ", failed: " + std::to_string(c.Failed) +
                ", rows skipped: " + std::to_string(c.SkippedRows) + "\n";
        text += SpreadLine("Exponent Beta", c.Beta);
        // Beta1 has its own N, which can be smaller than the number analysed. Giving it first
        // shows how many observers the spread on the next lines rests on.
        text += "  Threshold model fitted with a residual degree of freedom: " + std::to_string(c.Beta1.N) + " of " +
                std::to_string(c.Analysed) + "\n";
        text += SpreadLine("Threshold-model Beta1", c.Beta1);
        text += "  Geometric mean of k: " + Significant(c.GeoMeanK) + "\n";
        // The share is out of Compared and not Analysed, because only observers with both AICc
        // values can favour either model.
        text += "  Threshold model better by AICc: " + std::to_string(c.ThresholdBetter) + " of " +
                std::to_string(c.Compared) + " with both AICc values\n";
        text += PooledLines(c);
    }
    // The heading is written inside ComparisonLines whatever the list holds, so an empty list has
    // to be caught here.
    if (!results.Comparisons.empty()) text += ComparisonLines(results);
    text += MixedModelLines(results);
    return text;
}

}  // namespace Study
