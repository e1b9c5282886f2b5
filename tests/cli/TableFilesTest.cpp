// Files as other programs write them (tests/data/tables: R, pandas, LibreOffice, each with the
// command that made it): read as tables with --stimulus and --rating they give the report of the
// window's data file with the same points, byte for byte; read by the load rules they fail with
// a hint, or load with a warning that names the columns taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "BatchTestSupport.h"
#include "cli/Batch.h"
#include "platform/Locale.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using BatchTestSupport::DataFile;

namespace {

const fs::path kTables = fs::path(MAGEST_SOURCE_DIR) / "tests" / "data" / "tables";

// What one run leaves behind: exit status, the two streams and the bytes of the report file. An
// empty report means that the run left no file, or an empty one.
struct TRun {
    // The start value matches none of the statuses the tests expect (0, 1 and 2).
    int status = -1;
    std::string out, err, report;
};

// magest-batch on `args` with the report written to a scratch file.
TRun RunBatch(std::vector<std::string> args, const TestSupport::TempDir& dir) {
    const std::string report = dir.File("report.txt");
    // A test makes several runs in one folder, all with the same report path. Without this
    // removal, a run that writes no report would seem to have written the one before it.
    fs::remove(report);
    // The option goes in front so that the caller's arguments keep their order, the input file
    // last.
    args.insert(args.begin(), {"--report", report});
    std::ostringstream out, err;
    TRun r;
    r.status = ::Batch::RunBatch(args, out, err);
    r.out = out.str();
    r.err = err.str();
    r.report = fs::exists(report) ? TestSupport::ReadBytes(report) : "";
    return r;
}

// The six points of the worked example, and the same with a first stimulus of 10.5.
const std::vector<std::pair<std::string, std::string>> kSix = {{"10", "2.0"}, {"20", "2.6"},  {"40", "4.1"},
                                                               {"80", "6.3"}, {"160", "9.8"}, {"320", "15.2"}};
// The quotes belong to the cell texts: a decimal comma left bare would split its cell in two on a
// comma-separated line.
const std::vector<std::pair<std::string, std::string>> kSixFrom10_5 = {{"\"10,5\"", "\"2\""}, {"20", "\"2,6\""},
                                                                       {"40", "\"4,1\""},     {"80", "\"6,3\""},
                                                                       {"160", "\"9,8\""},    {"320", "\"15,2\""}};
const std::vector<std::pair<std::string, std::string>> kSixComma = {
    {"10", "2"}, {"20", "\"2,6\""}, {"40", "\"4,1\""}, {"80", "\"6,3\""}, {"160", "\"9,8\""}, {"320", "\"15,2\""}};

}  // namespace

// No report is stored as a reference: each case runs the batch code on a data file made from the
// points, then on the table, and compares the two. A change that alters both reports alike
// therefore goes unnoticed here.
TEST(TableFiles, ReadAsTablesTheyGiveTheReportOfTheDataFileWithTheSamePoints) {
    // The batch code runs inside the test process, so the separator is set here instead of relying
    // on what an earlier test left.
    Platform::SetDecimalSeparator('.');
    struct Case {
        const char* file;
        // Must begin with --stimulus and its value, since the trace below reads options[1].
        std::vector<std::string> options;
        std::vector<std::pair<std::string, std::string>> points;  // the equivalent data file's rows
        const char* separator;                                    // the data's decimal separator
    } cases[] = {
        {"r-write-csv.csv", {"--stimulus", "Stimulus", "--rating", "Rating"}, kSix, "."},
        {"r-write-csv2.csv", {"--stimulus", "Stimulus", "--rating", "Rating"}, kSixFrom10_5, ","},
        {"pandas-index.csv", {"--stimulus", "刺激強度(g)", "--rating", "評定値"}, kSix, "."},
        {"pandas-index.csv", {"--stimulus", "3", "--rating", "4"}, kSix, "."},
        {"pandas-utf8-sig.csv", {"--stimulus", "刺激強度(g)", "--rating", "評定値"}, kSix, "."},
        {"pandas-cp932.csv", {"--stimulus", "刺激強度(g)", "--rating", "評定値"}, kSix, "."},
        {"pandas-cp932.csv", {"--stimulus", "刺激強度(g)", "--rating", "評定値", "--encoding", "cp932"}, kSix, "."},
        {"libreoffice-de.csv", {"--stimulus", "Stimulus", "--rating", "Rating"}, kSixComma, ","},
        {"libreoffice-de.csv", {"--stimulus", "1", "--rating", "2", "--delimiter", ";"}, kSixComma, ","},
        {"libreoffice-utf8-japanese.csv", {"--stimulus", "刺激強度(g)", "--rating", "評定値"}, kSix, "."},
        {"libreoffice-cp932.csv", {"--stimulus", "刺激強度(g)", "--rating", "評定値"}, kSix, "."},
        {"r-window-format.csv", {"--stimulus", "Stimulus", "--rating", "Rating"}, kSix, "."},
    };
    TestSupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Tells apart the cases that read one file by column name and by number, such as 刺激強度(g)
        // and 3 for pandas-index.csv.
        SCOPED_TRACE(c.options[1]);
        const std::string data = dir.File("same-points.csv");
        TestSupport::WriteBytes(data, DataFile(c.points));
        const TRun expected = RunBatch({"--decimal-separator", c.separator, data}, dir);
        // Stops the test here, because a failed reference run could leave an empty report, and an
        // equally failed table run would then match it.
        ASSERT_EQ(expected.status, 0) << expected.err;

        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--decimal-separator", c.separator, (kTables / c.file).string()});
        const TRun table = RunBatch(args, dir);
        EXPECT_EQ(table.status, 0) << table.err;
        // Neither a warning nor a note on skipped rows may appear, even though the run succeeds.
        EXPECT_EQ(table.err, "");
        EXPECT_EQ(table.report, expected.report);
    }
}

TEST(TableFiles, ByTheLoadRulesTheyFailWithAHintOrLoadWithAWarning) {
    Platform::SetDecimalSeparator('.');
    struct Case {
        const char* file;
        int status;
        // A further "@" before a colon stands for the path again; "" means that nothing at all is
        // written to the error stream.
        const char* err;  // the lines after the file's name and ": "
    } cases[] = {
        {"r-write-csv.csv", 1,
         "Invalid data in input file\n"
         "@: hint: line 2 has 2 items where a data line needs 3 (number, stimulus, rating); to read a table with "
         "other columns, choose its stimulus and rating columns with --stimulus and --rating\n"},
        {"r-write-csv2.csv", 1,
         "Invalid data in input file\n"
         "@: hint: line 2 has 2 items where a data line needs 3 (number, stimulus, rating); the lines hold "
         "semicolons, as a table with ; between its columns is written: read it with --stimulus and --rating (and "
         "--decimal-separator , for decimal commas)\n"},
        {"pandas-index.csv", 0,
         "warning: the header starts with an unnamed column and has 5 columns (as a table written with its index); "
         "read column 2 \"番号\" as the stimulus and column 3 \"刺激強度(g)\" as the rating, as the window's data "
         "files have them; to read other columns, choose them with --stimulus and --rating\n"},
        // Stimulus and rating where the load rules take them: no warning.
        {"libreoffice-utf8-japanese.csv", 0, ""},
        {"r-window-format.csv", 0, ""},
    };
    TestSupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The same string serves as argument and in the expected text, so the messages must repeat
        // the path as it was given.
        const std::string path = (kTables / c.file).string();
        // With no column options the load rules apply. In pandas-index.csv they take columns 2 and
        // 3, while the test above picks 3 and 4 for the real stimulus and rating.
        const TRun r = RunBatch({path}, dir);
        EXPECT_EQ(r.status, c.status);
        std::string expected = c.err;
        // An empty expectation stays empty; the prefix would turn it into a demand for output.
        if (!expected.empty()) expected = path + ": " + expected;
        // Replaces the "@" alone and keeps its colon, so "@: hint" becomes the path followed by ":
        // hint". The loop ends because each pass uses up one mark, provided the path itself holds
        // no "@:".
        for (std::size_t at; (at = expected.find("@:")) != std::string::npos;) expected.replace(at, 1, path);
        EXPECT_EQ(r.err, expected);
    }
}

TEST(TableFiles, MissingCellsAreSkippedAndCountedAndOtherTextFailsNamingItsCell) {
    Platform::SetDecimalSeparator('.');
    TestSupport::TempDir dir;
    const std::string table = dir.File("table.csv");
    TestSupport::WriteBytes(table,
                            "Rating,Stimulus\n2.0,10\n3,NA\n2.6,20\n4.1,40\n,55\n6.3,80\n9.8,160\n.,200\n15.2,320\n");
    const std::string data = dir.File("same-points.csv");
    TestSupport::WriteBytes(data, DataFile(kSix));
    const TRun expected = RunBatch({data}, dir);

    // Mixes the two ways to choose a column: the stimulus by name, the rating as column 1, which
    // comes first in this table.
    const TRun r = RunBatch({"--stimulus", "Stimulus", "--rating", "1", table}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, table + ": 3 rows skipped for a missing stimulus or rating (lines 3, 6, 9)\n");
    // Skipped rows must leave no trace in the report, which has to equal that of a file without
    // them.
    EXPECT_EQ(r.report, expected.report);

    const std::string thousands = (kTables / "libreoffice-thousands.csv").string();
    const TRun bad = RunBatch({"--stimulus", "Stimulus", "--rating", "Rating", thousands}, dir);
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find(thousands + ": File \""), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("line 2, column 1 \"Stimulus\": \"1,250.0\" is not a number"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("thousands separators"), std::string::npos) << bad.err;
    // Holds only because RunBatch removes the old report: the successful run above wrote one to
    // the same path.
    EXPECT_EQ(bad.report, "") << "no report for a table that cannot be read";
}

// Status 2 marks options that conflict or have a bad value, status 1 a column that the table
// lacks. The decimal comma case names columns S and R, which the table does not have, and still
// expects 2, so the conflict must win over the column lookup. Column 3 fails because this table
// has only two.
TEST(TableFiles, ColumnsAndReadingOptionsThatCannotWorkAreRefused) {
    TestSupport::TempDir dir;
    const std::string table = (kTables / "r-write-csv.csv").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;  // a part of the error
    } cases[] = {
        {{"--stimulus", "Stimulus", table}, 2, "--stimulus and --rating go together"},
        {{"--encoding", "utf-8", table}, 2, "--encoding applies to tables"},
        {{"--stimulus", "S", "--rating", "R", "--delimiter", ",", "--decimal-separator", ",", table},
         2,
         "a decimal comma cannot be read from comma-separated columns"},
        {{"--stimulus", "Stimulus", "--rating", "Rating", "--encoding", "latin1", table}, 2, "--encoding must be"},
        {{"--stimulus", "Weight", "--rating", "Rating", table}, 1, "\"Stimulus\""},  // lists the header's names
        {{"--stimulus", "3", "--rating", "Rating", table}, 1, "--stimulus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const TRun r = RunBatch(c.args, dir);
        EXPECT_EQ(r.status, c.status);
        // Looks for a part of the message, so the rest of its wording may change without breaking
        // the test.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
