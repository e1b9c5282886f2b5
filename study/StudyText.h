// The texts of a study's results: RFC 4180 comma-separated text with CR LF line ends (pooled.csv
// here; observers.csv takes its columns from the programs' table of result fields), the tables'
// encodings, and the readable summary.
// Numbers in the tables are the shortest decimal text that reads back as the same extended
// real, always with a full stop, so that R, pandas and spreadsheets read them alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "study/StudyAnalysis.h"

namespace Study {

// The shortest decimal text that reads back as `value` (std::to_chars); empty for a value
// that is not finite.
std::string NumberText(long double value);
// The same for an optional value, empty when it has none.
std::string NumberText(const TOptional& value);

// A field as RFC 4180 writes it: quoted (with "" for a quote) when it holds a comma, a quote,
// CR or LF, or begins or ends with a space.
std::string CsvField(std::string_view text);
// Fields joined by commas, ended by CR LF.
std::string CsvRow(const std::vector<std::string>& fields);

// A text cell as a spreadsheet shows typed text: with a leading apostrophe when it begins with
// a character that would make the spreadsheet read it as a formula (=, +, -, @, tab, CR) and is
// not a number as the programs write numbers (so "-1.5" stays as it is).
std::string SpreadsheetCell(std::string_view cell);

// pooled.csv: Condition (with a condition column), Stimulus, N, GeoMean, GeoSD; the condition
// made safe by SpreadsheetCell unless `rawText`.
std::string PooledCsv(const TStudyResults& results, bool rawText = false);

// How the tables are encoded.
enum class TCsvEncoding {
    Utf8Bom,  // UTF-8 with a byte-order mark (Excel opens it as UTF-8)
    Utf8,     // UTF-8 without it
    Cp932,    // code page 932
};

// The bytes of a UTF-8 text in the encoding. False when a character has no code page 932 form.
bool EncodeCsv(const std::string& utf8, TCsvEncoding encoding, std::string& bytes);

// What the study skipped and how many observers failed, for the summary's opening lines.
struct TReadingCounts {
    int Observers = 0;
    int SkippedMissing = 0, SkippedNonPositive = 0, SkippedUnassigned = 0;
};
TReadingCounts CountsOf(const TStudyData& study);

// The readable summary (UTF-8, LF line ends): the counts, then per condition the group
// statistics of the exponents and the pooled fit, then the mixed model when it was asked.
std::string SummaryText(const TStudyResults& results, const TReadingCounts& counts);

}  // namespace Study
