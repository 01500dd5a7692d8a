// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The least frame the game can have: the same window, and a loop of only the
// frame pause and the flip. Runs the number of frames given as its argument.
#include "floor_loop.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
    SDL_Surface *screen = open_floor_window();
    if (screen == nullptr) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    std::atexit(SDL_Quit);
    run_floor(screen, frames, [] {});
    return 0;
}
