// Quoting in messages (platform/Quote) and the UTF-8 check it and the readers share
// (platform/Utf8): short texts whole, long ones cut with their size, control bytes and bytes that
// are not UTF-8 escaped, long lists cut with a count.
#include <gtest/gtest.h>

#include <string>

#include "platform/Quote.h"
#include "platform/Utf8.h"

namespace {

using namespace std::string_literals;

// Quote and Excerpt are checked against one table, so the two must escape alike and differ only in
// the surrounding quotation marks.
TEST(Quote, ShortTextsAreQuotedWholeAndControlBytesEscaped) {
    struct Case {
        const char* name;
        // The expected text includes the quotation marks. The NUL case needs the s suffix on its
        // literal, because a string built from a plain char pointer would end at the NUL.
        std::string text, quoted;
    } const kCases[] = {
        {"plain", "Rating", "\"Rating\""},
        {"empty", "", "\"\""},
        {"escape sequence", "\x1b[31mred", "\"\\x1b[31mred\""},
        {"NUL inside", "a\0b"s, "\"a\\x00b\""},
        {"tab, line end, DEL", "a\tb\r\n\x7f", "\"a\\x09b\\x0d\\x0a\\x7f\""},
        {"Japanese kept as characters", "評定値", "\"評定値\""},
        {"a byte that is not UTF-8", "a\xff", "\"a\\xff\""},
        {"a cut-off sequence", "\xe8\xa9", "\"\\xe8\\xa9\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Platform::Quote(c.text), c.quoted);
        EXPECT_EQ("\"" + Platform::Excerpt(c.text) + "\"", c.quoted);
    }
}

TEST(Quote, LongTextsShowTheirFirstSixtyCharactersAndTheirSize) {
    // The literal sizes below rely on kQuotedChars being 60: a text of exactly 60 characters is
    // still shown whole, and one more cuts it and reports 61 bytes.
    const std::string sixty(Platform::kQuotedChars, 'x');
    EXPECT_EQ(Platform::Quote(sixty), "\"" + sixty + "\"");
    EXPECT_EQ(Platform::Quote(sixty + "y"), "\"" + sixty + "...\" (61 bytes)");
    EXPECT_EQ(Platform::Excerpt(sixty + "y"), sixty + "... (61 bytes)");

    // Characters, not bytes, are counted: 61 three-byte characters show 60 of them whole.
    std::string kanji;
    for (int i = 0; i < 61; ++i) kanji += "刺";
    // The cut falls after 60 characters of 3 bytes each, 180 bytes, while the reported size stays
    // in bytes: 61 * 3 = 183.
    EXPECT_EQ(Platform::Quote(kanji), "\"" + kanji.substr(0, 180) + "...\" (183 bytes)");

    EXPECT_EQ(Platform::Quote(std::string(3'000'000, 'z')), "\"" + std::string(60, 'z') + "...\" (3000000 bytes)");
}

TEST(Quote, ListsShowTwentyItemsAndCountTheRest) {
    // ListItems passes a zero-based index, so index 0 gives "1".
    const auto item = [](std::size_t i) { return std::to_string(i + 1); };
    EXPECT_EQ(Platform::ListItems(0, item), "");
    EXPECT_EQ(Platform::ListItems(3, item), "1, 2, 3");
    std::string twenty;
    for (int i = 1; i <= 20; ++i) twenty += (i > 1 ? ", " : "") + std::to_string(i);
    EXPECT_EQ(Platform::ListItems(20, item), twenty);
    // 100000 items less the 20 shown leave 99980.
    EXPECT_EQ(Platform::ListItems(100000, item), twenty + ", and 99980 more");
}

TEST(Utf8, WellFormedSequencesOnlyAreAccepted) {
    struct Case {
        const char* name;
        std::string bytes;
        // A bad sequence is reported at its first byte, not where decoding breaks off: "ok"
        // followed by a cut-off sequence gives 2.
        std::size_t firstBad;  // npos when well-formed
    } const kCases[] = {
        {"ASCII", "abc", std::string::npos},
        {"two, three and four bytes", "\xc3\xa9\xe8\xa9\x95\xf0\x9f\x98\x80", std::string::npos},
        {"stray continuation byte", "a\x80", 1},
        {"overlong slash", "\xc0\xaf", 0},
        {"overlong three bytes", "\xe0\x80\xaf", 0},
        {"surrogate", "ab\xed\xa0\x80", 2},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", 0},
        {"cut off at the end", "ok\xe8\xa9", 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Platform::FirstNonUtf8(c.bytes), c.firstBad);
        // ValidUtf8 must agree with FirstNonUtf8 on each text.
        EXPECT_EQ(Platform::ValidUtf8(c.bytes), c.firstBad == std::string::npos);
    }
}

}  // namespace
