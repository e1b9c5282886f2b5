// The R package's entry points over the core: one observer's fit, a table read as magest reads
// it, and a whole study from a data frame or a table file. Values cross as R vectors; every
// extended real is rounded once to a double on its way out. Errors leave as C++ exceptions that
// Rcpp turns into R conditions carrying the core's message; nothing here calls R from a worker
// thread (the study's workers see only the core's values).
#include <R_ext/Utils.h>
#include <Rcpp.h>

#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "analysis/UAnalysis.h"
#include "analysis/UStatistics.h"
#include "graph/StudyGraph.h"
#include "platform/Errors.h"
#include "platform/Fpu.h"
#include "platform/Locale.h"
#include "platform/TextToFloat.h"
#include "results/ColumnTable.h"
#include "results/OptionWords.h"
#include "results/ResultFields.h"
#include "results/StudyRequest.h"
#include "results/StudyTables.h"
#include "study/StudyText.h"
#include "tables/DataFile.h"
#include "tables/Table.h"

namespace {

// The FPU's precision and the full stop for the length of one call, as the programs have them.
class TCallScope {
public:
    TCallScope() { Platform::SetExtendedPrecision(); }

private:
    Platform::TThreadSeparator separator_{'.'};
};

// An option's value read as the programs read the option's word; raises the programs' message.
template <typename T, typename Reader>
void ReadWord(Reader read, const std::string& word, T& value) {
    std::string error;
    if (!read(word, value, error)) throw Platform::Exception(error);
}

double ToDouble(long double value) { return static_cast<double>(value); }
double ToDouble(const Study::TOptional& value) { return value ? static_cast<double>(*value) : NA_REAL; }

// A field's value as an R scalar: numbers and whole numbers as doubles (NA when undefined),
// yes or no as a logical, a text as a string; NA of its kind when `empty`.
SEXP FieldScalar(const Results::TFieldValue& v, bool empty = false) {
    switch (v.Kind) {
        case Results::TFieldValue::Number:
            return Rcpp::wrap(empty || !v.Real ? NA_REAL : ToDouble(*v.Real));
        case Results::TFieldValue::Integer:
            return Rcpp::wrap(empty || !v.Whole ? NA_REAL : static_cast<double>(*v.Whole));
        case Results::TFieldValue::Bool:
            return empty ? Rcpp::LogicalVector::create(NA_LOGICAL) : Rcpp::LogicalVector::create(v.Yes);
        case Results::TFieldValue::Text:
            return empty ? Rcpp::CharacterVector::create(NA_STRING) : Rcpp::CharacterVector::create(v.Words);
    }
    return R_NilValue;
}

// A UTF-8 string vector.
Rcpp::CharacterVector Utf8Strings(const std::vector<std::string>& texts) {
    Rcpp::CharacterVector out(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) out[i] = Rf_mkCharCE(texts[i].c_str(), CE_UTF8);
    return out;
}

Rcpp::NumericVector Doubles(const std::vector<long double>& values) {
    Rcpp::NumericVector out(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) out[i] = ToDouble(values[i]);
    return out;
}

// A data frame from named columns of equal length, strings kept as strings.
Rcpp::List DataFrame(Rcpp::List columns, std::size_t rows) {
    columns.attr("class") = "data.frame";
    columns.attr("row.names") = Rcpp::IntegerVector::create(NA_INTEGER, -static_cast<int>(rows));
    return columns;
}

// ---- One observer ---------------------------------------------------------------------------

// The report's lines of the results block.
class TLines : public UAnalysis::TReportSink {
public:
    void WriteLine(std::string_view line) override { Lines.emplace_back(line); }
    std::vector<std::string> Lines;
};

// The points of two numeric vectors, each number standing for its shortest decimal text as a
// cell of a table does; read through the in-memory table so that lengths that differ give the
// programs' message. NA, or an infinity, where a value is needed is an error naming the element.
UAnalysis::TDataSet PointsOf(const Rcpp::NumericVector& stimulus, const Rcpp::NumericVector& rating) {
    const std::vector<Results::TMemoryColumn> columns = {
        {.Name = "stimulus", .Numbers = {stimulus.begin(), stimulus.end()}},
        {.Name = "rating", .Numbers = {rating.begin(), rating.end()}}};
    UAnalysis::TDataSet data;
    Tables::TRowSink sink;
    sink.Header = [](const Tables::TTable&) {};
    sink.Row = [&](Tables::TRowCells cells, int line) {
        long double value[2] = {0.0L, 0.0L};
        for (int c = 0; c < 2; ++c) {
            const Tables::TCell cell = Tables::ParseCell(cells[c], '.', value[c]);
            const std::string where = "\"" + columns[c].Name + "\"[" + std::to_string(line - 1) + "]";
            if (cell == Tables::TCell::Missing) throw Platform::Exception(where + " is NA where a value is needed");
            if (cell == Tables::TCell::Invalid) throw Platform::Exception(where + " is not a finite number");
        }
        data.Stimulus.push_back(value[0]);
        data.Rating.push_back(value[1]);
    };
    Results::ColumnsSource(columns, "me_fit")(sink);
    return data;
}

}  // namespace

// [[Rcpp::export(name = ".magest_fit")]]
Rcpp::List MagestFit(Rcpp::NumericVector stimulus, Rcpp::NumericVector rating, std::string threshold_fit) {
    const TCallScope scope;
    UAnalysis::TOptions options;
    ReadWord(Results::ReadThresholdFit, threshold_fit, options.ThresholdFit);
    const UAnalysis::TDataSet data = PointsOf(stimulus, rating);
    // As many points as magest-batch takes from a table.
    if (const int count = static_cast<int>(data.Stimulus.size()); count > UAnalysis::MaxData)
        throw Platform::Exception(Tables::ConversionMessage(Tables::TooManyRows, count, UAnalysis::MaxData));
    UAnalysis::TResults results;
    TLines report;
    UStatistics::ExplainingFailures(data, [&] { UAnalysis::Analyse(data, results, &report, options); });
    const UStatistics::TStatistics statistics = UStatistics::CalcStatistics(data, results, options);
    const Results::TFieldSource source{results, statistics};
    Rcpp::List fields;
    std::vector<std::string> names;
    for (const std::string_view name : Results::BatchJsonFields()) {
        fields.push_back(FieldScalar(Results::ResultField(name).Value(source)));
        names.emplace_back(name);
    }
    fields.attr("names") = Utf8Strings(names);
    return Rcpp::List::create(Rcpp::Named("fields") = fields, Rcpp::Named("report") = Utf8Strings(report.Lines),
                              Rcpp::Named("stimulus") = Doubles(data.Stimulus),
                              Rcpp::Named("rating") = Doubles(data.Rating));
}

// Decimal texts read as extended reals (as the core reads a cell) and rounded once to doubles; NA
// for a text that is not a number. The tests compare with the programs' JSON through it: a
// figure whose extended real lies halfway between two doubles is rounded to even here, as the
// package rounds it, where reading the shortest decimal straight into a double could go either
// way.
// [[Rcpp::export(name = ".magest_round_decimals")]]
Rcpp::NumericVector RoundDecimals(std::vector<std::string> texts) {
    Rcpp::NumericVector out(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        long double value = 0.0L;
        out[i] = Platform::TextToFloat(texts[i], '.', value) ? ToDouble(value) : NA_REAL;
    }
    return out;
}

// ---- A table ---------------------------------------------------------------------------------

namespace {

Results::TReading ReadingOf(const std::string& encoding, const std::string& delimiter,
                            const std::string& decimal_separator) {
    Results::TReading reading;
    if (!encoding.empty()) ReadWord(Results::ReadEncoding, encoding, reading.Encoding);
    if (!delimiter.empty()) ReadWord(Results::ReadDelimiter, delimiter, reading.Delimiter);
    if (!decimal_separator.empty())
        ReadWord(Results::ReadDecimalSeparator, decimal_separator, reading.DecimalSeparator);
    return reading;
}

// A column of the table: numbers when every cell is a number or missing, texts otherwise
// (missing texts NA).
SEXP TableColumn(const Tables::TTable& table, std::size_t column) {
    const std::size_t rows = table.Rows.size();
    Rcpp::NumericVector numbers(rows);
    bool numeric = true;
    for (std::size_t r = 0; r < rows && numeric; ++r) {
        long double value = 0.0L;
        switch (Tables::ParseCell(table.Rows[r][column], table.DecimalSeparator, value)) {
            case Tables::TCell::Number:
                numbers[r] = ToDouble(value);
                break;
            case Tables::TCell::Missing:
                numbers[r] = NA_REAL;
                break;
            case Tables::TCell::Invalid:
                numeric = false;
        }
    }
    if (numeric) return numbers;
    Rcpp::CharacterVector texts(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        long double value = 0.0L;
        const std::string& cell = table.Rows[r][column];
        texts[r] = Tables::ParseCell(cell, table.DecimalSeparator, value) == Tables::TCell::Missing
                       ? NA_STRING
                       : Rf_mkCharCE(cell.c_str(), CE_UTF8);
    }
    return texts;
}

}  // namespace

// [[Rcpp::export(name = ".magest_read")]]
Rcpp::List MagestRead(std::string path, std::string encoding, std::string delimiter, std::string decimal_separator) {
    const TCallScope scope;
    const Tables::TTable table =
        Tables::ReadTable(path, Results::TableOptions(ReadingOf(encoding, delimiter, decimal_separator)));
    Rcpp::List columns(table.Header.size());
    for (std::size_t c = 0; c < table.Header.size(); ++c) columns[c] = TableColumn(table, c);
    columns.attr("names") = Utf8Strings(table.Header);
    return DataFrame(columns, table.Rows.size());
}

// ---- A study ---------------------------------------------------------------------------------

namespace {

// The data frame's columns as the in-memory table: numbers (doubles, NaN for NA), texts by code
// (0-based, negative for NA), or only a name for a column the study does not read.
std::vector<Results::TMemoryColumn> MemoryColumns(const Rcpp::List& frame, std::size_t rows) {
    const Rcpp::CharacterVector names = frame.names();
    std::vector<Results::TMemoryColumn> columns(frame.size());
    for (R_xlen_t c = 0; c < frame.size(); ++c) {
        Results::TMemoryColumn& column = columns[c];
        column.Name = Rcpp::as<std::string>(names[c]);
        const SEXP values = frame[c];
        if (Rf_isNull(values)) {
            column.EmptyRows = rows;
        } else if (TYPEOF(values) == REALSXP) {
            column.Numbers = {REAL(values), static_cast<std::size_t>(Rf_xlength(values))};
        } else {
            // A list of codes and levels made in R (see me_study).
            const Rcpp::List coded(values);
            const SEXP codes = coded["codes"];
            column.Codes = {INTEGER(codes), static_cast<std::size_t>(Rf_xlength(codes))};
            const Rcpp::CharacterVector levels = coded["levels"];
            for (R_xlen_t i = 0; i < levels.size(); ++i) column.Levels.emplace_back(Rf_translateCharUTF8(levels[i]));
        }
    }
    return columns;
}

// A study's request from the R arguments, in the programs' words (`words`: the options by their
// names with "--"), read and checked as the programs read and check them.
Results::TStudyRequest RequestOf(const std::string& source, const std::vector<std::string>& columns,
                                 const Rcpp::List& words) {
    Results::TStudyRequest request = Results::RequestFor(source);
    request.Columns = {columns[0], columns[1], columns[2], columns[3]};
    const Rcpp::CharacterVector names = words.names();
    std::set<std::string> given;
    std::string error;
    for (R_xlen_t i = 0; i < words.size(); ++i) {
        const std::string name = Rcpp::as<std::string>(names[i]);
        if (!Results::ReadRequestOption(name, Rcpp::as<std::string>(words[i]), request, error))
            throw Platform::Exception(error);
        given.insert(name);
    }
    if (!Results::CheckRequest(request, given, error)) throw Platform::Exception(error);
    return request;
}

// Whether the user asked to interrupt: R's check run where its long jump cannot cross C++
// frames.
void CheckInterrupt(void*) { R_CheckUserInterrupt(); }
bool InterruptRequested() { return R_ToplevelExec(CheckInterrupt, nullptr) == FALSE; }

// The kind of a column: texts when any cell is a text (a table of rows of several sections, as
// mixed-model.csv, leaves a text column's other cells without a value), else that of its first
// cell.
Results::TFieldValue::TKind ColumnKind(const std::vector<Results::TFieldValue>& values) {
    for (const Results::TFieldValue& value : values)
        if (value.Kind == Results::TFieldValue::Text) return value.Kind;
    return values.empty() ? Results::TFieldValue::Number : values.front().Kind;
}

// A column of field values, its kind that of its field: texts, logicals or doubles; a cell
// marked empty, or without a value of the column's kind, is NA.
SEXP FieldColumn(const std::vector<Results::TFieldValue>& values, const std::vector<bool>& empty) {
    const std::size_t rows = values.size();
    const Results::TFieldValue::TKind kind = ColumnKind(values);
    if (kind == Results::TFieldValue::Text) {
        Rcpp::CharacterVector v(rows);
        for (std::size_t r = 0; r < rows; ++r)
            v[r] = empty[r] || values[r].Kind != kind ? NA_STRING : Rf_mkCharCE(values[r].Words.c_str(), CE_UTF8);
        return v;
    }
    if (kind == Results::TFieldValue::Bool) {
        Rcpp::LogicalVector v(rows);
        for (std::size_t r = 0; r < rows; ++r) v[r] = empty[r] ? NA_LOGICAL : static_cast<int>(values[r].Yes);
        return v;
    }
    Rcpp::NumericVector v(rows);
    for (std::size_t r = 0; r < rows; ++r) v[r] = Rcpp::as<double>(FieldScalar(values[r], empty[r]));
    return v;
}

// A table built column by column: each column a name and one value per row.
class TFrameBuilder {
public:
    explicit TFrameBuilder(std::size_t rows) : rows_(rows) {}
    void Texts(const std::string& name, const std::vector<std::string>& values) { Add(name, Utf8Strings(values)); }
    void Numbers(const std::string& name, const std::vector<double>& values) { Add(name, Rcpp::wrap(values)); }
    void Fields(const std::string& name, const std::vector<Results::TFieldValue>& values,
                const std::vector<bool>& empty) {
        Add(name, FieldColumn(values, empty));
    }
    Rcpp::List Frame() {
        columns_.attr("names") = Utf8Strings(names_);
        return DataFrame(columns_, rows_);
    }

private:
    void Add(const std::string& name, SEXP column) {
        columns_.push_back(column);
        names_.push_back(name);
    }
    std::size_t rows_;
    Rcpp::List columns_;
    std::vector<std::string> names_;
};

// A table's columns, as its CSV file has them (the texts as they are, not made safe for a
// spreadsheet).
Rcpp::List TableFrame(const Results::TResultTable& table) {
    TFrameBuilder frame(table.Rows.size());
    for (std::size_t c = 0; c < table.Names.size(); ++c) {
        std::vector<Results::TFieldValue> values;
        std::vector<bool> empty;
        for (const Results::TObserverTable::TRow& row : table.Rows) {
            values.push_back(row.Values[c]);
            empty.push_back(row.Empty[c]);
        }
        frame.Fields(std::string(table.Names[c]), values, empty);
    }
    return frame.Frame();
}

// pooled.csv's columns: Condition (with a condition column), Stimulus, N, GeoMean, GeoSD.
Rcpp::List PooledFrame(const Study::TStudyResults& results) {
    std::vector<std::string> condition;
    std::vector<double> stimulus, n, geoMean, geoSD;
    for (const Study::TConditionResult& c : results.Conditions)
        for (const Study::TPooledPoint& p : c.Pooled) {
            condition.push_back(c.Condition);
            stimulus.push_back(ToDouble(p.Stimulus));
            n.push_back(p.N);
            geoMean.push_back(ToDouble(p.GeoMean));
            geoSD.push_back(ToDouble(p.GeoSD));
        }
    TFrameBuilder frame(stimulus.size());
    if (results.HasCondition) frame.Texts("Condition", condition);
    frame.Numbers("Stimulus", stimulus);
    frame.Numbers("N", n);
    frame.Numbers("GeoMean", geoMean);
    frame.Numbers("GeoSD", geoSD);
    return frame.Frame();
}

// Picks one member of every element as a column.
template <typename Row, typename Get>
std::vector<double> NumbersOf(const std::vector<Row>& rows, Get get) {
    std::vector<double> out;
    for (const Row& row : rows) out.push_back(ToDouble(get(row)));
    return out;
}
template <typename Row, typename Get>
std::vector<std::string> TextsOf(const std::vector<Row>& rows, Get get) {
    std::vector<std::string> out;
    for (const Row& row : rows) out.push_back(get(row));
    return out;
}

// The group summary of each condition and its pooled fit: Beta.N ... Beta.High95, the same for
// Beta1, then PooledFit.Status and the pooled fit's fields (NA when it did not end normally).
Rcpp::List ConditionsFrame(const Study::TStudyResults& results) {
    const auto& conditions = results.Conditions;
    TFrameBuilder frame(conditions.size());
    frame.Texts("Condition", TextsOf(conditions, [](const auto& c) { return c.Condition; }));
    for (const char* counted : {"Analysed", "Failed", "SkippedRows"})
        frame.Numbers(counted, NumbersOf(conditions, [&](const Study::TConditionResult& c) -> long double {
                          return counted[0] == 'A' ? c.Analysed : counted[0] == 'F' ? c.Failed : c.SkippedRows;
                      }));
    for (const bool threshold : {false, true}) {
        const std::string prefix = threshold ? "Beta1." : "Beta.";
        const auto spread = [threshold](const Study::TConditionResult& c) -> const Study::TSpread& {
            return threshold ? c.Beta1 : c.Beta;
        };
        frame.Numbers(prefix + "N", NumbersOf(conditions, [&](const auto& c) -> long double { return spread(c).N; }));
        using TMember = Study::TOptional Study::TSpread::*;
        for (const auto& [name, member] : {std::pair<const char*, TMember>{"Mean", &Study::TSpread::Mean},
                                           {"SD", &Study::TSpread::SD},
                                           {"Median", &Study::TSpread::Median},
                                           {"Min", &Study::TSpread::Min},
                                           {"Max", &Study::TSpread::Max},
                                           {"Low95", &Study::TSpread::Low95},
                                           {"High95", &Study::TSpread::High95}}) {
            std::vector<double> values;
            for (const auto& c : conditions) values.push_back(ToDouble(spread(c).*member));
            frame.Numbers(prefix + name, values);
        }
    }
    std::vector<double> geoMeanK, compared, better;
    for (const auto& c : conditions) {
        geoMeanK.push_back(ToDouble(c.GeoMeanK));
        compared.push_back(c.Compared);
        better.push_back(c.ThresholdBetter);
    }
    frame.Numbers("GeoMeanK", geoMeanK);
    frame.Numbers("Compared", compared);
    frame.Numbers("ThresholdBetter", better);
    frame.Texts("PooledFit.Status", TextsOf(conditions, [](const auto& c) { return c.PooledStatus; }));
    for (const std::string_view name : Results::PooledFitJsonFields()) {
        std::vector<Results::TFieldValue> values;
        std::vector<bool> empty;
        for (const Study::TConditionResult& c : conditions) {
            values.push_back(Results::ResultField(name).Value({c.PooledResults, c.PooledStatistics}));
            empty.push_back(!c.PooledAnalysed);
        }
        frame.Fields("PooledFit." + std::string(name), values, empty);
    }
    return frame.Frame();
}

// The mixed model as the JSON document's "mixedModel" (NULL when it was not asked): whether it
// was fitted, its scalars, and its tables as data frames under the JSON's names.
SEXP MixedList(const Study::TStudyResults& results) {
    if (!results.MixedAsked) return R_NilValue;
    const Results::TMixedModelParts parts = Results::MixedModelParts(results.Mixed);
    Rcpp::List mixed;
    std::vector<std::string> names = {"Fitted"};
    mixed.push_back(Rcpp::LogicalVector::create(results.Mixed.Fitted));
    for (const auto& [name, value] : parts.Scalars) {
        mixed.push_back(FieldScalar(value));
        names.emplace_back(name);
    }
    for (const auto& part : parts.Tables) {
        mixed.push_back(TableFrame(Results::ResultTableOf(part.Table)));
        names.emplace_back(part.Name);
    }
    mixed.attr("names") = Utf8Strings(names);
    return mixed;
}

// What the study's picture shows, per condition (StudyGraph's data), with its colours.
Rcpp::List GraphList(const Study::TStudyResults& results) {
    const TStudyGraphData data = TStudyGraphData::From(results);
    Rcpp::List conditions;
    for (std::size_t i = 0; i < data.Conditions.size(); ++i) {
        const TStudyGraphCondition& c = data.Conditions[i];
        const auto hex = [](Platform::TColor color) {
            char text[8];
            std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color & 0xFFFFFFu));
            return std::string(text);
        };
        conditions.push_back(Rcpp::List::create(
            Rcpp::Named("Condition") = Utf8Strings({c.Condition}),
            Rcpp::Named("ObserverStimulus") = Doubles(c.ObserverStimulus),
            Rcpp::Named("ObserverRating") = Doubles(c.ObserverRating),
            Rcpp::Named("PooledStimulus") = Doubles(c.PooledStimulus),
            Rcpp::Named("PooledRating") = Doubles(c.PooledRating), Rcpp::Named("Fitted") = c.Fitted,
            Rcpp::Named("Fit") = Rcpp::NumericVector::create(ToDouble(c.EstK), ToDouble(c.EstBeta), ToDouble(c.EstK1),
                                                             ToDouble(c.EstBeta1), ToDouble(c.EstTheta1)),
            Rcpp::Named("Color") = hex(StudyConditionColor(i)),
            Rcpp::Named("Light") = hex(StudyLightColor(StudyConditionColor(i)))));
    }
    return Rcpp::List::create(Rcpp::Named("HasCondition") = data.HasCondition, Rcpp::Named("conditions") = conditions);
}

}  // namespace

// `data`: a data frame prepared by me_study (numbers as doubles, texts as codes and levels, the
// columns not read as NULL), or NULL with `path` the table to read.
// [[Rcpp::export(name = ".magest_study")]]
Rcpp::List MagestStudy(Rcpp::Nullable<Rcpp::List> data, std::string path, std::vector<std::string> columns,
                       Rcpp::List words) {
    const TCallScope scope;
    const std::string source = data.isNull() ? path : "data";
    const Results::TStudyRequest request = RequestOf(source, columns, words);
    Study::TStudyData study;
    if (data.isNull()) {
        study = Results::ReadStudy(request);
    } else {
        const Rcpp::List frame(data.get());
        const std::size_t rows = static_cast<std::size_t>(Rcpp::as<double>(frame.attr("magest_rows")));
        const std::vector<Results::TMemoryColumn> memory = MemoryColumns(frame, rows);
        study = Study::StudyFromTable(Results::ColumnsSource(memory, source), request.Columns, request.NonPositive);
    }
    if (study.Observers.empty()) throw Platform::Exception(source + ": no observer has any row");

    Study::TAnalysisOptions analysis = Results::AnalysisOptions(request);
    std::atomic<bool> cancel{false};
    analysis.Cancel = &cancel;
    analysis.Progress = [&](std::size_t, std::size_t) {
        if (!cancel && InterruptRequested()) cancel = true;
    };
    Study::TStudyResults results;
    try {
        results = Study::AnalyseStudy(study, analysis);
    } catch (const Study::ECancelled&) {
        throw Rcpp::internal::InterruptedException();
    }
    const Study::TReadingCounts counts = Study::CountsOf(study);
    return Rcpp::List::create(
        Rcpp::Named("observers") = TableFrame(Results::ObserverTable(results)),
        Rcpp::Named("pooled") = PooledFrame(results), Rcpp::Named("conditions") = ConditionsFrame(results),
        Rcpp::Named("comparisons") = TableFrame(Results::ResultTableOf(Results::ComparisonTable(results))),
        Rcpp::Named("mixed") = MixedList(results),
        Rcpp::Named("mixed_model") =
            results.MixedAsked ? SEXP(TableFrame(Results::MixedModelTable(results))) : R_NilValue,
        Rcpp::Named("summary") = Utf8Strings({Study::SummaryText(results, counts)}),
        Rcpp::Named("counts") = Rcpp::NumericVector::create(
            Rcpp::Named("Observers") = counts.Observers, Rcpp::Named("Failed") = results.Failed(),
            Rcpp::Named("SkippedMissing") = counts.SkippedMissing,
            Rcpp::Named("SkippedNonPositive") = counts.SkippedNonPositive,
            Rcpp::Named("SkippedUnassigned") = counts.SkippedUnassigned),
        Rcpp::Named("graph") = GraphList(results));
}
