// The bad-input corpus (tests/corpus/BadInputCorpus.h) through magest-batch, run as a program
// with a report and a picture asked for: each file gives its exit status, its one message on
// standard error, a report that is complete only when the analysis ends (none when it never
// starts), a picture only for an analysed file, and ends within a few seconds. Each unwritable
// report path gives its input/output error for the six-point example.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../analysis/AnalysisTestData.h"
#include "BatchTestSupport.h"
#include "corpus/BadInputCorpus.h"
#include "support/TempDir.h"

using BadInputCorpus::TCase;
using BadInputCorpus::TPathCase;
using BadInputCorpus::TStop;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    bool ended = false;  // the program exited by itself within the time limit
    int status = -1;     // its exit status (-1 when it did not exit normally: a crash)
    double seconds = 0;
    std::string out, err;
};

// Runs magest-batch with `args`, its output caught in files of `scratch`; kills it when it runs
// longer than `limit` seconds.
Outcome RunWithLimit(const std::vector<std::string>& args, const TestSupport::TempDir& scratch, double limit) {
    const std::string program = BatchTestSupport::ProgramPath();
    const std::string outPath = scratch.File("stdout.bin"), errPath = scratch.File("stderr.bin");
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Outcome o;
    if (rc != 0) {
        o.err = "posix_spawn failed for " + program;
        return o;
    }
    int wstatus = 0;
    for (;;) {
        if (waitpid(pid, &wstatus, WNOHANG) == pid) {
            o.ended = true;
            break;
        }
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (o.ended && WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
    o.out = TestSupport::ReadBytes(outPath);
    o.err = TestSupport::ReadBytes(errPath);
    return o;
}

class BatchCorpus : public ::testing::TestWithParam<TCase> {};

// The programs name the cause in a researcher's words before the window's message, where the data
// show it (the window's own message is unchanged).
struct TReason {
    const char* name;
    const char* reason;
};
constexpr TReason kReasons[] = {
    {"RatingZero", "a rating not positive"},
    {"RatingNegative", "a rating not positive"},
    {"RatingTenToTheMinus4951", "a rating not positive"},  // read as 0
    {"StimulusZero", "a stimulus not positive"},
    {"StimulusNegative", "a stimulus not positive"},
    {"IdenticalStimuli", "fewer than two distinct stimuli"},
    {"OneRow", "too few points"},
    {"EqualRatings", "the ratings are all equal"},
};

std::string ProgramMessage(const TCase& c) {
    for (const TReason& r : kReasons)
        if (c.name == r.name) return std::string(r.reason) + " (" + c.message + ")";
    return c.message;
}

}  // namespace

TEST_P(BatchCorpus, EachFileGivesTheOutcomeOfTheTableWithinSeconds) {
    const TCase& c = GetParam();
    SCOPED_TRACE(c.why);
    TestSupport::TempDir dir, scratch;
    const std::string data = dir.File("data.csv"), report = dir.File("report.txt"), picture = dir.File("graph.png");
    TestSupport::WriteBytes(data, c.bytes());

    const Outcome o = RunWithLimit({"--report", report, "--graph", picture, "--size", "300x200", data}, scratch,
                                   BadInputCorpus::kSecondsPerFile);
    ASSERT_TRUE(o.ended) << "still running after " << BadInputCorpus::kSecondsPerFile << " s";
    const bool analysed = c.stop == TStop::None;
    EXPECT_EQ(o.status, analysed ? 0 : 1) << o.err;
    if (analysed)
        EXPECT_EQ(o.err, "");
    else
        EXPECT_TRUE(BatchTestSupport::FailureMessages(o.err, data, ProgramMessage(c))) << o.err;
    EXPECT_EQ(o.out, "");

    const std::string text = fs::exists(report) ? TestSupport::ReadBytes(report) : "";
    switch (c.stop) {
        case TStop::None:
            EXPECT_TRUE(BadInputCorpus::LooksComplete(text));
            EXPECT_TRUE(BadInputCorpus::StartsWithHeaderAndListing(text, c.rows));
            if (c.sixPointReport) {
                EXPECT_EQ(text, AnalysisTestData::SixPointReport());
            }
            break;
        case TStop::Load:
        case TStop::Conversion:
            EXPECT_FALSE(fs::exists(report)) << "the report is opened only after the conversion";
            break;
        case TStop::Analysis:
            // The report keeps the lines written before the error and never looks complete.
            EXPECT_TRUE(BadInputCorpus::StartsWithHeaderAndListing(text, c.rows));
            EXPECT_FALSE(BadInputCorpus::LooksComplete(text));
            break;
    }
    if (analysed) {
        EXPECT_EQ(TestSupport::ReadBytes(picture).substr(0, 8), "\x89PNG\r\n\x1a\n");
    } else {
        EXPECT_FALSE(fs::exists(picture)) << "a picture only for an analysed file";
    }
}

INSTANTIATE_TEST_SUITE_P(BadInput, BatchCorpus, ::testing::ValuesIn(BadInputCorpus::Cases()),
                         [](const ::testing::TestParamInfo<TCase>& info) { return info.param.name; });

namespace {

class BatchReportPaths : public ::testing::TestWithParam<TPathCase> {};

}  // namespace

TEST_P(BatchReportPaths, AnUnwritableReportFailsTheFileWithItsInputOutputError) {
    const TPathCase& c = GetParam();
    SCOPED_TRACE(c.why);
    TestSupport::TempDir dir, scratch;
    const std::string path = c.path(dir.Path().string());
    if (path == "/dev/full" && !fs::exists(path)) GTEST_SKIP() << "this system has no /dev/full";
    const std::string data = dir.File("six.csv");
    TestSupport::WriteBytes(data, BadInputCorpus::kHeader + BadInputCorpus::SixPointLines());

    const Outcome o = RunWithLimit({"--report", path, data}, scratch, BadInputCorpus::kSecondsPerFile);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, data + ": " + c.message(path) + "\n");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

INSTANTIATE_TEST_SUITE_P(BadInput, BatchReportPaths, ::testing::ValuesIn(BadInputCorpus::PathCases()),
                         [](const ::testing::TestParamInfo<TPathCase>& info) { return info.param.name; });
