// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// What the game's side tells the page (web/page/game.js), from the game's
// own header: the key symbols its on-screen controls press, as the game
// starts, and which screen each frame shows (SDL_webvideo.c asks at every
// update, library_rebondo.js for the pads' keys). Part of the browser build's game, beside the game module, which
// it only reads.
#include "rebondo.h"

extern "C" {
// library_rebondo.js: hands the keys to the page (Module.onGameKeys).
void rebondo_web_game_keys(int match, int practice, int quit, int left_up, int left_down,
                           int right_up, int right_down, int end_game);

// "menu" until a menu choice is made, then "play".
const char *rebondo_web_screen(void)
{
    return menu1 == kMenuNone ? "menu" : "play";
}

// Which keys a pad presses (page/pad.js): "menu", "match" or "practice".
const char *rebondo_web_pad_screen(void)
{
    return menu1 == kMenuMatch ? "match" : menu1 == kMenuPractice ? "practice" : "menu";
}
}

namespace {
// Told before the game's main() runs, so before its first frame.
const bool told_keys = (rebondo_web_game_keys(kKeyMatch, kKeyPractice, kKeyQuit, kKeyLeftUp, kKeyLeftDown,
                                              kKeyRightUp, kKeyRightDown, kKeyEndGame),
                        true);
}
