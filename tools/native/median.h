// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The one way the timers, the benchmark and the tests read a set of frame
// times: sorted, the value at a rank, or the mean of the middle half. The
// median is the upper middle of an even count (the value at size / 2), as
// every figure the benchmark has printed so far.
#ifndef REBONDO_TOOLS_MEDIAN_H
#define REBONDO_TOOLS_MEDIAN_H

#include <algorithm>
#include <cstddef>
#include <vector>

// The value at num/den of the way through the sorted values (at index
// size * num / den). The values must not be empty.
template <typename T>
T rank_of(std::vector<T> values, std::size_t num, std::size_t den)
{
    std::sort(values.begin(), values.end());
    return values[values.size() * num / den];
}

template <typename T>
T median_of(const std::vector<T> &values)
{
    return rank_of(values, 1, 2);
}

// The mean of the middle half of the sorted values (the interquartile mean):
// a quarter of them, rounded down, is left out at each end. It smooths a
// clock's ticks, which the median keeps, and leaves out the frames another
// process stretched. The values must not be empty.
template <typename T>
double interquartile_mean_of(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size(), quarter = n / 4;
    double sum = 0;
    for (std::size_t i = quarter; i < n - quarter; i++)
        sum += values[i];
    return sum / static_cast<double>(n - 2 * quarter);
}

#endif
