// The command lines of both programs: options as "--name value" or "--name=value", flags
// without a value, each at most once; every other argument (and all after "--") is an input.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Platform {

struct TOptionNames {
    std::set<std::string> Flags;  // "-h" is taken as "--help"
    std::set<std::string> Valued;
    std::set<std::string> MayBeEmpty;  // valued options whose value may be ""
};

// Calls input(argument) for each input and option(name, value) for each option in their order
// ("" for a flag; "-h" as "--help"); `given` collects the options' names. False with a message
// in `error` for an unknown option, a flag with a value, an option given twice or without a
// value, or when option returns false (having set the message).
bool ReadCommandLine(const std::vector<std::string>& args, const TOptionNames& names,
                     const std::function<void(const std::string&)>& input,
                     const std::function<bool(const std::string& name, const std::string& value)>& option,
                     std::set<std::string>& given, std::string& error);

}  // namespace Platform
