// magest-batch with several files at once writes what it writes one file after the other: the
// same reports, pictures, messages and JSON lines, in the order of the arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "BatchTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Every file of a folder: name and bytes.
std::vector<std::pair<std::string, std::string>> Contents(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.emplace_back(entry.path().filename().string(), TestSupport::ReadBytes(entry.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(Jobs, SeveralFilesAtOnceGiveTheOutputsOfOneAfterTheOther) {
    // The examples and the fixtures: analysed files, failures at every step, a 3000-point file.
    const fs::path source(MAGEST_SOURCE_DIR);
    std::vector<std::string> data;
    for (const fs::path& folder : {source / "examples", source / "tests" / "data" / "before-after"})
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".csv") data.push_back(entry.path().string());
    std::sort(data.begin(), data.end(), [](const std::string& a, const std::string& b) {
        return fs::path(a).filename() < fs::path(b).filename();
    });
    // Names shared by both folders would clash in one output folder: keep the first of each.
    data.erase(std::unique(data.begin(), data.end(),
                           [](const std::string& a, const std::string& b) {
                               return fs::path(a).filename() == fs::path(b).filename();
                           }),
               data.end());
    data.push_back((source / "tests" / "data" / "missing.csv").string());  // cannot be opened

    TestSupport::TempDir work;
    struct Output {
        BatchTestSupport::RunResult run;
        std::vector<std::pair<std::string, std::string>> files;
    };
    std::vector<Output> outputs;
    for (const char* jobs : {"1", "2", "3"}) {
        const fs::path out = work.Path() / (std::string("jobs-") + jobs);
        fs::create_directory(out);
        std::vector<std::string> args{"--jobs",      jobs,         "--json", "--report-dir", out.string(),
                                      "--graph-dir", out.string(), "--size", "320x200"};
        args.insert(args.end(), data.begin(), data.end());
        TestSupport::TempDir scratch;
        outputs.push_back({BatchTestSupport::RunProgram(args, work.Path().string(), scratch, {"LC_ALL=C"}), {}});
        outputs.back().files = Contents(out);
    }
    const Output& one = outputs[0];
    EXPECT_EQ(one.run.status, 1) << one.run.err;  // some of the fixtures fail, as they should
    ASSERT_GT(one.files.size(), data.size());     // reports and pictures
    for (std::size_t k = 1; k < outputs.size(); ++k) {
        SCOPED_TRACE("jobs " + std::to_string(k + 1));
        EXPECT_EQ(outputs[k].run.status, one.run.status);
        EXPECT_EQ(outputs[k].run.out, one.run.out);
        EXPECT_EQ(outputs[k].run.err, one.run.err);
        ASSERT_EQ(outputs[k].files.size(), one.files.size());
        for (std::size_t f = 0; f < one.files.size(); ++f) {
            EXPECT_EQ(outputs[k].files[f].first, one.files[f].first);
            EXPECT_TRUE(outputs[k].files[f].second == one.files[f].second) << one.files[f].first << " differs";
        }
    }
}
