// The batch analyser driven through its entry point RunBatch: the report is the window's,
// byte for byte; the JSON carries the module state's results; failing files are reported
// with their names while the others go on; the pictures put the dots and curves where the
// graph window does. The program itself, with its exit statuses and standard output, is run
// as a child process in ProgramTest.cpp.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <tuple>

#include "BatchTestSupport.h"
#include "JsonReader.h"
#include "analysis/AnalysisTestData.h"
#include "analysis/UAnalysis.h"
#include "cli/Batch.h"
#include "platform/ExtendedBits.h"
#include "platform/Locale.h"
#include "platform/Version.h"
#include "platform/widgets/Forms.h"
#include "study/StudyText.h"
#include "support/TempDir.h"
#include "ui/UDrawResults.h"
#include "ui/UMain.h"

using BatchTestSupport::DataFile;
using BatchTestSupport::Lines;
using BatchTestSupport::SixPointsFile;
using TestSupport::ReadBytes;
using TestSupport::WriteBytes;

namespace {

namespace fs = std::filesystem;

// One QGuiApplication for the whole test program (offscreen), as the pictures need fonts.
// RunBatch then uses it; making its own is the program's path, run in ProgramTest.cpp.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 3;
        static char a0[] = "test_cli", a1[] = "-platform", a2[] = "offscreen";
        static char* argv[] = {a0, a1, a2, nullptr};
        if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) argc = 1;
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

const fs::path kExamples = fs::path(MAGEST_SOURCE_DIR) / "examples";

struct Outcome {
    int status = -1;
    std::string out, err;
};

class Batch : public ::testing::Test {
protected:
    void SetUp() override { Platform::SetDecimalSeparator('.'); }

    Outcome RunArgs(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Outcome r;
        r.status = ::Batch::RunBatch(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    std::string Data(const std::string& name, const std::string& content) {
        const std::string path = dir_.File(name);
        WriteBytes(path, content);
        return path;
    }

    TestSupport::TempDir dir_;
};

// The expected bytes' source: the report of the six-point example (tests/analysis).
const std::string kSixPointReport = AnalysisTestData::SixPointReport();

}  // namespace

TEST_F(Batch, SixPointsReportIsTheExampleReportByteForByte) {
    const std::string report = dir_.File("six.txt");
    const Outcome r = RunArgs({"--report", report, Data("six.csv", SixPointsFile())});
    EXPECT_EQ(r.status, ::Batch::ExitAllAnalysed);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadBytes(report), kSixPointReport);
}

TEST_F(Batch, SixPointsJsonCarriesTheKnownFiguresAndTheAnalysisResultsExactly) {
    const std::string six = Data("six.csv", SixPointsFile());
    const Outcome r = RunArgs({"--json", six});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    const auto json = JsonReader::Parse(lines[0]);
    EXPECT_EQ(json.at("file").text, six);
    EXPECT_EQ(json.at("NumData").text, "6");

    // The figures of the worked example, to the digits it gives them.
    struct Known {
        const char* name;
        long double value, tolerance;
    };
    const Known known[] = {
        {"EstK", 0.463122L, 5e-7L},      {"EstBeta", 0.599787L, 5e-7L},   {"Sigma0", 0.0486388L, 5e-8L},
        {"LogLik0", 15.1400011L, 5e-8L}, {"AIC0", -26.2800023L, 5e-8L},   {"EstK1", 0.294097L, 5e-7L},
        {"EstBeta1", 0.684175L, 5e-7L},  {"EstTheta1", -5.97104L, 5e-6L}, {"Sigma1", 0.0247331L, 5e-8L},
        {"LogLik1", 19.1976686L, 5e-8L}, {"AIC1", -32.3953372L, 5e-8L},   {"ChiSquare", 4.05766748L, 5e-9L},
        {"PValue", 0.0439712L, 5e-8L},
    };
    for (const auto& k : known) {
        ASSERT_EQ(json.at(k.name).kind, JsonReader::Value::Number) << k.name;
        EXPECT_NEAR(json.at(k.name).number, k.value, k.tolerance) << k.name;
    }

    // Every number reads back as the very value of the analysis of the same points (round trip).
    const auto six_points = AnalysisTestData::SixPoints();
    const UAnalysis::TResults s = UAnalysis::Analyse({six_points.stimulus, six_points.rating});
    const std::pair<const char*, long double> state[] = {
        {"EstK", s.EstK},     {"EstBeta", s.EstBeta}, {"Sigma0", s.Sigma0},     {"LogLik0", s.LogLik0},
        {"AIC0", s.AIC0},     {"EstK1", s.EstK1},     {"EstBeta1", s.EstBeta1}, {"EstTheta1", s.EstTheta1},
        {"Sigma1", s.Sigma1}, {"LogLik1", s.LogLik1}, {"AIC1", s.AIC1},         {"ChiSquare", s.ChiSquare},
        {"PValue", s.PValue},
    };
    for (const auto& [name, value] : state) EXPECT_TRUE(Platform::SameBits(json.at(name).number, value)) << name;

    // The statistics are present, numbers for this data set, and the call counts are the analysis's.
    for (const char* name : {"LRStatistic", "LRPValue", "AICc0", "AICc1", "RSquared0", "StdErrK", "StdErrBeta",
                             "StdErrK1", "StdErrBeta1", "StdErrTheta1"})
        EXPECT_EQ(json.at(name).kind, JsonReader::Value::Number) << name;
    EXPECT_EQ(json.at("ObjectiveCalls").text, std::to_string(s.ObjectiveCalls));
    EXPECT_EQ(json.at("GradientCalls").text, std::to_string(s.GradientCalls));
    EXPECT_EQ(json.at("ObjectiveEvaluations").text, std::to_string(s.ObjectiveEvaluations));
    EXPECT_LE(s.ObjectiveEvaluations, s.ObjectiveCalls);
    // The version of the program that wrote the line, as --version gives it.
    EXPECT_EQ(json.at("Version").text, Platform::VersionText());
    EXPECT_EQ(json.at("Model2Identified").text, "true");
    EXPECT_EQ(json.at("StatisticsNote").text, "");
    // The fit of the threshold model, the specified one by default, nothing on a bound of its domain.
    EXPECT_EQ(json.at("ThresholdFit").text, "specified");
    EXPECT_EQ(json.at("BoundsReached").text, "");
    EXPECT_EQ(json.at("IntervalEndsAtBound").text, "");
    // file, NumData, the results, the statistics, their notes and counts, the fit and its bounds,
    // the version
    EXPECT_EQ(json.size(), 1u + 1u + 13u + 30u + 3u + 1u);
}

TEST_F(Batch, StatisticsAreNullWhereTheirModelHasNoDegreeOfFreedomOrIsNotIdentified) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> rows;
        const char* note;
        bool model1Errors, tests;  // StdErrBeta and r^2; LR, F and model 2's errors and ends
    };
    const Case cases[] = {
        {"n2.csv",
         {{"10", "3"}, {"40", "6.5"}},
         "two distinct stimuli: model 2 not identified; no residual degree of freedom for model 1",
         false,
         false},
        {"n3.csv",
         {{"10", "3"}, {"20", "4.1"}, {"40", "6.6"}},
         "no residual degree of freedom for model 2",
         true,
         false},
        {"n4.csv", {{"1", "1"}, {"2", "2.2"}, {"4", "3.9"}, {"8", "8.3"}}, "", true, true},
        {"two.csv",
         {{"10", "3"}, {"10", "3.3"}, {"10", "2.8"}, {"40", "6.5"}, {"40", "6.1"}, {"40", "7"}},
         "two distinct stimuli: model 2 not identified",
         true,
         false},
    };
    std::vector<std::string> args{"--json"};
    for (const Case& c : cases) args.push_back(Data(c.name, DataFile(c.rows)));
    const Outcome r = RunArgs(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto json = JsonReader::Parse(lines[i]);
        EXPECT_EQ(json.at("StatisticsNote").text, c.note);
        for (const char* name : {"StdErrBeta", "RSquared0", "BetaLow95"})
            EXPECT_EQ(json.at(name).kind == JsonReader::Value::Number, c.model1Errors) << name;
        for (const char* name : {"LRStatistic", "LRPValue", "FStatistic", "StdErrBeta1", "ChiSquare", "PValue"})
            EXPECT_EQ(json.at(name).kind == JsonReader::Value::Number, c.tests) << name;
        if (!c.tests)
            for (const char* name : {"K1Low95", "Beta1High95", "Theta1Low95", "AICc1", "AkaikeWeight0"})
                EXPECT_EQ(json.at(name).kind, JsonReader::Value::Null) << name;
        // The estimates stay, marked by the note.
        EXPECT_EQ(json.at("EstBeta1").kind, JsonReader::Value::Number);
    }
}

TEST_F(Batch, GlobalFitCarriesItsResultsItsNameAndItsReportLine) {
    // Six points, and ratings that grow like an exponential law, on which the specified fit stops
    // with k1 on its bound: with --threshold-fit global the JSON holds the global fit's figures to
    // the last bit and names it, the bound k1 lies on and the interval end on it; the report is
    // the specified report's layout with one line more after theta1's.
    struct Case {
        const char* name;
        std::vector<long double> stimulus, rating;
        const char* bounds;
    };
    const auto six = AnalysisTestData::SixPoints();
    std::vector<long double> expS, expR;
    for (int i = 0; i < 24; ++i) {
        expS.push_back(5.0L + 4.0L * i);
        expR.push_back(2.0L * std::exp(0.04L * expS.back()) * (1.0L + 0.03L * ((i * 7) % 5 - 2)));
    }
    const Case kCases[] = {{"six.csv", six.stimulus, six.rating, ""}, {"exp.csv", expS, expR, "k1"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> rows;
        for (std::size_t i = 0; i < c.stimulus.size(); ++i)
            rows.push_back({Study::NumberText(c.stimulus[i]), Study::NumberText(c.rating[i])});
        const std::string file = Data(c.name, DataFile(rows));
        const Outcome r = RunArgs({"--json", "--threshold-fit", "global", file});
        ASSERT_EQ(r.status, ::Batch::ExitAllAnalysed) << r.err;
        const auto json = JsonReader::Parse(Lines(r.out).at(0));
        UAnalysis::TOptions global;
        global.ThresholdFit = UAnalysis::TThresholdFit::Global;
        UAnalysis::TResults s;
        const UAnalysis::TDataSet data{c.stimulus, c.rating};
        UAnalysis::Analyse(data, s, nullptr, global);
        EXPECT_EQ(json.at("ThresholdFit").text, "global");
        EXPECT_EQ(json.at("BoundsReached").text, c.bounds);
        for (const auto& [name, value] : {std::pair{"EstK1", s.EstK1},
                                          {"EstBeta1", s.EstBeta1},
                                          {"EstTheta1", s.EstTheta1},
                                          {"Sigma1", s.Sigma1},
                                          {"LogLik1", s.LogLik1}})
            EXPECT_TRUE(Platform::SameBits(json.at(name).number, value)) << name;
        // The statistics follow the global fit: its estimates lie inside their own intervals.
        for (const auto& [low, high, value] :
             {std::tuple{"K1Low95", "K1High95", s.EstK1}, std::tuple{"Beta1Low95", "Beta1High95", s.EstBeta1},
              std::tuple{"Theta1Low95", "Theta1High95", s.EstTheta1}}) {
            if (json.at(low).kind == JsonReader::Value::Number) {
                EXPECT_LE(json.at(low).number, value) << low;
            }
            if (json.at(high).kind == JsonReader::Value::Number) {
                EXPECT_GE(json.at(high).number, value) << high;
            }
        }
        EXPECT_EQ(json.at("IntervalEndsAtBound").text, *c.bounds ? "K1Low95" : "") << Lines(r.out).at(0);
        // No minimiser ran: its counts have no value; the profile's evaluations are counted.
        EXPECT_EQ(json.at("ObjectiveCalls").kind, JsonReader::Value::Null);
        EXPECT_EQ(json.at("GradientCalls").kind, JsonReader::Value::Null);
        EXPECT_GT(s.ObjectiveEvaluations, 0);
        EXPECT_EQ(json.at("ObjectiveEvaluations").text, std::to_string(s.ObjectiveEvaluations));

        const std::string globalReport = dir_.File("global.txt"), specifiedReport = dir_.File("specified.txt");
        ASSERT_EQ(RunArgs({"--threshold-fit", "global", "--report", globalReport, file}).status, 0);
        ASSERT_EQ(RunArgs({"--report", specifiedReport, file}).status, 0);
        const auto g = Lines(ReadBytes(globalReport)), sp = Lines(ReadBytes(specifiedReport));
        ASSERT_EQ(g.size(), sp.size() + 1);
        const auto theta =
            std::find_if(g.begin(), g.end(), [](const std::string& l) { return l.rfind("theta1", 0) == 0; });
        ASSERT_NE(theta, g.end());
        EXPECT_EQ((theta + 1)->rfind("(global least-squares fit over theta1)", 0), 0u);
    }
}

TEST_F(Batch, ManyFilesGoOnPastFailuresEachNamedWithItsMessage) {
    const std::string out = dir_.File("out");
    fs::create_directory(out);
    const std::string good = Data("good.csv", SixPointsFile());
    const std::string badCell = Data("bad-cell.csv", DataFile({{"10", "2"}, {"20", "3"}, {"40", "x4"}}));
    // R = S at 1, 2 and 32: the fit is exact to the last bit, so ln Sigma fails.
    const std::string exact = Data("exact.csv", DataFile({{"1", "1"}, {"2", "2"}, {"32", "32"}}));
    const std::string missing = dir_.File("missing.csv");
    const std::string folder = dir_.File("a-folder.csv");
    fs::create_directory(folder);
    const std::string headerOnly = Data("header-only.csv", "Data-No,Stimulus,Rating\r\n");
    const std::string again = Data("again.csv", DataFile({{"1", "1"}, {"2", "2.2"}, {"4", "3.9"}, {"8", "8.3"}}));

    const Outcome r =
        RunArgs({"--json", "--report-dir", out, good, badCell, exact, missing, folder, headerOnly, again});
    EXPECT_EQ(r.status, ::Batch::ExitSomeFailed);
    // One line per failure on the error stream, in the order of the files.
    EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                                badCell + ": Invalid Value at i = 3",
                                exact + ": Floating point division by zero",
                                missing + ": Cannot open file \"" + missing + "\": No such file or directory",
                                folder + ": Cannot open file \"" + folder + "\": Is a directory",
                                headerOnly + ": Invalid data in input file",
                                headerOnly + ": hint: line 2 is empty where a data line needs 3 items (number, "
                                             "stimulus, rating)",
                            }));

    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 7u);
    const std::string files[] = {good, badCell, exact, missing, folder, headerOnly, again};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto json = JsonReader::Parse(lines[i]);
        EXPECT_EQ(json.at("file").text, files[i]);
        const bool failed = i >= 1 && i <= 5;
        // A failed file carries its error and the version, nothing else: no results of an earlier file.
        EXPECT_EQ(json.size(), failed ? 3u : 49u) << lines[i];
        EXPECT_EQ(json.at("Version").text, Platform::VersionText());
        EXPECT_EQ(json.count("error"), failed ? 1u : 0u) << lines[i];
    }
    EXPECT_EQ(JsonReader::Parse(lines[2]).at("error").text, "Floating point division by zero");

    // The reports: complete for the good files; the exact fit's stops where the window's does,
    // after the "Sigma =" line; files that fail before the analysis write none.
    EXPECT_EQ(ReadBytes(out + "/good.txt"), kSixPointReport);
    const auto exactLines = Lines(ReadBytes(out + "/exact.txt"));
    ASSERT_EQ(exactLines.size(), 1u + 3u + 4u);
    EXPECT_EQ(exactLines.back(), "Sigma =      0.00\r");
    for (const char* none : {"bad-cell.txt", "missing.txt", "a-folder.txt", "header-only.txt"})
        EXPECT_FALSE(fs::exists(out + "/" + none)) << none;
    EXPECT_EQ(Lines(ReadBytes(out + "/again.txt")).size(), 4u + 15u);
}

TEST_F(Batch, UnwritableOutputsFailTheFileWithTheirMessage) {
    const std::string six = Data("six.csv", SixPointsFile());
    const std::string report = dir_.File("no-such-folder/r.txt");
    Outcome r = RunArgs({"--report", report, six});
    EXPECT_EQ(r.status, ::Batch::ExitSomeFailed);
    EXPECT_EQ(r.err, six + ": Cannot create file \"" + report + "\": No such file or directory\n");

    const std::string picture = dir_.File("no-such-folder/g.png");
    r = RunArgs({"--json", "--graph", picture, six});
    EXPECT_EQ(r.status, ::Batch::ExitSomeFailed);
    EXPECT_EQ(r.err, six + ": Cannot write the picture \"" + picture + "\"\n");
    const auto json = JsonReader::Parse(Lines(r.out).at(0));
    EXPECT_EQ(json.at("error").text, "Cannot write the picture \"" + picture + "\"");
}

TEST_F(Batch, MoreRowsThanTheDataSetHoldsAreRefusedAsTheWindowRefusesThem) {
    std::vector<std::pair<std::string, std::string>> rows(UAnalysis::MaxData + 1, {"1", "1"});
    const std::string big = Data("big.csv", DataFile(rows));
    const Outcome r = RunArgs({"--json", big});
    EXPECT_EQ(r.status, ::Batch::ExitSomeFailed);
    EXPECT_EQ(r.err, big + ": Too many data rows: 10001 (at most 10000 can be calculated)\n");
}

TEST_F(Batch, DecimalCommaDataConvertWithTheSeparatorOptionOnly) {
    // Fields holding a decimal comma are quoted, or the comma would split them.
    const std::string comma = Data("comma.csv", DataFile({{"10", "\"2,0\""},
                                                          {"20", "\"2,6\""},
                                                          {"40", "\"4,1\""},
                                                          {"80", "\"6,3\""},
                                                          {"160", "\"9,8\""},
                                                          {"320", "\"15,2\""}}));
    const std::string report = dir_.File("comma.txt");
    Outcome r = RunArgs({"--report", report, "--decimal-separator", ",", comma});
    ASSERT_EQ(r.status, 0) << r.err;
    // The fixed numbers keep the point; AIC, chi-square and p-value take the comma, as the
    // window writes them under a decimal-comma regional setting.
    std::string expected = kSixPointReport;
    for (const char* number : {"-26.2800023", "-32.3953372", "4.05766748", "0.043971"}) {
        std::string withComma = number;
        withComma[withComma.find('.')] = ',';
        expected.replace(expected.find(number), std::strlen(number), withComma);
    }
    EXPECT_EQ(ReadBytes(report), expected);
    // The option holds for the call only.
    EXPECT_EQ(Platform::DecimalSeparator(), '.');

    r = RunArgs({"--report", report, comma});
    EXPECT_EQ(r.status, ::Batch::ExitSomeFailed);
    EXPECT_EQ(r.err, comma + ": Invalid Value at i = 1\n");
}

TEST_F(Batch, UsageErrorsAndHelp) {
    Outcome r = RunArgs({"--bogus", "a.csv"});
    EXPECT_EQ(r.status, ::Batch::ExitUsage);
    EXPECT_EQ(r.err, "magest-batch: unknown option --bogus\nTry 'magest-batch --help' for more information.\n");
    EXPECT_EQ(r.out, "");

    r = RunArgs({"--graph", dir_.File("g.png"), "--size", "0x0", Data("six.csv", SixPointsFile())});
    EXPECT_EQ(r.status, ::Batch::ExitUsage);
    EXPECT_NE(r.err.find("--size"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_.File("g.png")));

    r = RunArgs({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: magest-batch", 0), 0u);
    EXPECT_EQ(r.err, "");
}

// ---- the same code path as the window ----

namespace {

// The window's load and calculate commands on a data file, with the dialogs answered and
// the messages caught: its report bytes and the one message it showed, if any.
class Window {
public:
    Window() {
        Platform::SetFileDialogExecutor([this](Platform::TFileDialog& dialog) {
            dialog.SetFileName(answer_);
            return true;
        });
        previous_ =
            Platform::SetMessageBoxHandler([this](const Platform::TMessageBox& box) { messages_.push_back(box.Text); });
        ShowGraphWindow = [](TFormLS&) {};
    }
    ~Window() {
        Platform::SetFileDialogExecutor(nullptr);
        Platform::SetMessageBoxHandler(previous_);
        ShowGraphWindow = nullptr;
    }

    // The message shown, or empty; the report is written to `report`.
    std::string LoadAndCalculate(const std::string& data, const std::string& report) {
        messages_.clear();
        answer_ = data;
        form_.LoadButton.Click();
        if (messages_.empty()) {
            answer_ = report;
            form_.CalcButton.Click();
        }
        return messages_.empty() ? std::string() : messages_.front();
    }

private:
    TForm1 form_;
    std::string answer_;
    std::vector<std::string> messages_;
    Platform::TMessageBoxHandler previous_;
};

struct SameCase {
    const char* name;
    std::string content;
    char separator;
    const char* message;  // the message that ends the command, empty for a complete report
    // The cause in words that magest-batch puts before the message where the data show it.
    const char* reason = "";
};

std::vector<SameCase> SameCases() {
    auto read = [](const char* file) { return ReadBytes((kExamples / file).string()); };
    return {
        {"six points", SixPointsFile(), '.', ""},
        {"example: power law", read("power-law.csv"), '.', ""},
        {"example: threshold", read("threshold.csv"), '.', ""},
        {"LF line ends, blanks, quotes, extra columns, no last line end",
         "header\n1, 10 ,2.0,x\n2,\"20\",2.6\n3,40,  4.1\n4,80,6.3,,\n5,160,9.8\n6,320,15.2", '.', ""},
        {"Japanese header, Ctrl-Z after the data",
         "\x83\x66\x81\x5B\x83\x5E,S,R\r\n1,1,1.1\r\n2,2,2.1\r\n3,4,3.8\r\n4,8,8.4\r\n\x1A"
         "5,16,99\r\n",
         '.', ""},
        {"decimal comma", DataFile({{"\"1,5\"", "\"1,2\""}, {"3", "\"2,3\""}, {"6", "\"3,9\""}, {"12", "8"}}), ',', ""},
        {"a bad cell", DataFile({{"10", "2"}, {"20", "abc"}}), '.', "Invalid Value at i = 2"},
        {"a comma under the point", DataFile({{"10", "2"}, {"20", "\"3,5\""}}), '.', "Invalid Value at i = 2"},
        {"exact fit", DataFile({{"1", "1"}, {"2", "2"}, {"32", "32"}}), '.', "Floating point division by zero"},
        {"falling ratings", DataFile({{"1", "5"}, {"2", "4"}, {"4", "3.1"}}), '.', "Invalid floating point operation"},
        {"a zero rating", DataFile({{"1", "5"}, {"2", "0"}, {"4", "3.1"}}), '.', "Floating point division by zero",
         "a rating not positive"},
        {"all stimuli equal", DataFile({{"5", "1"}, {"5", "2"}}), '.', "Mat-Inverse Error",
         "fewer than two distinct stimuli"},
        {"a line with two items", DataFile({{"10", "2"}}) + "2,20\r\n", '.', "Invalid data in input file"},
        {"an empty line at the end", SixPointsFile() + "\r\n", '.', "Invalid data in input file"},
    };
}

}  // namespace

TEST_F(Batch, ReportsAndMessagesAreTheWindowsForTheSameData) {
    Window window;
    for (const auto& c : SameCases()) {
        SCOPED_TRACE(c.name);
        const std::string data = Data("data.csv", c.content);
        const std::string windowReport = dir_.File("window.txt"), batchReport = dir_.File("batch.txt");
        fs::remove(windowReport);
        fs::remove(batchReport);

        Platform::SetDecimalSeparator(c.separator);
        const std::string windowMessage = window.LoadAndCalculate(data, windowReport);
        Platform::SetDecimalSeparator('.');
        const Outcome r = RunArgs({"--report", batchReport, "--decimal-separator", std::string(1, c.separator), data});

        EXPECT_EQ(fs::exists(batchReport), fs::exists(windowReport));
        if (fs::exists(windowReport)) {
            EXPECT_EQ(ReadBytes(batchReport), ReadBytes(windowReport));
        }
        const std::string message = c.message;
        if (message.empty()) {
            EXPECT_EQ(windowMessage, "");
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(Lines(ReadBytes(batchReport)).size(), UAnalysis::AnalysisState.Data.Stimulus.size() + 15u);
        } else {
            EXPECT_EQ(r.status, ::Batch::ExitSomeFailed);
            const std::string said = *c.reason ? std::string(c.reason) + " (" + message + ")" : message;
            EXPECT_TRUE(BatchTestSupport::FailureMessages(r.err, data, said)) << r.err;
            // The window's error box adds a full stop to a message that ends in a letter.
            EXPECT_TRUE(windowMessage == message || windowMessage == message + ".") << windowMessage;
        }
    }
}

// ---- pictures ----

namespace {

// Where the graph window puts a data value: W·0.05 + (W·0.87)·x / MaxX and
// H·0.9 − (H·0.8)·y / MaxY, rounded to nearest with ties to even.
int MapX(long double x, int W, long double maxX) {
    return static_cast<int>(std::lrint(W * 0.05L + (W * 0.87L) * x / maxX));
}
int MapY(long double y, int H, long double maxY) {
    return static_cast<int>(std::lrint(H * 0.9L - (H * 0.8L) * y / maxY));
}

// The darkest grey level around (x, y), within `radius` pixels.
int DarkestNear(const QImage& image, int x, int y, int radius) {
    int darkest = 255;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height())
                darkest = std::min(darkest, qGray(image.pixel(px, py)));
        }
    return darkest;
}

// Checks the six-point graph on `image` (W × H): a black dot at each data point, the two
// axes, both curves through their sample points (a pixel darker than `lineLevel` within one
// pixel), and white away from them.
void ExpectSixPointGraph(const QImage& image, int W, int H, int lineLevel) {
    ASSERT_EQ(image.width(), W);
    ASSERT_EQ(image.height(), H);
    const auto d = AnalysisTestData::SixPoints();
    const long double maxX = 320, maxY = 15.2L;
    for (std::size_t i = 0; i < d.stimulus.size(); ++i) {
        const int px = MapX(d.stimulus[i], W, maxX), py = MapY(d.rating[i], H, maxY);
        EXPECT_LT(qGray(image.pixel(px, py)), 64) << "dot " << i + 1 << " at " << px << "," << py;
    }
    // The axes meet at (0.05 W, 0.9 H); the y axis runs up to 0.02 H, the x axis to 0.9635 W.
    EXPECT_LT(DarkestNear(image, MapX(0, W, maxX), MapY(maxY / 2, H, maxY), 1), 64);
    EXPECT_LT(DarkestNear(image, MapX(maxX, W, maxX) + 20, MapY(0, H, maxY), 1), 64);
    // Curve samples, from the results of the analysis: model 1 at i = 250 and 750 (of 1000),
    // model 2 (threshold below 0, so from the origin) at i = 500.
    const UAnalysis::TResults s = UAnalysis::Analyse({d.stimulus, d.rating});
    for (int i : {250, 750}) {
        const long double x = ((maxX * 1.02L) * i) / 1000;
        const long double y = s.EstK * std::exp(s.EstBeta * std::log(x));
        EXPECT_LT(DarkestNear(image, MapX(x, W, maxX), MapY(y, H, maxY), 1), lineLevel) << "model 1 at " << i;
    }
    const long double x2 = (1.02L * maxX * 500) / 1000;
    const long double y2 = s.EstK1 * std::exp(s.EstBeta1 * std::log(x2 - s.EstTheta1));
    EXPECT_LT(DarkestNear(image, MapX(x2, W, maxX), MapY(y2, H, maxY), 1), lineLevel) << "model 2";
    // Below the curves on the right, nothing is drawn.
    EXPECT_EQ(DarkestNear(image, W * 8 / 10, H * 8 / 10, 5), 255);
}

}  // namespace

TEST_F(Batch, PngHasTheDotsAndCurvesWhereTheWindowPutsThemAtTheRequestedSize) {
    struct Case {
        std::vector<std::string> sizeArgs;
        int W, H;
    };
    const Case cases[] = {{{"--size", "900x600"}, 900, 600}, {{}, 1200, 800}, {{"--size", "640x1000"}, 640, 1000}};
    const std::string six = Data("six.csv", SixPointsFile());
    for (const auto& c : cases) {
        const std::string picture = dir_.File("six.png");
        std::vector<std::string> args{"--json", "--graph", picture};
        args.insert(args.end(), c.sizeArgs.begin(), c.sizeArgs.end());
        args.push_back(six);
        const Outcome r = RunArgs(args);
        ASSERT_EQ(r.status, 0) << r.err;
        QImage image;
        ASSERT_TRUE(image.load(QString::fromStdString(picture), "PNG"));
        ExpectSixPointGraph(image, c.W, c.H, 128);
    }
}

TEST_F(Batch, SvgOpensInARendererWithTheSameDrawing) {
    const std::string picture = dir_.File("six.svg");
    const Outcome r = RunArgs({"--json", "--graph", picture, "--size", "900x600", Data("six.csv", SixPointsFile())});
    ASSERT_EQ(r.status, 0) << r.err;
    QSvgRenderer svg(QString::fromStdString(picture));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 900, 600));
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        svg.render(&painter);
    }
    // The renderer smooths its lines: a one-pixel line spreads over two pixels of lighter grey.
    ExpectSixPointGraph(image, 900, 600, 200);

    // An outside converter, where one is installed (not needed for the build).
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") == 0) {
        const std::string png = dir_.File("converted.png");
        const std::string command = "rsvg-convert -o '" + png + "' '" + picture + "' 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        QImage converted;
        EXPECT_TRUE(converted.load(QString::fromStdString(png)));
    }
}

TEST_F(Batch, GraphDirDrawsEachAnalysedFileAndNoneForAFailedOne) {
    const std::string pictures = dir_.File("pictures");
    fs::create_directory(pictures);
    const std::string six = Data("six.csv", SixPointsFile());
    const std::string bad = Data("bad.csv", DataFile({{"10", "2"}, {"20", "abc"}}));
    const std::string threshold = (kExamples / "threshold.csv").string();
    const Outcome r = RunArgs({"--graph-dir", pictures, "--graph-format", "svg", six, bad, threshold});
    EXPECT_EQ(r.status, ::Batch::ExitSomeFailed);
    EXPECT_EQ(r.err, bad + ": Invalid Value at i = 2\n");
    EXPECT_EQ(r.out, "");  // several files: no report goes to standard output
    EXPECT_TRUE(QSvgRenderer(QString::fromStdString(pictures + "/six.svg")).isValid());
    EXPECT_TRUE(QSvgRenderer(QString::fromStdString(pictures + "/threshold.svg")).isValid());
    EXPECT_FALSE(fs::exists(pictures + "/bad.svg"));
}
