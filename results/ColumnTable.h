// A long table held in memory as columns (an R data frame, a pandas DataFrame, a dict of
// arrays), handed on row by row as a table file is, so that the study is read from it by the
// same code, with the same rules and messages, as from a file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "study/StudyData.h"

namespace Results {

// One column: numbers, or texts by code, or only a name (its cells empty).
struct TMemoryColumn {
    std::string Name{};
    // Numbers, one per row; NaN is a missing cell. Each stands for the decimal its shortest
    // round-trip text writes, so that a value read from a file into a double gives the point the
    // programs read from that file.
    std::span<const double> Numbers{};
    // Texts: Levels[Codes[row]] (UTF-8); a negative code is a missing cell.
    std::vector<std::string> Levels{};
    std::span<const int> Codes{};
    // The rows of an empty (name-only) column; the others take theirs from their cells.
    std::size_t EmptyRows = 0;

    std::size_t Rows() const;
};

// The rows of the columns for Study::ReadTableStudy: the header is the columns' names, row r is
// line r + 2 of `name` in messages (the header being line 1). The columns must outlive the
// source. Raises Tables::ETableError when the columns have different numbers of rows.
Study::TRowSource ColumnsSource(const std::vector<TMemoryColumn>& columns, const std::string& name);

}  // namespace Results
