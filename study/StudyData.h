// The data of a whole study: every observer's judgements, in one or more conditions, read from
// one long table (one row per judgement) or from one data file per observer. Each observer in
// each condition becomes one data set whose points keep the order of the rows; missing cells
// and non-positive values are handled by the rules below and counted per observer.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/UAnalysis.h"
#include "tables/Table.h"

namespace Study {

// What happens to a row whose stimulus or rating is zero or negative.
enum class TNonPositive {
    Exclude,  // the observer is not analysed and says why; the others go on
    Error,    // the reading fails, naming the file, the line and the column
    Drop,     // the row is skipped and counted for its observer
};

// One observer in one condition: the points in row order and what was left out.
struct TObserverData {
    std::string Observer, Condition;  // Condition empty without a condition column
    UAnalysis::TDataSet Data;
    int SkippedMissing = 0;      // rows with a missing stimulus or rating
    int SkippedNonPositive = 0;  // rows dropped for a non-positive value (TNonPositive::Drop)
    std::string Excluded;        // why the observer is not analysed; empty when it is

    int Skipped() const { return SkippedMissing + SkippedNonPositive; }
};

struct TStudyData {
    bool HasCondition = false;
    // The conditions in the order they first appear; one empty name without a condition column.
    std::vector<std::string> Conditions;
    // Ordered by the observer's first appearance, then by the condition's.
    std::vector<TObserverData> Observers;
    // Rows whose observer (or condition) cell is missing: they belong to no observer.
    int SkippedUnassigned = 0;
};

// The columns chosen on the command line (a header name or a 1-based number); an empty choice
// lets the header's names decide (Tables::DetectColumn), the condition being optional.
struct TColumnChoice {
    std::string Observer, Stimulus, Rating, Condition;
};

// The 0-based columns of a table, Condition −1 when there is none.
struct TColumns {
    int Observer = -1, Stimulus = -1, Rating = -1, Condition = -1;
};

// The columns of `table` for the choices. Raises Tables::ETableError (naming the header's
// columns and the option to use) for a choice that names no column, or when the header's names
// give none or several candidates.
TColumns ChooseColumns(const Tables::TTable& table, const TColumnChoice& choice);

// Where a long table's rows come from: a file or bytes in memory, read by Tables::ForEachRow
// or Tables::ForEachRowOf with the reading options given.
using TRowSource = std::function<void(const Tables::TRowSink& sink)>;
TRowSource TableFile(const std::string& path, const Tables::TTableOptions& options);
// `bytes` must outlive the source; `name` stands for the file in messages.
TRowSource TableBytes(std::string_view bytes, const std::string& name, const Tables::TTableOptions& options);

// How the columns are chosen once the header is read (the table without its rows).
using TChooseColumns = std::function<TColumns(const Tables::TTable& header)>;

// A long table read in one pass: the header and its first rows, the columns and the study.
struct TTableStudy {
    Tables::TTable Head;  // the header and at most the first rows asked for
    TColumns Columns;
    TStudyData Data;           // empty when Error is set
    std::exception_ptr Error;  // what the choice of the columns or a row raised
};

// Reads a long table record by record straight into the observers' points; no row is kept but
// the first `headRows`. The columns come from `choose`. A missing observer, condition, stimulus
// or rating cell (empty, NA, NaN, .) skips the row, counted for its observer when that is known;
// any other cell that is not a number is an error with Tables::InvalidCellMessage; a
// non-positive value is handled by `nonPositive`. Raises what the table's reading raises. The
// errors of the columns and of the rows are kept in Error and the reading goes on, since an
// error in the table's form anywhere in it comes before them.
TTableStudy ReadTableStudy(const TRowSource& rows, const TChooseColumns& choose, TNonPositive nonPositive,
                           std::size_t headRows = 0);

// The study in a long table with the columns chosen by `choice`; raises what ReadTableStudy
// raises or keeps in Error.
TStudyData StudyFromTable(const TRowSource& rows, const TColumnChoice& choice, TNonPositive nonPositive);

// The observer of a data file: its name without folder and last suffix ("a/obs-1.csv" → "obs-1").
std::string ObserverOfFile(const std::string& path);

// The study in one data file per observer, each read and converted by the window's rules
// (Tables::ReadDataFile, Tables::ConvertDataRows with at most UAnalysis::MaxData rows). Raises
// Platform::Exception with "FILE: message" for a file that cannot be read or converted, and for
// a non-positive value with TNonPositive::Error.
TStudyData StudyFromDataFiles(const std::vector<std::string>& paths, TNonPositive nonPositive);

}  // namespace Study
