// The study window's link to magest-study: its options read by the program's own parser, the
// table read and its columns chosen as the program chooses them, the analysis run with a
// cancel, the observers' rows as observers.csv writes them, and the files of --out written from
// the results. Everything the window takes from the command-line layer goes through here, so
// that one place follows that layer's changes.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "analysis/UAnalysis.h"
#include "cli/StudyOptions.h"
#include "study/StudyAnalysis.h"
#include "study/StudyData.h"
#include "tables/Table.h"

namespace StudyUi {

// What the window reads and how it analyses: magest-study's options (the table, its reading,
// the columns asked for, --nonpositive, --fit, --normalize) and the threshold model's fit.
struct TSettings {
    StudyCli::TOptions Options;
    UAnalysis::TThresholdFit ThresholdFit = UAnalysis::TThresholdFit::Specified;
    const std::string& Table() const { return Options.Inputs.front(); }
};

// Reads `magest --study`'s arguments (after --study) by magest-study's parser. False with a
// message for a command line it refuses, for --per-file and for options that write files.
bool ParseArguments(const std::vector<std::string>& args, TSettings& settings, std::string& error);

// The settings of a table chosen in the window: the defaults with `path`.
TSettings SettingsFor(const std::string& path);

// Reads the table by the settings' encoding, delimiter and decimal separator. Raises what
// Tables::ReadTable raises.
Tables::TTable ReadTable(const TSettings& settings);

// The columns magest-study would take for the table (Study::ChooseColumns). Raises its error.
Study::TColumns ChooseColumns(const Tables::TTable& table, const TSettings& settings);

// The study in the table with the columns given.
Study::TStudyData StudyOf(const Tables::TTable& table, const Study::TColumns& columns, const TSettings& settings);

// Raised by Analyse when the run was cancelled.
using Study::ECancelled;

// Analyses the study as magest-study does with these options, the observers shared among the
// options' jobs. `progress` hears (done, all) on the calling thread after each observer; once
// `cancel` is set no observer is started and the run raises ECancelled after those in hand.
Study::TStudyResults Analyse(const Study::TStudyData& study, const TSettings& settings, const std::atomic<bool>& cancel,
                             const std::function<void(std::size_t, std::size_t)>& progress);

// The observers table as observers.csv has it: the header's names, then one row of fields per
// observer (and condition), the same texts with the names as they are (for the window).
std::vector<std::vector<std::string>> ObserverRows(const Study::TStudyResults& results);

// Rows as tab-separated text, a line each (CR LF ends, as spreadsheets paste them), each cell
// made safe as observers.csv's are (Study::SpreadsheetCell), so that a pasted name is no formula.
std::string TabText(const std::vector<std::vector<std::string>>& rows);

// The report text of one observer, as the main window writes it for the same points (LF line
// ends), model 2 fitted as `options` asks; the failure's message when the analysis fails.
std::string ObserverReport(const Study::TObserverResult& observer, const UAnalysis::TOptions& options);

// Writes into `folder` the files magest-study --out (with --reports when `reports`) writes for
// these settings, from the study and its results (StudyCli::SaveStudy). Raises the first error.
void SaveFiles(const TSettings& settings, const Study::TStudyData& study, const Study::TStudyResults& results,
               const std::string& folder, bool reports, const std::atomic<bool>& cancel,
               const std::function<void(std::size_t, std::size_t)>& progress);

}  // namespace StudyUi
