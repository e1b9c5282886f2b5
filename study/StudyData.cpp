#include "study/StudyData.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/Errors.h"
#include "platform/Quote.h"
#include "tables/DataFile.h"

namespace Study {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && space(text[begin])) ++begin;
    while (end > begin && space(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// A text cell (observer, condition) is missing by the same words as a number cell.
bool MissingText(std::string_view text) {
    const std::string_view t = Trimmed(text);
    return t.empty() || t == "NA" || t == "NaN" || t == ".";
}

// The points of one observer in one condition while they are read: first into vectors of the
// size expected (that of the pair read before, since the observers of an experiment mostly give
// as many judgements), which then need no copy when the guess was right; the rest in blocks that
// grow to kLargestBlock points, so that little room is left unused whatever the count, copied
// once into vectors of the exact size.
class TPointBlocks {
public:
    // Room for `expected` points before the first block.
    void Expect(std::size_t expected) {
        front_.Stimulus.reserve(expected);
        front_.Rating.reserve(expected);
    }

    void Add(long double stimulus, long double rating) {
        if (blocks_.empty() && front_.Stimulus.size() < front_.Stimulus.capacity()) {
            front_.Stimulus.push_back(stimulus);
            front_.Rating.push_back(rating);
            return;
        }
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            const std::size_t size =
                blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().capacity(), kLargestBlock);
            blocks_.emplace_back().reserve(size);
        }
        blocks_.back().push_back({stimulus, rating});
        ++blockCount_;
    }

    std::size_t Count() const { return front_.Stimulus.size() + blockCount_; }

    // The points into `data` (empty) in the order added; the blocks are freed as they are copied.
    void MoveInto(UAnalysis::TDataSet& data) {
        if (blocks_.empty() && front_.Stimulus.size() == front_.Stimulus.capacity()) {
            data = std::move(front_);
            return;
        }
        data.Stimulus.reserve(Count());
        data.Rating.reserve(Count());
        data.Stimulus.assign(front_.Stimulus.begin(), front_.Stimulus.end());
        data.Rating.assign(front_.Rating.begin(), front_.Rating.end());
        front_ = {};
        for (std::vector<TPoint>& block : blocks_) {
            for (const TPoint& p : block) {
                data.Stimulus.push_back(p.Stimulus);
                data.Rating.push_back(p.Rating);
            }
            std::vector<TPoint>().swap(block);
        }
        blocks_.clear();
        blockCount_ = 0;
    }

private:
    struct TPoint {
        long double Stimulus, Rating;
    };
    static constexpr std::size_t kFirstBlock = 8, kLargestBlock = 512;  // points; 512 of 32 bytes: 16 KiB
    UAnalysis::TDataSet front_;
    std::vector<std::vector<TPoint>> blocks_;
    std::size_t blockCount_ = 0;  // points in the blocks
};

// One observer in one condition while the study is read.
struct TGroup {
    TObserverData Data;  // without its points until the study is finished
    TPointBlocks Points;
};

// The observers and conditions in order of first appearance, and each pair's data. Names are
// looked up by their text without a copy.
class TGrouping {
public:
    // The data of the pair, created on its first appearance.
    TGroup& Of(std::string_view observer, std::string_view condition) {
        const int o = IndexOf(observers_, observer), c = IndexOf(conditions_, condition);
        const auto [it, fresh] = groupOf_.try_emplace(Key(o, c), groups_.size());
        if (!fresh) return groups_[it->second];
        const std::size_t expected = groups_.empty() ? 0 : groups_.back().Points.Count();
        TGroup& group = groups_.emplace_back();
        group.Points.Expect(expected);
        group.Data.Observer = observer;
        group.Data.Condition = condition;
        return group;
    }

    // The study, pairs ordered by observer, then condition.
    TStudyData Finish(bool hasCondition, int skippedUnassigned) {
        TStudyData study;
        study.HasCondition = hasCondition;
        study.SkippedUnassigned = skippedUnassigned;
        study.Conditions.resize(conditions_.size());
        for (const auto& [name, index] : conditions_) study.Conditions[index] = name;
        if (study.Conditions.empty()) study.Conditions.push_back({});
        std::vector<std::pair<std::uint64_t, std::size_t>> order(groupOf_.begin(), groupOf_.end());
        std::sort(order.begin(), order.end());
        study.Observers.reserve(order.size());
        for (const auto& [key, index] : order) {
            TGroup& group = groups_[index];
            group.Points.MoveInto(group.Data.Data);
            study.Observers.push_back(std::move(group.Data));
        }
        return study;
    }

private:
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using TNames = std::unordered_map<std::string, int, THash, std::equal_to<>>;

    static int IndexOf(TNames& names, std::string_view name) {
        if (const auto it = names.find(name); it != names.end()) return it->second;
        const int index = static_cast<int>(names.size());
        names.emplace(name, index);
        return index;
    }
    // Sorts by observer, then condition.
    static std::uint64_t Key(int observer, int condition) {
        return (static_cast<std::uint64_t>(observer) << 32) | static_cast<std::uint32_t>(condition);
    }
    TNames observers_, conditions_;
    std::unordered_map<std::uint64_t, std::size_t> groupOf_;
    std::deque<TGroup> groups_;  // in order of first appearance; a deque keeps references valid
};

// "stimulus" or "rating" and the value when one of the pair is not positive.
bool NonPositive(long double stimulus, long double rating, std::string& what) {
    if (!(stimulus > 0.0L)) {
        what = "stimulus";
        return true;
    }
    if (!(rating > 0.0L)) {
        what = "rating";
        return true;
    }
    return false;
}

// Adds one complete point to an observer by the non-positive rule. The point is on `line`;
// `location()` names it fully for an error ("data.csv: line 12, column 3 (Rating)").
template <class Location>
void AddPoint(TGroup& group, long double stimulus, long double rating, TNonPositive rule, int line,
              const Location& location) {
    std::string what;
    if (NonPositive(stimulus, rating, what)) {
        TObserverData& o = group.Data;
        switch (rule) {
            case TNonPositive::Error:
                throw Platform::Exception(location() + ": the " + what +
                                          " is not positive; the power law needs positive stimuli and ratings");
            case TNonPositive::Drop:
                ++o.SkippedNonPositive;
                return;
            case TNonPositive::Exclude:
                if (o.Excluded.empty())
                    o.Excluded = "not analysed: the " + what + " at line " + std::to_string(line) + " is not positive";
                break;
        }
    }
    group.Points.Add(stimulus, rating);
}

// The rows of a long table into the grouping, one at a time.
class TTableRows {
public:
    TTableRows(const Tables::TTable& header, const TColumns& columns, TNonPositive rule)
        : header_(header), columns_(columns), rule_(rule) {}

    void Add(Tables::TRowCells cells, int line) {
        // The number cells first: a text that is not a number fails the study wherever it is.
        long double stimulus = 0.0L, rating = 0.0L;
        const bool stimulusMissing = !ReadNumber(cells, columns_.Stimulus, line, stimulus);
        const bool ratingMissing = !ReadNumber(cells, columns_.Rating, line, rating);
        const std::string_view observer = cells[columns_.Observer];
        const std::string_view condition = HasCondition() ? cells[columns_.Condition] : std::string_view();
        if (MissingText(observer) || (HasCondition() && MissingText(condition))) {
            ++unassigned_;
            return;
        }
        TGroup& group = GroupOf(observer, condition);
        if (stimulusMissing || ratingMissing) {
            ++group.Data.SkippedMissing;
            return;
        }
        AddPoint(group, stimulus, rating, rule_, line, [&] {
            const int column = stimulus > 0.0L ? columns_.Rating : columns_.Stimulus;
            return header_.Path + ": line " + std::to_string(line) + ", column " + std::to_string(column + 1) + " (" +
                   Platform::Excerpt(header_.Header[column]) + ")";
        });
    }

    TStudyData Finish() { return grouping_.Finish(HasCondition(), unassigned_); }

private:
    bool HasCondition() const { return columns_.Condition >= 0; }

    // False for a missing cell; raises Tables::ETableError for one that is not a number.
    bool ReadNumber(Tables::TRowCells cells, int column, int line, long double& value) const {
        const Tables::TCell cell = Tables::ParseCell(cells[column], header_.DecimalSeparator, value);
        if (cell == Tables::TCell::Invalid)
            throw Tables::ETableError(Tables::InvalidCellMessage(header_.Path, line, column, header_.Header[column],
                                                                 cells[column], header_.DecimalSeparator));
        return cell == Tables::TCell::Number;
    }

    // The pair's group; rows of the same pair mostly follow one another, so the last is kept.
    TGroup& GroupOf(std::string_view observer, std::string_view condition) {
        if (last_ == nullptr || observer != lastObserver_ || condition != lastCondition_) {
            last_ = &grouping_.Of(Trimmed(observer), Trimmed(condition));
            lastObserver_ = observer;
            lastCondition_ = condition;
        }
        return *last_;
    }

    const Tables::TTable& header_;
    TColumns columns_;
    TNonPositive rule_;
    TGrouping grouping_;
    int unassigned_ = 0;
    TGroup* last_ = nullptr;
    std::string lastObserver_, lastCondition_;  // the cells' texts as written
};

}  // namespace

TColumns ChooseColumns(const Tables::TTable& table, const TColumnChoice& choice) {
    using Tables::TColumnNeed;
    using Tables::TRole;
    TColumns c;
    c.Observer = Tables::ChooseColumn(table, TRole::Observer, choice.Observer, "--observer");
    c.Stimulus = Tables::ChooseColumn(table, TRole::Stimulus, choice.Stimulus, "--stimulus");
    c.Rating = Tables::ChooseColumn(table, TRole::Rating, choice.Rating, "--rating");
    c.Condition = Tables::ChooseColumn(table, TRole::Condition, choice.Condition, "--condition", TColumnNeed::Optional);
    return c;
}

TRowSource TableFile(const std::string& path, const Tables::TTableOptions& options) {
    return [path, options](const Tables::TRowSink& sink) { Tables::ForEachRow(path, options, sink); };
}

TRowSource TableBytes(std::string_view bytes, const std::string& name, const Tables::TTableOptions& options) {
    return [bytes, name, options](const Tables::TRowSink& sink) { Tables::ForEachRowOf(bytes, name, options, sink); };
}

TTableStudy ReadTableStudy(const TRowSource& rows, const TChooseColumns& choose, TNonPositive nonPositive,
                           std::size_t headRows) {
    TTableStudy read;
    std::optional<TTableRows> study;
    Tables::TRowSink sink;
    sink.Header = [&](const Tables::TTable& header) {
        read.Head = header;
        try {
            read.Columns = choose(read.Head);
            study.emplace(read.Head, read.Columns, nonPositive);
        } catch (...) {
            read.Error = std::current_exception();
        }
    };
    sink.Row = [&](Tables::TRowCells cells, int line) {
        if (read.Head.Rows.size() < headRows) {
            read.Head.Rows.emplace_back(cells.begin(), cells.end());
            read.Head.RowLines.push_back(line);
        }
        if (read.Error) return;  // only the table's form is still checked
        try {
            study->Add(cells, line);
        } catch (...) {
            read.Error = std::current_exception();
        }
    };
    rows(sink);
    if (!read.Error) read.Data = study->Finish();
    return read;
}

TStudyData StudyFromTable(const TRowSource& rows, const TColumnChoice& choice, TNonPositive nonPositive) {
    TTableStudy read = ReadTableStudy(
        rows, [&](const Tables::TTable& header) { return ChooseColumns(header, choice); }, nonPositive);
    if (read.Error) std::rethrow_exception(read.Error);
    return std::move(read.Data);
}

std::string ObserverOfFile(const std::string& path) {
    return std::filesystem::path(path).filename().replace_extension().string();
}

TStudyData StudyFromDataFiles(const std::vector<std::string>& paths, TNonPositive nonPositive) {
    TGrouping grouping;
    for (const std::string& path : paths) {
        try {
            UAnalysis::TDataSet data;
            const Tables::TConvertedDataFile file =
                Tables::ReadAndConvertDataFile(path, UAnalysis::MaxData, data.Stimulus, data.Rating);
            if (!file.Contents.Complete) {
                const std::string hint = Tables::LoadFailureHint(file.Contents);
                throw Platform::Exception(std::string(Tables::LoadFailedMessage) +
                                          (hint.empty() ? "" : " (" + hint + ")"));
            }
            if (file.Converted != 0)
                throw Platform::Exception(Tables::ConversionMessage(file.Converted, file.RowCount, UAnalysis::MaxData));
            TGroup& group = grouping.Of(ObserverOfFile(path), {});
            for (std::size_t i = 0; i < data.Stimulus.size(); ++i) {
                // Row i is on line i + 2 (the header is line 1).
                const int line = static_cast<int>(i) + 2;
                AddPoint(group, data.Stimulus[i], data.Rating[i], nonPositive, line,
                         [line] { return "line " + std::to_string(line); });
            }
        } catch (const std::exception& e) {
            throw Platform::Exception(path + ": " + e.what());
        }
    }
    return grouping.Finish(false, 0);
}

}  // namespace Study
