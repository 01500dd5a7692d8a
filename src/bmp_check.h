// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The image header check: what the game reads before it lets SDL decode a
// BMP file, so that a broken or hostile file ends the game with a reason
// instead of upsetting SDL's loader.
#ifndef REBONDO_BMP_CHECK_H
#define REBONDO_BMP_CHECK_H

#include <SDL.h>

// Reads the BMP headers of an open stream and returns why SDL must not be
// given it, or nullptr when it is a plain uncompressed BMP of sane size whose
// pixel data is all there. Leaves the stream at its start. The reasons are
// the texts the game prints after the file's name.
const char *bmp_problem(SDL_RWops *rw);

#endif
