// Quoting what a message is about: a cell, a name, a header item. Whatever a table holds, the
// message stays short and prints safely: at most kQuotedChars characters of the text (then an
// ellipsis and the text's length in bytes), control bytes and bytes that are not UTF-8 shown
// escaped (\x1b, \x00), and a long list cut after kListedNames items with "and N more".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// The characters of a text that a message shows.
inline constexpr std::size_t kQuotedChars = 60;
// The items of a list that a message shows.
inline constexpr std::size_t kListedNames = 20;

// The text as a message shows it, without quotes: escaped, cut after kQuotedChars characters
// with "... (N bytes)".
std::string Excerpt(std::string_view text);

// The text in double quotes, escaped and cut as Excerpt does: "abc" or "abc..." (N bytes).
std::string Quote(std::string_view text);

// The first kListedNames items, item(i) for i = 0 .., joined by ", ", then ", and N more"
// when there are more.
std::string ListItems(std::size_t count, const std::function<std::string(std::size_t)>& item);

}  // namespace Platform
