// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The desktop window: larger (--scale N) and full screen (--fullscreen,
// Alt+Enter, F11). The game keeps drawing its 320 x 240 frames, and each
// flip shows the frame with every pixel as an N x N block.
//
// How: the executable is linked with --wrap over SDL_SetVideoMode and
// SDL_Flip, so the game's own calls to them come here (window_video_mode()
// and window_flip(), through window_hooks.cpp), and the game module knows nothing
// of the scale. In a window at scale 1 both pass straight on to SDL: the same
// window and the same calls as a game without this module. Otherwise:
// - The video mode opened is the window N times wider and higher, or in full
//   screen the screen's size as the desktop has it (read before the first
//   mode is set, so that the resolution never changes) with the field at the
//   largest whole scale that fits, centred on black and the pointer hidden.
//   It has the depth the game asked for, and the game gets a 320 x 240
//   surface in memory in the same pixel format, which it draws into as it
//   would into the window (the same blits, conversions and clipping).
// - SDL_Flip finds the rectangle of the frame that changed since the last
//   flip (platform/changed_part.h), writes only that rectangle, enlarged, into the
//   window and sends only it to the display with SDL_UpdateRects, so that a
//   play frame (a ball and perhaps a paddle that moved) costs no more than
//   at scale 1, whose flip sends the whole small frame, and the ball, whose
//   pace is the frame rate, is no slower (bench/run compares them).
//   SDL_UpdateRects is made even when nothing changed (the menu): on X11 it
//   waits for the server as a flip does, which paces the menu's loop.
//   Then the game's flip itself is passed on to SDL, where a surface that is
//   not the window's makes it do nothing: whatever watches the game's
//   frames through SDL_Flip (the benchmark's recorder) still sees each one.
// - The video mode is opened without SDL_DOUBLEBUF: an update of a part only
//   works on a window that keeps the last frame, which a page-flipped pair
//   of buffers does not. SDL 1.2 on X11 and on Windows' GDI gives a single
//   buffer in either case.
// - Alt+Enter and F11, taken from the game's polls (poll.cpp), switch
//   between full screen and the window after the next flip, so that the
//   game's frame and pace go on as if nothing happened; the new mode then
//   shows the whole frame at once. A game that drew straight into its scale-1
//   window draws into a surface of the glue's from then on (the game's
//   `screen` is pointed at it, holding what the window showed). Where full
//   screen cannot be had (the screen's size unknown or smaller than the
//   field, or SDL refuses the mode), the game stays in the window and goes on.
#ifndef REBONDO_WINDOW_H
#define REBONDO_WINDOW_H

#include <SDL.h>

// The scale of the window; kScaleMin to kScaleMax (options.h).
void set_window_scale(int n);

// Whether the first video mode is full screen.
void set_full_screen(bool on);

// The screen's size for full screen. Read from SDL before the first video
// mode when not set (set by the tests, whose dummy driver has no screen).
void set_screen_size(int w, int h);

// True when the event is Alt+Enter or F11 (pressed or released), which the
// game must not see; a press asks for the switch at the next flip.
bool take_window_key(const SDL_Event &e);

// Where the frame's pixels go in the window: each an n x n block, the
// frame's top-left corner at (x, y).
struct field_place {
    int n, x, y;
};

// The largest whole scale at which a w x h field fits a screen_w x
// screen_h screen, centred; n is 0 when not even scale 1 fits.
field_place full_screen_place(int screen_w, int screen_h, int w, int h);

// Writes the part r of a frame, each pixel as an n x n block, into the
// window at (x + n r.x, y + n r.y). Both surfaces have the same pixel
// format; the window must be locked where SDL says so.
void scale_rect(const SDL_Surface *frame, SDL_Surface *window, const field_place &at,
                const SDL_Rect &r);

// What the game's SDL_SetVideoMode and SDL_Flip do in the executable. A
// video mode of the glue's that cannot be opened at all stops the game with
// one line naming it, as the game's own line does for the game's window.
SDL_Surface *window_video_mode(int w, int h, int bpp, Uint32 flags);
int window_flip(SDL_Surface *s);

#endif
