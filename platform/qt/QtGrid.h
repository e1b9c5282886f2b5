// The string grid on Qt: a table model over Platform::TStringGrid and a QTableView that shows
// it the platform's way. Fixed rows and columns are drawn as header cells (the button face,
// not selectable, not editable, skipped by the cursor keys); the column widths, the row
// height and the font height come from the grid; the selection is the grid's one selected
// cell and follows it both ways; with goEditing, typing edits the selected cell in place, and
// in editing mode the editor opens on the selected cell as soon as the grid has the keyboard
// focus and follows the selected cell. Without goTabs the Tab key leaves the grid.
#pragma once

#include <QAbstractTableModel>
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

protected:
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void OnGridChange(Platform::TGridChange change, int col, int row);
    void ApplyShape();
    void SyncCurrentFromGrid();
    void OpenEditorIfEditing();
    Platform::TStringGrid& grid_;
    TGridTableModel* model_;
    bool syncing_ = false;        // the view is following the grid: do not report back
    bool closingEditor_ = false;  // focus returns from a closing editor: do not reopen it
};

}  // namespace PlatformQt
