// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The game's polls, seen by the start-up glue first (events.h).
#include "events.h"

// Hands the game the next event of SDL's queue that is the game's to see.
extern "C" int __wrap_SDL_PollEvent(SDL_Event *event)
{
    return __real_SDL_PollEvent(event);
}
