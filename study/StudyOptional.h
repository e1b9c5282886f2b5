// A figure of a study's results that may be undefined.
#pragma once

#include <optional>

namespace Study {

using TOptional = std::optional<long double>;

}  // namespace Study
