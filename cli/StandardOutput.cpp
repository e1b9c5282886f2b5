/*
 * Writes a program's output by one of two paths, chosen once in the constructor, and remembers the
 * first failure. After it Write does nothing, so cause_ keeps the first reason until Finish
 * reports it.
 */
#include "cli/StandardOutput.h"

#include <unistd.h>

#include <iostream>
#include <system_error>

#include "platform/TextFile.h"

namespace Cli {

TCheckedOutput::TCheckedOutput(std::ostream& out, std::string_view program)
    : out_(out), program_(program), direct_(&out == &std::cout) {
    if (direct_) out_.flush();  // nothing of the stream's may follow what is written directly
}

bool TCheckedOutput::Write(std::string_view text) {
    if (failed_) return false;
    if (direct_) {
        if (const int error = Platform::WriteAll(STDOUT_FILENO, text); error != 0) {
            failed_ = true;
            cause_ = std::generic_category().message(error);
        }
        return !failed_;
    }
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out_) {
        failed_ = true;
        cause_ = "the stream failed";
    }
    return !failed_;
}

bool TCheckedOutput::Finish(std::ostream& err) {
    // A buffered stream may fail only when flushed, so success is known only here. The direct path
    // has nothing buffered and skips this.
    if (!failed_ && !direct_ && !out_.flush()) {
        failed_ = true;
        cause_ = "the stream failed";
    }
    if (!failed_) return true;
    err << program_ << ": Cannot write to standard output: " << cause_ << "\n";
    err.flush();
    return false;
}

}  // namespace Cli
