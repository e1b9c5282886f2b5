#include "study/StudyData.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/Errors.h"
#include "platform/Quote.h"
#include "tables/DataFile.h"

namespace Study {

namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// A text cell (observer, condition) is missing by the same words as a number cell.
bool MissingText(const std::string& text) {
    const std::string t = Trimmed(text);
    return t.empty() || t == "NA" || t == "NaN" || t == ".";
}

// The observers and conditions in order of first appearance, and each pair's data.
class TGrouping {
public:
    // The data of the pair, created on its first appearance.
    TObserverData& Of(const std::string& observer, const std::string& condition) {
        const int o = IndexOf(observers_, observer), c = IndexOf(conditions_, condition);
        auto [it, fresh] = groups_.try_emplace({o, c});
        if (fresh) {
            it->second.Observer = observer;
            it->second.Condition = condition;
        }
        return it->second;
    }

    // The study, pairs ordered by observer, then condition.
    TStudyData Finish(bool hasCondition, int skippedUnassigned) {
        TStudyData study;
        study.HasCondition = hasCondition;
        study.SkippedUnassigned = skippedUnassigned;
        study.Conditions.resize(conditions_.size());
        for (const auto& [name, index] : conditions_) study.Conditions[index] = name;
        if (study.Conditions.empty()) study.Conditions.push_back({});
        for (auto& [key, data] : groups_) study.Observers.push_back(std::move(data));
        return study;
    }

private:
    static int IndexOf(std::map<std::string, int>& names, const std::string& name) {
        return names.try_emplace(name, static_cast<int>(names.size())).first->second;
    }
    std::map<std::string, int> observers_, conditions_;
    std::map<std::pair<int, int>, TObserverData> groups_;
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

// Adds one complete point to an observer by the non-positive rule. `where` names the point for
// messages ("line 12"), `location` fully for an error ("data.csv: line 12, column 3 (Rating)").
void AddPoint(TObserverData& o, long double stimulus, long double rating, TNonPositive rule, const std::string& where,
              const std::string& location) {
    std::string what;
    if (NonPositive(stimulus, rating, what)) {
        switch (rule) {
            case TNonPositive::Error:
                throw Platform::Exception(location + ": the " + what +
                                          " is not positive; the power law needs positive stimuli and ratings");
            case TNonPositive::Drop:
                ++o.SkippedNonPositive;
                return;
            case TNonPositive::Exclude:
                if (o.Excluded.empty()) o.Excluded = "not analysed: the " + what + " at " + where + " is not positive";
                break;
        }
    }
    o.Data.Stimulus.push_back(stimulus);
    o.Data.Rating.push_back(rating);
}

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

TStudyData StudyFromTable(const Tables::TTable& table, const TColumns& columns, TNonPositive nonPositive) {
    TGrouping grouping;
    int unassigned = 0;
    const bool hasCondition = columns.Condition >= 0;
    for (std::size_t row = 0; row < table.Rows.size(); ++row) {
        const std::vector<std::string>& cells = table.Rows[row];
        // The number cells first: a text that is not a number fails the study wherever it is.
        long double values[2] = {};
        const bool missing = !Tables::ReadPoint(table, row, columns.Stimulus, columns.Rating, values[0], values[1]);
        const std::string& observer = cells[columns.Observer];
        const std::string condition = hasCondition ? cells[columns.Condition] : std::string();
        if (MissingText(observer) || (hasCondition && MissingText(condition))) {
            ++unassigned;
            continue;
        }
        TObserverData& o = grouping.Of(Trimmed(observer), Trimmed(condition));
        if (missing) {
            ++o.SkippedMissing;
            continue;
        }
        const std::string line = "line " + std::to_string(table.RowLines[row]);
        const int column = values[0] > 0.0L ? columns.Rating : columns.Stimulus;
        const std::string location = table.Path + ": " + line + ", column " + std::to_string(column + 1) + " (" +
                                     Platform::Excerpt(table.Header[column]) + ")";
        AddPoint(o, values[0], values[1], nonPositive, line, location);
    }
    return grouping.Finish(hasCondition, unassigned);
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
            TObserverData& o = grouping.Of(ObserverOfFile(path), {});
            for (std::size_t i = 0; i < data.Stimulus.size(); ++i) {
                // Row i is on line i + 2 (the header is line 1).
                const std::string line = "line " + std::to_string(i + 2);
                AddPoint(o, data.Stimulus[i], data.Rating[i], nonPositive, line, line);
            }
        } catch (const std::exception& e) {
            throw Platform::Exception(path + ": " + e.what());
        }
    }
    return grouping.Finish(false, 0);
}

}  // namespace Study
