/*
 * Passes report lines to a buffered text writer, on a file or standard output, and hands out one
 * shared sink.
 */
#include "analysis/ReportFile.h"

namespace UReport {

void TFileReportSink::Open(const std::string& path) {
    file_.Rewrite(path);
    file_.SetBuffered(true);
}

void TFileReportSink::OpenStandardOutput() {
    file_.RewriteStandardOutput();
    file_.SetBuffered(true);
}

void TFileReportSink::WriteLine(std::string_view line) {
    file_.Write(line);
    file_.WriteLn();
}

void TFileReportSink::Abandon() noexcept {
    // An exception leaving this noexcept function would end the program through std::terminate.
    try {
        if (file_.IsOpen()) file_.Close();
    } catch (...) {
    }
}

TFileReportSink& ReportFile() {
    static TFileReportSink file;
    return file;
}

}  // namespace UReport
