// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The harness itself: a test cannot pass because the game ended the process.
// Each case runs in a child that does NOT expect an exit, as an ordinary test
// body does, and shows what such a test sees.
#include "harness.h"

#include <cstdlib>

namespace {

using HarnessDeathTest = GameTest;

// Space in play, where the test expects the game to go on: without the seam
// the child would end with status 0 and the test would pass.
TEST_F(HarnessDeathTest, StrayExitFromAKeyHandlerIsCaught)
{
    push_key(SDLK_SPACE);
    EXPECT_EXIT(input(), ::testing::ExitedWithCode(kStrayExitStatus),
                ::testing::HasSubstr("exit(0) in HarnessDeathTest.StrayExitFromAKeyHandlerIsCaught"));
}

TEST_F(HarnessDeathTest, StrayExitZeroIsCaught)
{
    EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(kStrayExitStatus),
                ::testing::StartsWith("rebondo test harness: exit(0) in "
                                      "HarnessDeathTest.StrayExitZeroIsCaught, which does not "
                                      "expect the game to end"));
}

// A stray exit is caught in a play loop too, whatever frame it comes in.
TEST_F(HarnessDeathTest, StrayExitInAPlayLoopIsCaught)
{
    Script s;
    s.stop_after = 5;
    script_set(s);
    EXPECT_EXIT(play_match(), ::testing::ExitedWithCode(kStrayExitStatus),
                ::testing::HasSubstr("exit(0) in HarnessDeathTest.StrayExitInAPlayLoopIsCaught"));
    EXPECT_EQ(count_flips(trace()), 5);  // five frames, then the Space read in the sixth
}

// Where the exit is expected, it goes through with the game's own status.
TEST_F(HarnessDeathTest, ExpectedExitKeepsItsStatus)
{
    for (int status : {0, 1, 3}) {
        SCOPED_TRACE(status);
        EXPECT_GAME_EXIT(std::exit(status), status, ::testing::IsEmpty());
    }
}

}  // namespace
