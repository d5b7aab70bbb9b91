// SPDX-License-Identifier: MIT
#include "vz_PyErrors.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include <pybind11/eval.h>

#include <vz/base/vz_Error.h>
#include <vz/base/vz_OutputSink.h>

namespace py = pybind11;

namespace vzpy {
namespace {

// A report on its way from the toolkit to Python: CollectingSink parses it as it arrives, take()
// hands it over, and raisePendingReports() looks at withHeader to decide whether it can become an
// exception or is just logged. The class, method and code mean something only when withHeader is
// true.
struct Report {
    bool withHeader = false;
    std::string className;
    std::string methodName;
    int code = 0;
    std::string message;
};

// Parses "class::method -- ErrorCode n\nmessage", the form the error store
// hands to its window; anything else is a message-only report.
Report parseReport(const std::string& text) {
    Report r;
    std::size_t lineEnd = text.find('\n');
    std::string first = text.substr(0, lineEnd);
    std::size_t colons = first.find("::");
    std::size_t marker = first.find(" -- ErrorCode ");
    // Both marks must stand in the first line, in this order. "vz_Model::setShape -- ErrorCode 2"
    // passes; a plain message that merely contains "::" keeps its whole text, later lines
    // included.
    if (colons == std::string::npos || marker == std::string::npos || colons > marker) {
        r.message = text;
        return r;
    }
    r.withHeader = true;
    r.className = first.substr(0, colons);
    r.methodName = first.substr(colons + 2, marker - colons - 2);
    try {
        // The marker is 14 characters long, so the number starts right behind it. std::stoi throws
        // when the number is missing or out of range; the report then keeps its header with code 0
        // and still counts as a refused call.
        r.code = std::stoi(first.substr(marker + 14));
    } catch (const std::exception&) {
        r.code = 0;
    }
    r.message = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
    return r;
}

// Collects the error store's reports. It may be called while the GIL is
// released (a frame drawn with the GIL free), so it only stores.
class CollectingSink : public vz_OutputSink {
public:
    void showAlert(const std::string& text) override { store(text); }
    void appendError(const std::string& text) override { store(text); }
    void appendText(const std::string& text) override {
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    void clearText() override {}
    void releaseText() override {}
    void releaseErrors() override {}

    std::vector<Report> take() {
        // The swap empties the list under the lock, so a report is handed out once and the caller
        // can run Python code without holding the mutex.
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Report> out;
        out.swap(reports);
        return out;
    }

private:
    void store(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        reports.push_back(parseReport(text));
    }
    std::mutex mutex;
    std::vector<Report> reports;  // oldest first
};

// Never destroyed: the error store may report while the process exits.
CollectingSink* g_sink = nullptr;
bool g_raise = true;            // false: reports go to the logger "vz"
py::object* g_errorClass = nullptr;  // owned by the module's dict as well; never freed

const char* kErrorClassSource = R"(
class Error(RuntimeError):
    """A call the toolkit refused: the reporting class and method, the
    report's code and its message. `reports` lists every report the call
    made as (className, methodName, code, message), the first one first."""
    def __init__(self, className, methodName, code, message, reports=()):
        super().__init__("%s::%s -- ErrorCode %d: %s" % (className, methodName, code, message))
        self.className = className
        self.methodName = methodName
        self.code = code
        self.message = message
        self.reports = list(reports) or [(className, methodName, code, message)]
)";

}  // namespace

void raisePendingReports() {
    if (!g_sink) return;
    std::vector<Report> reports = g_sink->take();
    if (reports.empty()) return;
    py::object logger = py::module_::import("logging").attr("getLogger")("vz");
    py::list refused;
    // Points into the local vector, which no longer changes, so it stays valid until the exception
    // has been built.
    const Report* first = nullptr;
    for (const Report& r : reports) {
        if (!r.withHeader) {
            logger.attr("info")("%s", r.message);
            continue;
        }
        if (!g_raise) {
            logger.attr("error")("%s::%s -- ErrorCode %d\n%s", r.className, r.methodName, r.code,
                                 r.message);
            continue;
        }
        // Several reports from one call become a single exception: the first supplies its own
        // fields, and all those with a header go into its reports list.
        if (!first) first = &r;
        refused.append(py::make_tuple(r.className, r.methodName, r.code, r.message));
    }
    if (!first) return;
    py::object error =
        (*g_errorClass)(first->className, first->methodName, first->code, first->message, refused);
    // error_already_set takes over the interpreter's pending error, so that error must be set
    // before the throw.
    PyErr_SetObject(g_errorClass->ptr(), error.ptr());
    throw py::error_already_set();
}

void bindErrors(py::module_& m) {
    py::exec(kErrorClassSource, m.attr("__dict__"));
    g_errorClass = new py::object(m.attr("Error"));
    m.attr("Error").attr("__module__") = "vz";
    if (!g_sink) g_sink = new CollectingSink;
    // The sink goes in before window mode is selected, so that a report made in that mode finds
    // it.
    setOutputSink(g_sink);
    setErrorOutput(VZ_ERROR_WINDOW);

    m.def(
        "setErrorRouting",
        [](const std::string& routing) {
            // Checked before anything changes, so a bad value leaves the current routing in place.
            if (routing != "raise" && routing != "log")
                throw py::value_error("error routing is \"raise\" or \"log\"");
            // Read when reports are handled, not when they are stored, so reports still waiting in
            // the sink follow the new routing.
            g_raise = routing == "raise";
            setOutputSink(g_sink);
            setErrorOutput(VZ_ERROR_WINDOW);
        },
        py::arg("routing"),
        "\"raise\": a refused call raises vz.Error; \"log\": its reports go to the logger "
        "\"vz\" at level ERROR and the call returns its result.");
    m.def("getErrorRouting", []() { return std::string(g_raise ? "raise" : "log"); });
}

}  // namespace vzpy
