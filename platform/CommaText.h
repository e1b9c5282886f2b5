// Comma-separated text: the splitting of one data-file line into its items, the ".csv" suffix
// rule for the names of written data files, and the trimming of written cell texts.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Splits a line of raw code page 932 bytes into its items. A blank is a byte 1..32; a NUL ends
// the text. Leading blanks are skipped; an item is either quoted ("..." with "" for one quote;
// commas and blanks inside belong to it) or runs to the next blank or comma. Blanks around
// items and one comma between them are skipped; a comma that is the last character of the
// text adds an empty item; any other character after an item (after a closing quote, say)
// starts the next item without a comma. A double-byte character (a lead byte 0x81-0x9F or
// 0xE0-0xFC followed by a trail byte 0x40-0x7E or 0x80-0xFC) is stepped over whole.
// A quoted item whose closing quote is missing runs to the end of the text.
// With maxItems, the splitting stops after that many items (a reader that uses only the first
// few items of a long line need not split the rest); the items it gives are the same.
std::vector<std::string> SplitCommaText(std::string_view line,
                                        std::size_t maxItems = std::numeric_limits<std::size_t>::max());
// The same items into `items`, whose strings keep their storage from one line to the next (for
// a reader of many lines).
void SplitCommaText(std::string_view line, std::size_t maxItems, std::vector<std::string>& items);

// The name to write a data file under: the name itself when its last four characters are
// ".csv" or ".CSV" (case-sensitive) and it has more than four; otherwise the name + ".csv".
std::string AddCsvSuffix(std::string_view name);

// The text without the characters of codes 0 to 32 at either end.
std::string Trim(std::string_view text);

}  // namespace Platform
