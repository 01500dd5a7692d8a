// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The one way the browser tests and the benchmark's browser row read a set of
// frame times, as the native side does (tools/native/median.h): sorted, the
// upper middle of an even count (the value at length / 2).
export const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
