// A long table held in memory as columns, handed on row by row.
#include "results/ColumnTable.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "tables/Table.h"

namespace Results {

// Numbers are looked at before codes, and EmptyRows counts only when both are empty. A column with
// 3 numbers therefore has 3 rows whatever its EmptyRows says.
std::size_t TMemoryColumn::Rows() const {
    if (!Numbers.empty()) return Numbers.size();
    if (!Codes.empty()) return Codes.size();
    return EmptyRows;
}

namespace {

// The row count the columns share; raises for columns of different lengths.
std::size_t SharedRows(const std::vector<TMemoryColumn>& columns, const std::string& name) {
    if (columns.empty()) return 0;
    // The first column sets the count that the others are held to, which is why the message quotes
    // its name beside that of the first column to differ.
    const std::size_t rows = columns.front().Rows();
    for (const TMemoryColumn& column : columns) {
        if (column.Rows() != rows)
            throw Tables::ETableError(name + ": the columns have different lengths (\"" + columns.front().Name +
                                      "\" has " + std::to_string(rows) + " rows, \"" + column.Name + "\" has " +
                                      std::to_string(column.Rows()) + ")");
    }
    return rows;
}

// The cell of `column` at `row`; numbers are written into `buffer`.
std::string_view CellOf(const TMemoryColumn& column, std::size_t row, std::array<char, 32>& buffer) {
    if (!column.Numbers.empty()) {
        const double value = column.Numbers[row];
        // A missing number has to leave here as an empty cell, because to_chars would write a NaN
        // out as text.
        if (std::isnan(value)) return {};
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
        // The view points into the caller's buffer, so it holds only until that buffer is written
        // again.
        return {buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data())};
    }
    if (!column.Codes.empty()) {
        const int code = column.Codes[row];
        // With 3 levels, codes 0 to 2 have a text; -1 and 3 both give an empty cell.
        if (code < 0 || static_cast<std::size_t>(code) >= column.Levels.size()) return {};
        return column.Levels[static_cast<std::size_t>(code)];
    }
    return {};
}

}  // namespace

Study::TRowSource ColumnsSource(const std::vector<TMemoryColumn>& columns, const std::string& name) {
    // The columns are captured by reference but the name is copied, so a temporary name is fine.
    // Nothing is checked until the source is run.
    return [&columns, name](const Tables::TRowSink& sink) {
        // The lengths are compared before the sink gets anything, so a mismatch raises with no
        // header or row handed on.
        const std::size_t rows = SharedRows(columns, name);
        Tables::TTable header;
        header.Path = name;
        for (const TMemoryColumn& column : columns) header.Header.push_back(column.Name);
        sink.Header(header);
        // Each column needs its own buffer because the cells of a row are views held together;
        // with one shared buffer, a later number would overwrite an earlier one. The buffers are
        // reused for the next row, so a number's text lasts only for its Row call.
        std::vector<std::array<char, 32>> buffers(columns.size());
        std::vector<std::string_view> cells(columns.size());
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t c = 0; c < columns.size(); ++c) cells[c] = CellOf(columns[c], row, buffers[c]);
            sink.Row(cells, static_cast<int>(row + 2));
        }
    };
}

}  // namespace Results
