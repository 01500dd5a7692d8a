// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The options the desktop's entry reads (desktop/options.cpp): --scale N
// and REBONDO_SCALE (the option wins), --fullscreen and REBONDO_FULLSCREEN,
// --help and --version, bad values, and arguments it ignores.
#include "options.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct OptionCase {
    std::vector<std::string> args;  // after the program's name
    const char *env;                // REBONDO_SCALE, nullptr when unset
    start_action action;
    int scale;          // for play
    const char *error;  // for bad_value: the whole line
    const char *full_env = nullptr;  // REBONDO_FULLSCREEN, nullptr when unset
    bool full = false;               // for play: full screen
};

void PrintTo(const OptionCase &c, std::ostream *os)
{
    *os << "args:";
    for (const std::string &a : c.args)
        *os << " [" << a << "]";
    *os << " REBONDO_SCALE=" << (c.env ? c.env : "(unset)")
        << " REBONDO_FULLSCREEN=" << (c.full_env ? c.full_env : "(unset)");
}

const start_action play = start_action::play, help = start_action::help,
                   version = start_action::version, bad = start_action::bad_value;

const OptionCase kCases[] = {
    // The default, and every allowed value in both spellings.
    {{}, nullptr, play, 1, ""},
    {{"--scale", "1"}, nullptr, play, 1, ""},
    {{"--scale", "3"}, nullptr, play, 3, ""},
    {{"--scale=8"}, nullptr, play, 8, ""},
    {{"--scale", "08"}, nullptr, play, 8, ""},
    {{}, "2", play, 2, ""},
    {{}, "8", play, 8, ""},
    // The option wins over the environment, even over a bad value there; a
    // later option over an earlier one.
    {{"--scale", "3"}, "2", play, 3, ""},
    {{"--scale", "4"}, "abc", play, 4, ""},
    {{"--scale", "2", "--scale=5"}, nullptr, play, 5, ""},
    // Full screen, by the option or the environment, with any scale; the
    // option wins over the environment, even over a bad value there.
    {{"--fullscreen"}, nullptr, play, 1, "", nullptr, true},
    {{"--scale", "3", "--fullscreen"}, nullptr, play, 3, "", nullptr, true},
    {{"--fullscreen", "--scale=2"}, nullptr, play, 2, "", nullptr, true},
    {{}, nullptr, play, 1, "", "1", true},
    {{}, "4", play, 4, "", "1", true},
    {{}, nullptr, play, 1, "", "0", false},
    {{"--fullscreen"}, nullptr, play, 1, "", "0", true},
    {{"--fullscreen"}, nullptr, play, 1, "", "yes", true},
    // Other arguments are ignored, wherever they stand.
    {{"-y", "--full-screen", "-f", "scale", "3"}, nullptr, play, 1, ""},
    {{"--scales", "3", "--scale", "2", "extra"}, "7", play, 2, ""},
    // Bad values, as an option ...
    {{"--scale"}, nullptr, bad, 0, "rebondo: --scale: needs a value: the scale must be a whole number from 1 to 8"},
    {{"--scale", "0"}, nullptr, bad, 0, "rebondo: --scale 0: the scale must be a whole number from 1 to 8"},
    {{"--scale", "9"}, nullptr, bad, 0, "rebondo: --scale 9: the scale must be a whole number from 1 to 8"},
    {{"--scale", "2.5"}, nullptr, bad, 0, "rebondo: --scale 2.5: the scale must be a whole number from 1 to 8"},
    {{"--scale", "abc"}, nullptr, bad, 0, "rebondo: --scale abc: the scale must be a whole number from 1 to 8"},
    {{"--scale", ""}, nullptr, bad, 0, "rebondo: --scale \"\": the scale must be a whole number from 1 to 8"},
    {{"--scale=-1"}, nullptr, bad, 0, "rebondo: --scale -1: the scale must be a whole number from 1 to 8"},
    {{"--scale", "+2"}, nullptr, bad, 0, "rebondo: --scale +2: the scale must be a whole number from 1 to 8"},
    {{"--scale", "99999999999999999999"}, nullptr, bad, 0,
     "rebondo: --scale 99999999999999999999: the scale must be a whole number from 1 to 8"},
    {{"--scale", "--help"}, nullptr, bad, 0, "rebondo: --scale --help: the scale must be a whole number from 1 to 8"},
    // ... and in the environment.
    {{}, "", bad, 0, "rebondo: REBONDO_SCALE=: the scale must be a whole number from 1 to 8 (as for --scale)"},
    {{}, "0", bad, 0, "rebondo: REBONDO_SCALE=0: the scale must be a whole number from 1 to 8 (as for --scale)"},
    {{}, "9", bad, 0, "rebondo: REBONDO_SCALE=9: the scale must be a whole number from 1 to 8 (as for --scale)"},
    {{}, "2.5", bad, 0, "rebondo: REBONDO_SCALE=2.5: the scale must be a whole number from 1 to 8 (as for --scale)"},
    {{}, "abc", bad, 0, "rebondo: REBONDO_SCALE=abc: the scale must be a whole number from 1 to 8 (as for --scale)"},
    // ... and REBONDO_FULLSCREEN: 1 or 0 only; a bad scale is said first.
    {{}, nullptr, bad, 0, "rebondo: REBONDO_FULLSCREEN=: must be 1 (full screen) or 0 (a window)", ""},
    {{}, nullptr, bad, 0, "rebondo: REBONDO_FULLSCREEN=yes: must be 1 (full screen) or 0 (a window)", "yes"},
    {{}, nullptr, bad, 0, "rebondo: REBONDO_FULLSCREEN=2: must be 1 (full screen) or 0 (a window)", "2"},
    {{}, nullptr, bad, 0, "rebondo: REBONDO_FULLSCREEN= 1: must be 1 (full screen) or 0 (a window)", " 1"},
    {{}, "9", bad, 0, "rebondo: REBONDO_SCALE=9: the scale must be a whole number from 1 to 8 (as for --scale)", "yes"},
    // --help and --version: the first of them, or of a bad --scale, decides.
    {{"--help"}, "abc", help, 0, ""},
    {{"--version"}, nullptr, version, 0, ""},
    {{"--scale", "2", "--version", "--help"}, nullptr, version, 0, ""},
    {{"--help", "--scale", "0"}, nullptr, help, 0, ""},
    {{"--scale", "0", "--help"}, nullptr, bad, 0, "rebondo: --scale 0: the scale must be a whole number from 1 to 8"},
};

class OptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionsTest, ReadsActionScaleAndError)
{
    const OptionCase &c = GetParam();
    std::vector<std::string> storage = {"rebondo"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char *> argv;
    for (std::string &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const start_options o =
        read_options(static_cast<int>(storage.size()), argv.data(), c.env, c.full_env);
    EXPECT_EQ(o.action, c.action);
    if (c.action == start_action::play) {
        EXPECT_EQ(o.scale, c.scale);
        EXPECT_EQ(o.full_screen, c.full);
    }
    EXPECT_EQ(o.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionsTest, ::testing::ValuesIn(kCases));

TEST(UsageTest, NamesEveryOptionAndTheAllowedScales)
{
    const std::string usage = usage_text();
    for (const char *word : {"--scale N", "--fullscreen", "--help", "--version", "REBONDO_SCALE",
                             "REBONDO_FULLSCREEN=1", "from 1 to 8", "Alt+Enter", "F11"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
