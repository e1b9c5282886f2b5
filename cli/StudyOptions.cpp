/*
 * Turns the arguments of magest-study into a TOptions and holds the help text. ParseOptions gives
 * Platform::ReadCommandLine the known names and two callbacks: one collects the inputs, the other
 * sets the program's own flags and passes the remaining options to Results::ReadRequestOption or
 * ReadFilesOption. The names met are gathered in a set, and the rules that span several options
 * are checked once everything has been read. RunStudy calls ParseOptions before anything else and
 * goes on only when it returns true.
 */
#include "cli/StudyOptions.h"

#include <set>

#include "platform/CommandLine.h"

namespace StudyCli {

namespace {

// The options of --out's files.
bool ReadFilesOption(const std::string& name, const std::string& value, Results::TStudyFiles& f, std::string& error) {
    // The value is only stored here; the folder is not touched until RunStudy has read the study
    // and makes its TOutFolders.
    if (name == "--out") f.Out = value;
    if (name == "--reports") f.Reports = true;
    if (name == "--raw-text-cells") f.RawTextCells = true;
    // The three options with a restricted value return their reader's verdict directly, and
    // `error` is passed along for the reader to fill.
    if (name == "--graph-format") return Results::ReadGraphFormat(value, f.GraphFormat, error);
    if (name == "--size") return Results::ReadSize(value, f.Width, f.Height, error);
    if (name == "--csv-encoding") return Results::ReadCsvEncoding(value, f.CsvEncoding, error);
    // Reached by the options above that need no check, and by names that match nothing here. The
    // flags ParseOptions has already set, such as --json, pass through this way and count as read.
    return true;
}

}  // namespace

// Returns false with `o` possibly half filled when reading or a later check fails, so the caller
// must not use `o` then. True means either a checked request or a call for help or the version,
// whose request has not been checked.
bool ParseOptions(const std::vector<std::string>& args, TOptions& o, std::string& error) {
    // Starts from the defaults, so nothing from an earlier use of `o` survives, the list of inputs
    // included, which is only ever appended to below.
    o = TOptions{};
    // Built by the lambda on the first call and shared by later ones. An option must be listed
    // here as well as handled below: this table is what ReadCommandLine knows of the names.
    static const Platform::TOptionNames kNames = [] {
        Platform::TOptionNames names{
            {"--json", "--help", "-h", "--version", "--per-file", "--reports", "--raw-text-cells"},
            Results::RequestOptionNames(),
            {"--decimal-separator"}};
        // The options of --out's files that carry a value join those of the request. --reports and
        // --raw-text-cells carry none and so stand among the flags above.
        names.Valued.insert({"--out", "--graph-format", "--size", "--csv-encoding"});
        return names;
    }();
    // Which options appeared, whatever their values. The options alone cannot tell this: --size
    // 1200x800 leaves the same width and height as no --size at all, yet it must be refused
    // without --out.
    std::set<std::string> given;
    const bool read = Platform::ReadCommandLine(
        args, kNames, [&](const std::string& input) { o.Request.Inputs.push_back(input); },
        [&](const std::string& name, const std::string& value) {
            // These tests do not return: a flag is noted and control runs on to the calls below,
            // which decide the result. The value plays no part for them.
            if (name == "--json") o.Json = true;
            if (name == "--help") o.Help = true;
            if (name == "--version") o.Version = true;
            if (name == "--per-file") o.Request.PerFile = true;
            // Request options are recognised by the same list that went into kNames, so an option
            // added to that list is accepted and sent to ReadRequestOption without a change here.
            // The return keeps them from ReadFilesOption.
            if (Results::RequestOptionNames().count(name))
                return Results::ReadRequestOption(name, value, o.Request, error);
            return ReadFilesOption(name, value, o.Files, error);
        },
        given, error);
    // Comes before the test for help, so a command line that could not be read is an error even
    // when it also has --help.
    if (!read) return false;
    // Help and version need no input, so they leave before the request is checked; otherwise a
    // bare --help could be refused for lacking a table. RunStudy answers them before it looks at
    // the request.
    if (o.Help || o.Version) return true;
    // Runs before the check of --out, so when both would fail the message is the request's.
    if (!Results::CheckRequest(o.Request, given, error)) return false;
    // These options would have no effect without --out, so they are refused rather than ignored.
    // The order of this list, not that of the command line, picks the one named: --size 800x600
    // --reports without --out complains of --reports. The test looks at the folder's name, so an
    // empty one counts as no --out. A new option that concerns only the files of --out belongs in
    // this list too.
    for (const char* outOption : {"--reports", "--graph-format", "--size", "--csv-encoding", "--raw-text-cells"})
        if (given.count(outOption) && o.Files.Out.empty()) {
            error = std::string(outOption) + " applies to the files of --out DIR";
            return false;
        }
    return true;
}

// The text is kept by hand: names, defaults and exit statuses are repeated from the code, so a
// change to an option, to a default or to the Exit constants in cli/Study.h has to be made here as
// well.
std::string HelpText() {
    // A raw string, printed exactly as it stands, so quotes and backslashes need no escape, but a
    // closing parenthesis directly followed by a double quote would end it. The text starts right
    // after the opening parenthesis to avoid a blank first line, and its last line break is the
    // one that ends the output, since RunStudy adds none.
    return R"(Usage: magest-study [options] TABLE
       magest-study [options] --per-file DATA.csv...

Analyses a whole magnitude-estimation study: each observer (in each condition) is fitted by the
same analysis as the magest window, the exponents are summarised across observers, and both
models are fitted to the geometric mean ratings pooled across observers.

Input:
  TABLE                  one long table, one row per judgement (a header line naming the
                         columns; UTF-8 or code page 932; comma, semicolon or tab separated)
  --per-file             the arguments are data files in the window's format, one per
                         observer; the observer is the file's name without folder and suffix
  --observer COL         the columns of the table, each a header name or a 1-based number;
  --stimulus COL         without them the header's names decide (observer, subject,
  --rating COL           participant, 被験者, 参加者; stimulus, 刺激; rating, response, 評定;
  --condition COL        condition, 条件 — the condition column is optional)
  --encoding ENC         utf-8 or cp932 (default: detected)
  --delimiter D          , or ; or tab (default: detected from the header line)
  --decimal-separator C  . or , (default .); a comma cannot go with comma-separated columns

Cells: an empty cell, NA, NaN or . is missing: the row is skipped and counted for its observer.
Any other text that is not a number is an error naming the file, line and column.
  --nonpositive RULE     what a stimulus or rating of zero or below does: error (default:
                         that observer is not analysed, its row says why, the others go on)
                         or drop (the row is skipped and counted)

Analysis:
  --fit points|means     fit every judgement (default) or the geometric mean rating at each
                         distinct stimulus
  --normalize none|modulus
                         modulus: multiply each observer's ratings by G / g, g the geometric
                         mean of the observer's ratings and G that of all ratings of the
                         condition (changes each k, never an exponent); before pooling
  --threshold-fit specified|global
                         how the threshold model is fitted: specified (default), the window's
                         minimiser; global, the least-squares minimum over the whole domain
  --mixed reml|none      reml (default): also fit the linear mixed model of every judgement,
                         log(Rating) ~ log(Stimulus) * Condition + (random effects | Observer),
                         by restricted maximum likelihood, with each condition's exponent and
                         the test of whether the exponent differs between conditions; none:
                         no mixed model (no mixed-model.csv or exponents picture, and the
                         JSON document's "mixedModel" is null)
  --random-effects slope|maximal
                         the random effects per observer: slope, (log(Stimulus) | Observer);
                         maximal, (log(Stimulus) * Condition | Observer) (default: maximal
                         where some observer is seen in two conditions and there are at most
                         4 conditions, else slope)
  --jobs N               observers analysed at once (default: one per core)

Output:
  --out DIR              write observers.csv, pooled.csv, summary.txt, pooled-report.txt (per
                         condition pooled-report-CONDITION.txt and comparisons.csv) and
                         study.png into DIR (created if missing); with the mixed model also
                         mixed-model.csv and exponents.png (each observer's exponent per
                         condition, an observer's joined, and the model's exponent of each
                         condition with its 95 % interval)
  --reports              also write each observer's report, the window's, to
                         DIR/reports/OBSERVER.txt (OBSERVER-CONDITION.txt with conditions)
  --graph-format FMT     png (default) or svg, for study.png and exponents.png
  --size WxH             the pictures' size in pixels (default 1200x800)
  --csv-encoding ENC     utf-8-bom (default, opens in Excel as UTF-8), utf-8 or cp932
  --raw-text-cells       write names, conditions and statuses into the CSV tables as they are;
                         by default a text that a spreadsheet would run as a formula (one
                         beginning with = + - @, a tab or CR, and not a number) gets a
                         leading ' as a spreadsheet shows typed text. For pipelines that want
                         the raw names (the JSON document always has them raw)
  --json                 write the whole study as one JSON document to standard output (its
                         "Version" says which magest-study wrote it; each observer's
                         ObjectiveCalls counts the calls the specified minimiser makes,
                         ObjectiveEvaluations the sums of the objective really formed;
                         under --threshold-fit global ObjectiveCalls and GradientCalls are
                         null and ObjectiveEvaluations counts the profile's evaluations;
                         with a condition column, "comparisons" holds the rows of
                         comparisons.csv; "mixedModel" holds the mixed model, R's names for
                         its terms)
                         Without --out and --json the summary goes to standard output.
  --help                 show this text and exit
  --version              show the program's name and version and exit
  --                     end of options

observers.csv: Observer, Condition (with a condition column), NumData, Skipped, EstK, EstBeta,
StdErrBeta, BetaLow95, BetaHigh95 (EstBeta -/+ t(0.975, N-2) StdErrBeta), RSquared0, EstK1,
EstBeta1, EstTheta1, StdErrBeta1, LogLik0, LogLik1, AICc0, AICc1, LRStatistic, LRPValue,
Preferred (1 or 2, the model with the smaller AICc), Status (ok or why it failed), and after
the intervals and tests Model2Identified and StatisticsNote (why statistics are empty); with
--normalize modulus a Factor column after Skipped (the observer's own k is EstK / Factor).
pooled.csv: Condition, Stimulus, N, GeoMean, GeoSD (exp of the SD of the log ratings, n-1).
comparisons.csv (with a condition column): per exponent (Beta, then Beta1 where model 2 is
identified with a residual degree of freedom) and pair of conditions (every pair up to 12
conditions, beyond that each against the first): Parameter, Condition1, Condition2, Design
(paired when some observer is analysed in both, matched by name; else independent), N1, N2,
LeftOut (observers with the exponent in one of the two only, named in Note), Difference
(Condition2 - Condition1), StdError, DF, T, PValue, PValueHolm (Holm over the pairs of the
exponent), Low95, High95, EffectSize (Cohen's dz paired, d with the pooled SD independent),
Wilcoxon (V paired, W independent), WilcoxonPValue, Note: R's t.test and wilcox.test with
their defaults (paired, or Welch), empty where undefined with the reason in Note.
mixed-model.csv: Section, Term, Term2, Condition, Estimate, StdError, DF, DenDF, Statistic,
PValue, Low95, High95; a row per FixedEffect (Term as R names it; Statistic t, DF
Satterthwaite's), RandomSD (Estimate the SD of the observer's Term, or of the Residual),
Correlation (of Term and Term2, in Estimate), Exponent (of Condition), then FTest (DF and
DenDF, Statistic F) and LRTest (DF, Statistic chi-square) of log(Stimulus):Condition; only
the header when the model could not be fitted (the summary and the JSON say why).
Numbers are the shortest decimal text that reads back as the same extended real.

The files of --out are written under temporary names (.partial-*) and renamed into place
together once all are complete: a run that fails or is stopped before that leaves the earlier
files of DIR as they were. Files of an earlier study in DIR that this run does not write
(study.svg beside a new study.png, pooled-report*.txt of other conditions, reports/*.txt of
other observers or all of them without --reports) are removed at the renames.

Exit status:
  0  every observer was analysed
  1  some observers failed (named on standard error; every output is still written), or an
     output (standard output too) could not be written
  2  the command line or the data could not be read (nothing was written)
  130  stopped by SIGINT (Ctrl+C), 143 by SIGTERM, after the observers in hand or before the
       renames: no file of --out is written, the earlier files of DIR and its folders stay as
       they were, no temporary file is left; a second signal of the same kind ends the
       program at once
)";
}

}  // namespace StudyCli
