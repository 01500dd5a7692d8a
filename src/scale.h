// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The larger window (--scale N): the game keeps drawing its 320 x 240 frames,
// and each flip shows the frame with every pixel as an N x N block.
//
// How: the executable is linked with --wrap over SDL_SetVideoMode and
// SDL_Flip, so the game's own calls to them come here, and the game module
// knows nothing of the scale. At scale 1 both pass straight on to SDL: the
// same window and the same calls as a game without this module. At scale N:
// - SDL_SetVideoMode opens the window N times wider and higher, in the
//   depth the game asked for, and hands the game a 320 x 240 surface in
//   memory in the window's own pixel format, which the game draws into as it
//   would into the window (the same blits, conversions and clipping).
// - SDL_Flip finds the rectangle of the frame that changed since the last
//   flip, writes only that rectangle, enlarged, into the window and sends
//   only it to the display with SDL_UpdateRects, so that a play frame (a
//   ball and perhaps a paddle that moved) costs no more than at scale 1,
//   whose flip sends the whole small frame, and the ball, whose pace is the
//   frame rate, is no slower (bench/run compares the two).
//   SDL_UpdateRects is made even when nothing changed (the menu): on X11 it
//   waits for the server as a flip does, which paces the menu's loop.
//   Then the game's flip itself is passed on to SDL, where a surface that is
//   not the window's makes it do nothing: whatever watches the game's
//   frames through SDL_Flip (the benchmark's recorder) still sees each one.
// - The window is opened without SDL_DOUBLEBUF: an update of a part only
//   works on a window that keeps the last frame, which a page-flipped pair
//   of buffers does not. SDL 1.2 on X11 and on Windows' GDI gives a single
//   buffer in either case.
#ifndef REBONDO_SCALE_H
#define REBONDO_SCALE_H

#include <SDL.h>

// The scale for the window opened next; kScaleMin to kScaleMax (options.h).
void set_window_scale(int n);

// Writes the part r of a frame, each pixel as an n x n block, into the
// window at (n r.x, n r.y). Both surfaces have the same pixel format; the
// window must be locked where SDL says so.
void scale_rect(const SDL_Surface *frame, SDL_Surface *window, int n, const SDL_Rect &r);

// Narrows r, the whole frame, to the part whose pixels differ from `shown`
// (a copy of the frame as last shown, pitch for pitch), and copies that part
// into `shown`. Returns false when nothing differs.
bool changed_part(const SDL_Surface *frame, Uint8 *shown, SDL_Rect &r);

#endif
