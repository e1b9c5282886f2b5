// The result fields of an analysis, written once: each field's name, what it means and its
// value, and how a value is written in comma-separated text and in JSON. magest-batch's JSON
// lines, magest-study's observers.csv and JSON document, and the study window's table all take
// their columns from here, each its own list of names in its own order.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/UAnalysis.h"
#include "analysis/UStatistics.h"
#include "results/Json.h"
#include "study/StudyAnalysis.h"

namespace Results {

// A field's value: a number (none when undefined), a whole number (none when undefined), a
// yes or no, or a text.
struct TFieldValue {
    enum TKind { Number, Integer, Bool, Text } Kind = Number;
    std::optional<long double> Real{};
    std::optional<long long> Whole{};
    bool Yes = false;
    std::string Words{};
};

// Where the values come from: one analysis and its statistics, and for a study's observer its
// own figures (name, condition, rows skipped, status, normalising factor, interval of Beta,
// preferred model).
struct TFieldSource {
    const UAnalysis::TResults& Results;
    const UStatistics::TStatistics& Statistics;
    const Study::TObserverResult* Observer = nullptr;
};

struct TResultField {
    std::string_view Name;
    std::string_view Meaning;
    // Whether the field has a value only for an analysis that ended normally (empty in a table,
    // left out of JSON otherwise).
    bool NeedsAnalysis;
    TFieldValue (*Value)(const TFieldSource& source);
};

// Every field, each once.
std::span<const TResultField> ResultFields();
// The field of that name (the names of the lists below all exist).
const TResultField& ResultField(std::string_view name);

// The fields of magest-batch's JSON line of an analysed data file, after "file".
std::span<const std::string_view> BatchJsonFields();
// The fields of an observer in observers.csv and in the study's JSON document ("Condition"
// only with a condition column).
std::span<const std::string_view> ObserverCsvFields();
std::span<const std::string_view> ObserverJsonFields();
// The fields of a condition's pooled fit in the study's JSON document.
std::span<const std::string_view> PooledFitJsonFields();

// A value in comma-separated text: the shortest decimal text of a number (empty when undefined
// or not finite), a whole number, 1 or 0, the text itself.
std::string FieldCsvText(const TFieldValue& value);
// A value as a member of a JSON object: number or null, whole number or null, true or false,
// string.
void AddJsonField(TJsonObject& json, std::string_view name, const TFieldValue& value);

}  // namespace Results
