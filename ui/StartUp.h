// What the desktop program does with its command line before any window exists: the request it
// makes of the arguments (a window, a window with a file to open, the version, the help), the help
// text, which of the files named on the command line the main window's grid takes, and the icon of
// the program's windows.
#pragma once

#include <QIcon>
#include <functional>
#include <string>
#include <vector>

#include "platform/widgets/Forms.h"

namespace StartUp {

enum class TRequestKind { Window, Study, Version, Help, UsageError };

struct TRequest {
    TRequestKind Kind = TRequestKind::Window;
    std::string File;                    // Window: the file to open at start, empty for none
    std::vector<std::string> StudyArgs;  // Study: TABLE and magest-study's options, as given
    std::string Error;                   // UsageError: what is wrong with the command line
};

// The request of the arguments after the program's name.
TRequest ParseArguments(const std::vector<std::string>& args);

// The text of --help (ends with a line end).
std::string HelpText();

// "magest VERSION" and a line end, for --version.
std::string VersionLine();

// Whether `path` is a data file of the main window's format: it reads to its end by the load
// command's rules and its header suggests no other columns. A file that cannot be opened counts
// as one, so that the load command says what is wrong with it.
bool IsWindowDataFile(const std::string& path);

// Makes `open` run once, at the form's first activation and after the form's own activation
// handler, so that a file opened at start meets the form as its start-up leaves it.
void OpenAtFirstActivation(Platform::TForm& form, std::function<void()> open);

// The program's icon at its two drawn sizes (48 and 256 pixels), for every window.
QIcon ApplicationIcon();

}  // namespace StartUp
