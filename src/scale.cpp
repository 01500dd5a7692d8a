// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
#include "scale.h"

#include <cstring>
#include <vector>

extern "C" {
// Under the linker's --wrap, each __real_ name reaches SDL's own function, passing by the __wrap_
// versions below.
SDL_Surface *__real_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags);
int __real_SDL_Flip(SDL_Surface *s);
}

static int scale = 1;
static SDL_Surface *window = nullptr;  // the real window, N times larger
static SDL_Surface *frame = nullptr;   // what the game draws into, 320 x 240
static std::vector<Uint8> shown;       // frame's pixels as the window last showed them
// Set again by each new video mode, so the first flip afterwards copies and sends the whole frame
// instead of comparing it against zeroed bytes.
static bool stale = true;              // the window shows none of frame yet

void set_window_scale(int n)
{
    scale = n;
}

// Builds each source row's first output row pixel by pixel, then copies that finished row n - 1
// times below it, so each pixel is read once per row of r.
void scale_rect(const SDL_Surface *from, SDL_Surface *to, int n, const SDL_Rect &r)
{
    const int bytes = from->format->BytesPerPixel;
    const int row = r.w * n * bytes;
    for (int y = r.y; y < r.y + r.h; y++) {
        const Uint8 *in = static_cast<const Uint8 *>(from->pixels) + y * from->pitch + r.x * bytes;
        Uint8 *out = static_cast<Uint8 *>(to->pixels) + y * n * to->pitch + r.x * n * bytes;
        if (bytes == 2) {  // the game's depth: the quick road
            const Uint16 *p = reinterpret_cast<const Uint16 *>(in);
            Uint16 *q = reinterpret_cast<Uint16 *>(out);
            for (int x = 0; x < r.w; x++)
                for (int i = 0; i < n; i++)
                    *q++ = p[x];
        } else {
            Uint8 *q = out;
            for (int x = 0; x < r.w; x++)
                for (int i = 0; i < n; i++, q += bytes)
                    std::memcpy(q, in + x * bytes, bytes);
        }
        for (int i = 1; i < n; i++)  // the block's other rows repeat the first
            std::memcpy(out + i * to->pitch, out, row);
    }
}

// memcmp skips unchanged rows; in each changed row the first and last differing bytes widen one
// box in bytes, and the changed rows' first and last set its top and bottom.
bool changed_part(const SDL_Surface *from, Uint8 *was_shown, SDL_Rect &r)
{
    const int bytes = from->format->BytesPerPixel, row = from->w * bytes;
    int top = -1, bottom = -1, left = row, right = -1;
    for (int y = 0; y < from->h; y++) {
        const Uint8 *now = static_cast<const Uint8 *>(from->pixels) + y * from->pitch;
        Uint8 *was = was_shown + y * from->pitch;
        if (std::memcmp(now, was, row) == 0)
            continue;
        int first = 0, last = row - 1;
        // Both scans end inside the row, because memcmp has just found a difference there.
        while (now[first] == was[first])
            first++;
        while (now[last] == was[last])
            last--;
        if (first < left)
            left = first;
        if (last > right)
            right = last;
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return false;
    // Converts byte offsets to pixels by flooring: at 2 bytes per pixel, bytes 7 to 9 become
    // pixels 3 to 4, a width of 2.
    left /= bytes;
    right /= bytes;
    // Every differing byte lies inside the box, so after this copy `shown` matches the frame
    // throughout.
    for (int y = top; y <= bottom; y++)
        std::memcpy(was_shown + y * from->pitch + left * bytes,
                    static_cast<const Uint8 *>(from->pixels) + y * from->pitch + left * bytes,
                    (right - left + 1) * bytes);
    r.x = static_cast<Sint16>(left);
    r.y = static_cast<Sint16>(top);
    r.w = static_cast<Uint16>(right - left + 1);
    r.h = static_cast<Uint16>(bottom - top + 1);
    return true;
}

extern "C" SDL_Surface *__wrap_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags)
{
    if (scale == 1)
        return __real_SDL_SetVideoMode(w, h, bpp, flags);
    window = __real_SDL_SetVideoMode(w * scale, h * scale, bpp, flags & ~SDL_DOUBLEBUF);
    if (window == nullptr)
        return nullptr;
    const SDL_PixelFormat *f = window->format;
    // Frees a frame from an earlier mode, so setting the mode again reuses no stale surface.
    SDL_FreeSurface(frame);
    frame = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                 f->Bmask, f->Amask);
    if (frame == nullptr)
        return nullptr;
    // Gives a paletted frame the window's colours, so its pixel values mean the same when copied
    // into the window.
    if (f->palette != nullptr)
        SDL_SetColors(frame, f->palette->colors, 0, f->palette->ncolors);
    shown.assign(static_cast<size_t>(frame->pitch) * h, 0);
    stale = true;
    return frame;
}

extern "C" int __wrap_SDL_Flip(SDL_Surface *s)
{
    // Surfaces other than the frame, or flips before a scaled window exists, go straight to SDL.
    if (scale == 1 || s != frame || window == nullptr)
        return __real_SDL_Flip(s);
    SDL_Rect part = {0, 0, static_cast<Uint16>(frame->w), static_cast<Uint16>(frame->h)};
    int parts = 0;
    if (stale) {
        std::memcpy(shown.data(), frame->pixels, shown.size());
        stale = false;
        parts = 1;
    } else if (changed_part(frame, shown.data(), part)) {
        parts = 1;
    }
    if (parts != 0) {
        if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) < 0)
            return -1;
        scale_rect(frame, window, scale, part);
        if (SDL_MUSTLOCK(window))
            SDL_UnlockSurface(window);
        // Moves the part into window pixels: {150, 110, 6, 6} at scale 3 becomes {450, 330, 18,
        // 18}.
        part.x = static_cast<Sint16>(part.x * scale);
        part.y = static_cast<Sint16>(part.y * scale);
        part.w = static_cast<Uint16>(part.w * scale);
        part.h = static_cast<Uint16>(part.h * scale);
    }
    // With parts 0, the call gets a count of zero rectangles.
    SDL_UpdateRects(window, parts, &part);
    return __real_SDL_Flip(s);
}
