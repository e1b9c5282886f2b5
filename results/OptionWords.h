// The values of the options every face takes — the programs' command lines, `magest --study` and
// the language packages' arguments — each read by one piece of code: one set of accepted words
// and one message for each mistake, the message naming the option and what it takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/AnalysisOptions.h"
#include "study/StudyAnalysis.h"
#include "study/StudyData.h"
#include "study/StudyText.h"

namespace Results {

// The work done at once by default: one piece per core.
int DefaultJobs();
// The most --jobs accepts.
inline constexpr int MaxJobs = 256;
// The largest width and height --size accepts.
inline constexpr int MaxPictureSide = 10000;

// The name of a fit of the threshold model as the options, the JSON and the tables write it:
// "specified" or "global".
std::string_view ThresholdFitName(UAnalysis::TThresholdFit fit);

// Each reads the value of one option into its result; false with the message in `error` (the
// result untouched) for a value it does not take.
bool ReadEncoding(const std::string& value, std::string& encoding, std::string& error);  // "utf-8", "cp932"
bool ReadDelimiter(const std::string& value, char& delimiter, std::string& error);       // ",", ";", "tab"
bool ReadDecimalSeparator(const std::string& value, std::optional<char>& separator, std::string& error);
bool ReadGraphFormat(const std::string& value, std::string& format, std::string& error);  // "png", "svg"
bool ReadSize(const std::string& value, int& width, int& height, std::string& error);     // "WxH"
bool ReadJobs(const std::string& value, int& jobs, std::string& error);
bool ReadThresholdFit(const std::string& value, UAnalysis::TThresholdFit& fit, std::string& error);
bool ReadNonPositive(const std::string& value, Study::TNonPositive& rule, std::string& error);
bool ReadFit(const std::string& value, Study::TFit& fit, std::string& error);
bool ReadNormalize(const std::string& value, Study::TNormalize& normalize, std::string& error);
bool ReadCsvEncoding(const std::string& value, Study::TCsvEncoding& encoding, std::string& error);
bool ReadMixed(const std::string& value, bool& fit, std::string& error);  // "reml" fits it, "none" not
bool ReadRandomEffects(const std::string& value, std::optional<Study::TRandomEffects>& effects, std::string& error);

// The name of the mixed model's random effects as the options, the JSON and the tables write it:
// "slope" or "maximal".
std::string_view RandomEffectsName(Study::TRandomEffects effects);

}  // namespace Results
