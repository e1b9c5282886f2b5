// Where the results block of an analysis goes, line by line: the analysis writes to it, the
// report files and the programs' outputs implement it.
#pragma once

#include <string_view>

namespace UAnalysis {

class TReportSink {
public:
    virtual ~TReportSink() = default;
    // A line of the results block, UTF-8, without its line end.
    virtual void WriteLine(std::string_view line) = 0;
};

}  // namespace UAnalysis
