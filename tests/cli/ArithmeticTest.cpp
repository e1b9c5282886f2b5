// magest-batch --arithmetic, the arithmetic paths chosen for benchmarks: each value gives the
// reports, messages and JSON lines of the fast arithmetic, bit for bit, with either fit of the
// threshold model. The one exception is the specified fit's ObjectiveEvaluations, the count of
// the sums the chosen arithmetic really forms: all of ObjectiveCalls with the plain arithmetic,
// at most as many with any other. (The global fit forms none of them; its ObjectiveEvaluations
// counts the profile's evaluations, the same by every arithmetic.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "BatchTestSupport.h"
#include "JsonReader.h"
#include "results/Json.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Threshold power laws R = k·(S − theta)^Beta with log-normal noise, the parameters varied per
// file as in the benchmark folders of bench/compare_folder, from a fixed seed: among them files on
// which the specified minimiser runs long. Each value is written in the shortest text that reads
// back as the same extended real.
void WriteGeneratedFiles(const fs::path& folder, std::vector<std::string>& data) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> k(1.0, 3.0), beta(0.3, 0.6), theta(0.0, 5.0), sigma(0.1, 0.2),
        stimulus(5.5, 1000.0);
    for (const int points : {24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 8, 200}) {
        const long double fileK = k(random), fileBeta = beta(random), fileTheta = theta(random);
        std::normal_distribution<double> noise(0.0, sigma(random));
        std::string text = "Data-No,Stimulus,Rating\r\n";
        for (int i = 1; i <= points; ++i) {
            const long double s = stimulus(random);
            const long double r =
                fileK * std::pow(s - fileTheta, fileBeta) * std::exp(static_cast<long double>(noise(random)));
            text += std::to_string(i) + "," + Results::JsonNumber(s) + "," + Results::JsonNumber(r) + "\r\n";
        }
        const fs::path file = folder / ("generated-" + std::to_string(data.size() + 1) + ".csv");
        TestSupport::WriteBytes(file.string(), text);
        data.push_back(file.string());
    }
}

// A JSON line without its ObjectiveEvaluations member.
std::string WithoutEvaluations(const std::string& line) {
    const std::string key = ",\"ObjectiveEvaluations\":";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return line;
    const std::size_t end = line.find_first_of(",}", at + key.size());
    return line.substr(0, at) + line.substr(end);
}

// Every file of a folder: name and bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = TestSupport::ReadBytes(entry.path().string());
    return files;
}

struct Outputs {
    BatchTestSupport::RunResult result;
    std::map<std::string, std::string> reports;
};

}  // namespace

TEST(Arithmetic, EveryChoiceWritesTheFastArithmeticsOutputBitForBit) {
    // The examples, the fixtures (analysed files and failures at every step, up to 3000 points)
    // and the generated files.
    const fs::path source(MAGEST_SOURCE_DIR);
    TestSupport::TempDir work;
    std::vector<std::string> data;
    for (const fs::path& folder : {source / "examples", source / "tests" / "data" / "before-after"})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".csv") data.push_back(entry.path().string());
    std::sort(data.begin(), data.end());
    WriteGeneratedFiles(work.Path(), data);

    struct Case {
        const char* arithmetic;
        bool evaluationsAreCalls;  // every call of the objective forms its sum
    };
    const Case cases[] = {
        {"fast", false}, {"plain", true}, {"no-side", false}, {"no-recent", false}, {"no-screening", false},
    };
    const struct {
        const char* name;
        bool countsSums;  // ObjectiveEvaluations counts the sums the arithmetic forms
    } fits[] = {{"specified", true}, {"global", false}};
    for (const auto& [fit, countsSums] : fits) {
        std::map<std::string, Outputs> runs;
        for (const Case& c : cases) {
            const fs::path reports = work.Path() / (std::string(fit) + "-" + c.arithmetic);
            fs::create_directory(reports);
            std::vector<std::string> args{
                "--json",         "--jobs",       "2",         "--threshold-fit", fit, "--report-dir",
                reports.string(), "--arithmetic", c.arithmetic};
            args.insert(args.end(), data.begin(), data.end());
            TestSupport::TempDir scratch;
            runs[c.arithmetic] = {BatchTestSupport::RunProgram(args, work.Path().string(), scratch, {"LC_ALL=C"}),
                                  Contents(reports)};
        }
        const Outputs& fast = runs.at("fast");
        ASSERT_EQ(fast.result.status, 1) << fast.result.err;  // some of the fixtures fail, as they should
        const auto fastLines = BatchTestSupport::Lines(fast.result.out);
        ASSERT_EQ(fastLines.size(), data.size());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("--threshold-fit ") + fit + " --arithmetic " + c.arithmetic);
            const Outputs& run = runs.at(c.arithmetic);
            EXPECT_EQ(run.result.status, fast.result.status);
            EXPECT_EQ(run.result.err, fast.result.err);
            EXPECT_TRUE(run.reports == fast.reports) << "the reports differ";
            const auto lines = BatchTestSupport::Lines(run.result.out);
            ASSERT_EQ(lines.size(), fastLines.size());
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (!countsSums) {
                    EXPECT_EQ(lines[i], fastLines[i]);
                    continue;
                }
                EXPECT_EQ(WithoutEvaluations(lines[i]), WithoutEvaluations(fastLines[i]));
                const JsonReader::Object json = JsonReader::Parse(lines[i]);
                if (json.count("error")) continue;
                const long double calls = json.at("ObjectiveCalls").number,
                                  evaluations = json.at("ObjectiveEvaluations").number;
                if (c.evaluationsAreCalls)
                    EXPECT_EQ(evaluations, calls) << json.at("file").text;
                else
                    EXPECT_LE(evaluations, calls) << json.at("file").text;
            }
        }
    }
}
