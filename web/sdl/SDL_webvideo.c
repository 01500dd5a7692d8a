/* SPDX-FileCopyrightText: 2026 The Rebondo authors
 * SPDX-License-Identifier: MIT
 *
 * SDL 1.2's video driver for the browser, compiled in place of the dummy
 * driver (SDL_nullvideo.c and its events and mouse files), whose bootstrap
 * slot it takes. The screen is the dummy driver's: a 16-bit surface in
 * memory, so every blit, colour key and clipped rectangle is SDL's own code,
 * as on the desktop. What the dummy driver leaves out, this one does:
 * - each update copies the updated rectangles to the page's canvas, 5-6-5
 *   widened to 8-8-8 by shifting, as SDL's 16 to 24-bit conversion does;
 *   a frame then lets the browser run: unless a pause has just done so,
 *   until its next display frame (the menu loop has no pause of its own);
 * - the page's key events become SDL 1.2 key events (library_rebondo.js
 *   turns DOM keys into key symbols);
 * - the caption becomes the page's title;
 * - each frame tells the page which screen the game shows, menu or play
 *   (tell_page.cpp reads it from the game).
 * Emscripten's built-in SDL 1.2 is not used: it ignores colour keys, gives
 * 32-bit surfaces and does not clip or write back blit rectangles.
 */
#include "SDL_config.h"

#include "SDL_video.h"
#include "SDL_mouse.h"
#include "SDL_sysvideo.h"
#include "SDL_pixels_c.h"
#include "SDL_events_c.h"

#include "changed_part.h"  /* platform/: shared with the desktop window */

#define WEBVID_DRIVER_NAME "web"

/* Pending input, as library_rebondo.js packs it: the kind in the high
 * half, the key symbol in the low half. */
enum { kNoInput = 0, kKeyDown = 1, kKeyUp = 2, kFocusLost = 3, kFocusGained = 4 };

/* The page's side, in library_rebondo.js, which takes the input kinds'
 * numbers from rebondo_web_start. */
extern void rebondo_web_start(int key_down, int key_up, int focus_lost, int focus_gained);
extern void rebondo_web_show(const Uint8 *rgba, int w, int h, int x, int y, int rw, int rh);
extern void rebondo_web_updated(int frame, const char *screen);
extern int rebondo_web_next_input(void);
extern void rebondo_web_set_title(const char *title);
/* The game's side (tell_page.cpp): the name of the screen a frame shows. */
extern const char *rebondo_web_screen(void);

struct SDL_PrivateVideoData {
    void *buffer;  /* the screen's pixels */
    Uint8 *shown;  /* the screen's pixels as the canvas last showed them */
    Uint8 *rgba;   /* the canvas's pixels, 4 bytes each */
    int w, h;
    int stale;     /* the whole canvas is to be drawn at the next update */
};

static int WEB_VideoInit(SDL_VideoDevice *this, SDL_PixelFormat *vformat)
{
    /* Like the dummy driver: the mode's depth is chosen by SetVideoMode. */
    vformat->BitsPerPixel = 8;
    vformat->BytesPerPixel = 1;
    rebondo_web_start(kKeyDown, kKeyUp, kFocusLost, kFocusGained);
    return 0;
}

static SDL_Rect **WEB_ListModes(SDL_VideoDevice *this, SDL_PixelFormat *format, Uint32 flags)
{
    return (SDL_Rect **)-1;
}

static SDL_Surface *WEB_SetVideoMode(SDL_VideoDevice *this, SDL_Surface *current, int width, int height,
                                     int bpp, Uint32 flags)
{
    SDL_free(this->hidden->buffer);
    SDL_free(this->hidden->shown);
    SDL_free(this->hidden->rgba);
    this->hidden->buffer = SDL_calloc(1, width * height * (bpp / 8));
    this->hidden->shown = SDL_calloc(1, width * height * (bpp / 8));
    this->hidden->rgba = SDL_calloc(1, width * height * 4);
    if (this->hidden->buffer == NULL || this->hidden->shown == NULL || this->hidden->rgba == NULL) {
        SDL_free(this->hidden->buffer);
        SDL_free(this->hidden->shown);
        SDL_free(this->hidden->rgba);
        this->hidden->buffer = this->hidden->shown = this->hidden->rgba = NULL;
        SDL_SetError("Couldn't allocate buffer for requested mode");
        return NULL;
    }
    this->hidden->stale = 1;
    if (!SDL_ReallocFormat(current, bpp, 0, 0, 0, 0)) {
        SDL_SetError("Couldn't allocate new pixel format for requested mode");
        return NULL;
    }
    current->flags = flags & SDL_FULLSCREEN;
    this->hidden->w = current->w = width;
    this->hidden->h = current->h = height;
    current->pitch = current->w * (bpp / 8);
    current->pixels = this->hidden->buffer;
    return current;
}

static int WEB_SetColors(SDL_VideoDevice *this, int firstcolor, int ncolors, SDL_Color *colors)
{
    this->hidden->stale = 1;  /* the same pixels, other colours */
    return 1;
}

/* Only the screen itself is a "hardware" surface. */
static int WEB_AllocHWSurface(SDL_VideoDevice *this, SDL_Surface *surface) { return -1; }
static void WEB_FreeHWSurface(SDL_VideoDevice *this, SDL_Surface *surface) {}
static int WEB_LockHWSurface(SDL_VideoDevice *this, SDL_Surface *surface) { return 0; }
static void WEB_UnlockHWSurface(SDL_VideoDevice *this, SDL_Surface *surface) {}

/* Widens a rectangle of the screen into the canvas's pixels: each channel
 * shifted left with its low bits zero, as SDL's own 16 to 24-bit blit and
 * SDL_SaveBMP widen 5-6-5 (a palette screen takes its palette's colours). */
static void WEB_Convert(SDL_VideoDevice *this, const SDL_Rect *r)
{
    const SDL_Surface *screen = this->screen;
    const SDL_PixelFormat *f = screen->format;
    const int bytes = f->BytesPerPixel;
    int x, y;
    for (y = r->y; y < r->y + r->h; y++) {
        const Uint8 *in = (const Uint8 *)screen->pixels + y * screen->pitch + r->x * bytes;
        Uint8 *out = this->hidden->rgba + 4 * (y * this->hidden->w + r->x);
        for (x = 0; x < r->w; x++, in += bytes, out += 4) {
            Uint32 p = 0;
            if (bytes == 2)
                p = *(const Uint16 *)in;  /* the game's depth: the quick road */
            else
                SDL_memcpy(&p, in, bytes);  /* little-endian, like the pixels */
            if (f->palette != NULL) {
                const SDL_Color *c = &f->palette->colors[p & 0xff];
                out[0] = c->r;
                out[1] = c->g;
                out[2] = c->b;
            } else {
                out[0] = (Uint8)(((p & f->Rmask) >> f->Rshift) << f->Rloss);
                out[1] = (Uint8)(((p & f->Gmask) >> f->Gshift) << f->Gloss);
                out[2] = (Uint8)(((p & f->Bmask) >> f->Bshift) << f->Bloss);
            }
            out[3] = 255;
        }
    }
}

/* Narrows r to the pixels that differ from what the canvas shows (all of r
 * while the canvas is stale), and records them as shown. Returns 0 when
 * nothing differs. */
static int WEB_Changed(SDL_VideoDevice *this, SDL_Rect *r)
{
    const SDL_Surface *screen = this->screen;
    const int bytes = screen->format->BytesPerPixel;
    int y;
    if (!this->hidden->stale)
        return rebondo_changed_part((const Uint8 *)screen->pixels, this->hidden->shown,
                                    screen->pitch, bytes, r);
    for (y = r->y; y < r->y + r->h; y++)
        SDL_memcpy(this->hidden->shown + y * screen->pitch + r->x * bytes,
                   (const Uint8 *)screen->pixels + y * screen->pitch + r->x * bytes,
                   r->w * bytes);
    return 1;
}

/* An update of the whole screen is a frame (SDL_Flip); SDL's own small
 * updates, such as the cursor's while the video mode is set, are not. */
static void WEB_UpdateRects(SDL_VideoDevice *this, int numrects, SDL_Rect *rects)
{
    int i, frame = 0;
    if (this->screen == NULL || this->hidden->rgba == NULL)
        return;
    for (i = 0; i < numrects; i++) {
        SDL_Rect r = rects[i];
        if (r.x == 0 && r.y == 0 && r.w == this->hidden->w && r.h == this->hidden->h)
            frame = 1;
        if (r.w == 0 || r.h == 0 || !WEB_Changed(this, &r))
            continue;
        WEB_Convert(this, &r);
        rebondo_web_show(this->hidden->rgba, this->hidden->w, this->hidden->h, r.x, r.y, r.w, r.h);
    }
    if (frame)
        this->hidden->stale = 0;
    /* counts frames, tells the page what they show and lets the browser run */
    rebondo_web_updated(frame, frame ? rebondo_web_screen() : NULL);
}

static void WEB_SetCaption(SDL_VideoDevice *this, const char *title, const char *icon)
{
    if (title != NULL)
        rebondo_web_set_title(title);
}

/* Moves pending input into SDL's queue until an event is there to poll.
 * SDL_PollEvent pumps before it takes each event, so a draining loop still
 * gets every input that is waiting, and SDL's queue (128 events) never
 * fills: a burst of keys waits in the page's queue instead of being lost.
 * Input that makes no event (a focus change SDL already knows of) does not
 * end the draining. */
static void WEB_PumpEvents(SDL_VideoDevice *this)
{
    while (SDL_PeepEvents(NULL, 0, SDL_PEEKEVENT, SDL_ALLEVENTS) == 0) {
        const int input = rebondo_web_next_input();
        const int kind = input >> 16;
        SDL_keysym keysym;
        if (kind == kNoInput)
            return;
        if (kind == kFocusLost || kind == kFocusGained) {
            /* Losing the focus releases every key, as on the desktop. */
            SDL_PrivateAppActive(kind == kFocusGained, SDL_APPINPUTFOCUS);
            continue;
        }
        SDL_memset(&keysym, 0, sizeof keysym);
        keysym.sym = (SDLKey)(input & 0xffff);
        SDL_PrivateKeyboard(kind == kKeyDown ? SDL_PRESSED : SDL_RELEASED, &keysym);
    }
}

static void WEB_InitOSKeymap(SDL_VideoDevice *this) {}

static void WEB_VideoQuit(SDL_VideoDevice *this)
{
    /* The canvas keeps the last frame. */
    if (this->screen->pixels != NULL) {
        SDL_free(this->screen->pixels);
        this->screen->pixels = NULL;
        this->hidden->buffer = NULL;
    }
    SDL_free(this->hidden->shown);
    SDL_free(this->hidden->rgba);
    this->hidden->shown = this->hidden->rgba = NULL;
}

static int WEB_Available(void)
{
    return 1;
}

static void WEB_DeleteDevice(SDL_VideoDevice *device)
{
    SDL_free(device->hidden);
    SDL_free(device);
}

static SDL_VideoDevice *WEB_CreateDevice(int devindex)
{
    SDL_VideoDevice *device = (SDL_VideoDevice *)SDL_calloc(1, sizeof *device);
    if (device != NULL)
        device->hidden = (struct SDL_PrivateVideoData *)SDL_calloc(1, sizeof *device->hidden);
    if (device == NULL || device->hidden == NULL) {
        SDL_OutOfMemory();
        SDL_free(device);
        return NULL;
    }
    device->VideoInit = WEB_VideoInit;
    device->ListModes = WEB_ListModes;
    device->SetVideoMode = WEB_SetVideoMode;
    device->SetColors = WEB_SetColors;
    device->UpdateRects = WEB_UpdateRects;
    device->VideoQuit = WEB_VideoQuit;
    device->AllocHWSurface = WEB_AllocHWSurface;
    device->LockHWSurface = WEB_LockHWSurface;
    device->UnlockHWSurface = WEB_UnlockHWSurface;
    device->FreeHWSurface = WEB_FreeHWSurface;
    device->SetCaption = WEB_SetCaption;
    device->InitOSKeymap = WEB_InitOSKeymap;
    device->PumpEvents = WEB_PumpEvents;
    device->free = WEB_DeleteDevice;
    return device;
}

/* SDL_WM_SetCaption also names the audio stream; there is no audio here. */
void SDL_Audio_SetCaption(const char *caption)
{
    (void)caption;
}

/* The dummy driver's slot in SDL's list of drivers (SDL_video.c). */
VideoBootStrap DUMMY_bootstrap = {
    WEBVID_DRIVER_NAME, "Rebondo's browser canvas",
    WEB_Available, WEB_CreateDevice
};
