// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Takes the game's SDL_PollEvent in the desktop executable (--wrap): the
// window's keys and the pads' events are dealt with before the game sees
// an event (poll.h).
#include "poll.h"

#include "pad.h"
#include "window.h"

namespace {

// The next event of SDL's queue that is the game's to see: the window's keys
// (full screen) are the glue's, and a pad's events come as the game's keys
// (pad.h).
bool next_for_game(SDL_Event *event)
{
    while (!pad_next_key(event)) {
        if (!__real_SDL_PollEvent(event)) {
            pad_queue_drained();
            return false;
        }
        if (!take_window_key(*event) && !pad_take(*event))
            return true;
    }
    return true;
}

// What a poll without a place for the event (NULL) found waiting: the next
// poll hands it out first, as SDL leaves it at the head of its queue.
SDL_Event held;
bool holding;

}  // namespace

extern "C" int __wrap_SDL_PollEvent(SDL_Event *event)
{
    if (!holding)
        holding = next_for_game(&held);
    if (!holding)
        return 0;
    if (event != nullptr) {
        *event = held;
        holding = false;
    }
    return 1;
}
