// LineSearch and MinimizeCG, step for step: small instrumented objectives record every point the
// search asks for, scripted gradients steer the minimiser into each of its branches, and the
// trace shows when the golden-section fallback and the restarts happen. Then the minimiser on
// the classic test functions, with and without a cheaper judgement of the objective, and the
// floating-point faults that must reach the caller.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/UOptMultDim.h"
#include "platform/Errors.h"

using namespace UOptMultDim;
using UTypeDefMat::MaxDim;

namespace {

// The tolerances the analysis passes to the minimiser.
constexpr long double kXTol = 1e-7L;
constexpr long double kFTol = 1e-14L;
// What the caller's FPred and FNew hold before a search, to see whether they were written.
constexpr long double kUnwritten = -7.0L;

std::string FormatReal(long double value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

long double ParseReal(const std::string& text) {
    long double value = 0.0L;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// ---------------------------------------------------------------------------------------------
// Line search probe: x0 = 0 and d = e1 with n = 1, so the point asked for is the step t itself.

struct LineProbe {
    long double (*phi)(long double) = nullptr;
    std::vector<long double> points;  // every t asked for, in order
    std::vector<std::string> trace;
    std::vector<size_t> traceAt;  // number of points asked for when each text arrived
};
LineProbe line;

long double LineObjective(TVector z, int) {
    line.points.push_back(z[1]);
    return line.phi(z[1]);
}

void RecordLineTrace(const std::string& text) {
    line.trace.push_back(text);
    line.traceAt.push_back(line.points.size());
}

struct SearchResult {
    long double step;
    long double FPred;
    long double FNew;
};

class LineSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        line = {};
        SetTraceSink(RecordLineTrace, FormatReal);
    }
    void TearDown() override { SetTraceSink(nullptr, nullptr); }

    static SearchResult Search(long double (*phi)(long double), long double trial, long double XTol, long double FTol) {
        line.phi = phi;
        TVector x0, d;
        d[1] = 1.0L;
        SearchResult r{trial, kUnwritten, kUnwritten};
        LineSearch(LineObjective, 1, x0, d, r.step, r.FPred, r.FNew, XTol, FTol);
        return r;
    }

    // The points asked for after CallGolden started (it sends its text first).
    static std::vector<long double> GoldenPoints() {
        for (size_t i = 0; i < line.trace.size(); ++i)
            if (line.trace[i] == "CallGolden is called")
                return {line.points.begin() + static_cast<long>(line.traceAt[i]), line.points.end()};
        return {};
    }
};

long double ShiftedParabola(long double t) { return (t - 0.375L) * (t - 0.375L) + 1.0L; }
long double Square(long double t) { return t * t; }
long double ParabolaBehind(long double t) { return (t + 2.0L) * (t + 2.0L) + 1.0L; }
long double Identity(long double t) { return t; }
long double FarBehind(long double t) { return (t + 5.0L) * (t + 5.0L); }
long double Vee(long double t) { return std::fabs(t - 0.1L); }
long double SixthPower(long double t) { return std::pow(t - 0.3L, 6); }
long double NegIdentity(long double t) { return -t; }
// Level forward of 0, falling behind it.
long double LevelAhead(long double t) { return t < 0.0L ? t : 0.0L; }
// Level up to 1, rising after it, falling behind 0: a tie forward, a decrease backward.
long double TieThenRise(long double t) { return t < 0.0L ? t : (t <= 1.0L ? 0.0L : t - 1.0L); }
// A parabola with a spike at its own vertex.
long double SpikedParabola(long double t) { return t == 0.375L ? 10.0L : ShiftedParabola(t); }
// Level at 1 up to 1.5, a plateau at 0 up to 8, rising after it.
long double Plateau(long double t) { return t <= 1.5L ? 1.0L : (t <= 8.0L ? 0.0L : t - 8.0L); }
// Level up to 1.5, then falling for ever or stepping down to a level.
long double LevelThenFalling(long double t) { return t <= 1.5L ? 0.0L : -(t - 1.5L); }
long double LevelThenLower(long double t) { return t <= 1.5L ? 0.0L : -1.0L; }
// Level at 1 beyond ±0.3, inside it 1 + t·(t − 0.25): a tie on both sides at 0.5, forward at 0.25.
long double LevelWithAWell(long double t) { return std::fabs(t) > 0.3L ? 1.0L : 1.0L + t * (t - 0.25L); }

}  // namespace

// φ(t) = (t − 0.375)² + 1 with trial step 8: halved to 4, 2, 1 (no side falls), 0.5 (forward
// falls); φ(0.5) is evaluated again as fM, one doubling to 1 rises; the parabola through
// 0, 0.5, 1 is φ itself, so its vertex 0.375 is predicted exactly and returned after one step.
TEST_F(LineSearchTest, HalvesThenDoublesAndReturnsTheVertexOfAnExactParabola) {
    const SearchResult r = Search(ShiftedParabola, 8.0L, 1e-3L, kFTol);
    const std::vector<long double> expected = {0, 4, -4, 2, -2, 1, -1, 0.5L, -0.5L, 0.5L, 1, 0.375L};
    EXPECT_EQ(line.points, expected);
    EXPECT_EQ(r.step, 0.375L);
    EXPECT_EQ(r.FPred, 1.0L);
    EXPECT_EQ(r.FNew, 1.0L);
    EXPECT_TRUE(line.trace.empty());
}

// When no trial step down to XTol shows a decrease on either side, the bracket is fixed at
// −100·XTol, 0, 100·XTol (fL, fM, fR evaluated in that order) and its vertex may lie behind 0.
TEST_F(LineSearchTest, FixedBracketWhenNoSideFallsDownToXTol) {
    struct Case {
        const char* name;
        long double (*phi)(long double);
        long double trial, XTol;
        std::vector<long double> halvings;  // the trial steps tried before the bracket is fixed
        long double step;                   // source: vertex of the parabola φ
        long double tolerance;
    };
    const Case kCases[] = {
        {"minimum at the base point", Square, 0.01L, 1e-3L, {0.005L, 0.0025L, 0.00125L}, 0.0L, 0.0L},
        {"minimum behind the base point", ParabolaBehind, 0.1L, 0.1L, {}, -2.0L, 1e-17L},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        line = {};
        const SearchResult r = Search(c.phi, c.trial, c.XTol, kFTol);
        std::vector<long double> expected = {0};
        for (long double t : c.halvings) {
            expected.push_back(t);
            expected.push_back(-t);
        }
        expected.insert(expected.end(), {-(100 * c.XTol), 0, 100 * c.XTol, r.step});
        EXPECT_EQ(line.points, expected);
        EXPECT_NEAR(r.step, c.step, c.tolerance);
        EXPECT_EQ(r.FNew, c.phi(r.step));
        EXPECT_LT(r.FPred, 1e4900L);
    }
}

// At the first trial step where a side falls, the forward side rises: the search returns
// −10^4930 at once and writes neither FPred nor FNew.
TEST_F(LineSearchTest, ReturnsTheBackwardMarkerWhenOnlyTheBackwardSideFalls) {
    const SearchResult r = Search(Identity, 1.0L, 1e-3L, kFTol);
    EXPECT_EQ(r.step, -1e4930L);
    EXPECT_EQ(r.FPred, kUnwritten);
    EXPECT_EQ(r.FNew, kUnwritten);
    EXPECT_EQ(line.points, (std::vector<long double>{0, 0.5L, -0.5L}));
}

// f₊ = f(0) with f₋ < f(0) takes the forward branch: fM again at 0.5, doubling to 1 (level) and 2.
TEST_F(LineSearchTest, ForwardTieWithBackwardDecreaseDoublesForward) {
    const SearchResult r = Search(TieThenRise, 1.0L, 1e-3L, kFTol);
    ASSERT_GE(line.points.size(), 6u);
    EXPECT_EQ(std::vector<long double>(line.points.begin(), line.points.begin() + 6),
              (std::vector<long double>{0, 0.5L, -0.5L, 0.5L, 1, 2}));
    EXPECT_GT(r.step, 0.0L);
}

// A tie with φ(0) is no fall: ties on both sides (0.5) and a forward tie with a rise behind (0.25)
// halve the trial step on, until 0.125 falls; then the parabola through 0, 0.125, 0.25.
TEST_F(LineSearchTest, TiesWithTheBaseValueHalveTheTrialStepOn) {
    const SearchResult r = Search(LevelWithAWell, 1.0L, 1e-3L, kFTol);
    const std::vector<long double> expected = {0, 0.5L, -0.5L, 0.25L, -0.25L, 0.125L, -0.125L, 0.125L, 0.25L, 0.125L};
    EXPECT_EQ(line.points, expected);
    EXPECT_EQ(r.step, 0.125L);
    EXPECT_EQ(r.FNew, LevelWithAWell(0.125L));
}

// A parabola that cannot be used leaves its marker in FPred and sends the search to CallGolden,
// whose step replaces Opt_t. Collinear: the fixed bracket on a straight line. Outside: the fixed
// bracket's vertex at −5. Close: on |t − 0.1| the third vertex lands within XTol of the middle.
TEST_F(LineSearchTest, UnusableParabolaLeavesItsMarkerAndFallsBackToGoldenSections) {
    struct Case {
        const char* name;
        long double (*phi)(long double);
        long double trial, XTol;
        long double marker;
        size_t pointsBeforeGolden;
        long double step;  // source: where φ has its lowest value forward of 0
        long double tolerance;
    };
    const Case kCases[] = {
        {"three points on a line", Identity, 0.01L, 0.01L, 1e4930L, 3, 0.0L, 0.0L},
        {"vertex outside the bracket", FarBehind, 0.01L, 0.01L, 1e4928L, 3, 0.0L, 0.0L},
        {"two points closer than XTol", Vee, 1.0L, 0.01L, 1e4929L, 11, 0.1L, 0.002L},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        line = {};
        const SearchResult r = Search(c.phi, c.trial, c.XTol, kFTol);
        EXPECT_EQ(r.FPred, c.marker);
        ASSERT_EQ(line.trace, std::vector<std::string>{"CallGolden is called"});
        EXPECT_EQ(line.traceAt[0], c.pointsBeforeGolden + 1);  // + the base point
        EXPECT_NEAR(r.step, c.step, c.tolerance);
        EXPECT_EQ(line.points.back(), r.step);
        EXPECT_EQ(r.FNew, c.phi(r.step));
    }
}

// CallGolden starts afresh at φ(0), tries 500, 250, …, 0.9765625 times XTol (ten halvings of
// 1000·XTol) and, finding no decrease, returns the step 0 with FNew = φ(0).
TEST_F(LineSearchTest, GoldenSectionWithoutDecreaseReturnsZero) {
    const long double XTol = 0.01L;
    const SearchResult r = Search(Identity, XTol, XTol, kFTol);
    std::vector<long double> expected = {0};
    long double t = 1000.0L * XTol;
    for (int i = 0; i < 10; ++i) expected.push_back(t *= 0.5L);
    expected.push_back(0);
    EXPECT_EQ(GoldenPoints(), expected);
    EXPECT_EQ(r.step, 0.0L);
    EXPECT_EQ(r.FNew, 0.0L);
}

// A vertex whose value is above an end of the bracket sends the search to CallGolden; FPred
// keeps the parabola's prediction, and the step comes from the golden sections.
TEST_F(LineSearchTest, VertexWorseThanAnEndFallsBackToGoldenSections) {
    const SearchResult r = Search(SpikedParabola, 8.0L, 1e-3L, kFTol);
    ASSERT_EQ(line.trace, std::vector<std::string>{"CallGolden is called"});
    EXPECT_EQ(line.traceAt[0], 12u);  // the same road as the exact parabola, vertex included
    EXPECT_EQ(line.points[11], 0.375L);
    EXPECT_EQ(r.FPred, 1.0L);
    EXPECT_NE(r.step, 0.375L);
    EXPECT_NEAR(r.step, 0.375L, 1e-3L);
    EXPECT_EQ(r.FNew, SpikedParabola(r.step));
}

// On (t − 0.3)⁶ parabolic interpolation converges slowly, and with the value tests switched
// off by a tiny FTol and the step tests by a tiny XTol, it runs until the limit: 5 points of
// bracketing and doubling, 21 parabolas, then CallGolden.
TEST_F(LineSearchTest, GoldenSectionsAfterTwentyOneParabolas) {
    const SearchResult r = Search(SixthPower, 1.0L, 1e-15L, 1e-4000L);
    ASSERT_EQ(line.trace, std::vector<std::string>{"CallGolden is called"});
    EXPECT_EQ(line.traceAt[0], 5u + 21u);
    EXPECT_LT(r.FPred, 1e4900L);  // not a marker: the limit sent it
    EXPECT_NEAR(r.step, 0.3L, 1e-3L);
}

// On a plateau the golden sections meet f2 = f1 and keep the left part [a, x2], so the
// reduction closes on the left edge of the plateau (1.5), not the right one (8).
TEST_F(LineSearchTest, GoldenSectionTieKeepsTheLeftPart) {
    const SearchResult r = Search(Plateau, 0.01L, 0.01L, kFTol);
    EXPECT_EQ(r.FPred, 1e4930L);  // fixed bracket on the level part: collinear
    EXPECT_NEAR(r.step, 1.5L, 0.1L);
}

// The doubling loops end only when φ rises: falling for ever or staying level forward ends in
// an overflow of the growing step, never in a hang or a silent infinity.
TEST_F(LineSearchTest, DoublingWithoutRiseEndsInOverflow) {
    struct Case {
        const char* name;
        long double (*phi)(long double);
        long double trial, XTol;
    };
    const Case kCases[] = {
        {"bracket doubling, falling", NegIdentity, 1.0L, 1e-3L},
        {"bracket doubling, level", LevelAhead, 1.0L, 1e-3L},
        {"golden-section doubling, falling", LevelThenFalling, 0.01L, 0.01L},
        {"golden-section doubling, level", LevelThenLower, 0.01L, 0.01L},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        line = {};
        try {
            Search(c.phi, c.trial, c.XTol, kFTol);
            ADD_FAILURE() << "no error";
        } catch (const Platform::EOverflow& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Minimiser probe: the objective and the gradient record the points they are asked for; the
// gradient either is the true one or follows a script (the last entry repeats).

namespace {

struct MinProbe {
    long double (*f)(const TVector&) = nullptr;
    void (*grad)(const TVector&, TVector&) = nullptr;
    std::vector<TVector> script;
    std::vector<TVector> objectiveAt;
    std::vector<TVector> gradientAt;
    std::vector<size_t> objectiveCallsBefore;  // objective calls made before each gradient call
    std::vector<std::string> trace;
    int formats = 0;
};
MinProbe probe;

long double ProbeObjective(TVector z, int) {
    probe.objectiveAt.push_back(z);
    return probe.f(z);
}

void ProbeGradient(TVector z, int, TVector& g) {
    const size_t k = probe.gradientAt.size();
    probe.gradientAt.push_back(z);
    probe.objectiveCallsBefore.push_back(probe.objectiveAt.size());
    if (probe.grad != nullptr)
        probe.grad(z, g);
    else
        g = probe.script[std::min(k, probe.script.size() - 1)];
}

void RecordTrace(const std::string& text) { probe.trace.push_back(text); }

std::string CountingFormat(long double value) {
    ++probe.formats;
    return FormatReal(value);
}

TVector Vec(std::initializer_list<long double> values) {
    TVector v;
    int i = 1;
    for (long double x : values) v[i++] = x;
    return v;
}

// Rosenbrock's function, minimum 0 at (1, 1).
long double Rosenbrock(const TVector& z) {
    const long double a = z[2] - z[1] * z[1], b = 1 - z[1];
    return 100 * a * a + b * b;
}
void RosenbrockGradient(const TVector& z, TVector& g) {
    const long double a = z[2] - z[1] * z[1];
    g[1] = -400 * z[1] * a - 2 * (1 - z[1]);
    g[2] = 200 * a;
}

// Rosenbrock's function extended to three variables, minimum 0 at (1, 1, 1).
long double Rosenbrock3(const TVector& z) {
    const long double a = z[2] - z[1] * z[1], b = 1 - z[1], c = z[3] - z[2] * z[2], d = 1 - z[2];
    return 100 * a * a + b * b + 100 * c * c + d * d;
}
void Rosenbrock3Gradient(const TVector& z, TVector& g) {
    const long double a = z[2] - z[1] * z[1], c = z[3] - z[2] * z[2];
    g[1] = -400 * z[1] * a - 2 * (1 - z[1]);
    g[2] = 200 * a - 400 * z[2] * c - 2 * (1 - z[2]);
    g[3] = 200 * c;
}

// Wood's function, minimum 0 at (1, 1, 1, 1).
long double Wood(const TVector& x) {
    const long double a = x[2] - x[1] * x[1], b = 1 - x[1], c = x[4] - x[3] * x[3], d = 1 - x[3];
    const long double e = x[2] - 1, f = x[4] - 1;
    return 100 * a * a + b * b + 90 * c * c + d * d + 10.1L * (e * e + f * f) + 19.8L * e * f;
}
void WoodGradient(const TVector& x, TVector& g) {
    const long double a = x[2] - x[1] * x[1], c = x[4] - x[3] * x[3];
    g[1] = -400 * x[1] * a - 2 * (1 - x[1]);
    g[2] = 200 * a + 20.2L * (x[2] - 1) + 19.8L * (x[4] - 1);
    g[3] = -360 * x[3] * c - 2 * (1 - x[3]);
    g[4] = 180 * c + 20.2L * (x[4] - 1) + 19.8L * (x[2] - 1);
}

// A tilted quadratic bowl, minimum 0 at (1, −2, 0.5).
long double Bowl(const TVector& z) {
    const long double a = z[1] - 1, b = z[2] + 2, c = z[3] - 0.5L;
    return a * a + 10 * b * b + 100 * c * c + a * b;
}
void BowlGradient(const TVector& z, TVector& g) {
    const long double a = z[1] - 1, b = z[2] + 2, c = z[3] - 0.5L;
    g[1] = 2 * a + b;
    g[2] = 20 * b + a;
    g[3] = 200 * c;
}

// Falls for ever along (1, 1).
long double Slope(const TVector& z) { return -(z[1] + z[2]); }
void SlopeGradient(const TVector&, TVector& g) {
    g[1] = -1;
    g[2] = -1;
}

// Scripted-gradient problems (the gradient need not match; the minimiser cannot tell).
constexpr long double kShift = 1e-4L;
// (z1 − 1)² + (z2 + kShift)²
long double ShiftedBowl(const TVector& z) { return (z[1] - 1) * (z[1] - 1) + (z[2] + kShift) * (z[2] + kShift); }
// (z1 − 1)² + (z2 − 0.5)²
long double HalfBowl(const TVector& z) { return (z[1] - 1) * (z[1] - 1) + (z[2] - 0.5L) * (z[2] - 0.5L); }
// (z1 − 1)²
long double Valley(const TVector& z) { return (z[1] - 1) * (z[1] - 1); }
// (1e3000·z1 + 1)²: a minimum at z1 = −1e−3000, where the gradient's square underflows.
long double TinyScale(const TVector& z) {
    const long double u = z[1] * 1e3000L + 1;
    return u * u;
}

class MinimizeCGTest : public ::testing::Test {
protected:
    void SetUp() override {
        probe = {};
        SetTraceSink(RecordTrace, CountingFormat);
    }
    void TearDown() override { SetTraceSink(nullptr, nullptr); }

    static void UseGradient(long double (*f)(const TVector&), void (*grad)(const TVector&, TVector&)) {
        probe.f = f;
        probe.grad = grad;
    }
    static void UseScript(long double (*f)(const TVector&), std::vector<TVector> script) {
        probe.f = f;
        probe.grad = nullptr;
        probe.script = std::move(script);
    }
    static void Minimize(int n, TVector& z, long double XTol = kXTol, long double FTol = kFTol) {
        MinimizeCG(ProbeObjective, ProbeGradient, n, z, XTol, FTol);
    }
    static std::vector<std::string> StepLines() {
        std::vector<std::string> lines;
        for (const std::string& t : probe.trace)
            if (t != "CallGolden is called") lines.push_back(t);
        return lines;
    }
};

// The classic test functions from several start points each, with their minima and how close
// the search must come to them.
struct ClassicCase {
    const char* name;
    long double (*f)(const TVector&);
    void (*grad)(const TVector&, TVector&);
    int n;
    TVector start;
    TVector minimum;
    long double tolerance;
};
std::vector<ClassicCase> ClassicCases() {
    const TVector ones = Vec({1, 1, 1, 1});
    const TVector bowlMin = Vec({1, -2, 0.5L});
    return {
        {"Rosenbrock from (-1.2, 1)", Rosenbrock, RosenbrockGradient, 2, Vec({-1.2L, 1}), ones, 1e-6L},
        {"Rosenbrock from (2, 2)", Rosenbrock, RosenbrockGradient, 2, Vec({2, 2}), ones, 1e-6L},
        {"Rosenbrock from (-1, -1)", Rosenbrock, RosenbrockGradient, 2, Vec({-1, -1}), ones, 1e-6L},
        {"Rosenbrock from (0, 0)", Rosenbrock, RosenbrockGradient, 2, Vec({0, 0}), ones, 1e-6L},
        {"Rosenbrock 3 from (-1.2, 1, 1)", Rosenbrock3, Rosenbrock3Gradient, 3, Vec({-1.2L, 1, 1}), ones, 1e-6L},
        {"Wood from (-3, -1, -3, -1)", Wood, WoodGradient, 4, Vec({-3, -1, -3, -1}), ones, 1e-6L},
        {"Wood from (0, 0, 0, 0)", Wood, WoodGradient, 4, Vec({0, 0, 0, 0}), ones, 1e-6L},
        {"Wood from (2, 2, 2, 2)", Wood, WoodGradient, 4, Vec({2, 2, 2, 2}), ones, 1e-6L},
        {"bowl from (0, 0, 0)", Bowl, BowlGradient, 3, Vec({0, 0, 0}), bowlMin, 1e-12L},
        {"bowl from (5, 5, 5)", Bowl, BowlGradient, 3, Vec({5, 5, 5}), bowlMin, 1e-12L},
        {"bowl from (-3, 7, 1)", Bowl, BowlGradient, 3, Vec({-3, 7, 1}), bowlMin, 1e-12L},
    };
}

}  // namespace

// Several start points for each function; the system's tolerances XTol = 1e-7, FTol = 1e-14.
// Source of the minima: the functions' definitions. Tolerances: Rosenbrock's and Wood's curved
// valleys stop the search within 1e-6 of the minimum, the bowl within 1e-12.
TEST_F(MinimizeCGTest, FindsTheKnownMinimaOfClassicTestFunctions) {
    for (const ClassicCase& c : ClassicCases()) {
        SCOPED_TRACE(c.name);
        probe = {};
        UseGradient(c.f, c.grad);
        TVector z = c.start;
        Minimize(c.n, z);
        for (int i = 1; i <= c.n; ++i) EXPECT_NEAR(z[i], c.minimum[i], c.tolerance) << "z[" << i << "]";
        EXPECT_LT(c.f(z), 1e-12L);
    }
}

// A start point where Σ|g| < FTol: one objective call, one gradient call, z unchanged.
TEST_F(MinimizeCGTest, StationaryStartReturnsAfterOneObjectiveAndOneGradientCall) {
    UseGradient(Bowl, BowlGradient);
    TVector z = Vec({1, -2, 0.5L});
    const TVector start = z;
    Minimize(3, z);
    EXPECT_EQ(z, start);
    EXPECT_EQ(probe.objectiveAt.size(), 1u);
    EXPECT_EQ(probe.gradientAt.size(), 1u);
    EXPECT_TRUE(probe.trace.empty());
}

TEST_F(MinimizeCGTest, LeavesTheElementsBeyondNAlone) {
    UseGradient(Rosenbrock, RosenbrockGradient);
    TVector z;
    for (int i = 1; i <= MaxDim; ++i) z[i] = 1000.0L + i;
    z[1] = -1.2L;
    z[2] = 1.0L;
    Minimize(2, z);
    for (int i = 3; i <= MaxDim; ++i) EXPECT_EQ(z[i], 1000.0L + i);
    EXPECT_NEAR(z[1], 1.0L, 1e-6L);
}

// With n = 3 and no interruption, the cycle is istep 1, 2, 3, 4 and "Re-Start" after every
// fourth step; the call ends right after a steepest-descent step (the only place it tests).
TEST_F(MinimizeCGTest, SendsReStartAfterEveryFourthStepWithThreeVariables) {
    UseGradient(Rosenbrock3, Rosenbrock3Gradient);
    TVector z = Vec({-1.2L, 1, 1});
    Minimize(3, z);
    const std::vector<std::string> lines = StepLines();
    ASSERT_GT(lines.size(), 10u);
    int expectedStep = 1, restarts = 0;
    for (const std::string& line : lines) {
        if (expectedStep == 5) {
            EXPECT_EQ(line, "Re-Start");
            expectedStep = 1;
            ++restarts;
            continue;
        }
        const std::string suffix = "    istep = " + std::to_string(expectedStep);
        ASSERT_EQ(line.rfind("f0 = ", 0), 0u) << line;
        ASSERT_GE(line.size(), suffix.size());
        EXPECT_EQ(line.substr(line.size() - suffix.size()), suffix) << line;
        ++expectedStep;
    }
    EXPECT_EQ(expectedStep, 2) << "the last step is a steepest-descent step";
    EXPECT_GE(restarts, 2);
    // The "f0 = " line carries the objective at the new point in the formatter's notation.
    EXPECT_EQ(lines.back(), "f0 = " + FormatReal(Rosenbrock3(z)) + "    istep = 1");
}

TEST_F(MinimizeCGTest, BuildsTraceTextsOnlyWhileASinkIsSet) {
    UseGradient(Rosenbrock, RosenbrockGradient);
    SetTraceSink(nullptr, CountingFormat);
    TVector z = Vec({-1.2L, 1});
    Minimize(2, z);
    EXPECT_EQ(probe.formats, 0);
    EXPECT_TRUE(probe.trace.empty());

    SetTraceSink(RecordTrace, CountingFormat);
    z = Vec({-1.2L, 1});
    Minimize(2, z);
    EXPECT_GT(probe.formats, 0);
    EXPECT_FALSE(probe.trace.empty());
}

// First step: along (2, 0) from (0, 0) to (1, 0). Conjugate step: β = 1/4, d = (0.5, −1); along
// it the minimum lies at 0.8·kShift, below XTol = 1e-3, so the fixed bracket's vertex is returned.
// The short conjugate step is refused: z stays, and a new cycle starts from the same point.
TEST_F(MinimizeCGTest, RefusesAShortConjugateStepAndRestartsAtTheSamePoint) {
    UseScript(ShiftedBowl, {Vec({-2, 0}), Vec({0, 1}), Vec({0, 0})});
    TVector z = Vec({0, 0});
    Minimize(2, z, 1e-3L, kFTol);
    ASSERT_EQ(probe.gradientAt.size(), 3u);
    EXPECT_EQ(probe.gradientAt[2], probe.gradientAt[1]);
    EXPECT_EQ(z, probe.gradientAt[1]);
    EXPECT_NEAR(z[1], 1.0L, 1e-15L);

    const std::vector<std::string> lines = StepLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 13), "    istep = 1");
    const std::string head = "Opt_t is too small ==> Opt_t = ", tail = "   istep = 2";
    ASSERT_EQ(lines[1].rfind(head, 0), 0u) << lines[1];
    ASSERT_EQ(lines[1].substr(lines[1].size() - tail.size()), tail) << lines[1];
    const long double refused = ParseReal(lines[1].substr(head.size(), lines[1].size() - head.size() - tail.size()));
    EXPECT_NEAR(refused, 0.8L * kShift, 1e-12L);
}

// The same kind of short step at istep = 1 is taken: from (1, 0) along (0, −1) the minimum lies
// at kShift, below XTol.
TEST_F(MinimizeCGTest, TakesAShortSteepestDescentStep) {
    UseScript(ShiftedBowl, {Vec({0, 1}), Vec({0, 0})});
    TVector z = Vec({1, 0});
    Minimize(2, z, 1e-3L, kFTol);
    EXPECT_EQ(z[1], 1.0L);
    EXPECT_NEAR(z[2], -kShift, 1e-15L);
    const std::vector<std::string> lines = StepLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(lines[0].size() - 13), "    istep = 1");
}

// At a conjugate iteration the trial step is 100 times the step just taken (halved before its
// first use); at a steepest-descent iteration it is XTol·10^5 (halved likewise).
TEST_F(MinimizeCGTest, ConjugateTrialStepIsOneHundredTimesThePreviousStep) {
    const long double XTol = 1e-3L;
    UseScript(HalfBowl, {Vec({-2, 0}), Vec({0, -1}), Vec({0, 0})});
    TVector z = Vec({0, 0});
    Minimize(2, z, XTol, kFTol);
    ASSERT_GE(probe.gradientAt.size(), 2u);
    // Objective calls: the start, the first search (φ(0), φ(+T/2), ...).
    ASSERT_GE(probe.objectiveAt.size(), 3u);
    EXPECT_EQ(probe.objectiveAt[2][1], (XTol * 1e5L) * 0.5L * 2);  // d = (2, 0)

    // The first step taken, along (2, 0): z1 = 2·t1 exactly.
    const TVector moved = probe.gradientAt[1];
    const long double t1 = moved[1] / 2;
    EXPECT_EQ(moved[2], 0.0L);
    // After the second gradient call, the search asks for φ(0) and then moved + (100·t1 / 2)·d
    // with d = (0, −(−1)) + β·(2, 0) = (0.5, 1).
    const size_t k = probe.objectiveCallsBefore[1];
    ASSERT_LT(k + 1, probe.objectiveAt.size());
    EXPECT_EQ(probe.objectiveAt[k], moved);
    EXPECT_EQ(probe.objectiveAt[k + 1][2], (t1 * 100) * 0.5L);
}

// The conjugate step (istep = 2) here passes both convergence tests: FTol = 1e-2 and the point
// lies far from the origin. The call goes on regardless, through the restart to the next
// steepest-descent iteration, since convergence is tested only after a steepest-descent step.
TEST_F(MinimizeCGTest, TestsConvergenceOnlyAfterASteepestDescentStep) {
    const long double XTol = 1e-3L, FTol = 1e-2L;
    UseScript([](const TVector& z) { return (z[1] - 101) * (z[1] - 101) + (z[2] - 0.05L) * (z[2] - 0.05L) + 1; },
              {Vec({-2, 0}), Vec({0, -0.1L}), Vec({0, 0})});
    TVector z = Vec({100, 0});
    Minimize(2, z, XTol, FTol);
    ASSERT_EQ(probe.gradientAt.size(), 4u);  // istep 1, 2, 3 (direction 0: restart), 1 (ends)
    // The conjugate step from gradientAt[1] to gradientAt[2] met both tests.
    const TVector& zOld = probe.gradientAt[1];
    const TVector& zNew = probe.gradientAt[2];
    const long double fOld = probe.f(zOld), f0 = probe.f(zNew);
    long double dx = 0, sx = 0;
    for (int i = 1; i <= 2; ++i) {
        dx += std::fabs(zNew[i] - zOld[i]);
        sx += std::fabs(zNew[i]) + std::fabs(zOld[i]);
    }
    EXPECT_GT(dx, 0.0L);
    EXPECT_LT(std::fabs(fOld - f0), std::fabs(FTol * f0));
    EXPECT_LT(dx, XTol * sx);
}

// A conjugate direction too small to use, or one along which the search finds no decrease
// forward, restarts the cycle: a new steepest-descent iteration at the same point (a third
// gradient call there), where the scripted zero gradient ends the call.
TEST_F(MinimizeCGTest, UnusableConjugateDirectionRestartsTheCycle) {
    struct Case {
        const char* name;
        TVector secondGradient;
    };
    const Case kCases[] = {
        {"direction too small (g = 0, beta = 0)", Vec({0, 0})},
        {"no decrease forward (d = (0.5, 1), minimum behind the point)", Vec({0, -1})},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        probe = {};
        UseScript([](const TVector& z) { return (z[1] - 1) * (z[1] - 1) + (z[2] + 0.5L) * (z[2] + 0.5L); },
                  {Vec({-2, 0}), c.secondGradient, Vec({0, 0})});
        TVector z = Vec({0, 0});
        Minimize(2, z, 1e-3L, kFTol);
        ASSERT_EQ(probe.gradientAt.size(), 3u);
        EXPECT_EQ(probe.gradientAt[2], probe.gradientAt[1]);
        EXPECT_EQ(z, probe.gradientAt[1]);
        EXPECT_EQ(StepLines().size(), 1u) << ::testing::PrintToString(StepLines());  // only the first step moved
    }
}

// A steepest-descent search that finds no decrease forward (here −10^4930: the scripted
// gradient points uphill) ends the call with z where it was.
TEST_F(MinimizeCGTest, SteepestDescentWithoutForwardDecreaseEndsTheCall) {
    UseScript(Valley, {Vec({2, 0})});
    TVector z = Vec({0, 0});
    Minimize(2, z);
    EXPECT_EQ(z, Vec({0, 0}));
    EXPECT_EQ(probe.gradientAt.size(), 1u);
    EXPECT_EQ(probe.objectiveAt.size(), 4u);  // the start, φ(0), φ(+t), φ(−t)
}

TEST_F(MinimizeCGTest, FunctionThatFallsForeverEndsInOverflow) {
    UseGradient(Slope, SlopeGradient);
    TVector z = Vec({0, 0});
    try {
        Minimize(2, z);
        ADD_FAILURE() << "no error";
    } catch (const Platform::EOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
}

// The previous gradient's squares underflow to exactly 0 (|g| = 1e-3000, usable only because
// FTol is smaller still), so β divides by zero: the fault reaches the caller, z as moved.
TEST_F(MinimizeCGTest, ZeroPreviousGradientIsADivisionByZero) {
    UseScript(TinyScale, {Vec({1e-3000L, 0}), Vec({1, 0})});
    TVector z = Vec({0, 0});
    try {
        Minimize(2, z, kXTol, 1e-4000L);
        ADD_FAILURE() << "no error";
    } catch (const Platform::EZeroDivide& e) {
        EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
    EXPECT_NEAR(z[1], -1e-3000L, 1e-3012L);
    EXPECT_EQ(probe.gradientAt.size(), 2u);
}

// With a judgement of the objective against a level, the minimiser must take the same steps: at
// each point where it evaluated the objective without one, it now either evaluates it or has a
// usable answer there, in the same order, and ends at the same z with the same trace. The
// judgement here is exact (the function itself) but says it cannot tell at every third point,
// and gives +1 only where the search can use it; a judgement that never tells changes nothing.
TEST_F(MinimizeCGTest, WithAJudgementTakesTheSameStepsAndEvaluatesOnlyWhereItCannotTell) {
    for (const ClassicCase& c : ClassicCases())
        for (const bool tells : {true, false}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(tells ? "judgement that tells" : "judgement that never tells");
            probe = {};
            UseGradient(c.f, c.grad);
            TVector plainZ = c.start;
            Minimize(c.n, plainZ);
            const std::vector<TVector> plainPoints = probe.objectiveAt;
            const std::vector<std::string> plainTrace = probe.trace;

            probe = {};
            UseGradient(c.f, c.grad);
            std::vector<TVector> points;  // evaluated or answered, in order
            size_t evaluated = 0, asked = 0;
            const auto objective = [&](const TVector& z, int n) {
                points.push_back(z);
                ++evaluated;
                return ProbeObjective(z, n);
            };
            const auto gradient = [](const TVector& z, int n, TVector& g) { ProbeGradient(z, n, g); };
            const auto order = [&](const TVector& z, int, long double level, TUsableSides usable) {
                if (!tells || ++asked % 3 == 0) return 0;
                const long double f = c.f(z);
                const int side = f > level ? 1 : f < level ? -1 : 0;
                if (side == 0 || (side > 0 && usable == TUsableSides::BelowOnly) ||
                    (side < 0 && usable == TUsableSides::AboveOnly))
                    return 0;
                points.push_back(z);
                return side;
            };
            TVector z = c.start;
            MinimizeCG(objective, gradient, order, c.n, z, kXTol, kFTol);
            EXPECT_EQ(z, plainZ);
            EXPECT_EQ(probe.trace, plainTrace);
            EXPECT_EQ(points, plainPoints);
            if (tells)
                EXPECT_LT(evaluated, plainPoints.size());
            else
                EXPECT_EQ(evaluated, plainPoints.size());
        }
}

// A fault at a point the judgement was asked about reaches the caller as without it.
TEST_F(MinimizeCGTest, WithAJudgementAFunctionThatFallsForeverStillEndsInOverflow) {
    UseGradient(Slope, SlopeGradient);
    const auto objective = [](const TVector& z, int n) { return ProbeObjective(z, n); };
    const auto gradient = [](const TVector& z, int n, TVector& g) { ProbeGradient(z, n, g); };
    const auto order = [](const TVector& z, int, long double level, TUsableSides) { return Slope(z) < level ? -1 : 0; };
    TVector z = Vec({0, 0});
    EXPECT_THROW(MinimizeCG(objective, gradient, order, 2, z, kXTol, kFTol), Platform::EOverflow);
}
