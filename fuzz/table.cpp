// Fuzz target: the table reader (Tables::ParseTable, SplitRecords, DetectDelimiter, the columns
// and the cells) on arbitrary bytes. The first byte chooses the options: bits 0-1 the encoding
// (detect, UTF-8, code page 932, detect), bits 2-3 the delimiter (detect, comma, semicolon, tab),
// bit 4 the decimal comma; the rest is the file.
//
// Properties, besides the absence of crashes, overreads and hangs:
// - SplitRecords on the bytes (with the delimiter given or detected) either refuses a quote or
//   gives records that rebuild the bytes exactly: an unquoted field's text is its source and
//   holds no delimiter or line end, a quoted field's source is '"' + its text with every '"'
//   doubled + '"'; the fields of a record are separated by exactly one delimiter, records by
//   exactly one line end (LF, CR LF or CR), and at most one line end follows the last; each
//   record's line is one more than the line ends before it;
// - DetectDelimiter gives comma, semicolon or tab;
// - ParseTable raises nothing but ETableError, whose message names the file; a table it gives
//   has the encoding and delimiter used, a header, rows as long as the header on increasing
//   lines after the first, and UTF-8 texts only;
// - a cell that ParseCell reads as a number is finite and has the bits the window's conversion
//   (Platform::TextToFloat) gives the same text; a cell that is not a number leaves the value
//   and has a message naming the file, the line and the column;
// - a header name chooses its own column (or is refused as shared by several), and detection
//   gives a column whose name marks the role, or an ETableError.
#include "tables/Table.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/ExtendedBits.h"
#include "platform/TextToFloat.h"
#include "platform/Utf8.h"

namespace {

using FuzzSupport::Escaped;
using Records = std::vector<std::vector<Tables::TField>>;

const std::string kName = "fuzz.csv";
constexpr std::size_t kMostCellsChecked = 256;  // keeps each run short on long inputs

Tables::TTableOptions OptionsFrom(std::uint8_t byte) {
    static constexpr Tables::TEncoding kEncodings[] = {Tables::TEncoding::Detect, Tables::TEncoding::Utf8,
                                                       Tables::TEncoding::Cp932, Tables::TEncoding::Detect};
    static constexpr char kDelimiters[] = {0, ',', ';', '\t'};
    Tables::TTableOptions options;
    options.Encoding = kEncodings[byte & 3];
    options.Delimiter = kDelimiters[(byte >> 2) & 3];
    options.DecimalSeparator = (byte & 16) != 0 ? ',' : '.';
    return options;
}

std::string Requoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// The length of the line end at pos: 2 for CR LF, 1 for LF or CR, 0 for none.
std::size_t LineEndLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    if (text[pos] == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    return text[pos] == '\n' ? 1 : 0;
}

int LinesBefore(std::string_view text, std::size_t end) {
    int line = 1;
    for (std::size_t pos = 0; pos < end;) {
        const std::size_t length = LineEndLength(text, pos);
        line += length > 0 ? 1 : 0;
        pos += length > 0 ? length : 1;
    }
    return line;
}

void CheckField(std::string_view text, char delimiter, const Tables::TField& field, const std::string& where) {
    FUZZ_CHECK(field.Begin <= field.End && field.End <= text.size(), where);
    const std::string_view source = text.substr(field.Begin, field.End - field.Begin);
    if (field.Quoted) {
        FUZZ_CHECK(source == Requoted(field.Text), where + " quoted source " + Escaped(source));
        return;
    }
    FUZZ_CHECK(source == field.Text, where + " source " + Escaped(source));
    FUZZ_CHECK(field.Text.find_first_of(std::string{delimiter, '\r', '\n'}) == std::string::npos, where);
    FUZZ_CHECK(!field.Text.starts_with('"'), where);
}

void CheckRecords(std::string_view text, char delimiter) {
    Records records;
    std::vector<int> lines;
    try {
        records = Tables::SplitRecords(text, delimiter, kName, &lines);
    } catch (const Tables::ETableError& e) {
        FUZZ_CHECK(text.find('"') != std::string_view::npos, "refused without a quote: " + std::string(e.what()));
        return;
    }
    FUZZ_CHECK(lines.size() == records.size(), "one line per record");
    FUZZ_CHECK(!records.empty() || text.empty(), "no record from " + Escaped(text));
    std::size_t pos = 0;  // where the next record must begin
    for (std::size_t r = 0; r < records.size(); ++r) {
        const std::string where = "text " + Escaped(text) + " record " + std::to_string(r);
        const auto& record = records[r];
        FUZZ_CHECK(!record.empty(), where + " has no field");
        FUZZ_CHECK(record.front().Begin == pos, where + " does not begin where the last one ended");
        FUZZ_CHECK(lines[r] == LinesBefore(text, pos), where + " line " + std::to_string(lines[r]));
        for (std::size_t f = 0; f < record.size(); ++f) {
            CheckField(text, delimiter, record[f], where + " field " + std::to_string(f));
            if (f + 1 < record.size()) {
                FUZZ_CHECK(record[f + 1].Begin == record[f].End + 1 && text[record[f].End] == delimiter,
                           where + " fields not separated by one delimiter");
            }
        }
        const std::size_t end = record.back().End;
        const std::size_t lineEnd = LineEndLength(text, end);
        FUZZ_CHECK(lineEnd > 0 || end == text.size(), where + " ends neither at a line end nor at the end");
        pos = end + lineEnd;
    }
    FUZZ_CHECK(pos == text.size(), "text " + Escaped(text) + " left after the last record");
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void CheckCells(const Tables::TTable& table) {
    std::size_t checked = 0;
    for (std::size_t r = 0; r < table.Rows.size(); ++r) {
        for (std::size_t c = 0; c < table.Rows[r].size(); ++c) {
            if (++checked > kMostCellsChecked) return;
            const std::string& text = table.Rows[r][c];
            constexpr long double kUntouched = 777.0L;
            long double value = kUntouched;
            const Tables::TCell cell = Tables::ParseCell(text, table.DecimalSeparator, value);
            const std::string where = "cell " + Escaped(text);
            if (cell == Tables::TCell::Number) {
                long double windows = 0.0L;
                FUZZ_CHECK(std::isfinite(value), where);
                FUZZ_CHECK(Platform::TextToFloat(Trimmed(text), table.DecimalSeparator, windows), where);
                FUZZ_CHECK(Platform::SameBits(value, windows), where + " differs from the window's conversion");
                continue;
            }
            FUZZ_CHECK(Platform::SameBits(value, kUntouched), where + " changed the value");
            if (cell == Tables::TCell::Invalid) {
                const std::string message = Tables::InvalidCellMessage(table, r, static_cast<int>(c));
                const std::string start = "File \"" + kName + "\", line " + std::to_string(table.RowLines[r]) +
                                          ", column " + std::to_string(c + 1) + " ";
                FUZZ_CHECK(message.starts_with(start), where + " message " + Escaped(message));
            }
        }
    }
}

void CheckColumns(const Tables::TTable& table) {
    for (std::size_t i = 0; i < table.Header.size() && i < 64; ++i) {
        const std::string& name = table.Header[i];
        if (name.empty() || name.find_first_not_of("0123456789") == std::string::npos) continue;
        try {
            const int column = Tables::ColumnByChoice(table, name, "--column");
            FUZZ_CHECK(column >= 0 && table.Header[column] == name, "name " + Escaped(name));
        } catch (const Tables::ETableError& e) {
            FUZZ_CHECK(std::string(e.what()).find("several columns") != std::string::npos, e.what());
        }
    }
    for (const Tables::TRole role :
         {Tables::TRole::Observer, Tables::TRole::Stimulus, Tables::TRole::Rating, Tables::TRole::Condition}) {
        try {
            const int column = Tables::DetectColumn(table, role, "--column", Tables::TColumnNeed::Optional);
            FUZZ_CHECK(column == -1 || Tables::HeaderMatchesRole(table.Header.at(column), role), "detected column");
        } catch (const Tables::ETableError&) {
        }
    }
}

void CheckTable(const Tables::TTable& table, const Tables::TTableOptions& options) {
    FUZZ_CHECK(table.Path == kName, table.Path);
    FUZZ_CHECK(table.Encoding != Tables::TEncoding::Detect, "encoding used");
    FUZZ_CHECK(options.Encoding == Tables::TEncoding::Detect || table.Encoding == options.Encoding, "encoding given");
    FUZZ_CHECK(options.Delimiter == 0 || table.Delimiter == options.Delimiter, "delimiter given");
    FUZZ_CHECK(table.DecimalSeparator == options.DecimalSeparator, "decimal separator");
    FUZZ_CHECK(!(table.Delimiter == ',' && table.DecimalSeparator == ','), "decimal comma with commas");
    FUZZ_CHECK(!table.Header.empty(), "no header");
    FUZZ_CHECK(table.RowLines.size() == table.Rows.size(), "one line per row");
    int lastLine = 1;
    for (std::size_t r = 0; r < table.Rows.size(); ++r) {
        FUZZ_CHECK(table.Rows[r].size() == table.Header.size(), "row " + std::to_string(r) + " length");
        FUZZ_CHECK(table.RowLines[r] > lastLine, "row " + std::to_string(r) + " line");
        lastLine = table.RowLines[r];
        for (const std::string& cell : table.Rows[r]) FUZZ_CHECK(Platform::ValidUtf8(cell), Escaped(cell));
    }
    for (const std::string& name : table.Header) FUZZ_CHECK(Platform::ValidUtf8(name), Escaped(name));
    CheckCells(table);
    CheckColumns(table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Tables::TTableOptions options = OptionsFrom(data[0]);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const char detected = Tables::DetectDelimiter(bytes);
    FUZZ_CHECK(detected == ',' || detected == ';' || detected == '\t', "detected " + Escaped({&detected, 1}));
    CheckRecords(bytes, options.Delimiter != 0 ? options.Delimiter : detected);

    try {
        CheckTable(Tables::ParseTable(bytes, kName, options), options);
    } catch (const Tables::ETableError& e) {
        FUZZ_CHECK(std::string(e.what()).starts_with("File \"" + kName + "\""), e.what());
    } catch (const std::exception& e) {
        FuzzSupport::Fail("ParseTable raises only ETableError", e.what());
    }
    return 0;
}
