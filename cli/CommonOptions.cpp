#include "cli/CommonOptions.h"

#include "platform/Version.h"
#include "results/StudyRequest.h"

namespace Cli {

namespace {

const std::set<std::string> kCommonFlags = {"--json", "--help", "-h", "--version"};
const std::set<std::string> kCommonValued = {"--encoding", "--delimiter", "--decimal-separator", "--graph-format",
                                             "--size",     "--jobs",      "--threshold-fit"};

}  // namespace

Platform::TOptionNames CommandLineNames(const std::set<std::string>& flags, const std::set<std::string>& valued) {
    Platform::TOptionNames names{kCommonFlags, kCommonValued, {"--decimal-separator"}};
    names.Flags.insert(flags.begin(), flags.end());
    names.Valued.insert(valued.begin(), valued.end());
    return names;
}

bool IsCommonOption(const std::string& name) { return kCommonFlags.count(name) > 0 || kCommonValued.count(name) > 0; }

bool ReadCommonOption(const std::string& name, const std::string& value, TCommonOptions& o, std::string& error) {
    if (name == "--json") o.Json = true;
    if (name == "--help") o.Help = true;
    if (name == "--version") o.Version = true;
    if (name == "--encoding") return Results::ReadEncoding(value, o.Encoding, error);
    if (name == "--delimiter") return Results::ReadDelimiter(value, o.Delimiter, error);
    if (name == "--decimal-separator") return Results::ReadDecimalSeparator(value, o.DecimalSeparator, error);
    if (name == "--graph-format") return Results::ReadGraphFormat(value, o.GraphFormat, error);
    if (name == "--size") return Results::ReadSize(value, o.Width, o.Height, error);
    if (name == "--threshold-fit") return Results::ReadThresholdFit(value, o.ThresholdFit, error);
    if (name == "--jobs") return Results::ReadJobs(value, o.Jobs, error);
    return true;
}

std::string VersionLine(std::string_view program) {
    return std::string(program) + " " + std::string(Platform::VersionText()) + "\n";
}

UAnalysis::TOptions AnalysisOptions(const TCommonOptions& o) {
    UAnalysis::TOptions analysis;
    analysis.ThresholdFit = o.ThresholdFit;
    return analysis;
}

Tables::TTableOptions TableReading(const TCommonOptions& o) {
    return Results::TableOptions({o.Encoding, o.Delimiter, o.DecimalSeparator});
}

}  // namespace Cli
