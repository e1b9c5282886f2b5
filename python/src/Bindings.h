// The compiled part of the Python package magest (the module magest._core): bindings over
// results/ and below, no Qt. What they share: the figures handed to Python, the package's
// errors, and the Ctrl+C watch of a long call that runs without the interpreter's lock.
#pragma once

#include <pybind11/pybind11.h>

#include <atomic>
#include <optional>
#include <string>

#include "results/ResultFields.h"

namespace MagestPython {

namespace py = pybind11;

// A figure for Python: the extended real rounded once to a double; None when it is undefined.
py::object Number(const std::optional<long double>& value);
// A result field as its JSON member has it: a float or None, an int or None, a bool, a str.
py::object FieldValue(const Results::TFieldValue& value);

// An option's word read by `read` (one of Results' readers); raises magest.DataError with its
// message, the command line's option name given as the Python argument's.
template <typename TValue>
void ReadOption(bool (*read)(const std::string&, TValue&, std::string&), const std::string& word, TValue& value,
                const std::string& option, const std::string& argument);
void RaiseOptionError(std::string message, const std::string& option, const std::string& argument);

template <typename TValue>
void ReadOption(bool (*read)(const std::string&, TValue&, std::string&), const std::string& word, TValue& value,
                const std::string& option, const std::string& argument) {
    std::string error;
    if (!read(word, value, error)) RaiseOptionError(std::move(error), option, argument);
}

// Watches for Ctrl+C while the lock is released: Check, called on the calling thread between
// steps, takes the lock briefly and lets Python run its signal handlers; an exception they raise
// (KeyboardInterrupt) sets Cancel and is kept, and Raise (with the lock held) raises it again.
class TInterruptWatch {
public:
    std::atomic<bool> Cancel{false};
    void Check();
    bool Interrupted() const { return type_ != nullptr; }
    [[noreturn]] void Raise();

private:
    PyObject *type_ = nullptr, *value_ = nullptr, *trace_ = nullptr;
};

void BindFit(py::module_& module);
void BindRead(py::module_& module);
void BindStudy(py::module_& module);

}  // namespace MagestPython
