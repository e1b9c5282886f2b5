#include "tables/DataFile.h"

#include <charconv>
#include <exception>

#include "platform/CommaText.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"
#include "platform/TextToFloat.h"

namespace Tables {

namespace {

std::string IntText(long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Item `index` of a split line, decoded from code page 932; an index beyond the items or
// bytes that are not code page 932 are a failure of the line.
std::string DecodedItem(const std::vector<std::string>& items, std::size_t index) {
    if (index >= items.size())
        throw Platform::Exception("the line has " + IntText(static_cast<long long>(items.size())) +
                                  " items where a data line needs 3 (number, stimulus, rating)");
    std::string text;
    if (!Platform::Cp932ToUtf8(items[index], text))
        throw Platform::Exception("item " + IntText(static_cast<long long>(index + 1)) + " is not code page 932 text");
    return text;
}

}  // namespace

TDataFileContents ReadDataFile(const std::string& path) {
    // Opening and the header line: their input/output error goes to the caller.
    Platform::TextFileReader file;
    file.Reset(path);
    file.ReadLn();

    TDataFileContents contents;
    int line = 1;
    try {
        do {
            ++line;
            const std::vector<std::string> items = Platform::SplitCommaText(file.ReadLn(), 3);  // items 1, 2 used
            TDataRow& row = contents.Rows.emplace_back();
            row.Stimulus = DecodedItem(items, 1);
            row.Rating = DecodedItem(items, 2);
        } while (!file.Eof());
        file.Close();
    } catch (const std::exception& e) {
        // One outcome whatever the cause; the file closes as it goes out of scope.
        contents.FailedLine = line;
        contents.Failure = e.what();
        return contents;
    }
    contents.Complete = true;
    return contents;
}

int ConvertDataRows(const std::vector<TDataRow>& rows, int maxRows, std::vector<long double>& stimulus,
                    std::vector<long double>& rating) {
    stimulus.clear();
    rating.clear();
    if (rows.size() > static_cast<std::size_t>(maxRows)) return TooManyRows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        long double value = 0.0L;
        if (!Platform::TextToFloat(rows[i].Stimulus, value)) return static_cast<int>(i + 1);
        stimulus.push_back(value);
        if (!Platform::TextToFloat(rows[i].Rating, value)) return static_cast<int>(i + 1);
        rating.push_back(value);
    }
    return 0;
}

std::string ConversionMessage(int result, int rowCount, int maxRows) {
    if (result == TooManyRows)
        return "Too many data rows: " + IntText(rowCount) + " (at most " + IntText(maxRows) + " can be calculated)";
    return "Invalid Value at i = " + IntText(result);
}

}  // namespace Tables
