// magest.study's compiled part: a study read from a table file or from columns in memory (a
// DataFrame, a dict of arrays) by the programs' one-pass reader, analysed on the core's worker
// threads without the interpreter's lock, its tables as columns of Python values, its summary,
// and its files written as magest-study --out writes them.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>

#include "platform/Errors.h"
#include "platform/Fpu.h"
#include "python/src/Bindings.h"
#include "results/ColumnTable.h"
#include "results/OptionWords.h"
#include "results/StudyFiles.h"
#include "results/StudyRequest.h"
#include "results/StudyTables.h"
#include "study/StudyText.h"

namespace MagestPython {

namespace {

// A study read and analysed: the request it was read and analysed by, its data and its results.
struct TPyStudy {
    Results::TStudyRequest Request;
    Study::TStudyData Data;
    Study::TStudyResults Results;
};

// Columns of Python values by name, in order: a dict {name: list}.
class TColumns {
public:
    explicit TColumns(const std::vector<std::string>& names) {
        for (const std::string& name : names) lists_.emplace_back(name, py::list());
    }
    void Add(std::size_t column, py::object value) { lists_[column].second.append(std::move(value)); }
    py::dict Dict() const {
        py::dict dict;
        for (const auto& [name, list] : lists_) dict[py::str(name)] = list;
        return dict;
    }

private:
    std::vector<std::pair<std::string, py::list>> lists_;
};

// ---- The request ---------------------------------------------------------------------------

// The request of magest-study's options (their names with "--", their words as the command line
// takes them); a message names the option as the Python argument.
Results::TStudyRequest RequestOf(const std::vector<std::pair<std::string, std::string>>& options) {
    Results::TStudyRequest request;
    std::set<std::string> given;
    for (const auto& [name, word] : options) {
        std::string error;
        if (!Results::RequestOptionNames().count(name))
            throw Platform::Exception("magest-study has no option " + name);
        std::string argument = name.substr(2);
        std::replace(argument.begin(), argument.end(), '-', '_');
        if (!Results::ReadRequestOption(name, word, request, error)) RaiseOptionError(error, name, argument);
        given.insert(name);
    }
    request.Inputs = {"-"};
    std::string error;
    if (!Results::CheckRequest(request, given, error)) throw Platform::Exception(error);
    return request;
}

// ---- Reading -------------------------------------------------------------------------------

using TCodes = py::array_t<int, py::array::c_style | py::array::forcecast>;
using TDoubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Columns in memory from (name, numbers or None, levels or None, codes or None): numbers as
// doubles with NaN for a missing cell, texts as codes into the levels, negative for a missing
// cell. `kept` holds the arrays the columns' spans look into.
std::vector<Results::TMemoryColumn> MemoryColumns(const py::list& given, std::vector<py::object>& kept) {
    std::vector<Results::TMemoryColumn> columns;
    for (const py::handle item : given) {
        const auto entry = item.cast<py::tuple>();
        Results::TMemoryColumn& column = columns.emplace_back();
        column.Name = entry[0].cast<std::string>();
        if (!entry[1].is_none()) {
            const auto numbers = entry[1].cast<TDoubles>();
            kept.push_back(numbers);
            column.Numbers = {numbers.data(), static_cast<std::size_t>(numbers.size())};
        } else {
            column.Levels = entry[2].cast<std::vector<std::string>>();
            const auto codes = entry[3].cast<TCodes>();
            kept.push_back(codes);
            column.Codes = {codes.data(), static_cast<std::size_t>(codes.size())};
        }
    }
    return columns;
}

// A study without any observer is refused as magest-study refuses it.
void RequireObservers(const Study::TStudyData& data, const std::string& name) {
    if (data.Observers.empty()) throw Platform::Exception(name + ": no observer has any row");
}

// ---- The analysis ----------------------------------------------------------------------------

// Analyses the study without the lock; Ctrl+C stops it between observers (KeyboardInterrupt).
void Analyse(TPyStudy& study) {
    Study::TAnalysisOptions analysis = Results::AnalysisOptions(study.Request);
    TInterruptWatch watch;
    analysis.Cancel = &watch.Cancel;
    analysis.Progress = [&watch](std::size_t, std::size_t) { watch.Check(); };
    try {
        const py::gil_scoped_release unlocked;
        Platform::SetExtendedPrecision();
        study.Results = Study::AnalyseStudy(study.Data, analysis);
    } catch (const Study::ECancelled&) {
        watch.Raise();
    }
    if (watch.Interrupted()) watch.Raise();  // came with the last observer, before the pooled fits
}

std::unique_ptr<TPyStudy> StudyOfTable(const std::string& path,
                                       const std::vector<std::pair<std::string, std::string>>& options) {
    auto study = std::make_unique<TPyStudy>();
    study->Request = RequestOf(options);
    study->Request.Inputs = {path};
    {
        const py::gil_scoped_release unlocked;
        study->Data = Results::ReadStudy(study->Request);
    }
    RequireObservers(study->Data, path);
    Analyse(*study);
    return study;
}

std::unique_ptr<TPyStudy> StudyOfColumns(const py::list& given, const std::string& name,
                                         const std::vector<std::pair<std::string, std::string>>& options) {
    auto study = std::make_unique<TPyStudy>();
    study->Request = RequestOf(options);
    study->Request.Inputs = {name};
    std::vector<py::object> kept;
    const std::vector<Results::TMemoryColumn> columns = MemoryColumns(given, kept);
    {
        const py::gil_scoped_release unlocked;
        study->Data = Study::StudyFromTable(Results::ColumnsSource(columns, name), study->Request.Columns,
                                            study->Request.NonPositive);
    }
    RequireObservers(study->Data, name);
    Analyse(*study);
    return study;
}

// ---- The tables --------------------------------------------------------------------------------

// A table's columns with the names as they are, a cell without a value None.
py::dict ColumnsOf(const Results::TResultTable& table) {
    TColumns columns(std::vector<std::string>(table.Names.begin(), table.Names.end()));
    for (const auto& row : table.Rows)
        for (std::size_t c = 0; c < row.Values.size(); ++c)
            columns.Add(c, row.Empty[c] ? py::none() : FieldValue(row.Values[c]));
    return columns.Dict();
}

// pooled.csv's columns.
py::dict PooledOf(const TPyStudy& study) {
    const bool hasCondition = study.Results.HasCondition;
    std::vector<std::string> names = {"Stimulus", "N", "GeoMean", "GeoSD"};
    if (hasCondition) names.insert(names.begin(), "Condition");
    TColumns columns(names);
    for (const auto& c : study.Results.Conditions)
        for (const auto& p : c.Pooled) {
            std::size_t i = 0;
            if (hasCondition) columns.Add(i++, py::str(c.Condition));
            columns.Add(i++, Number(p.Stimulus));
            columns.Add(i++, py::int_(p.N));
            columns.Add(i++, Number(p.GeoMean));
            columns.Add(i, Number(p.GeoSD));
        }
    return columns.Dict();
}

// The group summary of each condition, as the study's JSON document has it, its objects
// flattened into "Beta.Mean", "PooledFit.EstK" and so on.
py::dict ConditionsOf(const TPyStudy& study) {
    const bool hasCondition = study.Results.HasCondition;
    std::vector<std::string> names;
    if (hasCondition) names.push_back("Condition");
    for (const char* name : {"Analysed", "Failed", "SkippedRows"}) names.push_back(name);
    const char* spread[] = {"N", "Mean", "SD", "Median", "Min", "Max", "Low95", "High95"};
    for (const char* exponent : {"Beta", "Beta1"})
        for (const char* member : spread) names.push_back(std::string(exponent) + "." + member);
    for (const char* name : {"GeoMeanK", "Compared", "ThresholdBetter", "PooledFit.Status"}) names.push_back(name);
    for (const std::string_view field : Results::PooledFitJsonFields()) names.push_back("PooledFit." + std::string(field));
    TColumns columns(names);
    for (const auto& c : study.Results.Conditions) {
        std::size_t i = 0;
        if (hasCondition) columns.Add(i++, py::str(c.Condition));
        for (const int count : {c.Analysed, c.Failed, c.SkippedRows}) columns.Add(i++, py::int_(count));
        for (const Study::TSpread* s : {&c.Beta, &c.Beta1}) {
            columns.Add(i++, py::int_(s->N));
            for (const Study::TOptional* value : {&s->Mean, &s->SD, &s->Median, &s->Min, &s->Max, &s->Low95, &s->High95})
                columns.Add(i++, Number(*value));
        }
        columns.Add(i++, Number(c.GeoMeanK));
        columns.Add(i++, py::int_(c.Compared));
        columns.Add(i++, py::int_(c.ThresholdBetter));
        columns.Add(i++, py::str(c.PooledStatus));
        const Results::TFieldSource source{c.PooledResults, c.PooledStatistics};
        for (const std::string_view field : Results::PooledFitJsonFields())
            columns.Add(i++, c.PooledAnalysed ? FieldValue(Results::ResultField(field).Value(source)) : py::none());
    }
    return columns.Dict();
}

// The mixed model as the JSON document's "mixedModel" (None when it was not asked): whether it
// was fitted, its scalars, and its tables as columns under the JSON's names.
py::object MixedOf(const TPyStudy& study) {
    if (!study.Results.MixedAsked) return py::none();
    const Results::TMixedModelParts parts = Results::MixedModelParts(study.Results.Mixed);
    py::dict mixed;
    mixed["Fitted"] = study.Results.Mixed.Fitted;
    for (const auto& [name, value] : parts.Scalars) mixed[py::str(std::string(name))] = FieldValue(value);
    for (const auto& part : parts.Tables)
        mixed[py::str(std::string(part.Name))] = ColumnsOf(Results::ResultTableOf(part.Table));
    return mixed;
}

// mixed-model.csv's columns (None when the model was not asked).
py::object MixedTableOf(const TPyStudy& study) {
    if (!study.Results.MixedAsked) return py::none();
    return ColumnsOf(Results::MixedModelTable(study.Results));
}

// The points each observer's fit used (normalised, or the means), for a picture.
py::dict PointsOf(const TPyStudy& study) {
    std::size_t count = 0;
    for (const auto& o : study.Results.Observers) count += o.PointsFitted() ? o.Fitted->Stimulus.size() : 0;
    py::array_t<double> stimulus(static_cast<py::ssize_t>(count)), rating(static_cast<py::ssize_t>(count));
    py::array_t<int> observer(static_cast<py::ssize_t>(count));
    std::size_t k = 0;
    for (std::size_t o = 0; o < study.Results.Observers.size(); ++o) {
        const auto& r = study.Results.Observers[o];
        if (!r.PointsFitted()) continue;
        for (std::size_t i = 0; i < r.Fitted->Stimulus.size(); ++i, ++k) {
            stimulus.mutable_data()[k] = static_cast<double>(r.Fitted->Stimulus[i]);
            rating.mutable_data()[k] = static_cast<double>(r.Fitted->Rating[i]);
            observer.mutable_data()[k] = static_cast<int>(o);
        }
    }
    py::dict points;
    points["observer"] = observer;
    points["stimulus"] = stimulus;
    points["rating"] = rating;
    return points;
}

// ---- The files ---------------------------------------------------------------------------------

// Writes the files of magest-study --out (with --reports: each observer's report) into `folder`.
void Save(const TPyStudy& study, const std::string& folder, bool reports, const std::string& csvEncoding,
          bool rawTextCells, const std::string& graphFormat, const std::string& size) {
    Results::TStudyFiles files;
    files.Out = folder;
    files.Reports = reports;
    files.RawTextCells = rawTextCells;
    ReadOption(Results::ReadCsvEncoding, csvEncoding, files.CsvEncoding, "--csv-encoding", "csv_encoding");
    ReadOption(Results::ReadGraphFormat, graphFormat, files.GraphFormat, "--graph-format", "graph_format");
    std::string error;
    if (!Results::ReadSize(size, files.Width, files.Height, error)) RaiseOptionError(error, "--size", "size");
    if (files.CsvEncoding == Study::TCsvEncoding::Cp932)
        if (const std::string name = Results::NameWithoutCp932(study.Data); !name.empty())
            throw Platform::Exception("csv_encoding cp932: \"" + name + "\" has no code page 932 form");
    TInterruptWatch watch;
    try {
        const py::gil_scoped_release unlocked;
        Platform::SetExtendedPrecision();
        Results::SaveStudy(
            study.Request, files, study.Data, study.Results, watch.Cancel,
            [&watch](std::size_t, std::size_t) { watch.Check(); }, "magest (Python)");
    } catch (const Study::ECancelled&) {
        watch.Raise();
    }
}

}  // namespace

void BindStudy(py::module_& module) {
    py::class_<TPyStudy>(module, "StudyResults", "A study read and analysed by magest's core.")
        .def(
            "observers", [](const TPyStudy& s) { return ColumnsOf(Results::ObserverTable(s.Results)); },
            "observers.csv's columns: {name: list}")
        .def("pooled", &PooledOf, "pooled.csv's columns")
        .def("conditions", &ConditionsOf, "the group summary per condition")
        .def(
            "comparisons",
            [](const TPyStudy& s) { return ColumnsOf(Results::ResultTableOf(Results::ComparisonTable(s.Results))); },
            "comparisons.csv's columns")
        .def("mixed", &MixedOf, "the mixed model as the JSON's mixedModel, or None")
        .def("mixed_model", &MixedTableOf, "mixed-model.csv's columns, or None")
        .def("points", &PointsOf, "the points each observer's fit used")
        .def("summary", [](const TPyStudy& s) { return Study::SummaryText(s.Results, Study::CountsOf(s.Data)); })
        .def("save", &Save, py::arg("folder"), py::arg("reports") = false, py::arg("csv_encoding") = "utf-8-bom",
             py::arg("raw_text_cells") = false, py::arg("graph_format") = "png", py::arg("size") = "1200x800");
    module.def("study_of_table", &StudyOfTable, py::arg("path"), py::arg("options"));
    module.def("study_of_columns", &StudyOfColumns, py::arg("columns"), py::arg("name"), py::arg("options"));
}

}  // namespace MagestPython
