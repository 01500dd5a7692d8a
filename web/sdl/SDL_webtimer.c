/* SPDX-FileCopyrightText: 2026 The Rebondo authors
 * SPDX-License-Identifier: MIT
 *
 * SDL 1.2's ticks and delay for the browser, in place of the dummy timer
 * (which has neither). The delay hands the thread back to the browser until
 * the time is up (library_rebondo.js), so the page keeps running while the
 * game's loops, which never return, wait out their pauses, mostly asleep.
 * SDL's timers and their thread are left out (SDL_TIMERS_DISABLED): the game
 * uses none.
 */
#include "SDL_config.h"

#include "SDL_timer.h"

extern double rebondo_web_now(void);
extern void rebondo_web_sleep(double ms);

/* Milliseconds since the page started loading, less the time it spent
 * hidden, when the game stands still (SDL starts no tick count without its
 * timers). */
Uint32 SDL_GetTicks(void)
{
    return (Uint32)rebondo_web_now();
}

void SDL_Delay(Uint32 ms)
{
    rebondo_web_sleep(ms);
}

/* Used by SDL's event thread, which the browser build never starts. */
int SDL_timer_running = 0;

void SDL_ThreadedTimerCheck(void)
{
}

int SDL_SetTimerThreaded(int value)
{
    (void)value;
    return 0;
}
