/*
 * Walks the arguments once, left to right, passing each to a callback as soon as it is checked. A
 * failure stops the walk at once, so whatever earlier arguments made the callbacks do stays done.
 */
#include "platform/CommandLine.h"

#include "platform/Quote.h"

namespace Platform {

bool ReadCommandLine(const std::vector<std::string>& args, const TOptionNames& names,
                     const std::function<void(const std::string&)>& input,
                     const std::function<bool(const std::string& name, const std::string& value)>& option,
                     std::set<std::string>& given, std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument are too short to be options and count as inputs.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            input(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name value" or "--name=value".
        std::string name = arg, value;
        bool inlineValue = false;
        // Only the first '=' splits: "--a=b=c" gives name "--a" and value "b=c". A single-dash
        // argument stays whole.
        if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        const bool isFlag = names.Flags.count(name) > 0;
        if (!isFlag && names.Valued.count(name) == 0) {
            error = "unknown option " + Platform::Excerpt(name);
            return false;
        }
        if (isFlag && inlineValue) {
            error = name + " takes no value";
            return false;
        }
        // Sharing one key makes "-h" followed by "--help" a repeat.
        const std::string key = name == "-h" ? "--help" : name;
        if (!given.insert(key).second) {
            error = name + " is given twice";
            return false;
        }
        if (isFlag) {
            if (!option(key, "")) return false;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // Taken whatever it looks like, so a value may start with '-', and even "--" is
            // consumed here without ending the options.
            value = args[++i];
        }
        if (value.empty() && names.MayBeEmpty.count(name) == 0) {
            error = name + " needs a value";
            return false;
        }
        if (!option(name, value)) return false;
    }
    return true;
}

}  // namespace Platform
