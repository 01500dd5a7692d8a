// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The game's SDL_SetVideoMode and SDL_Flip in the desktop executable, whose
// link (--wrap) sends them here: on to the window's scale and full screen
// (scale.h). Apart from scale.cpp so that the unit tests can put their own
// recording wraps in front of the same window.
#include "scale.h"

extern "C" SDL_Surface *__wrap_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags)
{
    return window_video_mode(w, h, bpp, flags);
}

extern "C" int __wrap_SDL_Flip(SDL_Surface *s)
{
    return window_flip(s);
}
