// Files that are complete or absent: a file not committed leaves nothing, neither under its name
// nor under its temporary one; a set goes into place only at its commit, an earlier file of the
// same name replaced, one the set gives up or removes removed; an error names the file's own
// name, briefly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;

// The names in the folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileTest, TheTemporaryNameIsHiddenBesideTheFileAndKeepsItsExtension) {
    const std::string a = Platform::TemporaryPathFor("/x/y/study.png"),
                      b = Platform::TemporaryPathFor("/x/y/study.png");
    EXPECT_EQ(fs::path(a).parent_path(), "/x/y");
    EXPECT_EQ(fs::path(a).filename().string().rfind(".partial-", 0), 0u) << a;
    EXPECT_EQ(fs::path(a).extension(), ".png");
    EXPECT_NE(a, b);  // two files of one process never share a temporary file
}

TEST(AtomicFileTest, OnlyACommittedFileReachesItsName) {
    const TempDir dir;
    WriteBytes(dir.File("a.txt"), "earlier");
    {
        Platform::TAtomicFile file(dir.File("a.txt"));
        WriteBytes(file.TemporaryPath(), "half");
    }
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadBytes(dir.File("a.txt")), "earlier");
    {
        Platform::TAtomicFile file(dir.File("a.txt"));
        WriteBytes(file.TemporaryPath(), "new");
        file.Commit();
    }
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadBytes(dir.File("a.txt")), "new");
}

TEST(AtomicFileTest, ASetGoesIntoPlaceOnlyAtItsCommit) {
    const TempDir dir;
    WriteBytes(dir.File("kept.txt"), "earlier kept");
    WriteBytes(dir.File("given-up.txt"), "earlier given up");
    WriteBytes(dir.File("gone.txt"), "earlier gone");
    WriteBytes(dir.File("other.txt"), "not ours");
    const auto write = [&](Platform::TAtomicSet& set) {
        set.Write(dir.File("kept.txt"), "new kept");
        set.Write(dir.File("added.txt"), "new added");
        set.Add(dir.File("given-up.txt"));  // its writer gives it up: no earlier file of its name stays
        set.Remove(dir.File("gone.txt"));
        set.Remove(dir.File("never-there.txt"));  // nothing to remove is no error
    };
    {
        Platform::TAtomicSet set;
        write(set);
        EXPECT_TRUE(set.Holds(dir.File("given-up.txt")));
        EXPECT_FALSE(set.Holds(dir.File("gone.txt")));  // removed, not written
        EXPECT_FALSE(set.Holds(dir.File("other.txt")));
    }  // a set given up leaves the folder as it was
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"given-up.txt", "gone.txt", "kept.txt", "other.txt"}));
    EXPECT_EQ(ReadBytes(dir.File("kept.txt")), "earlier kept");
    {
        Platform::TAtomicSet set;
        write(set);
        set.Commit();
    }
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"added.txt", "kept.txt", "other.txt"}));
    EXPECT_EQ(ReadBytes(dir.File("kept.txt")), "new kept");
    EXPECT_EQ(ReadBytes(dir.File("added.txt")), "new added");
}

TEST(AtomicFileTest, ARemovalThatFailsNamesTheFileBrieflyAndPrintably) {
    // A folder that is not empty cannot be removed; its name starts with an escape byte and is
    // longer than a message shows.
    const TempDir dir;
    const std::string name = "\x1b" + std::string(100, 'x');
    fs::create_directory(dir.File(name));
    WriteBytes(dir.File(name + "/inside.txt"), "x");
    Platform::TAtomicSet set;
    set.Remove(dir.File(name));
    try {
        set.Commit();
        FAIL() << "no error";
    } catch (const Platform::EInOutError& e) {
        const std::string message = e.what();
        const std::string path = dir.File(name);
        EXPECT_EQ(message.rfind("Cannot remove \"", 0), 0u) << message;
        EXPECT_NE(message.find("\\x1bxxx"), std::string::npos) << message;
        EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
        EXPECT_NE(message.find("...\" (" + std::to_string(path.size()) + " bytes): "), std::string::npos) << message;
    }
}

TEST(AtomicFileTest, AnErrorNamesTheFileAndLeavesNoTemporaryFile) {
    const TempDir dir;
    Platform::TAtomicSet set;
    set.Write(dir.File("first.txt"), "1");
    const std::string missing = dir.File("no-such-folder/b.txt");
    try {
        set.Write(missing, "2");
        FAIL() << "no error";
    } catch (const Platform::EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + missing + "\""), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find(".partial-"), std::string::npos) << e.what();
    }
}

// A rename that fails (a folder in the way) raises; the files renamed before it stay, the
// temporary files of the others go.
TEST(AtomicFileTest, ASetLeavesNoTemporaryFileWhenARenameFails) {
    const TempDir dir;
    {
        Platform::TAtomicSet set;
        set.Write(dir.File("a.txt"), "a");
        fs::create_directory(dir.File("b.txt"));
        fs::create_directory(dir.File("b.txt/inside"));
        set.Write(dir.File("b.txt"), "b");
        set.Write(dir.File("c.txt"), "c");
        EXPECT_THROW(set.Commit(), Platform::EInOutError);
    }
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

}  // namespace
