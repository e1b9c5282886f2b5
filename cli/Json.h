// JSON text for the batch analyser's machine-readable output: one object per line, built
// member by member. Numbers are written in the shortest form that reads back to the same
// extended real (std::to_chars), strings are escaped, and an undefined value is null.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Batch {

// The quoted JSON form of a UTF-8 text: the quote and the backslash escaped, control
// characters as \u00XX, a byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string JsonString(std::string_view utf8);

// The shortest decimal form that reads back as `value` (std::to_chars), or null for a value
// that is not finite (JSON has no infinities or NaNs).
std::string JsonNumber(long double value);

// One JSON object, its members in the order they are added.
class TJsonObject {
public:
    void AddString(std::string_view key, std::string_view value);
    void AddNumber(std::string_view key, long double value);
    // null when the value is undefined.
    void AddNumber(std::string_view key, const std::optional<long double>& value);
    void AddInteger(std::string_view key, long long value);
    void AddBool(std::string_view key, bool value);

    // "{...}" without a line end.
    std::string Text() const { return "{" + members_ + "}"; }

private:
    void AddMember(std::string_view key, const std::string& json);
    std::string members_;
};

}  // namespace Batch
