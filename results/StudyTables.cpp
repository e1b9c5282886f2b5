/*
 * Turns the results of a study into CSV text, rows of cells and JSON. Most values pass through
 * TFieldValue, which carries its kind with it, so that one set of functions can format text, whole
 * numbers, figures and flags alike. For CSV, a builder such as ObserverTable or MixedModelTable
 * fills a TResultTable, TableFieldRows turns it into guarded cells and TableCsv joins them. For
 * JSON, small functions each build one object as text, and StudyJson nests these into the whole
 * document. The mixed model has two layouts: one table with a Section column for CSV, and separate
 * named tables for JSON.
 */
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
    // The observer itself is passed beside its results and statistics, for the fields that
    // describe the observer and not the fit.
    const TFieldSource source{o.Results, o.Statistics, &o};
    for (const std::string_view name : ObserverJsonFields()) {
        const TResultField& field = ResultField(name);
        // A member that does not apply is left out altogether, where ObserverTable has to keep a
        // blank cell. An observer whose analysis failed therefore still gets an object, holding
        // just the fields that need no analysis.
        if ((name == "Condition" && !hasCondition) || (field.NeedsAnalysis && !o.Analysed())) continue;
        AddJsonField(json, name, field.Value(source));
    }
    return json.Text();
}

std::string SpreadJson(const Study::TSpread& s) {
    TJsonObject m;
    m.AddInteger("N", s.N);
    // Only the first pair spells out its type: it fixes the element type of the list, and the
    // braced pairs after it convert to it. The second half is a reference, so the values are read
    // from `s` in place.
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
    // A fit that did not end normally gives an object with Status alone, so a reader must look at
    // Status before expecting the other members.
    if (!c.PooledAnalysed) return json.Text();
    // No observer is given to this source, so a name added to PooledFitJsonFields must be one
    // whose value comes from the results and statistics alone.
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

// The spreads, pooled points and pooled fit are finished JSON text by the time they are added,
// hence AddRaw; adding them as strings would quote them a second time. The Condition member
// follows the same rule as in ObserverJson: present only when the study has a condition column.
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
    // A plain function pointer is enough because the lambdas of kComparisonColumns capture
    // nothing; one with a capture would not convert to it.
    TFieldValue (*Value)(const Study::TComparison& c);
};

// Words, Whole and Figure wrap a value with the kind that tells the formatters which member to
// read; the members not named keep their defaults. A Figure may hold no value, which is how a
// statistic that could not be computed travels through the tables.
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
    // Only text goes through the guard. A figure such as -0.33 also starts with a sign that a
    // spreadsheet can take for a formula, but it has to stay a number, so its text is passed on
    // unchanged.
    return !rawText && value.Kind == TFieldValue::Text ? Study::SpreadsheetCell(text) : text;
}

// Each row of a table as a JSON object, its members named by the table's columns.
std::vector<std::string> JsonRows(const TValueTable& table) {
    std::vector<std::string> rows;
    for (const std::vector<TFieldValue>& values : table.Rows) {
        TJsonObject json;
        // Values and names are matched by position alone, so a row must not be longer than the
        // table's Names.
        for (std::size_t c = 0; c < values.size(); ++c) AddJsonField(json, table.Names[c], values[c]);
        rows.push_back(json.Text());
    }
    return rows;
}

TFieldValue Yes(bool value) { return {.Kind = TFieldValue::Bool, .Yes = value}; }

// The term whose differences between conditions the tests of the mixed model test, as R names it.
constexpr const char* kConditionTerm = "log(Stimulus):Condition";

// The rows of the mixed model's table: each a section and the cells it fills by column name, the
// other cells numbers without a value (empty fields).
class TMixedRows {
public:
    // The table is held by reference and must outlive this object. Its Names must be filled before
    // the first Add, since Add makes one cell for each name and would otherwise append rows
    // without cells.
    explicit TMixedRows(TResultTable& table) : table_(table) {}
    void Add(const char* section, std::initializer_list<std::pair<std::string_view, TFieldValue>> cells) {
        TResultTable::TRow& row = table_.Rows.emplace_back();
        for (const std::string_view name : table_.Names) {
            // Each column starts as a number without a value and is replaced when a cell of that
            // name was given. Add("RandomSD", {Term, Estimate}) on the twelve mixed-model columns
            // thus fills Section, Term and Estimate and leaves nine without a value. A cell whose
            // name matches no column is dropped without an error, so the names given to Add must
            // be spelled as in MixedModelColumns.
            TFieldValue value = name == "Section" ? Words(section) : Figure(std::nullopt);
            for (const auto& [column, cell] : cells)
                if (column == name) value = cell;
            row.Values.push_back(std::move(value));
            // Empty must grow in step with Values, because CellText looks up both by the same
            // column number.
            row.Empty.push_back(false);
        }
    }

private:
    TResultTable& table_;
};

}  // namespace

// The header is settled first and the rows are then built by walking table.Names, so a column left
// out of the header is left out of each row as well and the cells stay aligned.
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
            // A failed observer keeps its full row, with the cells that need an analysis marked
            // blank, so that all rows have the same width. The value is still stored beside the
            // mark, which is why text should be taken through CellText and not from Values
            // directly.
            row.Empty.push_back(field.NeedsAnalysis && !o.Analysed());
        }
    }
    return table;
}

// The blank mark is tested before the value is formatted, so whatever a failed analysis left in
// the value does not reach the text.
std::string CellText(const TObserverTable::TRow& row, std::size_t column) {
    return row.Empty[column] ? std::string() : FieldCsvText(row.Values[column]);
}

std::vector<std::vector<std::string>> TableFieldRows(const TResultTable& table, bool rawText) {
    // The header is the first row and skips the guard, as its names are fixed in the code. A table
    // without rows still gives this one row.
    std::vector<std::vector<std::string>> rows = {std::vector<std::string>(table.Names.begin(), table.Names.end())};
    for (const TResultTable::TRow& r : table.Rows) {
        std::vector<std::string>& row = rows.emplace_back();
        for (std::size_t c = 0; c < r.Values.size(); ++c) row.push_back(SafeCellText(r.Values[c], CellText(r, c), rawText));
    }
    return rows;
}

// Nothing is put between the rows here, so each row's line end has to come from Study::CsvRow.
std::string TableCsv(const TResultTable& table, bool rawText) {
    std::string text;
    for (const std::vector<std::string>& row : TableFieldRows(table, rawText)) text += Study::CsvRow(row);
    return text;
}

// ObserversCsv writes these same cells as text. Both take them from ObserverTable through
// TableFieldRows, so header, blanks and guard cannot differ between the two.
std::vector<std::vector<std::string>> ObserverFieldRows(const Study::TStudyResults& results, bool rawText) {
    return TableFieldRows(ObserverTable(results), rawText);
}

std::string ObserversCsv(const Study::TStudyResults& results, bool rawText) {
    return TableCsv(ObserverTable(results), rawText);
}

std::span<const std::string_view> MixedModelColumns() {
    // Static, so the returned span still points at live data after the call. These names are also
    // the keys by which MixedModelTable places its cells: renaming one here alone would leave that
    // column without values.
    static constexpr std::string_view kColumns[] = {"Section", "Term",  "Term2",     "Condition", "Estimate", "StdError",
                                                    "DF",      "DenDF", "Statistic", "PValue",    "Low95",    "High95"};
    return kColumns;
}

TResultTable MixedModelTable(const Study::TStudyResults& results) {
    TResultTable table;
    const std::span<const std::string_view> columns = MixedModelColumns();
    table.Names.assign(columns.begin(), columns.end());
    const Study::TMixedModel& m = results.Mixed;
    // A model that was not fitted gives the header and no rows, so the CSV of such a study is a
    // single line.
    if (!m.Fitted) return table;
    TMixedRows rows(table);
    // The sections share columns, so what a cell means depends on Section: Statistic holds t for a
    // fixed effect, F for the FTest row and chi-square for the LRTest row, while Estimate holds an
    // effect, a standard deviation, a correlation or an exponent.
    for (const Study::TFixedEffect& f : m.FixedEffects)
        rows.Add("FixedEffect", {{"Term", Words(f.Term)},
                                 {"Estimate", Figure(f.Estimate)},
                                 {"StdError", Figure(f.StdError)},
                                 {"DF", Figure(f.DF)},
                                 {"Statistic", Figure(f.T)},
                                 {"PValue", Figure(f.PValue)},
                                 {"Low95", Figure(f.Low95)},
                                 {"High95", Figure(f.High95)}});
    for (const Study::TRandomSD& r : m.RandomEffectsSD)
        rows.Add("RandomSD", {{"Term", Words(r.Term)}, {"Estimate", Figure(r.SD)}});
    // The residual is kept apart from the random effects in the model, but here it becomes one
    // more RandomSD row, after those of the random terms.
    rows.Add("RandomSD", {{"Term", Words("Residual")}, {"Estimate", Figure(m.SDResidual)}});
    for (const Study::TRandomCorrelation& c : m.Correlations)
        rows.Add("Correlation", {{"Term", Words(c.Term1)}, {"Term2", Words(c.Term2)}, {"Estimate", Figure(c.Correlation)}});
    for (const Study::TGroupExponent& e : m.Exponents)
        rows.Add("Exponent", {{"Condition", Words(e.Condition)},
                              {"Estimate", Figure(e.Estimate)},
                              {"StdError", Figure(e.StdError)},
                              {"DF", Figure(e.DF)},
                              {"Low95", Figure(e.Low95)},
                              {"High95", Figure(e.High95)}});
    // Both test rows appear together or not at all. The F test puts its numerator's degrees of
    // freedom in DF and the denominator's in DenDF; the likelihood-ratio test has only one such
    // number and leaves DenDF without a value.
    if (const auto& t = m.ConditionTest) {
        rows.Add("FTest", {{"Term", Words(kConditionTerm)},
                           {"DF", Figure(t->NumDF)},
                           {"DenDF", Figure(t->DenDF)},
                           {"Statistic", Figure(t->F)},
                           {"PValue", Figure(t->FPValue)}});
        // DF is a column of figures, so the whole number LRDF is widened to fit it;
        // MixedModelParts keeps it as an integer.
        rows.Add("LRTest", {{"Term", Words(kConditionTerm)},
                            {"DF", Figure(static_cast<long double>(t->LRDF))},
                            {"Statistic", Figure(t->LRChiSquare)},
                            {"PValue", Figure(t->LRPValue)}});
    }
    return table;
}

std::string MixedModelCsv(const Study::TStudyResults& results, bool rawText) {
    return TableCsv(MixedModelTable(results), rawText);
}

// Unlike MixedModelTable this does not stop at a model that was not fitted: the scalars, Note and
// Converged among them, are filled in either case, and the tables get whatever rows the model
// holds.
TMixedModelParts MixedModelParts(const Study::TMixedModel& m) {
    TMixedModelParts parts;
    parts.Scalars = {{"Formula", Words(m.Formula)},
                     {"RandomEffects", Words(std::string(RandomEffectsName(m.RandomEffects)))},
                     {"NumData", Whole(m.NumData)},
                     {"Observers", Whole(m.Observers)},
                     {"REMLCriterion", Figure(m.REMLCriterion)},
                     {"SDResidual", Figure(m.SDResidual)},
                     {"Singular", Yes(m.Singular)},
                     {"Converged", Yes(m.Converged)},
                     {"Note", Words(m.Note)}};
    // Appends a named table with its columns and no rows, and returns a pointer to it for filling.
    // A later append may move the earlier tables, so each pointer is used up before the next call;
    // keep that order when adding a table.
    const auto table = [&parts](std::string_view name, std::vector<std::string_view> columns, bool single = false) {
        return &parts.Tables.emplace_back(TMixedModelParts::TNamedTable{name, {std::move(columns), {}}, single}).Table;
    };
    // The cells of a row are given by position, not by name: the eight values pushed below must
    // stay in the order of these eight names. The same holds for the other tables here.
    TValueTable* fixed = table("FixedEffects", {"Term", "Estimate", "StdError", "DF", "T", "PValue", "Low95", "High95"});
    for (const Study::TFixedEffect& f : m.FixedEffects)
        fixed->Rows.push_back({Words(f.Term), Figure(f.Estimate), Figure(f.StdError), Figure(f.DF), Figure(f.T),
                               Figure(f.PValue), Figure(f.Low95), Figure(f.High95)});
    // The residual's standard deviation gets no row here, since it is already the scalar
    // SDResidual.
    TValueTable* sds = table("RandomEffectsSD", {"Term", "SD"});
    for (const Study::TRandomSD& r : m.RandomEffectsSD) sds->Rows.push_back({Words(r.Term), Figure(r.SD)});
    TValueTable* correlations = table("Correlations", {"Term1", "Term2", "Correlation"});
    for (const Study::TRandomCorrelation& c : m.Correlations)
        correlations->Rows.push_back({Words(c.Term1), Words(c.Term2), Figure(c.Correlation)});
    TValueTable* exponents = table("Exponents", {"Condition", "Estimate", "StdError", "DF", "Low95", "High95"});
    for (const Study::TGroupExponent& e : m.Exponents)
        exponents->Rows.push_back(
            {Words(e.Condition), Figure(e.Estimate), Figure(e.StdError), Figure(e.DF), Figure(e.Low95), Figure(e.High95)});
    // Marked single because it has one row or none: with no condition test the table stays without
    // rows, and MixedModelJson then writes null.
    TValueTable* test = table("ConditionTest", {"F", "NumDF", "DenDF", "FPValue", "LRChiSquare", "LRDF", "LRPValue"}, true);
    if (const auto& t = m.ConditionTest)
        test->Rows.push_back({Figure(t->F), Figure(t->NumDF), Figure(t->DenDF), Figure(t->FPValue), Figure(t->LRChiSquare),
                              Whole(t->LRDF), Figure(t->LRPValue)});
    return parts;
}

std::string MixedModelJson(const Study::TMixedModel& model) {
    const TMixedModelParts parts = MixedModelParts(model);
    TJsonObject json;
    for (const auto& [name, value] : parts.Scalars) AddJsonField(json, name, value);
    for (const TMixedModelParts::TNamedTable& part : parts.Tables) {
        const std::vector<std::string> rows = JsonRows(part.Table);
        // An ordinary table becomes an array, empty when it has no rows. A single one becomes its
        // row's object directly, not an array of one, or null without a row, so a reader can tell
        // a test that was not made from one that was.
        json.AddRaw(part.Name, !part.Single ? JsonArray(rows) : rows.empty() ? "null" : rows.front());
    }
    return json.Text();
}

// Header and cells both come from walking kComparisonColumns, so a column added there appears in
// the CSV and in the JSON, in the same place, with no change here.
TComparisonTable ComparisonTable(const Study::TStudyResults& results) {
    TComparisonTable table;
    for (const TComparisonColumn& column : kComparisonColumns) table.Names.push_back(column.Name);
    for (const Study::TComparison& c : results.Comparisons) {
        std::vector<TFieldValue>& row = table.Rows.emplace_back();
        for (const TComparisonColumn& column : kComparisonColumns) row.push_back(column.Value(c));
    }
    return table;
}

TResultTable ResultTableOf(const TComparisonTable& comparisons) {
    TResultTable table{comparisons.Names, {}};
    // Comparisons have no blank cells of their own, but CellText reads a mark for each column, so
    // a row of false as long as the values is supplied.
    for (const std::vector<TFieldValue>& values : comparisons.Rows)
        table.Rows.push_back({values, std::vector<bool>(values.size(), false)});
    return table;
}

std::string ComparisonsCsv(const Study::TStudyResults& results, bool rawText) {
    return TableCsv(ResultTableOf(ComparisonTable(results)), rawText);
}

// The names Observers and observers differ only in case and are separate members: the first is the
// count from the reading, the second the array of results. A reader that ignores case would mix
// them up.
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
    // The two optional parts are treated differently: without a condition column the comparisons
    // member is absent, whereas mixedModel is present in each document and is null when the model
    // was not asked for. A model that was asked for but not fitted still gets its object.
    if (results.HasCondition) json.AddRaw("comparisons", JsonArray(JsonRows(ComparisonTable(results))));
    json.AddRaw("mixedModel", results.MixedAsked ? MixedModelJson(results.Mixed) : "null");
    return json.Text() + "\n";
}

}  // namespace Results
