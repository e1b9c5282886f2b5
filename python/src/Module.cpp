// The module magest._core: its errors and the translation of the core's exceptions into them,
// and the figures and option words handed across.
#include <pybind11/pybind11.h>

#include <cmath>

#include "platform/Errors.h"
#include "platform/Fpu.h"
#include "platform/Version.h"
#include "python/src/Bindings.h"
#include "study/StudyAnalysis.h"

namespace MagestPython {

py::object Number(const std::optional<long double>& value) {
    if (!value || !std::isfinite(*value)) return py::none();
    return py::float_(static_cast<double>(*value));
}

py::object FieldValue(const Results::TFieldValue& value) {
    switch (value.Kind) {
        case Results::TFieldValue::Number:
            return Number(value.Real);
        case Results::TFieldValue::Integer:
            return value.Whole ? py::object(py::int_(*value.Whole)) : py::none();
        case Results::TFieldValue::Bool:
            return py::bool_(value.Yes);
        case Results::TFieldValue::Text:
            return py::str(value.Words);
    }
    return py::none();
}

void RaiseOptionError(std::string message, const std::string& option, const std::string& argument) {
    if (message.rfind(option, 0) == 0) message.replace(0, option.size(), argument);
    throw Platform::Exception(message);
}

void TInterruptWatch::Check() {
    if (Interrupted()) return;
    const py::gil_scoped_acquire lock;
    if (PyErr_CheckSignals() != 0) {
        PyErr_Fetch(&type_, &value_, &trace_);
        Cancel = true;
    }
}

void TInterruptWatch::Raise() {
    if (!Interrupted()) throw Study::ECancelled();
    PyErr_Restore(type_, value_, trace_);
    type_ = value_ = trace_ = nullptr;
    throw py::error_already_set();
}

}  // namespace MagestPython

namespace {

namespace py = pybind11;

// The package's errors (created with the module, kept for its lifetime).
PyObject* DataErrorClass = nullptr;
PyObject* FileErrorClass = nullptr;

// A new exception class magest._core.NAME with the bases given, kept alive by the module.
PyObject* NewError(py::module_& module, const char* name, PyObject* bases, const char* doc) {
    const std::string qualified = std::string("magest.") + name;
    PyObject* error = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
    if (error == nullptr) throw py::error_already_set();
    module.add_object(name, py::handle(error));
    return error;
}

}  // namespace

PYBIND11_MODULE(_core, module) {
    module.doc() = "magest's core: the analysis, the reading and the study, in 80-bit extended precision";
    Platform::SetExtendedPrecision();

    PyObject* error = NewError(module, "Error", PyExc_Exception, "Any error magest reports, with magest's message.");
    const py::tuple dataBases = py::make_tuple(py::handle(error), py::handle(PyExc_ValueError));
    const py::tuple fileBases = py::make_tuple(py::handle(error), py::handle(PyExc_OSError));
    DataErrorClass = NewError(module, "DataError", dataBases.ptr(),
                              "Data, a table or an option magest cannot take (a ValueError).");
    FileErrorClass = NewError(module, "FileError", fileBases.ptr(),
                              "A file magest cannot open, read or write (an OSError).");
    // The core's errors: input/output as FileError, every other of its messages as DataError; a
    // study stopped by its cancel flag as KeyboardInterrupt.
    py::register_exception_translator([](std::exception_ptr raised) {
        try {
            if (raised) std::rethrow_exception(raised);
        } catch (const Platform::EInOutError& e) {
            PyErr_SetString(FileErrorClass, e.what());
        } catch (const Platform::Exception& e) {
            PyErr_SetString(DataErrorClass, e.what());
        } catch (const Study::ECancelled&) {
            PyErr_SetNone(PyExc_KeyboardInterrupt);
        }
    });
    module.attr("version") = std::string(Platform::VersionText());
    MagestPython::BindFit(module);
    MagestPython::BindRead(module);
    MagestPython::BindStudy(module);
}
