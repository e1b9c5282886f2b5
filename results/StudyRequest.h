// What a face asks of a study, as a value that knows no command line: where the observers'
// judgements are and how they are read (a long table, or one data file per observer), the
// columns, the rule for non-positive values, and the analysis. The programs, the study window
// and the language packages each fill one and hand it here; the study is read and analysed from
// it by one piece of code.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/AnalysisOptions.h"
#include "results/OptionWords.h"
#include "study/StudyAnalysis.h"
#include "study/StudyData.h"
#include "tables/Table.h"

namespace Results {

// How a table is read: its encoding ("" detects, "utf-8", "cp932"), its delimiter (0 detects,
// ',', ';', '\t') and its decimal separator (none: the full stop).
struct TReading {
    std::string Encoding;
    char Delimiter = 0;
    std::optional<char> DecimalSeparator;
};

// The table reader's options for a reading.
Tables::TTableOptions TableOptions(const TReading& reading);

struct TStudyRequest {
    std::vector<std::string> Inputs;  // the long table, or with PerFile the data files
    bool PerFile = false;
    TReading Reading;
    Study::TColumnChoice Columns;
    Study::TNonPositive NonPositive = Study::TNonPositive::Exclude;
    Study::TFit Fit = Study::TFit::Points;
    Study::TNormalize Normalize = Study::TNormalize::None;
    UAnalysis::TThresholdFit ThresholdFit = UAnalysis::TThresholdFit::Specified;
    Study::TMixedOptions Mixed;  // --mixed, --random-effects
    int Jobs = DefaultJobs();  // observers analysed at once

    // The long table (the first input).
    const std::string& Table() const { return Inputs.front(); }
};

// The request of a long table with every other choice at its default.
TStudyRequest RequestFor(const std::string& table);

// The options that make a request, as the command lines name them (all take a value), and the
// reading of one of them into the request. False with a message for a value it does not take.
const std::set<std::string>& RequestOptionNames();
bool ReadRequestOption(const std::string& name, const std::string& value, TStudyRequest& request, std::string& error);

// The checks of a request's choices together (`given`: the options named); false with a message.
bool CheckRequest(const TStudyRequest& request, const std::set<std::string>& given, std::string& error);

// A request from arguments: one long table and the request's options, as `magest --study`
// takes them. False with a message for anything else.
bool ParseRequest(const std::vector<std::string>& args, TStudyRequest& request, std::string& error);

// The columns of a table's header for the request's choices (Study::ChooseColumns). Raises its
// error.
Study::TColumns ChooseColumns(const Tables::TTable& header, const TStudyRequest& request);
// The long table read in one pass by the request's reading and non-positive rule, with the
// columns `choose` gives, keeping its first `headRows` rows (Study::ReadTableStudy).
Study::TTableStudy ReadTableStudy(const TStudyRequest& request, const Study::TChooseColumns& choose,
                                  std::size_t headRows);
// The study the request names: its data files, or its table with the columns it chooses.
Study::TStudyData ReadStudy(const TStudyRequest& request);

// The analysis the request asks for, without a cancel, progress or report files.
Study::TAnalysisOptions AnalysisOptions(const TStudyRequest& request);

}  // namespace Results
