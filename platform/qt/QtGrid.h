// The string grid on Qt: a table model over Platform::TStringGrid and a QTableView that shows
// it the platform's way. Fixed rows and columns are drawn as header cells (the button face,
// not selectable, not editable); the column widths, the row height and the font height come
// from the model; the selection is one cell and follows the model's selected cell both ways;
// with goEditing, typing edits the selected cell in place, and in editing mode the editor
// opens on the selected cell as soon as the grid has the keyboard focus.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "platform/GridModel.h"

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

    // Called by the grid's listener.
    void CellChanged(int col, int row);
    void ShapeChanged();

private:
    Platform::TStringGrid& grid_;
};

class TGridView : public QTableView {
public:
    TGridView(Platform::TStringGrid& grid, QWidget* parent = nullptr);
    ~TGridView() override;

    TGridTableModel* GridModel() const { return model_; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OnGridChange(Platform::TGridChange change, int col, int row);
    void ApplyShape();
    void SyncCurrentFromGrid();
    void OpenEditorIfEditing();
    Platform::TStringGrid& grid_;
    TGridTableModel* model_;
    bool syncing_ = false;
};

}  // namespace PlatformQt
