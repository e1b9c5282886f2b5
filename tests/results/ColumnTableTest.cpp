// A study read from columns in memory is the study read from the same table as a file: the same
// points (a double stands for its shortest decimal), the same skipped cells and the same messages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "results/ColumnTable.h"
#include "tables/Table.h"

namespace {

using Results::ColumnsSource;
using Results::TMemoryColumn;

// Builds the same study twice, once from CSV text and once from columns in memory, and compares
// the points, the skipped counts and the error messages. Both helpers end in StudyFromTable with
// the same options, so a difference between two results comes from the source that fed it:
// TableBytes or ColumnsSource. The first two tests take the CSV result as the expected one. The
// last two use columns alone and check what is refused: columns of unequal length and an infinite
// number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The study of CSV bytes with the columns detected from the header.
Study::TStudyData StudyOfCsv(const std::string& csv) {
    return Study::StudyFromTable(Study::TableBytes(csv, "t.csv", {}), {}, Study::TNonPositive::Drop);
}

// The name "data" stands where the CSV helper has "t.csv"; the test of the infinite number looks
// for it in the message.
Study::TStudyData StudyOfColumns(const std::vector<TMemoryColumn>& columns) {
    return Study::StudyFromTable(ColumnsSource(columns, "data"), {}, Study::TNonPositive::Drop);
}

TEST(ColumnTable, GivesTheStudyOfTheSameTableReadFromAFile) {
    // A code is an index into Levels: 0 gives "ä" and 1 gives "b". The -1 in the sixth row is no
    // level and matches the empty Observer cell of the file's sixth row.
    const std::vector<int> observer = {0, 0, 0, 1, 1, -1, 1};
    // NaN in the fifth row matches the file's NA, and 1e-3 matches its 0.001.
    const std::vector<double> stimulus = {0.1, 2.5, 10, 1, kNaN, 3, 1e-3};
    const std::vector<double> rating = {3, 4.75, 1e2, -2, 5, 6, 7.125};
    // Trial has no values, just a count of empty rows, which must be the length of the other
    // columns: seven here.
    const std::vector<TMemoryColumn> columns = {
        {.Name = "Observer", .Levels = {"ä", "b"}, .Codes = observer},
        {.Name = "Trial", .EmptyRows = observer.size()},
        {.Name = "Stimulus", .Numbers = stimulus},
        {.Name = "Rating", .Numbers = rating},
    };
    const Study::TStudyData fromFile = StudyOfCsv(
        "Observer,Trial,Stimulus,Rating\n"
        "ä,,0.1,3\nä,,2.5,4.75\nä,,10,100\nb,,1,-2\nb,,NA,5\n,,3,6\nb,,0.001,7.125\n");
    const Study::TStudyData fromColumns = StudyOfColumns(columns);
    // Stops the test on a mismatch, because the loop indexes both lists by the file's count.
    ASSERT_EQ(fromColumns.Observers.size(), fromFile.Observers.size());
    for (std::size_t o = 0; o < fromFile.Observers.size(); ++o) {
        const auto& a = fromColumns.Observers[o];
        const auto& b = fromFile.Observers[o];
        EXPECT_EQ(a.Observer, b.Observer);
        EXPECT_EQ(a.Data.Stimulus, b.Data.Stimulus);  // 0.1 is 0.1L, not the double 0.1 widened
        EXPECT_EQ(a.Data.Rating, b.Data.Rating);
        EXPECT_EQ(a.SkippedMissing, b.SkippedMissing);
        EXPECT_EQ(a.SkippedNonPositive, b.SkippedNonPositive);
    }
    EXPECT_EQ(fromColumns.SkippedUnassigned, 1);
    // Checked against the literal too, since the comparison in the loop would also pass if both
    // sources read 0.1 the same wrong way.
    EXPECT_EQ(fromColumns.Observers[0].Data.Stimulus[0], 0.1L);
}

TEST(ColumnTable, NamesTheColumnsThereAreWhenOneIsMissing) {
    const std::vector<double> values = {1, 2};
    const std::vector<TMemoryColumn> columns = {{.Name = "Stimulus", .Numbers = values},
                                                {.Name = "Rating", .Numbers = values}};
    const auto fromColumns = [&] { StudyOfColumns(columns); };
    const auto fromFile = [] { StudyOfCsv("Stimulus,Rating\n1,1\n2,2\n"); };
    std::string columnsMessage, fileMessage;
    try {
        fromColumns();
    } catch (const Tables::ETableError& e) {
        columnsMessage = e.what();
    }
    try {
        fromFile();
    } catch (const Tables::ETableError& e) {
        fileMessage = e.what();
    }
    // An empty message has no colon: find would give npos and the substr below would throw instead
    // of failing the check.
    ASSERT_FALSE(fileMessage.empty());
    EXPECT_NE(columnsMessage.find("\"Stimulus\""), std::string::npos) << columnsMessage;
    // Compared from the first colon on, so the words before it may differ between the two sources.
    EXPECT_EQ(columnsMessage.substr(columnsMessage.find(':')), fileMessage.substr(fileMessage.find(':')));
}

TEST(ColumnTable, RefusesColumnsOfDifferentLengths) {
    const std::vector<double> three = {1, 2, 3}, two = {1, 2};
    const std::vector<int> codes = {0, 0, 0};
    const std::vector<TMemoryColumn> columns = {{.Name = "Observer", .Levels = {"a"}, .Codes = codes},
                                                {.Name = "Stimulus", .Numbers = three},
                                                {.Name = "Rating", .Numbers = two}};
    EXPECT_THROW(StudyOfColumns(columns), Tables::ETableError);
}

TEST(ColumnTable, AnInfiniteNumberIsACellThatIsNotANumber) {
    const std::vector<double> stimulus = {1, std::numeric_limits<double>::infinity()}, rating = {1, 2};
    const std::vector<int> codes = {0, 0};
    const std::vector<TMemoryColumn> columns = {{.Name = "Observer", .Levels = {"a"}, .Codes = codes},
                                                {.Name = "Stimulus", .Numbers = stimulus},
                                                {.Name = "Rating", .Numbers = rating}};
    try {
        StudyOfColumns(columns);
        FAIL() << "an infinite stimulus was read";
    } catch (const Platform::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("data"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
}

}  // namespace
