// Writes the data files of this folder (see README.md).
//
//   g++ -std=c++20 -O1 -o /tmp/generate generate.cpp && /tmp/generate [DIR]
//
// DIR defaults to the current directory. Every value is written in the shortest text that
// reads back as the same long double, so the analyser sees exactly the values made here.
// The random data depend on libstdc++'s mt19937_64, uniform_real_distribution and
// normal_distribution; the files, not this program, are the fixtures.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct DataSet {
    std::vector<long double> stimulus, rating;
};

// Ratings near 0.8 * (S - theta)^0.6 with log-normal noise, stimuli uniform on [1, 1000).
DataSet Generated(int n, unsigned seed, long double theta) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> stimulus(1.0, 1000.0);
    std::normal_distribution<double> noise(0.0, 0.1);
    DataSet d;
    for (int i = 0; i < n; ++i) {
        const long double s = stimulus(random);
        d.stimulus.push_back(s);
        d.rating.push_back(0.8L * std::pow(s - theta, 0.6L) * std::exp(static_cast<long double>(noise(random))));
    }
    return d;
}

// A strong threshold law: ratings near k * (S - theta)^beta with log-normal noise of the given
// sigma, stimuli uniform on [low, high) (low just above theta).
struct ThresholdLaw {
    int n;
    unsigned seed;
    long double k, beta, theta;
    double low, high, sigma;
};

DataSet Threshold(const ThresholdLaw& law) {
    std::mt19937_64 random(law.seed);
    std::uniform_real_distribution<double> stimulus(law.low, law.high);
    std::normal_distribution<double> noise(0.0, law.sigma);
    DataSet d;
    for (int i = 0; i < law.n; ++i) {
        const long double s = stimulus(random);
        d.stimulus.push_back(s);
        d.rating.push_back(law.k * std::pow(s - law.theta, law.beta) *
                           std::exp(static_cast<long double>(noise(random))));
    }
    return d;
}

DataSet Fixed(std::vector<long double> stimulus, std::vector<long double> rating) {
    if (stimulus.size() != rating.size()) throw std::logic_error("stimulus and rating differ in length");
    return DataSet{std::move(stimulus), std::move(rating)};
}

std::string Text(long double v) {
    char buffer[128];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) throw std::runtime_error("to_chars failed");
    return std::string(buffer, end);
}

void Write(const std::string& dir, const std::string& name, const DataSet& d) {
    std::string text = "Data-No,Stimulus,Rating\r\n";
    for (std::size_t i = 0; i < d.stimulus.size(); ++i)
        text += std::to_string(i + 1) + "," + Text(d.stimulus[i]) + "," + Text(d.rating[i]) + "\r\n";
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot open " + path);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) try {
    const std::string dir = argc > 1 ? argv[1] : ".";

    Write(dir, "gen-40.csv", Generated(40, 1, 0.5L));
    Write(dir, "gen-300.csv", Generated(300, 3, 0.9L));
    Write(dir, "gen-1000.csv", Generated(1000, 2, -3.0L));
    Write(dir, "gen-3000.csv", Generated(3000, 4, 0.99L));

    // Small sets whose analysis stops at known steps.
    Write(dir, "rating-zero.csv", Fixed({10, 20, 40}, {2, 0, 4}));
    Write(dir, "one-point.csv", Fixed({10}, {2}));
    Write(dir, "equal-stimuli.csv", Fixed({5, 5, 5}, {1, 2, 3}));
    Write(dir, "falling.csv", Fixed({10, 20, 40, 80}, {8, 6, 4, 2}));
    Write(dir, "exact-power.csv", Fixed({1, 2, 32}, {1, 2, 32}));
    Write(dir, "exact-threshold.csv", Fixed({2, 16, 44}, {4, 256, 1936}));
    Write(dir, "no-improvement.csv", Fixed({1, 2, 4, 8, 16}, {1, 2.2L, 3.9L, 8.3L, 15.8L}));

    // A strong threshold on which the report's p-value, 1 - CDF(chi-square), came out
    // negative (-2^-63): the distribution function rounds one step above 1. Sixty points that
    // follow a threshold law closely, with ordinary noise.
    Write(
        dir, "negative-p.csv",
        Threshold(ThresholdLaw{
            .n = 60, .seed = 80, .k = 2.0L, .beta = 0.5L, .theta = 10.0L, .low = 10.5, .high = 200.0, .sigma = 0.02}));
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "generate: %s\n", e.what());
    return 1;
}
