// The tables and the JSON document of a study's results, as values every face takes: the
// observers' fields and the mixed model's (typed, for a view that formats and sorts them; as
// texts, for the CSV files and a copy), observers.csv, mixed-model.csv and the whole study as
// one JSON document.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "results/ResultFields.h"
#include "study/StudyAnalysis.h"
#include "study/StudyText.h"

namespace Results {

// A table of typed values: its column names, then rows of a value each, a cell without a
// value marked Empty (written as an empty field).
struct TResultTable {
    std::vector<std::string_view> Names;
    struct TRow {
        std::vector<TFieldValue> Values;
        std::vector<bool> Empty;
    };
    std::vector<TRow> Rows;
};

// The header and the rows of a table as field texts (before the CSV's quoting), text cells made
// safe by Study::SpreadsheetCell unless `rawText`.
std::vector<std::vector<std::string>> TableFieldRows(const TResultTable& table, bool rawText = false);
// Those rows as RFC 4180 text with CR LF line ends.
std::string TableCsv(const TResultTable& table, bool rawText = false);

// The observers' fields: the names of the table of result fields that the study has (Condition
// with a condition column, Factor with normalised moduli), then per observer (and condition) a
// value each, the fields of an analysis that did not end normally without a value (Empty).
using TObserverTable = TResultTable;
TObserverTable ObserverTable(const Study::TStudyResults& results);

// The text of a cell of that table as observers.csv writes it (before its quoting): empty when
// the cell has no value.
std::string CellText(const TObserverTable::TRow& row, std::size_t column);

// The header and the rows of observers.csv as field texts (before the CSV's quoting), text cells
// (names, conditions, statuses) made safe by Study::SpreadsheetCell unless `rawText`.
std::vector<std::vector<std::string>> ObserverFieldRows(const Study::TStudyResults& results, bool rawText = false);

// observers.csv: those rows as RFC 4180 text with CR LF line ends.
std::string ObserversCsv(const Study::TStudyResults& results, bool rawText = false);

// The mixed model as one table (mixed-model.csv, the study window's): a row per term, then the
// exponents and the tests, under one header (MixedModelColumns). Section says what a row is:
//   FixedEffect  Term, Estimate, StdError, DF (Satterthwaite), Statistic (t), PValue, Low95, High95
//   RandomSD     Term (Observer's, as R names it, or Residual), Estimate (the SD)
//   Correlation  Term, Term2, Estimate (the correlation)
//   Exponent     Condition, Estimate, StdError, DF, Low95, High95
//   FTest        Term, DF (numerator), DenDF, Statistic (F), PValue
//   LRTest       Term, DF, Statistic (chi-square), PValue
// Only the header when the model was not fitted.
std::span<const std::string_view> MixedModelColumns();
TResultTable MixedModelTable(const Study::TStudyResults& results);
std::string MixedModelCsv(const Study::TStudyResults& results, bool rawText = false);

// A table of typed values, every cell given: the column names, then rows of a value per column,
// a number without a value where it is undefined.
struct TValueTable {
    std::vector<std::string_view> Names;
    std::vector<std::vector<TFieldValue>> Rows;
};

// The mixed model as the JSON document's member "mixedModel" has it, as typed values (the JSON
// is written from them, and the language packages hand them over): the scalars in the members'
// order, then FixedEffects, RandomEffectsSD, Correlations, Exponents (arrays of objects) and
// ConditionTest (Single: one object, or null without conditions), each as a table.
struct TMixedModelParts {
    std::vector<std::pair<std::string_view, TFieldValue>> Scalars;
    struct TNamedTable {
        std::string_view Name;
        TValueTable Table;
        bool Single = false;
    };
    std::vector<TNamedTable> Tables;
};
TMixedModelParts MixedModelParts(const Study::TMixedModel& model);

// The mixed model as the JSON document's member "mixedModel" (an object, numbers null where
// undefined).
std::string MixedModelJson(const Study::TMixedModel& model);

// The conditions compared (Study::CompareConditions): the column names, then per comparison a
// typed value per column (in the results' order). comparisons.csv and the JSON document's
// comparisons are written from it, and a view shows it.
using TComparisonTable = TValueTable;
TComparisonTable ComparisonTable(const Study::TStudyResults& results);
// The same as a table of typed values, every cell given (for a view and the CSV).
TResultTable ResultTableOf(const TComparisonTable& comparisons);

// comparisons.csv: that table as RFC 4180 text with CR LF line ends, text cells (conditions,
// notes) made safe by Study::SpreadsheetCell unless `rawText`.
std::string ComparisonsCsv(const Study::TStudyResults& results, bool rawText = false);

// The whole study as one JSON document (with a line end): the reading's counts, every
// observer's row, per condition the group summary, the pooled points and the pooled fit, and
// with a condition column the conditions compared (the rows of comparisons.csv), and the mixed
// model (null when it was not asked).
std::string StudyJson(const Study::TStudyResults& results, const Study::TReadingCounts& counts);

}  // namespace Results
