// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Gamepads on the desktop: the start-up glue opens every joystick SDL 1.2
// finds and turns its events into the game's own key events, handed to the
// game in the poll that took them (poll.cpp), so that the game module
// knows nothing of pads.
//
// The mapping is platform/pad_map.tsv's (the build writes it into pad.cpp),
// with the numbers of the common Xbox-style pad under Linux's driver (SDL
// 1.2 has no standard layout; other pads may number otherwise). In the
// match the first pad pressed takes the left paddle (Q / A), the next
// different one the right paddle (Up / Down); a lone pad's right stick
// moves the right paddle too, so that two players can share it.
// A stick presses its key when it passes half-way and releases it when it
// comes back within a quarter: held, it presses once, as a held key does.
//
// Which screen the game shows is read from the game's menu1 once per
// draining of the queue (the game's input loops poll until the queue is
// empty), so that the events of one frame are all read with the keys of the
// screen whose loop reads them.
#ifndef REBONDO_PAD_H
#define REBONDO_PAD_H

#include <SDL.h>

// The next key event made from a pad, when one is waiting: true and the
// event in *event. The first call opens SDL's joystick subsystem and every
// joystick quietly: a machine without one, or one that cannot be opened,
// plays as if there were none.
bool pad_next_key(SDL_Event *event);

// Takes an event of SDL's queue: true for a joystick event, whose keys (none,
// one or two) pad_next_key then hands out, false for any other event, which
// is left to the game.
bool pad_take(const SDL_Event &event);

// The game's queue is empty: the next poll starts the next frame's reading.
void pad_queue_drained();

// Forgets which pad holds which paddle and what each holds, and how many
// pads there are: the next poll opens SDL's joysticks again as the first
// did (for the tests, which also push the events of pads SDL never opened:
// such a pad counts from its first event).
void pad_forget();

#endif
