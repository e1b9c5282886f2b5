#include "results/StudyTables.h"

#include <utility>

#include "platform/Version.h"
#include "results/Json.h"
#include "results/OptionWords.h"

namespace Results {

namespace {

// The members of an observer: its fields in the order of the table of result fields, those of
// an analysis left out when it did not end normally.
std::string ObserverJson(const Study::TObserverResult& o, bool hasCondition) {
    TJsonObject json;
    const TFieldSource source{o.Results, o.Statistics, &o};
    for (const std::string_view name : ObserverJsonFields()) {
        const TResultField& field = ResultField(name);
        if ((name == "Condition" && !hasCondition) || (field.NeedsAnalysis && !o.Analysed())) continue;
        AddJsonField(json, name, field.Value(source));
    }
    return json.Text();
}

std::string SpreadJson(const Study::TSpread& s) {
    TJsonObject m;
    m.AddInteger("N", s.N);
    for (const auto& [key, value] : {std::pair<const char*, const Study::TOptional&>{"Mean", s.Mean},
                                     {"SD", s.SD},
                                     {"Median", s.Median},
                                     {"Min", s.Min},
                                     {"Max", s.Max},
                                     {"Low95", s.Low95},
                                     {"High95", s.High95}})
        m.AddNumber(key, value);
    return m.Text();
}

// The pooled fit of a condition: its status, and the fields of its analysis when it ended normally.
std::string PooledFitJson(const Study::TConditionResult& c) {
    TJsonObject json;
    json.AddString("Status", c.PooledStatus);
    if (!c.PooledAnalysed) return json.Text();
    const TFieldSource source{c.PooledResults, c.PooledStatistics};
    for (const std::string_view name : PooledFitJsonFields()) AddJsonField(json, name, ResultField(name).Value(source));
    return json.Text();
}

std::string PooledPointJson(const Study::TPooledPoint& p) {
    TJsonObject json;
    json.AddNumber("Stimulus", p.Stimulus);
    json.AddInteger("N", p.N);
    json.AddNumber("GeoMean", p.GeoMean);
    json.AddNumber("GeoSD", p.GeoSD);
    return json.Text();
}

std::string ConditionJson(const Study::TConditionResult& c, bool hasCondition) {
    TJsonObject json;
    if (hasCondition) json.AddString("Condition", c.Condition);
    json.AddInteger("Analysed", c.Analysed);
    json.AddInteger("Failed", c.Failed);
    json.AddInteger("SkippedRows", c.SkippedRows);
    json.AddRaw("Beta", SpreadJson(c.Beta));
    json.AddRaw("Beta1", SpreadJson(c.Beta1));
    json.AddNumber("GeoMeanK", c.GeoMeanK);
    json.AddInteger("Compared", c.Compared);
    json.AddInteger("ThresholdBetter", c.ThresholdBetter);
    std::vector<std::string> pooled;
    for (const Study::TPooledPoint& p : c.Pooled) pooled.push_back(PooledPointJson(p));
    json.AddRaw("Pooled", JsonArray(pooled));
    json.AddRaw("PooledFit", PooledFitJson(c));
    return json.Text();
}

// The columns of the conditions compared, each with its value in a comparison.
struct TComparisonColumn {
    std::string_view Name;
    TFieldValue (*Value)(const Study::TComparison& c);
};

TFieldValue Words(const std::string& text) { return {.Kind = TFieldValue::Text, .Words = text}; }
TFieldValue Whole(int value) { return {.Kind = TFieldValue::Integer, .Whole = value}; }
TFieldValue Figure(const Study::TOptional& value) { return {.Kind = TFieldValue::Number, .Real = value}; }

// clang-format off
const TComparisonColumn kComparisonColumns[] = {
    {"Parameter", [](const Study::TComparison& c) { return Words(c.Parameter); }},
    {"Condition1", [](const Study::TComparison& c) { return Words(c.Condition1); }},
    {"Condition2", [](const Study::TComparison& c) { return Words(c.Condition2); }},
    {"Design", [](const Study::TComparison& c) {
         return Words(c.Design == Study::TDesign::Paired ? "paired" : "independent"); }},
    {"N1", [](const Study::TComparison& c) { return Whole(c.N1); }},
    {"N2", [](const Study::TComparison& c) { return Whole(c.N2); }},
    {"LeftOut", [](const Study::TComparison& c) { return Whole(c.LeftOut); }},
    {"Difference", [](const Study::TComparison& c) { return Figure(c.Difference); }},
    {"StdError", [](const Study::TComparison& c) { return Figure(c.StdError); }},
    {"DF", [](const Study::TComparison& c) { return Figure(c.DF); }},
    {"T", [](const Study::TComparison& c) { return Figure(c.T); }},
    {"PValue", [](const Study::TComparison& c) { return Figure(c.PValue); }},
    {"PValueHolm", [](const Study::TComparison& c) { return Figure(c.PValueHolm); }},
    {"Low95", [](const Study::TComparison& c) { return Figure(c.Low95); }},
    {"High95", [](const Study::TComparison& c) { return Figure(c.High95); }},
    {"EffectSize", [](const Study::TComparison& c) { return Figure(c.EffectSize); }},
    {"Wilcoxon", [](const Study::TComparison& c) { return Figure(c.Wilcoxon); }},
    {"WilcoxonPValue", [](const Study::TComparison& c) { return Figure(c.WilcoxonPValue); }},
    {"Note", [](const Study::TComparison& c) { return Words(c.Note); }},
};
// clang-format on

// A cell of a CSV table: its text, a text cell made safe for a spreadsheet unless `rawText`.
std::string SafeCellText(const TFieldValue& value, const std::string& text, bool rawText) {
    return !rawText && value.Kind == TFieldValue::Text ? Study::SpreadsheetCell(text) : text;
}

std::string ComparisonsJson(const TComparisonTable& table) {
    std::vector<std::string> rows;
    for (const std::vector<TFieldValue>& values : table.Rows) {
        TJsonObject json;
        for (std::size_t c = 0; c < values.size(); ++c) AddJsonField(json, table.Names[c], values[c]);
        rows.push_back(json.Text());
    }
    return JsonArray(rows);
}

}  // namespace

TObserverTable ObserverTable(const Study::TStudyResults& results) {
    TObserverTable table;
    // Condition with a condition column; Factor with normalised moduli (EstK / Factor is then the
    // observer's own k).
    const bool modulus = results.Normalize == Study::TNormalize::Modulus;
    for (const std::string_view name : ObserverCsvFields())
        if ((name != "Condition" || results.HasCondition) && (name != "Factor" || modulus)) table.Names.push_back(name);
    for (const Study::TObserverResult& o : results.Observers) {
        const TFieldSource source{o.Results, o.Statistics, &o};
        TObserverTable::TRow& row = table.Rows.emplace_back();
        for (const std::string_view name : table.Names) {
            const TResultField& field = ResultField(name);
            row.Values.push_back(field.Value(source));
            row.Empty.push_back(field.NeedsAnalysis && !o.Analysed());
        }
    }
    return table;
}

std::string CellText(const TObserverTable::TRow& row, std::size_t column) {
    return row.Empty[column] ? std::string() : FieldCsvText(row.Values[column]);
}

std::vector<std::vector<std::string>> ObserverFieldRows(const Study::TStudyResults& results, bool rawText) {
    const TObserverTable table = ObserverTable(results);
    std::vector<std::vector<std::string>> rows = {std::vector<std::string>(table.Names.begin(), table.Names.end())};
    for (const TObserverTable::TRow& r : table.Rows) {
        std::vector<std::string>& row = rows.emplace_back();
        for (std::size_t c = 0; c < r.Values.size(); ++c) row.push_back(SafeCellText(r.Values[c], CellText(r, c), rawText));
    }
    return rows;
}

std::string ObserversCsv(const Study::TStudyResults& results, bool rawText) {
    std::string text;
    for (const std::vector<std::string>& row : ObserverFieldRows(results, rawText)) text += Study::CsvRow(row);
    return text;
}

TComparisonTable ComparisonTable(const Study::TStudyResults& results) {
    TComparisonTable table;
    for (const TComparisonColumn& column : kComparisonColumns) table.Names.push_back(column.Name);
    for (const Study::TComparison& c : results.Comparisons) {
        std::vector<TFieldValue>& row = table.Rows.emplace_back();
        for (const TComparisonColumn& column : kComparisonColumns) row.push_back(column.Value(c));
    }
    return table;
}

std::string ComparisonsCsv(const Study::TStudyResults& results, bool rawText) {
    const TComparisonTable table = ComparisonTable(results);
    std::string text = Study::CsvRow(std::vector<std::string>(table.Names.begin(), table.Names.end()));
    for (const std::vector<TFieldValue>& values : table.Rows) {
        std::vector<std::string> row;
        for (const TFieldValue& value : values) row.push_back(SafeCellText(value, FieldCsvText(value), rawText));
        text += Study::CsvRow(row);
    }
    return text;
}

std::string StudyJson(const Study::TStudyResults& results, const Study::TReadingCounts& counts) {
    TJsonObject skipped;
    skipped.AddInteger("Missing", counts.SkippedMissing);
    skipped.AddInteger("NonPositive", counts.SkippedNonPositive);
    skipped.AddInteger("Unassigned", counts.SkippedUnassigned);
    std::vector<std::string> observers, conditions;
    for (const auto& o : results.Observers) observers.push_back(ObserverJson(o, results.HasCondition));
    for (const auto& c : results.Conditions) conditions.push_back(ConditionJson(c, results.HasCondition));
    TJsonObject json;
    json.AddString("Version", Platform::VersionText());
    json.AddInteger("Observers", counts.Observers);
    json.AddInteger("Failed", results.Failed());
    json.AddString("ThresholdFit", ThresholdFitName(results.ThresholdFit));
    json.AddRaw("Skipped", skipped.Text());
    json.AddRaw("observers", JsonArray(observers));
    json.AddRaw("conditions", JsonArray(conditions));
    if (results.HasCondition) json.AddRaw("comparisons", ComparisonsJson(ComparisonTable(results)));
    return json.Text() + "\n";
}

}  // namespace Results
