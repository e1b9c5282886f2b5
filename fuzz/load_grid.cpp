// Fuzz target: the whole load of a data file into the grid model (LoadGridFromFile, the load
// command's own code) on arbitrary file contents.
//
// Properties, besides the absence of crashes, leaks and hangs, against a model built from the
// line model (LineModel.h), the comma-text splitting and glibc's iconv:
// - the header line is skipped; each further line (at least one) makes one row labelled
//   " Data r" whose cells hold its items 1 and 2 decoded from code page 932 to UTF-8;
// - the load succeeds exactly when every line has at least three items and items 1 and 2
//   decode; then the grid has 3 columns, one row per line and its fixed row back;
// - otherwise it stops at the first failing line: the rows before it complete, the failing row
//   labelled, its stimulus cell written only when item 1 exists and decodes, its rating cell
//   empty, and no fixed row;
// - the header row's texts are never touched, and every cell holds well-formed UTF-8.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LineModel.h"
#include "platform/CommaText.h"
#include "platform/Utf8.h"
#include "platform/widgets/GridModel.h"
#include "ui/UMain.h"

namespace {

using FuzzSupport::Escaped;

// Code page 932 to UTF-8 by glibc's iconv, or nothing when the bytes do not convert.
std::optional<std::string> Decode(const std::string& bytes) {
    static iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) FuzzSupport::Fail("iconv_open", "CP932");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    if (iconv(cd, nullptr, nullptr, &o, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

struct Row {
    std::string stimulus, rating;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzSupport::WriteTempFile("data.csv", data, size);

    // The model.
    std::vector<std::string> lines = FuzzSupport::ModelLines(bytes);
    lines.erase(lines.begin());               // the header line
    if (lines.empty()) lines.emplace_back();  // the loop reads at least once: the empty line
    std::vector<Row> rows;
    bool complete = true;
    for (const std::string& line : lines) {
        const std::vector<std::string> items = Platform::SplitCommaText(line);
        Row row;
        const std::optional<std::string> stimulus = items.size() > 1 ? Decode(items[1]) : std::nullopt;
        if (stimulus) row.stimulus = *stimulus;
        const std::optional<std::string> rating = stimulus && items.size() > 2 ? Decode(items[2]) : std::nullopt;
        if (rating) row.rating = *rating;
        rows.push_back(row);
        if (!rating) {
            complete = false;
            break;
        }
    }

    // The load, into a grid that held other texts before.
    Platform::TStringGrid grid;
    grid.SetCells(1, 0, "Stimulus header");
    grid.SetCells(2, 0, "Rating header");
    for (int r = 1; r < grid.RowCount(); ++r) grid.SetCells(1, r, "old " + std::to_string(r));
    const bool loaded = LoadGridFromFile(grid, path);

    const std::string where = "file " + Escaped(bytes);
    FUZZ_CHECK(loaded == complete, where + (loaded ? " loaded although a line fails" : " failed to load"));
    FUZZ_CHECK(grid.ColCount() == 3, where);
    FUZZ_CHECK(
        grid.RowCount() == static_cast<int>(rows.size()) + 1,
        where + " gave " + std::to_string(grid.RowCount() - 1) + " rows, the model " + std::to_string(rows.size()));
    FUZZ_CHECK(grid.FixedRows() == (complete ? 1 : 0), where + " left the wrong count of fixed rows");
    FUZZ_CHECK(grid.Cells(1, 0) == "Stimulus header" && grid.Cells(2, 0) == "Rating header",
               where + " touched the header row");
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        const std::string at = where + " row " + std::to_string(r);
        FUZZ_CHECK(grid.Cells(0, r) == " Data " + std::to_string(r), at + " label " + Escaped(grid.Cells(0, r)));
        FUZZ_CHECK(grid.Cells(1, r) == rows[r - 1].stimulus,
                   at + " stimulus " + Escaped(grid.Cells(1, r)) + ", the model " + Escaped(rows[r - 1].stimulus));
        FUZZ_CHECK(grid.Cells(2, r) == rows[r - 1].rating,
                   at + " rating " + Escaped(grid.Cells(2, r)) + ", the model " + Escaped(rows[r - 1].rating));
        FUZZ_CHECK(Platform::ValidUtf8(grid.Cells(1, r)) && Platform::ValidUtf8(grid.Cells(2, r)),
                   at + " holds text that is not UTF-8");
    }
    return 0;
}
