// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The least frame the game can have: its window, and a loop of only the
// frame pause and the flip. The benchmark's floor (bench/floor.cpp) and the
// browser tests' desktop floor (tests/web/native/replay.cpp) both run this.
#ifndef REBONDO_TOOLS_FLOOR_LOOP_H
#define REBONDO_TOOLS_FLOOR_LOOP_H

#include "rebondo.h"

// Starts SDL's video and opens the game's window; nullptr on failure, with
// SDL_GetError() saying why.
inline SDL_Surface *open_floor_window()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return nullptr;
    SDL_Surface *screen = SDL_SetVideoMode(kScreenW, kScreenH, kScreenBpp, SDL_DOUBLEBUF);
    if (screen != nullptr)
        SDL_WM_SetCaption("Rebondo floor", nullptr);
    return screen;
}

// FRAMES frames of the frame pause and the flip; after_flip() after each.
template <typename AfterFlip>
void run_floor(SDL_Surface *screen, long frames, AfterFlip after_flip)
{
    for (long i = 0; i < frames; ++i) {
        SDL_Delay(kFramePauseMs);
#ifdef _WIN32
        // Wine sends a window's pixels to the X server when the program reads
        // its messages, as the game's event loop does every frame: a floor
        // that read none would draw nothing on the screen.
        SDL_PumpEvents();
#endif
        SDL_Flip(screen);
        after_flip();
    }
}

#endif
