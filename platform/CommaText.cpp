// Comma-text splitting on code page 932 bytes, the ".csv" suffix rule and trimming.
#include "platform/CommaText.h"

namespace Platform {

namespace {

bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The byte length of the character at position p: 2 for a lead byte with its trail byte.
// No byte of a double-byte character is then a blank, a comma or a double quote.
inline std::size_t CharLength(std::string_view s, std::size_t p) {
    const auto c = static_cast<unsigned char>(s[p]);
    if (c < 0x81) return 1;  // most bytes: no lead byte below 0x81
    if (IsLeadByte(c) && p + 1 < s.size() && IsTrailByte(static_cast<unsigned char>(s[p + 1]))) return 2;
    return 1;
}

}  // namespace

std::vector<std::string> SplitCommaText(std::string_view line, std::size_t maxItems) {
    std::vector<std::string> items;
    SplitCommaText(line, maxItems, items);
    return items;
}

void SplitCommaText(std::string_view line, std::size_t maxItems, std::vector<std::string>& items) {
    const std::string_view s = line.substr(0, line.find('\0'));
    std::size_t count = 0;
    // The next item, empty, in the storage of the item there before.
    const auto nextItem = [&]() -> std::string& {
        if (count == items.size()) items.emplace_back();
        std::string& item = items[count++];
        item.clear();
        return item;
    };
    std::size_t p = 0;
    const auto skipBlanks = [&] {
        while (p < s.size() && IsBlank(static_cast<unsigned char>(s[p]))) ++p;
    };

    skipBlanks();
    while (p < s.size() && count < maxItems) {
        std::string& item = nextItem();
        if (s[p] == '"') {
            ++p;
            while (p < s.size()) {
                if (s[p] == '"') {
                    ++p;
                    if (p < s.size() && s[p] == '"') {  // "" stands for one quote
                        item += '"';
                        ++p;
                        continue;
                    }
                    break;  // the closing quote
                }
                const std::size_t length = CharLength(s, p);
                item.append(s.substr(p, length));
                p += length;
            }
        } else {
            const std::size_t start = p;
            while (p < s.size() && s[p] != ',' && !IsBlank(static_cast<unsigned char>(s[p]))) p += CharLength(s, p);
            item.assign(s.substr(start, p - start));
        }
        skipBlanks();
        if (p < s.size() && s[p] == ',') {
            if (p + 1 == s.size() && count < maxItems) nextItem();
            ++p;
            skipBlanks();
        }
    }
    items.resize(count);
}

std::string AddCsvSuffix(std::string_view name) {
    // Lengths count characters. For UTF-8 (and for code page 932) counting bytes gives the
    // same answer: the last four bytes can only be ".csv" when they are the last four
    // characters, and a name of those four bytes alone is four characters long.
    if (name.size() > 4) {
        const std::string_view last4 = name.substr(name.size() - 4);
        if (last4 == ".csv" || last4 == ".CSV") return std::string(name);
    }
    return std::string(name) + ".csv";
}

std::string Trim(std::string_view text) {
    const auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace Platform
