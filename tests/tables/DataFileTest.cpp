// The data files of the window read without a window: complete files, the line that ends a
// failed read and why, and the conversion of the cell texts with its messages.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Errors.h"
#include "platform/Locale.h"
#include "support/TempDir.h"
#include "tables/DataFile.h"

namespace {

std::string Write(const TestSupport::TempDir& dir, const std::string& bytes) {
    const std::string path = dir.File("data.csv");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

TEST(ReadDataFile, GivesTheRowsOfAFileOrTheLineThatEndedIt) {
    struct Case {
        const char* name;
        const char* bytes;
        bool complete;
        std::size_t rows;
        int failedLine;
        const char* failure;  // the start of the message
    } cases[] = {
        {"two rows", "No,S,R\r\n1,10,2\r\n2,20,3\r\n", true, 2, 0, ""},
        {"a last line without its line end", "No,S,R\r\n1,10,2\r\n2,20,3", true, 2, 0, ""},
        {"R's two columns", "\"Stimulus\",\"Rating\"\n10,2\n20,3\n", false, 1, 2, "has 2 items"},
        {"a short third line", "No,S,R\r\n1,10,2\r\n2,20\r\n", false, 2, 3, "has 2 items"},
        {"only the header: the empty line after it", "No,S,R\r\n", false, 1, 2, "is empty"},
        {"bytes that are not code page 932", "No,S,R\r\n1,\x81\x20,2\r\n", false, 1, 2,
         "has an item 2 that is not code page 932"},
    };
    TestSupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto contents = Tables::ReadDataFile(Write(dir, c.bytes));
        EXPECT_EQ(contents.Complete, c.complete);
        EXPECT_EQ(contents.Rows.size(), c.rows);
        EXPECT_EQ(contents.FailedLine, c.failedLine);
        EXPECT_EQ(contents.Failure.rfind(c.failure, 0), 0u) << contents.Failure;
    }
}

TEST(ReadDataFile, TakesItems2And3OfEachLineAsTheSplittingRulesGiveThem) {
    // Plain lines (ASCII, no blanks, quotes or semicolons) and lines that need the rules' special
    // cases, side by side: empty items, a trailing comma, more than three items, blanks, quotes,
    // a doubled quote, a double-byte character, a semicolon, a control character, a lone CR.
    struct Case {
        const char* line;
        const char* stimulus;
        const char* rating;
    } cases[] = {
        {"1,10,2", "10", "2"},
        {"1,,5", "", "5"},
        {"1,2,", "2", ""},
        {",2,3", "2", "3"},
        {"1,2,3,4,5", "2", "3"},
        {"1,1e-3,+.5E2", "1e-3", "+.5E2"},
        {"1, 2 ,3", "2", "3"},
        {"1,\"2\",\"3,4\"", "2", "3,4"},
        {"1,\"a\"\"b\",3", "a\"b", "3"},
        {"1,\x82\xa0,3", "\xe3\x81\x82", "3"},
        {"1,2;5,3", "2;5", "3"},
        {"1,2\t,3", "2", "3"},
        {"1,2\r5,3", "25", "3"},
        {"1,~2,3\x7f", "~2", "3\x7f"},
    };
    std::string bytes = "No,S,R\r\n";
    for (const auto& c : cases) bytes += std::string(c.line) + "\r\n";
    TestSupport::TempDir dir;
    const auto contents = Tables::ReadDataFile(Write(dir, bytes));
    ASSERT_TRUE(contents.Complete) << contents.Failure;
    ASSERT_EQ(contents.Rows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(contents.Rows[i].Stimulus, cases[i].stimulus) << cases[i].line;
        EXPECT_EQ(contents.Rows[i].Rating, cases[i].rating) << cases[i].line;
    }
    EXPECT_TRUE(contents.SemicolonsInData);
}

TEST(ReadDataFile, KeepsTheCellsOfTheFailingRowReadBeforeTheFailure) {
    TestSupport::TempDir dir;
    const auto contents = Tables::ReadDataFile(Write(dir, "No,S,R\r\n1,10,2\r\n2,20\r\n"));
    ASSERT_EQ(contents.Rows.size(), 2u);
    EXPECT_EQ(contents.Rows[1].Stimulus, "20");
    EXPECT_EQ(contents.Rows[1].Rating, "");
}

TEST(ReadDataFile, AMissingFileIsAnInputOutputErrorNamingIt) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("missing.csv");
    try {
        Tables::ReadDataFile(path);
        FAIL() << "no error";
    } catch (const Platform::EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(ConvertDataRows, StoresThePointsBeforeTheFirstBadCellAndNamesItsRow) {
    Platform::SetDecimalSeparator('.');
    std::vector<long double> s, r;
    EXPECT_EQ(Tables::ConvertDataRows({{"10", "2.5"}, {" 20 ", "3"}}, 10, s, r), 0);
    EXPECT_EQ(s, (std::vector<long double>{10, 20}));
    EXPECT_EQ(r, (std::vector<long double>{2.5L, 3}));

    EXPECT_EQ(Tables::ConvertDataRows({{"10", "2"}, {"20", "x"}, {"30", "4"}}, 10, s, r), 2);
    EXPECT_EQ(s, (std::vector<long double>{10, 20}));  // row 2's stimulus converted before its rating failed
    EXPECT_EQ(r, (std::vector<long double>{2}));
    EXPECT_EQ(Tables::ConversionMessage(2, 3, 10), "Invalid Value at i = 2");

    EXPECT_EQ(Tables::ConvertDataRows({{"1", "1"}, {"2", "2"}, {"3", "3"}}, 2, s, r), Tables::TooManyRows);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(Tables::ConversionMessage(Tables::TooManyRows, 3, 2),
              "Too many data rows: 3 (at most 2 can be calculated)");
}

// The one-pass read gives what the read and the conversion give one after the other: the
// outcome of the read, the number of rows, the conversion's result and the values it stores,
// for complete files, reads that fail (on the line, its cells or a conversion before it), a
// bad cell, and more rows than may be converted.
TEST(ReadAndConvertDataFile, GivesWhatTheReadAndTheConversionGive) {
    Platform::SetDecimalSeparator('.');
    const char* files[] = {
        "No,S,R\r\n1,10,2.5\r\n2, 20 ,3\r\n",
        "No,S,R\r\n1,10,2\r\n2,20,3",
        "No,S,R\r\n1,10,2\r\n2,20,x\r\n3,30,4\r\n",
        "No,S,R\r\n1,10,2\r\n2,y,3\r\n",
        "No,S,R\r\n1,10,2\r\n2,20\r\n",
        "No,S,R\r\n1,x,2\r\n2,20\r\n",
        "No,S,R\r\n1,\x81\x20,2\r\n",
        "No,S,R\r\n",
        "\"Stimulus\",\"Rating\"\n10,2\n20,3\n",
        "No,S,R\r\n1,\"1,5\",2\r\n2,\"2\",\"3\"\r\n3,4;5,6\r\n",
        "No,S,R\r\n1,1,1\r\n2,2,2\r\n3,3,3\r\n4,4,4\r\n",
        "No,S,R\r\n1,1,1\r\n2,x,2\r\n3,3,3\r\n4,4,4\r\n",
    };
    TestSupport::TempDir dir;
    for (const char* bytes : files)
        for (const int maxRows : {3, 10}) {
            SCOPED_TRACE(bytes);
            SCOPED_TRACE(maxRows);
            const std::string path = Write(dir, bytes);
            const auto contents = Tables::ReadDataFile(path);
            std::vector<long double> s, r, oneS = {99}, oneR = {99};
            const int converted = Tables::ConvertDataRows(contents.Rows, maxRows, s, r);
            const auto file = Tables::ReadAndConvertDataFile(path, maxRows, oneS, oneR);
            EXPECT_EQ(file.Contents.Complete, contents.Complete);
            EXPECT_EQ(file.Contents.FailedLine, contents.FailedLine);
            EXPECT_EQ(file.Contents.Failure, contents.Failure);
            EXPECT_EQ(file.Contents.HeaderItems, contents.HeaderItems);
            EXPECT_EQ(file.Contents.SemicolonsInData, contents.SemicolonsInData);
            EXPECT_TRUE(file.Contents.Rows.empty());
            EXPECT_EQ(file.RowCount, static_cast<int>(contents.Rows.size()));
            if (!contents.Complete) continue;
            EXPECT_EQ(file.Converted, converted);
            EXPECT_EQ(oneS, s);
            EXPECT_EQ(oneR, r);
        }
}

TEST(HeaderWarning, SaysWhenTheHeaderSuggestsOtherColumnsThanTheLoadTakes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string warning;  // the start of the warning; empty for none
    } cases[] = {
        {"the window's own header", "Data-No,Stimulus,Rating\r\n1,10,2\r\n", ""},
        {"names not known", "No,Weight,Score\r\n1,10,2\r\n", ""},
        {"stimulus and rating swapped", "No,Rating,Stimulus\r\n1,2,10\r\n",
         "the header names the stimulus in column 3 \"Stimulus\" and the rating in column 2 \"Rating\"; read column 2 "
         "\"Rating\" as the stimulus"},
        {"only the rating misplaced", "Stimulus,No,Rating (points)\r\n10,1,2\r\n",
         "the header names the stimulus in column 1 \"Stimulus\" and the rating in column 3"},
        {"an index column before four", ",No,Weight,Score,Observer\r\n0,1,10,2,A\r\n",
         "the header starts with an unnamed column and has 5"},
        {"an index column before three", ",No,Stimulus,Rating\r\n0,1,10,2\r\n",
         "the header names the stimulus in column 3"},
        {"semicolons in the data", "No,Stimulus,Rating\r\n1;a,10,2\r\n", "the data lines hold semicolons"},
        // The names are quoted for the memo and the terminal: control bytes escaped, a long one cut.
        // (blanks and control bytes below the space end an item here; DEL does not)
        {"a DEL in a name", "No,x\x7fy,Stimulus\r\n1,2,10\r\n",
         "the header names the stimulus in column 3 \"Stimulus\"; read column 2 \"x\\x7fy\" as the stimulus"},
        {"a name of megabytes", "No," + std::string(3'000'000, 'w') + ",Stimulus\r\n1,2,10\r\n",
         "the header names the stimulus in column 3 \"Stimulus\"; read column 2 \"" + std::string(60, 'w') +
             "...\" (3000000 bytes) as the stimulus"},
    };
    TestSupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto contents = Tables::ReadDataFile(Write(dir, c.bytes));
        ASSERT_TRUE(contents.Complete);
        const std::string warning = Tables::HeaderWarning(contents);
        if (c.warning.empty())
            EXPECT_EQ(warning, "");
        else
            EXPECT_EQ(warning.rfind(c.warning, 0), 0u) << warning;
    }
}
