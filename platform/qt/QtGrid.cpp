/*
 * Shows a string grid in a Qt table view and carries edits, selection and clipboard commands
 * between the two. The grid holds the texts and the settings; the model keeps a copy of the row,
 * column and fixed counts, so that it can tell Qt what changed. The grid's changes arrive through
 * the listener and go on to the model, the current cell or the editor. A user's edit travels the
 * other way, from the delegate's editor through setData into the grid. The flags syncing_ and
 * closingEditor_ stop each side from answering its own echo.
 */
#include "platform/qt/QtGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include "platform/qt/QtControls.h"
#include "platform/widgets/Clipboard.h"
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

// The count last announced to Qt, not the grid's live one: Qt requires it to change only between
// the begin and end calls in ShapeChanged. A valid parent is a cell, and cells of a table have no
// children.
int TGridTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TGridTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

// One coordinate is enough: with one fixed row and one fixed column, (0, 5) and (5, 0) are fixed
// and (1, 1) is not.
bool TGridTableModel::IsFixed(int col, int row) const { return col < grid_.FixedCols() || row < grid_.FixedRows(); }

QVariant TGridTableModel::data(const QModelIndex& index, int role) const {
    const int col = index.column(), row = index.row();
    // The grid may already have shrunk while the view still uses the announced shape, so the index
    // is checked against the grid's live counts before Cells is read.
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

// A cell outside the announced shape has no index in the model yet, so its change is dropped here;
// ShapeChanged brings it in later. Note the order: the grid counts (col, row), Qt (row, col).
void TGridTableModel::CellChanged(int col, int row) {
    if (col < cols_ && row < rows_) emit dataChanged(index(row, col), index(row, col));
}

void TGridTableModel::ShapeChanged() {
    const int rows = grid_.RowCount(), cols = grid_.ColCount();
    // A different column or fixed count touches every row, so the model is reset. The reset makes
    // the view forget its current cell, which is why OnGridChange sets it again afterwards.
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
        // Rows are announced at the end, wherever the grid really added them: from 3 rows to 5,
        // rows 3 to 4 are inserted. The dataChanged over the whole table below then redraws texts
        // that moved.
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        // From 5 rows to 3, rows 3 to 4 go. rows_ must change between the begin and end calls.
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    // Widths, font and options: the view re-reads them; the flags may have changed.
    if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

// --- Delegate ---------------------------------------------------------------------------

namespace {

// The standard delegate, with the in-place editor's clipboard keys and context menu shared
// with the grid.
class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TGridView& view) : QStyledItemDelegate(&view), view_(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line == nullptr) return editor;
        line->setContextMenuPolicy(Qt::CustomContextMenu);
        TGridView* view = &view_;
        // With the editor as context object the connection ends when the editor is deleted, so the
        // captured pointer is not used after that.
        QObject::connect(line, &QWidget::customContextMenuRequested, line, [view, line](const QPoint& pos) {
            QMenu* menu = view->CreateEditorContextMenu(line);
            // popup() returns at once, so the menu has to delete itself when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(line->mapToGlobal(pos));
        });
        return editor;
    }

protected:
    // The delegate watches its editors' events (Enter, Escape, Tab, focus): the clipboard keys
    // are taken here, before the editor sees them.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* line = qobject_cast<QLineEdit*>(object);
            if (line != nullptr && view_.EditorClipboardKey(line, static_cast<QKeyEvent*>(event))) return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TGridView& view_;
};

}  // namespace

// --- View -------------------------------------------------------------------------------

TGridView::TGridView(TStringGrid& grid, QWidget* parent)
    : QTableView(parent), grid_(grid), model_(new TGridTableModel(grid, this)) {
    setModel(model_);
    setItemDelegate(new TGridDelegate(*this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The listener captures a bare this; the destructor removes it, or the grid would call into a
    // deleted view.
    grid_.SetListener([this](Platform::TGridChange change, int col, int row) { OnGridChange(change, col, row); });
    ApplyShape();
    SyncCurrentFromGrid();
}

TGridView::~TGridView() { grid_.SetListener({}); }

void TGridView::ApplyShape() {
    // The model must already have the grid's columns, so ShapeChanged comes before this function.
    for (int c = 0; c < grid_.ColCount(); ++c) setColumnWidth(c, grid_.ColWidths(c));
    // Setting the row height re-lays out every row: only when it changes (a load adds rows one
    // at a time).
    if (verticalHeader()->defaultSectionSize() != grid_.DefaultRowHeight()) {
        // Lowers the header's own minimum to one pixel, so that it does not limit how small the
        // grid's rows can be.
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(grid_.DefaultRowHeight());
    }
    if (font() != WindowFont(grid_.FontHeight())) setFont(WindowFont(grid_.FontHeight()));
    const Platform::TGridOptions o = grid_.Options();
    // QTableView draws its lines in both directions or not at all, so either option turns on both.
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

// Does nothing when the cell is already current, which ends the exchange between view and grid, or
// when the model has no such cell. setCurrentIndex calls currentChanged before it returns, so
// syncing_ covers just that call and keeps the selection from being reported back to the grid.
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
            // Without the focus nothing opens now; focusInEvent opens the editor once the focus
            // arrives.
            if (hasFocus()) OpenEditorIfEditing();
            break;
        case Platform::TGridChange::Shape:
            // The order matters: the model takes the new shape first, then widths can be set on
            // its columns, and only then can the grid's selected cell be found in it.
            model_->ShapeChanged();
            ApplyShape();
            SyncCurrentFromGrid();
            break;
    }
}

void TGridView::OpenEditorIfEditing() {
    if (!grid_.EditorMode() || !grid_.Options().Contains(Platform::goEditing)) return;
    const QModelIndex current = currentIndex();
    // A second edit() while an editor is open is avoided, and fixed cells are kept out through
    // their flags.
    if (current.isValid() && (model_->flags(current) & Qt::ItemIsEditable) && state() != EditingState) edit(current);
}

void TGridView::focusInEvent(QFocusEvent* e) {
    QTableView::focusInEvent(e);
    if (!closingEditor_) OpenEditorIfEditing();
}

// Reports the user's move to the grid, then compares the result. If the grid put its selection
// elsewhere, say row 1 when row 0 is fixed, the view moves there; that move calls this function
// again and opens the editor itself, hence the early return.
void TGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!syncing_ && current.isValid()) grid_.SetSelection(current.column(), current.row());
    // The grid keeps its selection out of the fixed cells; follow it if it moved.
    if (current.isValid() && (current.column() != grid_.Col() || current.row() != grid_.Row())) {
        SyncCurrentFromGrid();
        return;
    }
    // The focus may sit in a child such as the previous cell's editor rather than in the view;
    // both count as the grid having it.
    if (hasFocus() || (focusWidget() && isAncestorOf(focusWidget()))) OpenEditorIfEditing();
}

void TGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool tabOut =
        !grid_.Options().Contains(Platform::goTabs) &&
        (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem);
    // Closing gives the focus back to the view. Without the flag, focusInEvent would reopen the
    // editor that Enter or Escape has just closed.
    closingEditor_ = true;
    // With NoHint the base class does not move to the neighbouring cell, so the current cell stays
    // when Tab leaves the grid.
    QTableView::closeEditor(editor, tabOut ? QAbstractItemDelegate::NoHint : hint);
    closingEditor_ = false;
    // Without goTabs the Tab key leaves the grid for the next control.
    if (tabOut) focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
}

// --- Clipboard commands -----------------------------------------------------------------

bool TGridView::AddClipboardActions(QMenu& menu, QLineEdit* editor) {
    if (grid_.OnCopy) menu.addAction(ToQ("コピー"), this, [this] { grid_.Copy(); });
    if (grid_.OnPaste) menu.addAction(ToQ("貼り付け"), this, [this, editor] { QueuePaste(editor); });
    return grid_.OnCopy || grid_.OnPaste;
}

QMenu* TGridView::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    if (AddClipboardActions(*menu, nullptr)) return menu;
    delete menu;
    return nullptr;
}

QMenu* TGridView::CreateEditorContextMenu(QLineEdit* editor) {
    QMenu* menu = editor->createStandardContextMenu();
    QAction* separator = menu->addSeparator();
    // With no entries of the grid below it, the separator would end the menu.
    if (!AddClipboardActions(*menu, editor)) menu->removeAction(separator);
    return menu;
}

void TGridView::QueuePaste(QLineEdit* editor) {
    // Stores the typed text through the delegate and setData now, so that the later paste works on
    // the current cell texts.
    if (editor != nullptr) commitData(editor);
    // The timer is dropped if the view goes first, and the QPointer turns null if the editor does.
    QTimer::singleShot(0, this, [this, edited = QPointer<QLineEdit>(editor)] {
        grid_.Paste();
        // The editor shows the pasted text of its cell; select it as a freshly opened editor does.
        if (edited) edited->selectAll();
    });
}

bool TGridView::EditorClipboardKey(QLineEdit* editor, const QKeyEvent* key) {
    bool taken = false;
    Platform::Guarded([&] {
        if (key->matches(QKeySequence::Paste) && grid_.OnPaste) {
            // "a\tb" is a table and goes to the grid; "12\n" is one cell and puts "12" at the
            // cursor. Either way the key counts as taken, or the line edit would paste a second
            // time.
            const std::string text = Platform::ClipboardText();
            if (Platform::IsTableText(text))
                QueuePaste(editor);
            else
                editor->insert(ToQ(std::string(Platform::WithoutFinalLineEnd(text))));
            taken = true;
        } else if (key->matches(QKeySequence::Copy) && grid_.OnCopy && !editor->hasSelectedText()) {
            grid_.Copy();
            taken = true;
        }
    });
    return taken;
}

void TGridView::keyPressEvent(QKeyEvent* e) {
    // Both keys are tested before the base class sees them, since its own Ctrl+C copies only the
    // current cell's text.
    if (e->matches(QKeySequence::Paste) && grid_.OnPaste) {
        grid_.Paste();
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Copy) && grid_.OnCopy) {
        grid_.Copy();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void TGridView::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = CreateContextMenu(this);
    if (menu == nullptr) {
        QTableView::contextMenuEvent(e);
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    e->accept();
}

}  // namespace PlatformQt
