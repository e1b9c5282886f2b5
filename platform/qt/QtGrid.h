// The string grid on Qt: a table model over Platform::TStringGrid and a QTableView that shows
// it the platform's way. Fixed rows and columns are drawn as header cells (the button face,
// not selectable, not editable, skipped by the cursor keys); the column widths, the row
// height and the font height come from the grid; the selection is the grid's one selected
// cell and follows it both ways; with goEditing, typing edits the selected cell in place, and
// in editing mode the editor opens on the selected cell as soon as the grid has the keyboard
// focus and follows the selected cell. Without goTabs the Tab key leaves the grid.
//
// The clipboard commands, when the grid has OnPaste and OnCopy: Ctrl+V and Ctrl+C on the grid
// and the context menu's entries "貼り付け" and "コピー" run them. In the in-place editor the
// keys keep their meaning inside the cell where that is what the user means: Ctrl+V pastes a
// single cell's text (one line without tabs, less a line end at its end) into the editor, and
// pastes a table (tabs, or several lines) into the grid from the edited cell on, after the
// editor's text has been stored; Ctrl+C copies the editor's selected characters, and the
// selected cells when no character is selected. The editor's context menu has its own entries
// followed by the grid's.
#pragma once

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

#include "platform/widgets/GridModel.h"

namespace PlatformQt {

class TGridTableModel : public QAbstractTableModel {
public:
    explicit TGridTableModel(Platform::TStringGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Platform::TStringGrid& Grid() const { return grid_; }
    bool IsFixed(int col, int row) const;

    // Called by the view when the grid reports a change.
    void CellChanged(int col, int row);
    void ShapeChanged();

private:
    Platform::TStringGrid& grid_;
    // The shape the view knows; rows are inserted or removed to reach the grid's.
    int rows_, cols_, fixedRows_, fixedCols_;
};

class TGridView : public QTableView {
public:
    TGridView(Platform::TStringGrid& grid, QWidget* parent = nullptr);
    ~TGridView() override;

    TGridTableModel* GridModel() const { return model_; }

    // The grid's context menu: "コピー" and "貼り付け" for the clipboard handlers the grid has
    // (null when it has neither). Its paste runs once the menu has closed.
    QMenu* CreateContextMenu(QWidget* parent);
    // The in-place editor's context menu: the editor's own entries, then the grid's; the
    // grid's paste stores the editor's text first.
    QMenu* CreateEditorContextMenu(QLineEdit* editor);

    // The in-place editor's clipboard keys (see above); true when the key was taken.
    bool EditorClipboardKey(QLineEdit* editor, const QKeyEvent* key);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void OnGridChange(Platform::TGridChange change, int col, int row);
    void ApplyShape();
    void SyncCurrentFromGrid();
    void OpenEditorIfEditing();
    // Adds the entries of the grid's clipboard handlers; false when it has none.
    bool AddClipboardActions(QMenu& menu, QLineEdit* editor);
    // Stores the editor's text (when there is an editor), then pastes into the grid from the
    // event loop: a message box the paste shows closes the editor, which must not happen under
    // the editor's or a menu's own event.
    void QueuePaste(QLineEdit* editor);
    Platform::TStringGrid& grid_;
    TGridTableModel* model_;
    bool syncing_ = false;        // the view is following the grid: do not report back
    bool closingEditor_ = false;  // focus returns from a closing editor: do not reopen it
};

}  // namespace PlatformQt
