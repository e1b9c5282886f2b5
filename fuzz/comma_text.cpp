// Fuzz target: the comma-text splitting of one data-file line (Platform::SplitCommaText) on
// arbitrary bytes, NULs and broken double-byte characters included.
//
// Properties, besides the absence of crashes, overreads and hangs:
// - an item never holds a comma or a blank unless the line holds it quoted: "…" with each
//   double quote doubled (or, for the last item, an opening quote never closed);
// - no item holds a NUL, and the text after a NUL changes nothing;
// - blanks before the first item change nothing;
// - the number of items is at most the line's length + 1;
// - a limit on the number of items gives the first items of the full split;
// - the items, each quoted and joined by commas, split back into the same items.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/CommaText.h"

namespace {

using FuzzSupport::Escaped;
using Items = std::vector<std::string>;

bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

std::string Quoted(std::string_view item, bool closed) {
    std::string q = "\"";
    for (const char c : item) {
        q += c;
        if (c == '"') q += '"';
    }
    if (closed) q += '"';
    return q;
}

std::string Show(const Items& items) {
    std::string s = "[";
    for (const auto& item : items) s += Escaped(item) + " ";
    return s + "]";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    const Items items = Platform::SplitCommaText(line);
    const std::string_view text = std::string_view(line).substr(0, line.find('\0'));
    const std::string where = "line " + Escaped(line) + " items " + Show(items);

    FUZZ_CHECK(items.size() <= text.size() + 1, where);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        FUZZ_CHECK(item.find('\0') == std::string::npos, where);
        const bool separator = std::any_of(item.begin(), item.end(),
                                           [](char c) { return c == ',' || IsBlank(static_cast<unsigned char>(c)); });
        if (separator) {
            const bool quoted = text.find(Quoted(item, true)) != std::string_view::npos ||
                                (i + 1 == items.size() && text.ends_with(Quoted(item, false)));
            FUZZ_CHECK(quoted, where + " item " + std::to_string(i) + " holds an unquoted separator");
        }
    }

    // The text after a NUL, and blanks before the first item, change nothing.
    FUZZ_CHECK(Platform::SplitCommaText(text) == items, where);
    FUZZ_CHECK(Platform::SplitCommaText(" \t\x01" + line) == items, where);

    // A limit gives the first items.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                    items.size() > 0 ? items.size() - 1 : 0, items.size()}) {
        const Items first = Platform::SplitCommaText(line, limit);
        const Items expected(items.begin(), items.begin() + std::min(limit, items.size()));
        FUZZ_CHECK(first == expected, where + " limit " + std::to_string(limit) + " gave " + Show(first));
    }

    // Quoted and joined, the items split back into themselves.
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) joined += (i > 0 ? "," : "") + Quoted(items[i], true);
    const Items again = Platform::SplitCommaText(joined);
    FUZZ_CHECK(again == items, where + " joined " + Escaped(joined) + " gave " + Show(again));
    return 0;
}
