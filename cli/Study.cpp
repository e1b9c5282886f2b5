#include "cli/Study.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "cli/CommonOptions.h"
#include "cli/ProgramScopes.h"
#include "cli/StandardOutput.h"
#include "cli/StopSignals.h"
#include "platform/AtomicFile.h"
#include "platform/Fpu.h"
#include "platform/Quote.h"
#include "results/StudyFiles.h"
#include "results/StudyRequest.h"
#include "results/StudyTables.h"
#include "study/StudyText.h"

namespace StudyCli {

namespace {

constexpr const char* kProgram = "magest-study";

// The progress line on standard error, when it is a terminal.
class TProgress {
public:
    explicit TProgress(std::ostream& err) : err_(err), shown_(&err == &std::cerr && ::isatty(STDERR_FILENO) == 1) {}
    // Shown at every hundredth of the observers and at the last.
    void Show(std::size_t done, std::size_t total) {
        if (!shown_ || (done % std::max<std::size_t>(1, total / 100) != 0 && done != total)) return;
        err_ << "\r\033[K" << kProgram << ": " << done << "/" << total << " observers" << std::flush;
    }
    void Clear() {
        if (shown_) err_ << "\r\033[K" << std::flush;
    }

private:
    std::ostream& err_;
    bool shown_;
};

int Usage(std::ostream& err, const std::string& message) {
    err << kProgram << ": " << message << "\nTry '" << kProgram << " --help' for more information.\n";
    err.flush();
    return ExitUsage;
}

// A message of the run on standard error; returns `status`.
int Fail(std::ostream& err, const std::string& message, int status) {
    err << kProgram << ": " << message << "\n";
    err.flush();
    return status;
}

// Names the observers that failed and the pooled fits that did not end normally; whether every
// observer was analysed.
bool ReportFailures(const Study::TStudyResults& results, std::ostream& err) {
    const auto inCondition = [&](const std::string& condition) {
        return results.HasCondition ? " (" + Platform::Excerpt(condition) + ")" : std::string();
    };
    bool all = true;
    for (const auto& r : results.Observers)
        if (!r.Analysed()) {
            err << kProgram << ": observer " << Platform::Excerpt(r.Observer) << inCondition(r.Condition) << ": "
                << r.Status() << "\n";
            all = false;
        }
    for (const auto& c : results.Conditions)
        if (!c.PooledAnalysed)
            err << kProgram << ": pooled fit" << inCondition(c.Condition) << ": " << c.PooledStatus << "\n";
    return all;
}

}  // namespace

int RunStudy(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const Cli::TStopRequest& stop) {
    TOptions o;
    std::string error;
    if (!ParseOptions(args, o, error)) return Usage(err, error);
    Cli::TCheckedOutput standardOutput(out, kProgram);
    if (o.Help || o.Version) {
        standardOutput.Write(o.Help ? HelpText() : Cli::VersionLine(kProgram));
        return standardOutput.Finish(err) ? ExitAllAnalysed : ExitSomeFailed;
    }

    // The window sets the precision control at start-up; so does the study.
    Platform::SetExtendedPrecision();
    const Cli::TSeparatorScope separator(o.Request.Reading.DecimalSeparator);
    Study::TStudyData study;
    try {
        study = Results::ReadStudy(o.Request);
    } catch (const std::exception& e) {
        return Fail(err, e.what(), ExitUsage);
    }
    if (study.Observers.empty()) return Fail(err, o.Request.Inputs[0] + ": no observer has any row", ExitUsage);
    if (o.Files.CsvEncoding == Study::TCsvEncoding::Cp932)
        if (const std::string name = Results::NameWithoutCp932(study); !name.empty())
            return Usage(err, "--csv-encoding cp932: " + Platform::Quote(name) + " has no code page 932 form");

    Study::TAnalysisOptions analysis = Results::AnalysisOptions(o.Request);
    analysis.Cancel = &stop.Flag();
    // Every file of --out, the reports the analysis writes included, goes under a temporary
    // name until the set is complete; on any failure or stop before the renames the temporary
    // files go, and then the folders the run made (declared first, so removed last, when empty).
    std::optional<Results::TOutFolders> folders;
    Platform::TAtomicSet outputs;
    if (!o.Files.Out.empty()) {
        try {
            folders.emplace(o.Files);
        } catch (const std::exception& e) {
            return Fail(err, e.what(), ExitUsage);
        }
        if (o.Files.Reports)
            for (const std::string& path : Results::ObserverReportPaths(o.Files, study))
                analysis.ObserverReports.push_back(outputs.Add(path));
        for (const std::string& path : Results::PooledReportPaths(o.Files, study))
            analysis.PooledReports.push_back(outputs.Add(path));
    }
    TProgress progress(err);
    analysis.Progress = [&](std::size_t done, std::size_t total) { progress.Show(done, total); };
    Study::TStudyResults results;
    try {
        results = Study::AnalyseStudy(study, analysis);
    } catch (const Study::ECancelled&) {
        progress.Clear();
        return Fail(err, stop.Message(), stop.ExitStatus());
    } catch (const std::exception& e) {
        progress.Clear();
        return Fail(err, e.what(), ExitSomeFailed);
    }
    progress.Clear();
    // The pooled fits ran after the last observer.
    if (stop.Requested()) return Fail(err, stop.Message(), stop.ExitStatus());

    int status = ReportFailures(results, err) ? ExitAllAnalysed : ExitSomeFailed;
    const std::string summary = Study::SummaryText(results, Study::CountsOf(study));
    if (folders) {
        try {
            Results::WriteOutputs(o.Files, results, summary, outputs, kProgram, &stop.Flag());
            folders->Keep();
        } catch (const Study::ECancelled&) {
            return Fail(err, stop.Message(), stop.ExitStatus());
        } catch (const std::exception& e) {
            err << kProgram << ": " << e.what() << "\n";
            status = ExitSomeFailed;
        }
    }
    if (o.Json)
        standardOutput.Write(Results::StudyJson(results, Study::CountsOf(study)));
    else if (o.Files.Out.empty())
        standardOutput.Write(summary);
    err.flush();
    return standardOutput.Finish(err) ? status : ExitSomeFailed;
}

}  // namespace StudyCli
