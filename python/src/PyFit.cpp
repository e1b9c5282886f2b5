// magest.fit's and magest.read's compiled parts: one observer's points analysed as magest-batch
// analyses a data file (the same analysis, statistics, report and JSON fields), and a data file
// or a table read by the programs' rules.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <array>
#include <functional>
#include <charconv>
#include <cmath>
#include <limits>

#include "analysis/UAnalysis.h"
#include "analysis/UReport.h"
#include "analysis/UStatistics.h"
#include "platform/Errors.h"
#include "platform/Fpu.h"
#include "platform/Locale.h"
#include "platform/TextToFloat.h"
#include "python/src/Bindings.h"
#include "results/OptionWords.h"
#include "results/StudyRequest.h"
#include "tables/DataFile.h"
#include "tables/Table.h"

namespace MagestPython {

namespace {

using TDoubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// A number given as a double, as the programs read it: the decimal its shortest round-trip text
// writes, converted to the nearest extended real, so that 0.1 from Python is the 0.1L a file's
// "0.1" gives (as Results::ColumnsSource hands numbers on).
long double AsRead(double value) {
    std::array<char, 32> text{};
    const char* end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    const std::string_view written(text.data(), static_cast<std::size_t>(end - text.data()));
    long double read = 0.0L;
    if (!Platform::TextToFloat(written, '.', read))
        throw Platform::Exception("not a finite number: " + std::string(written));
    return read;
}

// The points of one observer, at most UAnalysis::MaxData as the programs take them.
UAnalysis::TDataSet DataSetOf(const TDoubles& stimulus, const TDoubles& rating) {
    if (stimulus.size() != rating.size())
        throw Platform::Exception("stimulus and rating have different lengths (" + std::to_string(stimulus.size()) +
                                  " and " + std::to_string(rating.size()) + ")");
    const auto count = static_cast<std::size_t>(stimulus.size());
    if (count > static_cast<std::size_t>(UAnalysis::MaxData))
        throw Platform::Exception(
            Tables::ConversionMessage(Tables::TooManyRows, static_cast<int>(count), UAnalysis::MaxData));
    UAnalysis::TDataSet data;
    data.Stimulus.reserve(count);
    data.Rating.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        data.Stimulus.push_back(AsRead(stimulus.data()[i]));
        data.Rating.push_back(AsRead(rating.data()[i]));
    }
    return data;
}

// The report's lines as one text with LF line ends.
class TTextReport : public UAnalysis::TReportSink {
public:
    std::string Text;
    void WriteLine(std::string_view line) override {
        Text.append(line);
        Text += '\n';
    }
};

// Runs `analyse` on `data` as magest-batch analyses a file, without the lock, the report's
// numbers with a full stop; the analysis's faults explained as the batch explains them.
void AnalyseUnlocked(const UAnalysis::TDataSet& data, const std::function<void()>& analyse) {
    const py::gil_scoped_release unlocked;
    Platform::SetExtendedPrecision();
    const Platform::TThreadSeparator point('.');
    UStatistics::ExplainingFailures(data, analyse);
}

UAnalysis::TOptions FitOptions(const std::string& thresholdFit) {
    UAnalysis::TOptions options;
    ReadOption(Results::ReadThresholdFit, thresholdFit, options.ThresholdFit, "--threshold-fit", "threshold_fit");
    return options;
}

// The fields of magest-batch's JSON line for the points.
py::dict Fit(const TDoubles& stimulus, const TDoubles& rating, const std::string& thresholdFit) {
    const UAnalysis::TOptions options = FitOptions(thresholdFit);
    const UAnalysis::TDataSet data = DataSetOf(stimulus, rating);
    UAnalysis::TResults results;
    UStatistics::TStatistics statistics;
    AnalyseUnlocked(data, [&] {
        UReport::AnalyseWithReport(data, results, nullptr, options);
        statistics = UStatistics::CalcStatistics(data, results, options);
    });
    py::dict fields;
    const Results::TFieldSource source{results, statistics};
    for (const std::string_view name : Results::BatchJsonFields())
        fields[py::str(name.data(), name.size())] = FieldValue(Results::ResultField(name).Value(source));
    return fields;
}

// The report of the points' analysis (LF line ends): the analysis run again with its report, as
// the study's saved reports are made, so that a fit whose report is never read does not format it.
std::string Report(const TDoubles& stimulus, const TDoubles& rating, const std::string& thresholdFit) {
    const UAnalysis::TOptions options = FitOptions(thresholdFit);
    const UAnalysis::TDataSet data = DataSetOf(stimulus, rating);
    TTextReport lines;
    UAnalysis::TResults results;
    AnalyseUnlocked(data, [&] { UReport::AnalyseWithReport(data, results, &lines, options); });
    return lines.Text;
}

// ---- Reading ------------------------------------------------------------------------------

// A column for Python: doubles (NaN for a missing cell) or texts (None for a missing cell).
py::object NumberColumn(const std::vector<long double>& values) {
    py::array_t<double> column(static_cast<py::ssize_t>(values.size()));
    double* out = column.mutable_data();
    for (std::size_t i = 0; i < values.size(); ++i) out[i] = static_cast<double>(values[i]);
    return column;
}

// The reading's options from their words (None: detected, the full stop).
Results::TReading ReadingOf(const std::optional<std::string>& encoding, const std::optional<std::string>& delimiter,
                            const std::optional<std::string>& decimalSeparator) {
    Results::TReading reading;
    if (encoding) ReadOption(Results::ReadEncoding, *encoding, reading.Encoding, "--encoding", "encoding");
    if (delimiter) ReadOption(Results::ReadDelimiter, *delimiter, reading.Delimiter, "--delimiter", "delimiter");
    if (decimalSeparator)
        ReadOption(Results::ReadDecimalSeparator, *decimalSeparator, reading.DecimalSeparator, "--decimal-separator",
                   "decimal_separator");
    return reading;
}

// One column of a table: numbers when every cell is a number or missing, else its texts.
py::object TableColumn(const Tables::TTable& table, std::size_t column) {
    std::vector<long double> numbers;
    numbers.reserve(table.Rows.size());
    for (const auto& row : table.Rows) {
        long double value = 0.0L;
        const Tables::TCell cell = Tables::ParseCell(row[column], table.DecimalSeparator, value);
        if (cell == Tables::TCell::Invalid) break;
        numbers.push_back(cell == Tables::TCell::Number ? value : std::numeric_limits<long double>::quiet_NaN());
    }
    if (numbers.size() == table.Rows.size()) return NumberColumn(numbers);
    py::list texts;
    for (const auto& row : table.Rows) {
        long double value = 0.0L;
        const bool missing = Tables::ParseCell(row[column], table.DecimalSeparator, value) == Tables::TCell::Missing;
        texts.append(missing ? py::object(py::none()) : py::object(py::str(row[column])));
    }
    return texts;
}

// A table file as magest-study reads it: [(name, column)], the columns in the header's order.
py::list ReadTableColumns(const std::string& path, const Results::TReading& reading) {
    Tables::TTable table;
    {
        const py::gil_scoped_release unlocked;
        table = Tables::ReadTable(path, Results::TableOptions(reading));
    }
    py::list columns;
    for (std::size_t c = 0; c < table.Header.size(); ++c)
        columns.append(py::make_tuple(py::str(table.Header[c]), TableColumn(table, c)));
    return columns;
}

// A data file as the window loads and converts it (magest-batch without --stimulus and
// --rating): [("Stimulus", ...), ("Rating", ...)] and the warning of a header that suggests
// other columns (empty for none).
py::tuple ReadDataFileColumns(const std::string& path, const Results::TReading& reading) {
    std::vector<long double> stimulus, rating;
    Tables::TConvertedDataFile file;
    {
        const py::gil_scoped_release unlocked;
        const Platform::TThreadSeparator separator(reading.DecimalSeparator.value_or('.'));
        file = Tables::ReadAndConvertDataFile(path, UAnalysis::MaxData, stimulus, rating);
    }
    if (!file.Contents.Complete)
        throw Platform::Exception(path + ": " + Tables::LoadFailedMessage + " (" +
                                  Tables::LoadFailureHint(file.Contents) + ")");
    if (file.Converted != 0)
        throw Platform::Exception(path + ": " +
                                  Tables::ConversionMessage(file.Converted, file.RowCount, UAnalysis::MaxData));
    py::list columns;
    columns.append(py::make_tuple("Stimulus", NumberColumn(stimulus)));
    columns.append(py::make_tuple("Rating", NumberColumn(rating)));
    return py::make_tuple(columns, py::str(Tables::HeaderWarning(file.Contents, false)));
}

}  // namespace

void BindFit(py::module_& module) {
    module.def("fit", &Fit, py::arg("stimulus"), py::arg("rating"), py::arg("threshold_fit") = "specified",
               "The fields of magest-batch --json of one observer's points.");
    module.def("report", &Report, py::arg("stimulus"), py::arg("rating"), py::arg("threshold_fit") = "specified",
               "The report of one observer's points as the window writes it (LF line ends).");
}

void BindRead(py::module_& module) {
    module.def(
        "read_table",
        [](const std::string& path, const std::optional<std::string>& encoding,
           const std::optional<std::string>& delimiter, const std::optional<std::string>& decimalSeparator) {
            return ReadTableColumns(path, ReadingOf(encoding, delimiter, decimalSeparator));
        },
        py::arg("path"), py::arg("encoding") = py::none(), py::arg("delimiter") = py::none(),
        py::arg("decimal_separator") = py::none(), "A table's columns as magest-study reads them.");
    module.def(
        "read_data_file",
        [](const std::string& path, const std::optional<std::string>& decimalSeparator) {
            return ReadDataFileColumns(path, ReadingOf(std::nullopt, std::nullopt, decimalSeparator));
        },
        py::arg("path"), py::arg("decimal_separator") = py::none(),
        "A data file's stimuli and ratings as the window loads them, and a warning.");
}

}  // namespace MagestPython
