#pragma once

#include <cstdio>

// One measured figure of the benchmark suite, printed as a tab-separated RESULT line that
// bench/run.sh gathers into its table and CSV file.
inline void BenchReport(const char* measure, double value, const char* unit, const char* goal) {
    std::printf("RESULT\t%s\t%.3f\t%s\t%s\n", measure, value, unit, goal);
    std::fflush(stdout);
}
