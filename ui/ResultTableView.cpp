/*
 * Shows a result table through a sorting proxy and turns the selected rows into text. The view's
 * indexes belong to sorted_, so a row number taken from the view must pass through SourceRow
 * before it is used on model_. SelectedText makes that step for each selected row, and
 * CopySelection hands the text to the clipboard.
 */
#include "ui/ResultTableView.h"

#include <QAction>
#include <QHeaderView>
#include <algorithm>

#include "platform/widgets/Clipboard.h"
#include "platform/widgets/Forms.h"
#include "ui/StudyRun.h"

namespace StudyUi {

namespace {

constexpr int kSizedRows = 50;  // the rows whose texts decide the columns' widths

}  // namespace

TResultTableView::TResultTableView(TResultTableModel* model, QWidget* parent)
    : QTableView(parent), model_(model), sorted_(new TResultTableSort(this)) {
    sorted_->setSourceModel(model_);
    setModel(sorted_);
    setSortingEnabled(true);
    sortByColumn(-1, Qt::AscendingOrder);  // the table's order until a header is clicked
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setResizeContentsPrecision(kSizedRows);
    auto* copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    // With the widget context the shortcut acts when this view itself has the focus, so several
    // tables in one window do not compete for the copy key.
    copy->setShortcutContext(Qt::WidgetShortcut);
    addAction(copy);
    connect(copy, &QAction::triggered, this, [this] { Platform::Guarded([this] { CopySelection(); }); });
}

int TResultTableView::SourceRow(const QModelIndex& index) const {
    const QModelIndex source = sorted_->mapToSource(index);
    return source.isValid() ? source.row() : -1;
}

std::string TResultTableView::SelectedText() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());  // in the order shown
    const auto& names = model_->Names();
    std::vector<std::vector<std::string>> lines = {std::vector<std::string>(names.begin(), names.end())};
    for (int row : rows) lines.push_back(model_->RowText(SourceRow(sorted_->index(row, 0))));
    return TabText(lines);
}

void TResultTableView::CopySelection() const {
    // With rows in the table but none selected, the header line alone is copied.
    if (model_->rowCount() > 0) Platform::SetClipboardText(SelectedText());
}

}  // namespace StudyUi
