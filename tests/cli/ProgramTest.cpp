// The built magest-batch run as a child process: the report on standard output byte for byte,
// the exit statuses, the messages on standard error, pictures without any display, and the
// regional settings' decimal separator as the default.
#include <gtest/gtest.h>
#include <locale.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "BatchTestSupport.h"
#include "JsonReader.h"
#include "analysis/AnalysisTestData.h"
#include "support/TempDir.h"

using BatchTestSupport::DataFile;
using BatchTestSupport::Lines;
using BatchTestSupport::RunProgram;
using BatchTestSupport::SixPointsFile;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

namespace {

namespace fs = std::filesystem;

// googletest builds a new fixture object for each test, so every test starts with two fresh
// folders and the same inputs. The child runs inside work_, which lets tests name files without a
// path and compare messages that quote those names exactly.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps googletest from running the test body, so a program that was
        // not built shows as one message with its path.
        ASSERT_TRUE(fs::exists(BatchTestSupport::ProgramPath())) << BatchTestSupport::ProgramPath();
        WriteBytes(work_.File("six.csv"), SixPointsFile());
        // The second rating is not a number. Messages count data rows from 1, hence the "i = 2"
        // the tests below expect.
        WriteBytes(work_.File("bad.csv"), DataFile({{"10", "2"}, {"20", "abc"}}));
        fs::create_directory(work_.File("folder"));
    }
    // Runs in the working folder, with the decimal point as the regional setting.
    BatchTestSupport::RunResult Run(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
        // The error texts compared below hold system messages such as "No such file or directory"
        // in English, and the report holds decimal points, so both depend on these settings. A
        // caller's own entries stay after them in the list.
        env.insert(env.begin(), {"LC_ALL=C", "LC_NUMERIC=C", "LANG=C"});
        return RunProgram(args, work_.Path().string(), scratch_, env);
    }

    TempDir work_, scratch_;
};

}  // namespace

TEST_F(Program, ASingleFilesReportGoesToStandardOutputByteForByte) {
    const auto r = Run({"six.csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, AnalysisTestData::SixPointReport());
    EXPECT_EQ(r.err, "");
}

// Status 1 means that at least one file failed while the run went on; status 2 means that the
// command line was refused. In this table the hint to try --help follows the message for status 2
// and is absent for status 1.
TEST_F(Program, ExitStatusesAndMessages) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;  // standard error exactly
    };
    const std::string tryHelp = "Try 'magest-batch --help' for more information.\n";
    const Case cases[] = {
        {"every file analysed", {"--json", "six.csv", "six.csv"}, 0, ""},
        {"a bad file among good ones",
         {"--json", "six.csv", "bad.csv", "six.csv"},
         1,
         "bad.csv: Invalid Value at i = 2\n"},
        {"a missing file",
         {"missing.csv"},
         1,
         "missing.csv: Cannot open file \"missing.csv\": No such file or directory\n"},
        {"a folder as a data file", {"folder"}, 1, "folder: Cannot open file \"folder\": Is a directory\n"},
        {"a report in a missing folder",
         {"--report", "nowhere/r.txt", "six.csv"},
         1,
         "six.csv: Cannot create file \"nowhere/r.txt\": No such file or directory\n"},
        {"an unknown option", {"--verbose", "six.csv"}, 2, "magest-batch: unknown option --verbose\n" + tryHelp},
        {"a zero size",
         {"--graph", "g.png", "--size", "0x0", "six.csv"},
         2,
         "magest-batch: --size must be WIDTHxHEIGHT in pixels, each from 1 to 10000 (for example 1200x800), not "
         "\"0x0\"\n" +
             tryHelp},
        {"a report folder that is missing",
         {"--report-dir", "nowhere", "six.csv"},
         2,
         "magest-batch: --report-dir: \"nowhere\" is not an existing folder\n" + tryHelp},
        {"no data file", {}, 2, "magest-batch: no data file given\n" + tryHelp},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the case's name
    // tells which one it was.
    for (const auto& c : cases) {
        const auto r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
}

// A file that fails still gets its own line, in the order of the arguments, with an "error" member
// in place of figures. The status is 1 all the same.
TEST_F(Program, JsonLinesOnStandardOutputOneObjectPerFile) {
    const auto r = Run({"--json", "six.csv", "bad.csv"});
    EXPECT_EQ(r.status, 1);
    const auto lines = Lines(r.out);
    // ASSERT, because the next line indexes both elements.
    ASSERT_EQ(lines.size(), 2u);
    const auto first = JsonReader::Parse(lines[0]), second = JsonReader::Parse(lines[1]);
    EXPECT_EQ(first.at("file").text, "six.csv");
    // The tolerance is half a unit of the seventh decimal, the last one the figure is given to:
    // 0.04397124 would pass and 0.04397126 would fail.
    EXPECT_NEAR(first.at("PValue").number, 0.0439712L, 5e-8L);  // the worked example's figure
    EXPECT_EQ(second.at("file").text, "bad.csv");
    EXPECT_EQ(second.at("error").text, "Invalid Value at i = 2");
}

TEST_F(Program, HelpGoesToStandardOutput) {
    const auto r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match only at the very start, so 0 means "begins with" and npos
    // anything else. The tests use this form throughout.
    EXPECT_EQ(r.out.rfind("Usage: magest-batch [options] DATA.csv...\n", 0), 0u);
    EXPECT_EQ(r.err, "");
}

TEST_F(Program, PicturesNeedNoDisplayAndQtStaysQuiet) {
    // No display, no platform named, no runtime folder: the program picks the offscreen
    // platform itself, and Qt's note on the runtime folder does not reach standard error.
    const auto r = Run({"--graph", "six.png", "--size", "321x123", "--report", "six.txt", "six.csv"},
                       {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string png = ReadBytes(work_.File("six.png"));
    // A PNG begins with 8 signature bytes, 4 of chunk length and 4 of chunk type, then width and
    // height of 4 bytes each, 24 in all. The check keeps be32 from reading past the end.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    // The IHDR chunk's width and height, big-endian, at bytes 16 and 20.
    const auto be32 = [&](std::size_t at) {
        // Plain char may be signed, and a byte from 0x80 up would then spread its sign over the
        // higher bits; the casts prevent that. A width of 321 is stored as 00 00 01 41, that is
        // 256 + 65.
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 321u);
    EXPECT_EQ(be32(20), 123u);
    // One run writes both the picture and the report, and the report in a file has the same bytes
    // as the one on standard output.
    EXPECT_EQ(ReadBytes(work_.File("six.txt")), AnalysisTestData::SixPointReport());
}

TEST_F(Program, TheRegionalSettingsSeparatorIsTheDefault) {
    const char* const kCommaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
    const char* found = nullptr;
    // newlocale only probes whether a locale is installed. Its result is freed at once and the
    // test process keeps its own locale; the child gets the name through LC_ALL.
    for (const char* name : kCommaLocales)
        if (locale_t l = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr))) {
            freelocale(l);
            found = name;
            break;
        }
    // Which locales exist depends on the machine, so their absence skips the test instead of
    // failing it.
    if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // The ratings are quoted because the comma also separates the fields: without quotes, 2,0
    // would be two cells.
    WriteBytes(work_.File("comma.csv"), DataFile({{"10", "\"2,0\""},
                                                  {"20", "\"2,6\""},
                                                  {"40", "\"4,1\""},
                                                  {"80", "\"6,3\""},
                                                  {"160", "\"9,8\""},
                                                  {"320", "\"15,2\""}}));
    // This calls RunProgram directly, since Run would put LC_ALL=C into the environment as well.
    auto r = RunProgram({"comma.csv"}, work_.Path().string(), scratch_, {"LC_ALL=" + std::string(found)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("AIC = -26,2800023\r\n"), std::string::npos);
    // The option overrides the regional setting.
    r = RunProgram({"--decimal-separator", ".", "comma.csv"}, work_.Path().string(), scratch_,
                   {"LC_ALL=" + std::string(found)});
    // With the point as separator "2,0" is no longer a number, so the first data row already
    // fails. That failure is the proof that the option won over the locale.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "comma.csv: Invalid Value at i = 1\n");
}

// The command-line analyser shows no window. The program links no Qt: Qt Gui and Svg, never Qt
// Widgets, come with the picture module that lies beside it and is loaded only by a run that
// draws.
namespace {

// Standard error is merged into the pipe so that ldd's own complaint shows in the test's message.
// A nonzero exit of ldd is marked in the returned text with "ldd failed", which callers look for.
std::string SharedLibraries(const std::string& file) {
    const std::string command = "ldd '" + file + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    std::string libraries;
    char buffer[4096];
    // fread does not end the buffer with a null character, so the count is passed to append. A
    // count of 0 ends the loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) libraries.append(buffer, n);
    // pclose waits for the command and returns its exit status, so ldd's failure is known only
    // here, after all output has been read.
    if (::pclose(pipe) != 0) libraries += "\nldd failed";
    return libraries;
}

}  // namespace

TEST(ProgramLinks, NoQtButThePictureModuleQtGuiAndSvgOnly) {
    const std::string program = BatchTestSupport::ProgramPath();
    const std::string programLibraries = SharedLibraries(program);
    EXPECT_EQ(programLibraries.find("libQt6"), std::string::npos) << programLibraries;
    // Needed beside the check above: output of a failed ldd would not name libQt6 either, and the
    // absence would prove nothing.
    EXPECT_EQ(programLibraries.find("ldd failed"), std::string::npos) << programLibraries;
    // The module is looked for in the program's own folder. Keeping the text up to and including
    // the last slash turns /b/magest-batch into /b/libmagest_pictures.so.
    const std::string module = program.substr(0, program.rfind('/') + 1) + "libmagest_pictures.so";
    const std::string moduleLibraries = SharedLibraries(module);
    EXPECT_EQ(moduleLibraries.find("ldd failed"), std::string::npos) << moduleLibraries;
    EXPECT_NE(moduleLibraries.find("libQt6Gui"), std::string::npos) << moduleLibraries;
    EXPECT_NE(moduleLibraries.find("libQt6Svg"), std::string::npos) << moduleLibraries;
    // ldd also lists the libraries that other libraries need, so this rules out Widgets coming in
    // indirectly.
    EXPECT_EQ(moduleLibraries.find("libQt6Widgets"), std::string::npos) << moduleLibraries;
}
