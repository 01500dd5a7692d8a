// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The desktop's command line and environment, read by entry.cpp before the
// game starts (options.h). Takes none of the game's SDL calls.
#include "options.h"

#include "key_help.h"  // written by the build from src/key_help.tsv
#include "rebondo.h"

#include <cstring>

// The option's name serves both spellings, "--scale N" and "--scale=N", and heads the error lines,
// so these names and the messages always agree.
static const char kScaleOption[] = "--scale";
static const char kScaleEnv[] = "REBONDO_SCALE";
static const char kFullScreenOption[] = "--fullscreen";
static const char kFullScreenEnv[] = "REBONDO_FULLSCREEN";

// The scale written as a whole number from kScaleMin to kScaleMax (leading
// zeros allowed), or 0 for anything else: empty, signed, fractional, words.
static int scale_value(const char *text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    int n = 0;
    for (const char *c = text; *c != '\0'; c++) {
        if (*c < '0' || *c > '9')
            return 0;
        n = n * 10 + (*c - '0');
        // Checking after each digit keeps n small however long the text is: "12" stops at 12 > 8
        // and gives 0, while "007" reads through its zeros to 7.
        if (n > kScaleMax)
            return 0;
    }
    // A text of only zeros, such as "0" or "00", ends at n = 0, below kScaleMin, and so also
    // counts as bad.
    return n >= kScaleMin ? n : 0;
}

static std::string allowed()
{
    return "the scale must be a whole number from " + std::to_string(kScaleMin) + " to "
           + std::to_string(kScaleMax);
}

static start_options bad(const std::string &what, const std::string &why)
{
    start_options o;
    o.action = start_action::bad_value;
    o.error = "rebondo: " + what + ": " + why;
    return o;
}

start_options read_options(int argc, char *const argv[], const char *scale_env,
                           const char *full_screen_env)
{
    start_options o;
    const size_t option_length = std::strlen(kScaleOption);
    bool scale_given = false;
    // Reading stops at a null entry even when argc counts more.
    for (int i = 1; i < argc && argv[i] != nullptr; i++) {
        const char *arg = argv[i];
        // Returning at once means anything after --help or --version is never checked, so "--help
        // --scale=99" still prints the help.
        if (std::strcmp(arg, "--help") == 0) {
            o.action = start_action::help;
            return o;
        }
        if (std::strcmp(arg, "--version") == 0) {
            o.action = start_action::version;
            return o;
        }
        if (std::strcmp(arg, kFullScreenOption) == 0) {
            o.full_screen = true;
            continue;
        }
        const char *value;
        if (std::strcmp(arg, kScaleOption) == 0) {
            if (i + 1 >= argc || argv[i + 1] == nullptr)
                return bad(kScaleOption, "needs a value: " + allowed());
            // The value is taken whatever it is: "--scale --help" reads "--help" as the scale,
            // which fails on its '-' and gives a bad value, not the help.
            value = argv[++i];
        } else if (std::strncmp(arg, kScaleOption, option_length) == 0 && arg[option_length] == '=') {
            value = arg + option_length + 1;
        } else {
            continue;  // not ours: ignored
        }
        o.scale = scale_value(value);
        if (o.scale == 0)
            return bad(std::string(kScaleOption) + " " + (*value != '\0' ? value : "\"\""),
                       allowed());
        scale_given = true;
    }
    // When any --scale is given, REBONDO_SCALE is not even checked, so a bad one goes unnoticed.
    if (!scale_given && scale_env != nullptr) {
        o.scale = scale_value(scale_env);
        if (o.scale == 0)
            return bad(std::string(kScaleEnv) + "=" + scale_env,
                       allowed() + " (as for " + kScaleOption + ")");
    }
    // After --fullscreen, REBONDO_FULLSCREEN is not checked either; otherwise only the exact texts
    // "1" and "0" pass, and "yes" or an empty value stops the start.
    if (!o.full_screen && full_screen_env != nullptr) {
        if (std::strcmp(full_screen_env, "1") == 0)
            o.full_screen = true;
        else if (std::strcmp(full_screen_env, "0") != 0)
            return bad(std::string(kFullScreenEnv) + "=" + full_screen_env,
                       "must be 1 (full screen) or 0 (a window)");
    }
    return o;
}

std::string usage_text()
{
    const std::string low = std::to_string(kScaleMin), high = std::to_string(kScaleMax);
    return "Usage: rebondo [--scale N] [--fullscreen] [--help] [--version]\n"
           "A ball bounces in a " + std::to_string(kScreenW) + " x " + std::to_string(kScreenH)
           + " window; paddles send it back.\n"
           "\n"
           "  --scale N     show the window N times larger, every pixel an N x N block\n"
           "                (N from " + low + " to " + high + "; default " + low
           + ", or REBONDO_SCALE=N)\n"
           "  --fullscreen  start in full screen (or REBONDO_FULLSCREEN=1): the field at\n"
           "                the largest whole scale that fits, centred on black\n"
           "  --help        print this help and exit\n"
           "  --version     print the version and exit\n"
           "\n" + kKeyHelp + "\n"
           "The images are read from data/ in the folder rebondo is started from.\n";
}
