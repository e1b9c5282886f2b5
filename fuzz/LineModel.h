// The plain model of how the data files' lines are read, for the fuzz targets that read files:
// the input ends at the first Ctrl-Z (byte 26); it is cut at each LF; every CR is dropped (one
// before an LF belongs to the line end, any other is dropped from the text); a line is read at
// least once, and after each line the reading stops when no byte remains.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace FuzzSupport {

inline std::vector<std::string> ModelLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    do {
        const std::size_t lf = bytes.find('\n', start);
        const std::string_view raw = bytes.substr(start, lf == std::string_view::npos ? lf : lf - start);
        std::string line;
        for (const char c : raw)
            if (c != '\r') line += c;
        lines.push_back(line);
        start = lf == std::string_view::npos ? bytes.size() : lf + 1;
    } while (start < bytes.size());
    return lines;
}

}  // namespace FuzzSupport
