// The report file: where it cannot be written, the platform's input/output error names it.
#include <gtest/gtest.h>

#include "AnalysisTestData.h"
#include "analysis/UAnalysis.h"
#include "analysis/UReport.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

// Drives the report writer through its sequence of open, header and listing, then close. The
// writer takes its points from the shared analysis state, so each test fills that state before
// writing. Where an error is expected, the exception skips the close, and the test ends the report
// with AbandonReport instead.
TEST(Report, UnwritablePlacesRaiseAnInputOutputErrorNamingTheFile) {
    TestSupport::TempDir dir;
    AnalysisTestData::Load(AnalysisTestData::SixPoints());
    const std::string cases[] = {dir.File("missing/report.txt"), dir.Path().string()};
    for (const auto& path : cases) {
        SCOPED_TRACE(path);
        try {
            UReport::OpenReport(path);
            UReport::WriteHeaderAndListing();
            UReport::CloseReport();
            FAIL() << "no error";
        } catch (const Platform::EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        UReport::AbandonReport();
    }
}

TEST(Report, FullDiskFailsAtTheFirstLine) {
    AnalysisTestData::Load(AnalysisTestData::SixPoints());
    // Stands outside the try block: opening the device must succeed, so the expected error can
    // only come from writing, before any close.
    UReport::OpenReport("/dev/full");
    try {
        UReport::WriteHeaderAndListing();
        FAIL() << "no error";
    } catch (const Platform::EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
    }
    UReport::AbandonReport();
    EXPECT_FALSE(UReport::ReportFile().IsOpen());
}

TEST(Report, ListingOfTenThousandPointsFillsTheIndexField) {
    TestSupport::TempDir dir;
    auto& data = UAnalysis::AnalysisState.Data;
    data.Stimulus.clear();
    for (int i = 1; i <= UAnalysis::MaxData; ++i) data.Stimulus.push_back(i);
    data.Rating.assign(UAnalysis::MaxData, 12345678.9L);  // wider than 9 characters: written in full
    UReport::OpenReport(dir.File("r.txt"));
    UReport::WriteHeaderAndListing();
    UReport::CloseReport();
    const std::string bytes = TestSupport::ReadBytes(dir.File("r.txt"));
    // Index 10000 fills its five columns, 10000.00 gets one space to reach nine, and the
    // eleven-character rating follows with no gap.
    const std::string last = "10000 10000.0012345678.90\r\n";
    // Stops here on a short file, since the unsigned subtraction below would wrap around.
    ASSERT_GE(bytes.size(), last.size());
    EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
}
