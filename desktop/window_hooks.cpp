// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Takes the game's SDL_SetVideoMode and SDL_Flip in the desktop executable
// (--wrap) and hands them to the window, larger or full screen (window.h).
// Apart from window.cpp so that the unit tests can put their own recording
// hooks in front of the same window (tests/harness.h).
#include "window.h"

extern "C" SDL_Surface *__wrap_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags)
{
    return window_video_mode(w, h, bpp, flags);
}

extern "C" int __wrap_SDL_Flip(SDL_Surface *s)
{
    return window_flip(s);
}
