#include "ui/StudyModel.h"

#include <QBrush>
#include <charconv>

#include "platform/qt/QtText.h"
#include "study/StudyAnalysis.h"

namespace StudyUi {

namespace {

const std::vector<std::string> kNoHeader;

// The number a field's text holds, or none (std::from_chars reads it, whatever the locale).
bool NumberOf(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

void TObserversModel::SetRows(std::vector<std::vector<std::string>> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    status_ = -1;
    const std::vector<std::string>& header = Header();
    for (std::size_t c = 0; c < header.size(); ++c)
        if (header[c] == "Status") status_ = static_cast<int>(c);
    endResetModel();
}

const std::vector<std::string>& TObserversModel::Header() const { return rows_.empty() ? kNoHeader : rows_.front(); }

bool TObserversModel::Failed(int row) const {
    return status_ >= 0 && Row(row).at(static_cast<std::size_t>(status_)) != Study::StatusOk;
}

int TObserversModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || rows_.empty() ? 0 : static_cast<int>(rows_.size()) - 1;
}

int TObserversModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Header().size());
}

QVariant TObserversModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const std::string& text = Row(index.row()).at(static_cast<std::size_t>(index.column()));
    switch (role) {
        case Qt::DisplayRole:
            return PlatformQt::ToQ(text);
        case SortRole: {
            double value = 0;  // the sort key only; the texts shown are the table's own
            if (NumberOf(text, value)) return value;
            return PlatformQt::ToQ(text);
        }
        case Qt::ForegroundRole:
            return Failed(index.row()) ? QVariant(QBrush(Qt::red)) : QVariant();
        case Qt::ToolTipRole:
            return Failed(index.row()) ? PlatformQt::ToQ(Row(index.row()).at(static_cast<std::size_t>(status_)))
                                       : QVariant();
        default:
            return {};
    }
}

QVariant TObserversModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return PlatformQt::ToQ(Header().at(static_cast<std::size_t>(section)));
}

}  // namespace StudyUi
