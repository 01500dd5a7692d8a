// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The desktop window, larger or full screen (window.h): what the game's
// SDL_SetVideoMode and SDL_Flip become once window_hooks.cpp has taken them.
#include "window.h"

#include "changed_part.h"
#include "rebondo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
SDL_Surface *__real_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags);
int __real_SDL_Flip(SDL_Surface *s);
}

static int window_scale = 1;
static bool full_screen = false;     // shown full screen (or, before the first mode, asked for)
static bool switch_asked = false;    // Alt+Enter or F11 since the last flip
static int screen_w = 0, screen_h = 0;  // the screen as the desktop has it; 0: unknown
static int field_w, field_h, field_bpp;  // the game's video mode
static Uint32 field_flags;
static SDL_Surface *window = nullptr;  // SDL's video surface
static SDL_Surface *frame = nullptr;   // what the game draws into, when not the window
static field_place place = {1, 0, 0};  // where frame's pixels go in window
static std::vector<Uint8> shown;       // frame's pixels as the window last showed them
static bool stale = true;              // the window shows none of frame yet

void set_window_scale(int n)
{
    window_scale = n;
}

void set_full_screen(bool on)
{
    full_screen = on;
}

void set_screen_size(int w, int h)
{
    screen_w = w;
    screen_h = h;
}

bool take_window_key(const SDL_Event &e)
{
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP)
        return false;
    const SDLKey sym = e.key.keysym.sym;
    if (sym != SDLK_F11 && !(sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0))
        return false;
    if (e.type == SDL_KEYDOWN)
        switch_asked = !switch_asked;  // two presses in one frame cancel out
    return true;
}

field_place full_screen_place(int sw, int sh, int w, int h)
{
    const int n = std::min(sw / w, sh / h);
    if (n < 1)
        return {0, 0, 0};
    return {n, (sw - w * n) / 2, (sh - h * n) / 2};
}

void scale_rect(const SDL_Surface *from, SDL_Surface *to, const field_place &at, const SDL_Rect &r)
{
    const int n = at.n, bytes = from->format->BytesPerPixel;
    const int row = r.w * n * bytes;
    for (int y = r.y; y < r.y + r.h; y++) {
        const Uint8 *in = static_cast<const Uint8 *>(from->pixels) + y * from->pitch + r.x * bytes;
        Uint8 *out = static_cast<Uint8 *>(to->pixels) + (at.y + y * n) * to->pitch
                     + (at.x + r.x * n) * bytes;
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

// "a 960x720 16-bit window", "a 1280x1024 16-bit full screen", for the
// lines of what could not be opened.
static std::string mode_name(int w, int h, bool whole_screen)
{
    return "a " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(field_bpp)
           + "-bit " + (whole_screen ? "full screen" : "window");
}

static bool same_format(const SDL_PixelFormat *a, const SDL_PixelFormat *b)
{
    return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask
           && a->Bmask == b->Bmask;
}

// Opens the video mode of the moment: full screen, or the window at its
// scale. False when SDL refuses it, or full screen cannot hold the field or
// gives another pixel format than the frame's; `refused` then names it.
static bool open_mode(std::string &refused)
{
    Uint32 flags = field_flags & ~(SDL_DOUBLEBUF | SDL_FULLSCREEN);
    int w = field_w * window_scale, h = field_h * window_scale;
    place = {window_scale, 0, 0};
    if (full_screen) {
        place = full_screen_place(screen_w, screen_h, field_w, field_h);
        w = screen_w;
        h = screen_h;
        flags |= SDL_FULLSCREEN;
    }
    refused = mode_name(w, h, full_screen);
    if (place.n == 0)
        return false;
    window = __real_SDL_SetVideoMode(w, h, field_bpp, flags);
    if (window == nullptr)
        return false;
    if (frame != nullptr && !same_format(frame->format, window->format)) {
        SDL_SetError("its pixel format is not the game's");
        return false;
    }
    SDL_ShowCursor(full_screen ? SDL_DISABLE : SDL_ENABLE);
    return true;
}

// The mode of the moment, else the window; the game stops when not even
// the window opens.
static void open_mode_or_window()
{
    std::string refused;
    if (open_mode(refused))
        return;
    if (full_screen) {
        full_screen = false;
        if (open_mode(refused))
            return;
    }
    fatal(("cannot open " + refused).c_str(), SDL_GetError(), "");
}

// Copies a surface's pixels into another of the same size and format.
static void copy_pixels(const SDL_Surface *from, SDL_Surface *to)
{
    SDL_Surface *locked = const_cast<SDL_Surface *>(from);
    if (SDL_MUSTLOCK(locked) && SDL_LockSurface(locked) < 0)
        return;
    for (int y = 0; y < from->h; y++)
        std::memcpy(static_cast<Uint8 *>(to->pixels) + y * to->pitch,
                    static_cast<const Uint8 *>(from->pixels) + y * from->pitch,
                    static_cast<size_t>(from->w) * from->format->BytesPerPixel);
    if (SDL_MUSTLOCK(locked))
        SDL_UnlockSurface(locked);
}

// The game's field_w x field_h surface in the window's pixel format, holding
// what `from` (the game's own window) shows when given.
static void make_frame(const SDL_Surface *from)
{
    const SDL_PixelFormat *f = window->format;
    frame = SDL_CreateRGBSurface(SDL_SWSURFACE, field_w, field_h, f->BitsPerPixel, f->Rmask,
                                 f->Gmask, f->Bmask, f->Amask);
    if (frame == nullptr)
        fatal(("cannot make the " + std::to_string(field_w) + "x" + std::to_string(field_h) + " "
               + std::to_string(field_bpp) + "-bit frame behind "
               + mode_name(window->w, window->h, full_screen))
                  .c_str(),
              SDL_GetError(), "");
    if (f->palette != nullptr)
        SDL_SetColors(frame, f->palette->colors, 0, f->palette->ncolors);
    if (from != nullptr)
        copy_pixels(from, frame);
    shown.assign(static_cast<size_t>(frame->pitch) * field_h, 0);
}

// Shows the whole frame: the window cleared to black around the field.
static void show_whole_frame()
{
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) < 0)
        return;
    scale_rect(frame, window, place, {0, 0, static_cast<Uint16>(field_w), static_cast<Uint16>(field_h)});
    if (SDL_MUSTLOCK(window))
        SDL_UnlockSurface(window);
    std::memcpy(shown.data(), frame->pixels, shown.size());
    stale = false;
    SDL_Rect all = {0, 0, static_cast<Uint16>(window->w), static_cast<Uint16>(window->h)};
    SDL_UpdateRects(window, 1, &all);
}

SDL_Surface *window_video_mode(int w, int h, int bpp, Uint32 flags)
{
    SDL_FreeSurface(frame);  // a game's second video mode starts over
    frame = nullptr;
    field_w = w;
    field_h = h;
    field_bpp = bpp;
    field_flags = flags;
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (screen_w == 0 && info != nullptr) {
        screen_w = info->current_w;
        screen_h = info->current_h;
    }
    std::string refused;
    if (full_screen && !open_mode(refused))
        full_screen = false;  // where full screen cannot be had, the window
    if (!full_screen && window_scale == 1) {
        window = __real_SDL_SetVideoMode(w, h, bpp, flags);  // the game's own window
        return window;
    }
    if (!full_screen)
        open_mode_or_window();
    make_frame(nullptr);
    stale = true;
    return frame;
}

// After a flip: full screen for the window or the other way round. The game
// goes on drawing into the same frame, or into one taking over from its
// window; the new mode shows the whole of it.
static void switch_full_screen()
{
    if (frame == nullptr) {
        SDL_Surface *game_window = window;
        make_frame(game_window);
        screen = frame;
    }
    full_screen = !full_screen;
    open_mode_or_window();
    show_whole_frame();
}

// Sends what changed of the frame since the last flip, enlarged.
static int show_changes()
{
    if (stale) {  // a new window: its border too, whatever its memory held
        show_whole_frame();
        return 0;
    }
    SDL_Rect part = {0, 0, static_cast<Uint16>(frame->w), static_cast<Uint16>(frame->h)};
    int parts = 0;
    if (rebondo_changed_part(static_cast<const Uint8 *>(frame->pixels), shown.data(),
                             frame->pitch, frame->format->BytesPerPixel, &part))
        parts = 1;
    if (parts != 0) {
        if (SDL_MUSTLOCK(window) && SDL_LockSurface(window) < 0)
            return -1;
        scale_rect(frame, window, place, part);
        if (SDL_MUSTLOCK(window))
            SDL_UnlockSurface(window);
        part.x = static_cast<Sint16>(place.x + part.x * place.n);
        part.y = static_cast<Sint16>(place.y + part.y * place.n);
        part.w = static_cast<Uint16>(part.w * place.n);
        part.h = static_cast<Uint16>(part.h * place.n);
    }
    SDL_UpdateRects(window, parts, &part);
    return 0;
}

int window_flip(SDL_Surface *s)
{
    if (s == frame && frame != nullptr && show_changes() < 0)
        return -1;
    const int result = __real_SDL_Flip(s);
    if (switch_asked) {
        switch_asked = false;
        switch_full_screen();
    }
    return result;
}
