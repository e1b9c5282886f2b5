// Keeps the source folders layered one way: a folder includes only from the folders its line in
// allowed-dependencies.txt names, that table has no cycle, the layers that link no Qt include no Qt header,
// and no circle of includes joins the files of one folder's components.
// The checks work on in-memory (path, text) pairs; the walk over the source tree only feeds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef MAGEST_SOURCE_DIR
#error "MAGEST_SOURCE_DIR must be defined as the source root (a string literal)"
#endif

namespace {

namespace fs = std::filesystem;

// One folder's line of the table.
struct FolderRule {
    std::set<std::string> uses;  // folders it may include from besides itself
    bool any = false;            // '*': anything, known folder or not

    bool operator==(const FolderRule&) const = default;
};

using Table = std::map<std::string, FolderRule>;

struct ParsedTable {
    Table table;
    std::vector<std::string> errors;
};

struct SourceFile {
    std::string path;  // relative to the source root, '/'-separated
    std::string text;
};

// Folders that link no Qt and so must not include a Qt header.
const std::set<std::string> kQtFreeFolders = {
    "platform", "platform/widgets", "numerics", "numerics/kernels", "analysis", "tables", "study", "graph", "results"};

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while ((pos = line.find_first_not_of(" \t", pos)) != std::string_view::npos) {
        const auto end = line.find_first_of(" \t", pos);
        words.emplace_back(line.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// A relative, '/'-separated folder path without empty, "." or ".." components.
bool IsFolderName(std::string_view name) {
    if (name.empty() || name == "-" || name == "*" || name.find('\\') != std::string_view::npos) return false;
    for (std::size_t pos = 0;;) {
        const auto end = name.find('/', pos);
        const auto component = name.substr(pos, end - pos);
        if (component.empty() || component == "." || component == "..") return false;
        if (end == std::string_view::npos) return true;
        pos = end + 1;
    }
}

ParsedTable ParseTable(std::string_view text) {
    ParsedTable parsed;
    std::vector<std::pair<std::string, int>> named;  // right-hand folders with the line naming them
    int lineNo = 0;
    for (std::string_view line : SplitLines(text)) {
        ++lineNo;
        line = line.substr(0, line.find('#'));
        const auto words = SplitWords(line);
        if (words.empty()) continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        const std::string& folder = words[0];
        if (!IsFolderName(folder)) {
            parsed.errors.push_back(where + "\"" + folder + "\" is not a folder name");
            continue;
        }
        if (words.size() == 1) {
            parsed.errors.push_back(where + "folder " + folder + " names nothing it may use (write - for none)");
            continue;
        }
        if (parsed.table.contains(folder)) {
            parsed.errors.push_back(where + "folder " + folder + " has a line already");
            continue;
        }
        FolderRule rule;
        if (words.size() == 2 && words[1] == "-") {
            // nothing of ours
        } else if (words.size() == 2 && words[1] == "*") {
            rule.any = true;
        } else {
            for (std::size_t i = 1; i < words.size(); ++i) {
                const std::string& use = words[i];
                if (use == "-" || use == "*") {
                    parsed.errors.push_back(where + "\"" + use + "\" must stand alone after folder " + folder);
                } else if (!IsFolderName(use)) {
                    parsed.errors.push_back(where + "\"" + use + "\" is not a folder name");
                } else if (use == folder) {
                    parsed.errors.push_back(where + "folder " + folder + " lists itself");
                } else {
                    rule.uses.insert(use);
                    named.emplace_back(use, lineNo);
                }
            }
        }
        parsed.table.emplace(folder, std::move(rule));
    }
    for (const auto& [use, line] : named) {
        if (!parsed.table.contains(use)) {
            parsed.errors.push_back("line " + std::to_string(line) + ": folder " + use +
                                    " is named but has no line of its own");
        }
    }
    return parsed;
}

// A cycle among the table's folders as "a", "b", ..., "a"; empty when there is none.
// '*' counts as an edge to every other folder.
std::vector<std::string> FindCycle(const Table& table) {
    enum class Mark { kNew, kOpen, kDone };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::vector<std::string> cycle;

    const auto next = [&](const std::string& folder) {
        const FolderRule& rule = table.at(folder);
        std::vector<std::string> out;
        for (const auto& [other, unused] : table) {
            if (other != folder && (rule.any || rule.uses.contains(other))) out.push_back(other);
        }
        return out;
    };
    const std::function<bool(const std::string&)> visit = [&](const std::string& folder) {
        marks[folder] = Mark::kOpen;
        path.push_back(folder);
        for (const std::string& other : next(folder)) {
            const Mark mark = marks[other];
            if (mark == Mark::kOpen) {
                cycle.assign(std::find(path.begin(), path.end(), other), path.end());
                cycle.push_back(other);
                return true;
            }
            if (mark == Mark::kNew && visit(other)) return true;
        }
        path.pop_back();
        marks[folder] = Mark::kDone;
        return false;
    };
    for (const auto& [folder, unused] : table) {
        if (marks[folder] == Mark::kNew && visit(folder)) break;
    }
    return cycle;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

std::string ParentOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// The table folder that is the longest prefix of `folder` (whole path components only).
std::optional<std::string> OwningFolder(const Table& table, std::string folder) {
    while (!folder.empty()) {
        if (table.contains(folder)) return folder;
        folder = ParentOf(folder);
    }
    return std::nullopt;
}

struct Include {
    char open;  // '"' or '<'
    std::string_view name;
};

// The #include on this line, if any.
std::optional<Include> ParseInclude(std::string_view line) {
    auto pos = line.find_first_not_of(" \t");
    if (pos == std::string_view::npos || line[pos] != '#') return std::nullopt;
    pos = line.find_first_not_of(" \t", pos + 1);
    if (pos == std::string_view::npos || line.substr(pos, 7) != "include") return std::nullopt;
    pos = line.find_first_not_of(" \t", pos + 7);
    if (pos == std::string_view::npos || (line[pos] != '"' && line[pos] != '<')) return std::nullopt;
    const char open = line[pos];
    const auto end = line.find(open == '"' ? '"' : '>', pos + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return Include{open, line.substr(pos + 1, end - pos - 1)};
}

void ForEachInclude(const SourceFile& file, const std::function<void(int, const Include&)>& visit) {
    int lineNo = 0;
    for (const std::string_view line : SplitLines(file.text)) {
        ++lineNo;
        if (const auto include = ParseInclude(line)) visit(lineNo, *include);
    }
}

// The folder a quoted include points into, relative to the source root; nullopt for a same-folder include.
// Includes are written from the root; one starting with "./" or "../" is taken relative to the including file.
std::optional<std::string> IncludedFolder(std::string_view file, std::string_view name) {
    if (name.find('/') == std::string_view::npos) return std::nullopt;
    std::string target(name);
    if (name.starts_with("./") || name.starts_with("../")) {
        const std::string dir = ParentOf(file);
        if (!dir.empty()) target = dir + "/" + target;
    }
    const std::string folder = ParentOf(fs::path(target).lexically_normal().generic_string());
    return folder.empty() ? std::string(".") : folder;
}

// One line per quoted include that leaves the including file's folder for a folder its line does not name.
std::vector<std::string> FindLayerViolations(const Table& table, const std::vector<SourceFile>& files) {
    std::vector<std::string> violations;
    for (const SourceFile& file : files) {
        const auto from = OwningFolder(table, ParentOf(file.path));
        if (!from) continue;
        const FolderRule& rule = table.at(*from);
        if (rule.any) continue;
        ForEachInclude(file, [&](int line, const Include& include) {
            if (include.open != '"') return;
            const auto folder = IncludedFolder(file.path, include.name);
            if (!folder) return;
            const auto to = OwningFolder(table, *folder);
            if (to && (*to == *from || rule.uses.contains(*to))) return;
            violations.push_back(file.path + ":" + std::to_string(line) + " includes \"" + std::string(include.name) +
                                 "\" (folder " + *from + " may not use " +
                                 (to ? "folder " + *to : "unknown folder " + *folder) + ")");
        });
    }
    return violations;
}

// One line per Qt header (<Q...>) included by a file of a Qt-free folder.
std::vector<std::string> FindQtIncludes(const Table& table, const std::set<std::string>& qtFree,
                                        const std::vector<SourceFile>& files) {
    std::vector<std::string> violations;
    for (const SourceFile& file : files) {
        const auto from = OwningFolder(table, ParentOf(file.path));
        if (!from || !qtFree.contains(*from)) continue;
        ForEachInclude(file, [&](int line, const Include& include) {
            if (include.open != '<' || !include.name.starts_with('Q')) return;
            violations.push_back(file.path + ":" + std::to_string(line) + " includes <" + std::string(include.name) +
                                 "> (folder " + *from + " links no Qt)");
        });
    }
    return violations;
}

// The component a file belongs to, as its path without the extension: a header is its own component; a
// source file belongs to the header of its folder whose name is the longest prefix of its own (UMainCalc.cpp
// to UMain.h), or stands alone when there is none.
std::string ComponentOf(const std::set<std::string>& headers, const std::string& path) {
    std::string stem = path.substr(0, path.rfind('.'));
    if (path.ends_with(".h")) return stem;
    const std::string folder = ParentOf(path);
    for (std::string name = stem; name.size() > folder.size() + 1; name.pop_back()) {
        if (headers.contains(name)) return name;
    }
    return stem;
}

// The path, relative to the root, of the file a quoted include names: from the root when it has a
// folder, else beside the including file.
std::string IncludedPath(std::string_view file, std::string_view name) {
    if (name.find('/') != std::string_view::npos && !name.starts_with("./") && !name.starts_with("../"))
        return std::string(name);
    const std::string dir = ParentOf(file);
    const std::string joined = dir.empty() ? std::string(name) : dir + "/" + std::string(name);
    return fs::path(joined).lexically_normal().generic_string();
}

// The include graph of the files' components (a header with its source files): each component with the
// components it includes, in the folder table's shape. Includes of files outside `files` are left out.
Table ComponentGraph(const std::vector<SourceFile>& files) {
    std::set<std::string> paths;
    std::set<std::string> headers;
    for (const SourceFile& file : files) {
        paths.insert(file.path);
        if (file.path.ends_with(".h")) headers.insert(file.path.substr(0, file.path.size() - 2));
    }
    Table graph;
    for (const SourceFile& file : files) {
        const std::string from = ComponentOf(headers, file.path);
        FolderRule& rule = graph[from];
        ForEachInclude(file, [&](int, const Include& include) {
            if (include.open != '"') return;
            const std::string target = IncludedPath(file.path, include.name);
            if (!paths.contains(target)) return;
            const std::string to = ComponentOf(headers, target);
            if (to != from) rule.uses.insert(to);
        });
    }
    return graph;
}

// A circle of includes among the files' components as "c1", ..., "c1"; empty when there is none.
std::vector<std::string> FindComponentCycle(const std::vector<SourceFile>& files) {
    return FindCycle(ComponentGraph(files));
}

bool IsSourceName(std::string_view name) {
    for (const std::string_view ext : {".h", ".hpp", ".cpp", ".inc", ".in"}) {
        if (name.ends_with(ext)) return true;
    }
    return false;
}

// Every source file under the table's top-level folders, sorted by path. Build folders and .git are skipped;
// files that vanish while the tree is read (someone moving things) are skipped too.
std::vector<SourceFile> ReadSourceTree(const fs::path& root, const Table& table) {
    std::set<std::string> tops;
    for (const auto& [folder, unused] : table) tops.insert(folder.substr(0, folder.find('/')));

    std::vector<SourceFile> files;
    for (const std::string& top : tops) {
        std::error_code error;
        const fs::path dir = root / top;
        if (top.starts_with("build") || !fs::is_directory(dir, error)) continue;
        fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            std::error_code statError;
            if (it->is_directory(statError)) {
                if (name.starts_with("build") || name == ".git") it.disable_recursion_pending();
                continue;
            }
            if (!IsSourceName(name)) continue;
            std::ifstream in(it->path(), std::ios::binary);
            if (!in) continue;
            std::ostringstream text;
            text << in.rdbuf();
            files.push_back({it->path().lexically_relative(root).generic_string(), std::move(text).str()});
        }
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return files;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// ---- The checker on small in-memory examples ----

TEST(LayeringTable, ParsesFoldersCommentsAndMarkers) {
    const ParsedTable parsed = ParseTable(
        "# a comment line\n"
        "\n"
        "base        -        # nothing of ours\n"
        "base/sub\tbase\r\n"
        "top         base/sub base\n"
        "tests       *\n");
    ASSERT_TRUE(parsed.errors.empty()) << Join(parsed.errors, "\n");
    const Table expected = {
        {"base", FolderRule{}},
        {"base/sub", FolderRule{.uses = {"base"}}},
        {"top", FolderRule{.uses = {"base", "base/sub"}}},
        {"tests", FolderRule{.uses = {}, .any = true}},
    };
    EXPECT_EQ(parsed.table, expected);
}

TEST(LayeringTable, RejectsMalformedLines) {
    struct Case {
        const char* table;
        const char* error;
    } const kCases[] = {
        {"a -\nb\n", "line 2: folder b names nothing it may use"},
        {"a -\na -\n", "line 2: folder a has a line already"},
        {"a - b\nb -\n", "line 1: \"-\" must stand alone after folder a"},
        {"a b *\nb -\n", "line 1: \"*\" must stand alone after folder a"},
        {"a/ -\n", "line 1: \"a/\" is not a folder name"},
        {"/a -\n", "line 1: \"/a\" is not a folder name"},
        {"a//b -\n", "line 1: \"a//b\" is not a folder name"},
        {"a ../b\n", "line 1: \"../b\" is not a folder name"},
        {"* -\n", "line 1: \"*\" is not a folder name"},
        {"a a\n", "line 1: folder a lists itself"},
        {"a -\n# b is missing\nc a b\n", "line 3: folder b is named but has no line of its own"},
    };
    for (const auto& c : kCases) {
        const ParsedTable parsed = ParseTable(c.table);
        ASSERT_EQ(parsed.errors.size(), 1u) << c.table << Join(parsed.errors, "\n");
        EXPECT_EQ(parsed.errors[0].find(c.error), 0u) << c.table << "gave: " << parsed.errors[0];
    }
}

TEST(LayeringTable, FindsACycleAmongFolders) {
    struct Case {
        const char* table;
        std::vector<std::string> cycle;  // empty: acyclic
    } const kCases[] = {
        {"a -\nb a\nc a b\nt *\n", {}},
        {"a b\nb c\nc a\n", {"a", "b", "c", "a"}},
        {"a -\nb c\nc d\nd b\n", {"b", "c", "d", "b"}},
        {"a t\nt *\n", {"a", "t", "a"}},  // '*' reaches every other folder
        {"a b\nb a/x\na/x -\n", {}},      // a parent and its child folder are unrelated
    };
    for (const auto& c : kCases) {
        const ParsedTable parsed = ParseTable(c.table);
        ASSERT_TRUE(parsed.errors.empty()) << c.table << Join(parsed.errors, "\n");
        EXPECT_EQ(FindCycle(parsed.table), c.cycle) << c.table;
    }
}

TEST(LayeringChecker, ReportsEachIncludeOutsideTheAllowedFolders) {
    const ParsedTable parsed = ParseTable(
        "a      -\n"
        "a/sub  a\n"
        "b      a\n"
        "t      *\n");
    ASSERT_TRUE(parsed.errors.empty()) << Join(parsed.errors, "\n");
    const std::vector<SourceFile> files = {
        {"a/A.cpp",
         "#include \"a/A.h\"\n"        // own folder
         "#include \"a/sub/S.h\"\n"},  // a child folder is a folder of its own
        {"a/sub/S.cpp",
         "#include \"a/A.h\"\n"           // allowed by a/sub's line, not merely a prefix
         "#include \"a/sub/deep/D.h\"\n"  // below its own folder
         "#include \"b/B.h\"\n"},
        {"a/sub/deep/D.h", "#include \"a/sub/S.h\"\n"},
        {"b/B.cpp",
         "// uses a only\n"
         "#include \"a/A.h\"\n"
         "#include <vector>\n"
         "#include \"Local.h\"\n"  // same folder
         "  #  include \"a/sub/S.h\"  // spaced out\n"
         "#include \"zz/Z.h\"\n"
         "#include \"bx/X.h\"\n"          // "b" is not a prefix of "bx"
         "#include \"../a/sub/S.h\"\r\n"  // relative to the including file
         "#include_next \"t/T.h\"\n"},
        {"t/T.cpp", "#include \"zz/Z.h\"\n#include \"a/sub/S.h\"\n"},
        {"bx/X.cpp", "#include \"a/sub/S.h\"\n"},  // not in the table: not checked
        {"Root.cpp", "#include \"a/A.h\"\n"},
    };
    const std::vector<std::string> expected = {
        "a/A.cpp:2 includes \"a/sub/S.h\" (folder a may not use folder a/sub)",
        "a/sub/S.cpp:3 includes \"b/B.h\" (folder a/sub may not use folder b)",
        "b/B.cpp:5 includes \"a/sub/S.h\" (folder b may not use folder a/sub)",
        "b/B.cpp:6 includes \"zz/Z.h\" (folder b may not use unknown folder zz)",
        "b/B.cpp:7 includes \"bx/X.h\" (folder b may not use unknown folder bx)",
        "b/B.cpp:8 includes \"../a/sub/S.h\" (folder b may not use folder a/sub)",
    };
    EXPECT_EQ(FindLayerViolations(parsed.table, files), expected);
}

TEST(LayeringChecker, ReportsQtHeadersInQtFreeFolders) {
    const ParsedTable parsed = ParseTable("core -\ncore/qt core\n");
    ASSERT_TRUE(parsed.errors.empty()) << Join(parsed.errors, "\n");
    const std::vector<SourceFile> files = {
        {"core/C.h", "#include <vector>\n#include <QString>\n#include \"core/D.h\"\n#include <QtCore/QObject>\n"},
        {"core/qt/W.cpp", "#include <QWidget>\n"},  // the Qt folder is not Qt-free
    };
    const std::vector<std::string> expected = {
        "core/C.h:2 includes <QString> (folder core links no Qt)",
        "core/C.h:4 includes <QtCore/QObject> (folder core links no Qt)",
    };
    EXPECT_EQ(FindQtIncludes(parsed.table, {"core"}, files), expected);
}

TEST(LayeringChecker, FindsACircleOfIncludesAmongComponents) {
    struct Case {
        const char* name;
        std::vector<SourceFile> files;
        std::vector<std::string> cycle;  // empty: none
    } const kCases[] = {
        {"a source file includes a header whose source includes the first header back",
         {{"u/Main.h", ""},
          {"u/MainCalc.cpp", "#include \"u/Main.h\"\n#include \"u/Graph.h\"\n"},
          {"u/Graph.h", "#include <vector>\n"},
          {"u/Graph.cpp", "#include \"u/Graph.h\"\n#include \"u/Main.h\"\n"}},
         {"u/Graph", "u/Main", "u/Graph"}},
        {"two headers include each other, one by a same-folder name",
         {{"u/A.h", "#include \"B.h\"\n"}, {"u/B.h", "#include \"u/A.h\"\n"}},
         {"u/A", "u/B", "u/A"}},
        {"a header with its own source file is a component apart from a shorter name's",
         {{"u/Graph.h", ""},
          {"u/Graph.cpp", "#include \"u/GraphWindow.h\"\n"},
          {"u/GraphWindow.h", "#include \"u/Graph.h\"\n"},
          {"u/GraphWindow.cpp", "#include \"u/GraphWindow.h\"\n"}},
         {"u/Graph", "u/GraphWindow", "u/Graph"}},
        {"one way only, and a source file including its own header",
         {{"u/Main.h", "#include \"p/Form.h\"\n"},
          {"u/Main.cpp", "#include \"u/Main.h\"\n#include \"u/Graph.h\"\n"},
          {"u/Graph.h", "#include \"p/Form.h\"\n"},
          {"u/Graph.cpp", "#include \"u/Graph.h\"\n#include \"x/NotInTree.h\"\n"},
          {"p/Form.h", ""}},
         {}},
    };
    for (const auto& c : kCases) EXPECT_EQ(FindComponentCycle(c.files), c.cycle) << c.name;
}

// ---- The project's own tree ----

const fs::path kSourceDir = MAGEST_SOURCE_DIR;

ParsedTable ReadProjectTable() {
    const auto text = ReadFile(kSourceDir / "tests/layering/allowed-dependencies.txt");
    if (!text) return {{}, {"cannot read tests/layering/allowed-dependencies.txt under " + kSourceDir.string()}};
    return ParseTable(*text);
}

TEST(SourceTree, DependencyTableIsWellFormedAndAcyclic) {
    const ParsedTable parsed = ReadProjectTable();
    ASSERT_TRUE(parsed.errors.empty()) << Join(parsed.errors, "\n");
    EXPECT_EQ(FindCycle(parsed.table), std::vector<std::string>{})
        << "cycle: " << Join(FindCycle(parsed.table), " -> ");
    for (const std::string& folder : kQtFreeFolders) {
        EXPECT_TRUE(parsed.table.contains(folder)) << "Qt-free folder " << folder << " has no line in the table";
    }
}

// The faces stand side by side on results/: the windows take nothing of the command-line
// programs, and the results below them take no face and no toolkit.
TEST(SourceTree, FacesAreLeavesOnTheResults) {
    const ParsedTable parsed = ReadProjectTable();
    ASSERT_TRUE(parsed.errors.empty()) << Join(parsed.errors, "\n");
    struct Case {
        const char *folder, *forbidden;
    } const kCases[] = {
        {"ui", "cli"}, {"cli", "ui"}, {"results", "cli"}, {"results", "ui"}, {"results", "platform/qt"}};
    for (const Case& c : kCases) {
        ASSERT_TRUE(parsed.table.contains(c.folder)) << c.folder;
        const FolderRule& rule = parsed.table.at(c.folder);
        EXPECT_FALSE(rule.any || rule.uses.contains(c.forbidden)) << c.folder << " may include " << c.forbidden;
    }
    EXPECT_TRUE(parsed.table.at("ui").uses.contains("results"));
    EXPECT_TRUE(parsed.table.at("cli").uses.contains("results"));
}

TEST(SourceTree, IncludesStayWithinAllowedFolders) {
    const ParsedTable parsed = ReadProjectTable();
    ASSERT_TRUE(parsed.errors.empty()) << Join(parsed.errors, "\n");
    const auto files = ReadSourceTree(kSourceDir, parsed.table);
    ASSERT_FALSE(files.empty()) << "no source files found under " << kSourceDir;
    const auto violations = FindLayerViolations(parsed.table, files);
    EXPECT_TRUE(violations.empty()) << violations.size() << " include(s) break the layering:\n"
                                    << Join(violations, "\n");
}

TEST(SourceTree, QtFreeFoldersIncludeNoQt) {
    const ParsedTable parsed = ReadProjectTable();
    ASSERT_TRUE(parsed.errors.empty()) << Join(parsed.errors, "\n");
    const auto files = ReadSourceTree(kSourceDir, parsed.table);
    ASSERT_FALSE(files.empty()) << "no source files found under " << kSourceDir;
    const auto violations = FindQtIncludes(parsed.table, kQtFreeFolders, files);
    EXPECT_TRUE(violations.empty()) << violations.size() << " Qt include(s) in Qt-free folders:\n"
                                    << Join(violations, "\n");
}

TEST(SourceTree, NoCircleOfIncludesAmongComponents) {
    const ParsedTable parsed = ReadProjectTable();
    ASSERT_TRUE(parsed.errors.empty()) << Join(parsed.errors, "\n");
    const auto files = ReadSourceTree(kSourceDir, parsed.table);
    ASSERT_FALSE(files.empty()) << "no source files found under " << kSourceDir;
    const auto cycle = FindComponentCycle(files);
    EXPECT_TRUE(cycle.empty()) << "circle of includes: " << Join(cycle, " -> ");
}

}  // namespace
