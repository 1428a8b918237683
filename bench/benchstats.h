#pragma once
// Order statistics as every benchmark here reports them: nearest rank, no
// interpolation, so figures from different benchmarks compare.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace benchstats {

// v sorted ascending and not empty.
template <class T>
T quantile(const std::vector<T> &v, double q)
{
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

template <class T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return quantile(v, 0.5);
}

}  // namespace benchstats
