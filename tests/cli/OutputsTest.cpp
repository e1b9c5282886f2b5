// The programs' result files are complete or absent. magest-study --out and magest-batch
// --report-dir/--graph-dir runs are stopped by SIGKILL at random moments, and made to fail
// while writing by a limit on the size of the files they may write (RLIMIT_FSIZE, at sizes just
// below those of the files they write, so that each file in turn is the one that fails): every
// file under a result's name is then byte for byte a file of a finished run, the others have
// temporary names, and a failed run leaves no temporary file and an earlier study in its --out
// folder as it was. Runs stopped by SIGINT and SIGTERM at random moments leave no temporary file
// and no folder they made, an earlier study whole (or the whole new one), and end with 130 or
// 143 (0 when they had finished).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BatchTestSupport.h"
#include "cli/Batch.h"
#include "cli/StopSignals.h"
#include "cli/Study.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

// Starts `program` with `args`, its output streams to /dev/null; with `fileLimit` it may write
// no file beyond that many bytes (and a write beyond fails instead of ending the process).
pid_t Start(const std::string& program, const std::vector<std::string>& args, rlim_t fileLimit = RLIM_INFINITY) {
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {  // only calls that are safe after fork
        const rlimit limit{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
        // The stop signals as a shell's foreground job has them, whatever the test runner's are
        // (a program keeps a signal ignored at its start ignored).
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// The exit status, or -1 when the program was ended by a signal.
int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunToEnd(const std::string& program, const std::vector<std::string>& args, rlim_t fileLimit = RLIM_INFINITY) {
    return Wait(Start(program, args, fileLimit));
}

// Every file under `folder` by its path from there, with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path().string());
    return files;
}

bool Temporary(const std::string& path) { return fs::path(path).filename().string().rfind(".partial-", 0) == 0; }

// Checks that every file of `folder` is a temporary one (when `temporaryAllowed`) or, by its
// name, byte for byte the file of one of the finished runs' folders.
void ExpectCompleteOrAbsent(const fs::path& folder, const std::vector<std::map<std::string, std::string>>& finished,
                            bool temporaryAllowed, const std::string& trial) {
    for (const auto& [name, bytes] : Files(folder)) {
        if (Temporary(name)) {
            EXPECT_TRUE(temporaryAllowed) << trial << ": temporary file left: " << name;
            continue;
        }
        const bool known = std::any_of(finished.begin(), finished.end(), [&](const auto& run) {
            const auto it = run.find(name);
            return it != run.end() && it->second == bytes;
        });
        EXPECT_TRUE(known) << trial << ": " << name << " (" << bytes.size() << " bytes) is no finished run's file";
    }
}

// A long table of `observers` observers × 2 conditions, 10 stimuli repeated `repeats` times,
// observers named with `prefix`; the ratings whole numbers that vary with observer and row.
std::string StudyTable(const std::string& prefix, int observers, int repeats) {
    static const int kStimuli[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
    std::string text = "observer,condition,stimulus,rating\n";
    for (int o = 0; o < observers; ++o)
        for (const char* condition : {"A", "B"})
            for (int r = 0; r < repeats; ++r)
                for (int s = 0; s < 10; ++s)
                    text += prefix + std::to_string(o) + "," + condition + "," + std::to_string(kStimuli[s]) + "," +
                            std::to_string(3 * (s + 1) * (s + 1) + (o * 7 + r * 3 + s) % 11 + 1) + "\n";
    return text;
}

// Sizes just below those of the files of a finished run (at most `count`, spread over them):
// a run limited to one of them fails at the first file that large.
std::vector<rlim_t> LimitsBelow(const std::map<std::string, std::string>& files, std::size_t count) {
    std::vector<rlim_t> sizes;
    for (const auto& [name, bytes] : files)
        if (!bytes.empty()) sizes.push_back(bytes.size() - 1);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    std::vector<rlim_t> limits;
    for (std::size_t i = 0; i < count && !sizes.empty(); ++i)
        limits.push_back(sizes[i * (sizes.size() - 1) / (count - 1)]);
    limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
    return limits;
}

// Waits until the program started as `pid` catches `signal` (its main has installed the
// handler) or has ended. The forked child counts only once it runs the program: until then it
// has the test's own handlers.
void AwaitHandler(pid_t pid, int signal) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const fs::path self = fs::read_symlink("/proc/self/exe");
    for (;;) {
        const std::string text = ReadBytes(proc + "/status");
        if (text.empty() || text.find("State:\tZ") != std::string::npos) return;
        std::error_code ec;
        const std::size_t at = text.find("SigCgt:\t");
        if (fs::read_symlink(proc + "/exe", ec) != self && at != std::string::npos &&
            (std::stoull(text.substr(at + 8, 16), nullptr, 16) >> (signal - 1) & 1) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Runs `start` (a run writing into the folder it is given) and sends it `signal` after a random
// time up to a little beyond how long a whole run takes (counted from the installation of its
// handler for a signal it catches), `trials` times, each in a fresh folder made by `prepare`;
// `check` looks at the folder and the exit status (-1 when the signal ended the process).
template <class TPrepare, class TStart, class TCheck>
void SignalAtRandomMoments(int signal, int trials, std::chrono::microseconds whole, TPrepare prepare, TStart start,
                           TCheck check) {
    std::mt19937 random(20261218 + signal);
    std::uniform_int_distribution<long long> delay(0, whole.count() * 6 / 5);
    for (int trial = 0; trial < trials; ++trial) {
        const TempDir dir;
        prepare(dir.Path());
        const pid_t pid = start(dir.Path());
        if (signal != SIGKILL) AwaitHandler(pid, signal);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(pid, signal);
        const int status = Wait(pid);
        check(dir.Path(), "signal " + std::to_string(signal) + ", trial " + std::to_string(trial), status);
    }
}

// The stop signals and the exit statuses they give.
struct TStopCase {
    int signal;
    int status;
    const char* name;
};
constexpr TStopCase kStops[] = {{SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}};

class StudyOutputsTest : public ::testing::Test {
protected:
    StudyOutputsTest() {
        WriteBytes(data.File("new.csv"), StudyTable("P", 40, 10));
        WriteBytes(data.File("old.csv"), StudyTable("Q", 30, 5));
        EXPECT_EQ(RunToEnd(program, Args("old.csv", data.File("old"))), 0);
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(RunToEnd(program, Args("new.csv", data.File("new"))), 0);
        whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
        oldSet = Files(data.File("old"));
        newSet = Files(data.File("new"));
    }
    std::vector<std::string> Args(const std::string& table, const std::string& out) const {
        return {"--reports", "--jobs", "1", "--out", out, data.File(table)};
    }
    // A folder holding the earlier study.
    void CopyOld(const fs::path& to) const { fs::copy(data.File("old"), to, fs::copy_options::recursive); }

    TempDir data;
    const std::string program = BatchTestSupport::StudyProgramPath();
    std::chrono::microseconds whole{};
    std::map<std::string, std::string> oldSet, newSet;
};

TEST_F(StudyOutputsTest, AKilledRunLeavesEveryFileCompleteOrUnderATemporaryName) {
    // 80 reports, 2 pooled reports, 5 tables (comparisons.csv and mixed-model.csv too), 2 pictures
    ASSERT_EQ(newSet.size(), 89u);
    SignalAtRandomMoments(
        SIGKILL, 16, whole, [&](const fs::path& dir) { CopyOld(dir / "out"); },
        [&](const fs::path& dir) { return Start(program, Args("new.csv", (dir / "out").string())); },
        [&](const fs::path& dir, const std::string& trial, int) {
            ExpectCompleteOrAbsent(dir / "out", {oldSet, newSet}, true, trial);
        });
}

TEST_F(StudyOutputsTest, AStoppedRunLeavesTheEarlierStudyOrTheWholeNewOneAndNoFileOfItsOwn) {
    // Into a folder holding an earlier study, and into folders the run makes (made/out/reports).
    for (const bool earlier : {true, false})
        for (const TStopCase& c : kStops) {
            const std::string into = earlier ? "out" : "made/out";
            const auto before = earlier ? oldSet : std::map<std::string, std::string>{};
            SignalAtRandomMoments(
                c.signal, 2, whole,
                [&](const fs::path& dir) {
                    if (earlier) CopyOld(dir / into);
                },
                [&](const fs::path& dir) { return Start(program, Args("new.csv", (dir / into).string())); },
                [&](const fs::path& dir, const std::string& trial, int status) {
                    SCOPED_TRACE(std::string(c.name) + ", " + trial + ", into " + into);
                    const auto files = Files(dir / into);
                    EXPECT_TRUE(status == c.status || status == 0) << status;
                    if (status == 0) {
                        EXPECT_EQ(files, newSet) << "a run that finished wrote the whole set";
                    }
                    EXPECT_TRUE(files == before || files == newSet) << files.size() << " files";
                    if (!earlier && files.empty()) {
                        EXPECT_FALSE(fs::exists(dir / "made")) << "a folder it made stays";
                    }
                });
        }
}

TEST_F(StudyOutputsTest, ARerunThatFailsWhileWritingLeavesTheEarlierStudyAsItWas) {
    const std::vector<rlim_t> limits = LimitsBelow(newSet, 8);
    ASSERT_GE(limits.size(), 4u);
    for (const rlim_t limit : limits) {
        const TempDir dir;
        CopyOld(dir.Path() / "out");
        EXPECT_EQ(RunToEnd(program, Args("new.csv", dir.File("out")), limit), 1) << limit;
        EXPECT_EQ(Files(dir.Path() / "out"), oldSet) << "files of at most " << limit << " bytes";
    }
}

TEST_F(StudyOutputsTest, ARerunReplacesTheWholeEarlierStudy) {
    const TempDir dir;
    CopyOld(dir.Path() / "out");
    WriteBytes(dir.File("out/notes.txt"), "mine");
    ASSERT_EQ(RunToEnd(program, Args("new.csv", dir.File("out"))), 0);
    std::map<std::string, std::string> expected = newSet;
    expected["notes.txt"] = "mine";  // a file of another name stays
    EXPECT_EQ(Files(dir.Path() / "out"), expected);
    // Without --reports and with the other picture: the earlier reports and picture go.
    ASSERT_EQ(RunToEnd(program, {"--graph-format", "svg", "--out", dir.File("out"), data.File("new.csv")}), 0);
    const auto files = Files(dir.Path() / "out");
    for (const char* picture : {"study", "exponents"}) {
        EXPECT_FALSE(files.count(std::string(picture) + ".png")) << picture;
        EXPECT_TRUE(files.count(std::string(picture) + ".svg")) << picture;
    }
    EXPECT_EQ(
        std::count_if(files.begin(), files.end(), [](const auto& f) { return f.first.rfind("reports/", 0) == 0; }), 0);
    EXPECT_EQ(files.at("observers.csv"), newSet.at("observers.csv"));
    // Without the mixed model: its table and picture go.
    ASSERT_EQ(RunToEnd(program, {"--mixed", "none", "--out", dir.File("out"), data.File("new.csv")}), 0);
    const auto withoutModel = Files(dir.Path() / "out");
    for (const char* file : {"mixed-model.csv", "exponents.png", "exponents.svg"})
        EXPECT_FALSE(withoutModel.count(file)) << file;
    EXPECT_TRUE(withoutModel.count("study.png"));
}

class BatchOutputsTest : public ::testing::Test {
protected:
    BatchOutputsTest() {
        for (int i = 0; i < 20; ++i) {
            std::vector<std::pair<std::string, std::string>> rows;
            for (int s = 1; s <= 100; ++s)
                rows.emplace_back(std::to_string(10 * s), std::to_string(2 * s + (s * 7 + i) % 13 + 1));
            files.push_back(data.File("data" + std::to_string(i) + ".csv"));
            WriteBytes(files.back(), BatchTestSupport::DataFile(rows));
        }
        fs::create_directory(data.File("done"));
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(RunToEnd(program, Args(data.File("done"))), 0);
        whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
        finished = Files(data.File("done"));
    }
    std::vector<std::string> Args(const std::string& out) const {
        std::vector<std::string> args{"--jobs", "2", "--report-dir", out, "--graph-dir", out};
        args.insert(args.end(), files.begin(), files.end());
        return args;
    }

    TempDir data;
    std::vector<std::string> files;
    const std::string program = BatchTestSupport::ProgramPath();
    std::chrono::microseconds whole{};
    std::map<std::string, std::string> finished;
};

TEST_F(BatchOutputsTest, AKilledRunLeavesEveryFileCompleteOrUnderATemporaryName) {
    ASSERT_EQ(finished.size(), 40u);
    SignalAtRandomMoments(
        SIGKILL, 16, whole, [](const fs::path&) {},
        [&](const fs::path& dir) { return Start(program, Args(dir.string())); },
        [&](const fs::path& dir, const std::string& trial, int) {
            ExpectCompleteOrAbsent(dir, {finished}, true, trial);
        });
}

TEST_F(BatchOutputsTest, AStoppedRunLeavesCompleteFilesAndNoTemporaryOne) {
    for (const TStopCase& c : kStops)
        SignalAtRandomMoments(
            c.signal, 2, whole, [](const fs::path&) {},
            [&](const fs::path& dir) { return Start(program, Args(dir.string())); },
            [&](const fs::path& dir, const std::string& trial, int status) {
                SCOPED_TRACE(std::string(c.name) + ", " + trial);
                EXPECT_TRUE(status == c.status || status == 0) << status;
                ExpectCompleteOrAbsent(dir, {finished}, false, trial);
                if (status == 0) {
                    EXPECT_EQ(Files(dir), finished) << "a run that finished wrote every file";
                }
            });
}

TEST_F(BatchOutputsTest, AFileThatCannotBeWrittenIsAbsentAndNoTemporaryFileStays) {
    for (const rlim_t limit : LimitsBelow(finished, 6)) {
        const TempDir dir;
        EXPECT_EQ(RunToEnd(program, Args(dir.Path().string()), limit), 1) << limit;
        ExpectCompleteOrAbsent(dir.Path(), {finished}, false, "files of at most " + std::to_string(limit) + " bytes");
        EXPECT_LT(Files(dir.Path()).size(), finished.size()) << limit;
    }
}

// A stop requested before the run: nothing analysed or written, the message and the status of
// the signal.
TEST(StoppedRun, EndsWithTheSignalsStatusAndMessageAndWritesNothing) {
    for (const TStopCase& c : kStops) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        WriteBytes(dir.File("study.csv"), StudyTable("P", 2, 1));
        WriteBytes(dir.File("six.csv"), BatchTestSupport::SixPointsFile());
        Cli::TStopRequest stop;
        stop.Request(c.signal);
        std::ostringstream out, err;
        EXPECT_EQ(
            StudyCli::RunStudy({"--reports", "--out", dir.File("made/out"), dir.File("study.csv")}, out, err, stop),
            c.status);
        EXPECT_EQ(err.str(), "magest-study: stopped by " + std::string(c.name) + "\n");
        EXPECT_FALSE(fs::exists(dir.File("made")));
        err.str("");
        fs::create_directory(dir.File("reports"));
        EXPECT_EQ(Batch::RunBatch({"--json", "--report-dir", dir.File("reports"), dir.File("six.csv")}, out, err, stop),
                  c.status);
        EXPECT_EQ(err.str(), "magest-batch: stopped by " + std::string(c.name) + "\n");
        EXPECT_EQ(out.str(), "");
        EXPECT_TRUE(fs::is_empty(dir.File("reports")));
    }
}

}  // namespace
