// JSON text for the machine-readable output of both programs (magest-batch's JSON lines and
// magest-study's document): objects and arrays built member by member, written compactly
// ("k":v, items separated by a bare comma). Numbers are written in the shortest form that reads
// back to the same extended real (std::to_chars), strings are escaped, and an undefined value
// is null.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Results {

// The quoted JSON form of a UTF-8 text: the quote and the backslash escaped, control
// characters as \u00XX, a byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string JsonString(std::string_view utf8);

// The shortest decimal form that reads back as `value` (std::to_chars), or null for a value
// that is not finite (JSON has no infinities or NaNs).
std::string JsonNumber(long double value);

// The JSON form of a whole number.
std::string JsonInteger(long long value);

// A JSON array of items that are JSON texts already: "[a,b]".
std::string JsonArray(const std::vector<std::string>& items);

// One JSON object, its members in the order they are added.
class TJsonObject {
public:
    void AddString(std::string_view key, std::string_view value);
    void AddNumber(std::string_view key, long double value);
    // null when the value is undefined.
    void AddNumber(std::string_view key, const std::optional<long double>& value);
    void AddInteger(std::string_view key, long long value);
    void AddBool(std::string_view key, bool value);
    // A member whose value is a JSON text already (an object, an array, null).
    void AddRaw(std::string_view key, const std::string& json);

    // "{...}" without a line end.
    std::string Text() const { return "{" + members_ + "}"; }

private:
    std::string members_;
};

}  // namespace Results
