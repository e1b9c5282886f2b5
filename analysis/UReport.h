// The report of a calculation: a header line, the listing of the data set, and the results
// block that the analysis writes line by line; and the calculate command's steps on its report
// file (ReportFile).
#pragma once

#include <string>

#include "analysis/ReportFile.h"
#include "analysis/UAnalysis.h"

namespace UReport {

using UAnalysis::TDataSet;
using UAnalysis::TOptions;
using UAnalysis::TReportSink;
using UAnalysis::TResults;

// Line 1 ("データ...") and one line per data point: i in width 5, Stimulus and Rating as 9:2.
void WriteHeaderAndListing(const TDataSet& data, TReportSink& report);

// The whole report of one data set: the header and the listing, then the analysis with its
// results block (UAnalysis::Analyse). With no report nothing is formatted or written. The first
// form takes the default options.
void AnalyseWithReport(const TDataSet& data, TResults& results, TReportSink* report);
void AnalyseWithReport(const TDataSet& data, TResults& results, TReportSink* report,
                       const UAnalysis::TOptions& options);

// ---- The calculate command's report file -------------------------------------------------

// Creates (or empties) the file and opens it for writing.
void OpenReport(const std::string& path);
// The header and the listing of the analysis state's data set, written out before it returns.
void WriteHeaderAndListing();
// Closes the report, checked.
void CloseReport();
// Closes the report after an error ended the calculation, keeping the lines written so far;
// a further error while closing is dropped (the first error is the one reported).
void AbandonReport() noexcept;

}  // namespace UReport
