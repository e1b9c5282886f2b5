// The version of this build of magest: the project's version and, when it was built from a
// repository, the commit it was built from ("1.0.0 (commit 0123abc)"). The programs print it for
// --version and write it into their JSON, so that a result can be traced to the program that made it.
#pragma once

#include <string_view>

namespace Platform {

// The project's version alone ("1.0.0").
std::string_view ProjectVersion();
// The version with the commit where known ("1.0.0 (commit 0123abc)", else "1.0.0").
std::string_view VersionText();

}  // namespace Platform
