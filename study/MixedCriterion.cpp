// The profiled deviance of the mixed model from the cross-products per observer.
#include "study/MixedCriterion.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/CheckedMath.h"

namespace Study::Mixed {

namespace {

// Where a point of condition c puts 1 (power 0) and x (power 1) in a design row.
struct TEntry {
    std::size_t Column;
    int Power;
};

// A row of the fixed effects for condition c: (Intercept), log(Stimulus), Condition_c,
// log(Stimulus):Condition_c.
std::vector<TEntry> FixedRow(std::size_t c, std::size_t conditions, bool interaction) {
    std::vector<TEntry> row{{0, 0}, {1, 1}};
    if (c > 0) {
        row.push_back({1 + c, 0});
        if (interaction) row.push_back({conditions + c, 1});
    }
    return row;
}

std::vector<TEntry> RandomRow(std::size_t c, const TDesign& design) {
    return design.Maximal ? FixedRow(c, design.Conditions, true) : std::vector<TEntry>{{0, 0}, {1, 1}};
}

// Σ uᵀv over the cell's points for the entries u of one row and v of another: the sums of
// 1, x and x² by the powers' total.
void AddCross(TMatrix& block, const std::vector<TEntry>& rows, const std::vector<TEntry>& cols, const TCellSums& s) {
    const long double moment[3] = {s.N, s.X, s.XX};
    for (const TEntry& r : rows)
        for (const TEntry& c : cols) block(r.Column, c.Column) += moment[r.Power + c.Power];
}

void AddResponse(std::vector<long double>& v, const std::vector<TEntry>& rows, const TCellSums& s) {
    for (const TEntry& r : rows) v[r.Column] += r.Power == 0 ? s.Y : s.XY;
}

constexpr long double kLn2 = 0.693147180559945309417232121458176568L;
constexpr long double kTwoPi = 6.28318530717958647692528676655900577L;

// The relative size of a pivot of R_XᵀR_X below which the fixed effects are not estimable.
constexpr long double kRankTolerance = 1e-12L;

}  // namespace

TSums BuildSums(const std::vector<TCellSums>& cells, std::size_t observers, const TDesign& design) {
    const std::size_t p = design.FixedCount(), k = design.RandomCount();
    TSums sums{design, 0.0L, {}, TMatrix(p, p), std::vector<long double>(p, 0.0L), 0.0L};
    sums.Observers.assign(observers, TObserverSums{TMatrix(k, k), TMatrix(k, p), std::vector<long double>(k, 0.0L)});
    for (const TCellSums& cell : cells) {
        const std::vector<TEntry> x = FixedRow(cell.Condition, design.Conditions, design.Interaction);
        const std::vector<TEntry> z = RandomRow(cell.Condition, design);
        TObserverSums& o = sums.Observers[cell.Observer];
        AddCross(o.ZtZ, z, z, cell);
        AddCross(o.ZtX, z, x, cell);
        AddResponse(o.Zty, z, cell);
        AddCross(sums.XtX, x, x, cell);
        AddResponse(sums.Xty, x, cell);
        sums.YtY += cell.YY;
        sums.N += cell.N;
    }
    return sums;
}

TMatrix LambdaFromTheta(const std::vector<long double>& theta, std::size_t k) {
    TMatrix lambda(k, k);
    std::size_t t = 0;
    for (std::size_t j = 0; j < k; ++j)
        for (std::size_t i = j; i < k; ++i) lambda(i, j) = theta[t++];
    return lambda;
}

namespace {

// out ← Λᵀ B for the lower triangular Λ (out has B's shape).
void LambdaTransposedTimes(const TMatrix& lambda, const TMatrix& b, TMatrix& out) {
    std::fill(out.A.begin(), out.A.end(), 0.0L);
    for (std::size_t i = 0; i < lambda.Cols; ++i)
        for (std::size_t l = i; l < lambda.Rows; ++l) {
            const long double a = lambda(l, i);
            if (a == 0.0L) continue;
            for (std::size_t j = 0; j < b.Cols; ++j) out(i, j) += a * b(l, j);
        }
}

// The work space of one observer's step, allocated once per evaluation.
// Π Lᵢⱼⱼ over the observers is kept as Mantissa · 2^Exponent, so that a single logarithm gives
// Σ log|Lᵢ|² whatever the number of observers.
struct TObserverStep {
    TMatrix LZZ, L, RZX, Zty, CU;
    long double Mantissa = 1.0L;
    long Exponent = 0;
    TObserverStep(std::size_t k, std::size_t p) : LZZ(k, k), L(k, k), RZX(k, p), Zty(k, 1), CU(k, 1) {}
};

// One observer's share: Lᵢ Lᵢᵀ = Λᵀ ZᵢᵀZᵢ Λ + I, R_ZX,i = Lᵢ⁻¹ Λᵀ ZᵢᵀXᵢ, c_u,i = Lᵢ⁻¹ Λᵀ Zᵢᵀyᵢ,
// taken off R_XᵀR_X (lower triangle), Xᵀy and yᵀy.
void ObserverStep(const TObserverSums& o, const TMatrix& lambda, TObserverStep& w, TEvaluation& e,
                  std::vector<long double>& cBetaRhs, long double& pwrss) {
    const std::size_t k = lambda.Rows, p = w.RZX.Cols;
    LambdaTransposedTimes(lambda, o.ZtZ, w.LZZ);
    for (std::size_t i = 0; i < k; ++i)
        for (std::size_t j = 0; j <= i; ++j) {
            long double sum = i == j ? 1.0L : 0.0L;
            for (std::size_t m = j; m < k; ++m) sum += w.LZZ(i, m) * lambda(m, j);
            w.L(i, j) = sum;
            w.L(j, i) = sum;
        }
    CholeskyInPlace(w.L, 0.0L);
    for (std::size_t i = 0; i < k; ++i) w.Mantissa *= w.L(i, i);
    int exponent = 0;
    w.Mantissa = std::frexp(w.Mantissa, &exponent);
    w.Exponent += exponent;
    LambdaTransposedTimes(lambda, o.ZtX, w.RZX);
    SolveLower(w.L, w.RZX);
    for (std::size_t i = 0; i < k; ++i) w.Zty(i, 0) = o.Zty[i];
    LambdaTransposedTimes(lambda, w.Zty, w.CU);
    SolveLower(w.L, w.CU);
    for (std::size_t m = 0; m < k; ++m) {
        const long double cu = w.CU(m, 0);
        pwrss -= cu * cu;
        for (std::size_t i = 0; i < p; ++i) {
            const long double r = w.RZX(m, i);
            if (r == 0.0L) continue;
            cBetaRhs[i] -= r * cu;
            for (std::size_t j = 0; j <= i; ++j) e.RXt(i, j) -= r * w.RZX(m, j);
        }
    }
}

}  // namespace

TEvaluation Evaluate(const TSums& sums, const std::vector<long double>& theta) {
    const std::size_t p = sums.Design.FixedCount(), k = sums.Design.RandomCount();
    const TMatrix lambda = LambdaFromTheta(theta, k);
    TEvaluation e;
    e.RXt = sums.XtX;
    std::vector<long double> cBetaRhs = sums.Xty;
    long double pwrss = sums.YtY;
    TObserverStep work(k, p);
    for (const TObserverSums& o : sums.Observers) ObserverStep(o, lambda, work, e, cBetaRhs, pwrss);
    // Σ log|Lᵢ|² = 2 (ln Mantissa + Exponent ln 2)
    e.LogDetL2 = 2.0L * (Platform::Ln(work.Mantissa) + static_cast<long double>(work.Exponent) * kLn2);
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = i + 1; j < p; ++j) e.RXt(i, j) = e.RXt(j, i);
    e.FullRank = CholeskyInPlace(e.RXt, kRankTolerance);
    if (!e.FullRank) return e;
    for (std::size_t i = 0; i < p; ++i) e.LogDetRX2 += 2.0L * Platform::Ln(e.RXt(i, i));
    // c_β = R_X⁻ᵀ (Xᵀy − Σ R_ZXᵀ c_u), β̂ = R_X⁻¹ c_β, r² = yᵀy − Σ‖c_u‖² − ‖c_β‖²
    SolveLower(e.RXt, cBetaRhs);
    for (long double c : cBetaRhs) pwrss -= c * c;
    SolveLowerTransposed(e.RXt, cBetaRhs);
    e.Beta = std::move(cBetaRhs);
    e.PWRSS = pwrss;
    return e;
}

long double Criterion(const TSums& sums, const TEvaluation& e, bool reml) {
    const long double n = sums.N;
    const long double dof = reml ? n - static_cast<long double>(sums.Design.FixedCount()) : n;
    const long double profiled = dof * (1.0L + Platform::Ln(kTwoPi * Platform::Div(e.PWRSS, dof)));
    return e.LogDetL2 + (reml ? e.LogDetRX2 : 0.0L) + profiled;
}

long double Criterion(const TSums& sums, const std::vector<long double>& theta, bool reml) {
    const TEvaluation e = Evaluate(sums, theta);
    if (!e.FullRank) throw Platform::EInvalidOp();
    return Criterion(sums, e, reml);
}

long double DevianceAtSigma(const TSums& sums, const std::vector<long double>& theta, long double sigma) {
    const TEvaluation e = Evaluate(sums, theta);
    if (!e.FullRank) throw Platform::EInvalidOp();
    const long double sigma2 = sigma * sigma;
    const long double p = static_cast<long double>(sums.Design.FixedCount());
    return e.LogDetL2 + e.PWRSS / sigma2 + (sums.N - p) * Platform::Ln(kTwoPi * sigma2) + e.LogDetRX2;
}

TMatrix CovarianceOfBeta(const TEvaluation& e, long double sigma) {
    TMatrix v = InverseFromCholesky(e.RXt);
    for (long double& a : v.A) a *= sigma * sigma;
    return v;
}

}  // namespace Study::Mixed
