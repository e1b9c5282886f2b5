/*
 * Replaces files by writing new contents under a temporary name and renaming it over the real
 * path, so a reader of that path sees the old contents or the new, not a half-written mix. A
 * single file ends in either a commit or a discard, and a flag makes whichever comes first final;
 * destruction discards what was not committed. A set gathers such files along with paths to
 * delete, and touches the real paths only when it is committed.
 */
#include "platform/AtomicFile.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Errors.h"
#include "platform/Quote.h"
#include "platform/TextFile.h"

namespace Platform {

namespace {

namespace fs = std::filesystem;

// Distinguishes the temporary files of one process (several may be open at once).
std::atomic<unsigned long> gNextTemporary{0};

// Takes the error code as a value, read from errno by the caller before the message strings built
// here could change it.
[[noreturn]] void RaiseRename(const std::string& from, const std::string& to, int error) {
    throw EInOutError("Cannot rename " + Quote(from) + " to " + Quote(to) + ": " +
                      std::generic_category().message(error));
}

// Removes the file of that name; one that is not there is not an error.
void RemoveFile(const std::string& path) {
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
        throw EInOutError("Cannot remove " + Quote(path) + ": " + std::generic_category().message(errno));
}

}  // namespace

std::string TemporaryPathFor(const std::string& path) {
    const fs::path p(path);
    // The first call in process 42 turns out/a.txt into out/.partial-42-1-a.txt. Staying in the
    // target's directory matters because a rename cannot cross file systems.
    const std::string name =
        ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(++gNextTemporary) + "-" + p.filename().string();
    return (p.parent_path() / name).string();
}

std::string NamingFile(std::string message, const std::string& temporary, const std::string& path) {
    const auto replaceAll = [&](const std::string& from, const std::string& to) {
        // The search resumes after the inserted text, so a replacement is not itself searched.
        for (std::size_t at = 0; (at = message.find(from, at)) != std::string::npos; at += to.size())
            message.replace(at, from.size(), to);
    };
    // The quoted form goes first, since replacing the bare name could spoil its match.
    replaceAll(Quote(temporary), Quote(path));
    replaceAll(temporary, path);
    return message;
}

TAtomicFile::TAtomicFile(std::string path) : path_(std::move(path)), temporary_(TemporaryPathFor(path_)) {}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Commit() {
    if (done_) return;
    // On failure done_ stays false, so the destructor still removes the temporary file.
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) RaiseRename(temporary_, path_, errno);
    done_ = true;
}

void TAtomicFile::Discard() noexcept {
    if (done_) return;
    // The result is ignored: the temporary file may never have been created, and a destructor has
    // nobody to report to.
    std::remove(temporary_.c_str());
    done_ = true;
}

// Writes the bytes to the file's temporary file; an error's message names the file's own name.
void WriteTemporary(const TAtomicFile& file, std::string_view bytes) {
    try {
        TextFileWriter writer;
        writer.Rewrite(file.TemporaryPath());
        writer.WriteBytes(bytes);
        writer.Close();
    } catch (const EInOutError& e) {
        throw EInOutError(NamingFile(e.what(), file.TemporaryPath(), file.Path()));
    }
}

const std::string& TAtomicSet::Add(const std::string& path) { return files_.emplace_back(path).TemporaryPath(); }

void TAtomicSet::Write(const std::string& path, std::string_view bytes) {
    Add(path);
    WriteTemporary(files_.back(), bytes);
}

bool TAtomicSet::Holds(const std::string& path) const {
    for (const TAtomicFile& file : files_)
        if (file.Path() == path) return true;
    return false;
}

void TAtomicSet::Remove(const std::string& path) { removals_.push_back(path); }

void TAtomicSet::Commit() {
    for (TAtomicFile& file : files_) {
        // An added path whose temporary file was never created means the file should not exist, so
        // its old version is deleted.
        if (::access(file.TemporaryPath().c_str(), F_OK) == 0)
            file.Commit();
        else
            RemoveFile(file.Path());
    }
    // Deletions come last, so a failed rename leaves these files in place.
    for (const std::string& path : removals_) RemoveFile(path);
}

}  // namespace Platform
