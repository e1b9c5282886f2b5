// The JSON text of the batch analyser: strings escaped for any file name or message, numbers
// that read back as the same extended real, null for what JSON cannot hold.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "JsonReader.h"
#include "analysis/UAnalysis.h"
#include "analysis/UStatistics.h"
#include "platform/ExtendedBits.h"
#include "results/Json.h"
#include "results/ResultFields.h"

using Results::JsonNumber;
using Results::JsonString;
using Results::TJsonObject;

namespace {

struct StringCase {
    const char* name;
    std::string input;
    std::string json;  // expected text, from the JSON grammar (RFC 8259, section 7)
};

const StringCase kStringCases[] = {
    {"plain", "data/six-points.csv", "\"data/six-points.csv\""},
    {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
    {"line end and tab", "x\r\n\ty", "\"x\\u000d\\u000a\\u0009y\""},
    {"lowest and highest control", std::string("\x00\x01\x1F", 3), "\"\\u0000\\u0001\\u001f\""},
    {"delete and slash stay", "\x7F/", "\"\x7F/\""},
    {"Japanese stays UTF-8", "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.csv",
     "\"\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.csv\""},
    {"four-byte character", "\xF0\x9F\x93\x88", "\"\xF0\x9F\x93\x88\""},
    // A file name is bytes: what is not UTF-8 becomes U+FFFD (EF BF BD), one per byte.
    {"stray byte",
     "a\xFF"
     "b",
     "\"a\xEF\xBF\xBD"
     "b\""},
    {"cut-off sequence", "\xE3\x83", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"code page 932 bytes", "\x83\x66",
     "\"\xEF\xBF\xBD"
     "f\""},
};

}  // namespace

TEST(JsonString, EscapesWhatJsonRequiresAndReplacesWhatIsNotUtf8) {
    for (const auto& c : kStringCases) EXPECT_EQ(JsonString(c.input), c.json) << c.name;
}

TEST(JsonString, ReadsBackAsTheSameTextWhenTheInputIsUtf8) {
    for (const auto& c : kStringCases) {
        if (std::string(c.json).find("\xEF\xBF\xBD") != std::string::npos) continue;
        const auto object = JsonReader::Parse("{\"k\":" + JsonString(c.input) + "}");
        EXPECT_EQ(object.at("k").text, c.input) << c.name;
    }
}

namespace {

// Values whose shortest form must still read back bit for bit as the same extended real.
const long double kRoundTrip[] = {
    0.0L,
    -0.0L,
    1.0L,
    6.0L,
    0.46312158380151063913L,  // the six-point example's k
    -26.280002280413884058L,  // its AIC
    0.1L,                     // not a double: needs more than 17 digits
    1.0L / 3.0L,
    std::numeric_limits<long double>::max(),
    std::numeric_limits<long double>::min(),  // smallest normal (libstdc++'s from_chars refuses denormals)
    std::numeric_limits<long double>::epsilon(),
    -1.2345678901234567890123e-300L,
    9.999999999999999999e307L,
};

using Platform::SameBits;

}  // namespace

TEST(JsonNumber, ShortestFormReadsBackAsTheSameExtendedReal) {
    for (long double v : kRoundTrip) {
        const std::string text = JsonNumber(v);
        const auto object = JsonReader::Parse("{\"v\":" + text + "}");  // throws unless JSON grammar
        ASSERT_EQ(object.at("v").kind, JsonReader::Value::Number) << text;
        EXPECT_TRUE(SameBits(object.at("v").number, v)) << text;
    }
}

TEST(JsonNumber, ExtendedDigitsAreKeptWhereADoubleWouldLoseThem) {
    // The double nearest 0.1, widened, differs from the extended real nearest 0.1 in the 18th
    // digit: its shortest extended form needs more than a double's 17 digits.
    const std::string widened = JsonNumber(static_cast<long double>(0.1));
    EXPECT_GT(widened.size(), 2u + 17u) << widened;
    EXPECT_EQ(widened.substr(0, 19), "0.10000000000000000") << widened;
    EXPECT_EQ(JsonNumber(0.1L), "0.1");
    EXPECT_EQ(JsonNumber(6.0L), "6");
    EXPECT_EQ(JsonNumber(-0.5L), "-0.5");
}

TEST(JsonNumber, NonFiniteValuesAreNull) {
    EXPECT_EQ(JsonNumber(std::numeric_limits<long double>::infinity()), "null");
    EXPECT_EQ(JsonNumber(-std::numeric_limits<long double>::infinity()), "null");
    EXPECT_EQ(JsonNumber(std::numeric_limits<long double>::quiet_NaN()), "null");
}

TEST(JsonObject, MembersInOrderWithNullForUndefinedValues) {
    TJsonObject json;
    EXPECT_EQ(json.Text(), "{}");
    json.AddString("file", "a.csv");
    json.AddInteger("NumData", 6);
    json.AddNumber("EstK", 0.5L);
    json.AddNumber("AICc0", std::optional<long double>{});
    json.AddNumber("AICc1", std::optional<long double>{-2.25L});
    json.AddInteger("ObjectiveCalls", 9223372036854775807LL);
    EXPECT_EQ(json.Text(),
              "{\"file\":\"a.csv\",\"NumData\":6,\"EstK\":0.5,\"AICc0\":null,\"AICc1\":-2.25,"
              "\"ObjectiveCalls\":9223372036854775807}");
}

// The global fit passes through two or three points exactly (SSE1 = 0 where it lands on the
// minimum to the last bit): the batch's fields then give no log-likelihood, AIC1 or comparison for
// model 2, and say why; with two points model 2 is not identified either. The analyses end
// normally, where the specified path raises at ln 0 on an exact fit.
TEST(ResultFields, ExactAndSaturatedGlobalFitsGiveNullsAndANoteInsteadOfAFailure) {
    const UAnalysis::TOptions global{UAnalysis::TThresholdFit::Global};
    struct Case {
        UAnalysis::TDataSet data;
        const char* note;
    };
    const char* const saturated = "no residual degree of freedom for model 2";
    const Case cases[] = {
        {{{2, 5, 11}, {1.2L, 2.9L, 4.1L}}, saturated},
        {{{3, 4, 6}, {1, 2, 4}}, saturated},
        {{{2, 7}, {1.5L, 3.5L}},
         "two distinct stimuli: model 2 not identified; no residual degree of freedom for model 1"},
    };
    int exact = 0;
    for (const Case& c : cases) {
        UAnalysis::TResults results;
        UAnalysis::Analyse(c.data, results, nullptr, global);
        const UStatistics::TStatistics statistics = UStatistics::CalcStatistics(c.data, results, global);
        const Results::TFieldSource source{results, statistics};
        TJsonObject json;
        for (const std::string_view name : Results::BatchJsonFields())
            Results::AddJsonField(json, name, Results::ResultField(name).Value(source));
        const auto fields = JsonReader::Parse(json.Text());
        EXPECT_EQ(fields.at("StatisticsNote").text, c.note);
        for (const char* name : {"ChiSquare", "PValue", "LRStatistic", "AICc1", "FStatistic", "AkaikeWeight1"})
            EXPECT_EQ(fields.at(name).kind, JsonReader::Value::Null) << name;
        if (results.SSE1 != 0.0L) continue;
        ++exact;
        for (const char* name : {"LogLik1", "AIC1"}) EXPECT_EQ(fields.at(name).kind, JsonReader::Value::Null) << name;
        EXPECT_EQ(fields.at("Sigma1").text, "0");
    }
    EXPECT_GT(exact, 0) << "no data set reached SSE1 = 0";
}
