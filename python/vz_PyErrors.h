// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>

#include <pybind11/pybind11.h>

// The toolkit's error channel seen from Python. Every bound call runs under
// ErrorCheck: the reports it made are raised afterwards as vz.Error (class,
// method, code, message) or handed to the logger "vz", as chosen with
// vz.setErrorRouting(). The toolkit itself never throws: a report is only
// turned into an exception once the call has returned.
namespace vzpy {

// Installs the output sink that collects the reports and registers vz.Error,
// setErrorRouting and getErrorRouting in the module.
void bindErrors(pybind11::module_& m);

// Raises (or logs) what was reported since the last check; nothing when
// nothing was.
void raisePendingReports();

// A call guard: checks for reports when the bound call returns normally.
class ErrorCheck {
public:
    ErrorCheck() : exceptionsAtStart(std::uncaught_exceptions()) {}
    ~ErrorCheck() noexcept(false) {
        if (std::uncaught_exceptions() == exceptionsAtStart) raisePendingReports();
    }
    ErrorCheck(const ErrorCheck&) = delete;
    ErrorCheck& operator=(const ErrorCheck&) = delete;

private:
    int exceptionsAtStart;
};

using Checked = pybind11::call_guard<ErrorCheck>;
// The GIL is released while the call runs (drawing, waiting); the check runs
// once it is held again.
using CheckedNoGil = pybind11::call_guard<ErrorCheck, pybind11::gil_scoped_release>;

}  // namespace vzpy
