// Reading a study: observers and conditions grouped in order of first appearance with their
// rows in table order, missing cells and non-positive values counted per observer, cells that
// are not numbers refused with their line and column, the columns found by their header names
// (Japanese ones in code page 932 and in UTF-8 with a byte-order mark, semicolons and decimal
// commas, tabs) or chosen by name or number, and one data file per observer.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "study/StudyData.h"
#include "support/TempDir.h"
#include "tables/Table.h"

namespace {

using namespace Study;

// Each table is read under the name study.csv, and the messages expected further down spell that
// name out, so changing it here breaks those checks. With the defaults the columns are found by
// their header names and a non-positive value excludes its observer.
TStudyData Read(const std::string& bytes, TNonPositive rule = TNonPositive::Exclude, const TColumnChoice& choice = {},
                const Tables::TTableOptions& options = {}) {
    return StudyFromTable(TableBytes(bytes, "study.csv", options), choice, rule);
}

// "observer/condition" of each group, in order.
std::vector<std::string> Groups(const TStudyData& study) {
    // A study without a condition column has the empty string as its condition, so its groups read
    // "a/" with nothing after the slash.
    std::vector<std::string> names;
    for (const TObserverData& o : study.Observers) names.push_back(o.Observer + "/" + o.Condition);
    return names;
}

// The rows of the pairs are interleaved on purpose: s2/B owns the first and the fifth row, s1/A
// the second and the sixth, so a reader that only joined neighbouring rows would fail.
TEST(StudyData, GroupsByObserverThenConditionInOrderOfFirstAppearanceKeepingRowOrder) {
    const TStudyData study = Read(
        "Subject,Condition,Stimulus,Response\n"
        "s2,B,4,3\n"
        "s1,A,1,1\n"
        "s2,A,2,2\n"
        "s1,B,8,5\n"
        "s2,B,1,1.5\n"
        "s1,A,3,2.5\n");
    EXPECT_TRUE(study.HasCondition);
    // B comes first because the first row has it; the conditions are not sorted by name.
    EXPECT_EQ(study.Conditions, (std::vector<std::string>{"B", "A"}));
    // Observers go by first appearance, and within each the conditions go by the study's order,
    // not by the observer's own: s1 has its A row before its B row, yet s1/B precedes s1/A because
    // B leads the study's conditions.
    EXPECT_EQ(Groups(study), (std::vector<std::string>{"s2/B", "s2/A", "s1/B", "s1/A"}));
    // The points stay in table order, 4 before 1, and are not sorted by stimulus. Analysis tests
    // that compare bit for bit with a fit on the rows in table order depend on this.
    EXPECT_EQ(study.Observers[0].Data.Stimulus, (std::vector<long double>{4.0L, 1.0L}));
    EXPECT_EQ(study.Observers[0].Data.Rating, (std::vector<long double>{3.0L, 1.5L}));
    EXPECT_EQ(study.Observers[3].Data.Stimulus, (std::vector<long double>{1.0L, 3.0L}));
}

// The points go first into room of the size of the pair read before: a guess right, too large
// or too small (the rest then in blocks), and pairs whose rows alternate, all keep their points
// in row order, each in vectors of the exact size.
TEST(StudyData, EveryPairKeepsItsRowsInOrderWhateverTheSizeOfThePairBefore) {
    // Each run follows one of a different size: b matches a, c is smaller than b, d far exceeds c.
    // Then e and f alternate, so each is left and taken up again, and the last run of e adds 20
    // rows to a pair that so far has two.
    const struct {
        const char* Observer;
        int Rows;
    } runs[] = {{"a", 5}, {"b", 5}, {"c", 2}, {"d", 30}, {"e", 1}, {"f", 1}, {"e", 1}, {"f", 3}, {"e", 20}};
    std::string csv = "Observer,Stimulus,Rating\n";
    std::map<std::string, std::vector<long double>> expected;
    int row = 0;
    for (const auto& run : runs)
        for (int i = 0; i < run.Rows; ++i, ++row) {
            // The stimulus is the running row number over the whole table, so a has 1 to 5 and b 6
            // to 10. No value repeats, and a point that is lost, moved or given to another
            // observer shows in the comparison. Counting from 1 keeps every stimulus positive, so
            // no observer is excluded.
            csv += std::string(run.Observer) + "," + std::to_string(row + 1) + ",1\n";
            expected[run.Observer].push_back(row + 1);
        }
    const TStudyData study = Read(csv);
    ASSERT_EQ(study.Observers.size(), expected.size());
    for (const TObserverData& o : study.Observers) {
        // The lookup is by name, as the map is sorted by key while the study keeps the order of
        // appearance. An observer name not in the map would be compared with an empty vector and
        // fail.
        EXPECT_EQ(o.Data.Stimulus, expected[o.Observer]) << o.Observer;
        EXPECT_EQ(o.Data.Rating.size(), expected[o.Observer].size()) << o.Observer;
        // Capacity equal to size shows that no spare room is left over from a guess that was too
        // large.
        EXPECT_EQ(o.Data.Stimulus.capacity(), o.Data.Stimulus.size()) << o.Observer;
        EXPECT_EQ(o.Data.Rating.capacity(), o.Data.Rating.size()) << o.Observer;
    }
}

TEST(StudyData, MissingCellsSkipTheRowAndAreCountedForTheirObserver) {
    struct Case {
        const char* Row;
        int SkippedOfA;  // rows of observer a skipped
        int Unassigned;  // rows without an observer
        // Counts the valid row a,1,1 that stands before each case, so 1 means that the case's row
        // gave no point and 2 that it was read.
        std::size_t PointsOfA;
    };
    const Case cases[] = {
        {"a,2,\n", 1, 0, 1},     {"a,NA,3\n", 1, 0, 1}, {"a,2,NaN\n", 1, 0, 1}, {"a,.,3\n", 1, 0, 1},
        {"a, NA ,3\n", 1, 0, 1}, {",2,3\n", 0, 1, 1},   {"NA,2,3\n", 0, 1, 1},  {"a,2,3\n", 0, 0, 2},
        {"a\n", 1, 0, 1},  // a short record is padded with missing cells
    };
    for (const Case& c : cases) {
        const TStudyData study = Read(std::string("Observer,Stimulus,Rating\na,1,1\n") + c.Row);
        // A row without an observer creates no group of its own; NA in the observer column counts
        // as missing and not as a name.
        ASSERT_EQ(study.Observers.size(), 1u) << c.Row;
        EXPECT_EQ(study.Observers[0].SkippedMissing, c.SkippedOfA) << c.Row;
        // No value here is non-positive, so the total of skipped rows must equal the missing ones
        // alone.
        EXPECT_EQ(study.Observers[0].Skipped(), c.SkippedOfA) << c.Row;
        EXPECT_EQ(study.SkippedUnassigned, c.Unassigned) << c.Row;
        EXPECT_EQ(study.Observers[0].Data.Stimulus.size(), c.PointsOfA) << c.Row;
    }
}

TEST(StudyData, TextThatIsNotANumberFailsTheReadingNamingFileLineAndColumn) {
    // A malformed number is an error where a missing cell only skips its row. Note inf, refused
    // although NaN counts as missing, and the quoted "2,5", which is one field but no number while
    // the decimal separator is a point.
    const char* cases[] = {"a,1,x\n", "a,1,1.5.2\n", "a,1e,2\n", "a,inf,2\n", "a,1,\"2,5\"\n", "a,-,2\n"};
    for (const char* row : cases) {
        const std::string text = std::string("Observer,Stimulus,Rating\na,1,1\n") + row;
        try {
            StudyFromTable(TableBytes(text, "study.csv", {}), {}, TNonPositive::Exclude);
            ADD_FAILURE() << row << ": no error";
        } catch (const Tables::ETableError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("study.csv"), std::string::npos) << message;
            EXPECT_NE(message.find("line 3"), std::string::npos) << message;
            EXPECT_TRUE(message.find("column 2") != std::string::npos || message.find("column 3") != std::string::npos)
                << message;
        }
    }
}

// Under Exclude the observer keeps all three points and gets a reason naming the first offending
// line, 3 and not 4; under Drop the two offending rows go and one point is left; under Error the
// reading stops at the first. Observer b must come through untouched whenever the reading
// succeeds.
TEST(StudyData, NonPositiveValuesFollowTheRule) {
    const std::string text =
        "Observer,Stimulus,Rating\n"
        "a,1,1\n"
        "a,2,0\n"   // line 3: a zero rating
        "a,-4,3\n"  // line 4: a negative stimulus
        "b,1,2\n"
        "b,2,3\n";
    struct Case {
        TNonPositive Rule;
        bool Throws;
        std::size_t PointsOfA;
        int DroppedOfA;
        const char* ExcludedOfA;
    };
    const Case cases[] = {
        {TNonPositive::Exclude, false, 3, 0, "not analysed: the rating at line 3 is not positive"},
        {TNonPositive::Drop, false, 1, 2, ""},
        {TNonPositive::Error, true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        if (c.Throws) {
            try {
                Read(text, c.Rule);
                ADD_FAILURE() << "no error";
            } catch (const Platform::Exception& e) {
                EXPECT_EQ(std::string(e.what()),
                          "study.csv: line 3, column 3 (Rating): the rating is not positive; the power law needs "
                          "positive stimuli and ratings");
            }
            // The remaining expectations describe a study, and a reading that throws returns none.
            continue;
        }
        const TStudyData study = Read(text, c.Rule);
        ASSERT_EQ(study.Observers.size(), 2u);
        EXPECT_EQ(study.Observers[0].Data.Stimulus.size(), c.PointsOfA);
        // Under Exclude nothing counts as dropped, even though two values are non-positive: the
        // rows stay and the observer as a whole is set aside.
        EXPECT_EQ(study.Observers[0].SkippedNonPositive, c.DroppedOfA);
        EXPECT_EQ(study.Observers[0].Skipped(), c.DroppedOfA);
        EXPECT_EQ(study.Observers[0].Excluded, c.ExcludedOfA);
        EXPECT_EQ(study.Observers[1].Excluded, "");
        EXPECT_EQ(study.Observers[1].Data.Stimulus.size(), 2u);
    }
}

TEST(StudyData, AnErrorInTheTablesFormAnywhereComesBeforeAnErrorOfTheColumnsOrOfARow) {
    // The table is read in one pass; its form is checked to the end even after a column or a
    // row has failed, as when the whole table was read before the study.
    struct Case {
        const char* Name;
        std::string Text;
        const char* Message;  // the whole message raised
    } const cases[] = {
        {"a bad cell, then a long row", "Observer,Stimulus,Rating\na,x,1\na,1,1,1\n",
         "File \"study.csv\", line 3: the row has 4 fields, but the header has 3"},
        {"a rating of zero, then an unclosed quote", "Observer,Stimulus,Rating\na,1,0\na,1,\"2\n",
         "File \"study.csv\", line 3: the quoted field that begins on this line has no closing quote (a quote "
         "inside a quoted field is written twice: \"\")"},
        {"no observer column, then a long row", "Who,Stimulus,Rating\na,1,1,1\n",
         "File \"study.csv\", line 2: the row has 4 fields, but the header has 3"},
        {"a bad cell, then a rating of zero", "Observer,Stimulus,Rating\na,x,1\na,1,0\n",
         "File \"study.csv\", line 2, column 2 \"Stimulus\": \"x\" is not a number: a cell holds a number (such "
         "as 12.5 or 1.5e3) or is missing (empty, NA, NaN or .)"},
    };
    for (const Case& c : cases) {
        try {
            // The Error rule is needed so that a rating of zero competes as an exception; under
            // Exclude it would only mark the observer.
            Read(c.Text, TNonPositive::Error);
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const Platform::Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.Message) << c.Name;
        }
    }
}

TEST(StudyData, ColumnsAreFoundByHeaderNamesInEveryEncodingAndDelimiter) {
    // Code page 932 bytes from Python's str.encode("cp932"): 被験者,条件,刺激強度(g),評定値 and
    // the names 田中, 鈴木, 高, 低.
    const std::string cp932Header =
        "\x94\xED\x8C\xB1\x8E\xD2\x2C\x8F\xF0\x8C\x8F\x2C\x8E\x68\x8C\x83\x8B\xAD\x93\x78\x28\x67\x29\x2C\x95\x5D\x92"
        "\xE8\x92\x6C\x0D\x0A";
    // Written as raw bytes, while the expected groups are UTF-8 literals, so the comparison also
    // checks that names are converted and not merely passed through.
    const std::string tanaka = "\x93\x63\x92\x86", suzuki = "\x97\xE9\x96\xD8", high = "\x8D\x82", low = "\x92\xE1";
    struct Case {
        const char* Name;
        std::string Bytes;
        Tables::TTableOptions Options;
        std::vector<std::string> Groups;
        std::vector<long double> FirstRatings;
    };
    // Only the decimal separator is set, and only for the semicolon case; encoding and delimiter
    // are never passed, so the reader has to find them from the bytes.
    Tables::TTableOptions comma;
    comma.DecimalSeparator = ',';
    // Headers with a unit, such as "Stimulus (g)", must still match, and the unnamed first column
    // of the pandas table must be ignored. The first case puts another observer between the two
    // rows of the first, whose ratings are therefore 5.5 and 9.
    const Case cases[] = {
        {"code page 932, Japanese header and names",
         cp932Header + tanaka + "," + high + ",10,5.5\r\n" + suzuki + "," + low + ",20,7\r\n" + tanaka + "," + high +
             ",40,9\r\n",
         {},
         {"田中/高", "鈴木/低"},
         {5.5L, 9.0L}},
        {"UTF-8 with a byte-order mark, Japanese header",
         "\xEF\xBB\xBF参加者,刺激,評定\r\nA,1,2\r\nB,1,3\r\nA,2,4\r\n",
         {},
         {"A/", "B/"},
         {2.0L, 4.0L}},
        {"semicolons and decimal commas (R's write.csv2)",
         "\"Participant\";\"Stimulus (g)\";\"Rating\"\n\"p1\";1,5;2,25\n\"p1\";3;4,5\n",
         comma,
         {"p1/"},
         {2.25L, 4.5L}},
        {"tabs, a pandas index column",
         "\tobserver\tstimulus\trating\n0\tx\t1\t2\n1\tx\t2\t3\n",
         {},
         {"x/"},
         {2.0L, 3.0L}},
    };
    for (const Case& c : cases) {
        const TStudyData study = Read(c.Bytes, TNonPositive::Exclude, {}, c.Options);
        EXPECT_EQ(Groups(study), c.Groups) << c.Name;
        ASSERT_FALSE(study.Observers.empty()) << c.Name;
        EXPECT_EQ(study.Observers[0].Data.Rating, c.FirstRatings) << c.Name;
    }
}

TEST(StudyData, ColumnsChosenByNameOrNumberAndTheUsageErrorsOfTheHeader) {
    const std::string text = "id,who,cond,s,r,rating2\n1,a,c1,1,2,9\n2,a,c1,2,3,9\n";
    // Both choices name the same columns in the order observer, stimulus, rating, condition.
    // Numbers count from 1, so who is 2 because id comes before it. The column rating2 holds only
    // 9s, which would show up in the ratings if it were taken instead of r.
    TColumnChoice byName{"who", "s", "r", "cond"}, byNumber{"2", "4", "5", "3"};
    for (const TColumnChoice& choice : {byName, byNumber}) {
        const TStudyData study = Read(text, TNonPositive::Exclude, choice);
        EXPECT_EQ(Groups(study), (std::vector<std::string>{"a/c1"}));
        EXPECT_EQ(study.Observers[0].Data.Rating, (std::vector<long double>{2.0L, 3.0L}));
    }
    struct Case {
        const char* Header;
        const char* Option;  // the option the message tells to use
    };
    // An ambiguous header is refused rather than settled by taking the first match, and this holds
    // for the optional condition too: its absence is fine, two candidates are not.
    const Case errors[] = {
        {"who,stimulus,rating\n", "--observer"},                       // no observer column
        {"observer,subject,stimulus,rating\n", "--observer"},          // two candidates
        {"observer,stimulus,rating,response\n", "--rating"},           // two candidates
        {"observer,stim,rating\n", "--stimulus"},                      // none
        {"observer,stimulus,rating,条件,condition\n", "--condition"},  // two optional candidates
    };
    for (const Case& c : errors) {
        try {
            // The header stands alone without data rows, so the error has to come from the choice
            // of columns.
            Read(c.Header);
            ADD_FAILURE() << c.Header << ": no error";
        } catch (const Tables::ETableError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Option), std::string::npos) << c.Header << ": " << e.what();
        }
    }
    // Without a condition column the study has one unnamed condition.
    const TStudyData plain = Read("observer,stimulus,rating\na,1,1\n");
    EXPECT_FALSE(plain.HasCondition);
    EXPECT_EQ(plain.Conditions, (std::vector<std::string>{""}));
}

// Each file becomes one observer, named after the file without its directory and extension, with
// an empty condition. The non-positive rule works as for a table, with line numbers counted in the
// observer's own file.
TEST(StudyData, OneDataFilePerObserverGoesByTheWindowsLoadRules) {
    TestSupport::TempDir dir;
    TestSupport::WriteBytes(dir.File("obs-1.csv"), "No,S,R\r\n1,10,2\r\n2,20,0\r\n3,40,4.1\r\n");
    TestSupport::WriteBytes(dir.File("obs-2.txt"), "No,S,R\r\n1,10,3\r\n2,20,3.9\r\n");
    // The second data row has two fields where the header has three.
    TestSupport::WriteBytes(dir.File("bad.csv"), "No,S,R\r\n1,10,2\r\n2,20\r\n");
    TestSupport::WriteBytes(dir.File("text.csv"), "No,S,R\r\n1,10,x\r\n");

    const TStudyData study = StudyFromDataFiles({dir.File("obs-1.csv"), dir.File("obs-2.txt")}, TNonPositive::Drop);
    EXPECT_EQ(Groups(study), (std::vector<std::string>{"obs-1/", "obs-2/"}));
    EXPECT_EQ(study.Observers[0].Data.Rating, (std::vector<long double>{2.0L, 4.1L}));
    EXPECT_EQ(study.Observers[0].SkippedNonPositive, 1);
    const TStudyData excluded = StudyFromDataFiles({dir.File("obs-1.csv")}, TNonPositive::Exclude);
    EXPECT_EQ(excluded.Observers[0].Excluded, "not analysed: the rating at line 3 is not positive");

    struct Case {
        std::string File;
        std::string Message;  // the start of the message
    };
    // The messages begin with the path of the file at fault. For none.csv, which is never written,
    // only that beginning is checked.
    const Case errors[] = {
        {dir.File("bad.csv"), dir.File("bad.csv") + ": Invalid data in input file"},
        {dir.File("text.csv"), dir.File("text.csv") + ": Invalid Value at i = 1"},
        {dir.File("none.csv"), dir.File("none.csv") + ": "},
    };
    for (const Case& c : errors) {
        try {
            // A valid file comes first, so the case also shows that one bad file fails the whole
            // reading and that the message names that file and not its neighbour.
            StudyFromDataFiles({dir.File("obs-2.txt"), c.File}, TNonPositive::Exclude);
            ADD_FAILURE() << c.File << ": no error";
        } catch (const Platform::Exception& e) {
            // Finding the text at position 0 makes this a test of how the message begins; whatever
            // follows is left open.
            EXPECT_EQ(std::string(e.what()).rfind(c.Message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
