// A report sink on a text file or on standard output, and the calculate command's report file,
// which the command opens and closes and CalcEstimates appends the results block to. Files get
// code page 932 with every line ended by CR LF.
#pragma once

#include <string>
#include <string_view>

#include "analysis/ReportSink.h"
#include "platform/TextFile.h"

namespace UReport {

// The lines are buffered and go out in large writes (a 10000-point report takes a few); Flush
// and Close write out what is kept, checked. A sink destroyed or abandoned while open (after an
// error ended the analysis) still writes out every line it was given, then closes silently.
class TFileReportSink : public UAnalysis::TReportSink {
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

// The calculate command's report file (static storage, not open at start).
TFileReportSink& ReportFile();

}  // namespace UReport
