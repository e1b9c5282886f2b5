// The command line of magest-batch: what it accepts, what it refuses with which message, and
// where each data file's report and picture go.
#include <gtest/gtest.h>

#include "cli/BatchOptions.h"
#include "support/TempDir.h"

using Batch::ParseOptions;
using Batch::TOptions;
using Batch::TReportTarget;

namespace {

// GoogleTest builds a new fixture object for each test, so every test works with its own dir_.
class BatchOptions : public ::testing::Test {
protected:
    // Arguments with "DIR" replaced by an existing folder.
    std::vector<std::string> Args(std::vector<std::string> args) const {
        // The search is case-sensitive, so the lower-case "--report-dir" is left alone while
        // "--graph-dir=DIR" becomes "--graph-dir=" followed by the folder's path. Only the first
        // "DIR" of an argument is replaced.
        for (auto& a : args)
            if (const auto at = a.find("DIR"); at != std::string::npos) a.replace(at, 3, dir_.Path().string());
        // The parameter is a copy, so the replacement never reaches the constant tables that the
        // tests pass in.
        return args;
    }
    TestSupport::TempDir dir_;
};

// The arguments are kept with "DIR" still in them, because the folder's path is known only while a
// test runs. The message is compared as a beginning in every row.
struct BadCase {
    std::vector<std::string> args;
    std::string message;  // the whole message, or its beginning when it names a path
};

// Rows about one option carry whatever else is needed to reach that option's own message: the
// malformed --size values come with --graph, since --size without a picture is refused for that
// reason instead. 10001 lies one above the largest accepted side, and 99999999999 does not fit a
// 32-bit integer. In the last two rows both files lead to one output: x/data.csv and y/data.csv to
// data.txt in the folder, data.csv and data.txt to data.png.
const BadCase kBadCases[] = {
    {{}, "no data file given"},
    {{"--json"}, "no data file given"},
    {{"--frobnicate", "a.csv"}, "unknown option --frobnicate"},
    {{"-x", "a.csv"}, "unknown option -x"},
    {{"--report"}, "--report needs a value"},
    {{"a.csv", "--report="}, "--report needs a value"},
    {{"--json=yes", "a.csv"}, "--json takes no value"},
    {{"--json", "--json", "a.csv"}, "--json is given twice"},
    {{"--report", "r.txt", "--report-dir", "DIR", "a.csv"}, "--report and --report-dir cannot be used together"},
    {{"--graph", "g.png", "--graph-dir", "DIR", "a.csv"}, "--graph and --graph-dir cannot be used together"},
    {{"--report", "r.txt", "a.csv", "b.csv"}, "--report takes one data file; use --report-dir for several"},
    {{"--graph", "g.png", "--json", "a.csv", "b.csv"}, "--graph takes one data file; use --graph-dir for several"},
    {{"--graph", "g.jpg", "a.csv"}, "--graph: the picture's name must end in .png or .svg: \"g.jpg\""},
    {{"--graph", "g.png", "--size", "0x0", "a.csv"}, "--size must be WIDTHxHEIGHT in pixels"},
    {{"--jobs", "0", "a.csv"}, "--jobs must be a whole number from 1 to 256"},
    {{"--jobs", "2x", "a.csv"}, "--jobs must be a whole number from 1 to 256"},
    {{"--graph", "g.png", "--size", "1200", "a.csv"}, "--size must be WIDTHxHEIGHT in pixels"},
    {{"--graph", "g.png", "--size", "-5x10", "a.csv"}, "--size must be WIDTHxHEIGHT in pixels"},
    {{"--graph", "g.png", "--size", "10001x10", "a.csv"}, "--size must be WIDTHxHEIGHT in pixels"},
    {{"--graph", "g.png", "--size", "99999999999x10", "a.csv"}, "--size must be WIDTHxHEIGHT in pixels"},
    {{"--graph", "g.png", "--size", "12.5x10", "a.csv"}, "--size must be WIDTHxHEIGHT in pixels"},
    {{"--size", "900x600", "a.csv"}, "--size applies to --graph or --graph-dir"},
    {{"--graph-format", "svg", "a.csv"}, "--graph-format applies to --graph-dir"},
    {{"--graph-dir", "DIR", "--graph-format", "gif", "a.csv"}, "--graph-format must be png or svg, not \"gif\""},
    {{"--decimal-separator", ",,", "a.csv"}, "--decimal-separator must be . or , not"},
    {{"--decimal-separator", "", "a.csv"}, "--decimal-separator must be . or , not"},
    {{"--decimal-separator", "5", "a.csv"}, "--decimal-separator must be . or , not"},
    {{"--decimal-separator", "e", "a.csv"}, "--decimal-separator must be . or , not"},
    {{"--decimal-separator", "-", "a.csv"}, "--decimal-separator must be . or , not"},
    {{"--decimal-separator", " ", "a.csv"}, "--decimal-separator must be . or , not"},
    {{"--decimal-separator", ";", "a.csv"}, "--decimal-separator must be . or , not \";\""},
    {{"--arithmetic", "slow", "a.csv"},
     "--arithmetic must be fast, plain, no-side, no-recent or no-screening, not \"slow\""},
    {{"--arithmetic", "Plain", "a.csv"}, "--arithmetic must be fast, plain, no-side, no-recent or no-screening"},
    {{"--arithmetic=", "a.csv"}, "--arithmetic needs a value"},
    {{"a.csv", "b.csv"}, "several data files need --report-dir, --graph-dir or --json"},
    {{"--report-dir", "/nonexistent-magest-folder", "a.csv"},
     "--report-dir: \"/nonexistent-magest-folder\" is not an existing folder"},
    {{"--graph-dir", "/nonexistent-magest-folder", "a.csv"},
     "--graph-dir: \"/nonexistent-magest-folder\" is not an existing folder"},
    // Two data files whose outputs would overwrite each other.
    {{"--report-dir", "DIR", "x/data.csv", "y/data.csv"}, "--report-dir: \"x/data.csv\" and \"y/data.csv\" would both"},
    {{"--graph-dir", "DIR", "data.csv", "data.txt"}, "--graph-dir: \"data.csv\" and \"data.txt\" would both"},
};

}  // namespace

// Expectations rather than assertions are used here, so a row that fails does not keep the later
// rows from being checked.
TEST_F(BatchOptions, InvalidCommandLinesAreRefusedWithAClearMessage) {
    for (const auto& c : kBadCases) {
        // Options and message start afresh for each row, so a text left by the row before cannot
        // pass for this row's message.
        TOptions options;
        std::string error;
        const auto args = Args(c.args);
        EXPECT_FALSE(ParseOptions(args, options, error)) << c.message;
        // substr cuts the error to the length of the expected text. An error shorter than that is
        // taken whole and simply compares unequal, without an exception. Rows that end in "must be
        // . or , not" rely on the cut, as the refused value follows there.
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << "got: " << error;
    }
}

// Existing is not enough for a folder option: a path that names a regular file gets the same
// message as a path that does not exist.
TEST_F(BatchOptions, ReportDirWithADataFileThatIsAFileIsRefused) {
    TOptions options;
    std::string error;
    const std::string file = dir_.File("plain-file");
    // The file must be there before the call, or this would only repeat the table's case of a
    // folder that does not exist.
    TestSupport::WriteBytes(file, "x");
    EXPECT_FALSE(ParseOptions({"--report-dir", file, "a.csv"}, options, error));
    // The path is known in full here, so the whole message is compared and not just its beginning.
    EXPECT_EQ(error, "--report-dir: \"" + file + "\" is not an existing folder");
}

// One options object goes through three calls in turn, so the later expectations also show that a
// call replaces what the previous one stored.
TEST_F(BatchOptions, DefaultsAndEveryOptionInBothSpellings) {
    TOptions o;
    std::string error;
    // A refusal ends the test here, since the expectations below read what the call has filled in.
    ASSERT_TRUE(ParseOptions({"six.csv"}, o, error)) << error;
    EXPECT_EQ(o.DataFiles, std::vector<std::string>{"six.csv"});
    EXPECT_EQ(o.Width, 1200);
    EXPECT_EQ(o.Height, 800);
    EXPECT_FALSE(o.Json);
    // The separator is optional, which keeps "not given" distinct from an explicit point.
    EXPECT_FALSE(o.DecimalSeparator.has_value());

    // Values are given both after "=" and as the next argument. Reports and pictures may share one
    // folder because their suffixes differ: a.txt beside a.svg.
    ASSERT_TRUE(ParseOptions(Args({"--json", "--graph-dir=DIR", "--graph-format", "svg", "--size=900x600",
                                   "--decimal-separator=,", "--report-dir", "DIR", "a.csv", "b.csv"}),
                             o, error))
        << error;
    EXPECT_TRUE(o.Json);
    EXPECT_EQ(o.GraphDir, dir_.Path().string());
    EXPECT_EQ(o.ReportDir, dir_.Path().string());
    EXPECT_EQ(o.GraphFormat, "svg");
    EXPECT_EQ(o.Width, 900);
    EXPECT_EQ(o.Height, 600);
    // An optional compares equal to a character only when it holds one, so this also checks that
    // the value is set.
    EXPECT_EQ(o.DecimalSeparator, ',');
    // Exactly two names are expected: six.csv from the first call must be gone.
    EXPECT_EQ(o.DataFiles, (std::vector<std::string>{"a.csv", "b.csv"}));

    // The extreme sizes are accepted; "X" works as well as "x".
    ASSERT_TRUE(ParseOptions({"--graph", "g.SVG", "--size", "1X10000", "a.csv"}, o, error)) << error;
    // The number before the "X" is the width: "1X10000" gives width 1 and height 10000. The
    // picture's name also shows that the suffix is matched without regard to case, as "g.SVG"
    // passes.
    EXPECT_EQ(o.Width, 1);
    EXPECT_EQ(o.Height, 10000);
}

// ParseOptions only records the choice; AnalysisOptions turns it into the analyser's switches, and
// those are what is compared.
TEST_F(BatchOptions, EachArithmeticSwitchesOffItsOwnPathsAndKeepsTheFit) {
    // The four flags are the values expected in the analyser's options, in the order
    // PlainArithmetic, SideJudgement, RecentSums, QuickScreening.
    struct Case {
        std::vector<std::string> args;
        bool plain, side, recent, screening;
    };
    // Leaving the option out must equal "fast". "plain" sets its own flag and leaves the other
    // three on, while each "no-" value clears exactly one: no-recent gives false, true, false,
    // true.
    const Case cases[] = {
        {{}, false, true, true, true},
        {{"--arithmetic", "fast"}, false, true, true, true},
        {{"--arithmetic", "plain"}, true, true, true, true},
        {{"--arithmetic=no-side"}, false, false, true, true},
        {{"--arithmetic", "no-recent"}, false, true, false, true},
        {{"--arithmetic", "no-screening"}, false, true, true, false},
    };
    for (const auto& c : cases) {
        // Every arithmetic is paired with both fits, twelve command lines in all, to show that
        // neither option disturbs the other.
        for (const char* fit : {"specified", "global"}) {
            std::vector<std::string> args = c.args;
            // The data file is part of the insertion because a command line without one is
            // refused.
            args.insert(args.end(), {"--threshold-fit", fit, "a.csv"});
            std::string line;
            for (const auto& a : args) line += a + " ";
            // The trace adds the whole command line to any failure inside this pass of the loop,
            // which the flags alone would not identify.
            SCOPED_TRACE(line);
            TOptions o;
            std::string error;
            ASSERT_TRUE(ParseOptions(args, o, error)) << error;
            const UAnalysis::TOptions analysis = Batch::AnalysisOptions(o);
            EXPECT_EQ(analysis.PlainArithmetic, c.plain);
            EXPECT_EQ(analysis.SideJudgement, c.side);
            EXPECT_EQ(analysis.RecentSums, c.recent);
            EXPECT_EQ(analysis.QuickScreening, c.screening);
            // The conversion to std::string makes this a comparison of text; two plain character
            // pointers would be compared by address.
            EXPECT_EQ(analysis.ThresholdFit, std::string(fit) == "global" ? UAnalysis::TThresholdFit::Global
                                                                          : UAnalysis::TThresholdFit::Specified);
        }
    }
}

TEST_F(BatchOptions, DoubleDashMakesEveryLaterArgumentADataFile) {
    TOptions o;
    std::string error;
    // The first --json is needed: two data files without it or an output folder would be refused.
    // The second, after "--", is a file name.
    ASSERT_TRUE(ParseOptions({"--json", "--", "--json", "-x.csv"}, o, error)) << error;
    // The "--" itself is dropped and does not appear among the data files.
    EXPECT_EQ(o.DataFiles, (std::vector<std::string>{"--json", "-x.csv"}));
    // A lone "-" is a name, not an option.
    ASSERT_TRUE(ParseOptions({"-"}, o, error)) << error;
    EXPECT_EQ(o.DataFiles, std::vector<std::string>{"-"});
}

// Neither accepted command line would pass without the help option: the first has no data file,
// the second has two and nowhere to put their results.
TEST_F(BatchOptions, HelpSkipsTheOtherChecks) {
    TOptions o;
    std::string error;
    EXPECT_TRUE(ParseOptions({"--help"}, o, error));
    EXPECT_TRUE(o.Help);
    EXPECT_TRUE(ParseOptions({"-h", "a.csv", "b.csv"}, o, error));
    EXPECT_TRUE(o.Help);
    // An unknown option before it is still an error.
    EXPECT_FALSE(ParseOptions({"--nope", "--help"}, o, error));
}

TEST_F(BatchOptions, WhereReportsAndPicturesGo) {
    const std::string dir = dir_.Path().string();
    // The index picks one of the parsed data files, counted from 0. An empty path stands for no
    // file to write.
    struct Case {
        std::vector<std::string> args;
        std::size_t index;
        TReportTarget::TKind report;
        std::string reportPath, graphPath;
    };
    // Only the last suffix is replaced and the data file's own folder is dropped: index 1 of the
    // first folder case turns other/y.data.CSV into y.data.txt and y.data.png. A name without a
    // suffix, like noext, just gains one. With two files and only --graph-dir there is no report
    // at all.
    const Case cases[] = {
        // A single file with no destination: the report to standard output.
        {{"a.csv"}, 0, TReportTarget::StandardOutput, "", ""},
        {{"--graph", "g.png", "a.csv"}, 0, TReportTarget::StandardOutput, "", "g.png"},
        // --json takes standard output: the report goes nowhere unless asked for.
        {{"--json", "a.csv"}, 0, TReportTarget::None, "", ""},
        {{"--json", "--report", "r.txt", "a.csv"}, 0, TReportTarget::File, "r.txt", ""},
        {{"--report", "r.txt", "a.csv"}, 0, TReportTarget::File, "r.txt", ""},
        // Folders: the data file's name with its suffix replaced.
        {{"--report-dir", "DIR", "--graph-dir", "DIR", "in/x.csv", "other/y.data.CSV"},
         1,
         TReportTarget::File,
         dir + "/y.data.txt",
         dir + "/y.data.png"},
        {{"--report-dir", "DIR", "--graph-dir", "DIR", "--graph-format", "svg", "noext"},
         0,
         TReportTarget::File,
         dir + "/noext.txt",
         dir + "/noext.svg"},
        {{"--graph-dir", "DIR", "a.csv", "b.csv"}, 0, TReportTarget::None, "", dir + "/a.png"},
    };
    for (const auto& c : cases) {
        TOptions o;
        std::string error;
        ASSERT_TRUE(ParseOptions(Args(c.args), o, error)) << error;
        // Both targets are worked out from the parsed options and the index alone; the data files
        // named here are never created.
        const auto report = Batch::ReportTarget(o, c.index);
        EXPECT_EQ(report.Kind, c.report) << c.args.back();
        EXPECT_EQ(report.Path, c.reportPath);
        // GraphTarget returns just a path, so an empty string is its way of saying that no picture
        // is wanted.
        EXPECT_EQ(Batch::GraphTarget(o, c.index), c.graphPath);
    }
}

TEST_F(BatchOptions, HelpTextDocumentsEveryOptionExitStatusAndJsonField) {
    // The text is searched for each word separately, so their order and the wording around them
    // are free to change. The short exit statuses are looked for with two leading blanks, which
    // keeps a digit inside a larger number from matching, and "error" with its quotes, as the JSON
    // key is written.
    const std::string help = Batch::HelpText();
    for (const char* word : {"--report",
                             "--report-dir",
                             "--graph",
                             "--graph-dir",
                             "--graph-format",
                             "--size",
                             "--json",
                             "--decimal-separator",
                             "--arithmetic fast|plain|no-side|no-recent|no-screening",
                             "--help",
                             "Exit status",
                             "  0",
                             "  1",
                             "  2",
                             "  130",
                             "143",
                             "NumData",
                             "EstK",
                             "EstBeta",
                             "Sigma0",
                             "LogLik0",
                             "AIC0",
                             "EstK1",
                             "EstBeta1",
                             "EstTheta1",
                             "Sigma1",
                             "LogLik1",
                             "AIC1",
                             "ChiSquare",
                             "PValue",
                             "LRStatistic",
                             "LRPValue",
                             "AICc0",
                             "AICc1",
                             "RSquared0",
                             "StdErrK",
                             "StdErrBeta",
                             "StdErrK1",
                             "StdErrBeta1",
                             "StdErrTheta1",
                             "Model2Identified",
                             "StatisticsNote",
                             "ObjectiveCalls",
                             "GradientCalls",
                             "\"error\""})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}
