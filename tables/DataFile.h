// The data files of the window, read without any window: a header line, then one line per
// trial with its number, its stimulus and its rating, split as comma-separated text; and the
// conversion of the cell texts into numbers by the calculate command's rules. The window's load
// and calculate commands and the command-line programs share these rules, so that a file is
// read and converted alike everywhere.
#pragma once

#include <string>
#include <vector>

namespace Tables {

// One data row as texts (UTF-8): the stimulus and the rating cell.
struct TDataRow {
    std::string Stimulus, Rating;
};

// What a read of a data file gave.
struct TDataFileContents {
    // The rows read, in order. A line that failed after it was read (too few items, bytes that
    // are not code page 932) is the last row, with the cells it got before the failure and the
    // others empty.
    std::vector<TDataRow> Rows;
    // Every line was read.
    bool Complete = false;
    // On a failure: the line's number in the file (the header is line 1) and what went wrong.
    int FailedLine = 0;
    std::string Failure;
    // The header line's items (decoded as UTF-8 when it is valid UTF-8, else from code page
    // 932), and whether any data line read holds a semicolon; for the hints and warnings.
    std::vector<std::string> HeaderItems;
    bool SemicolonsInData = false;
};

// The message of a data file that could not be read to its end.
inline constexpr const char* LoadFailedMessage = "Invalid data in input file";

// Reads the data file at `path`. Opening it and reading its header line raise
// Platform::EInOutError. After that every line is a data row: its items 1 and 2 (0-based) are
// the stimulus and the rating, decoded from code page 932; a line with fewer than three items,
// bytes that are not code page 932 or a read error end the reading with Complete false.
TDataFileContents ReadDataFile(const std::string& path);

// One line that says why a read failed and what to do (empty for a complete read), such as
// "line 2 has 2 items where a data line needs 3 (number, stimulus, rating); ...".
std::string LoadFailureHint(const TDataFileContents& contents);

// One line that warns when a complete read's header suggests other columns than the load rules
// took (empty when it does not): an unnamed first header item followed by more than three
// items (an index column), a header whose items 2 and 3 are not where a stimulus-like and a
// rating-like name stand, or semicolons in the data lines. It names the columns used; with
// programAdvice it also says which options of the programs read other columns.
std::string HeaderWarning(const TDataFileContents& contents, bool programAdvice = true);

// The result of ConvertDataRows when there are more rows than may be converted.
inline constexpr int TooManyRows = -1;

// Converts the rows' texts into numbers by the cell conversion (Platform::TextToFloat, the
// regional decimal separator): 0 when every row converted; i (1-based) when a cell of row i did
// not, with the rows before it stored and the stimulus of row i too when only its rating
// failed; TooManyRows, with nothing stored, when there are more than maxRows rows.
int ConvertDataRows(const std::vector<TDataRow>& rows, int maxRows, std::vector<long double>& stimulus,
                    std::vector<long double>& rating);

// A data file read and converted in one pass (ReadAndConvertDataFile): what ReadDataFile gives,
// without the rows' texts (Rows stays empty), the number of rows read, and, where the read is
// complete, what ConvertDataRows gives for those rows.
struct TConvertedDataFile {
    TDataFileContents Contents;
    int RowCount = 0;
    int Converted = 0;
};

// ReadDataFile and ConvertDataRows together, the cells converted as each line is read and not
// kept: for large files, which it reads in about half the time. `stimulus` and `rating` get
// what ConvertDataRows would store.
TConvertedDataFile ReadAndConvertDataFile(const std::string& path, int maxRows, std::vector<long double>& stimulus,
                                          std::vector<long double>& rating);

// The message for a result of ConvertDataRows other than 0: "Invalid Value at i = N", or the
// refusal of too many rows.
std::string ConversionMessage(int result, int rowCount, int maxRows);

}  // namespace Tables
