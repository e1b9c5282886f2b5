// The conditions compared by observer, each figure as R (stats) defines it.
//
// Which observers: observers are matched across conditions by name. A pair of conditions (a, b)
// is paired when some observer is analysed in both; its exponents are then compared on the
// observers that have the exponent in both (Beta: analysed in both; Beta1: model 2 identified
// with a residual degree of freedom in both), the others that have it in one of the two only
// being left out (counted, and named in the Note). A pair without a common observer is
// independent: every observer with the exponent in a against every one with it in b.
//
// Order: d = b − a, that is R's t.test(b, a, paired = TRUE) and wilcox.test(b, a, paired = TRUE)
// for a paired pair, t.test(b, a) (Welch) and wilcox.test(b, a) for an independent one; the
// paired differences are taken in the order of condition a's observers. A figure R leaves
// undefined (or refuses to compute) is none, with the reason in the Note.
#include "study/Comparisons.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <utility>

#include "analysis/StudentT.h"
#include "platform/Quote.h"

namespace Study {

namespace {

// The Wilcoxon tests are exact below this many values per sample (R's default).
constexpr std::size_t kExactBelow = 50;
// R's .Machine$double.eps (2^-52), of its test for data that are essentially constant.
constexpr long double kDoubleEpsilon = 0x1p-52L;
// The two-sided 95 % interval: the t quantile at 1 − 0.05/2.
constexpr long double kUpperQuantile = 0.975L;

// One exponent of the observers of one condition, in the study's order.
struct TSample {
    std::vector<std::string> Names;
    std::vector<long double> Values;
    std::vector<std::size_t> ByName;  // indices into Names, names ascending
};

// A pair of conditions' exponents made ready for the tests.
struct TPairData {
    TDesign Design = TDesign::Paired;
    std::vector<long double> A, B;  // paired: the same observers, in a's order
    std::vector<std::string> LeftOut;
};

// Sample mean and variance (n − 1).
struct TMoments {
    long double Mean = 0, Variance = 0;
};

// mean = Σx / n; variance = Σ(x − mean)² / (n − 1), for n ≥ 2.
TMoments MomentsOf(const std::vector<long double>& x) {
    const long double n = static_cast<long double>(x.size());
    TMoments m;
    m.Mean = std::accumulate(x.begin(), x.end(), 0.0L) / n;
    long double squares = 0.0L;
    for (long double v : x) squares += (v - m.Mean) * (v - m.Mean);
    m.Variance = squares / (n - 1.0L);
    return m;
}

// Ranks of the values, ties given the mean of their ranks (R's rank), and Σ(t³ − t) over the
// groups of t tied values.
struct TRanks {
    std::vector<long double> Rank;
    long double TieSum = 0;
    bool Ties() const { return TieSum != 0.0L; }
};

TRanks RanksOf(const std::vector<long double>& x) {
    std::vector<std::size_t> order(x.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return x[i] < x[j]; });
    TRanks r;
    r.Rank.resize(x.size());
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first + 1;  // one past the group of values equal to x[order[first]]
        while (last < order.size() && x[order[last]] == x[order[first]]) ++last;
        // The mean of the 1-based ranks first + 1 .. last.
        const long double rank = static_cast<long double>(first + 1 + last) / 2.0L;
        for (std::size_t k = first; k < last; ++k) r.Rank[order[k]] = rank;
        const long double t = static_cast<long double>(last - first);
        r.TieSum += t * t * t - t;
        first = last;
    }
    return r;
}

// The two-sided p of a standard normal z: 2 · min(Φ(z), 1 − Φ(z)) = erfc(|z| / √2).
long double NormalTwoSided(long double z) { return std::erfc(std::fabs(z) / std::numbers::sqrt2_v<long double>); }

// The two-sided p of the normal approximation with R's continuity correction:
// z = (s − mean − sign(s − mean) · 0.5) / σ; none when σ = 0 (R's NaN).
TOptional NormalWithCorrection(long double statistic, long double mean, long double variance) {
    if (!(variance > 0.0L)) return {};
    const long double centred = statistic - mean;
    const long double correction = centred > 0.0L ? 0.5L : centred < 0.0L ? -0.5L : 0.0L;
    return NormalTwoSided((centred - correction) / std::sqrt(variance));
}

// The two-sided exact p from counts[s] = the number of arrangements with statistic s (s = 0 ..):
// p = P(S ≥ s) when s lies above the distribution's mean, P(S ≤ s) otherwise; 2p capped at 1.
long double ExactTwoSided(const std::vector<long double>& counts, long double statistic, long double mean) {
    const std::size_t s = static_cast<std::size_t>(statistic);
    const long double all = std::accumulate(counts.begin(), counts.end(), 0.0L);
    const long double tail = statistic > mean ? std::accumulate(counts.begin() + s, counts.end(), 0.0L)
                                              : std::accumulate(counts.begin(), counts.begin() + s + 1, 0.0L);
    return std::min(2.0L * tail / all, 1.0L);
}

// The signed-rank distribution of n: counts[v] = the number of the 2^n sign patterns of the
// ranks 1..n whose positive ranks sum to v (every addend a whole number below 2^50: exact).
std::vector<long double> SignedRankCounts(std::size_t n) {
    std::vector<long double> counts(n * (n + 1) / 2 + 1, 0.0L);
    counts[0] = 1.0L;
    for (std::size_t rank = 1; rank <= n; ++rank)
        for (std::size_t v = rank * (rank + 1) / 2; v >= rank; --v) counts[v] += counts[v - rank];
    return counts;
}

// The rank-sum distribution of samples of m and n: counts[w] = the number of arrangements in
// which w pairs (x, y) have x above y, by f(m, n)[w] = f(m − 1, n)[w − n] + f(m, n − 1)[w]
// (the largest value is an x, above all n y's, or a y). Sums of positive terms only.
std::vector<long double> RankSumCounts(std::size_t m, std::size_t n) {
    std::vector<std::vector<long double>> previous(n + 1, std::vector<long double>{1.0L});  // f(0, j) = [1]
    for (std::size_t i = 1; i <= m; ++i) {
        std::vector<std::vector<long double>> current(n + 1);  // f(i, j) for j = 0 .. n
        current[0] = {1.0L};
        for (std::size_t j = 1; j <= n; ++j) {
            std::vector<long double>& f = current[j];
            f.assign(i * j + 1, 0.0L);
            for (std::size_t w = 0; w < previous[j].size(); ++w) f[w + j] += previous[j][w];
            for (std::size_t w = 0; w < current[j - 1].size(); ++w) f[w] += current[j - 1][w];
        }
        previous = std::move(current);
    }
    return previous[n];
}

struct TRankTest {
    long double Statistic = 0;
    TOptional PValue;
};

// wilcox.test(d) of the paired differences: zeros dropped, n the values left;
// V = Σ ranks of |d| where d > 0. Exact when n < 50 without ties or zeros; otherwise the
// normal approximation, mean n(n + 1)/4 and σ² = n(n + 1)(2n + 1)/24 − Σ(t³ − t)/48.
TRankTest SignedRank(const std::vector<long double>& d) {
    std::vector<long double> nonzero, magnitude;
    for (long double v : d)
        if (v != 0.0L) {
            nonzero.push_back(v);
            magnitude.push_back(std::fabs(v));
        }
    const bool zeros = magnitude.size() != d.size();
    const TRanks ranks = RanksOf(magnitude);
    TRankTest test;
    for (std::size_t i = 0; i < nonzero.size(); ++i)
        if (nonzero[i] > 0.0L) test.Statistic += ranks.Rank[i];
    const std::size_t count = magnitude.size();
    const long double n = static_cast<long double>(count);
    const long double mean = n * (n + 1.0L) / 4.0L;
    if (count < kExactBelow && !ranks.Ties() && !zeros)
        test.PValue = ExactTwoSided(SignedRankCounts(count), test.Statistic, mean);
    else
        test.PValue = NormalWithCorrection(test.Statistic, mean,
                                           n * (n + 1.0L) * (2.0L * n + 1.0L) / 24.0L - ranks.TieSum / 48.0L);
    return test;
}

// wilcox.test(b, a): W = Σ ranks of b among all values − n_b(n_b + 1)/2. Exact when both
// samples are smaller than 50 and nothing is tied; otherwise the normal approximation, mean
// n_a n_b / 2 and σ² = n_a n_b / 12 · ((n_a + n_b + 1) − Σ(t³ − t) / ((n_a + n_b)(n_a + n_b − 1))).
TRankTest RankSum(const std::vector<long double>& b, const std::vector<long double>& a) {
    std::vector<long double> all = b;
    all.insert(all.end(), a.begin(), a.end());
    const TRanks ranks = RanksOf(all);
    const long double nb = static_cast<long double>(b.size()), na = static_cast<long double>(a.size());
    TRankTest test;
    for (std::size_t i = 0; i < b.size(); ++i) test.Statistic += ranks.Rank[i];
    test.Statistic -= nb * (nb + 1.0L) / 2.0L;
    const long double mean = nb * na / 2.0L;
    if (b.size() < kExactBelow && a.size() < kExactBelow && !ranks.Ties())
        test.PValue = ExactTwoSided(RankSumCounts(b.size(), a.size()), test.Statistic, mean);
    else
        test.PValue = NormalWithCorrection(
            test.Statistic, mean, nb * na / 12.0L * ((na + nb + 1.0L) - ranks.TieSum / ((na + nb) * (na + nb - 1.0L))));
    return test;
}

// The t test's figures from the difference, its standard error and degrees of freedom:
// t = difference / se, p = 2 · P(T ≤ −|t|), the interval difference ∓ t(0.975, df) · se.
void FillT(TComparison& c, long double difference, long double stdError, long double df) {
    const long double t = difference / stdError;
    const long double quantile = StudentT::Quantile(df, kUpperQuantile);
    c.T = t;
    c.PValue = 2.0L * StudentT::Cdf(df, -std::fabs(t));
    c.Low95 = difference - quantile * stdError;
    c.High95 = difference + quantile * stdError;
}

// Whether R's t.test refuses the data as essentially constant (se < 10 ε · largest |mean|),
// or the standard error is 0.
bool EssentiallyConstant(long double stdError, long double largestMean) {
    return stdError == 0.0L || stdError < 10.0L * kDoubleEpsilon * largestMean;
}

void AddNote(std::string& note, const std::string& words) { note += (note.empty() ? "" : "; ") + words; }

// t.test(b, a, paired = TRUE) on d = b − a: mean d, se = SD/√n, df = n − 1; Cohen's dz = mean / SD.
void PairedTests(TComparison& c, const std::vector<long double>& a, const std::vector<long double>& b) {
    std::vector<long double> d(a.size());
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = b[i] - a[i];
    const long double n = static_cast<long double>(d.size());
    const TMoments m = MomentsOf(d);
    const long double sd = std::sqrt(m.Variance);
    const long double stdError = std::sqrt(m.Variance / n);
    c.Difference = m.Mean;
    c.StdError = stdError;
    c.DF = n - 1.0L;
    if (EssentiallyConstant(stdError, std::fabs(m.Mean)))
        AddNote(c.Note, "the differences are essentially constant: no t test");
    else {
        FillT(c, m.Mean, stdError, n - 1.0L);
        c.EffectSize = m.Mean / sd;
    }
    const TRankTest rank = SignedRank(d);
    c.Wilcoxon = rank.Statistic;
    c.WilcoxonPValue = rank.PValue;
    if (!rank.PValue) AddNote(c.Note, "every difference is zero: no Wilcoxon p");
}

// t.test(b, a) (Welch): se = √(v_a/n_a + v_b/n_b), df = se⁴ / ((v_a/n_a)²/(n_a − 1) + (v_b/n_b)²/(n_b − 1));
// Cohen's d = (mean_b − mean_a) / √(((n_a − 1) v_a + (n_b − 1) v_b) / (n_a + n_b − 2)).
void IndependentTests(TComparison& c, const std::vector<long double>& a, const std::vector<long double>& b) {
    const long double na = static_cast<long double>(a.size()), nb = static_cast<long double>(b.size());
    const TMoments ma = MomentsOf(a), mb = MomentsOf(b);
    const long double seA = std::sqrt(ma.Variance / na), seB = std::sqrt(mb.Variance / nb);
    const long double stdError = std::sqrt(seA * seA + seB * seB);
    const long double dfDenominator = std::pow(seA, 4) / (na - 1.0L) + std::pow(seB, 4) / (nb - 1.0L);
    const long double df = std::pow(stdError, 4) / dfDenominator;
    const long double difference = mb.Mean - ma.Mean;
    c.Difference = difference;
    c.StdError = stdError;
    if (dfDenominator > 0.0L) c.DF = df;  // none when both samples are constant (0/0)
    if (EssentiallyConstant(stdError, std::max(std::fabs(ma.Mean), std::fabs(mb.Mean))))
        AddNote(c.Note, "the exponents are essentially constant: no t test");
    else {
        FillT(c, difference, stdError, df);
        c.EffectSize =
            difference / std::sqrt(((na - 1.0L) * ma.Variance + (nb - 1.0L) * mb.Variance) / (na + nb - 2.0L));
    }
    const TRankTest rank = RankSum(b, a);
    c.Wilcoxon = rank.Statistic;
    c.WilcoxonPValue = rank.PValue;
    if (!rank.PValue) AddNote(c.Note, "every exponent is tied: no Wilcoxon p");
}

// The sample of one exponent per condition, from the observers that have it.
std::vector<TSample> SamplesOf(std::size_t conditions, const std::vector<TObserverExponents>& observers,
                               bool threshold) {
    std::vector<TSample> samples(conditions);
    for (const TObserverExponents& o : observers) {
        const TOptional value = threshold ? o.Beta1 : TOptional(o.Beta);
        if (!value) continue;
        samples[o.Condition].Names.push_back(o.Observer);
        samples[o.Condition].Values.push_back(*value);
    }
    for (TSample& s : samples) {
        s.ByName.resize(s.Names.size());
        std::iota(s.ByName.begin(), s.ByName.end(), std::size_t{0});
        std::stable_sort(s.ByName.begin(), s.ByName.end(),
                         [&](std::size_t i, std::size_t j) { return s.Names[i] < s.Names[j]; });
    }
    return samples;
}

// Where `name` is in the sample; npos when it is not.
std::size_t IndexOf(const TSample& s, const std::string& name) {
    const auto it = std::lower_bound(s.ByName.begin(), s.ByName.end(), name,
                                     [&](std::size_t i, const std::string& n) { return s.Names[i] < n; });
    return it != s.ByName.end() && s.Names[*it] == name ? *it : std::string::npos;
}

// The observers of a in b: matched[i] = b's index of a's observer i, npos when b lacks it.
std::vector<std::size_t> Matches(const TSample& a, const TSample& b) {
    std::vector<std::size_t> matched(a.Names.size());
    for (std::size_t i = 0; i < a.Names.size(); ++i) matched[i] = IndexOf(b, a.Names[i]);
    return matched;
}

// The values the tests take for the pair in its design: the matched observers (and the names
// of those left out, a's then b's) when paired, both samples whole when independent.
TPairData PairData(const TSample& a, const TSample& b, TDesign design) {
    TPairData pair;
    pair.Design = design;
    if (design == TDesign::Independent) {
        pair.A = a.Values;
        pair.B = b.Values;
        return pair;
    }
    const std::vector<std::size_t> matched = Matches(a, b);
    std::vector<bool> used(b.Names.size(), false);
    for (std::size_t i = 0; i < matched.size(); ++i) {
        if (matched[i] == std::string::npos) {
            pair.LeftOut.push_back(a.Names[i]);
            continue;
        }
        pair.A.push_back(a.Values[i]);
        pair.B.push_back(b.Values[matched[i]]);
        used[matched[i]] = true;
    }
    for (std::size_t j = 0; j < used.size(); ++j)
        if (!used[j]) pair.LeftOut.push_back(b.Names[j]);
    return pair;
}

// "left out (in one condition only): "P07", "P08"", at most Platform::kListedNames names.
std::string LeftOutWords(const std::vector<std::string>& names, const std::string& parameter) {
    return "left out (" + parameter + " in one condition only): " +
           Platform::ListItems(names.size(), [&](std::size_t i) { return Platform::Quote(names[i]); });
}

TComparison Compare(const std::string& parameter, const std::string& conditionA, const std::string& conditionB,
                    const TPairData& pair) {
    TComparison c;
    c.Parameter = parameter;
    c.Condition1 = conditionA;
    c.Condition2 = conditionB;
    c.Design = pair.Design;
    c.N1 = static_cast<int>(pair.A.size());
    c.N2 = static_cast<int>(pair.B.size());
    c.LeftOut = static_cast<int>(pair.LeftOut.size());
    if (!pair.LeftOut.empty()) AddNote(c.Note, LeftOutWords(pair.LeftOut, parameter));
    if (pair.Design == TDesign::Paired) {
        if (pair.A.size() < 2)
            AddNote(c.Note, "fewer than two observers with " + parameter + " in both conditions: no test");
        else
            PairedTests(c, pair.A, pair.B);
    } else {
        if (pair.A.size() < 2 || pair.B.size() < 2)
            AddNote(c.Note, "fewer than two observers with " + parameter + " in " +
                                Platform::Quote(pair.A.size() < 2 ? conditionA : conditionB) + ": no test");
        else
            IndependentTests(c, pair.A, pair.B);
    }
    return c;
}

// The pairs compared, a before b: all of them up to kAllPairsUpTo conditions, else (first, b).
std::vector<std::pair<std::size_t, std::size_t>> PairsOf(std::size_t conditions) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    const bool all = conditions <= kAllPairsUpTo;
    for (std::size_t a = 0; a < (all ? conditions : 1); ++a)
        for (std::size_t b = a + 1; b < conditions; ++b) pairs.emplace_back(a, b);
    return pairs;
}

}  // namespace

std::vector<TComparison> CompareConditions(const std::vector<std::string>& conditions,
                                           const std::vector<TObserverExponents>& observers) {
    if (conditions.size() < 2) return {};
    const std::vector<std::pair<std::size_t, std::size_t>> pairs = PairsOf(conditions.size());
    const std::vector<TSample> beta = SamplesOf(conditions.size(), observers, false);
    const std::vector<TSample> beta1 = SamplesOf(conditions.size(), observers, true);
    // The design of a pair is that of its observers (analysed in both or not), for both exponents.
    std::vector<TDesign> designs;
    for (const auto& [a, b] : pairs) {
        const std::vector<std::size_t> matched = Matches(beta[a], beta[b]);
        const bool common =
            std::any_of(matched.begin(), matched.end(), [](std::size_t j) { return j != std::string::npos; });
        designs.push_back(common ? TDesign::Paired : TDesign::Independent);
    }
    std::vector<TComparison> rows;
    for (const auto& [parameter, samples] : {std::pair{"Beta", &beta}, std::pair{"Beta1", &beta1}}) {
        const std::size_t first = rows.size();
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            const auto [a, b] = pairs[p];
            rows.push_back(
                Compare(parameter, conditions[a], conditions[b], PairData((*samples)[a], (*samples)[b], designs[p])));
            if (conditions.size() > kAllPairsUpTo) AddNote(rows.back().Note, kAgainstFirstNote);
        }
        std::vector<TOptional> pValues;
        for (std::size_t r = first; r < rows.size(); ++r) pValues.push_back(rows[r].PValue);
        const std::vector<TOptional> holm = HolmAdjusted(pValues);
        for (std::size_t r = first; r < rows.size(); ++r) rows[r].PValueHolm = holm[r - first];
    }
    return rows;
}

std::vector<TOptional> HolmAdjusted(const std::vector<TOptional>& p) {
    std::vector<std::size_t> order;  // the defined p-values, ascending
    for (std::size_t i = 0; i < p.size(); ++i)
        if (p[i]) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return *p[i] < *p[j]; });
    const long double n = static_cast<long double>(order.size());
    std::vector<TOptional> adjusted(p.size());
    long double running = 0.0L;  // the cumulative maximum of (n + 1 − j) · p(j)
    for (std::size_t i = 0; i < order.size(); ++i) {
        running = std::max(running, (n - static_cast<long double>(i)) * *p[order[i]]);
        adjusted[order[i]] = std::min(1.0L, running);
    }
    return adjusted;
}

}  // namespace Study
