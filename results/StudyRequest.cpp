/*
 * Turns a study request into the option structs and reading calls of the Tables and Study
 * libraries. ParseRequest empties the request, passes each option through ReadRequestOption, and
 * only then lets CheckRequest judge the choices together, because some are wrong only in
 * combination. From there the request is only read: ReadStudy or ReadTableStudy loads the data and
 * AnalysisOptions gives the settings of the analysis. The long table is taken as the first input
 * without a test that there is one, so a request filled without ParseRequest must have an input
 * before it is read.
 */
#include "results/StudyRequest.h"

#include <map>

#include "platform/CommandLine.h"
#include "platform/Quote.h"

namespace Results {

// An encoding other than "utf-8" and "cp932", the empty one included, ends as Detect and raises no
// error, so the word has to be checked before it is stored in the reading.
Tables::TTableOptions TableOptions(const TReading& reading) {
    Tables::TTableOptions read;
    read.Encoding = reading.Encoding == "utf-8"   ? Tables::TEncoding::Utf8
                    : reading.Encoding == "cp932" ? Tables::TEncoding::Cp932
                                                  : Tables::TEncoding::Detect;
    read.Delimiter = reading.Delimiter;
    read.DecimalSeparator = reading.DecimalSeparator.value_or('.');
    return read;
}

TStudyRequest RequestFor(const std::string& table) {
    TStudyRequest request;
    request.Inputs = {table};
    return request;
}

const std::set<std::string>& RequestOptionNames() {
    // Built at the first call and alive until the program ends, so the returned reference stays
    // valid. A name added here also needs its line in ReadRequestOption; without one the option
    // would be accepted and change nothing.
    static const std::set<std::string> kNames = {
        "--encoding", "--delimiter", "--decimal-separator", "--observer",      "--stimulus", "--rating",
        "--condition", "--nonpositive", "--fit",            "--normalize", "--threshold-fit", "--jobs",
        "--mixed",    "--random-effects"};
    return kNames;
}

bool ReadRequestOption(const std::string& name, const std::string& value, TStudyRequest& r, std::string& error) {
    if (name == "--encoding") return ReadEncoding(value, r.Reading.Encoding, error);
    if (name == "--delimiter") return ReadDelimiter(value, r.Reading.Delimiter, error);
    if (name == "--decimal-separator") return ReadDecimalSeparator(value, r.Reading.DecimalSeparator, error);
    if (name == "--nonpositive") return ReadNonPositive(value, r.NonPositive, error);
    if (name == "--fit") return ReadFit(value, r.Fit, error);
    if (name == "--normalize") return ReadNormalize(value, r.Normalize, error);
    if (name == "--threshold-fit") return ReadThresholdFit(value, r.ThresholdFit, error);
    if (name == "--jobs") return ReadJobs(value, r.Jobs, error);
    if (name == "--mixed") return ReadMixed(value, r.Mixed.Fit, error);
    if (name == "--random-effects") return ReadRandomEffects(value, r.Mixed.RandomEffects, error);
    // The four column choices take any text and cannot fail here; they meet the table's header
    // only when the columns are chosen.
    if (name == "--observer") r.Columns.Observer = value;
    if (name == "--stimulus") r.Columns.Stimulus = value;
    if (name == "--rating") r.Columns.Rating = value;
    if (name == "--condition") r.Columns.Condition = value;
    return true;
}

// `given` is needed beside the request because a field at its default looks the same whether or
// not its option was named. The first rule broken sets `error` and ends the check.
bool CheckRequest(const TStudyRequest& r, const std::set<std::string>& given, std::string& error) {
    if (r.Inputs.empty()) {
        error = r.PerFile ? "--per-file needs at least one data file" : "no table given";
        return false;
    }
    if (!r.PerFile && r.Inputs.size() > 1) {
        error = "one long table at a time; for one data file per observer use --per-file";
        return false;
    }
    if (r.PerFile) {
        // ReadStudy uses neither the columns nor the encoding and delimiter for data files, so
        // naming one of them is refused instead of being silently ignored.
        for (const char* tableOption : {"--observer", "--stimulus", "--rating", "--condition", "--encoding", "--delimiter"})
            if (given.count(tableOption)) {
                error = std::string(tableOption) + " applies to a long table, not to --per-file data files";
                return false;
            }
        std::map<std::string, std::string> seen;
        for (const std::string& file : r.Inputs) {
            // emplace keeps the first entry when the observer's name is already taken, so `it`
            // still holds the earlier file and the message can name both. The same path listed
            // twice is refused in this way too.
            const auto [it, fresh] = seen.emplace(Study::ObserverOfFile(file), file);
            if (!fresh) {
                error = "--per-file: " + Platform::Quote(it->second) + " and " + Platform::Quote(file) +
                        " would both be observer " + Platform::Quote(it->first);
                return false;
            }
        }
    }
    if (!r.Mixed.Fit && given.count("--random-effects")) {
        error = "--random-effects applies to the mixed model, which --mixed none turns off";
        return false;
    }
    // With a comma in both roles, 1,5 could be one value or two columns. A delimiter left at 0, to
    // be detected, passes this test.
    if (r.Reading.Delimiter == ',' && r.Reading.DecimalSeparator == ',') {
        error = "a decimal comma cannot be read from comma-separated columns: --delimiter , with --decimal-separator ,";
        return false;
    }
    return true;
}

bool ParseRequest(const std::vector<std::string>& args, TStudyRequest& request, std::string& error) {
    request = TStudyRequest{};
    const Platform::TOptionNames names{{}, RequestOptionNames(), {}};
    std::set<std::string> given;
    // The && keeps CheckRequest from judging a half-read request and replacing the message of the
    // reading. After false, the request may hold the options read so far.
    return Platform::ReadCommandLine(
               args, names, [&](const std::string& input) { request.Inputs.push_back(input); },
               [&](const std::string& name, const std::string& value) {
                   return ReadRequestOption(name, value, request, error);
               },
               given, error) &&
           CheckRequest(request, given, error);
}

Study::TColumns ChooseColumns(const Tables::TTable& header, const TStudyRequest& request) {
    return Study::ChooseColumns(header, request.Columns);
}

Study::TTableStudy ReadTableStudy(const TStudyRequest& request, const Study::TChooseColumns& choose,
                                  std::size_t headRows) {
    return Study::ReadTableStudy(Study::TableFile(request.Table(), TableOptions(request.Reading)), choose,
                                 request.NonPositive, headRows);
}

Study::TStudyData ReadStudy(const TStudyRequest& request) {
    if (request.PerFile) return Study::StudyFromDataFiles(request.Inputs, request.NonPositive);
    return Study::StudyFromTable(Study::TableFile(request.Table(), TableOptions(request.Reading)), request.Columns,
                                 request.NonPositive);
}

// Each choice is copied by hand, so a new analysis field in TStudyRequest has no effect until it
// is copied here too.
Study::TAnalysisOptions AnalysisOptions(const TStudyRequest& request) {
    Study::TAnalysisOptions analysis;
    analysis.Fit = request.Fit;
    analysis.Normalize = request.Normalize;
    analysis.ThresholdFit = request.ThresholdFit;
    analysis.Mixed = request.Mixed;
    analysis.Jobs = request.Jobs;
    return analysis;
}

}  // namespace Results
