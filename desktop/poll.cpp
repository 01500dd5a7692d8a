// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Takes the game's SDL_PollEvent in the desktop executable (--wrap): the
// window's keys and the pads' events are dealt with before the game sees
// an event (poll.h).
#include "poll.h"

#include "pad.h"
#include "window.h"

// Hands the game the next event of SDL's queue that is the game's to see:
// the window's keys (full screen) are the glue's, and a pad's events come
// as the game's keys (pad.h).
extern "C" int __wrap_SDL_PollEvent(SDL_Event *event)
{
    if (event == nullptr)
        return __real_SDL_PollEvent(event);
    while (!pad_next_key(event)) {
        if (!__real_SDL_PollEvent(event)) {
            pad_queue_drained();
            return 0;
        }
        if (!take_window_key(*event) && !pad_take(*event))
            return 1;
    }
    return 1;
}
