// magest-study, the analyser of a whole study: the observers' analyses, the group summary and
// the pooled fit, written as tables, text, reports, a picture and JSON. The program's main
// only hands its arguments and standard streams to RunStudy.
#pragma once

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/StudyOptions.h"
#include "study/StudyAnalysis.h"
#include "study/StudyText.h"

namespace StudyCli {

// Exit statuses.
inline constexpr int ExitAllAnalysed = 0;
inline constexpr int ExitSomeFailed = 1;
inline constexpr int ExitUsage = 2;

// Runs the study on `args` (the program's name not included): the summary or the JSON document
// and the help text go to `out`, messages to `err`. The picture module (cli/Pictures) makes a
// QGuiApplication for the call only when the picture is drawn and none exists (offscreen unless QT_QPA_PLATFORM names a
// platform). Returns the exit status.
int RunStudy(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The whole study as one JSON document (with a line end): the reading's counts, every
// observer's row, and per condition the group summary, the pooled points and the pooled fit.
std::string StudyJson(const Study::TStudyResults& results, const Study::TReadingCounts& counts);

// The header and the rows of observers.csv as field texts (before the CSV's quoting): the
// names of the table of result fields (Cli::ObserverCsvFields), then one row per observer (and
// condition), the fields of a failed analysis empty.
std::vector<std::vector<std::string>> ObserverFieldRows(const Study::TStudyResults& results, bool rawText = false);

// observers.csv: one row per observer (and condition), its columns those of the table of result
// fields (Cli::ObserverCsvFields), the fields of a failed analysis empty; text cells (names,
// conditions, statuses) made safe by Study::SpreadsheetCell unless `rawText`.
std::string ObserversCsv(const Study::TStudyResults& results, bool rawText = false);

// Writes into o.Out the files of --out (with o.Reports the observers' reports) for a study
// already analysed with o's options, as RunStudy writes them after its analysis: the tables,
// the summary and the picture from `results`; the reports by running again, with o's decimal
// separator on the threads that format them (never the process's), the fits they record.
// `progress` hears (done, all) on the calling thread after each observer's report; once
// `cancel` holds true no further report is started. Raises the first error of writing.
void SaveStudy(const TOptions& o, const Study::TStudyData& study, const Study::TStudyResults& results,
               const std::atomic<bool>& cancel, const std::function<void(std::size_t, std::size_t)>& progress);

}  // namespace StudyCli
