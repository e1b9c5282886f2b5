/*
 * Turns the program's arguments into a request and supplies the texts, the file check, the
 * first-activation hook and the icon that start-up needs. ParseArguments opens no file: whether a
 * named file suits the main window's grid is a separate question, answered by IsWindowDataFile.
 */
#include "ui/StartUp.h"

#include <utility>

#include "platform/Errors.h"
#include "platform/Version.h"
#include "tables/DataFile.h"

namespace StartUp {

// The arguments are read from left to right and the first decisive one ends the reading: "--help
// --bad" asks for the help, while "--bad --help" is a usage error. "--study" counts in first place
// alone; after a file name it is an unknown option.
TRequest ParseArguments(const std::vector<std::string>& args) {
    TRequest request;
    // The study window reads the rest of the line by magest-study's rules.
    if (!args.empty() && args[0] == "--study") {
        request.Kind = TRequestKind::Study;
        request.StudyArgs.assign(args.begin() + 1, args.end());
        return request;
    }
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") return {TRequestKind::Help, {}, {}, {}};
        if (arg == "--version") return {TRequestKind::Version, {}, {}, {}};
        // A lone "-" passes this test and is taken as a file name.
        if (arg.starts_with("-") && arg != "-") return {TRequestKind::UsageError, {}, {}, "unknown option " + arg};
        if (!request.File.empty()) return {TRequestKind::UsageError, {}, {}, "more than one file: " + arg};
        request.File = arg;
    }
    return request;
}

std::string HelpText() {
    return "Usage: magest [FILE]\n"
           "  or:  magest --study TABLE [options]\n"
           "  or:  magest --help | --version\n"
           "Opens the window of magnitude estimation: a grid of stimuli and ratings, the fit of a power\n"
           "function and of a threshold power function, and their graph. With FILE (a data file of the\n"
           "window, as the load command writes it) the grid starts with that file loaded; any other\n"
           "table opens in the study window. With --study the study window opens on TABLE, read with\n"
           "magest-study's options that choose columns, encoding, delimiter, decimal separator, --fit,\n"
           "--normalize, --nonpositive, --threshold-fit, --mixed, --random-effects and --jobs.\n"
           "\n"
           "Options:\n"
           "  --study TABLE [options]  open the study window on TABLE\n"
           "  --help     show this help and exit\n"
           "  --version  show the program's name and version and exit\n"
           "\n"
           "Exit status:\n"
           "  0  the window was closed, or the help or the version was shown\n"
           "  1  no display was found\n"
           "  2  the command line is wrong\n"
           "\n"
           "magest-batch analyses data files without a window; magest-study analyses a whole study.\n";
}

std::string VersionLine() { return "magest " + std::string(Platform::VersionText()) + "\n"; }

bool IsWindowDataFile(const std::string& path) {
    try {
        const Tables::TDataFileContents contents = Tables::ReadDataFile(path);
        return contents.Complete && Tables::HeaderWarning(contents, false).empty();
    } catch (const Platform::EInOutError&) {
        return true;
    }
}

void OpenAtFirstActivation(Platform::TForm& form, std::function<void()> open) {
    // The form's own handler is moved into the new one, and the flag lives inside the closure, so
    // each form given to this function has its own.
    form.OnActivate = [activate = std::move(form.OnActivate), open = std::move(open), opened = false]() mutable {
        if (activate) activate();
        // The flag is raised before open() runs, so an activation that occurs while open() is
        // still at work, as when a dialog closes, does not open the file twice.
        if (std::exchange(opened, true)) return;
        open();
    };
}

QIcon ApplicationIcon() {
    QIcon icon;
    icon.addFile(":/magest/magest-48.png");
    icon.addFile(":/magest/magest-256.png");
    return icon;
}

}  // namespace StartUp
