// The error that ends a study's analysis asked to stop.
#pragma once

#include <exception>

namespace Study {

// Raised by AnalyseStudy and the mixed model when their cancel flag was set.
class ECancelled : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

}  // namespace Study
