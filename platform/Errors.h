// The error classes of the platform layer. A command that fails raises one of these; the
// default error handler shows its message and the program goes on.
#pragma once

#include <stdexcept>
#include <string>

namespace Platform {

// Any error that ends a command with a message ("Mat-Inverse Error", ...).
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Floating-point faults: the arithmetic that the analysis performs raises these where a
// hardware trap would fire (invalid operation, division by zero, overflow).
class EMathError : public Exception {
public:
    using Exception::Exception;
};

class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
};

// A matrix that MatInverse finds singular (model 1's normal equations): "Mat-Inverse Error".
class ESingularMatrix : public Exception {
public:
    ESingularMatrix() : Exception("Mat-Inverse Error") {}
};

// A text-file operation that failed; the message names the file and the cause.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace Platform
