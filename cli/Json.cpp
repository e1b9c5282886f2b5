/*
 * Builds JSON as plain text, with no tree in between. JsonString walks its input one UTF-8
 * sequence at a time, sized by Utf8SequenceLength, and the Add methods turn their values into JSON
 * text and pass it to AddMember, which joins the members with commas. Text() then adds the braces.
 */
#include "cli/Json.h"

#include <charconv>
#include <cmath>

namespace Batch {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `text`, 0 when there is none
// (a stray continuation byte, a cut-off sequence, an overlong form, a surrogate, a code point
// beyond U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text) {
    // Unsigned, since with a signed char a lead byte such as 0xC3 would be negative and pass for
    // ASCII. `text` must not be empty.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    char32_t code;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length: the smallest code that needs that many bytes. E0 80 AF decodes to 0x2F,
    // below 0x800, and is refused as overlong.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string JsonString(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    while (!utf8.empty()) {
        const auto c = static_cast<unsigned char>(utf8[0]);
        const std::size_t length = Utf8SequenceLength(utf8);
        // Only one byte is dropped, so that reading resumes at the next possible lead: E2 82 41
        // gives two U+FFFD and then "A".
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
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero; result.ptr marks the end.
    return std::string(buffer, result.ptr);
}

// `json` goes in unescaped, so it must already be valid JSON. A repeated key is not noticed.
void TJsonObject::AddMember(std::string_view key, const std::string& json) {
    if (!members_.empty()) members_ += ',';
    members_ += JsonString(key);
    members_ += ':';
    members_ += json;
}

void TJsonObject::AddString(std::string_view key, std::string_view value) { AddMember(key, JsonString(value)); }

void TJsonObject::AddBool(std::string_view key, bool value) { AddMember(key, value ? "true" : "false"); }

void TJsonObject::AddNumber(std::string_view key, long double value) { AddMember(key, JsonNumber(value)); }

void TJsonObject::AddNumber(std::string_view key, const std::optional<long double>& value) {
    AddMember(key, value ? JsonNumber(*value) : std::string("null"));
}

void TJsonObject::AddInteger(std::string_view key, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    AddMember(key, std::string(buffer, result.ptr));
}

}  // namespace Batch
