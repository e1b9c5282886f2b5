// Tables written by other programs: encodings, delimiters, quoting and line ends, the header
// and the rows, the decimal comma, the columns chosen or found by their names, the cells and the
// messages about them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/ExtendedBits.h"
#include "platform/TextFile.h"
#include "platform/TextToFloat.h"
#include "support/TempDir.h"
#include "tables/Table.h"

using Tables::TCell;
using Tables::TColumnNeed;
using Tables::TEncoding;
using Tables::TRole;
using Tables::TTable;
using Tables::TTableOptions;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Checks the reading of tables from bytes, the splitting into records, the choice of columns and
// the conversion of cells, comparing results and whole message texts exactly. The helper Parse
// hands bytes to ParseTable under this name, so expected messages quote "data.csv" although no
// such file exists; one test, for ReadTable, works on real files. TableError turns a raised
// ETableError into its text, so an empty expected message means that no error may occur. Where a
// test runs an array of cases, SCOPED_TRACE names the one that fails.
const std::string kName = "data.csv";

// Default options leave both the encoding and the delimiter to detection, as the tests that pass
// no options rely on.
TTable Parse(const std::string& bytes, const TTableOptions& options = {}) {
    return Tables::ParseTable(bytes, kName, options);
}

// A delimiter of 0 stands for detection from the header line, which lets one case table mix
// detected and given delimiters.
TTableOptions WithDelimiter(char delimiter) {
    TTableOptions options;
    options.Delimiter = delimiter;
    return options;
}

// Takes 0 for the delimiter as well, which asks for the decimal comma while the delimiter is still
// detected.
TTableOptions WithDecimalComma(char delimiter) {
    TTableOptions options = WithDelimiter(delimiter);
    options.DecimalSeparator = ',';
    return options;
}

TTableOptions WithEncoding(TEncoding encoding) {
    TTableOptions options;
    options.Encoding = encoding;
    return options;
}

// The message of the ETableError that `action` raises; empty when it raises none.
std::string TableError(const std::function<void()>& action) {
    // An exception of another type is not caught here; it passes through and fails the test, so it
    // cannot be mistaken for a table error.
    try {
        action();
    } catch (const Tables::ETableError& e) {
        return e.what();
    }
    return "";
}

// A failed conversion is recorded with its text but does not stop the test: the fatal ASSERT
// macros cannot be used in a function that returns a value.
std::string Cp932(const std::string& utf8) {
    std::string bytes;
    EXPECT_TRUE(Platform::Utf8ToCp932(utf8, bytes)) << utf8;
    return bytes;
}

// The texts of the records' fields.
Rows Texts(const std::vector<std::vector<Tables::TField>>& records) {
    Rows texts;
    for (const auto& record : records) {
        // The reference is filled before the next emplace_back, which may move the vectors and
        // leave it dangling.
        auto& fields = texts.emplace_back();
        for (const auto& field : record) fields.push_back(field.Text);
    }
    return texts;
}

}  // namespace

// ---- encodings ----

TEST(ParseTable, DecodesUtf8WithOrWithoutAByteOrderMarkAndCodePage932) {
    // The string literal is UTF-8; the code page 932 cases convert this same text, so one expected
    // header and row serve for both encodings.
    const std::string japanese = "被験者,刺激,評定\n1,10,2\n";
    struct Case {
        const char* name;
        std::string bytes;
        // The encoding asked for and the one the table must report; Detect is a request and must
        // be replaced by the encoding found.
        TEncoding wanted, used;
    } cases[] = {
        {"ASCII is UTF-8", "observer,stimulus,rating\n1,10,2\n", TEncoding::Detect, TEncoding::Utf8},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + japanese, TEncoding::Detect, TEncoding::Utf8},
        {"UTF-8 without one", japanese, TEncoding::Detect, TEncoding::Utf8},
        {"code page 932", Cp932(japanese), TEncoding::Detect, TEncoding::Cp932},
        {"UTF-8 given, the mark dropped", "\xEF\xBB\xBF" + japanese, TEncoding::Utf8, TEncoding::Utf8},
        {"code page 932 given", Cp932(japanese), TEncoding::Cp932, TEncoding::Cp932},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TTable table = Parse(c.bytes, WithEncoding(c.wanted));
        EXPECT_EQ(table.Encoding, c.used);
        // The ASCII case is recognised by its first name. Cases with a byte-order mark fall to the
        // Japanese header, whose first name is expected without the mark, so a mark left in the
        // text would fail here.
        const bool ascii = c.bytes.starts_with("observer");
        EXPECT_EQ(table.Header, (ascii ? std::vector<std::string>{"observer", "stimulus", "rating"}
                                       : std::vector<std::string>{"被験者", "刺激", "評定"}));
        EXPECT_EQ(table.Rows, (Rows{{"1", "10", "2"}}));
    }
}

TEST(ParseTable, CodePage932HeaderBytesAreTheKnownDoubleByteCharacters) {
    // 刺激 is 0x8E 0x68 0x8C 0x83 in code page 932; the test's bytes come from the converter.
    EXPECT_EQ(Cp932("刺激"), "\x8E\x68\x8C\x83");
    // The second byte of this cell, 0x68, is the letter h in ASCII. The expected 刺 therefore shows
    // that the two bytes are decoded as one character.
    const TTable table = Parse(Cp932("No,刺激(g),評定値\n") + "1,\x8E\x68,2\n");
    EXPECT_EQ(table.Header, (std::vector<std::string>{"No", "刺激(g)", "評定値"}));
    EXPECT_EQ(table.Rows, (Rows{{"1", "刺", "2"}}));
}

// Line numbers count LF, CR LF and a lone CR alike, as the cases with each of them show. With
// Detect the message gives the first bad line for both encodings; with a given encoding, or after
// a byte-order mark that settles it, for that one alone.
TEST(ParseTable, RefusesBytesThatAreNotTextInTheEncodingNamingTheFileAndTheLine) {
    struct Case {
        const char* name;
        // A std::string rather than a pointer because the UTF-16 case contains zero bytes: its
        // length of 8 is passed explicitly, and without it the text would end after the third
        // byte.
        std::string bytes;
        TEncoding wanted;
        const char* message;
    } cases[] = {
        {"neither UTF-8 nor code page 932", "a,b\n1,2\n\x81\x20,3\n", TEncoding::Detect,
         "File \"data.csv\": the bytes are neither UTF-8 text (line 3 is not) nor code page 932 text (line 3 is "
         "not)"},
        {"UTF-8 given, code page 932 found", "a,b\r\n" + Cp932("刺激,評定"), TEncoding::Utf8,
         "File \"data.csv\", line 2: the bytes are not UTF-8 text"},
        {"a UTF-8 byte-order mark before code page 932", "\xEF\xBB\xBF" + Cp932("刺激,評定"), TEncoding::Detect,
         "File \"data.csv\", line 1: the bytes are not UTF-8 text (the file begins with a UTF-8 byte-order mark)"},
        {"code page 932 given, a byte it lacks", "a,b\r1,2\r\xFF,3", TEncoding::Cp932,
         "File \"data.csv\", line 3: the bytes are not code page 932 text"},
        {"an overlong UTF-8 form", "a,b\n\xC0\xAF,1\n", TEncoding::Utf8,
         "File \"data.csv\", line 2: the bytes are not UTF-8 text"},
        {"UTF-16",
         std::string("\xFF\xFE"
                     "a\0,\0b\0",
                     8),
         TEncoding::Detect,
         "File \"data.csv\": the file is UTF-16 text (it begins with a UTF-16 byte-order mark); save it as UTF-8 or "
         "code page 932 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message is compared, so input that is wrongly accepted shows up as an empty
        // string against the expected text.
        EXPECT_EQ(TableError([&] { Parse(c.bytes, WithEncoding(c.wanted)); }), c.message);
    }
}

// ---- delimiters ----

TEST(ParseTable, DetectsTheDelimiterInTheHeaderLineOrTakesTheOneGiven) {
    // Delimiters are counted in the header record outside quoted fields, and the highest count
    // wins. "Mass (1,5 g);Rating;Note" has two semicolons against one comma, so the semicolon is
    // used. With equal counts the tab goes before the semicolon and the semicolon before the
    // comma; with none at all the comma is reported and the table has one column.
    struct Case {
        const char* name;
        const char* bytes;
        // A given of 0 asks for detection; used is what the table must report afterwards.
        char given, used;
        std::vector<std::string> header;
    } cases[] = {
        {"comma", "a,b,c\n1,2,3\n", 0, ',', {"a", "b", "c"}},
        {"semicolon", "a;b;c\n1;2;3\n", 0, ';', {"a", "b", "c"}},
        {"tab", "a\tb\tc\n1\t2\t3\n", 0, '\t', {"a", "b", "c"}},
        {"none: one column", "Stimulus\n10\n", 0, ',', {"Stimulus"}},
        {"the most frequent", "Mass (1,5 g);Rating;Note\n", 0, ';', {"Mass (1,5 g)", "Rating", "Note"}},
        {"a tie: semicolon before comma", "Mass (1,5 g);Rating\n", 0, ';', {"Mass (1,5 g)", "Rating"}},
        {"a tie: tab before semicolon", "a;b\tc\n", 0, '\t', {"a;b", "c"}},
        {"delimiters inside quotes do not count", "\"a;b;c\",d\n", 0, ',', {"a;b;c", "d"}},
        {"a quote inside a field is an ordinary character", "inch\"s;a;b\n", 0, ';', {"inch\"s", "a", "b"}},
        {"a line end inside quotes is in the header", "\"a\nb,c,d\";e\n", 0, ';', {"a\nb,c,d", "e"}},
        {"only the header line counts", "a;b\n1,2,3,4\n", 0, ';', {"a", "b"}},
        {"given", "a,b;c,d\n", ';', ';', {"a,b", "c,d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TTable table = Parse(c.bytes, WithDelimiter(c.given));
        EXPECT_EQ(table.Delimiter, c.used);
        // The header shows that the delimiter was really applied: in the case with a line end
        // inside quotes the first name keeps both its line end and its commas.
        EXPECT_EQ(table.Header, c.header);
    }
}

TEST(ParseTable, RefusesADelimiterOrDecimalSeparatorItCannotUse) {
    // The delimiter stays on detection, and the header "a,b" is fine in itself, so the separator
    // is the one thing to refuse.
    TTableOptions decimalX;
    decimalX.DecimalSeparator = 'x';
    EXPECT_EQ(TableError([] { Parse("a|b\n", WithDelimiter('|')); }),
              "File \"data.csv\": the delimiter must be the comma, the semicolon or the tab");
    EXPECT_EQ(TableError([&] { Parse("a,b\n", decimalX); }),
              "File \"data.csv\": the decimal separator must be the full stop or the comma");
}

// ---- quoting and line ends ----

TEST(SplitRecords, ReadsQuotedFieldsWithDoubledQuotesAndLineEndsInside) {
    // A quote opens a quoted field only as the field's first character; in 5" disc it is ordinary
    // text. Inside quotes two quotes give one, and line ends are kept byte for byte. A line end
    // closes a record but does not open another, so "a\r\n" is one record, whereas an empty line
    // between others is a record of one empty field.
    struct Case {
        const char* name;
        std::string text;
        Rows records;
        std::vector<int> lines;
    } cases[] = {
        {"a delimiter inside quotes", "a,\"b,c\",d", {{"a", "b,c", "d"}}, {1}},
        {"doubled quotes", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}, {1}},
        {"an empty quoted field", "\"\",\"\"\"\"", {{"", "\""}}, {1}},
        {"LF inside quotes", "\"two\nlines\",x\ny,z", {{"two\nlines", "x"}, {"y", "z"}}, {1, 3}},
        {"CR LF inside quotes, kept", "\"a\r\nb\",x\r\ny", {{"a\r\nb", "x"}, {"y"}}, {1, 3}},
        {"CR inside quotes", "\"a\rb\"\rc", {{"a\rb"}, {"c"}}, {1, 3}},
        {"a quote inside an unquoted field", "5\" disc,a\"b\"", {{"5\" disc", "a\"b\""}}, {1}},
        {"empty fields", "a,,\n,", {{"a", "", ""}, {"", ""}}, {1, 2}},
        {"LF, CR LF and CR", "a\nb\r\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}, {1, 2, 3, 4}},
        {"an empty line is one empty field", "a\n\nb\r\n\r\n", {{"a"}, {""}, {"b"}, {""}}, {1, 2, 3, 4}},
        {"a line end at the end starts no record", "a\r\n", {{"a"}}, {1}},
        {"no text, no record", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> lines;
        EXPECT_EQ(Texts(Tables::SplitRecords(c.text, ',', kName, &lines)), c.records);
        EXPECT_EQ(lines, c.lines);
    }
}

// Leaves out the last argument, so the line numbers are optional for a caller.
TEST(SplitRecords, GivesEachFieldItsSourceQuotesIncluded) {
    // The offsets of its characters: ab at 0 and 1, the comma at 2, the quoted field from 3 to 8,
    // CR and LF at 9 and 10, the comma at 11 and the two quotes at 12 and 13.
    const std::string text = "ab,\"c\"\"d\"\r\n,\"\"";
    const auto records = Tables::SplitRecords(text, ',', kName);
    // Fatal checks, because the loop below indexes the records and fields without a bounds test.
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].size(), 2u);
    ASSERT_EQ(records[1].size(), 2u);
    struct Expected {
        // Byte offsets into the text, with end one past the last byte. The quoted field runs from
        // 3 to 9, its quotes included, although its Text is just c"d. The empty field before the
        // comma at 11 has begin equal to end, while the quoted empty one covers 12 to 14; quoted
        // tells the two kinds apart.
        std::size_t record, field, begin, end;
        bool quoted;
    } expected[] = {{0, 0, 0, 2, false}, {0, 1, 3, 9, true}, {1, 0, 11, 11, false}, {1, 1, 12, 14, true}};
    for (const auto& e : expected) {
        const auto& field = records[e.record][e.field];
        SCOPED_TRACE(field.Text);
        EXPECT_EQ(field.Begin, e.begin);
        EXPECT_EQ(field.End, e.end);
        EXPECT_EQ(field.Quoted, e.quoted);
    }
}

TEST(ParseTable, RefusesAnUnclosedQuoteOrTextAfterAClosingQuoteNamingTheLine) {
    const std::string advice = " (a quote inside a quoted field is written twice: \"\")";
    struct Case {
        const char* name;
        const char* bytes;
        std::string message;
    } cases[] = {
        {"unclosed at the end", "a,b\n1,\"2\n3,4\n",
         "File \"data.csv\", line 2: the quoted field that begins on this line has no closing quote" + advice},
        {"unclosed in the header", "\"a,b",
         "File \"data.csv\", line 1: the quoted field that begins on this line "
         "has no closing quote" +
             advice},
        {"text after the closing quote", "a,b\n\"1\"5,2\n",
         "File \"data.csv\", line 2: text follows the closing quote of a field where a delimiter or a line end "
         "should be" +
             advice},
        {"on the line of the closing quote", "a\n\"x\r\ny\" z\n",
         "File \"data.csv\", line 3: text follows the closing quote of a field where a delimiter or a line end "
         "should be" +
             advice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TableError([&] { Parse(c.bytes); }), c.message);
    }
}

// ---- header and rows ----

TEST(ParseTable, ReadsTheSameRowsWhateverTheLineEnds) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        // PrintToString writes the line end as an escape; raw, it would be invisible in the trace.
        SCOPED_TRACE(testing::PrintToString(end));
        const TTable table = Parse("No,S,R" + end + "1,10,2" + end + end + "2,\"2" + end + "0\",3" + end);
        EXPECT_EQ(table.Rows, (Rows{{"1", "10", "2"}, {"2", "2" + end + "0", "3"}}));
        EXPECT_EQ(table.RowLines, (std::vector<int>{2, 4}));
    }
}

TEST(ParseTable, SkipsEmptyLinesAndPadsShortRows) {
    // An empty line is skipped, but a line of spaces or of two quotes is a row. A row with fewer
    // fields than the header gets empty cells for the rest, so rows can be indexed by any header
    // column. Header names lose the blanks around them; cells keep theirs, as in " 1 ".
    struct Case {
        const char* name;
        const char* bytes;
        std::vector<std::string> header;
        Rows rows;
        std::vector<int> lines;
    } cases[] = {
        {"only the header", "a,b\n", {"a", "b"}, {}, {}},
        {"only the header, no line end", "a,b", {"a", "b"}, {}, {}},
        {"empty lines skipped", "a,b\n\n1,2\n\n\n3,4\n\n", {"a", "b"}, {{"1", "2"}, {"3", "4"}}, {3, 6}},
        {"a short row padded", "a,b,c\n1,2\n3\n", {"a", "b", "c"}, {{"1", "2", ""}, {"3", "", ""}}, {2, 3}},
        {"a line of spaces is a row", "a,b\n \n", {"a", "b"}, {{" ", ""}}, {2}},
        {"a quoted empty line is a row", "a,b\n\"\"\n", {"a", "b"}, {{"", ""}}, {2}},
        {"names trimmed, cells as written", "\" a\t\", b \n 1 ,2\t\n", {"a", "b"}, {{" 1 ", "2\t"}}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TTable table = Parse(c.bytes);
        EXPECT_EQ(table.Header, c.header);
        EXPECT_EQ(table.Rows, c.rows);
        EXPECT_EQ(table.RowLines, c.lines);
    }
}

// A missing cell can be padded, but a field beyond the header has no column to belong to, so the
// row is refused, even when the extra field is empty as after a trailing delimiter. The skipping
// of empty lines does not extend to the first line, which must be the header, and a lone
// byte-order mark counts as an empty file.
TEST(ParseTable, RefusesARowLongerThanTheHeaderAndAFileWithoutAHeader) {
    struct Case {
        const char* name;
        const char* bytes;
        const char* message;
    } cases[] = {
        {"a long row", "a,b\n1,2\n\n1,2,3\n", "File \"data.csv\", line 4: the row has 3 fields, but the header has 2"},
        {"a trailing delimiter", "a;b\n1;2;\n",
         "File \"data.csv\", line 2: the row has 3 fields, but the header has 2"},
        {"an empty file", "", "File \"data.csv\" is empty: its first line must be the header"},
        {"only a byte-order mark", "\xEF\xBB\xBF", "File \"data.csv\" is empty: its first line must be the header"},
        {"an empty first line", "\r\na,b\r\n",
         "File \"data.csv\", line 1: the line is empty, but the first line must be the header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TableError([&] { Parse(c.bytes); }), c.message);
    }
}

// ---- decimal comma ----

TEST(ParseTable, ReadsADecimalCommaUnlessTheFieldsAreCommaSeparated) {
    // The header holds one semicolon and no comma, so detection gives the semicolon; the commas in
    // the data line have no say in it.
    const TTable table = Parse("Stimulus;Rating\n1,5;2,25\n", WithDecimalComma(0));
    EXPECT_EQ(table.Delimiter, ';');
    EXPECT_EQ(table.DecimalSeparator, ',');
    long double value = 0.0L;
    // Cells stay text in the table, so the separator that the table carries must be handed to
    // ParseCell along with them.
    EXPECT_EQ(Tables::ParseCell(table.Rows[0][1], table.DecimalSeparator, value), TCell::Number);
    // 2.25 is exact in binary, so plain equality is enough here.
    EXPECT_EQ(value, 2.25L);
    EXPECT_EQ(Parse("a\tb\n1,5\t2\n", WithDecimalComma('\t')).Rows, (Rows{{"1,5", "2"}}));

    // The same explanation ends both messages below, whether the comma was given as the delimiter
    // or found in the header.
    const std::string why =
        ": a comma in a number could not be told from the start of the next field. Read the table with the "
        "semicolon or tab delimiter, or write the numbers with a full stop";
    EXPECT_EQ(
        TableError([] { Parse("a;b\n", WithDecimalComma(',')); }),
        "File \"data.csv\": the decimal separator cannot be the comma when the fields are separated by commas" + why);
    // The refusal depends on the delimiter alone: quoting "1,5" in the data does not lift it. As
    // the comma was detected here and not chosen, the message adds where it came from.
    EXPECT_EQ(TableError([] { Parse("a,b\n\"1,5\",2\n", WithDecimalComma(0)); }),
              "File \"data.csv\": the decimal separator cannot be the comma when the fields are separated by commas "
              "(as the header line shows)" +
                  why);
}

// ---- files ----

TEST(ReadTable, ReadsAFileAndNamesItInEveryError) {
    // The folder must outlive the reads below; it is removed at the end of the test.
    TestSupport::TempDir dir;
    const std::string path = dir.File("table.csv");
    TestSupport::WriteBytes(path, "\xEF\xBB\xBF刺激;評定\r\n1,5;2\r\n");
    const TTable table = Tables::ReadTable(path, WithDecimalComma(0));
    // The table keeps the path it was read from, where ParseTable is given a name instead.
    EXPECT_EQ(table.Path, path);
    EXPECT_EQ(table.Header, (std::vector<std::string>{"刺激", "評定"}));
    EXPECT_EQ(table.Rows, (Rows{{"1,5", "2"}}));

    // Overwrites the same file, so the second read also shows that the content is taken afresh.
    TestSupport::WriteBytes(path, "a,b\n1,2,3\n");
    EXPECT_EQ(TableError([&] { Tables::ReadTable(path, {}); }),
              "File \"" + path + "\", line 2: the row has 3 fields, but the header has 2");

    // The missing file fails on opening and the folder on reading, which gives two different
    // messages ending in the system's own error text.
    struct Case {
        std::string path, message;
    } unreadable[] = {
        {dir.File("missing.csv"), "Cannot open file \"" + dir.File("missing.csv") + "\": No such file or directory"},
        {dir.Path().string(), "Cannot read file \"" + dir.Path().string() + "\": Is a directory"},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.path);
        // Failures of the file system arrive as EInOutError, which TableError does not catch,
        // hence a try block of its own.
        try {
            Tables::ReadTable(c.path, {});
            // Not FAIL(), which would leave the test before the second path is tried.
            ADD_FAILURE() << "no error";
        } catch (const Platform::EInOutError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// ---- columns ----

TEST(ColumnByChoice, TakesANumberOrAnExactNameAndListsTheColumnsOtherwise) {
    // A header without rows is enough, since the choice looks at names alone. Rating stands twice
    // to make a name that cannot decide.
    const TTable table = Parse("No,Stimulus (g),Rating,Rating\n");
    const std::string columns = "; the columns are: 1 \"No\", 2 \"Stimulus (g)\", 3 \"Rating\", 4 \"Rating\"";
    // A choice made of digits is taken as a column number, with leading zeros allowed; other text
    // must equal a whole name, letter case included, once the blanks around it are dropped. The
    // number of twenty nines exceeds 64 bits and must still be reported as a column that does not
    // exist, not wrapped into a valid one.
    struct Case {
        const char* choice;
        // Counted from 0, whereas users and messages count from 1: the choice "3" gives 2, and
        // "04" gives 3.
        int column;           // when there is no message
        std::string message;  // of the error
    } cases[] = {
        {"Stimulus (g)", 1, ""},
        {"  Stimulus (g) ", 1, ""},
        {"3", 2, ""},
        {"04", 3, ""},
        {"stimulus (g)", 0, "File \"data.csv\": no column is named \"stimulus (g)\" (--stimulus)" + columns},
        {"Stimulus", 0, "File \"data.csv\": no column is named \"Stimulus\" (--stimulus)" + columns},
        {"", 0, "File \"data.csv\": no column is named \"\" (--stimulus)" + columns},
        {"5", 0, "File \"data.csv\": there is no column 5 (--stimulus)" + columns},
        {"0", 0, "File \"data.csv\": there is no column 0 (--stimulus)" + columns},
        {"99999999999999999999", 0,
         "File \"data.csv\": there is no column 99999999999999999999 (--stimulus)" + columns},
        {"Rating", 0,
         "File \"data.csv\": several columns are named \"Rating\" (--stimulus); choose one by its number" + columns},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // Set anew for each case to a value that is no column, so a result left over from an
        // earlier case cannot pass.
        int column = -1;
        EXPECT_EQ(TableError([&] { column = Tables::ColumnByChoice(table, c.choice, "--stimulus"); }), c.message);
        // When an error is raised the assignment never happens, so the column is compared only for
        // the cases without a message.
        if (c.message.empty()) {
            EXPECT_EQ(column, c.column);
        }
    }
}

TEST(HeaderMatchesRole, MatchesTheAliasesBeforeABracketLatinWholeJapaneseAsABeginning) {
    // The name is cut at its first bracket, ASCII or full-width, and trimmed, and letter case is
    // ignored. A Latin alias must then equal the whole rest, so "Response (mm)" matches and
    // "Response time" does not; a Japanese alias need only begin it, so 刺激強度 matches and 前刺激 does
    // not. "(stimulus)" has nothing before its bracket and matches no alias.
    struct Case {
        const char* name;
        TRole role;
        bool matches;
    } cases[] = {
        {"Stimulus (g)", TRole::Stimulus, true},
        {"  STIMULUS  ", TRole::Stimulus, true},
        {"stimulus[cd/m2]", TRole::Stimulus, true},
        {"刺激強度(g)", TRole::Stimulus, true},
        {"刺激（g）", TRole::Stimulus, true},
        {"刺激［g］", TRole::Stimulus, true},
        {"評定値", TRole::Rating, true},
        {"Response (mm)", TRole::Rating, true},
        {"被験者番号", TRole::Observer, true},
        {"Participant", TRole::Observer, true},
        {"subject", TRole::Observer, true},
        {"参加者ID", TRole::Observer, true},
        {"Condition [A/B]", TRole::Condition, true},
        {"条件", TRole::Condition, true},
        {"stimulus_id", TRole::Stimulus, false},
        {"Stimuli", TRole::Stimulus, false},
        {"Response time", TRole::Rating, false},
        {"participants", TRole::Observer, false},
        {"(stimulus)", TRole::Stimulus, false},
        {"前刺激", TRole::Stimulus, false},
        {"stimulus", TRole::Rating, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tables::HeaderMatchesRole(c.name, c.role), c.matches);
    }
}

TEST(DetectColumn, FindsTheOneMatchingColumnAndOtherwiseSaysWhichOptionChoosesIt) {
    // Three names each match one role and Notes matches none, so the condition is the role left
    // without a column.
    const TTable japanese = Parse("被験者番号,刺激強度(g),評定値,Notes\n");
    EXPECT_EQ(Tables::DetectColumn(japanese, TRole::Observer, "--observer"), 0);
    EXPECT_EQ(Tables::DetectColumn(japanese, TRole::Stimulus, "--stimulus"), 1);
    EXPECT_EQ(Tables::DetectColumn(japanese, TRole::Rating, "--rating"), 2);
    // Optional turns the absence of a match into -1; the next check makes the same call without it
    // and expects the error, so Required is the default.
    EXPECT_EQ(Tables::DetectColumn(japanese, TRole::Condition, "--condition", TColumnNeed::Optional), -1);
    EXPECT_EQ(TableError([&] { Tables::DetectColumn(japanese, TRole::Condition, "--condition"); }),
              "File \"data.csv\": no column's name marks the condition (condition, 条件); choose the column with "
              "--condition NAME or --condition NUMBER; the columns are: 1 \"被験者番号\", 2 \"刺激強度(g)\", 3 "
              "\"評定値\", 4 \"Notes\"");

    // Both names are aliases of the stimulus, one Latin and one Japanese, and neither is
    // preferred.
    const TTable twice = Parse("Stimulus,刺激,Rating\n");
    const std::string several =
        "File \"data.csv\": several columns could be the stimulus (1 \"Stimulus\", 2 \"刺激\"); choose the column with "
        "--stimulus NAME or --stimulus NUMBER; the columns are: 1 \"Stimulus\", 2 \"刺激\", 3 \"Rating\"";
    // Optional excuses a missing column but not an ambiguous one: -1 here would hide that the
    // table does have candidates.
    for (const TColumnNeed need : {TColumnNeed::Required, TColumnNeed::Optional})
        EXPECT_EQ(TableError([&] { Tables::DetectColumn(twice, TRole::Stimulus, "--stimulus", need); }), several);

    // A choice settles what the names cannot.
    EXPECT_EQ(Tables::ChooseColumn(twice, TRole::Stimulus, "2", "--stimulus"), 1);
    // An empty choice means that none was made, and the column is detected from the names.
    // ColumnByChoice differs: it takes "" as a name and reports that no column has it.
    EXPECT_EQ(Tables::ChooseColumn(twice, TRole::Rating, "", "--rating"), 2);
}

// ---- cells ----

TEST(ParseCell, ReadsNumbersMissingMarksAndNothingElse) {
    // Stands in the output before each call. ParseCell must leave it alone for a missing or
    // invalid cell, so those cases expect it back unchanged; no case has 777 as its number.
    constexpr long double kUntouched = 777.0L;
    // Blanks around a cell are ignored. The marks for a missing cell are exact: NA and NaN count,
    // na, nan and N/A do not, and a lone full stop is missing even with the decimal comma, while a
    // lone comma is invalid. A number needs a digit before its exponent and one after the e, may
    // use the chosen separator alone, and has no grouping. Infinity, hexadecimal and a number too
    // large, such as 1e5000, are invalid.
    struct Case {
        const char* text;
        char separator;
        TCell cell;
        long double value;  // for a Number, compared exactly with its sign
    } cases[] = {
        {"12.5", '.', TCell::Number, 12.5L},
        {" -3 ", '.', TCell::Number, -3.0L},
        {"\t7\t", '.', TCell::Number, 7.0L},
        {"+.5", '.', TCell::Number, 0.5L},
        {"5.", '.', TCell::Number, 5.0L},
        {"1e3", '.', TCell::Number, 1000.0L},
        {"1.5E-2", '.', TCell::Number, 1.5e-2L},
        {"-2.5e+1", '.', TCell::Number, -25.0L},
        {"-0", '.', TCell::Number, -0.0L},
        {"12,5", ',', TCell::Number, 12.5L},
        {"-,25e1", ',', TCell::Number, -2.5L},
        {"", '.', TCell::Missing, kUntouched},
        {"   ", '.', TCell::Missing, kUntouched},
        {"NA", '.', TCell::Missing, kUntouched},
        {" NaN ", ',', TCell::Missing, kUntouched},
        {".", '.', TCell::Missing, kUntouched},
        {".", ',', TCell::Missing, kUntouched},
        {"na", '.', TCell::Invalid, kUntouched},
        {"nan", '.', TCell::Invalid, kUntouched},
        {"N/A", '.', TCell::Invalid, kUntouched},
        {",", ',', TCell::Invalid, kUntouched},
        {"-", '.', TCell::Invalid, kUntouched},
        {"-.", '.', TCell::Invalid, kUntouched},
        {".e1", '.', TCell::Invalid, kUntouched},
        {"1e", '.', TCell::Invalid, kUntouched},
        {"1e+", '.', TCell::Invalid, kUntouched},
        {"e5", '.', TCell::Invalid, kUntouched},
        {"--1", '.', TCell::Invalid, kUntouched},
        {"1.2.3", '.', TCell::Invalid, kUntouched},
        {"12abc", '.', TCell::Invalid, kUntouched},
        {"1,5", '.', TCell::Invalid, kUntouched},
        {"1.5", ',', TCell::Invalid, kUntouched},
        {"1,250.0", '.', TCell::Invalid, kUntouched},
        {"1.250,0", ',', TCell::Invalid, kUntouched},
        {"1 000", '.', TCell::Invalid, kUntouched},
        {"inf", '.', TCell::Invalid, kUntouched},
        {"-Infinity", '.', TCell::Invalid, kUntouched},
        {"0x10", '.', TCell::Invalid, kUntouched},
        {"1e5000", '.', TCell::Invalid, kUntouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with '" + c.separator + "'");
        long double value = kUntouched;
        EXPECT_EQ(Tables::ParseCell(c.text, c.separator, value), c.cell);
        // Compares bits because == holds between 0 and -0, and the "-0" case must keep its sign.
        // The cast to double serves the printed message alone.
        EXPECT_TRUE(Platform::SameBits(value, c.value)) << static_cast<double>(value);
    }
}

// The second conversion is the reference: no values are written down here, both functions just
// have to agree to the last bit. 1e-4952, smaller than the smallest long double, must still be
// read as a number, unlike the too large 1e5000 in the test before.
TEST(ParseCell, GivesTheSameBitsAsTheWindowsConversionWithEitherSeparator) {
    // Texts whose last bits need care: many digits, halfway cases, the ends of the range.
    const char* const texts[] = {
        "0.1",
        "3.14159265358979323846264338327950288",
        "-123456789012345678901234567890",
        "1.0000000000000000000271050543121376108501863200217485427856445312500000000000001",
        "1.18973149535723176502e4932",
        "3.6451995318824746025e-4951",
        "1e-4952",
        "-0.000",
        "  6.02214076E+23 ",
    };
    for (const char* text : texts) {
        for (const char separator : {'.', ','}) {
            std::string written = text;
            // The texts are written with the full stop, so the run with the comma swaps it first;
            // the runs then differ in nothing but the separator.
            for (char& c : written)
                if (c == '.') c = separator;
            SCOPED_TRACE(written);
            // Different starting values, so that two functions that both left their output
            // untouched could not agree by accident.
            long double fromCell = 0.0L, fromWindow = 1.0L;
            // Fatal, like the next check, since comparing bits makes sense only after both
            // conversions succeeded.
            ASSERT_EQ(Tables::ParseCell(written, separator, fromCell), TCell::Number);
            ASSERT_TRUE(Platform::TextToFloat(written, separator, fromWindow));
            EXPECT_TRUE(Platform::SameBits(fromCell, fromWindow));
        }
    }
}

TEST(InvalidCellMessage, NamesTheCellAndAdvisesOnThousandsSeparatorsAndTheDecimalSeparator) {
    // The rows begin on lines 3 (after an empty line) and 4.
    const TTable point =
        Parse("No\tStimulus\tRating\n\n1\t1,250.0\t1,250\n2\t2,5\tabc\n3\t1e5000\t1 000\n", WithDelimiter('\t'));
    // The mirror image of the first table: with the decimal comma the full stop is the foreign
    // character, as grouping in 1.250,0 and as a decimal point in 2.5.
    const TTable comma = Parse("No;Stimulus\n1;1.250,0\n2;2.5\n", WithDecimalComma(';'));
    // Shared by the four cases whose cells look grouped. Each adds the number without its
    // grouping, written with the table's own decimal separator: 1250.0 in one table, 1250,0 in the
    // other.
    const std::string thousands =
        ": it looks like a number with thousands separators; format the cells without thousands separators";
    // The advice depends on the shape of the text. "1,250.0" holds both characters, so the comma
    // can only group; "1,250" has three digits after its comma and may be either, so both remedies
    // are given; "2,5" cannot be grouped, so the decimal comma alone is named. "abc" gets the
    // general rule, and 1e5000, well formed but too large, the range.
    struct Case {
        // A reference to one of the two tables above, which live to the end of the test.
        const TTable& table;
        std::size_t row;
        int column;
        std::string message;
    } cases[] = {
        {point, 0, 1,
         "File \"data.csv\", line 3, column 2 \"Stimulus\": \"1,250.0\" is not a number" + thousands + " (1250.0)"},
        {point, 0, 2,
         "File \"data.csv\", line 3, column 3 \"Rating\": \"1,250\" is not a number" + thousands +
             " (1250), or, if it is a decimal comma, read the table with the decimal comma"},
        {point, 2, 2,
         "File \"data.csv\", line 5, column 3 \"Rating\": \"1 000\" is not a number" + thousands + " (1000)"},
        {comma, 0, 1,
         "File \"data.csv\", line 2, column 2 \"Stimulus\": \"1.250,0\" is not a number" + thousands + " (1250,0)"},
        {point, 1, 1,
         "File \"data.csv\", line 4, column 2 \"Stimulus\": \"2,5\" is not a number: it is written with a decimal "
         "comma; read the table with the decimal comma or write the numbers with a full stop"},
        {comma, 1, 1,
         "File \"data.csv\", line 3, column 2 \"Stimulus\": \"2.5\" is not a number: it is written with a decimal "
         "point; read the table with the decimal point or write the numbers with a comma"},
        {point, 1, 2,
         "File \"data.csv\", line 4, column 3 \"Rating\": \"abc\" is not a number: a cell holds a number (such as "
         "12.5 or 1.5e3) or is missing (empty, NA, NaN or .)"},
        {point, 2, 1,
         "File \"data.csv\", line 5, column 2 \"Stimulus\": \"1e5000\" is not a number: it lies beyond the range of "
         "numbers (about 1.19e4932 at most in size)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        long double ignored = 0.0L;
        // Confirms first that the cell really is invalid under its table's separator, since the
        // message is meant for such cells.
        ASSERT_EQ(Tables::ParseCell(c.table.Rows[c.row][c.column], c.table.DecimalSeparator, ignored), TCell::Invalid);
        EXPECT_EQ(Tables::InvalidCellMessage(c.table, c.row, c.column), c.message);
    }
}
