// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The desktop executable's look at each event before the game sees it.
//
// The executable is linked with --wrap=SDL_PollEvent, so every poll the game
// makes (input_menu() and input()) comes to poll.cpp first, in the frame in
// which the game polls: what the start-up glue takes for itself (a window key
// of its own) never reaches the game, and what it turns into one of the
// game's keys reaches the game as that key, in that same poll. The game
// module knows nothing of it; with nothing to take or turn, an event passes
// through unchanged.
#ifndef REBONDO_POLL_H
#define REBONDO_POLL_H

#include <SDL.h>

extern "C" int __real_SDL_PollEvent(SDL_Event *event);
extern "C" int __wrap_SDL_PollEvent(SDL_Event *event);

#endif
