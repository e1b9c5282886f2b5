// The observers table of the study window as a Qt model: rows of texts, the first the header's
// names; a failed observer's row (Status other than ok) marked in red with its reason as the
// tip. Sorting through a QSortFilterProxyModel compares numbers as numbers (SortRole).
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

namespace StudyUi {

class TObserversModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The role that gives a cell's sort key: the number for a number's text, else the text.
    static constexpr int SortRole = Qt::UserRole + 1;

    // `rows[0]` is the header; the others one observer each.
    void SetRows(std::vector<std::vector<std::string>> rows);
    void Clear() { SetRows({}); }
    const std::vector<std::string>& Header() const;
    const std::vector<std::string>& Row(int row) const { return rows_.at(static_cast<std::size_t>(row) + 1); }
    bool Failed(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<std::vector<std::string>> rows_;
    int status_ = -1;  // the Status column
};

}  // namespace StudyUi
