// The study window's tables as Qt models over the typed tables of results/ (the observers', the
// mixed model's): a number is shown to about six significant digits, its full digits in the tip
// and in a copy; a row marked failed is red with the reason as its tip. TResultTableSort sorts
// numbers as numbers and texts as texts, empty cells last in either order.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <string>
#include <vector>

#include "results/StudyTables.h"
#include "study/StudyAnalysis.h"

namespace StudyUi {

class TResultTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The table shown; `reasons` says per row why it failed (empty: none failed, or "" for a row
    // that did not).
    void SetTable(Results::TResultTable table, std::vector<std::string> reasons = {});
    void Clear();
    const std::vector<std::string_view>& Names() const { return table_.Names; }
    // The cells of a row as the CSV files have them (full digits, texts as they are).
    std::vector<std::string> RowText(int row) const;
    bool Failed(int row) const { return !reasons_.at(static_cast<std::size_t>(row)).empty(); }
    // How two rows' cells in `column` compare (negative, 0, positive); both must have a value.
    int Compare(int left, int right, int column) const;
    bool Empty(int row, int column) const;

    // The text a person reads for a value: about six significant digits for a number.
    static std::string ShownText(const Results::TFieldValue& value);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const Results::TResultTable::TRow& Row(int row) const { return table_.Rows.at(static_cast<std::size_t>(row)); }
    Results::TResultTable table_;
    std::vector<std::string> reasons_;  // why each row failed; empty when it did not
};

// The observers table, each row's outcome from its observer.
class TObserversModel : public TResultTableModel {
public:
    using TResultTableModel::TResultTableModel;
    void SetResults(const Study::TStudyResults& results);
};

// A table sorted by a column as TResultTableModel compares its cells.
class TResultTableSort : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace StudyUi
