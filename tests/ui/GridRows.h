// The main window's data rows as the tests fill and read them.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/widgets/GridModel.h"
#include "ui/UMain.h"

namespace GridRows {

// One grid row as the user sees it: label, stimulus, rating.
struct Row {
    std::string label, stimulus, rating;
    bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << "{\"" << r.label << "\", \"" << r.stimulus << "\", \"" << r.rating << "\"}";
}

// Fills the data rows with the given (stimulus, rating) texts, labelled as the window labels
// them (1 .. n).
inline void SetRows(Platform::TStringGrid& g, const std::vector<std::pair<std::string, std::string>>& rows) {
    g.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        g.SetCells(0, r, RowLabel(r));
        g.SetCells(1, r, rows[r - 1].first);
        g.SetCells(2, r, rows[r - 1].second);
    }
}

// The rows below the header row.
inline std::vector<Row> DataRows(const Platform::TStringGrid& g) {
    std::vector<Row> rows;
    for (int r = 1; r < g.RowCount(); ++r) rows.push_back({g.Cells(0, r), g.Cells(1, r), g.Cells(2, r)});
    return rows;
}

}  // namespace GridRows
