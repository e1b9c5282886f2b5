// The desktop program's command line: the request each argument list makes, which files the main
// window's grid takes at start, and the windows' icon at its drawn sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Version.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "ui/StartUp.h"
#include "ui/UMain.h"

using StartUp::TRequestKind;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

namespace {

// Each argument list is parsed on its own and all three plain fields of the request are compared,
// so a case also pins what must stay empty: "data.csv" followed by "--version" gives Version with
// no file kept, and "-h" ahead of "--bogus" gives Help with no error.
TEST(StartUpArguments, EachListMakesItsRequest) {
    struct Case {
        std::vector<std::string> args;
        TRequestKind kind;
        std::string file;
        std::string error;
    } const kCases[] = {
        {{}, TRequestKind::Window, "", ""},
        {{"data.csv"}, TRequestKind::Window, "data.csv", ""},
        {{"-"}, TRequestKind::Window, "-", ""},  // a file of that name, as the load command takes it
        {{"--version"}, TRequestKind::Version, "", ""},
        {{"data.csv", "--version"}, TRequestKind::Version, "", ""},
        {{"--help"}, TRequestKind::Help, "", ""},
        {{"-h", "--bogus"}, TRequestKind::Help, "", ""},
        {{"--bogus"}, TRequestKind::UsageError, "", "unknown option --bogus"},
        {{"a.csv", "b.csv"}, TRequestKind::UsageError, "", "more than one file: b.csv"},
        {{"--study", "t.csv", "--fit", "means"}, TRequestKind::Study, "", ""},
        {{"--study"}, TRequestKind::Study, "", ""},  // the study window says what is missing
    };
    for (const auto& c : kCases) {
        const StartUp::TRequest request = StartUp::ParseArguments(c.args);
        // Only the first argument labels a failure, so the two lists starting with "data.csv"
        // print the same label.
        const std::string where = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(request.Kind, c.kind) << where;
        EXPECT_EQ(request.File, c.file) << where;
        EXPECT_EQ(request.Error, c.error) << where;
        // StudyArgs is what follows "--study", in order: here "t.csv", "--fit", "means", and an
        // empty list for "--study" alone. Skipping the first element needs a non-empty list, which
        // both Study cases have.
        if (c.kind == TRequestKind::Study)
            EXPECT_EQ(request.StudyArgs, std::vector<std::string>(c.args.begin() + 1, c.args.end())) << where;
    }
}

TEST(StartUpArguments, VersionLineNamesTheProgramAndTheBuildsVersion) {
    EXPECT_EQ(StartUp::VersionLine(), "magest " + std::string(Platform::VersionText()) + "\n");
}

TEST(StartUpArguments, HelpNamesEveryOptionAndExitStatus) {
    const std::string help = StartUp::HelpText();
    // The exit statuses are searched with their surrounding spaces, so a 0, 1 or 2 inside other
    // text does not count as a match.
    for (const char* part : {"Usage: magest [FILE]", "--help", "--version", "Exit status:", "  0 ", "  1 ", "  2 "})
        EXPECT_NE(help.find(part), std::string::npos) << part;
}

// The answer follows the content, as every name ends in .csv: a data row with two fields under
// three headings is refused, and so is a table with four other columns.
TEST(StartUpFiles, TheGridTakesOnlyDataFilesOfTheWindowsFormat) {
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no such file
        bool forGrid;
    } const kCases[] = {
        {"saved.csv", "Data-No,Stimulus,Rating\r\n1,10,2\r\n2,20,3.5\r\n", true},
        {"missing.csv", nullptr, true},  // the load command says it cannot be opened
        {"short.csv", "Data-No,Stimulus,Rating\r\n1,10\r\n", false},
        {"study.csv", "observer,condition,stimulus,rating\r\nA,loud,10,2\r\nA,loud,20,3\r\n", false},
    };
    const TempDir dir;
    for (const auto& c : kCases) {
        // A null entry writes nothing, so that path really is absent when it is asked about.
        if (c.bytes != nullptr) WriteBytes(dir.File(c.name), c.bytes);
        EXPECT_EQ(StartUp::IsWindowDataFile(dir.File(c.name)), c.forGrid) << c.name;
    }
}

TEST(StartUpFiles, AFileOpenedAtStartLeavesTheCalculateButtonAsTheLoadCommandDoes) {
    const TempDir dir;
    const std::string file = dir.File("saved.csv");
    WriteBytes(file, "Data-No,Stimulus,Rating\r\n1,10,2\r\n2,20,3.5\r\n");
    // This global outlives the form, so it is zeroed before the form is made and again at the end,
    // to keep one test's activation out of another.
    MainActivated = 0;
    TForm1 form;
    int opened = 0;
    // The callback is held until OnActivate runs it, so the locals it captures by reference must
    // still be alive then.
    StartUp::OpenAtFirstActivation(form, [&] {
        ++opened;
        form.LoadFile(file);
    });
    EXPECT_EQ(opened, 0);
    form.OnActivate();
    EXPECT_EQ(opened, 1);
    // The header row plus the two data rows of the file.
    EXPECT_EQ(form.StringGrid1.RowCount(), 3);
    EXPECT_TRUE(form.CalcButton.Enabled());  // the start-up's disabling came first
    // A second activation must not load the file again, so the count stays at 1.
    form.OnActivate();
    EXPECT_EQ(opened, 1);
    MainActivated = 0;
}

TEST(StartUpIcon, TheWindowsIconHasBothDrawnSizes) {
    // Qt needs its application object before pixmaps are made, so this comes ahead of the icon.
    UiTest::App();
    const QIcon icon = StartUp::ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
    EXPECT_TRUE(sizes.contains(QSize(256, 256)));
}

}  // namespace
