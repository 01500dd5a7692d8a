// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The one way the browser tests and the benchmark's browser row read a set of
// frame times, as the native side does (tools/native/median.h): sorted, the
// upper middle of an even count (the value at length / 2), or the mean of the
// middle half.
const sorted = (values) => [...values].sort((a, b) => a - b);

export const median = (values) => sorted(values)[values.length >> 1];

// The mean of the middle half (the interquartile mean): a quarter of the
// values, rounded down, is left out at each end.
export function interquartileMean(values) {
  const v = sorted(values), q = v.length >> 2;
  const middle = v.slice(q, v.length - q);
  return middle.reduce((a, b) => a + b) / middle.length;
}
