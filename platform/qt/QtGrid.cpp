#include "platform/qt/QtGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPalette>

#include "platform/qt/QtControls.h"
#include "platform/widgets/Forms.h"

namespace PlatformQt {

using Platform::TStringGrid;

// --- Model ------------------------------------------------------------------------------

TGridTableModel::TGridTableModel(TStringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent),
      grid_(grid),
      rows_(grid.RowCount()),
      cols_(grid.ColCount()),
      fixedRows_(grid.FixedRows()),
      fixedCols_(grid.FixedCols()) {}

int TGridTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TGridTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

bool TGridTableModel::IsFixed(int col, int row) const { return col < grid_.FixedCols() || row < grid_.FixedRows(); }

QVariant TGridTableModel::data(const QModelIndex& index, int role) const {
    const int col = index.column(), row = index.row();
    if (!index.isValid() || col >= grid_.ColCount() || row >= grid_.RowCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return ToQ(grid_.Cells(col, row));
        case Qt::BackgroundRole:
            // Fixed cells have the button face, the others the window colour.
            return QApplication::palette().brush(IsFixed(col, row) ? QPalette::Button : QPalette::Base);
        case Qt::ForegroundRole:
            return QApplication::palette().brush(QPalette::Text);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

bool TGridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // An edit is an event of its own: nothing it raises may reach Qt's event loop.
    Platform::Guarded([&] { grid_.SetCells(index.column(), index.row(), FromQ(value.toString())); });
    return true;
}

Qt::ItemFlags TGridTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Fixed cells are headers: not enabled, so neither the mouse nor the keys reach them.
    if (IsFixed(index.column(), index.row())) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (grid_.Options().Contains(Platform::goEditing)) f |= Qt::ItemIsEditable;
    return f;
}

void TGridTableModel::CellChanged(int col, int row) {
    if (col < cols_ && row < rows_) emit dataChanged(index(row, col), index(row, col));
}

void TGridTableModel::ShapeChanged() {
    const int rows = grid_.RowCount(), cols = grid_.ColCount();
    if (cols != cols_ || grid_.FixedRows() != fixedRows_ || grid_.FixedCols() != fixedCols_) {
        beginResetModel();
        rows_ = rows;
        cols_ = cols;
        fixedRows_ = grid_.FixedRows();
        fixedCols_ = grid_.FixedCols();
        endResetModel();
        return;
    }
    // Only the row count changed (the common case: adding, deleting, loading row by row).
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    // Widths, font and options: the view re-reads them; the flags may have changed.
    if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

// --- View -------------------------------------------------------------------------------

TGridView::TGridView(TStringGrid& grid, QWidget* parent)
    : QTableView(parent), grid_(grid), model_(new TGridTableModel(grid, this)) {
    setModel(model_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    grid_.SetListener([this](Platform::TGridChange change, int col, int row) { OnGridChange(change, col, row); });
    ApplyShape();
    SyncCurrentFromGrid();
}

TGridView::~TGridView() { grid_.SetListener({}); }

void TGridView::ApplyShape() {
    for (int c = 0; c < grid_.ColCount(); ++c) setColumnWidth(c, grid_.ColWidths(c));
    // Setting the row height re-lays out every row: only when it changes (a load adds rows one
    // at a time).
    if (verticalHeader()->defaultSectionSize() != grid_.DefaultRowHeight()) {
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(grid_.DefaultRowHeight());
    }
    if (font() != WindowFont(grid_.FontHeight())) setFont(WindowFont(grid_.FontHeight()));
    const Platform::TGridOptions o = grid_.Options();
    setShowGrid(o.Contains(Platform::goVertLine) || o.Contains(Platform::goHorzLine));
    setSelectionMode(o.Contains(Platform::goRangeSelect) ? QAbstractItemView::ExtendedSelection
                                                         : QAbstractItemView::SingleSelection);
    setTabKeyNavigation(o.Contains(Platform::goTabs));
    if (o.Contains(Platform::goEditing))
        setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                        QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    else
        setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TGridView::SyncCurrentFromGrid() {
    const QModelIndex target = model_->index(grid_.Row(), grid_.Col());
    if (!target.isValid() || target == currentIndex()) return;
    syncing_ = true;
    setCurrentIndex(target);
    syncing_ = false;
}

void TGridView::OnGridChange(Platform::TGridChange change, int col, int row) {
    switch (change) {
        case Platform::TGridChange::Cell:
            model_->CellChanged(col, row);
            break;
        case Platform::TGridChange::Selection:
            SyncCurrentFromGrid();
            break;
        case Platform::TGridChange::Editor:
            if (hasFocus()) OpenEditorIfEditing();
            break;
        case Platform::TGridChange::Shape:
            model_->ShapeChanged();
            ApplyShape();
            SyncCurrentFromGrid();
            break;
    }
}

void TGridView::OpenEditorIfEditing() {
    if (!grid_.EditorMode() || !grid_.Options().Contains(Platform::goEditing)) return;
    const QModelIndex current = currentIndex();
    if (current.isValid() && (model_->flags(current) & Qt::ItemIsEditable) && state() != EditingState) edit(current);
}

void TGridView::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    if (!closingEditor_) OpenEditorIfEditing();
}

void TGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!syncing_ && current.isValid()) grid_.SetSelection(current.column(), current.row());
    // The grid keeps its selection out of the fixed cells; follow it if it moved.
    if (current.isValid() && (current.column() != grid_.Col() || current.row() != grid_.Row())) {
        SyncCurrentFromGrid();
        return;
    }
    if (hasFocus() || (focusWidget() && isAncestorOf(focusWidget()))) OpenEditorIfEditing();
}

void TGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool tabOut =
        !grid_.Options().Contains(Platform::goTabs) &&
        (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem);
    closingEditor_ = true;
    QTableView::closeEditor(editor, tabOut ? QAbstractItemDelegate::NoHint : hint);
    closingEditor_ = false;
    // Without goTabs the Tab key leaves the grid for the next control.
    if (tabOut) focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

}  // namespace PlatformQt
