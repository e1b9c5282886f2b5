/*
 * Holds a typed result table with one failure reason per row and answers the view's questions
 * about it. SetTable and Clear replace everything inside a model reset, so views drop their old
 * indexes. Sorting runs through TResultTableSort, which asks Empty before Compare because Compare
 * reads the optional values without testing them.
 */
#include "ui/StudyModel.h"

#include <QBrush>
#include <charconv>
#include <cmath>

#include "platform/qt/QtText.h"

namespace StudyUi {

namespace {

// Significant digits a person reads in the table; the tip and a copy have them all.
constexpr int kShownDigits = 6;

// -1, 0 or 1 as a is below, equal to or above b.
template <typename T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

// Finite numbers alone are shortened: 0.123456789 is shown as 0.123457 and 1234567 as 1.23457e+06.
// Other kinds, missing numbers, infinities and NaN take the CSV text.
std::string TResultTableModel::ShownText(const Results::TFieldValue& value) {
    if (value.Kind != Results::TFieldValue::Number || !value.Real || !std::isfinite(*value.Real))
        return Results::FieldCsvText(value);
    char text[64];
    // to_chars writes no terminating zero, so the string is built from the end pointer. Six digits
    // with sign, point and exponent fit easily in 64 characters.
    const auto end = std::to_chars(text, text + sizeof text, *value.Real, std::chars_format::general, kShownDigits).ptr;
    return std::string(text, end);
}

void TResultTableModel::SetTable(Results::TResultTable table, std::vector<std::string> reasons) {
    beginResetModel();
    table_ = std::move(table);
    reasons_ = std::move(reasons);
    // Failed indexes reasons_ by row with at(), so there must be one entry per row. A shorter
    // list, such as the default empty one, is padded with "", which means not failed.
    reasons_.resize(table_.Rows.size());
    endResetModel();
}

void TObserversModel::SetResults(const Study::TStudyResults& results) {
    std::vector<std::string> reasons;
    // A failed observer without a status gets "-", since an empty reason would make Failed report
    // the row as successful. The reasons follow the order of results.Observers and must match the
    // rows of ObserverTable.
    for (const Study::TObserverResult& o : results.Observers)
        reasons.push_back(o.Analysed() ? std::string() : o.Status().empty() ? std::string("-") : o.Status());
    SetTable(Results::ObserverTable(results), std::move(reasons));
}

void TResultTableModel::Clear() {
    beginResetModel();
    table_ = {};
    reasons_.clear();
    endResetModel();
}

std::vector<std::string> TResultTableModel::RowText(int row) const {
    std::vector<std::string> texts;
    for (std::size_t c = 0; c < table_.Names.size(); ++c) texts.push_back(Results::CellText(Row(row), c));
    return texts;
}

bool TResultTableModel::Empty(int row, int column) const {
    const auto c = static_cast<std::size_t>(column);
    const Results::TFieldValue& v = Row(row).Values.at(c);
    // A cell is empty when the table flags it, or when its kind's own value is absent. The second
    // test also keeps Compare from dereferencing an unset Real or Whole.
    return Row(row).Empty.at(c) || (v.Kind == Results::TFieldValue::Number && !v.Real) ||
           (v.Kind == Results::TFieldValue::Integer && !v.Whole) ||
           (v.Kind == Results::TFieldValue::Text && v.Words.empty());
}

int TResultTableModel::Compare(int left, int right, int column) const {
    const auto c = static_cast<std::size_t>(column);
    const Results::TFieldValue &a = Row(left).Values.at(c), &b = Row(right).Values.at(c);
    // The left cell's kind decides for both, so a column is expected to hold one kind throughout.
    switch (a.Kind) {
        case Results::TFieldValue::Number:
            return Order(*a.Real, *b.Real);
        case Results::TFieldValue::Integer:
            return Order(*a.Whole, *b.Whole);
        case Results::TFieldValue::Bool:
            return Order(a.Yes, b.Yes);
        case Results::TFieldValue::Text:
            return PlatformQt::ToQ(a.Words).compare(PlatformQt::ToQ(b.Words));
    }
    return 0;
}

int TResultTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so any valid parent gets 0; the column count follows the same
    // rule.
    return parent.isValid() ? 0 : static_cast<int>(table_.Rows.size());
}

int TResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.Names.size());
}

QVariant TResultTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const auto column = static_cast<std::size_t>(index.column());
    switch (role) {
        case Qt::DisplayRole:
            return Row(row).Empty.at(column) ? QString() : PlatformQt::ToQ(ShownText(Row(row).Values.at(column)));
        case Qt::ToolTipRole:
            if (Failed(row)) return PlatformQt::ToQ(reasons_.at(static_cast<std::size_t>(row)));
            return PlatformQt::ToQ(Results::CellText(Row(row), column));
        case Qt::ForegroundRole:
            return Failed(row) ? QVariant(QBrush(Qt::red)) : QVariant();
        default:
            return {};
    }
}

QVariant TResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Numbers count from 1. The sorting proxy asks for the source row's header, so a row keeps its
    // number when the view is sorted.
    if (orientation == Qt::Vertical) return section + 1;
    return PlatformQt::ToQ(std::string(table_.Names.at(static_cast<std::size_t>(section))));
}

// Empty cells go last in both orders: the view reverses lessThan for a descending sort, so an
// empty cell is "greater" ascending and "smaller" descending.
bool TResultTableSort::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The cast is unchecked: the source model must be a TResultTableModel.
    const auto* model = static_cast<const TResultTableModel*>(sourceModel());
    const bool leftEmpty = model->Empty(left.row(), left.column());
    const bool rightEmpty = model->Empty(right.row(), right.column());
    // With both cells empty the result is false in either order, so neither goes before the other
    // and the ordering stays consistent.
    if (leftEmpty || rightEmpty) return sortOrder() == Qt::AscendingOrder ? !leftEmpty : !rightEmpty && leftEmpty;
    return model->Compare(left.row(), right.row(), left.column()) < 0;
}

}  // namespace StudyUi
