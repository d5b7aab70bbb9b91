// SPDX-License-Identifier: MIT
#include "BenchCommon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

// Collects benchmark rows, reports them, and supplies helpers that reduce samples and describe the
// machine. Rows stay in the order they were added: each is echoed to stderr at once, while the
// stdout table and the CSV are produced on request from the same stored list. A floor of zero or
// less counts as no floor in all three outputs, which also keeps the ratio from dividing by zero.
// The thread, load and core helpers return a fallback value instead of failing.
double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the two middle values: 1, 2, 4, 9 gives 3.
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void BenchResults::add(const BenchRow& row) {
    all.push_back(row);
    // Progress on stderr, so a long run shows where it is.
    if (row.floor > 0.0) {
        std::fprintf(stderr, "  %-7s %-28s %-18s %12.4g %12.4g %-6s x%.3f %s\n", row.section.c_str(),
                     row.item.c_str(), row.param.c_str(), row.engine, row.floor, row.unit.c_str(),
                     row.engine / row.floor, row.note.c_str());
    } else {
        std::fprintf(stderr, "  %-7s %-28s %-18s %12.4g %12s %-6s %s\n", row.section.c_str(),
                     row.item.c_str(), row.param.c_str(), row.engine, "-", row.unit.c_str(),
                     row.note.c_str());
    }
}

void BenchResults::printTable() const {
    std::printf("| section | measure | case | toolkit | floor | unit | ratio | note |\n");
    std::printf("|---|---|---|---:|---:|---|---:|---|\n");
    for (const BenchRow& r : all) {
        char floorText[32] = "-";
        char ratioText[32] = "-";
        if (r.floor > 0.0) {
            std::snprintf(floorText, sizeof floorText, "%.4g", r.floor);
            std::snprintf(ratioText, sizeof ratioText, "%.3f", r.engine / r.floor);
        }
        std::printf("| %s | %s | %s | %.4g | %s | %s | %s | %s |\n", r.section.c_str(),
                    r.item.c_str(), r.param.c_str(), r.engine, floorText, r.unit.c_str(),
                    ratioText, r.note.c_str());
    }
}

bool BenchResults::writeCsv(const std::string& path) const {
    std::FILE* fp = std::fopen(path.c_str(), "w");
    if (fp == nullptr) return false;
    std::fprintf(fp, "section,measure,case,toolkit,floor,unit,ratio,note\n");
    for (const BenchRow& r : all) {
        if (r.floor > 0.0) {
            std::fprintf(fp, "%s,%s,%s,%.6g,%.6g,%s,%.4f,%s\n", r.section.c_str(), r.item.c_str(),
                         r.param.c_str(), r.engine, r.floor, r.unit.c_str(), r.engine / r.floor,
                         r.note.c_str());
        } else {
            std::fprintf(fp, "%s,%s,%s,%.6g,,%s,,%s\n", r.section.c_str(), r.item.c_str(),
                         r.param.c_str(), r.engine, r.unit.c_str(), r.note.c_str());
        }
    }
    // Closing flushes buffered text, so a write error that appears only now still yields false.
    return std::fclose(fp) == 0;
}

int benchLlvmpipeThreads() {
    const char* set = std::getenv("LP_NUM_THREADS");
    // atoi gives 0 for text that is not a number, so that falls back to 2 just like an unset, zero
    // or negative value.
    const int n = set ? std::atoi(set) : 0;
    return n > 0 ? n : 2;
}

double benchLoadAverage() {
    double load = -1.0;
    if (std::FILE* fp = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(fp, "%lf", &load) != 1) load = -1.0;
        std::fclose(fp);
    }
    return load;
}

int benchCores() {
    // sysconf returns -1 on error, which becomes one core.
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}
