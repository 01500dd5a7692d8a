// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The command line and the environment, read by the game's entry
// (entry.cpp) before the game starts: --scale N (or REBONDO_SCALE=N; the option wins), --fullscreen
// (or REBONDO_FULLSCREEN=1), --help and --version. Any other argument is
// ignored.
#ifndef REBONDO_OPTIONS_H
#define REBONDO_OPTIONS_H

#include <string>

constexpr int kScaleMin = 1;  // the window's scale: 1 is the game's own 320 x 240
constexpr int kScaleMax = 8;

// What the start-up glue does once the arguments are read.
enum class start_action {
    play,       // start the game at `scale`
    help,       // print usage_text() on stdout, status 0
    version,    // print "rebondo VERSION" on stdout, status 0
    bad_value,  // a bad scale or REBONDO_FULLSCREEN: print `error` on stderr, status 2
};

struct start_options {
    start_action action = start_action::play;
    int scale = kScaleMin;
    bool full_screen = false;
    std::string error;  // for bad_value: the whole line, without its newline
};

// Reads the arguments from left to right: the first --help, --version or bad
// --scale decides, and a later --scale replaces an earlier one. scale_env is
// REBONDO_SCALE's value (nullptr when unset); it counts only when no --scale
// is given. full_screen_env is REBONDO_FULLSCREEN's value: 1 starts in full
// screen, 0 (or unset) in the window; --fullscreen wins over it.
start_options read_options(int argc, char *const argv[], const char *scale_env,
                           const char *full_screen_env = nullptr);

// The text --help prints.
std::string usage_text();

// Status of a bad --scale, REBONDO_SCALE or REBONDO_FULLSCREEN.
constexpr int kUsageStatus = 2;

#endif
