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
        for (std::size_t c = 0; c < r.Values.size(); ++c) {
            const bool safe = !rawText && r.Values[c].Kind == TFieldValue::Text;
            row.push_back(safe ? Study::SpreadsheetCell(CellText(r, c)) : CellText(r, c));
        }
    }
    return rows;
}

std::string ObserversCsv(const Study::TStudyResults& results, bool rawText) {
    std::string text;
    for (const std::vector<std::string>& row : ObserverFieldRows(results, rawText)) text += Study::CsvRow(row);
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
    return json.Text() + "\n";
}

}  // namespace Results
