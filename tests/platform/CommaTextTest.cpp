// Comma-text splitting, the ".csv" suffix rule and trimming.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/CommaText.h"

using Platform::AddCsvSuffix;
using Platform::SplitCommaText;
using Platform::Trim;

namespace {

using Items = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string line;
    Items items;
};

// Code page 932 bytes: 表 = 95 5C, ソ = 83 5C, デ = 83 66 (the trail bytes 5C and 66 are ASCII
// values; a double-byte character must come out whole).
const std::string kHyo = "\x95\x5C";
const std::string kSo = "\x83\x5C";

const SplitCase kSplitCases[] = {
    // The table of results that the file format gives.
    {"plain fields", "1,10,2.5", {"1", "10", "2.5"}},
    {"blanks around every field", "  1 ,  10 , 2.5  ", {"1", "10", "2.5"}},
    {"two empty fields after the last comma", "3,,", {"3", "", ""}},
    {"empty first field", ",10,2", {"", "10", "2"}},
    {"a blank splits an unquoted field", "1,1 000,5", {"1", "1", "000", "5"}},
    {"a blank inside quotes belongs to the field", "1,\"1 000\",5", {"1", "1 000", "5"}},
    {"doubled quotes stand for one", "1,\"a \"\"b\"\"\",5", {"1", "a \"b\"", "5"}},
    {"empty line", "", {}},
    {"blanks only", " \t \x01\x1F ", {}},
    // The rules behind the table.
    {"tab and control characters are blanks",
     "1\t,\x1F"
     "10\x01,2",
     {"1", "10", "2"}},
    {"a comma inside quotes belongs to the field", "\"1,5\",2", {"1,5", "2"}},
    {"empty quoted field", "1,\"\",3", {"1", "", "3"}},
    {"a character after the closing quote starts the next item", "\"a\"b,c", {"a", "b", "c"}},
    {"the trailing comma counts only as the last character", "3,, ", {"3", ""}},
    {"a lone comma gives two empty items", ",", {"", ""}},
    {"one field and a comma", "1,", {"1", ""}},
    {"a NUL ends the text", std::string("1,2,3\0,4", 8), {"1", "2", "3"}},
    {"a comma before a NUL is the last character", std::string("1,,\0x", 5), {"1", "", ""}},
    {"blanks after the last field are skipped", "1,2   ", {"1", "2"}},
    {"a line of the four-field kind", "1,1,5,", {"1", "1", "5", ""}},
    {"unclosed quote runs to the end (our choice)", "1,\"10,2", {"1", "10,2"}},
    {"unclosed quote after a doubled quote", "\"a\"\"b", {"a\"b"}},
    {"double-byte characters come out whole", kHyo + "," + kSo + ",", {kHyo, kSo, ""}},
    {"a quote inside an unquoted field belongs to it", "1\"2,3", {"1\"2", "3"}},
    {"double-byte characters inside quotes", "\"" + kHyo + kSo + "\",1", {kHyo + kSo, "1"}},
    {"half-width katakana are single bytes", "\xB1\xB2,\xDF", {"\xB1\xB2", "\xDF"}},
    // A lead byte before a byte that cannot be a trail byte stands alone, so a broken character
    // never swallows the comma after it.
    {"a broken lead byte keeps the comma", "\x81,2", {"\x81", "2"}},
    {"a lead byte at the end", "1,\x9F", {"1", "\x9F"}},
    // UTF-8 text (a file written by another program) splits at the same commas.
    {"UTF-8 fourth field",
     "1,10,2.5,\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF,x",
     {"1", "10", "2.5", "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF", "x"}},
};

}  // namespace

TEST(SplitCommaText, EachLineGivesItsItems) {
    for (const auto& c : kSplitCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitCommaText(c.line), c.items);
    }
}

TEST(SplitCommaText, ALimitGivesTheFirstItemsOnly) {
    for (const auto& c : kSplitCases) {
        SCOPED_TRACE(c.name);
        for (std::size_t limit = 0; limit <= c.items.size() + 1; ++limit) {
            const Items first(c.items.begin(), c.items.begin() + std::min(limit, c.items.size()));
            EXPECT_EQ(SplitCommaText(c.line, limit), first) << "limit " << limit;
        }
    }
}

TEST(SplitCommaText, AVeryLongLineSplitsWhole) {
    const std::string field(1 << 20, '7');
    EXPECT_EQ(SplitCommaText("1," + field + ",2"), (Items{"1", field, "2"}));
}

TEST(AddCsvSuffix, NamesFollowTheSuffixTable) {
    struct Case {
        const char* given;
        const char* written;
    };
    const Case cases[] = {
        // The suffix table of the file format.
        {"data", "data.csv"},
        {"data.csv", "data.csv"},
        {"data.CSV", "data.CSV"},
        {"data.Csv", "data.Csv.csv"},
        {"data.txt", "data.txt.csv"},
        {".csv", ".csv.csv"},
        // Around the four-character limit, full paths, UTF-8 names.
        {".CSV", ".CSV.csv"},
        {"", ".csv"},
        {"a.csv", "a.csv"},
        {"/tmp/run 1/data.csv", "/tmp/run 1/data.csv"},
        {"/tmp/data.csv/", "/tmp/data.csv/.csv"},
        {"data.cSV", "data.cSV.csv"},
        {"data.csv ", "data.csv .csv"},
        {"\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.csv", "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.csv"},  // データ.csv
        {"\xE3\x81\x82\xE3\x81\x84", "\xE3\x81\x82\xE3\x81\x84.csv"},  // あい: two characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(AddCsvSuffix(c.given), c.written);
    }
}

TEST(Trim, RemovesCodesZeroToThirtyTwoAtBothEndsOnly) {
    struct Case {
        std::string text;
        std::string trimmed;
    };
    const Case cases[] = {
        {" 12.5 ", "12.5"},
        {"\t\r\n 12.5\x01\x1F\x20", "12.5"},
        {std::string("\0 1 5\0", 6), "1 5"},  // inner blanks stay
        {"   ", ""},
        {"", ""},
        {"\x7F"
         "1\x7F",
         "\x7F"
         "1\x7F"},  // DEL is code 127, not trimmed
        {"\xE3\x80\x80"
         "1\xE3\x80\x80",
         "\xE3\x80\x80"
         "1\xE3\x80\x80"},  // ideographic space stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Trim(c.text), c.trimmed);
    }
}
