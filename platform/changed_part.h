/* SPDX-FileCopyrightText: 2026 The Rebondo authors
 * SPDX-License-Identifier: MIT
 *
 * The part of a frame that changed since it was last shown, found the same
 * way by the desktop's larger window and full screen (desktop/window.cpp) and by
 * the browser's video driver (web/sdl/SDL_webvideo.c): C, so that both include it.
 * A frame of the game changes a few small areas (the ball, a paddle), and
 * sending only their bounding rectangle keeps a frame's cost that of the
 * small window's. */
#ifndef REBONDO_CHANGED_PART_H
#define REBONDO_CHANGED_PART_H

#include "SDL_video.h"

/* Narrows *r, a part of a frame (pixels, pitch bytes a row, bytes a pixel),
 * to the pixels in it that differ from `shown`, a copy laid out as the frame,
 * and copies the rows that differ into `shown`. A pixel counts as changed
 * when any of its bytes does. Returns 0 when nothing in *r differs. */
static inline int rebondo_changed_part(const Uint8 *pixels, Uint8 *shown, int pitch, int bytes,
                                       SDL_Rect *r)
{
    const int row = r->w * bytes;
    int top = -1, bottom = -1, left = r->w, right = -1, y;
    for (y = r->y; y < r->y + r->h; y++) {
        const Uint8 *now = pixels + y * pitch + r->x * bytes;
        Uint8 *was = shown + y * pitch + r->x * bytes;
        int first = 0, last = row - 1;
        if (SDL_memcmp(now, was, row) == 0)
            continue;
        while (now[first] == was[first])
            first++;
        while (now[last] == was[last])
            last--;
        if (first / bytes < left)
            left = first / bytes;
        if (last / bytes > right)
            right = last / bytes;
        if (top < 0)
            top = y;
        bottom = y;
        SDL_memcpy(was, now, row);
    }
    if (top < 0)
        return 0;
    r->x = (Sint16)(r->x + left);
    r->y = (Sint16)top;
    r->w = (Uint16)(right - left + 1);
    r->h = (Uint16)(bottom - top + 1);
    return 1;
}

#endif
