/*
 * Builds compact JSON text by appending to strings, with no document tree in between. The scalar
 * functions each return a finished JSON text, and the object's typed adders pass such a text to
 * AddRaw, the one place where members are joined. Text given to AddRaw or JsonArray goes in
 * unchecked, so the caller must hand over valid JSON.
 */
#include "results/Json.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Utf8.h"

namespace Results {

std::string JsonString(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    // ASCII that needs no escape goes in a run at a time.
    const auto special = [](char ch) {
        // Where char is signed, a byte such as 0xE3 would be negative and pass for a control
        // character, so comparisons are made on the unsigned value.
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c >= 0x80 || c == '"' || c == '\\';
    };
    while (!utf8.empty()) {
        // When nothing special is left, this is the length of the whole rest, and the loop ends
        // just after the append.
        const auto plain = static_cast<std::size_t>(std::find_if(utf8.begin(), utf8.end(), special) - utf8.begin());
        json.append(utf8.substr(0, plain));
        utf8.remove_prefix(plain);
        if (utf8.empty()) break;
        const auto c = static_cast<unsigned char>(utf8[0]);
        const std::size_t length = Platform::Utf8CharLength(utf8);
        // A length of 0 marks a byte that starts no well-formed character. Only that byte is
        // dropped, so reading resumes at the next one and the loop still moves on.
        if (length == 0) {
            json += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
            utf8.remove_prefix(1);
            continue;
        }
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            json += "\\u00";
            json += kHex[c >> 4];
            json += kHex[c & 0xF];
        } else {
            json.append(utf8.substr(0, length));
        }
        utf8.remove_prefix(length);
    }
    json += '"';
    return json;
}

std::string JsonNumber(long double value) {
    // This comes first because to_chars would write inf or nan, which no JSON reader has to
    // accept.
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars adds no terminating zero, so the end of the text comes from result.ptr.
    return std::string(buffer, result.ptr);
}

void TJsonObject::AddRaw(std::string_view key, const std::string& json) {
    // Empty members_ means this is the first member, which takes no comma. Keys are not compared
    // with earlier ones, so a key added twice appears twice.
    if (!members_.empty()) members_ += ',';
    members_ += JsonString(key);
    members_ += ':';
    members_ += json;
}

void TJsonObject::AddString(std::string_view key, std::string_view value) { AddRaw(key, JsonString(value)); }

void TJsonObject::AddBool(std::string_view key, bool value) { AddRaw(key, value ? "true" : "false"); }

void TJsonObject::AddNumber(std::string_view key, long double value) { AddRaw(key, JsonNumber(value)); }

// An absent value and a present one that is not finite both come out as null.
void TJsonObject::AddNumber(std::string_view key, const std::optional<long double>& value) {
    AddRaw(key, value ? JsonNumber(*value) : std::string("null"));
}

std::string JsonInteger(long long value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion has
    // room to spare.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string JsonArray(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ",") + items[i];
    return text + "]";
}

void TJsonObject::AddInteger(std::string_view key, long long value) { AddRaw(key, JsonInteger(value)); }

}  // namespace Results
