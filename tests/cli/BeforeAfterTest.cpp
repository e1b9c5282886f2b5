// The analyser's outputs on the fixtures of tests/data/before-after, compared with the outputs
// the code gave before the analysis became a re-entrant function of values: every report byte
// for byte and every JSON line character for character (the JSON's numbers pin every bit of
// every result and the call counts). Two differences are expected: the mended p-value of
// negative-p.csv, which was one step below 0 and is now 0, and the JSON line of gen-300.csv, whose
// k the C library's exponential gave one ulp below the nearest extended value; the minimiser of
// model 2 starts from k, so it ends elsewhere too. That line is the one in
// expected/exact-exponential.jsonl (its report is unchanged). The JSON's statistics have since
// changed by rule, and are checked by that rule: AICc counts sigma (K = p + 1) and the full
// log-likelihood, a statistic that does not hold for the data is null (StatisticsNote says why),
// and an error names its cause in words before the message of before.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "BatchTestSupport.h"
#include "JsonReader.h"
#include "analysis/UNotation.h"
#include "platform/ExtendedBits.h"
#include "platform/Locale.h"
#include "results/Json.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = fs::path(MAGEST_SOURCE_DIR) / "tests" / "data" / "before-after";

// What the old code wrote for negative-p.csv, and what the code writes now.
constexpr const char* kOldPValueLine = "p-value = -1.0842E-0019";
constexpr const char* kOldPValueJson = "\"PValue\":-1.084202172485504434e-19";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A JSON number's text as the extended real it stands for.
long double Number(const std::string& text) {
    long double value = 0.0L;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// The line of `text` that holds `part`.
std::string LineOf(const std::string& text, const std::string& part) {
    for (const std::string& line : BatchTestSupport::Lines(text))
        if (line.find(part) != std::string::npos) return line;
    ADD_FAILURE() << part;
    return {};
}

// The change of AICc from p curve parameters (AIC + 2p(p + 1)/(N − p − 1)) to K = p + 1 with the
// constant N ln 2π: N ln 2π + 2 + 2K(K + 1)/(N − K − 1) − 2p(p + 1)/(N − p − 1).
long double AICcShift(int n, int p) {
    const long double k = p + 1;
    return n * std::log(2.0L * 3.14159265358979323846264338327950288L) + 2.0L + 2.0L * k * (k + 1) / (n - k - 1) -
           2.0L * p * (p + 1) / (n - p - 1);
}

// Whether a member of a new line keeps the rule against the member of the old line.
void ExpectByRule(const std::string& key, const JsonReader::Object& actual, const JsonReader::Value& old) {
    const JsonReader::Value& now = actual.at(key);
    if (key == "error") {
        const std::string& was = old.text;
        EXPECT_TRUE(now.text == was || (now.text.size() > was.size() + 3 &&
                                        now.text.compare(now.text.size() - was.size() - 1, was.size(), was) == 0))
            << now.text;
        return;
    }
    if (now.kind == JsonReader::Value::Null && old.kind != JsonReader::Value::Null) {
        EXPECT_TRUE(key == "AICc0" || key == "AICc1" || !actual.at("StatisticsNote").text.empty()) << key;
        return;
    }
    if ((key == "AICc0" || key == "AICc1") && old.kind == JsonReader::Value::Number) {
        const int n = static_cast<int>(Number(actual.at("NumData").text));
        const long double want = Number(old.text) + AICcShift(n, key == "AICc0" ? 2 : 3);
        EXPECT_NEAR(Number(now.text), want, 1e-12L * (1.0L + std::fabs(want))) << key;
        return;
    }
    EXPECT_EQ(now.kind, old.kind) << key;
    EXPECT_EQ(now.text, old.text) << key;
}

// The JSON text of a p-value of 0, as the batch writes it.
std::string ZeroPValueJson() {
    Results::TJsonObject json;
    json.AddNumber("PValue", 0.0L);
    const std::string text = json.Text();  // {"PValue":...}
    return text.substr(1, text.size() - 2);
}

}  // namespace

TEST(BeforeAfter, ReportsAndJsonAreThoseOfTheCodeBeforeOnEveryFixture) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(kFixtures))
        if (entry.path().extension() == ".csv") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());  // the order the shell gave the old run
    ASSERT_GE(files.size(), 15u);

    TestSupport::TempDir scratch;
    const std::string reports = scratch.File("reports");
    fs::create_directory(reports);
    std::vector<std::string> args{"--report-dir", reports, "--json"};
    args.insert(args.end(), files.begin(), files.end());
    const auto run = BatchTestSupport::RunProgram(args, kFixtures.string(), scratch, {"LC_ALL=C"});
    EXPECT_EQ(run.status, 1) << run.err;  // six of the fixtures fail, as they did

    // Every member of the old lines, as written (the statistics added since are not compared).
    std::string expectedJson = TestSupport::ReadBytes((kFixtures / "expected" / "results.jsonl").string());
    expectedJson = Replaced(expectedJson, kOldPValueJson, ZeroPValueJson());
    const std::string exactExpLine = BatchTestSupport::Lines(
        TestSupport::ReadBytes((kFixtures / "expected" / "exact-exponential.jsonl").string()))[0];
    const std::string oldExpLine = LineOf(expectedJson, "\"gen-300.csv\"");
    expectedJson = Replaced(expectedJson, oldExpLine, exactExpLine);
    // The only cause: k one ulp up, to the extended value nearest to exp(ln k).
    const auto oldK = JsonReader::Parse(oldExpLine).at("EstK").text,
               newK = JsonReader::Parse(exactExpLine).at("EstK").text;
    EXPECT_TRUE(Platform::SameBits(Number(newK), std::nextafter(Number(oldK), 1.0L)));
    const auto expectedLines = BatchTestSupport::Lines(expectedJson), lines = BatchTestSupport::Lines(run.out);
    ASSERT_EQ(lines.size(), expectedLines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto expected = JsonReader::Parse(expectedLines[i]), actual = JsonReader::Parse(lines[i]);
        SCOPED_TRACE(expected.at("file").text);
        for (const auto& [key, value] : expected) {
            ASSERT_TRUE(actual.count(key)) << key;
            ExpectByRule(key, actual, value);
        }
    }

    Platform::SetDecimalSeparator('.');
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string name = fs::path(file).stem().string() + ".txt";
        std::string expected = TestSupport::ReadBytes((kFixtures / "expected" / name).string());
        if (file == "negative-p.csv")
            expected = Replaced(expected, kOldPValueLine, "p-value = " + UNotation::General(0.0L, 5, 4));
        EXPECT_EQ(TestSupport::ReadBytes((fs::path(reports) / name).string()), expected);
    }
}
