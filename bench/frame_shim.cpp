// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Frame recorder, loaded into an unchanged rebondo (or the floor loop) with
// LD_PRELOAD; on Windows, which has no LD_PRELOAD, linked into a build of the
// game's own sources with --wrap (bench/CMakeLists.txt). It wraps SDL_Flip,
// SDL_Delay and SDL_UpperBlit, forwarding each to SDL, and:
// - times every flip; a play frame is a flip preceded by the 3 ms frame pause,
//   and the period between two play flips is kept unless a serve pause
//   (any longer delay) fell between them;
// - picks the menu entry by pushing the key in REBONDO_BENCH_KEY at the first
//   flip, and keeps the ball in play by pushing paddle keys: it reads the ball
//   and paddle positions from the destination rectangles of the blits;
// - after REBONDO_BENCH_FRAMES periods, writes one line of results to the file
//   REBONDO_BENCH_OUT and pushes Space, which ends the game.
// With REBONDO_BENCH_HOLD_MS it only holds each stage for that long, for
// the driver to measure what it costs: it writes "menu" to REBONDO_BENCH_OUT
// at the first flip, after the hold picks the mode and writes "play", and
// after another hold pushes Space; it steers nothing.
// Without REBONDO_BENCH_OUT it only forwards.
#include "median.h"
#include "push_key.h"
#include "rebondo.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Steering: keep the ball between top + 5 and top + 50 of a paddle, inside
// its contact box (top - 5 .. top + 60). In practice keep the left paddle
// clear of the top-left box (y up to 60) with a few rows to spare.
const int kKeepAbove = 5;
const int kKeepBelow = 50;
const int kCornerBoxBottom = kContactBottom + 6;

using flip_fn = int (*)(SDL_Surface *);
using mode_fn = SDL_Surface *(*)(int, int, int, Uint32);
using delay_fn = void (*)(Uint32);
using blit_fn = int (*)(SDL_Surface *, SDL_Rect *, SDL_Surface *, SDL_Rect *);

struct recorder {
    bool on = false;
    char key = 0;            // 'b' match, 'q' practice, 0: the floor loop
    size_t want = 0;         // periods to collect
    const char *out = nullptr;
    long long t0 = 0;        // the driver's clock just before fork, or 0
    long long hold = 0;      // ns each stage is held for, or 0: timing frames
    long long stage = 0;     // when the current stage began
    bool playing = false;

    long long first_flip = 0, last_flip = 0;
    bool last_was_play = false;
    bool pause_seen = false, serve_seen = false;
    int serves = 0;
    bool done = false;
    std::vector<long long> periods;

    // Positions drawn in the current frame (pre-clip destination rectangles).
    int blits_since_background = 0;
    bool have_ball = false, have_left = false, have_right = false;
    Sint16 ball_y = 0, left_y = 0, right_y = 0;
};

recorder rec;
bool ready = false;

long long now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

#ifdef _WIN32
// The first flip against the driver's clock: Wine's monotonic clock has
// another origin than Linux's, so both use the time of day there.
long long first_flip_ns()
{
    FILETIME ft;  // 100 ns units since 1601
    GetSystemTimePreciseAsFileTime(&ft);
    const long long ticks = (static_cast<long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return (ticks - 116444736000000000LL) * 100;
}
#else
long long first_flip_ns()
{
    return now_ns();
}

template <typename F> F next(const char *name)
{
    void *sym = dlsym(RTLD_NEXT, name);
    if (sym == nullptr) {
        std::fprintf(stderr, "frame_shim: %s not found\n", name);
        std::_Exit(2);
    }
    return reinterpret_cast<F>(sym);
}
#endif

// Read on the first wrapped call, once the library's globals are built.
void setup()
{
    if (ready)
        return;
    ready = true;
    rec.out = std::getenv("REBONDO_BENCH_OUT");
    if (rec.out == nullptr)
        return;
    rec.on = true;
    if (const char *k = std::getenv("REBONDO_BENCH_KEY"))
        rec.key = k[0];
    const char *n = std::getenv("REBONDO_BENCH_FRAMES");
    rec.want = n ? std::strtoul(n, nullptr, 10) : 2000;
    if (const char *t = std::getenv("REBONDO_BENCH_T0"))
        rec.t0 = std::strtoll(t, nullptr, 10);
    if (const char *h = std::getenv("REBONDO_BENCH_HOLD_MS"))
        rec.hold = std::strtoll(h, nullptr, 10) * 1000000LL;
    rec.periods.reserve(rec.want + 1);
}

void push_key(SDLKey key)
{
    push_key_event(key, KMOD_NONE, SDL_KEYDOWN);
}

long peak_rss_kib()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

void write_results()
{
    const std::vector<long long> &p = rec.periods;
    const long long median = median_of(p);
    const long long p90 = rank_of(p, 9, 10);
    FILE *f = std::fopen(rec.out, "w");
    if (f == nullptr)
        return;
    std::fprintf(f, "frames %zu median_ns %lld p90_ns %lld first_flip_ns %lld peak_rss_kib %ld serves %d\n",
                 p.size(), median, p90, rec.t0 ? rec.first_flip - rec.t0 : -1, peak_rss_kib(),
                 rec.serves);
    std::fclose(f);
}

// One press per paddle per frame, toward a position whose contact box holds
// the ball. In practice the left paddle keeps clear of the top-left box: a
// ball that reaches it inside both boxes goes through.
void steer()
{
    if (!rec.have_ball)
        return;
    const int y = rec.ball_y;
    if (rec.have_left) {
        const int top = rec.left_y;
        if (rec.key == 'q' && y <= kCornerBoxBottom) {
            if (top - kKeepAbove <= y)
                push_key(kKeyLeftDown);
        } else if (y < top + kKeepAbove) {
            push_key(kKeyLeftUp);
        } else if (y > top + kKeepBelow) {
            push_key(kKeyLeftDown);
        }
    }
    if (rec.have_right) {
        const int top = rec.right_y;
        if (y < top + kKeepAbove)
            push_key(kKeyRightUp);
        else if (y > top + kKeepBelow)
            push_key(kKeyRightDown);
    }
    static_assert(kKeepBelow < kContactBottom, "the ball must stay within the paddle's box");
}

// Tells the driver which stage has begun.
void mark(const char *stage)
{
    FILE *f = std::fopen(rec.out, "a");
    if (f == nullptr)
        return;
    std::fprintf(f, "%s\n", stage);
    std::fclose(f);
}

// Holding: the menu, then the mode nobody steers, then Space.
void hold_stage(long long t)
{
    if (rec.stage == 0) {
        rec.stage = t;
        mark("menu");
    } else if (t - rec.stage >= rec.hold && !rec.playing) {
        push_key(rec.key == 'b' ? kKeyMatch : kKeyPractice);
        rec.playing = true;
        rec.stage = t;
        mark("play");
    } else if (t - rec.stage >= rec.hold && rec.playing) {
        push_key(kKeyEndGame);
        rec.done = true;
    }
}

void on_flip(long long t)
{
    if (rec.hold > 0) {
        hold_stage(t);
        return;
    }
    if (rec.first_flip == 0) {
        rec.first_flip = first_flip_ns();
        if (rec.key != 0)
            push_key(rec.key == 'b' ? kKeyMatch : kKeyPractice);
    }
    const bool play = rec.pause_seen;
    if (play && rec.last_was_play) {
        if (rec.serve_seen)
            ++rec.serves;
        else
            rec.periods.push_back(t - rec.last_flip);
    }
    rec.last_flip = t;
    rec.last_was_play = play;
    rec.pause_seen = rec.serve_seen = false;

    if (play && rec.key != 0)
        steer();
    rec.have_ball = rec.have_left = rec.have_right = false;

    if (rec.periods.size() >= rec.want) {
        write_results();
        rec.done = true;
        if (rec.key != 0)
            push_key(kKeyEndGame);
    }
}

}  // namespace

#ifdef REBONDO_SHIM_LINKED
// Linked with --wrap=NAME (bench/CMakeLists.txt defines REBONDO_SHIM_LINKED
// for Windows): the game's calls come to __wrap_NAME, SDL's function is
// __real_NAME.
extern "C" {
int __real_SDL_Flip(SDL_Surface *);
void __real_SDL_Delay(Uint32);
int __real_SDL_UpperBlit(SDL_Surface *, SDL_Rect *, SDL_Surface *, SDL_Rect *);
}
#define SHIM(name) __wrap_##name
#define REAL(type, name) (&__real_##name)
#else
#define SHIM(name) name
#define REAL(type, name) next<type>(#name)
#endif

#ifndef REBONDO_SHIM_LINKED
// SDL 1.2 flips the screen itself inside SDL_SetVideoMode when it opens full
// screen (cleared to black), through the same SDL_Flip: not a frame of the
// game's, nor the first flip at which the menu key is pushed (a key pushed
// while the mode is set is lost). Linked with --wrap, the recorder never sees
// SDL's own calls.
static bool setting_mode = false;

extern "C" SDL_Surface *SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags)
{
    static const mode_fn real = REAL(mode_fn, SDL_SetVideoMode);
    setting_mode = true;
    SDL_Surface *s = real(w, h, bpp, flags);
    setting_mode = false;
    return s;
}
#else
static const bool setting_mode = false;
#endif

extern "C" int SHIM(SDL_Flip)(SDL_Surface *screen)
{
    static const flip_fn real = REAL(flip_fn, SDL_Flip);
    setup();
    if (rec.on && !rec.done && !setting_mode)
        on_flip(now_ns());
    return real(screen);
}

extern "C" void SHIM(SDL_Delay)(Uint32 ms)
{
    static const delay_fn real = REAL(delay_fn, SDL_Delay);
    setup();
    if (ms == kFramePauseMs)
        rec.pause_seen = true;
    else if (ms > kFramePauseMs)
        rec.serve_seen = true;
    real(ms);
}

// The background is blitted whole (no destination rectangle); after it come
// the left paddle, in the match the right paddle, and after the frame pause
// the ball.
extern "C" int SHIM(SDL_UpperBlit)(SDL_Surface *src, SDL_Rect *srcrect, SDL_Surface *dst, SDL_Rect *dstrect)
{
    static const blit_fn real = REAL(blit_fn, SDL_UpperBlit);
    setup();
    if (rec.on && dstrect != nullptr) {
        if (rec.pause_seen) {
            rec.have_ball = true;
            rec.ball_y = dstrect->y;
        } else if (rec.blits_since_background == 1) {
            rec.have_left = true;
            rec.left_y = dstrect->y;
        } else if (rec.blits_since_background == 2 && dstrect->x == kRightPaddleX) {
            rec.have_right = true;
            rec.right_y = dstrect->y;
        }
    }
    rec.blits_since_background = dstrect == nullptr ? 1 : rec.blits_since_background + 1;
    return real(src, srcrect, dst, dstrect);
}
