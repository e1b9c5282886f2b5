// Result files that are complete or absent. Each is written under a temporary name in its own
// folder (".partial-PID-N-NAME", the extension kept for writers that choose a format by it) and
// renamed to its name when complete: a run that fails or is stopped while writing leaves at
// most temporary names, never a partial file under a result's name. Renaming within a folder
// replaces an earlier file in one step. The files are not synced to the disk before the rename:
// the guarantee is against a program that stops, not against a machine that loses power.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The temporary name beside `path` for one file of this process.
std::string TemporaryPathFor(const std::string& path);

// A message about a file's temporary file made to name the file itself (`path`), as the user
// knows it: the temporary path quoted by the message rule (Quote) or as it is.
std::string NamingFile(std::string message, const std::string& temporary, const std::string& path);

// One file written under its temporary name. The destructor removes the temporary file unless
// it was committed.
class TAtomicFile {
public:
    explicit TAtomicFile(std::string path);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    const std::string& Path() const { return path_; }
    // Where the writer writes.
    const std::string& TemporaryPath() const { return temporary_; }
    // Renames the temporary file to the file's name; raises EInOutError when it cannot.
    void Commit();
    // Removes the temporary file (nothing when it is missing).
    void Discard() noexcept;

private:
    std::string path_, temporary_;
    bool done_ = false;
};

// Files that go into place together: each written under its temporary name, then all renamed
// by Commit, in the order they were added, and the files to be removed removed after them. The
// destructor removes every temporary file left.
class TAtomicSet {
public:
    // Adds a file to be written; the path to write it at, valid for the set's lifetime.
    const std::string& Add(const std::string& path);
    // Adds a file and writes `bytes` to its temporary file; raises EInOutError naming `path`.
    void Write(const std::string& path, std::string_view bytes);
    // Whether a file of that name is to be written by the set.
    bool Holds(const std::string& path) const;
    // Removes the file of that name at the commit (nothing when there is none).
    void Remove(const std::string& path);
    // Renames each file written into place; a file whose temporary file is missing (its writer
    // gave it up) is removed from its name instead, so that no earlier file of that name stays.
    // Then removes the files to be removed. Raises EInOutError at the first rename or removal
    // that fails.
    void Commit();

private:
    std::deque<TAtomicFile> files_;  // a deque: the paths handed out stay valid
    std::vector<std::string> removals_;
};

}  // namespace Platform
