#include "tables/DataFile.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <string_view>

#include "platform/CommaText.h"
#include "platform/Errors.h"
#include "platform/Quote.h"
#include "platform/TextFile.h"
#include "platform/TextToFloat.h"
#include "tables/Table.h"

namespace Tables {

namespace {

std::string IntText(long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Item `index` of a split line, decoded from code page 932 into `text`; an index beyond the
// items or bytes that are not code page 932 are a failure of the line (and leave `text` empty).
void DecodeItem(const std::vector<std::string>& items, std::size_t index, std::string& text) {
    if (items.empty()) throw Platform::Exception("is empty where a data line needs 3 items (number, stimulus, rating)");
    if (index >= items.size())
        throw Platform::Exception("has " + IntText(static_cast<long long>(items.size())) +
                                  (items.size() == 1 ? " item" : " items") +
                                  " where a data line needs 3 (number, stimulus, rating)");
    if (!Platform::Cp932ToUtf8(items[index], text)) {
        text.clear();
        throw Platform::Exception("has an item " + IntText(static_cast<long long>(index + 1)) +
                                  " that is not code page 932 text");
    }
}

// The header line's text: UTF-8 when its bytes are valid UTF-8 (as other programs write it),
// else code page 932 (as the window writes it); bytes that are neither are shown as '?'.
std::string HeaderText(const std::string& bytes) {
    if (Platform::ValidUtf8(bytes)) return bytes;
    std::string text;
    if (Platform::Cp932ToUtf8(bytes, text)) return text;
    text = bytes;
    for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return text;
}

// Items 1 and 2 of a data line that none of the splitting rules' special cases touch: printable
// ASCII without blanks, double quotes or semicolons, with at least two commas. Its items are
// then the texts between the commas, as Platform::SplitCommaText splits them; false for any
// other line, which goes the whole way.
bool SplitPlainLine(std::string_view line, std::string_view& stimulus, std::string_view& rating) {
    std::size_t commas[3] = {};
    int count = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c <= ' ' || c >= 0x7F || c == '"' || c == ';') return false;
        if (c == ',' && count < 3) commas[count++] = i;
    }
    if (count < 2) return false;
    stimulus = line.substr(commas[0] + 1, commas[1] - commas[0] - 1);
    rating = line.substr(commas[1] + 1, (count == 3 ? commas[2] : line.size()) - commas[1] - 1);
    return true;
}

// One row's cells converted and appended (the stimulus before the rating is tried); false where
// a cell does not convert.
bool ConvertRow(std::string_view stimulusText, std::string_view ratingText, std::vector<long double>& stimulus,
                std::vector<long double>& rating) {
    long double value = 0.0L;
    if (!Platform::TextToFloat(stimulusText, value)) return false;
    stimulus.push_back(value);
    if (!Platform::TextToFloat(ratingText, value)) return false;
    rating.push_back(value);
    return true;
}

// Reads the data file at `path` as ReadDataFile describes, into `contents` but for its rows:
// reserve(rows) is told how many rows to make room for once the file is open, and each row's
// cells go to add(stimulus, rating) as the line is read (a line that fails after it was read
// with the cells it got before the failure, the others empty).
template <class Reserve, class AddRow>
void ReadDataLines(const std::string& path, TDataFileContents& contents, const Reserve& reserve, const AddRow& add) {
    // Opening and the header line: their input/output error goes to the caller.
    Platform::TextFileReader file;
    file.Reset(path);
    contents.HeaderItems = Platform::SplitCommaText(HeaderText(file.ReadLn()));
    // Room for the rows at once (a data line takes at least six bytes, most take more), so that
    // a large file's rows are not moved as they grow; at most a million rows ahead.
    reserve(std::min<std::size_t>(file.SizeHint() / 8, std::size_t{1} << 20));

    int line = 1;
    std::string text, stimulusText, ratingText;
    std::vector<std::string> items;
    try {
        do {
            ++line;
            file.ReadLn(text);
            if (std::string_view stimulus, rating; SplitPlainLine(text, stimulus, rating)) {
                add(stimulus, rating);
                continue;
            }
            contents.SemicolonsInData = contents.SemicolonsInData || text.find(';') != std::string::npos;
            Platform::SplitCommaText(text, 3, items);  // items 1, 2 used
            stimulusText.clear();
            ratingText.clear();
            try {
                DecodeItem(items, 1, stimulusText);
                DecodeItem(items, 2, ratingText);
            } catch (...) {
                add(stimulusText, ratingText);
                throw;
            }
            add(stimulusText, ratingText);
        } while (!file.Eof());
        file.Close();
    } catch (const std::exception& e) {
        // One outcome whatever the cause; the file closes as it goes out of scope.
        contents.FailedLine = line;
        contents.Failure = e.what();
        return;
    }
    contents.Complete = true;
}

}  // namespace

TDataFileContents ReadDataFile(const std::string& path) {
    TDataFileContents contents;
    ReadDataLines(
        path, contents, [&](std::size_t rows) { contents.Rows.reserve(rows); },
        [&](std::string_view stimulus, std::string_view rating) {
            contents.Rows.push_back({std::string(stimulus), std::string(rating)});
        });
    return contents;
}

TConvertedDataFile ReadAndConvertDataFile(const std::string& path, int maxRows, std::vector<long double>& stimulus,
                                          std::vector<long double>& rating) {
    TConvertedDataFile file;
    stimulus.clear();
    rating.clear();
    const auto reserve = [&](std::size_t rows) {
        rows = std::min(rows, static_cast<std::size_t>(std::max(maxRows, 0)));
        stimulus.reserve(rows);
        rating.reserve(rows);
    };
    // The conversion stops at the first row that fails, or beyond maxRows (then nothing is kept).
    ReadDataLines(path, file.Contents, reserve, [&](std::string_view stimulusText, std::string_view ratingText) {
        const int row = ++file.RowCount;
        if (file.Converted == 0 && row <= maxRows && !ConvertRow(stimulusText, ratingText, stimulus, rating))
            file.Converted = row;
    });
    if (file.RowCount > maxRows) {
        file.Converted = TooManyRows;
        stimulus.clear();
        rating.clear();
    }
    return file;
}

std::string LoadFailureHint(const TDataFileContents& contents) {
    if (contents.Complete) return {};
    const std::string line = "line " + IntText(contents.FailedLine) + " ";
    if (contents.Failure.rfind("is empty", 0) == 0) return line + contents.Failure;
    if (contents.Failure.rfind("has ", 0) != 0) return line + "could not be read: " + contents.Failure;
    const std::string advice =
        contents.Failure.find("code page 932") != std::string::npos
            ? "; a table written in UTF-8 can be read with --stimulus and --rating (its encoding is detected)"
        : contents.SemicolonsInData
            ? "; the lines hold semicolons, as a table with ; between its columns is written: read it with "
              "--stimulus and --rating (and --decimal-separator , for decimal commas)"
            : "; to read a table with other columns, choose its stimulus and rating columns with --stimulus and "
              "--rating";
    return line + contents.Failure + advice;
}

namespace {

// "2 "Stimulus"" for the column index (0-based) of the header.
std::string Column(const std::vector<std::string>& header, std::size_t index) {
    const std::string name = index < header.size() ? header[index] : std::string();
    return IntText(static_cast<long long>(index + 1)) + (name.empty() ? " (unnamed)" : " " + Platform::Quote(name));
}

}  // namespace

std::string HeaderWarning(const TDataFileContents& contents, bool programAdvice) {
    if (!contents.Complete) return {};
    const std::vector<std::string>& h = contents.HeaderItems;
    const std::string used = "read column " + Column(h, 1) + " as the stimulus and column " + Column(h, 2) +
                             " as the rating, as the window's data files have them";
    const std::string advice = programAdvice ? "; to read other columns, choose them with --stimulus and --rating" : "";
    if (h.size() > 4 && Platform::Trim(h[0]).empty())
        return "the header starts with an unnamed column and has " + IntText(static_cast<long long>(h.size())) +
               " columns (as a table written with its index); " + used + advice;
    std::size_t stimulus = h.size(), rating = h.size();
    for (std::size_t i = 0; i < h.size(); ++i) {
        if (stimulus == h.size() && HeaderMatchesRole(h[i], TRole::Stimulus)) stimulus = i;
        if (rating == h.size() && HeaderMatchesRole(h[i], TRole::Rating)) rating = i;
    }
    if ((stimulus < h.size() && stimulus != 1) || (rating < h.size() && rating != 2))
        return "the header names " +
               (stimulus < h.size() ? "the stimulus in column " + Column(h, stimulus) : std::string()) +
               (stimulus < h.size() && rating < h.size() ? " and " : "") +
               (rating < h.size() ? "the rating in column " + Column(h, rating) : std::string()) + "; " + used + advice;
    if (contents.SemicolonsInData)
        return "the data lines hold semicolons (as a table with ; between its columns is written); " + used +
               (programAdvice ? "; to read it as such a table, give --stimulus and --rating (with "
                                "--decimal-separator , for decimal commas)"
                              : "");
    return {};
}

int ConvertDataRows(const std::vector<TDataRow>& rows, int maxRows, std::vector<long double>& stimulus,
                    std::vector<long double>& rating) {
    stimulus.clear();
    rating.clear();
    if (rows.size() > static_cast<std::size_t>(maxRows)) return TooManyRows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!ConvertRow(rows[i].Stimulus, rows[i].Rating, stimulus, rating)) return static_cast<int>(i + 1);
    return 0;
}

std::string ConversionMessage(int result, int rowCount, int maxRows) {
    if (result == TooManyRows)
        return "Too many data rows: " + IntText(rowCount) + " (at most " + IntText(maxRows) + " can be calculated)";
    return "Invalid Value at i = " + IntText(result);
}

}  // namespace Tables
