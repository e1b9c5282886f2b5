// Fuzz target: the line reader of data files (Platform::TextFileReader) on arbitrary file
// contents, read the way the load command reads: a line, then the end test, until the end.
//
// Properties, besides the absence of crashes and hangs: the lines read are exactly those of
// the plain model of the rules in LineModel.h, so no line holds a CR, an LF or a Ctrl-Z, and at
// most one line more than the input has LFs is read. Past the end, the end test stays true and
// a read gives the empty line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LineModel.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"

using FuzzSupport::Escaped;
using FuzzSupport::ModelLines;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzSupport::WriteTempFile("lines.csv", data, size);
    const std::vector<std::string> expected = ModelLines(bytes);

    Platform::TextFileReader file;
    file.Reset(path);
    std::vector<std::string> lines;
    do {
        lines.push_back(file.ReadLn());
        FUZZ_CHECK(lines.size() <= expected.size(), "more lines than the model from " + Escaped(bytes));
    } while (!file.Eof());

    for (std::size_t i = 0; i < lines.size(); ++i)
        FUZZ_CHECK(lines[i] == expected[i], "line " + std::to_string(i) + " is " + Escaped(lines[i]) +
                                                ", the model gives " + Escaped(expected[i]) + " from " +
                                                Escaped(bytes));
    FUZZ_CHECK(lines.size() == expected.size(), "fewer lines than the model from " + Escaped(bytes));

    FUZZ_CHECK(file.ReadLn().empty(), "a read past the end from " + Escaped(bytes));
    FUZZ_CHECK(file.Eof(), "the end test past the end from " + Escaped(bytes));
    file.Close();
    return 0;
}
