// A view of one of the study window's typed tables: sortable by a column (the table's order until
// a header is clicked), whole rows selected, Ctrl+C copying the selected rows as tab-separated
// text, header first, each cell as the CSV file writes it.
#pragma once

#include <QTableView>
#include <string>

#include "ui/StudyModel.h"

namespace StudyUi {

class TResultTableView : public QTableView {
public:
    TResultTableView(TResultTableModel* model, QWidget* parent);

    // The row of the model shown at `index` of the view (-1 for none).
    int SourceRow(const QModelIndex& index) const;
    // The selected rows as tab-separated text, header first, in the order shown.
    std::string SelectedText() const;
    // Puts them on the clipboard (nothing for an empty table).
    void CopySelection() const;

private:
    TResultTableModel* model_;
    TResultTableSort* sorted_;
};

}  // namespace StudyUi
