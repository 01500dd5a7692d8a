// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// A key event put in SDL's queue, as a keyboard would: the unit tests'
// harness, the art test, the browser tests' native reference and the
// benchmark's recorder press keys this way.
#ifndef REBONDO_TOOLS_PUSH_KEY_H
#define REBONDO_TOOLS_PUSH_KEY_H

#include <SDL.h>

#include <cstring>

// TYPE is SDL_KEYDOWN or SDL_KEYUP. Returns SDL_PushEvent's result (0 when
// queued).
inline int push_key_event(SDLKey key, SDLMod mod, Uint8 type)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return SDL_PushEvent(&e);
}

#endif
