// The report of a calculation: a header line, the listing of the data set, and the results
// block that the analysis writes line by line. Files get code page 932 with every line ended
// by CR LF.
#pragma once

#include <string>
#include <string_view>

#include "analysis/UAnalysis.h"
#include "platform/TextFile.h"

namespace UReport {

using UAnalysis::TDataSet;
using UAnalysis::TOptions;
using UAnalysis::TReportSink;
using UAnalysis::TResults;

// A report sink on a text file or on standard output, in code page 932 with CR LF line ends.
// The lines are buffered and go out in large writes (a 10000-point report takes a few); Flush
// and Close write out what is kept, checked. A sink destroyed or abandoned while open (after an
// error ended the analysis) still writes out every line it was given, then closes silently.
class TFileReportSink : public TReportSink {
public:
    TFileReportSink() = default;  // not open
    explicit TFileReportSink(const std::string& path) { Open(path); }

    // Creates (or empties) the file and opens it for writing.
    void Open(const std::string& path);
    // Writes to standard output instead of a file.
    void OpenStandardOutput();

    void WriteLine(std::string_view line) override;
    void Flush() { file_.Flush(); }
    void Close() { file_.Close(); }
    // Writes out the lines kept and closes, dropping any further error (the first error is the
    // one reported).
    void Abandon() noexcept;
    bool IsOpen() const { return file_.IsOpen(); }

private:
    Platform::TextFileWriter file_;
};

// Line 1 ("データ...") and one line per data point: i in width 5, Stimulus and Rating as 9:2.
void WriteHeaderAndListing(const TDataSet& data, TReportSink& report);

// The whole report of one data set: the header and the listing, then the analysis with its
// results block (UAnalysis::Analyse). With no report nothing is formatted or written. The first
// form takes the default options.
void AnalyseWithReport(const TDataSet& data, TResults& results, TReportSink* report);
void AnalyseWithReport(const TDataSet& data, TResults& results, TReportSink* report,
                       const UAnalysis::TOptions& options);

// ---- The calculate command's report file -------------------------------------------------

// The report file, shared by the calculate command (which opens it, writes the header and
// the listing, and closes it) and CalcEstimates (which appends the results block).
TFileReportSink& ReportFile();

// Creates (or empties) the file and opens it for writing.
void OpenReport(const std::string& path);
// Writes the report to standard output instead of a file.
void OpenReportOnStandardOutput();
// The header and the listing of the analysis state's data set, written out before it returns.
void WriteHeaderAndListing();
// Closes the report, checked.
void CloseReport();
// Closes the report after an error ended the calculation, keeping the lines written so far;
// a further error while closing is dropped (the first error is the one reported).
void AbandonReport() noexcept;

}  // namespace UReport
