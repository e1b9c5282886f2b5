/*
 * Turns the argument list into a checked set of options and then answers, for each data file,
 * where its report and picture go. ParseOptions fills the structure through callbacks given to
 * Platform::ReadCommandLine, passing the shared options to the Cli reader, and then tests the
 * combinations one by one, stopping at the first that fails. ReportTarget, GraphTarget and
 * AnalysisOptions only read the finished structure and repeat none of those tests, so they count
 * on a successful parse that did not ask for help or version. The clash test and the two target
 * functions build file names with the same helper, which keeps them in agreement.
 */
#include "cli/BatchOptions.h"

#include <filesystem>
#include <map>
#include <set>

#include "platform/CommandLine.h"
#include "platform/Quote.h"

namespace Batch {

namespace {

namespace fs = std::filesystem;

// Folds only `text` to lower case, so `suffix` must be passed in lower case: ".PNG" in the text
// matches ".png", but a suffix holding a capital would match nothing. The folding covers A to Z
// alone and does not depend on the locale.
bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
    // Sizes are unsigned, so without this test the subtraction in the loop would wrap round for a
    // text shorter than the suffix.
    if (text.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        // For "plot.PNG" (8 characters) and ".png" (4), i = 0 reads index 4, the dot.
        char c = text[text.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// The data file's name with its last suffix replaced: "data/a.csv" → "a" + suffix.
std::string OutputName(const std::string& dataFile, std::string_view suffix) {
    // The folder is dropped and only the last suffix goes: "data/run.1.csv" with ".txt" gives
    // "run.1.txt". Files of the same name from different folders therefore get the same output
    // name, which OutputNamesClash looks for.
    return fs::path(dataFile).filename().replace_extension().string() + std::string(suffix);
}

bool IsFolder(const std::string& path) {
    std::error_code ignored;
    // The overload with an error code does not throw for a path that cannot be examined; it
    // returns false, so such a path is refused like a missing one.
    return fs::is_directory(path, ignored);
}

// Two data files whose outputs in `dir` would have the same name.
bool OutputNamesClash(const TOptions& o, const std::string& option, std::string_view suffix, std::string& error) {
    // Maps each output name to the data file that claimed it first.
    std::map<std::string, std::string> seen;
    for (const std::string& file : o.DataFiles) {
        // When the name is already there, emplace leaves the old entry as it was, so it->second is
        // still the earlier file and the message can name both. "a/x.csv" and "b/x.csv" both give
        // "x.txt"; the same file listed twice clashes in the same way.
        const auto [it, fresh] = seen.emplace(OutputName(file, suffix), file);
        if (!fresh) {
            error = option + ": " + Platform::Quote(it->second) + " and " + Platform::Quote(file) +
                    " would both write " + Platform::Quote(it->first);
            return true;
        }
    }
    return false;
}

// The values of --arithmetic and the paths each one switches off (calc_bench's --plain,
// --no-side, --no-recent and --no-screening).
struct TArithmeticName {
    // Views of string literals, which live as long as the program, so the table owns no text.
    std::string_view Name;
    TArithmetic Arithmetic;
};
// A new value needs an entry here, its name in the message of ReadArithmetic, which is written out
// by hand, and a case in AnalysisOptions.
constexpr TArithmeticName kArithmetic[] = {{"fast", TArithmetic::Fast},
                                           {"plain", TArithmetic::Plain},
                                           {"no-side", TArithmetic::NoSide},
                                           {"no-recent", TArithmetic::NoRecent},
                                           {"no-screening", TArithmetic::NoScreening}};

// The value must match a table name exactly, capitals included. `arithmetic` is written only on a
// match, so a refused value leaves the earlier choice in place.
bool ReadArithmetic(const std::string& value, TArithmetic& arithmetic, std::string& error) {
    for (const TArithmeticName& a : kArithmetic)
        if (value == a.Name) {
            arithmetic = a.Arithmetic;
            return true;
        }
    error = "--arithmetic must be fast, plain, no-side, no-recent or no-screening, not " + Platform::Quote(value);
    return false;
}

}  // namespace

// True also comes back for --help and --version with the combinations unchecked and perhaps no
// data file, so a caller must look at those two flags before using the rest. After a false return
// `o` may be partly filled and only `error` is of use.
bool ParseOptions(const std::vector<std::string>& args, TOptions& o, std::string& error) {
    // Starts from the defaults, so a structure used before carries nothing into this parse.
    o = TOptions{};
    // Built once, on the first call. The first set is empty because this program adds no flags of
    // its own: each of its own options takes a value.
    static const Platform::TOptionNames kNames = Cli::CommandLineNames(
        {}, {"--report", "--report-dir", "--graph", "--graph-dir", "--stimulus", "--rating", "--arithmetic"});
    std::set<std::string> given;
    // Stores one option. A name that matches no branch falls through to success, so an option
    // added to the list of names above also needs a branch here, or it would be accepted and have
    // no effect.
    const auto option = [&](const std::string& name, const std::string& value) {
        // The shared names are tried first, and their reader checks the value and sets the message
        // itself.
        if (Cli::IsCommonOption(name)) return Cli::ReadCommonOption(name, value, o, error);
        if (name == "--report")
            o.Report = value;
        else if (name == "--report-dir")
            o.ReportDir = value;
        else if (name == "--graph")
            o.Graph = value;
        else if (name == "--graph-dir")
            o.GraphDir = value;
        else if (name == "--stimulus")
            o.StimulusColumn = value;
        else if (name == "--rating")
            o.RatingColumn = value;
        else if (name == "--arithmetic")
            return ReadArithmetic(value, o.Arithmetic, error);
        // The file, folder and column values are stored unchecked, because whether they are valid
        // depends on other options that may come later on the command line.
        return true;
    };
    // Data files are appended as they are met; the `index` taken by ReportTarget and GraphTarget
    // is a position in this list.
    if (!Platform::ReadCommandLine(
            args, kNames, [&](const std::string& input) { o.DataFiles.push_back(input); }, option, given, error))
        return false;
    // The size and the picture format have defaults, so their values cannot show whether the user
    // gave them; the set of given names can.
    const bool sizeGiven = given.count("--size") > 0, formatGiven = given.count("--graph-format") > 0;
    // Comes before the tests of combinations so that --help works alone, without a data file.
    if (o.Help || o.Version) return true;

    if (o.DataFiles.empty()) {
        error = "no data file given";
        return false;
    }
    // The two sides differ exactly when one column is named and the other is not. Tables() looks
    // at the stimulus column only, and this test is what makes that enough.
    if (o.StimulusColumn.empty() != o.RatingColumn.empty()) {
        error = "--stimulus and --rating go together: a table's columns are chosen both or neither";
        return false;
    }
    // An empty encoding and a zero delimiter mean "not given"; the reader of the table options
    // stores neither of them as a value.
    if (!o.Tables() && (!o.Encoding.empty() || o.Delimiter != 0)) {
        // When both options were given, the message names --encoding.
        error = std::string(o.Encoding.empty() ? "--delimiter" : "--encoding") +
                " applies to tables, whose columns --stimulus and --rating choose";
        return false;
    }
    // A line such as "1,5,2,7" could be two decimal numbers or four whole ones. Only an explicit
    // pair is caught here: a delimiter left to detection is still 0, and an unset decimal
    // separator compares unequal to a comma.
    if (o.Tables() && o.Delimiter == ',' && o.DecimalSeparator == ',') {
        error = "a decimal comma cannot be read from comma-separated columns: --delimiter , with --decimal-separator ,";
        return false;
    }
    if (!o.Report.empty() && !o.ReportDir.empty()) {
        error = "--report and --report-dir cannot be used together";
        return false;
    }
    // With this test and the one before it, at most one report option and one picture option are
    // set, so the order in which the target functions try them does not matter.
    if (!o.Graph.empty() && !o.GraphDir.empty()) {
        error = "--graph and --graph-dir cannot be used together";
        return false;
    }
    const bool several = o.DataFiles.size() > 1;
    // One named file cannot hold several reports, since ReportTarget returns the same path for
    // every index.
    if (several && !o.Report.empty()) {
        error = "--report takes one data file; use --report-dir for several";
        return false;
    }
    if (several && !o.Graph.empty()) {
        error = "--graph takes one data file; use --graph-dir for several";
        return false;
    }
    // The format of a single picture follows its name, so a name with another ending would leave
    // it undecided. Capitals are accepted, as in "plot.PNG".
    if (!o.Graph.empty() && !EndsWithNoCase(o.Graph, ".png") && !EndsWithNoCase(o.Graph, ".svg")) {
        error = "--graph: the picture's name must end in .png or .svg: " + Platform::Quote(o.Graph);
        return false;
    }
    // Asks whether the option was given, not what it holds: "--graph-format png" is refused
    // without --graph-dir even though png is the default.
    if (formatGiven && o.GraphDir.empty()) {
        error = "--graph-format applies to --graph-dir (--graph takes the format from the name's suffix)";
        return false;
    }
    if (sizeGiven && o.Graph.empty() && o.GraphDir.empty()) {
        error = "--size applies to --graph or --graph-dir";
        return false;
    }
    // The folder is not created here. Testing it during the parse reports a mistyped name before
    // any data file is analysed.
    if (!o.ReportDir.empty() && !IsFolder(o.ReportDir)) {
        error = "--report-dir: " + Platform::Quote(o.ReportDir) + " is not an existing folder";
        return false;
    }
    if (!o.GraphDir.empty() && !IsFolder(o.GraphDir)) {
        error = "--graph-dir: " + Platform::Quote(o.GraphDir) + " is not an existing folder";
        return false;
    }
    // Several files need at least one output that keeps them apart. --graph is not mentioned
    // because it was already refused for more than one file.
    if (several && o.ReportDir.empty() && o.GraphDir.empty() && !o.Json) {
        error =
            "several data files need --report-dir, --graph-dir or --json (the report of a single file alone "
            "goes to standard output)";
        return false;
    }
    // Reports and pictures are tested separately; even in one shared folder they cannot collide,
    // because ".txt" differs from both picture suffixes.
    if (!o.ReportDir.empty() && OutputNamesClash(o, "--report-dir", ".txt", error)) return false;
    // GraphFormat holds the bare word, so the dot is added: "svg" becomes ".svg". GraphTarget
    // builds its name in the same way, and the two must stay alike.
    if (!o.GraphDir.empty() && OutputNamesClash(o, "--graph-dir", "." + o.GraphFormat, error)) return false;
    return true;
}

// Takes the settings of the common options first and then changes at most one switch on top, so
// the choice of threshold fit is kept.
UAnalysis::TOptions AnalysisOptions(const TOptions& o) {
    UAnalysis::TOptions analysis = Cli::AnalysisOptions(o);
    // There is no default branch, which lets a compiler warn when a new enumerator is left out.
    switch (o.Arithmetic) {
        // Nothing to change: the fast arithmetic is what the analysis options hold by default.
        case TArithmetic::Fast:
            break;
        // The plain path is switched on, whereas each case below switches off one part of the fast
        // arithmetic.
        case TArithmetic::Plain:
            analysis.PlainArithmetic = true;
            break;
        case TArithmetic::NoSide:
            analysis.SideJudgement = false;
            break;
        case TArithmetic::NoRecent:
            analysis.RecentSums = false;
            break;
        case TArithmetic::NoScreening:
            analysis.QuickScreening = false;
            break;
    }
    return analysis;
}

// `index` must be below the number of data files; it is used unchecked when a folder is set. With
// --report-dir out, "data/a.csv" goes to "a.txt" inside "out".
TReportTarget ReportTarget(const TOptions& o, std::size_t index) {
    if (!o.Report.empty()) return {TReportTarget::File, o.Report};
    if (!o.ReportDir.empty())
        return {TReportTarget::File, (fs::path(o.ReportDir) / OutputName(o.DataFiles[index], ".txt")).string()};
    // Under --json standard output carries the JSON lines, so the report is not mixed in with
    // them. Several files without a folder get no report at all.
    if (o.DataFiles.size() == 1 && !o.Json) return {TReportTarget::StandardOutput, {}};
    // The default target: kind None and an empty path.
    return {};
}

// A picture has no fallback to standard output: without --graph or --graph-dir the result is empty
// and none is drawn. With the folder "pics" and the format svg, "data/a.csv" gives "a.svg" in
// "pics".
std::string GraphTarget(const TOptions& o, std::size_t index) {
    if (!o.Graph.empty()) return o.Graph;
    if (!o.GraphDir.empty())
        return (fs::path(o.GraphDir) / OutputName(o.DataFiles[index], "." + o.GraphFormat)).string();
    return {};
}

// The text is written by hand and nothing in it is derived from the code, so a change to an
// option, a default or a limit must be made here too. In the raw string, quotes and parentheses
// stand as they are, but a closing parenthesis directly followed by a double quote would end it.
std::string HelpText() {
    return R"(Usage: magest-batch [options] DATA.csv...

Analyses magnitude-estimation data files as the magest window does: each file is read by the
load command's rules, its rows converted by the calculate command's rules, both models fitted,
and the same report written, byte for byte (code page 932, CR LF line ends).

Data files: a header line, then one line per point "i,stimulus,rating" (the files magest saves).
When the load rules fail on a file or the header suggests other columns, a line on standard
error says why and what to do.

Options:
  --report FILE          write the report to FILE (one data file only)
  --report-dir DIR       write the report of each data file to DIR/NAME.txt, NAME being the
                         data file's name without its suffix (DIR must exist)
                         With neither, the report of a single data file goes to standard output
                         (unless --json is given); several data files need --report-dir,
                         --graph-dir or --json.
  --graph FILE           draw the graph window's picture into FILE; the format follows the
                         suffix, .png or .svg (one data file only)
  --graph-dir DIR        draw the picture of each data file into DIR/NAME.png (DIR must exist)
  --graph-format FMT     png (default) or svg, for --graph-dir
  --size WxH             picture size in pixels, each side 1 to 10000 (default 1200x800)
  --json                 write one JSON object per data file to standard output (JSON Lines)
  --threshold-fit specified|global
                         how the threshold model is fitted: specified (default), the window's
                         minimiser; global, the least-squares minimum over the whole domain
                         (the report then says so in one added line)
  --arithmetic fast|plain|no-side|no-recent|no-screening
                         for benchmarks: the fast arithmetic (default), the plain one, or the
                         fast one without its side judgement, its recent sums or its quick
                         screening of the profile intervals; only the time differs (and
                         ObjectiveEvaluations, the sums the arithmetic really forms), never
                         another bit of the output
  --jobs N               analyse N data files at once (default: one per core); the reports,
                         pictures, messages and JSON lines are those of one file after the
                         other, in the order of the arguments
  --decimal-separator C  the decimal separator of the data, . or , (for data written with a
                         decimal comma; default: the one of the regional settings, as in the
                         window; for tables, the point); the report's AIC, chi-square and
                         p-value use it too

Tables (files written by R, pandas, spreadsheets: a header line naming the columns):
  --stimulus COL         read each file as a table and take the stimuli from column COL, a
  --rating COL           header name or a 1-based number, and the ratings from column COL;
                         both or neither. Rows whose stimulus or rating is empty, NA, NaN or .
                         are skipped and counted on standard error; any other text that is not
                         a number fails the file, naming its line and column.
  --encoding ENC         utf-8 or cp932 (default: detected; a byte-order mark or valid UTF-8
                         is UTF-8, anything else code page 932)
  --delimiter D          , or ; or tab (default: detected from the header line)
  --help                 show this text and exit
  --version              show the program's name and version and exit
  --                     end of options: every argument after it is a data file

A failing data file (a file that cannot be read, "Invalid data in input file", "Invalid Value
at i = N", an error of the analysis such as "Mat-Inverse Error" or a floating-point error)
is reported on standard error as "FILE: message"; the other files are still analysed. The
report of a failing analysis keeps the lines written before the error, as the window's does.
The reports of --report-dir and the pictures are written under temporary names (.partial-*)
and renamed when complete: a failed or stopped run never leaves one cut short.

Exit status:
  0  every data file was analysed (and its report and picture written)
  1  at least one data file failed, or standard output could not be written
  2  the command line is not valid (nothing was analysed)
  130  stopped by SIGINT (Ctrl+C), 143 by SIGTERM: no data file is started after the signal,
       the lines and files of those finished before it stay, no temporary file is left; a
       second signal of the same kind ends the program at once

JSON fields (numbers in the shortest form that reads back as the same extended real; null
where a value is undefined):
  file                      the data file as given
  NumData                   number of points N
  EstK, EstBeta             model 1, R = k * S^Beta
  Sigma0, LogLik0, AIC0     its residual sigma, log-likelihood (without -N/2 ln 2pi) and AIC
  EstK1, EstBeta1, EstTheta1  model 2, R = k1 * (S - theta1)^Beta1
  Sigma1, LogLik1, AIC1     the same for model 2
  ChiSquare, PValue         the report's comparison: LogLik1 - LogLik0 and its p-value;
                            null where model 2's tests do not hold (see StatisticsNote)
  LRStatistic               2 * (LogLik1 - LogLik0), the likelihood-ratio statistic, >= 0
  LRPValue                  its chi-square(1) upper tail, erfc(sqrt(x/2)); 1 for x <= 0
  AICc0, AICc1              -2 lnL + 2K + 2K(K+1)/(N-K-1), sigma counted (K = 3 and 4),
                            lnL the full log-likelihood (as R's AIC); null where N-K-1 <= 0
  RSquared0                 1 - SSE0 / sum (ln R - mean ln R)^2, the r^2 of the log-log fit
  StdErrK, StdErrBeta       from s^2 (X'X)^-1 of the log-log regression, s^2 = SSE0/(N-2);
                            the error of k by the delta method, k * SE(ln k)
  StdErrK1, StdErrBeta1, StdErrTheta1
                            from s^2 (J'J)^-1, J the Jacobian of the log residuals with
                            respect to (k1, Beta1, theta1), s^2 = SSE1/(N-3); null where the
                            matrix is singular or N <= p
  KLow95, KHigh95, BetaLow95, BetaHigh95
                            model 1's exact 95% intervals (Student t, N-2 degrees of freedom)
  K1Low95, K1High95, Beta1Low95, Beta1High95, Theta1Low95, Theta1High95
                            model 2's 95% profile-likelihood intervals; null for an end that
                            does not close inside the parameter's range
  ProfileImprovedSSE1       true when a profile found a smaller SSE than the minimiser
  ThresholdFit              specified or global (--threshold-fit)
  BoundsReached             the bounds of model 2's domain its estimates lie on: k1, Beta1,
                            theta1 joined by + (k1 at 1e-5: an exponential-like observer)
  IntervalEndsAtBound       the interval ends on a bound of the domain, e.g. K1Low95 (1e-5);
                            the intervals are taken on the fit's domain (k1 >= 1e-5,
                            Beta1 >= 1e-5, theta1 <= min S - 1e-5)
  FStatistic, FPValue       the extra-sum-of-squares F test of the threshold, F(1, N-3)
  AkaikeWeight0, AkaikeWeight1  the Akaike weights of the two models from AICc
  Model2Identified          false with fewer than three distinct stimuli
  StatisticsNote            why statistics are null: model 2 not identified, no residual
                            degree of freedom (model 1 needs N >= 3, model 2 N >= 4), or
                            model 2 fits every point exactly; empty when all hold
  ObjectiveCalls, GradientCalls  calls of the objective and the gradient that the specified
                            minimiser makes for model 2; null under --threshold-fit global,
                            which runs no minimiser
  ObjectiveEvaluations      sums of the objective really formed for model 2 (at most
                            ObjectiveCalls: a call whose sum is already known forms none);
                            under --threshold-fit global, the profile's evaluations
  Version                   the version of magest-batch that wrote the line
A data file that failed gives {"file": ..., "error": message, "Version": ...} instead.
)";
}

}  // namespace Batch
