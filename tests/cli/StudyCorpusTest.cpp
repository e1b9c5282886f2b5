// Broken tables through the whole program: each stops with its message naming the file (and the
// line where there is one), exit status 2, and nothing written to the output folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "cli/Study.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

TEST(StudyCorpus, BrokenTablesStopWithTheirMessageAndWriteNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // a part of the message on standard error
    } cases[] = {
        {"an unclosed quote", "observer,stimulus,rating\nA,10,\"2\nA,20,3\n",
         "line 2: the quoted field that begins on this line has no closing quote"},
        {"text after a closing quote", "observer,stimulus,rating\nA,10,\"2\"x\n", "line 2"},
        {"a header only", "observer,stimulus,rating\n", "no observer has any row"},
        {"an empty file", "", "is empty"},
        {"a row longer than the header", "observer,stimulus,rating\nA,10,2\nA,20,3,4\n",
         "line 3: the row has 4 fields, but the header has 3"},
        {"bytes that are neither UTF-8 nor code page 932", "observer,stimulus,rating\nA,10,\xff\xfe\n",
         "neither UTF-8 text"},
        {"UTF-16",
         std::string("\xff\xfe"
                     "o\0b\0s\0",
                     8),
         "UTF-16"},
        {"a cell that is not a number", "observer,stimulus,rating\nA,10,2\nA,20,lots\n", "line 3"},
        {"no rating column", "observer,stimulus,score\nA,10,2\n", "--rating"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const std::string table = dir.File("study.csv"), out = dir.File("out");
        TestSupport::WriteBytes(table, c.bytes);
        std::ostringstream output, errors;
        const int status = StudyCli::RunStudy({"--out", out, table}, output, errors);
        EXPECT_EQ(status, StudyCli::ExitUsage);
        EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
        EXPECT_NE(errors.str().find("study.csv"), std::string::npos) << errors.str();
        EXPECT_FALSE(fs::exists(out) && !fs::is_empty(out)) << "something was written";
    }
}

// A table of 100 MB, one observer with seven million rows: read in a few seconds (the time limit
// catches a reading that grows faster than the file, not a slow machine), the observer refused
// for its number of points, the rest of the study written. Left out under the sanitizers, whose
// bookkeeping of some millions of small strings would take far longer.
TEST(StudyCorpus, AHundredMegabyteTableIsReadAndItsObserverRefusedForItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "too slow under the sanitizers";
#endif
    constexpr double kSecondsAtMost = 120.0;
    TestSupport::TempDir dir;
    const std::string table = dir.File("big.csv");
    {
        std::string bytes = "observer,stimulus,rating\n";
        const std::string row = "A,123.456,7.89\n";
        const std::size_t rows = (100u << 20) / row.size();
        bytes.reserve(bytes.size() + rows * row.size());
        for (std::size_t i = 0; i < rows; ++i) bytes += row;
        TestSupport::WriteBytes(table, bytes);
    }
    std::ostringstream output, errors;
    const auto start = std::chrono::steady_clock::now();
    const int status = StudyCli::RunStudy({"--out", dir.File("out"), table}, output, errors);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status, StudyCli::ExitSomeFailed);
    EXPECT_NE(errors.str().find("observer A: Too many data rows: 6990506 (at most 10000 can be calculated)"),
              std::string::npos)
        << errors.str();
    EXPECT_TRUE(fs::exists(dir.File("out") + "/observers.csv"));
    EXPECT_LT(took.count(), kSecondsAtMost);
}
