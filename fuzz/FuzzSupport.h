// Shared pieces of the fuzz targets: a property check that stops the run with a message (a
// failed property is a finding, like a crash), a private temporary folder for targets that
// need files, and byte-level helpers.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace FuzzSupport {

// Aborts with the property and its details; libFuzzer then saves the input as a crash.
[[noreturn]] inline void Fail(const char* property, const std::string& details) {
    std::fprintf(stderr, "\nPROPERTY FAILED: %s\n%s\n", property, details.c_str());
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition, details)                                \
    do {                                                              \
        if (!(condition)) ::FuzzSupport::Fail(#condition, (details)); \
    } while (false)

// The bytes shown with C escapes, for the messages.
inline std::string Escaped(std::string_view bytes) {
    std::string out = "\"";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 32 && c < 127) {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// A temporary folder for the whole fuzzing run, removed when the process exits normally.
class TempFolder {
public:
    static const std::filesystem::path& Path() {
        static TempFolder folder;
        return folder.path_;
    }

private:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "magest-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp", pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path path_;
};

// Writes the bytes to a file of the temporary folder (replacing it) and gives its path.
inline std::string WriteTempFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = (TempFolder::Path() / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("open temporary file", path);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) Fail("write temporary file", path);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return path;
}

}  // namespace FuzzSupport
