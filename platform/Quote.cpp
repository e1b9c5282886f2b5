/*
 * Turns text of any content into short, printable pieces for messages: one shared pass escapes and
 * cuts, and the callers add only quotes, ellipsis and byte count.
 */
#include "platform/Quote.h"

#include "platform/Utf8.h"

namespace Platform {

namespace {

// The escaped form of the first kQuotedChars characters; `cut` tells whether more follow.
std::string Escaped(std::string_view text, bool& cut) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    std::size_t chars = 0, i = 0;
    for (; i < text.size() && chars < kQuotedChars; ++chars) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8CharLength(text.substr(i));
        // A bad byte is escaped alone and the scan resumes at the very next byte; byte 0x1B
        // becomes \x1b, four characters shown but one counted towards the limit.
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
            ++i;
            continue;
        }
        shown.append(text.substr(i, length));
        i += length;
    }
    // A text of exactly kQuotedChars characters leaves i at the end, so it is not marked as cut.
    cut = i < text.size();
    return shown;
}

std::string BytesNote(std::size_t bytes) { return " (" + std::to_string(bytes) + " bytes)"; }

}  // namespace

std::string Excerpt(std::string_view text) {
    bool cut = false;
    std::string shown = Escaped(text, cut);
    return cut ? shown + "..." + BytesNote(text.size()) : shown;
}

std::string Quote(std::string_view text) {
    bool cut = false;
    const std::string shown = Escaped(text, cut);
    return cut ? "\"" + shown + "...\"" + BytesNote(text.size()) : "\"" + shown + "\"";
}

std::string ListItems(std::size_t count, const std::function<std::string(std::size_t)>& item) {
    std::string list;
    for (std::size_t i = 0; i < count && i < kListedNames; ++i) list += (i > 0 ? ", " : "") + item(i);
    // With 23 items the loop stops after 20 and this adds ", and 3 more".
    if (count > kListedNames) list += ", and " + std::to_string(count - kListedNames) + " more";
    return list;
}

}  // namespace Platform
