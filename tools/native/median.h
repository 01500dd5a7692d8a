// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The one way the timers, the benchmark and the tests read a set of frame
// times: sorted, the value at a rank. The median is the upper middle of an
// even count (the value at size / 2), as every figure the benchmark has
// printed so far.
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

#endif
