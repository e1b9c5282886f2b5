#include "results/StudyFiles.h"

#include <filesystem>
#include <map>

#include "graph/ExponentsGraph.h"
#include "graph/StudyGraph.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/OrderedWork.h"
#include "platform/Quote.h"
#include "platform/TextFile.h"
#include "results/Pictures.h"
#include "results/StudyTables.h"

namespace Results {

namespace {

namespace fs = std::filesystem;

// Distinct file names in `folder` for the names given: each made safe, a second of the same
// name getting "~2", a third "~3".
std::vector<std::string> FilePaths(const fs::path& folder, const std::vector<std::string>& names,
                                   const std::string& suffix) {
    std::map<std::string, int> used;
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        std::string file = SafeFileName(name);
        const int count = ++used[file];
        if (count > 1) file += "~" + std::to_string(count);
        paths.push_back((folder / (file + suffix)).string());
    }
    return paths;
}

// The files of an earlier study in `dir` that follow these names and that a new set may not
// write: the pictures, the conditions compared, the mixed model's table, pooled reports and
// observers' reports.
std::vector<std::string> EarlierFiles(const fs::path& dir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const char* file : {"study.png", "study.svg", "comparisons.csv", "exponents.png", "exponents.svg", "mixed-model.csv"})
        if (fs::is_regular_file(dir / file, ec)) files.push_back((dir / file).string());
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("pooled-report", 0) == 0 && entry.path().extension() == ".txt")
            files.push_back(entry.path().string());
    }
    for (const auto& entry : fs::directory_iterator(dir / "reports", ec))
        if (entry.path().extension() == ".txt" && entry.path().filename().string().front() != '.')
            files.push_back(entry.path().string());
    return files;
}

// The text with its LF line ends made CR LF.
std::string WithCrLf(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

// A table's bytes in the files' encoding; raises naming the file when a text has no code page
// 932 form.
std::string TableBytes(const std::string& text, const TStudyFiles& files, const char* name) {
    std::string bytes;
    if (!Study::EncodeCsv(text, files.CsvEncoding, bytes))
        throw Platform::Exception(std::string(name) + ": a text has no code page 932 form");
    return bytes;
}

// The mixed model's table and the exponents' picture (none when no observer has an exponent).
void WriteMixedModel(const TStudyFiles& files, const Study::TStudyResults& results, const TPictures& pictures,
                     Platform::TAtomicSet& outputs) {
    const fs::path dir(files.Out);
    outputs.Write((dir / "mixed-model.csv").string(),
                  TableBytes(MixedModelCsv(results, files.RawTextCells), files, "mixed-model.csv"));
    const TExponentsGraphData exponents = TExponentsGraphData::From(results);
    if (!ExponentsToDraw(exponents)) return;
    const std::string picture = (dir / ("exponents." + files.GraphFormat)).string();
    pictures.Save(outputs.Add(picture), picture, files.Width, files.Height, [&](Platform::TCanvas& canvas) {
        DrawExponents(canvas, files.Width, files.Height, exponents);
    });
}

}  // namespace

std::string SafeFileName(const std::string& name) {
    std::string safe;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool bad = u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        safe += bad ? '_' : c;
    }
    if (safe.find_first_not_of('.') == std::string::npos) safe = "_" + safe;
    return safe;
}

std::vector<std::string> ObserverReportPaths(const TStudyFiles& files, const Study::TStudyData& study) {
    std::vector<std::string> names;
    for (const auto& observer : study.Observers)
        names.push_back(study.HasCondition ? observer.Observer + "-" + observer.Condition : observer.Observer);
    return FilePaths(fs::path(files.Out) / "reports", names, ".txt");
}

std::vector<std::string> PooledReportPaths(const TStudyFiles& files, const Study::TStudyData& study) {
    if (!study.HasCondition) return {(fs::path(files.Out) / "pooled-report.txt").string()};
    std::vector<std::string> names;
    for (const auto& condition : study.Conditions) names.push_back("pooled-report-" + condition);
    return FilePaths(fs::path(files.Out), names, ".txt");
}

std::string NameWithoutCp932(const Study::TStudyData& study) {
    std::string bytes;
    for (const auto& observer : study.Observers)
        for (const std::string* name : {&observer.Observer, &observer.Condition})
            if (!Platform::Utf8ToCp932(*name, bytes)) return *name;
    return {};
}

TOutFolders::TOutFolders(const TStudyFiles& files) {
    // From the outermost missing folder in, so that the innermost is removed first.
    const fs::path innermost = files.Reports ? fs::path(files.Out) / "reports" : fs::path(files.Out);
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = innermost; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.insert(missing.begin(), p);
        if (p == p.parent_path()) break;
    }
    fs::create_directories(innermost, ec);
    if (ec || !fs::is_directory(files.Out))
        throw Platform::Exception("--out: cannot make the folder " + Platform::Quote(files.Out) + ": " + ec.message());
    for (const fs::path& p : missing) made_.push_back(p.string());
}

TOutFolders::~TOutFolders() {
    std::error_code ec;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ec);  // only an empty folder goes
}

void WriteOutputs(const TStudyFiles& files, const Study::TStudyResults& results, const std::string& summary,
                  Platform::TAtomicSet& outputs, const char* program, const std::atomic<bool>* cancel) {
    const fs::path dir(files.Out);
    outputs.Write((dir / "observers.csv").string(),
                  TableBytes(ObserversCsv(results, files.RawTextCells), files, "observers.csv"));
    outputs.Write((dir / "pooled.csv").string(),
                  TableBytes(Study::PooledCsv(results, files.RawTextCells), files, "pooled.csv"));
    // The conditions compared: only a study with a condition column has them.
    if (results.HasCondition)
        outputs.Write((dir / "comparisons.csv").string(),
                      TableBytes(ComparisonsCsv(results, files.RawTextCells), files, "comparisons.csv"));
    outputs.Write((dir / "summary.txt").string(), WithCrLf(summary));
    const TPictures pictures(program);
    if (!pictures.Problem().empty()) throw Platform::Exception(pictures.Problem());
    const TStudyGraphData graph = TStudyGraphData::From(results);
    const std::string picture = (dir / ("study." + files.GraphFormat)).string();
    // A study with nothing to draw (every observer failed) is written without its picture.
    const bool drawn = StudyHasPointsToDraw(graph);
    if (drawn)
        pictures.Save(outputs.Add(picture), picture, files.Width, files.Height,
                      [&](Platform::TCanvas& canvas) { DrawStudy(canvas, files.Width, files.Height, graph); });
    if (results.MixedAsked) WriteMixedModel(files, results, pictures, outputs);
    for (const std::string& earlier : EarlierFiles(dir))
        if (!outputs.Holds(earlier)) outputs.Remove(earlier);
    // The last moment a stop leaves the earlier set whole: once the renames begin they all go.
    if (cancel != nullptr && cancel->load()) throw Study::ECancelled();
    outputs.Commit();
    if (!drawn) throw Platform::Exception(kNoPointsToDraw);
}

void SaveStudy(const TStudyRequest& request, const TStudyFiles& files, const Study::TStudyData& study,
               const Study::TStudyResults& results, const std::atomic<bool>& cancel,
               const std::function<void(std::size_t, std::size_t)>& progress, const char* program) {
    TOutFolders folders(files);
    const UAnalysis::TOptions fit{results.ThresholdFit};
    const std::optional<char> separator = request.Reading.DecimalSeparator;
    const Platform::TThreadSeparator here(separator);
    Platform::TAtomicSet outputs;
    const std::vector<std::string> pooled = PooledReportPaths(files, study);
    for (std::size_t c = 0; c < results.Conditions.size(); ++c)
        Study::WritePooledReport(results.Conditions[c], outputs.Add(pooled[c]), fit);
    if (files.Reports) {
        // An observer whose points were fitted has a report; one refused before has none.
        std::vector<std::string> paths;
        for (const std::string& path : ObserverReportPaths(files, study)) paths.push_back(outputs.Add(path));
        const std::size_t count = results.Observers.size();
        Platform::TOrderedWork<bool> work(count, request.Jobs, [&](std::size_t i) {
            const Study::TObserverResult& r = results.Observers[i];
            if (cancel.load() || !r.PointsFitted()) return false;
            const Platform::TThreadSeparator own(separator);
            Study::AnalyseObserver(*r.Fitted, paths[i], fit);
            return true;
        });
        for (std::size_t i = 0; i < count && !cancel.load(); ++i) {
            work.Take(i);
            progress(i + 1, count);
        }
    }
    if (cancel.load()) throw Study::ECancelled();
    WriteOutputs(files, results, Study::SummaryText(results, Study::CountsOf(study)), outputs, program, &cancel);
    folders.Keep();
}

}  // namespace Results
