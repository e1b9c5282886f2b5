// The report file of a calculation: a header line, the listing of the data set, and the results
// block that CalcEstimates appends line by line. Code page 932, every line ended by CR LF.
#pragma once

#include <string>
#include <string_view>

#include "platform/TextFile.h"

namespace UReport {

// The report file, shared by the calculate command (which opens it, writes the header and
// the listing, and closes it) and CalcEstimates (which appends the results block).
Platform::TextFileWriter& ReportFile();

// Creates (or empties) the file and opens it for writing.
void OpenReport(const std::string& path);
// Writes the report to standard output instead of a file.
void OpenReportOnStandardOutput();

// Line 1 ("データ...") and one line per data point: i in width 5, Stimulus and Rating as 9:2.
void WriteHeaderAndListing();

// The lines of the results block.
void WriteBlankLine();
// label, then value as fixed 9:2.
void WriteFixedLine(std::string_view label, long double value);
// label, then value in the general notation with precision P and exponent digits D.
void WriteGeneralLine(std::string_view label, long double value, int precision, int digits);

// Closes the report, checked.
void CloseReport();
// Closes the report after an error ended the calculation, keeping the lines written so far;
// a further error while closing is dropped (the first error is the one reported).
void AbandonReport() noexcept;

}  // namespace UReport
