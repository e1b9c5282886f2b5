// Standard output written and checked like every file: each write and the final flush. After
// the first failure nothing more is written, and Finish tells it on standard error. The process's
// standard output (std::cout) is written straight to file descriptor 1, as the report writer
// writes it, so that the cause of a failure is known; any other stream (the tests') through
// the stream.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace Cli {

class TCheckedOutput {
public:
    TCheckedOutput(std::ostream& out, std::string_view program);

    // Writes `text` unless a write has failed; false once one has.
    bool Write(std::string_view text);

    // Flushes. False when a write or the flush failed, having written
    // "PROGRAM: Cannot write to standard output: cause" to `err`.
    bool Finish(std::ostream& err);

private:
    std::ostream& out_;
    std::string program_;
    bool direct_;  // written to file descriptor 1
    bool failed_ = false;
    std::string cause_;
};

}  // namespace Cli
