// Well-formed UTF-8: the one check the readers, the JSON writer and the message quoting share.
// Well-formed means no stray continuation byte, no cut-off sequence, no overlong form, no
// surrogate and nothing beyond U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace Platform {

// The byte length of the well-formed UTF-8 character at the start of `text`, 0 when there is
// none (or `text` is empty).
std::size_t Utf8CharLength(std::string_view text);

// The code point of one well-formed UTF-8 character (as Utf8CharLength measured it).
char32_t Utf8CodePoint(std::string_view ch);

// The offset of the first byte that does not belong to a well-formed character, npos when
// every byte does.
std::size_t FirstNonUtf8(std::string_view bytes);

// Whether every byte belongs to a well-formed character.
inline bool ValidUtf8(std::string_view bytes) { return FirstNonUtf8(bytes) == std::string_view::npos; }

}  // namespace Platform
