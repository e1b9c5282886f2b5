// The study window's work apart from its widgets: the request it makes (read from `magest
// --study`'s arguments or from its boxes), the analysis run with a cancel and its progress, the
// rows copied as text, one observer's report and the files of 結果を保存, all through results/.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "analysis/UAnalysis.h"
#include "results/StudyFiles.h"
#include "results/StudyRequest.h"
#include "study/StudyAnalysis.h"
#include "study/StudyData.h"

namespace StudyUi {

// What the window reads and how it analyses: the request of a study.
using TSettings = Results::TStudyRequest;

// Reads `magest --study`'s arguments (after --study): one long table and the options of a
// request. False with a message for anything else.
bool ParseArguments(const std::vector<std::string>& args, TSettings& settings, std::string& error);

// Raised by Analyse when the run was cancelled.
using Study::ECancelled;

// Analyses the study as the settings ask, the observers shared among the settings' jobs.
// `progress` hears (done, all) on the calling thread after each observer; once `cancel` is set
// no observer is started and the run raises ECancelled after those in hand.
Study::TStudyResults Analyse(const Study::TStudyData& study, const TSettings& settings, const std::atomic<bool>& cancel,
                             const std::function<void(std::size_t, std::size_t)>& progress);

// Rows as tab-separated text, a line each (CR LF ends, as spreadsheets paste them), each cell
// made safe as observers.csv's are (Study::SpreadsheetCell), so that a pasted name is no formula.
std::string TabText(const std::vector<std::vector<std::string>>& rows);

// The report text of one observer, as the main window writes it for the same points (LF line
// ends), model 2 fitted as `options` asks; the failure's message when the analysis fails.
std::string ObserverReport(const Study::TObserverResult& observer, const UAnalysis::TOptions& options);

// Writes into `folder` the files magest-study --out (with --reports when `reports`) writes for
// the settings, from the study and its results. Raises the first error, ECancelled (nothing
// written, the folder as it was) when `cancel` is set before the files are in place.
void SaveFiles(const TSettings& settings, const Study::TStudyData& study, const Study::TStudyResults& results,
               const std::string& folder, bool reports, const std::atomic<bool>& cancel,
               const std::function<void(std::size_t, std::size_t)>& progress);

}  // namespace StudyUi
