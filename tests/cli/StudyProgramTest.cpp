// magest-study as a whole: the files of --out with their encodings and line ends, the JSON
// document, the summary on standard output, the exit statuses with what is written in each
// case, one data file per observer, and each observer's figures and report byte for byte those
// of magest-batch on a table of that observer's rows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "JsonReader.h"
#include "cli/Batch.h"
#include "cli/Study.h"
#include "platform/Version.h"
#include "study/StudyFixture.h"
#include "support/JsonValue.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

// The result of one run, whether made inside the test process by Study or as a child process by
// RunProgram. Status begins at -1, which no test expects, so a result that was never filled in
// cannot pass for success.
struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// Calls the command line's entry function inside the test process with string streams in place of
// the standard ones. The arguments leave out the program's name. Most tests go this way; the built
// program itself is started through RunProgram further down.
TRun Study(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    TRun r;
    r.Status = StudyCli::RunStudy(args, out, err);
    r.Out = out.str();
    r.Err = err.str();
    return r;
}

// The lines of a CSV text ended by CR LF (the last one included); fails on a bare LF.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The search stops only at the pair CR LF, so a bare LF stays inside the piece cut out and the
    // check in the loop finds it. "a\r\nb\r\n" gives a and b, with start at 6, the text's length.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        lines.push_back(line);
    }
    // After the loop start lies just behind the last CR LF, and equals the length only if the text
    // ends there. An empty text passes and gives no lines.
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

// Splits one CSV line and takes the quoting away, so tests compare cell contents and not their
// spelling. The line "a,""b""",c gives the two fields a,"b" and c. Line ends must have been
// removed already.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one quote character. It has to be tried
            // before the next branch, which would take its first half for the end of the quoted
            // part; the extra step of i passes over the second half.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // No comma follows the last field, so it is added here, even when empty. The line "a,"
    // therefore has two fields and an empty line has one, which keeps the column counts right for
    // rows whose last cell is empty.
    fields.push_back(field);
    return fields;
}

// The three bytes of the byte order mark U+FEFF in UTF-8. Tests that read tables in the default
// encoding cut off kBom.size() bytes before splitting the lines; otherwise the mark would become
// part of the first column's name.
const std::string kBom = "\xEF\xBB\xBF";

// The reference of an observer in a condition.
const StudyFixture::ObserverRef& RefOf(const std::string& observer, const std::string& condition) {
    for (const auto& ref : StudyFixture::kObservers)
        if (ref.Observer == observer && ref.Condition == condition) return ref;
    // An unknown pair ends the test with an exception, which googletest reports as a failure,
    // instead of comparing against some other observer's figures.
    throw std::runtime_error("no reference for " + observer + "/" + condition);
}

// The study's order: observers as they first appear, each in its conditions' order.
const char* const kOrder[][2] = {{"O1", "x"}, {"O1", "y"}, {"O2", "x"}, {"O2", "y"},
                                 {"O3", "x"}, {"O3", "y"}, {"O4", "x"}, {"O4", "y"}};

TEST(StudyProgram, OutWritesTablesSummaryReportsAndPicture) {
    TempDir dir;
    WriteBytes(dir.File("study.csv"), StudyFixture::kStudyTable);
    // Neither out nor nested exists yet, so the run has to create both levels.
    const std::string out = dir.File("out/nested");
    const TRun r = Study({"--out", out, "--reports", dir.File("study.csv")});
    EXPECT_EQ(r.Status, StudyCli::ExitAllAnalysed) << r.Err;
    EXPECT_EQ(r.Out, "");  // with --out the summary goes to its file only

    const std::string observers = ReadBytes(out + "/observers.csv");
    ASSERT_EQ(observers.rfind(kBom, 0), 0u);
    const std::vector<std::string> lines = CrLfLines(observers.substr(kBom.size()));
    // The header and eight rows, four observers in two conditions each.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(
        lines[0],
        "Observer,Condition,NumData,Skipped,EstK,EstBeta,StdErrBeta,BetaLow95,BetaHigh95,RSquared0,EstK1,EstBeta1,"
        "EstTheta1,StdErrBeta1,LogLik0,LogLik1,AICc0,AICc1,LRStatistic,LRPValue,Preferred,Status,KLow95,KHigh95,"
        "K1Low95,K1High95,Beta1Low95,Beta1High95,Theta1Low95,Theta1High95,ProfileImprovedSSE1,ThresholdFit,"
        "BoundsReached,IntervalEndsAtBound,FStatistic,FPValue,AkaikeWeight0,AkaikeWeight1,Model2Identified,"
        "StatisticsNote");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        // ASSERT, because the checks below index up to cell 39.
        ASSERT_EQ(f.size(), 40u) << lines[i];
        EXPECT_EQ(f[38], "1");
        EXPECT_EQ(f[39], "");
        EXPECT_EQ(f[0], kOrder[i - 1][0]);
        EXPECT_EQ(f[1], kOrder[i - 1][1]);
        EXPECT_TRUE(f[20] == "1" || f[20] == "2") << lines[i];
        EXPECT_EQ(f[21], "ok");
        // Numbers with a point, never a comma or a blank.
        EXPECT_EQ(f[31], "specified");
        // Cells 4 to 37 run from EstK to AkaikeWeight1. Since Fields has already removed any
        // quotes, a number written with a decimal comma inside quotes would show up here too.
        for (std::size_t k = 4; k < 38; ++k) {
            if (k != 20 && k != 21) {
                EXPECT_EQ(f[k].find_first_of(", "), std::string::npos) << f[k];
            }
        }
    }

    const std::string pooled = ReadBytes(out + "/pooled.csv");
    ASSERT_EQ(pooled.rfind(kBom, 0), 0u);
    const std::vector<std::string> pooledLines = CrLfLines(pooled.substr(kBom.size()));
    // The header and, for each of the two conditions, one row for each of five stimuli.
    ASSERT_EQ(pooledLines.size(), 11u);
    EXPECT_EQ(pooledLines[0], "Condition,Stimulus,N,GeoMean,GeoSD");
    EXPECT_EQ(pooledLines[1].rfind("x,2,10,", 0), 0u) << pooledLines[1];

    // In the file the summary's lines end in CR LF; on standard output the same line ends in a
    // plain LF, as a later test checks.
    EXPECT_NE(ReadBytes(out + "/summary.txt").find("Study of 4 observers in 2 conditions\r\n"), std::string::npos);
    // Pooled reports are named by condition, the others by observer and condition. The first and
    // the last observer stand for the rest here; another test compares every observer's report.
    for (const char* file : {"pooled-report-x.txt", "pooled-report-y.txt", "reports/O1-x.txt", "reports/O4-y.txt"})
        EXPECT_TRUE(fs::is_regular_file(out + "/" + file)) << file;
    EXPECT_EQ(ReadBytes(out + "/study.png").substr(0, 8), "\x89PNG\r\n\x1A\n");
}

// One study is written three times, each into a folder named after its encoding, so no file of an
// earlier case can be mistaken for one of a later case.
TEST(StudyProgram, TableEncodingsAndPictureFormatFollowTheOptions) {
    TempDir dir;
    // 田中 in UTF-8; its code page 932 bytes from Python's "田中".encode("cp932").
    WriteBytes(dir.File("s.csv"), "observer,stimulus,rating\n田中,1,2\n田中,2,3\n田中,4,5\n田中,8,7.5\n");
    struct Case {
        const char* Encoding;
        std::string Start;  // the first bytes of observers.csv
        std::string Name;   // the observer's name as written in it
    };
    const Case cases[] = {
        {"utf-8-bom", kBom + "Observer,", "田中"},
        {"utf-8", "Observer,", "田中"},
        {"cp932", "Observer,", "\x93\x63\x92\x86"},
    };
    for (const Case& c : cases) {
        const std::string out = dir.File(std::string("out-") + c.Encoding);
        const TRun r = Study({"--csv-encoding", c.Encoding, "--graph-format", "svg", "--out", out, dir.File("s.csv")});
        ASSERT_EQ(r.Status, 0) << r.Err;
        const std::string csv = ReadBytes(out + "/observers.csv");
        // Position 0 matters in both directions: with utf-8-bom the mark must come first, and with
        // the other two encodings the header must begin at once, which shows that no mark was
        // written.
        EXPECT_EQ(csv.rfind(c.Start, 0), 0u) << c.Encoding;
        // The 4 and 0 are NumData and Skipped. They follow the name directly because this table
        // has no condition column, and the CR LF before the name ties the match to the start of a
        // row.
        EXPECT_NE(csv.find("\r\n" + c.Name + ",4,0,"), std::string::npos) << c.Encoding;
        EXPECT_NE(ReadBytes(out + "/study.svg").find("<svg"), std::string::npos);
        // Asking for SVG replaces the PNG and does not add to it.
        EXPECT_FALSE(fs::exists(out + "/study.png"));
    }
}

// For each row of observers.csv the test builds a table holding that observer's rows alone, runs
// the batch analysis on it, and compares the figures as text and the reports as bytes. Both
// programs must therefore compute from the same numbers in the same order and format them alike.
TEST(StudyProgram, EachObserverMatchesMagestBatchOnItsOwnRowsBitForBit) {
    TempDir dir;
    WriteBytes(dir.File("study.csv"), StudyFixture::kStudyTable);
    const std::string out = dir.File("out");
    ASSERT_EQ(Study({"--out", out, "--reports", dir.File("study.csv")}).Status, 0);
    const std::vector<std::string> lines = CrLfLines(ReadBytes(out + "/observers.csv").substr(kBom.size()));
    const std::vector<std::string> header = Fields(lines[0]);

    // Each observer's rows, in table order, as a table of their own.
    const std::vector<std::string> tableLines = [] {
        std::vector<std::string> all;
        std::istringstream in(StudyFixture::kStudyTable);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    }();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> row = Fields(lines[i]);
        const std::string observer = row[0], condition = row[1];
        std::string own = "Stimulus,Rating\n";
        // Starts at 1 to pass over the header. Cells 0 to 3 are observer, condition, stimulus and
        // rating; the first two select the row and the last two are copied as they are written, so
        // that no conversion of the test's own can change a digit.
        for (std::size_t k = 1; k < tableLines.size(); ++k) {
            const std::vector<std::string> cells = Fields(tableLines[k]);
            if (cells[0] == observer && cells[1] == condition) own += cells[2] + "," + cells[3] + "\n";
        }
        const std::string file = dir.File(observer + "-" + condition + ".csv");
        const std::string report = dir.File(observer + "-" + condition + ".txt");
        WriteBytes(file, own);
        std::ostringstream json, err;
        // The columns are named explicitly. With a single data file --json yields a single object,
        // so the whole output can be parsed at once.
        ASSERT_EQ(Batch::RunBatch({"--stimulus", "Stimulus", "--rating", "Rating", "--json", "--report", report, file},
                                  json, err),
                  0)
            << err.str();
        const JsonReader::Object batch = JsonReader::Parse(json.str());
        // The same shortest round-trip text is the same extended real.
        for (const char* name :
             {"NumData", "EstK", "EstBeta", "StdErrBeta", "RSquared0", "EstK1", "EstBeta1", "EstTheta1", "StdErrBeta1",
              "LogLik0", "LogLik1", "AICc0", "AICc1", "LRStatistic", "LRPValue"}) {
            // Columns are found by name. For a name that is missing find returns end(), which
            // makes column equal to header.size(), and the assertion stops before row is indexed
            // out of range.
            const std::size_t column = std::find(header.begin(), header.end(), name) - header.begin();
            ASSERT_LT(column, header.size()) << name;
            EXPECT_EQ(row[column], batch.at(name).text) << observer << "/" << condition << " " << name;
        }
        // The reports must agree in every byte, line ends included.
        EXPECT_EQ(ReadBytes(out + "/reports/" + observer + "-" + condition + ".txt"), ReadBytes(report))
            << observer << "/" << condition;
    }
}

TEST(StudyProgram, JsonDocumentHoldsTheWholeStudy) {
    TempDir dir;
    WriteBytes(dir.File("study.csv"), StudyFixture::kStudyTable);
    const TRun r = Study({"--json", dir.File("study.csv")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const JsonValue::Value doc = JsonValue::Parse(r.Out);
    // Member names differ by case: "Observers" is the number of observers, "observers" the array
    // with one element for each observer in each condition. Four observers thus go with eight
    // elements.
    EXPECT_EQ(doc["Observers"].number, 4);
    EXPECT_EQ(doc["Failed"].number, 0);
    ASSERT_EQ(doc["observers"].items.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const JsonValue::Value& o = doc["observers"][i];
        EXPECT_EQ(o["Observer"].text, kOrder[i][0]);
        EXPECT_EQ(o["Condition"].text, kOrder[i][1]);
        const StudyFixture::ObserverRef& ref = RefOf(kOrder[i][0], kOrder[i][1]);
        // The reference figures are compared within a tolerance, unlike the comparison with the
        // batch program, which demands identical text.
        EXPECT_NEAR(o["EstBeta"].number, ref.EstBeta, 1e-12L);
        EXPECT_NEAR(o["BetaLow95"].number, ref.BetaLow95, 1e-12L);
        // The counts of the minimiser: the calls it is specified to make, the sums really formed.
        EXPECT_GT(o["ObjectiveCalls"].number, 0);
        EXPECT_EQ(o["ObjectiveEvaluations"].kind, JsonValue::Value::Number);
        // A call need not form a new sum, so evaluations may be fewer than calls but not more.
        EXPECT_LE(o["ObjectiveEvaluations"].number, o["ObjectiveCalls"].number);
    }
    // The version of the program that wrote the document, as --version gives it.
    EXPECT_EQ(doc["Version"].text, Platform::VersionText());
    ASSERT_EQ(doc["conditions"].items.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        const JsonValue::Value& condition = doc["conditions"][c];
        // The conditions come in the order of the fixture's groups and pooled fits, which lets one
        // index serve all three.
        EXPECT_EQ(condition["Condition"].text, StudyFixture::kGroups[c].Condition);
        EXPECT_NEAR(condition["Beta"]["High95"].number, StudyFixture::kGroups[c].High95, 1e-12L);
        // One entry for each of the five stimuli, as in pooled.csv.
        EXPECT_EQ(condition["Pooled"].items.size(), 5u);
        EXPECT_EQ(condition["PooledFit"]["Status"].text, "ok");
        EXPECT_NEAR(condition["PooledFit"]["EstBeta"].number, StudyFixture::kPooledFits[c].EstBeta, 1e-12L);
    }
}

TEST(StudyProgram, TheMixedModelsFilesAndMemberFollowItsOptions) {
    // What does not depend on the fitted figures: the files, the header, the choice of random
    // effects passed through, and nothing of the model under --mixed none.
    TempDir dir;
    WriteBytes(dir.File("study.csv"), StudyFixture::kStudyTable);
    struct Case {
        std::vector<std::string> Options;
        bool Mixed;
        const char* RandomEffects;  // as the JSON names them
        const char* Format;         // of the pictures
    };
    // The cases cover both picture formats and different ways of naming the random effects, and
    // one turns the model off.
    const Case cases[] = {
        {{"--random-effects", "maximal"}, true, "maximal", "png"},
        {{"--mixed", "reml", "--random-effects", "slope"}, true, "slope", "svg"},
        {{"--mixed", "none"}, false, "", "png"},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.Options);
        const std::string out = dir.File("out");
        // All cases share one folder. Without this the files of the earlier cases would still be
        // there when the last case checks that there are none.
        fs::remove_all(out);
        std::vector<std::string> args = c.Options;
        args.insert(args.end(),
                    {"--graph-format", c.Format, "--csv-encoding", "utf-8", "--out", out, dir.File("study.csv")});
        const TRun files = Study(args);
        ASSERT_EQ(files.Status, 0) << shown << files.Err;
        EXPECT_EQ(fs::exists(out + "/mixed-model.csv"), c.Mixed) << shown;
        // With the model one of the two pictures must exist; without it neither may. The check
        // further down settles that it is the format asked for.
        EXPECT_EQ(fs::exists(out + "/exponents.png") || fs::exists(out + "/exponents.svg"), c.Mixed) << shown;
        EXPECT_EQ(ReadBytes(out + "/summary.txt").find("\r\nMixed model") != std::string::npos, c.Mixed) << shown;
        if (c.Mixed) {
            // The run asked for utf-8 without a mark, so the text is split as it is, with nothing
            // cut off the front.
            const std::vector<std::string> lines = CrLfLines(ReadBytes(out + "/mixed-model.csv"));
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines[0],
                      "Section,Term,Term2,Condition,Estimate,StdError,DF,DenDF,Statistic,PValue,Low95,High95");
            for (const std::string& line : lines) EXPECT_EQ(Fields(line).size(), 12u) << line;
            EXPECT_TRUE(fs::is_regular_file(out + "/exponents." + c.Format)) << shown;
        }

        // A second run with the same model options but without --out, to get the JSON document on
        // standard output.
        args = c.Options;
        args.insert(args.end(), {"--json", dir.File("study.csv")});
        const TRun json = Study(args);
        ASSERT_EQ(json.Status, 0) << shown << json.Err;
        // A copy and not a reference, because the parsed document is a temporary that is gone
        // after this statement.
        const JsonValue::Value model = JsonValue::Parse(json.Out)["mixedModel"];
        if (!c.Mixed) {
            EXPECT_EQ(model.kind, JsonValue::Value::Null) << shown;
            continue;
        }
        ASSERT_EQ(model.kind, JsonValue::Value::Object) << shown;
        EXPECT_EQ(model["RandomEffects"].text, c.RandomEffects) << shown;
        for (const char* list : {"FixedEffects", "RandomEffectsSD", "Correlations", "Exponents"})
            EXPECT_EQ(model[list].kind, JsonValue::Value::Array) << list;
    }
}

// One run with both --json and --out yields the document and the table from the same study, so
// each number can be compared as text.
TEST(StudyProgram, ConditionsComparedGoToTheJsonAndComparisonsCsvAlike) {
    TempDir dir;
    WriteBytes(dir.File("study.csv"), StudyFixture::kStudyTable);
    const std::string out = dir.File("out");
    const TRun r = Study({"--json", "--out", out, dir.File("study.csv")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const JsonValue::Value doc = JsonValue::Parse(r.Out);
    const JsonValue::Value& comparisons = doc["comparisons"];
    // Two conditions make one pair, and the pair is compared once for each of the two parameters.
    ASSERT_EQ(comparisons.items.size(), 2u);  // Beta's x-y, then Beta1's

    // Every observer judged both conditions: Beta paired on all four, d = y - x.
    const JsonValue::Value& beta = comparisons[0];
    EXPECT_EQ(beta["Parameter"].text, "Beta");
    EXPECT_EQ(beta["Condition1"].text, "x");
    EXPECT_EQ(beta["Condition2"].text, "y");
    EXPECT_EQ(beta["Design"].text, "paired");
    EXPECT_EQ(beta["N1"].number, 4);
    EXPECT_EQ(beta["N2"].number, 4);
    EXPECT_EQ(beta["LeftOut"].number, 0);
    // The mean of the paired differences, worked out from the reference exponents: each observer
    // adds a quarter of y minus x.
    long double difference = 0.0L;
    for (const char* observer : {"O1", "O2", "O3", "O4"})
        difference += (RefOf(observer, "y").EstBeta - RefOf(observer, "x").EstBeta) / 4.0L;
    EXPECT_NEAR(beta["Difference"].number, difference, 1e-12L);
    EXPECT_EQ(beta["PValueHolm"].text, beta["PValue"].text);  // one pair: Holm leaves p as it is
    EXPECT_EQ(comparisons[1]["Parameter"].text, "Beta1");

    // comparisons.csv: the same rows and columns, each number the JSON's text, null empty.
    const std::string csv = ReadBytes(out + "/comparisons.csv");
    ASSERT_EQ(csv.rfind(kBom, 0), 0u);
    const std::vector<std::string> lines = CrLfLines(csv.substr(kBom.size()));
    ASSERT_EQ(lines.size(), 3u);
    const std::vector<std::string> names = Fields(lines[0]);
    EXPECT_EQ(lines[0],
              "Parameter,Condition1,Condition2,Design,N1,N2,LeftOut,Difference,StdError,DF,T,PValue,PValueHolm,Low95,"
              "High95,EffectSize,Wilcoxon,WilcoxonPValue,Note");
    for (std::size_t row = 0; row < 2; ++row) {
        const std::vector<std::string> fields = Fields(lines[row + 1]);
        ASSERT_EQ(fields.size(), names.size()) << lines[row + 1];
        for (std::size_t k = 0; k < names.size(); ++k) {
            const JsonValue::Value& value = comparisons[row][names[k]];
            EXPECT_EQ(fields[k], value.kind == JsonValue::Value::Null ? "" : value.text) << names[k];
        }
    }
    EXPECT_NE(ReadBytes(out + "/summary.txt").find("\r\nConditions compared by observer"), std::string::npos);

    // A study without conditions compares none: no member, and its set removes the earlier
    // comparisons.csv with the rest of the earlier study's files; nothing is left half-written.
    WriteBytes(dir.File("one.csv"), "observer,stimulus,rating\na,1,1\na,2,2\na,4,3\nb,1,2\nb,2,3\nb,4,5\n");
    // Writes into the folder of the first study on purpose: its comparisons.csv is what this run
    // has to remove.
    const TRun single = Study({"--json", "--out", out, dir.File("one.csv")});
    ASSERT_EQ(single.Status, 0) << single.Err;
    // Counting the members shows that the name itself is absent, which a look at the value alone
    // might not tell from a null.
    EXPECT_EQ(JsonValue::Parse(single.Out).members.count("comparisons"), 0u);
    EXPECT_FALSE(fs::exists(out + "/comparisons.csv"));
    EXPECT_EQ(ReadBytes(out + "/summary.txt").find("Conditions compared"), std::string::npos);
    // Goes through whatever the folder now holds; a name that begins with a dot would be a
    // left-over of the writing.
    for (const auto& entry : fs::directory_iterator(out))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// The columns of observers.csv by name, for the rows after the header.
std::vector<std::map<std::string, std::string>> Rows(const std::string& csv) {
    // Cuts off the mark without looking for it, so the text must come from a run with the default
    // encoding.
    const std::vector<std::string> lines = CrLfLines(csv.substr(kBom.size()));
    const std::vector<std::string> names = Fields(lines.at(0));
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        // The reference stays valid while the row is filled, since the next row is added only in
        // the next round.
        std::map<std::string, std::string>& row = rows.emplace_back();
        // A row shorter than the header simply lacks the last names, and a test that asks for one
        // with at() then fails with an exception.
        for (std::size_t k = 0; k < names.size() && k < f.size(); ++k) row[names[k]] = f[k];
    }
    return rows;
}

// from_chars ignores the locale and expects a decimal point, as the tables have. If the text is no
// number the check fails and the result stays 0.
long double Real(const std::string& text) {
    long double value = 0.0L;
    EXPECT_TRUE(std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc()) << text;
    return value;
}

// The table holds five observers, four that can be fitted with less and less to go on and one that
// cannot. The first run checks which cells are left empty and what the note says; the second adds
// the normalisation and checks its factor.
TEST(StudyProgram, TablesMarkTheFitsWhoseStatisticsDoNotHoldAndCarryTheFactor) {
    // Observers of 2 and 3 points, of two distinct stimuli, of equal ratings, and a full one.
    TempDir dir;
    WriteBytes(dir.File("study.csv"),
               "Observer,Stimulus,Rating\n"
               "full,2,1.1\nfull,4,2.3\nfull,8,3.1\nfull,16,5.2\nfull,32,7.9\nfull,64,12.4\nfull,128,17.1\n"
               "n2,10,3\nn2,40,6.5\n"
               "n3,10,3\nn3,20,4.1\nn3,40,6.6\n"
               "two,10,3\ntwo,10,3.3\ntwo,10,2.8\ntwo,40,6.5\ntwo,40,6.1\ntwo,40,7\n"
               "flat,1,5\nflat,2,5\nflat,4,5\nflat,8,5\nflat,16,5\n");
    const TRun plain = Study({"--out", dir.File("plain"), dir.File("study.csv")});
    EXPECT_EQ(plain.Status, StudyCli::ExitSomeFailed) << plain.Err;
    EXPECT_NE(plain.Err.find("flat: the ratings are all equal ("), std::string::npos) << plain.Err;
    const auto rows = Rows(ReadBytes(dir.File("plain") + "/observers.csv"));
    // The observer that failed keeps its row, with the reason in the Status column.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].count("Factor"), 0u);  // only with normalised moduli
    struct Case {
        const char* observer;
        const char* identified;
        const char* note;
        bool aicc0, tests;  // AICc0 given; LR, F, AICc1, weights and model 2's intervals given
    };
    // In the order of the rows, as both are indexed by i. Model 1 estimates K and Beta, model 2
    // also Theta1. So n2 has 2 - 2 = 0 degrees of freedom left for model 1, and n3 has 3 - 3 = 0
    // for model 2. Observer two has six points, but only two distinct stimuli, too few for three
    // estimates. AICc divides by n - p - 1, which for n = 3 and two or more parameters is not
    // positive, so n3 lacks AICc0 too.
    const Case cases[] = {
        {"full", "1", "", true, true},
        {"n2", "0", "two distinct stimuli: model 2 not identified; no residual degree of freedom for model 1", false,
         false},
        {"n3", "1", "no residual degree of freedom for model 2", false, false},
        {"two", "0", "two distinct stimuli: model 2 not identified", true, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A copy, because operator[] of a map may insert and so cannot be used on the constant
        // rows. A column that does not exist would read as an empty cell.
        auto row = rows[i];
        SCOPED_TRACE(c.observer);
        EXPECT_EQ(row["Observer"], c.observer);
        EXPECT_EQ(row["Status"], "ok");
        EXPECT_EQ(row["Model2Identified"], c.identified);
        EXPECT_EQ(row["StatisticsNote"], c.note);
        EXPECT_EQ(!row["AICc0"].empty(), c.aicc0);
        for (const char* name : {"AICc1", "LRStatistic", "LRPValue", "FStatistic", "FPValue", "AkaikeWeight1",
                                 "StdErrBeta1", "Beta1Low95", "Preferred"})
            EXPECT_EQ(!row[name].empty(), c.tests) << name;
        EXPECT_FALSE(row["EstBeta1"].empty());  // the estimates stay, marked by the columns above
    }
    EXPECT_EQ(rows[4].at("Status").rfind("the ratings are all equal (", 0), 0u);

    // Normalised moduli: the Factor column, with each observer's own k as EstK / Factor.
    const TRun normalised = Study({"--out", dir.File("normalised"), "--normalize", "modulus", dir.File("study.csv")});
    const auto scaled = Rows(ReadBytes(dir.File("normalised") + "/observers.csv"));
    ASSERT_EQ(scaled.size(), 5u);
    // The fifth observer, whose ratings are all equal, has no estimates to compare.
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].at("Observer"));
        ASSERT_EQ(scaled[i].count("Factor"), 1u);
        // Dividing by the factor must give back the k of the run without normalisation. The
        // tolerance is relative to k, leaving room for the rounding of the scaling and of this
        // division.
        const long double own = Real(scaled[i].at("EstK")) / Real(scaled[i].at("Factor"));
        EXPECT_NEAR(own, Real(rows[i].at("EstK")), 1e-15L * Real(rows[i].at("EstK")));
    }
}

TEST(StudyProgram, GlobalFitIsNamedInTheTablesTheJsonAndTheSummary) {
    // Each observer fitted globally: observers.csv's ThresholdFit column, the JSON document (its
    // own member, each observer's and each pooled fit's) and the summary say so.
    TempDir dir;
    WriteBytes(dir.File("study.csv"), StudyFixture::kStudyTable);
    const std::string out = dir.File("out");
    ASSERT_EQ(Study({"--threshold-fit", "global", "--out", out, dir.File("study.csv")}).Status, 0);
    const std::vector<std::string> lines = CrLfLines(ReadBytes(out + "/observers.csv").substr(kBom.size()));
    ASSERT_EQ(lines.size(), 9u);
    const std::vector<std::string> header = Fields(lines[0]);
    // The position is looked up by name, and the assertion after it catches a missing column, for
    // which find gives the header's length.
    const auto column = std::find(header.begin(), header.end(), "ThresholdFit") - header.begin();
    ASSERT_LT(static_cast<std::size_t>(column), header.size());
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(Fields(lines[i]).at(column), "global") << lines[i];
    EXPECT_NE(ReadBytes(out + "/summary.txt").find("Threshold model: the global least-squares fit over theta1\r\n"),
              std::string::npos);

    // A run without --out gives the document for the same option, so the table and the JSON are
    // checked independently.
    const TRun r = Study({"--threshold-fit", "global", "--json", dir.File("study.csv")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const JsonValue::Value doc = JsonValue::Parse(r.Out);
    EXPECT_EQ(doc["ThresholdFit"].text, "global");
    for (std::size_t i = 0; i < doc["observers"].items.size(); ++i) {
        EXPECT_EQ(doc["observers"][i]["ThresholdFit"].text, "global");
        // No minimiser ran: no counts of its calls; the profile's evaluations instead.
        EXPECT_EQ(doc["observers"][i]["ObjectiveCalls"].kind, JsonValue::Value::Null);
        EXPECT_EQ(doc["observers"][i]["GradientCalls"].kind, JsonValue::Value::Null);
        EXPECT_GT(doc["observers"][i]["ObjectiveEvaluations"].number, 0);
    }
    for (std::size_t c = 0; c < doc["conditions"].items.size(); ++c)
        EXPECT_EQ(doc["conditions"][c]["PooledFit"]["ThresholdFit"].text, "global");
    // The same table without the option says "specified", so the "global" above does come from the
    // option.
    const TRun specified = Study({"--json", dir.File("study.csv")});
    EXPECT_EQ(JsonValue::Parse(specified.Out)["ThresholdFit"].text, "specified");
}

TEST(StudyProgram, SummaryGoesToStandardOutputWithoutOutOrJson) {
    TempDir dir;
    WriteBytes(dir.File("study.csv"), StudyFixture::kStudyTable);
    const TRun r = Study({dir.File("study.csv")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("Study of 4 observers in 2 conditions\n", 0), 0u) << r.Out;
    EXPECT_NE(r.Out.find("\nCondition x\n"), std::string::npos);
    EXPECT_NE(r.Out.find("\nCondition y\n"), std::string::npos);
    // On standard output the summary has no carriage returns at all, unlike summary.txt.
    EXPECT_EQ(r.Out.find('\r'), std::string::npos);
}

// Status 0 means that every observer was analysed, 1 that some were not while the rest was still
// written, and 2 that the command line or the input was refused and nothing was written.
TEST(StudyProgram, ExitStatusesAndWhatIsWritten) {
    TempDir dir;
    WriteBytes(dir.File("good.csv"), "observer,stimulus,rating\na,1,1\na,2,2\na,4,3\nb,1,2\nb,2,3\nb,4,5\n");
    // The same as the good table but for b's second rating, which is 0. By default b is then
    // excluded; with drop only that row goes, and b's two remaining points are still analysed.
    WriteBytes(dir.File("zero.csv"), "observer,stimulus,rating\na,1,1\na,2,2\na,4,3\nb,1,2\nb,2,0\nb,4,5\n");
    WriteBytes(dir.File("text.csv"), "observer,stimulus,rating\na,1,1\na,2,x\n");
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        bool Written;         // whether --out's folder holds observers.csv
        // An empty text is found in any string, so the cases with "" make no statement about
        // standard error.
        const char* InError;  // a text standard error holds
    };
    const std::string out = dir.File("out");
    const Case cases[] = {
        {"every observer analysed", {"--out", out, dir.File("good.csv")}, 0, true, ""},
        {"an observer excluded", {"--out", out, dir.File("zero.csv")}, 1, true, "observer b: not analysed"},
        {"--nonpositive error: the observer excluded, as by default",
         {"--nonpositive", "error", "--out", out, dir.File("zero.csv")},
         1,
         true,
         "observer b: not analysed"},
        {"an unknown rule", {"--nonpositive", "exclude", "--out", out, dir.File("zero.csv")}, 2, false, "exclude"},
        {"non-positive rows dropped", {"--nonpositive", "drop", "--out", out, dir.File("zero.csv")}, 0, true, ""},
        {"a cell that is not a number", {"--out", out, dir.File("text.csv")}, 2, false, "line 3"},
        {"a missing table", {"--out", out, dir.File("none.csv")}, 2, false, "none.csv"},
        {"a missing data file", {"--per-file", "--out", out, dir.File("none.csv")}, 2, false, "none.csv"},
        {"a column option with --per-file",
         {"--per-file", "--rating", "2", dir.File("good.csv")},
         2,
         false,
         "--rating applies to a long table"},
        {"an unknown option", {"--out", out, "--frobnicate", dir.File("good.csv")}, 2, false, "unknown option"},
        {"two tables", {"--out", out, dir.File("good.csv"), dir.File("zero.csv")}, 2, false, "--per-file"},
        {"reports without out", {"--reports", dir.File("good.csv")}, 2, false, "--out"},
        {"decimal comma in commas",
         {"--delimiter", ",", "--decimal-separator", ",", dir.File("good.csv")},
         2,
         false,
         "decimal comma"},
        {"a column that is not there",
         {"--observer", "who", "--out", out, dir.File("good.csv")},
         2,
         false,
         "--observer"},
        {"a bad --fit", {"--fit", "median", dir.File("good.csv")}, 2, false, "--fit must be"},
        {"a bad --mixed", {"--mixed", "ml", "--out", out, dir.File("good.csv")}, 2, false, "--mixed must be"},
        {"random effects without the model",
         {"--mixed", "none", "--random-effects", "slope", "--out", out, dir.File("good.csv")},
         2,
         false,
         "--random-effects applies to the mixed model"},
    };
    for (const Case& c : cases) {
        // observers.csv can then come only from the case at hand. The cases without --out have
        // Written false, and for them the folder must stay absent.
        fs::remove_all(out);
        const TRun r = Study(c.Args);
        EXPECT_EQ(r.Status, c.Status) << c.Name << ": " << r.Err;
        EXPECT_EQ(fs::exists(out + "/observers.csv"), c.Written) << c.Name;
        EXPECT_NE(r.Err.find(c.InError), std::string::npos) << c.Name << ": " << r.Err;
        if (!c.Written) {
            // A refused run leaves standard output empty, so a caller reading it does not get half
            // a result.
            EXPECT_EQ(r.Out, "") << c.Name;
        }
    }
}

TEST(StudyProgram, SkippedRowsAreCountedPerObserverInTheTableAndTheSummary) {
    TempDir dir;
    // Observer a loses the row with NA and keeps 3. Observer b loses the rating 0 and the empty
    // rating and also keeps 3. The last row names no observer, so it belongs to nobody's count and
    // appears in the summary alone.
    WriteBytes(dir.File("s.csv"),
               "observer,stimulus,rating\na,1,1\na,2,NA\na,4,3\na,8,4\nb,1,2\nb,2,0\nb,4,\nb,8,5\nb,16,8\n,2,2\n");
    const std::string out = dir.File("out");
    const TRun r = Study({"--nonpositive", "drop", "--csv-encoding", "utf-8", "--out", out, dir.File("s.csv")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<std::string> lines = CrLfLines(ReadBytes(out + "/observers.csv"));
    ASSERT_EQ(lines.size(), 3u);
    // The figures after the name are NumData and Skipped: 3 used and 1 skipped for a, 3 and 2 for
    // b. Together with the row without an observer that makes the four rows of the summary's line.
    EXPECT_EQ(lines[1].rfind("a,3,1,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("b,3,2,", 0), 0u) << lines[2];
    EXPECT_NE(ReadBytes(out + "/summary.txt")
                  .find("Rows skipped: 2 with a missing stimulus or rating, 1 with a value not positive, 1 without an "
                        "observer\r\n"),
              std::string::npos);
}

TEST(StudyProgram, OneDataFilePerObserver) {
    TempDir dir;
    // The first column is a running number, with the stimulus and the rating behind it.
    WriteBytes(dir.File("anna.csv"), "No,S,R\r\n1,10,2\r\n2,20,2.6\r\n3,40,4.1\r\n4,80,6.3\r\n");
    WriteBytes(dir.File("ben.csv"), "No,S,R\r\n1,10,3\r\n2,20,4.4\r\n3,40,6.8\r\n4,80,9.1\r\n");
    const std::string out = dir.File("out");
    const TRun r =
        Study({"--per-file", "--csv-encoding", "utf-8", "--out", out, dir.File("anna.csv"), dir.File("ben.csv")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<std::string> lines = CrLfLines(ReadBytes(out + "/observers.csv"));
    ASSERT_EQ(lines.size(), 3u);
    // Data files carry no condition, so the Condition column is left out altogether and NumData
    // moves up behind the name, which is the file's name without its extension.
    EXPECT_EQ(lines[0].rfind("Observer,NumData,Skipped,EstK,", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("anna,4,0,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("ben,4,0,", 0), 0u) << lines[2];
    EXPECT_TRUE(fs::exists(out + "/pooled-report.txt"));
    // Two files of one name would be one observer.
    fs::create_directories(dir.File("again"));
    // The same bytes in another folder. Observers are named without regard to the folder, so the
    // two files clash and the run is refused with a message that names the observer.
    WriteBytes(dir.File("again/anna.csv"), ReadBytes(dir.File("anna.csv")));
    const TRun clash = Study({"--per-file", dir.File("anna.csv"), dir.File("again/anna.csv")});
    EXPECT_EQ(clash.Status, 2);
    EXPECT_NE(clash.Err.find("would both be observer \"anna\""), std::string::npos) << clash.Err;
}

// Runs the program with its standard output and error caught in files of `dir`.
TRun RunProgram(const std::vector<std::string>& args, const TempDir& dir) {
    // The one folder serves as the working folder and for the caught output, so files that a test
    // puts there lie beside the catch files.
    const auto run =
        BatchTestSupport::RunProgramAt(BatchTestSupport::StudyProgramPath(), args, dir.Path().string(), dir);
    return {run.status, run.out, run.err};
}

// The other tests call the study inside their own process. This one starts the built program,
// which shows that its arguments, exit status and two output streams are connected to that code.
TEST(StudyProgram, TheProgramRunsTheStudyAndReportsItsStatus) {
    TempDir dir;
    WriteBytes(dir.File("study.csv"), StudyFixture::kStudyTable);
    const TRun ok = RunProgram({dir.File("study.csv")}, dir);
    EXPECT_EQ(ok.Status, 0) << ok.Err;
    EXPECT_EQ(ok.Out.rfind("Study of 4 observers in 2 conditions\n", 0), 0u);
    EXPECT_EQ(ok.Err, "");  // no progress line when standard error is not a terminal
    // A bad value for an option is refused with status 2, as in the test inside the process, and
    // standard output stays empty.
    const TRun usage = RunProgram({"--nonpositive", "maybe", dir.File("study.csv")}, dir);
    EXPECT_EQ(usage.Status, 2);
    EXPECT_EQ(usage.Out, "");
    const TRun help = RunProgram({"--help"}, dir);
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("Usage: magest-study", 0), 0u);
}

}  // namespace

namespace {

// An apostrophe is put before a text that begins with =, +, -, @, a tab or a carriage return,
// unless the whole text is a number. So -5 and -1.25e-07 stay as they are, while -1+2 and a lone -
// are marked. Only the first character counts: a=b and a text with a blank before the = are left
// alone.
TEST(StudyProgram, ATextThatASpreadsheetWouldRunGetsAnApostrophe) {
    struct Case {
        const char* Cell;
        const char* Written;
    } kCases[] = {
        {"=A1", "'=A1"},
        {"+c", "'+c"},
        {"-cond", "'-cond"},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"-", "'-"},
        {"-1+2", "'-1+2"},
        {"-1.5", "-1.5"},
        {"-5", "-5"},
        {"+0.25", "+0.25"},
        {"-1.25e-07", "-1.25e-07"},
        {"ann", "ann"},
        {"a=b", "a=b"},
        {"", ""},
        {" =x", " =x"},
    };
    // Study:: means the namespace even though a function of that name stands above, because the
    // lookup of a name before :: ignores functions.
    for (const Case& c : kCases) EXPECT_EQ(Study::SpreadsheetCell(c.Cell), c.Written) << c.Cell;
}

// Names that a spreadsheet would run as formulas are written to both tables as text, with the
// apostrophe a spreadsheet shows typed text with; numbers (negative ones too) and the JSON keep
// theirs as they are, and --raw-text-cells writes the names raw.
TEST(StudyProgram, FormulaLikeNamesAreTextInTheTables) {
    // Raw is the name as it stands in the input and the JSON, Written the cell expected in the
    // tables. The first name holds quotes and a comma, so it tests the quoting of CSV along with
    // the apostrophe.
    struct Name {
        const char* Raw;
        const char* Written;
    } kNames[] = {{R"(=HYPERLINK("http://x","y"))", R"('=HYPERLINK("http://x","y"))"},
                  {"@SUM(1+1)", "'@SUM(1+1)"},
                  {"-5", "-5"},
                  {"+1-2", "'+1-2"},
                  {"ann", "ann"}};
    TempDir dir;
    std::string table = "observer,condition,stimulus,rating\n";
    // Five names in two conditions with six points each give 60 rows. CsvField quotes the names
    // where needed, so that the table read back holds exactly the raw text.
    for (const Name& name : kNames)
        for (const char* condition : {"-cond", "plain"})
            for (const char* point : {"1,30", "2,70", "4,90", "8,200", "16,260", "32,600"})
                table += Study::CsvField(name.Raw) + "," + condition + "," + point + "\n";
    WriteBytes(dir.File("study.csv"), table);
    const std::string out = dir.File("out"), raw = dir.File("raw");
    ASSERT_EQ(Study({"--out", out, dir.File("study.csv")}).Status, 0);
    ASSERT_EQ(Study({"--raw-text-cells", "--out", raw, dir.File("study.csv")}).Status, 0);
    const auto rows = [](const std::string& file) {
        std::vector<std::vector<std::string>> rows;
        for (const std::string& line : CrLfLines(ReadBytes(file).substr(kBom.size()))) rows.push_back(Fields(line));
        return rows;
    };
    const auto written = rows(out + "/observers.csv"), asIs = rows(raw + "/observers.csv");
    // The header and ten rows, five names in two conditions each. Both sizes are asserted because
    // the loop indexes the two tables side by side.
    ASSERT_EQ(written.size(), 11u);
    ASSERT_EQ(asIs.size(), 11u);
    int negativeNumbers = 0;
    for (std::size_t i = 1; i < written.size(); ++i) {
        // Two rows in succession share a name: rows 1 and 2 give index 0, rows 9 and 10 index 4.
        // Odd rows have the condition "-cond", even ones "plain".
        const Name& name = kNames[(i - 1) / 2];
        const std::string condition = i % 2 == 1 ? "-cond" : "plain";
        EXPECT_EQ(written[i][0], name.Written);
        EXPECT_EQ(written[i][1], condition == "plain" ? "plain" : "'-cond");
        EXPECT_EQ(asIs[i][0], name.Raw);
        EXPECT_EQ(asIs[i][1], condition);
        // Every other cell, numbers and the status, the same with and without the option.
        EXPECT_EQ(std::vector<std::string>(written[i].begin() + 2, written[i].end()),
                  std::vector<std::string>(asIs[i].begin() + 2, asIs[i].end()));
        // Counts the cells behind the two names that begin with a minus. Without at least one of
        // them the test would not show that negative numbers escape the apostrophe.
        negativeNumbers += std::count_if(written[i].begin() + 2, written[i].end(),
                                         [](const std::string& cell) { return cell.rfind('-', 0) == 0; });
    }
    EXPECT_GT(negativeNumbers, 0);  // AICc0 is negative here, and written as it is
    const auto pooled = rows(out + "/pooled.csv"), pooledRaw = rows(raw + "/pooled.csv");
    ASSERT_GT(pooled.size(), 1u);
    // The rule holds for pooled.csv as well, where the condition is the first cell; the cells
    // after it must not depend on the option.
    EXPECT_EQ(pooled[1][0], "'-cond");
    EXPECT_EQ(pooledRaw[1][0], "-cond");
    EXPECT_EQ(std::vector<std::string>(pooled[1].begin() + 1, pooled[1].end()),
              std::vector<std::string>(pooledRaw[1].begin() + 1, pooledRaw[1].end()));

    const TRun json = Study({"--json", dir.File("study.csv")});
    ASSERT_EQ(json.Status, 0) << json.Err;
    const JsonValue::Value doc = JsonValue::Parse(json.Out);
    // The JSON has the names without an apostrophe although --raw-text-cells was not given, so the
    // marking belongs to the tables only.
    EXPECT_EQ(doc["observers"][0]["Observer"].text, kNames[0].Raw);
    EXPECT_EQ(doc["observers"][0]["Condition"].text, "-cond");
    // The option is one of the files of --out.
    EXPECT_EQ(Study({"--raw-text-cells", dir.File("study.csv")}).Status, StudyCli::ExitUsage);
}

}  // namespace
