#include "results/StudyTables.h"

#include <initializer_list>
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

using TNamedNumber = std::pair<const char*, const Study::TOptional&>;

// Optional numbers as members, null where undefined.
void AddNumbers(TJsonObject& json, std::initializer_list<TNamedNumber> numbers) {
    for (const auto& [key, value] : numbers) json.AddNumber(key, value);
}

std::string ConditionTestJson(const Study::TConditionTest& t) {
    TJsonObject json;
    AddNumbers(json, {{"F", t.F}, {"NumDF", t.NumDF}, {"DenDF", t.DenDF}, {"FPValue", t.FPValue}});
    json.AddNumber("LRChiSquare", t.LRChiSquare);
    json.AddInteger("LRDF", t.LRDF);
    json.AddNumber("LRPValue", t.LRPValue);
    return json.Text();
}

// The term whose differences between conditions the tests of the mixed model test, as R names it.
constexpr const char* kConditionTerm = "log(Stimulus):Condition";

TFieldValue Text(std::string words) { return {TFieldValue::Text, {}, {}, false, std::move(words)}; }
TFieldValue Number(const Study::TOptional& value) { return {TFieldValue::Number, value}; }

// The rows of the mixed model's table: each a section and the cells it fills by column name, the
// other cells numbers without a value (empty fields).
class TMixedRows {
public:
    explicit TMixedRows(TResultTable& table) : table_(table) {}
    void Add(const char* section, std::initializer_list<std::pair<std::string_view, TFieldValue>> cells) {
        TResultTable::TRow& row = table_.Rows.emplace_back();
        for (const std::string_view name : table_.Names) {
            TFieldValue value = name == "Section" ? Text(section) : Number(std::nullopt);
            for (const auto& [column, cell] : cells)
                if (column == name) value = cell;
            row.Values.push_back(std::move(value));
            row.Empty.push_back(false);
        }
    }

private:
    TResultTable& table_;
};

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

std::vector<std::vector<std::string>> TableFieldRows(const TResultTable& table, bool rawText) {
    std::vector<std::vector<std::string>> rows = {std::vector<std::string>(table.Names.begin(), table.Names.end())};
    for (const TResultTable::TRow& r : table.Rows) {
        std::vector<std::string>& row = rows.emplace_back();
        for (std::size_t c = 0; c < r.Values.size(); ++c) {
            const bool safe = !rawText && r.Values[c].Kind == TFieldValue::Text;
            row.push_back(safe ? Study::SpreadsheetCell(CellText(r, c)) : CellText(r, c));
        }
    }
    return rows;
}

std::string TableCsv(const TResultTable& table, bool rawText) {
    std::string text;
    for (const std::vector<std::string>& row : TableFieldRows(table, rawText)) text += Study::CsvRow(row);
    return text;
}

std::vector<std::vector<std::string>> ObserverFieldRows(const Study::TStudyResults& results, bool rawText) {
    return TableFieldRows(ObserverTable(results), rawText);
}

std::string ObserversCsv(const Study::TStudyResults& results, bool rawText) {
    return TableCsv(ObserverTable(results), rawText);
}

std::span<const std::string_view> MixedModelColumns() {
    static constexpr std::string_view kColumns[] = {"Section", "Term",  "Term2",     "Condition", "Estimate", "StdError",
                                                    "DF",      "DenDF", "Statistic", "PValue",    "Low95",    "High95"};
    return kColumns;
}

TResultTable MixedModelTable(const Study::TStudyResults& results) {
    TResultTable table;
    const std::span<const std::string_view> columns = MixedModelColumns();
    table.Names.assign(columns.begin(), columns.end());
    const Study::TMixedModel& m = results.Mixed;
    if (!m.Fitted) return table;
    TMixedRows rows(table);
    for (const Study::TFixedEffect& f : m.FixedEffects)
        rows.Add("FixedEffect", {{"Term", Text(f.Term)},
                                 {"Estimate", Number(f.Estimate)},
                                 {"StdError", Number(f.StdError)},
                                 {"DF", Number(f.DF)},
                                 {"Statistic", Number(f.T)},
                                 {"PValue", Number(f.PValue)},
                                 {"Low95", Number(f.Low95)},
                                 {"High95", Number(f.High95)}});
    for (const Study::TRandomSD& r : m.RandomEffectsSD)
        rows.Add("RandomSD", {{"Term", Text(r.Term)}, {"Estimate", Number(r.SD)}});
    rows.Add("RandomSD", {{"Term", Text("Residual")}, {"Estimate", Number(m.SDResidual)}});
    for (const Study::TRandomCorrelation& c : m.Correlations)
        rows.Add("Correlation", {{"Term", Text(c.Term1)}, {"Term2", Text(c.Term2)}, {"Estimate", Number(c.Correlation)}});
    for (const Study::TGroupExponent& e : m.Exponents)
        rows.Add("Exponent", {{"Condition", Text(e.Condition)},
                              {"Estimate", Number(e.Estimate)},
                              {"StdError", Number(e.StdError)},
                              {"DF", Number(e.DF)},
                              {"Low95", Number(e.Low95)},
                              {"High95", Number(e.High95)}});
    if (const auto& t = m.ConditionTest) {
        rows.Add("FTest", {{"Term", Text(kConditionTerm)},
                           {"DF", Number(t->NumDF)},
                           {"DenDF", Number(t->DenDF)},
                           {"Statistic", Number(t->F)},
                           {"PValue", Number(t->FPValue)}});
        rows.Add("LRTest", {{"Term", Text(kConditionTerm)},
                            {"DF", Number(static_cast<long double>(t->LRDF))},
                            {"Statistic", Number(t->LRChiSquare)},
                            {"PValue", Number(t->LRPValue)}});
    }
    return table;
}

std::string MixedModelCsv(const Study::TStudyResults& results, bool rawText) {
    return TableCsv(MixedModelTable(results), rawText);
}

std::string MixedModelJson(const Study::TMixedModel& m) {
    std::vector<std::string> fixed, sds, correlations, exponents;
    for (const Study::TFixedEffect& f : m.FixedEffects) {
        TJsonObject json;
        json.AddString("Term", f.Term);
        json.AddNumber("Estimate", f.Estimate);
        json.AddNumber("StdError", f.StdError);
        AddNumbers(json, {{"DF", f.DF}, {"T", f.T}, {"PValue", f.PValue}, {"Low95", f.Low95}, {"High95", f.High95}});
        fixed.push_back(json.Text());
    }
    for (const Study::TRandomSD& r : m.RandomEffectsSD) {
        TJsonObject json;
        json.AddString("Term", r.Term);
        json.AddNumber("SD", r.SD);
        sds.push_back(json.Text());
    }
    for (const Study::TRandomCorrelation& c : m.Correlations) {
        TJsonObject json;
        json.AddString("Term1", c.Term1);
        json.AddString("Term2", c.Term2);
        json.AddNumber("Correlation", c.Correlation);
        correlations.push_back(json.Text());
    }
    for (const Study::TGroupExponent& e : m.Exponents) {
        TJsonObject json;
        json.AddString("Condition", e.Condition);
        json.AddNumber("Estimate", e.Estimate);
        json.AddNumber("StdError", e.StdError);
        AddNumbers(json, {{"DF", e.DF}, {"Low95", e.Low95}, {"High95", e.High95}});
        exponents.push_back(json.Text());
    }
    TJsonObject json;
    json.AddString("Formula", m.Formula);
    json.AddString("RandomEffects", RandomEffectsName(m.RandomEffects));
    json.AddInteger("NumData", m.NumData);
    json.AddInteger("Observers", m.Observers);
    AddNumbers(json, {{"REMLCriterion", m.REMLCriterion}, {"SDResidual", m.SDResidual}});
    json.AddBool("Singular", m.Singular);
    json.AddBool("Converged", m.Converged);
    json.AddString("Note", m.Note);
    json.AddRaw("FixedEffects", JsonArray(fixed));
    json.AddRaw("RandomEffectsSD", JsonArray(sds));
    json.AddRaw("Correlations", JsonArray(correlations));
    json.AddRaw("Exponents", JsonArray(exponents));
    json.AddRaw("ConditionTest", m.ConditionTest ? ConditionTestJson(*m.ConditionTest) : "null");
    return json.Text();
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
    json.AddRaw("mixedModel", results.MixedAsked ? MixedModelJson(results.Mixed) : "null");
    return json.Text() + "\n";
}

}  // namespace Results
