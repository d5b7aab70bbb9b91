// SPDX-License-Identifier: MIT
#pragma once

// Shared pieces of the benchmark program: the clock, medians, the result
// rows that end up in the table and the CSV, and the run options.

#include <chrono>
#include <string>
#include <vector>

struct BenchOptions {
    bool quick = false;  // one short run of everything, to prove it builds and runs
    int runs = 5;        // interleaved engine/floor runs per case; the median is reported
};

// One line of the result table. `floor` is negative where there is no floor.
struct BenchRow {
    std::string section;  // frame, pick, mesh, export, math, pacing
    std::string item;     // what was measured
    std::string param;    // the case (N, view, divisions, ...)
    double engine = 0.0;
    double floor = -1.0;
    std::string unit;
    std::string note;
};

class BenchResults {
public:
    void add(const BenchRow& row);
    const std::vector<BenchRow>& rows() const { return all; }
    void printTable() const;
    bool writeCsv(const std::string& path) const;

private:
    std::vector<BenchRow> all;
};

using BenchClock = std::chrono::steady_clock;

inline double secondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

double median(std::vector<double> values);

// The llvmpipe raster threads every GL contender runs with: LP_NUM_THREADS
// when set, else 2, which vzbench then sets for itself and its children.
int benchLlvmpipeThreads();
// The 1-minute load average (-1 when unknown) and the number of cores.
double benchLoadAverage();
int benchCores();

// Sections; each appends its rows.
void runFrameBench(const BenchOptions& opt, BenchResults& out);
void runPickBench(const BenchOptions& opt, BenchResults& out);
void runCpuPickBench(const BenchOptions& opt, BenchResults& out);
void runMeshBench(const BenchOptions& opt, BenchResults& out);
void runExportBench(const BenchOptions& opt, BenchResults& out);
void runMathBench(const BenchOptions& opt, BenchResults& out);
void runPacingBench(const BenchOptions& opt, BenchResults& out);
void runReadBench(const BenchOptions& opt, BenchResults& out);
void runSceneBench(const BenchOptions& opt, BenchResults& out);
