// Tables written by other programs (spreadsheets, experiment software, R, Python), read for the
// command-line programs: the file's encoding and field delimiter, its quoting, the header and
// the rows, the columns chosen by the user or found by their header names, and the cells as
// numbers or missing values.
//
// The rules, in the order the reading applies them:
// - Encoding. A UTF-8 byte-order mark, or bytes that are valid UTF-8 throughout, make the file
//   UTF-8 (the mark is dropped); anything else is read as code page 932. Bytes that are valid in
//   neither (or not in the encoding given) are an error naming the file and the first bad line.
//   A UTF-16 byte-order mark is refused with the advice to save the file as UTF-8.
// - Records. A record ends at a line end (LF, CR LF or CR) outside quotes. A field that begins
//   with a double quote is quoted: it runs to the next lone quote, "" inside it stands for one
//   quote, and delimiters and line ends inside it belong to the text; after its closing quote
//   comes the delimiter, a line end or the end of the file, anything else is an error. A quote
//   inside a field that does not begin with one is an ordinary character. A quoted field still
//   open at the end of the file is an error naming the line where it began. A line end at the
//   end of the file ends the last record and starts no other.
// - Delimiter. Comma, semicolon or tab; unless given, the one that occurs most often in the
//   header line outside quotes. On a tie the rarer in ordinary text wins: tab before semicolon
//   before comma (a header "Mass (1,5 g);Rating" is semicolon-separated). A header with none of
//   them is one column, read as comma-separated.
// - Decimal separator. The full stop or the comma. The comma is refused when the fields are
//   comma-separated (given or detected), since a comma could then not tell a decimal from a
//   new field.
// - Rows. The first record is the header; its names are kept with spaces and tabs
//   trimmed at both ends.
//   Every later line with no bytes at all is skipped. A record with fewer fields than the header
//   is padded with empty (missing) cells; one with more fields is an error naming the line and
//   both counts.
// - Cells. See ParseCell.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"

namespace Tables {

// How the bytes of a table file are decoded into UTF-8.
enum class TEncoding { Detect, Utf8, Cp932 };

// How to read a table; the defaults detect the encoding and the delimiter.
struct TTableOptions {
    TEncoding Encoding = TEncoding::Detect;
    char Delimiter = 0;           // 0: detect from the header line; or ',', ';', '\t'
    char DecimalSeparator = '.';  // '.' or ','
};

// A table as read: texts in UTF-8, every row as long as the header.
struct TTable {
    std::string Path;                            // the file's name, as given, for messages
    TEncoding Encoding = TEncoding::Utf8;        // the encoding used (never Detect)
    char Delimiter = ',';                        // the delimiter used
    char DecimalSeparator = '.';                 // the cells' decimal separator
    std::vector<std::string> Header;             // the header's names, spaces and tabs trimmed
    std::vector<std::vector<std::string>> Rows;  // the cells as written, quotes removed
    std::vector<int> RowLines;                   // the 1-based line where each row begins (the header is line 1)
};

// An error in a table or in the way it is to be read; the message is ready for the user.
class ETableError : public Platform::Exception {
public:
    using Exception::Exception;
};

// Reads the table file at `path` by the rules above. Raises Platform::EInOutError when the file
// cannot be opened or read, ETableError for what is wrong with its contents or the options.
TTable ReadTable(const std::string& path, const TTableOptions& options);

// The same from bytes in memory; `name` stands for the file in messages and in TTable::Path.
TTable ParseTable(std::string_view bytes, const std::string& name, const TTableOptions& options);

// The cells of one row, as many as the header has names: quotes removed, those beyond a short
// record empty. The texts live only until the next row.
using TRowCells = std::span<const std::string_view>;

// What a table read row by row hands on: first the table without its rows (path, encoding,
// delimiter, decimal separator, header), then each row with the line where it begins.
struct TRowSink {
    std::function<void(const TTable& header)> Header;
    std::function<void(TRowCells cells, int line)> Row;
};

// Reads the table at `path` as ReadTable does, but hands each row on instead of keeping it, so
// that a table of any size is read in one pass without its texts held. Raises what ReadTable
// raises, at the same record, and what the sink raises.
void ForEachRow(const std::string& path, const TTableOptions& options, const TRowSink& sink);

// The same from bytes in memory; `name` stands for the file in messages.
void ForEachRowOf(std::string_view bytes, const std::string& name, const TTableOptions& options, const TRowSink& sink);

// One field of a record and where it came from: [Begin, End) is its source in the text, the
// quotes included for a quoted field.
struct TField {
    std::string Text;  // the field's text, quotes removed and "" made one quote
    std::size_t Begin = 0, End = 0;
    bool Quoted = false;
};

// Splits decoded text into records of fields by the record rules above, with `delimiter` (any
// byte but a quote, CR or LF). An empty line is a record of one empty unquoted field. When
// recordLines is given it receives the 1-based line where each record begins. Raises
// ETableError, naming `name` and the line, for a quoted field never closed or followed by
// anything but a delimiter or a line end.
std::vector<std::vector<TField>> SplitRecords(std::string_view text, char delimiter, const std::string& name,
                                              std::vector<int>* recordLines = nullptr);

// The same, one record at a time: each record's fields go into `record`, then `take` is called
// with the line where it began (so that a large table is never held as fields).
void ForEachRecord(std::string_view text, char delimiter, const std::string& name, std::vector<TField>& record,
                   const std::function<void(int line)>& take);

// The delimiter of the text's first record (its header line): the one of comma, semicolon and
// tab that occurs most often outside quotes, ties going to tab, then semicolon, then comma;
// comma when there is none. A quote opens a quoted part only where a field may begin: at the
// start or right after one of the three.
char DetectDelimiter(std::string_view text);

// What a column holds, for finding it by its header name.
enum class TRole { Observer, Stimulus, Rating, Condition };

// The role's name in messages: "observer", "stimulus", "rating", "condition".
std::string_view RoleName(TRole role);

// The header names that mark a column of the role:
//   observer:  observer, subject, participant, 被験者, 参加者
//   stimulus:  stimulus, 刺激
//   rating:    rating, response, 評定
//   condition: condition, 条件
std::span<const std::string_view> RoleAliases(TRole role);

// Whether a header name marks a column of the role. Only the name's part before its first
// bracket ( ( [ （ ［ ) counts, spaces trimmed, compared ignoring ASCII case: a Latin alias must
// be that whole part, a Japanese alias may also be its beginning. "Stimulus (g)", "刺激強度(g)",
// "評定値" and "被験者番号" match; "stimulus_id" and "Response time" do not.
bool HeaderMatchesRole(std::string_view name, TRole role);

// The 0-based column the user chose with an option (`optionName`, such as "--stimulus", names it
// in messages): a choice made only of digits is a 1-based column number, any other the exact
// header name (spaces and tabs trimmed on both sides). Raises ETableError, listing the header's columns,
// for a number out of range, a name no column has, or a name several columns have.
int ColumnByChoice(const TTable& table, const std::string& choice, const std::string& optionName);

// Whether a role's column must be there.
enum class TColumnNeed { Required, Optional };

// The 0-based column whose header name marks the role (HeaderMatchesRole). Raises ETableError,
// listing the header's columns and telling to choose one with `optionName`, when several
// columns match, or when none does and the column is required; -1 when none does and it is
// optional.
int DetectColumn(const TTable& table, TRole role, const std::string& optionName,
                 TColumnNeed need = TColumnNeed::Required);

// The column for a role as the programs take it: ColumnByChoice when a choice was given (not
// empty), DetectColumn otherwise.
int ChooseColumn(const TTable& table, TRole role, const std::string& choice, const std::string& optionName,
                 TColumnNeed need = TColumnNeed::Required);

// What a cell holds.
enum class TCell { Number, Missing, Invalid };

// Reads a cell. Spaces and tabs around the text are ignored. Missing: the empty text, NA, NaN or a lone
// full stop, exactly as written here (not "na", "nan", "N/A"). Number: an optional sign, digits
// with the decimal separator and further digits (a digit on at least one side of the separator,
// or digits alone), then optionally E or e, an optional sign and digits; within the extended
// range, converted by Platform::TextToFloat as that text with a full stop gives it, so that a
// cell gives the same value here as in the window. Anything else is Invalid: thousands
// separators, the other decimal separator, "inf", hexadecimal, a number beyond the range.
// `value` is set only for a Number.
TCell ParseCell(std::string_view text, char decimalSeparator, long double& value);

// The message for the cell of row `row` (0-based in table.Rows) and column `column` (0-based)
// that is not a number: the file, the line, the column's number and name and the cell's text,
// with advice where the text looks like a number with thousands separators or with the other
// decimal separator, or lies beyond the range of numbers.
std::string InvalidCellMessage(const TTable& table, std::size_t row, int column);

// The same for a cell read row by row: `text` in column `column` (0-based) named `columnName`, on
// `line` of the file `path`, whose cells have the decimal separator given.
std::string InvalidCellMessage(const std::string& path, int line, int column, std::string_view columnName,
                               std::string_view text, char decimalSeparator);

// The stimulus and the rating of row `row` (0-based in table.Rows) from their 0-based columns,
// the stimulus's cell read first. False when either cell is missing (the values then say
// nothing); raises ETableError with InvalidCellMessage for a cell that is not a number.
bool ReadPoint(const TTable& table, std::size_t row, int stimulusColumn, int ratingColumn, long double& stimulus,
               long double& rating);

}  // namespace Tables
