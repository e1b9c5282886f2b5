// What both command-line programs share, run as programs: --version, the common options read
// alike (the same values taken, the same message for each mistake), and standard output checked
// like every file (a full disk behind it fails the run with a message and status 1).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "cli/BatchOptions.h"
#include "cli/StudyOptions.h"
#include "platform/Version.h"
#include "study/StudyFixture.h"
#include "support/TempDir.h"

namespace {

using TestSupport::TempDir;

using BatchTestSupport::StudyProgramPath;

// A program under test. `name` is the text expected at the start of its `--version` line, so it
// has to match what the executable prints, letter for letter; `path` is the executable to run.
struct Program {
    const char* name;
    std::string path;
};

std::vector<Program> Programs() {
    return {{"magest-batch", BatchTestSupport::ProgramPath()}, {"magest-study", StudyProgramPath()}};
}

// The version output is compared whole, so an extra line, a missing line end or anything on the
// error stream fails the test. The help text is only searched.
TEST(Programs, VersionGivesTheNameAndVersionAndHelpNamesIt) {
    TempDir dir;
    for (const Program& p : Programs()) {
        SCOPED_TRACE(p.name);
        const auto version = BatchTestSupport::RunProgramAt(p.path, {"--version"}, dir.Path().string(), dir);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string(p.name) + " " + std::string(Platform::VersionText()) + "\n");
        EXPECT_EQ(version.err, "");
        const auto help = BatchTestSupport::RunProgramAt(p.path, {"--help"}, dir.Path().string(), dir);
        EXPECT_EQ(help.status, 0);
        // The line end and two spaces before `--version` tie the match to the start of an option's
        // line, and the space after it ends the name, so a mention in the middle of a sentence
        // doesn't count.
        EXPECT_NE(help.out.find("\n  --version "), std::string::npos);
    }
}

TEST(Programs, AFullStandardOutputFailsTheRunWithAMessage) {
    TempDir dir;
    const std::string data = dir.File("six.csv"), table = dir.File("study.csv");
    TestSupport::WriteBytes(data, BatchTestSupport::SixPointsFile());
    TestSupport::WriteBytes(table, StudyFixture::kStudyTable);
    // The rows hold `data` and `table`, so both files must be named and written before a row is
    // run. They range from long results to the few bytes of `--version`; output that short can sit
    // in a buffer, where a failed write shows only once it is flushed.
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
    } const kCases[] = {
        {"batch JSON lines", BatchTestSupport::ProgramPath(), {"--json", data}},
        {"batch report", BatchTestSupport::ProgramPath(), {data}},
        {"batch help", BatchTestSupport::ProgramPath(), {"--help"}},
        {"study JSON", StudyProgramPath(), {"--json", table}},
        {"study summary", StudyProgramPath(), {table}},
        {"study version", StudyProgramPath(), {"--version"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // `/dev/full` can be opened as usual, but each write to it fails with ENOSPC, whose system
        // text is looked for below. The error stream is captured apart from it, so the message can
        // still be read.
        const auto r = BatchTestSupport::RunProgramAt(c.program, c.args, dir.Path().string(), dir, {}, "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    }
}

// Each common option given to both programs: the same value taken, or the same message.
TEST(Programs, CommonOptionsAreReadAlikeByBoth) {
    // `option` needs exactly a name and a value, since both are read by index below. The rows sit
    // on the limits: 256 jobs are taken and 257 refused, `10000x1` joins the largest width to the
    // smallest height, and `0x5` is a width of zero.
    struct Case {
        std::vector<std::string> option;
        const char* message;  // "" when the value is taken
    } const kCases[] = {
        {{"--decimal-separator", ","}, ""},
        {{"--decimal-separator", "."}, ""},
        {{"--decimal-separator", ";"}, "--decimal-separator must be . or , not \";\""},
        {{"--decimal-separator", ""}, "--decimal-separator must be . or , not \"\""},
        {{"--jobs", "256"}, ""},
        {{"--jobs", "257"}, "--jobs must be a whole number from 1 to 256, not \"257\""},
        {{"--jobs", "+3"}, "--jobs must be a whole number from 1 to 256, not \"+3\""},
        {{"--size", "10000x1"}, ""},
        {{"--size", "0x5"},
         "--size must be WIDTHxHEIGHT in pixels, each from 1 to 10000 (for example 1200x800), not \"0x5\""},
        {{"--graph-format", "gif"}, "--graph-format must be png or svg, not \"gif\""},
        {{"--encoding", "latin1"}, "--encoding must be utf-8 or cp932, not \"latin1\""},
        {{"--delimiter", "|"}, "--delimiter must be , or ; or tab, not \"|\""},
        {{"--threshold-fit", "global"}, ""},
        {{"--threshold-fit", "specified"}, ""},
        {{"--threshold-fit", "Global"}, "--threshold-fit must be specified or global, not \"Global\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.option[0] + " " + c.option[1]);
        std::vector<std::string> args = c.option;
        args.push_back("--help");  // the options are read; the checks together are skipped
        // Made anew for each row, so that neither a value nor a message of the row before can
        // carry over.
        Batch::TOptions batch;
        StudyCli::TOptions study;
        std::string batchError, studyError;
        const bool batchRead = Batch::ParseOptions(args, batch, batchError);
        const bool studyRead = StudyCli::ParseOptions(args, study, studyError);
        // An empty message marks a row whose value is taken, so the row itself decides whether
        // both parsers must succeed.
        EXPECT_EQ(batchRead, *c.message == '\0');
        EXPECT_EQ(studyRead, *c.message == '\0');
        EXPECT_EQ(batchError, c.message);
        EXPECT_EQ(studyError, c.message);
        // A failed EXPECT doesn't end the test, so this keeps the values from being compared after
        // a refusal.
        if (batchRead && studyRead) {
            // Fields the row doesn't set are compared too, so the defaults of both programs must
            // agree: the `--jobs 256` row also compares width and height.
            const Cli::TCommonOptions& b = batch;
            EXPECT_EQ(b.DecimalSeparator, study.Request.Reading.DecimalSeparator);
            EXPECT_EQ(b.Jobs, study.Request.Jobs);
            EXPECT_EQ(b.Width, study.Files.Width);
            EXPECT_EQ(b.Height, study.Files.Height);
            EXPECT_EQ(b.ThresholdFit, study.Request.ThresholdFit);
            // Agreement alone would pass if both programs read the value wrongly; this ties it to
            // the row's text. Rows for other options thereby require a default other than Global.
            EXPECT_EQ(b.ThresholdFit == UAnalysis::TThresholdFit::Global, c.option[1] == "global");
        }
    }
}

// A value or a path that a message quotes is shown briefly and printably: control bytes escaped,
// at most 60 characters, then the whole length in bytes.
TEST(Programs, MessagesQuoteLongAndControlCharacterValuesBriefly) {
    const std::string x100(100, 'x');
    // The dots stand inside the quotes and the size after them; the size counts the whole value,
    // not the part shown.
    const std::string x100Quoted = "\"" + std::string(60, 'x') + "...\" (100 bytes)";
    // Says which parsers a row goes to, for options or messages that only one program has.
    enum TProgram { Both, BatchOnly, StudyOnly };
    // The cut counts from the start of the whole value: `/nonexistent-` has 13 characters, so 47
    // of the x's fit into the 60, and the size is 13 + 100 = 113 bytes. The row with `\x7f` is
    // there because that control byte lies above the printable range, where a test for bytes below
    // 0x20 would miss it.
    struct Case {
        TProgram program;
        std::vector<std::string> args;
        std::string message;
    } const kCases[] = {
        {Both, {"--encoding", x100, "a.csv"}, "--encoding must be utf-8 or cp932, not " + x100Quoted},
        {Both, {"--delimiter", "\x1b[2J", "a.csv"}, "--delimiter must be , or ; or tab, not \"\\x1b[2J\""},
        {Both, {"--jobs", "4\n", "a.csv"}, "--jobs must be a whole number from 1 to 256, not \"4\\x0a\""},
        {Both,
         {"--threshold-fit", "global\t", "a.csv"},
         "--threshold-fit must be specified or global, not \"global\\x09\""},
        {Both, {"--bogus\x1b[0m", "a.csv"}, "unknown option --bogus\\x1b[0m"},
        {BatchOnly,
         {"--arithmetic", x100, "a.csv"},
         "--arithmetic must be fast, plain, no-side, no-recent or no-screening, not " + x100Quoted},
        {BatchOnly,
         {"--report-dir", "/nonexistent-" + x100, "a.csv"},
         "--report-dir: \"/nonexistent-" + std::string(47, 'x') + "...\" (113 bytes) is not an existing folder"},
        {BatchOnly,
         {"--graph", "g\r.jpg", "a.csv"},
         "--graph: the picture's name must end in .png or .svg: \"g\\x0d.jpg\""},
        {StudyOnly, {"--fit", "means\x7f", "a.csv"}, "--fit must be means or points, not \"means\\x7f\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.message);
        // Each condition excludes only the other program's rows, so a `Both` row passes through
        // the two blocks and must give the same message in each.
        if (c.program != StudyOnly) {
            Batch::TOptions options;
            std::string error;
            EXPECT_FALSE(Batch::ParseOptions(c.args, options, error));
            EXPECT_EQ(error, c.message);
        }
        if (c.program != BatchOnly) {
            StudyCli::TOptions options;
            std::string error;
            EXPECT_FALSE(StudyCli::ParseOptions(c.args, options, error));
            EXPECT_EQ(error, c.message);
        }
    }
}

}  // namespace
