#pragma once
// What every benchmark prints and how it takes its figure: one line
//   BENCH <name> n=<work size> ours=<seconds> base=<seconds> ratio=<ours/base>
// and the median of repeated runs.

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline void report(const char *name, long long n, double ours, double base)
{
    std::printf("BENCH %s n=%lld ours=%.4f base=%.4f ratio=%.2f\n", name, n, ours, base, base > 0 ? ours / base : 0.0);
    std::fflush(stdout);
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace bench
