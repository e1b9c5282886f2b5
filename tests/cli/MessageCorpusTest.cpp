// Messages about bad tables stay readable, in both programs: a corpus of tables whose cells,
// names or headers would flood or upset a terminal (a NUL and an escape sequence in a cell,
// 100000 columns without the one named, a cell and an observer name of megabytes). Each message
// quotes at most about 60 characters of a text, with its size, escapes control bytes, lists at
// most 20 columns, and still names the file, the line and the column.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/Batch.h"
#include "cli/Study.h"
#include "support/TempDir.h"

namespace {

using TestSupport::TempDir;

// The longest message a case may give: the advice and the file's name around the quoted texts.
constexpr std::size_t kMostMessageBytes = 2000;
constexpr std::size_t kMegabytes = 3'000'000;

struct TRun {
    int status;
    std::string err;
};

TRun RunBatch(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = Batch::RunBatch(args, out, err);
    return {status, err.str()};
}

TRun RunStudy(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = StudyCli::RunStudy(args, out, err);
    return {status, err.str()};
}

std::string ManyColumns(std::size_t count) {
    std::string header, row;
    for (std::size_t i = 1; i <= count; ++i) {
        header += (i > 1 ? "," : "") + ("c" + std::to_string(i));
        row += (i > 1 ? ",1" : "1");
    }
    return header + "\n" + row + "\n";
}

struct Case {
    const char* name;
    std::string table;
    bool study;                      // magest-study reads it (else magest-batch with --stimulus/--rating)
    std::vector<std::string> args;   // before the table's path
    std::vector<std::string> parts;  // what the message must hold
    // Whether the message names the table (an observer's status names its line alone: the study
    // has the one table).
    bool namesFile = true;
};

std::vector<Case> Cases() {
    using namespace std::string_literals;
    const std::string escape = "Stimulus,Rating\n1,2\n\x1b[2J\x00x,3\n"s;
    const std::string longCell = "Stimulus,Rating\n1,2\n" + std::string(kMegabytes, '7') + "x,3\n";
    const std::string studyEscape = "Observer,Stimulus,Rating\nA,1,2\nA,\x1b]0;owned\x07,3\n";
    const std::string longName = "Observer,Stimulus,Rating\n" + std::string(kMegabytes, 'n') + ",0,2\nB,1,2\nB,2,3\n";
    return {
        {"batch: NUL and escape in a cell",
         escape,
         false,
         {"--stimulus", "Stimulus", "--rating", "Rating"},
         {"line 3, column 1 \"Stimulus\": \"\\x1b[2J\\x00x\" is not a number"}},
        {"batch: a megabyte cell",
         longCell,
         false,
         {"--stimulus", "Stimulus", "--rating", "Rating"},
         {"line 3, column 1 \"Stimulus\": \"" + std::string(60, '7') + "...\" (3000001 bytes) is not a number"}},
        {"batch: 100000 columns without the one named",
         ManyColumns(100000),
         false,
         {"--stimulus", "Stimulus", "--rating", "c2"},
         {"no column is named \"Stimulus\" (--stimulus)", "20 \"c20\", and 99980 more"}},
        {"batch: a megabyte column name",
         ManyColumns(2),
         false,
         {"--stimulus", std::string(kMegabytes, 's'), "--rating", "c2"},
         {"no column is named \"" + std::string(60, 's') + "...\" (3000000 bytes)"}},
        {"study: escape in a cell",
         studyEscape,
         true,
         {},
         {"line 3, column 2 \"Stimulus\": \"\\x1b]0;owned\\x07\" is not a number"}},
        {"study: a megabyte cell",
         "Observer," + longCell.substr(0, 16) + "A,1,2\nA," + std::string(kMegabytes, '7') + "x,3\n",
         true,
         {},
         {"line 3, column 2 \"Stimulus\": \"" + std::string(60, '7') + "...\" (3000001 bytes)"}},
        {"study: 100000 columns, no observer among them",
         ManyColumns(100000),
         true,
         {},
         {"no column's name marks the observer", "20 \"c20\", and 99980 more"}},
        {"study: a megabyte observer name",
         longName,
         true,
         {},
         {"observer " + std::string(60, 'n') +
          "... (3000000 bytes): not analysed: the stimulus at line 2 is not positive"},
         false},
    };
}

TEST(MessageCorpus, MessagesQuoteBrieflyEscapeAndStillSayWhere) {
    TempDir dir;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("table.csv");
        TestSupport::WriteBytes(path, c.table);
        std::vector<std::string> args = c.args;
        args.push_back(path);
        const TRun r = c.study ? RunStudy(args) : RunBatch(args);
        EXPECT_NE(r.status, 0);
        EXPECT_LT(r.err.size(), kMostMessageBytes) << r.err.substr(0, kMostMessageBytes);
        if (c.namesFile) EXPECT_NE(r.err.find("File \"" + path + "\""), std::string::npos) << r.err;
        for (const std::string& part : c.parts) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
        // Nothing reaches the terminal raw: no control byte but the line ends.
        for (const char ch : r.err) {
            const auto byte = static_cast<unsigned char>(ch);
            EXPECT_TRUE(byte >= 0x20 || ch == '\n') << "byte " << int(byte) << " in " << r.err;
        }
    }
}

}  // namespace
