// Shared pieces of the batch analyser's tests: data files in the load format, the program run
// as a child process with its output caught in files, and lines of text.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace BatchTestSupport {

// A data file as the window saves it: the header, then "i,stimulus,rating" per row, CR LF.
inline std::string DataFile(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string text = "Data-No,Stimulus,Rating\r\n";
    int i = 0;
    for (const auto& [stimulus, rating] : rows) text += std::to_string(++i) + "," + stimulus + "," + rating + "\r\n";
    return text;
}

// The six-point example: S = 10 .. 320 doubling, R rising from 2.0 to 15.2.
inline std::string SixPointsFile() {
    return DataFile({{"10", "2.0"}, {"20", "2.6"}, {"40", "4.1"}, {"80", "6.3"}, {"160", "9.8"}, {"320", "15.2"}});
}

// The messages of a data file that failed with `message`, as the batch writes them: "FILE:
// message", and after a failed load the hint line that says which line failed and why.
inline bool FailureMessages(const std::string& err, const std::string& file, const std::string& message) {
    const std::string first = file + ": " + message + "\n";
    if (err.rfind(first, 0) != 0) return false;
    const std::string rest = err.substr(first.size());
    if (message != "Invalid data in input file") return rest.empty();
    const std::string hint = file + ": hint: line ";
    return rest.rfind(hint, 0) == 0 && rest.find('\n') == rest.size() - 1;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The built program (its path comes from the build; MAGEST_BATCH overrides it).
inline std::string ProgramPath() {
    if (const char* p = std::getenv("MAGEST_BATCH")) return p;
#ifdef MAGEST_BATCH_PROGRAM
    return MAGEST_BATCH_PROGRAM;
#else
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "cli" / "magest-batch")
        .string();
#endif
}

// The built magest-study (its path comes from the build; MAGEST_STUDY overrides it).
inline std::string StudyProgramPath() {
    if (const char* p = std::getenv("MAGEST_STUDY")) return p;
#ifdef MAGEST_STUDY_PROGRAM
    return MAGEST_STUDY_PROGRAM;
#else
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "cli" / "magest-study")
        .string();
#endif
}

struct RunResult {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out, err;
};

// Runs `program` with `args` in folder `cwd`, standard input from /dev/null and both output
// streams caught in files of `scratch` (standard output in `standardOutput` instead when given,
// such as /dev/full). `env` entries ("NAME=value") are added to the environment, and "NAME"
// alone removes NAME.
inline RunResult RunProgramAt(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                              const TestSupport::TempDir& scratch, const std::vector<std::string>& env = {},
                              const std::string& standardOutput = {}) {
    const std::string outPath = standardOutput.empty() ? scratch.File("stdout.bin") : standardOutput,
                      errPath = scratch.File("stderr.bin");
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
    for (const std::string& change : env) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(envText, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
        if (change.find('=') != std::string::npos) envText.push_back(change);
    }
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());  // after the opens: their paths are absolute
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);

    RunResult result;
    if (rc != 0) {
        result.err = "posix_spawn failed for " + program;
        return result;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (standardOutput.empty()) result.out = TestSupport::ReadBytes(outPath);
    result.err = TestSupport::ReadBytes(errPath);
    return result;
}

// The same with magest-batch.
inline RunResult RunProgram(const std::vector<std::string>& args, const std::string& cwd,
                            const TestSupport::TempDir& scratch, const std::vector<std::string>& env = {}) {
    return RunProgramAt(ProgramPath(), args, cwd, scratch, env);
}

}  // namespace BatchTestSupport
