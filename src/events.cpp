// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The game's polls, seen by the start-up glue first (events.h).
#include "events.h"

#include "scale.h"

// Hands the game the next event of SDL's queue that is the game's to see:
// the window's keys (full screen) are the glue's.
extern "C" int __wrap_SDL_PollEvent(SDL_Event *event)
{
    int got;
    while ((got = __real_SDL_PollEvent(event)) != 0 && event != nullptr && take_window_key(*event)) {
    }
    return got;
}
