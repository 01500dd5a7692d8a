// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The desktop window, larger and full screen: a part of the frame enlarged
// into the window, the part that changed since the last flip, the place of
// the field in full screen, and the game's video mode and flips through the
// glue (window_video_mode(), window_flip()) on SDL's dummy driver. Below the
// glue sits this test's own record of what reaches SDL: the modes asked for
// (__real_SDL_SetVideoMode, which may refuse them), the flips passed on and
// the rectangles sent to the display (SDL_UpdateRects, through --wrap); and
// SDL's answer about the screen (SDL_GetVideoInfo, through --wrap), which
// the test can make that of a screen of unknown size on either library.
#include "changed_part.h"
#include "rebondo.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Mode {
    int w, h, bpp;
    Uint32 flags;
};

std::vector<Mode> modes;                     // asked of SDL, in order
std::vector<std::vector<SDL_Rect>> updates;  // each SDL_UpdateRects, its rectangles
int flips_passed;                            // flips passed on to SDL
bool refuse_full_screen;                     // SDL refuses full-screen modes
bool refuse_every_mode;                      // ... and every other
bool screen_size_unknown;                    // SDL tells no screen size (0 x 0)

}  // namespace

extern "C" {
void __real_SDL_UpdateRects(SDL_Surface *s, int n, SDL_Rect *r);
const SDL_VideoInfo *__real_SDL_GetVideoInfo();

SDL_Surface *__real_SDL_SetVideoMode(int w, int h, int bpp, Uint32 flags)
{
    modes.push_back({w, h, bpp, flags});
    if (refuse_every_mode || (refuse_full_screen && (flags & SDL_FULLSCREEN) != 0)) {
        SDL_SetError("refused by the test");
        return nullptr;
    }
    return SDL_SetVideoMode(w, h, bpp, flags);
}

int __real_SDL_Flip(SDL_Surface *s)
{
    flips_passed++;
    return SDL_Flip(s);
}

void __wrap_SDL_UpdateRects(SDL_Surface *s, int n, SDL_Rect *r)
{
    updates.emplace_back(r, r + n);
    __real_SDL_UpdateRects(s, n, r);
}

// SDL 1.2's dummy driver tells no screen size, sdl12-compat's a 1024 x 768
// one: the test says which it gets.
const SDL_VideoInfo *__wrap_SDL_GetVideoInfo()
{
    static SDL_VideoInfo unknown;
    const SDL_VideoInfo *info = __real_SDL_GetVideoInfo();
    if (!screen_size_unknown || info == nullptr)
        return info;
    unknown = *info;
    unknown.current_w = unknown.current_h = 0;
    return &unknown;
}
}

namespace {

// A surface of the game's 5-6-5 format, or 32-bit, each pixel its own value.
SDL_Surface *surface(int w, int h, int bpp)
{
    SDL_Surface *s = bpp == 16
        ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0)
        : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    EXPECT_NE(s, nullptr) << SDL_GetError();
    return s;
}

Uint32 get(const SDL_Surface *s, int x, int y)
{
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    std::memcpy(&v, p, s->format->BytesPerPixel);  // little-endian
    return v;
}

void put(SDL_Surface *s, int x, int y, Uint32 v)
{
    Uint8 *p = static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    std::memcpy(p, &v, s->format->BytesPerPixel);
}

void fill_numbered(SDL_Surface *s)
{
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            put(s, x, y, 0x100 + 7 * (y * s->w + x));
}

// The window pixels that are not the frame's pixel inside the enlarged
// rectangle r (blocks of at.n from at.x, at.y), or not `outside` elsewhere;
// at most a few.
std::vector<std::string> wrong_pixels(const SDL_Surface *frame, const SDL_Surface *window,
                                      const field_place &at, const SDL_Rect &r, Uint32 outside)
{
    std::vector<std::string> wrong;
    const int n = at.n;
    for (int y = 0; y < window->h && wrong.size() < 5; y++)
        for (int x = 0; x < window->w && wrong.size() < 5; x++) {
            const int fx = x - at.x, fy = y - at.y;
            const bool inside = fx >= r.x * n && fx < (r.x + r.w) * n && fy >= r.y * n
                                && fy < (r.y + r.h) * n;
            const Uint32 want = inside ? get(frame, fx / n, fy / n) : outside;
            if (get(window, x, y) != want)
                wrong.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
        }
    return wrong;
}

std::vector<int> rect(const SDL_Rect &r)
{
    return {r.x, r.y, r.w, r.h};
}

struct RectCase {
    field_place at;
    int bpp;
    SDL_Rect r;
    friend void PrintTo(const RectCase &c, std::ostream *os)
    {
        *os << "scale " << c.at.n << " at (" << c.at.x << ", " << c.at.y << "), " << c.bpp
            << "-bit, " << c.r.w << " x " << c.r.h << " at (" << c.r.x << ", " << c.r.y << ")";
    }
};

class ScaleRectTest : public ::testing::TestWithParam<RectCase> {};

// Only the rectangle is written, every pixel as an n x n block, at the
// field's place, whatever the pitch (a 5-pixel 16-bit row is padded to 12
// bytes).
TEST_P(ScaleRectTest, WritesTheRectangleAsBlocksAndNothingElse)
{
    const RectCase c = GetParam();
    SDL_Surface *frame = surface(5, 3, c.bpp);
    SDL_Surface *window = surface(5 * c.at.n + 2 * c.at.x, 3 * c.at.n + 2 * c.at.y, c.bpp);
    fill_numbered(frame);
    SDL_FillRect(window, nullptr, 0x1234);
    scale_rect(frame, window, c.at, c.r);
    EXPECT_EQ(wrong_pixels(frame, window, c.at, c.r, 0x1234), std::vector<std::string>{});
    SDL_FreeSurface(frame);
    SDL_FreeSurface(window);
}

INSTANTIATE_TEST_SUITE_P(Scale, ScaleRectTest, ::testing::Values(
    RectCase{{2, 0, 0}, 16, {0, 0, 5, 3}}, RectCase{{3, 0, 0}, 16, {1, 1, 3, 2}},
    RectCase{{8, 0, 0}, 16, {4, 2, 1, 1}}, RectCase{{1, 0, 0}, 16, {2, 0, 2, 3}},
    RectCase{{3, 0, 0}, 32, {1, 0, 2, 2}}, RectCase{{4, 0, 3}, 16, {0, 0, 5, 3}},
    RectCase{{2, 5, 1}, 16, {3, 1, 2, 2}}, RectCase{{2, 1, 2}, 32, {0, 2, 5, 1}}));

struct PlaceCase {
    int screen_w, screen_h;
    field_place want;
    friend void PrintTo(const PlaceCase &c, std::ostream *os)
    {
        *os << c.screen_w << " x " << c.screen_h;
    }
};

class FullScreenPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(FullScreenPlaceTest, LargestWholeScaleCentred)
{
    const PlaceCase c = GetParam();
    const field_place got = full_screen_place(c.screen_w, c.screen_h, 320, 240);
    EXPECT_EQ((std::vector<int>{got.n, got.x, got.y}), (std::vector<int>{c.want.n, c.want.x, c.want.y}));
}

INSTANTIATE_TEST_SUITE_P(Scale, FullScreenPlaceTest, ::testing::Values(
    PlaceCase{1280, 1024, {4, 0, 32}}, PlaceCase{1920, 1080, {4, 320, 60}},
    PlaceCase{1366, 768, {3, 203, 24}}, PlaceCase{2560, 1440, {6, 320, 0}},
    PlaceCase{800, 600, {2, 80, 60}}, PlaceCase{320, 240, {1, 0, 0}},
    PlaceCase{319, 240, {0, 0, 0}}, PlaceCase{0, 0, {0, 0, 0}}));

// One byte of a pixel changed: x, y, which byte and by what.
struct ByteChange {
    int x, y, byte;
    Uint8 by;
};

struct ChangeCase {
    const char *name;
    int bpp;
    SDL_Rect within;                 // the part of the frame looked at
    std::vector<ByteChange> changes;
    SDL_Rect part;                   // the part reported; w 0 for none
    friend void PrintTo(const ChangeCase &c, std::ostream *os) { *os << c.name; }
};

class ChangedPartTest : public ::testing::TestWithParam<ChangeCase> {};

// A 7 x 5 frame: the reported part bounds every pixel of which any byte
// changed, a byte at a pixel's either end counting for that pixel alone,
// and what was reported is then shown.
TEST_P(ChangedPartTest, BoundsTheChangedPixelsAndRecordsThem)
{
    const ChangeCase &c = GetParam();
    SDL_Surface *frame = surface(7, 5, c.bpp);
    fill_numbered(frame);
    const size_t size = static_cast<size_t>(frame->pitch) * frame->h;
    std::vector<Uint8> shown(static_cast<const Uint8 *>(frame->pixels),
                             static_cast<const Uint8 *>(frame->pixels) + size);
    const int bytes = frame->format->BytesPerPixel;
    for (const ByteChange &b : c.changes)
        static_cast<Uint8 *>(frame->pixels)[b.y * frame->pitch + b.x * bytes + b.byte] ^= b.by;
    SDL_Rect r = c.within;
    const Uint8 *pixels = static_cast<const Uint8 *>(frame->pixels);
    const bool changed = rebondo_changed_part(pixels, shown.data(), frame->pitch, bytes, &r) != 0;
    ASSERT_EQ(changed, c.part.w != 0);
    if (changed) {
        EXPECT_EQ(rect(r), rect(c.part));
    }
    // Within the part looked at, what changed is now shown: the same frame
    // again has no change there.
    SDL_Rect again = c.within;
    EXPECT_EQ(rebondo_changed_part(pixels, shown.data(), frame->pitch, bytes, &again), 0)
        << "left unrecorded: " << ::testing::PrintToString(rect(again));
    SDL_FreeSurface(frame);
}

const SDL_Rect kWhole = {0, 0, 7, 5};

INSTANTIATE_TEST_SUITE_P(Scale, ChangedPartTest, ::testing::Values(
    ChangeCase{"none", 16, kWhole, {}, {0, 0, 0, 0}},
    ChangeCase{"low_byte", 16, kWhole, {{3, 2, 0, 0x01}}, {3, 2, 1, 1}},
    ChangeCase{"high_byte", 16, kWhole, {{3, 2, 1, 0x80}}, {3, 2, 1, 1}},
    // The first changed byte is a pixel's last, the last changed byte a
    // pixel's first: each rounds to its own pixel, not a neighbour.
    ChangeCase{"high_byte_then_low_byte", 16, kWhole, {{2, 1, 1, 0x01}, {5, 1, 0, 0x01}}, {2, 1, 4, 1}},
    ChangeCase{"corners", 16, kWhole, {{0, 0, 0, 0x01}, {6, 4, 1, 0x01}}, {0, 0, 7, 5}},
    ChangeCase{"two_rows_apart", 16, kWhole, {{5, 1, 1, 0x10}, {2, 3, 0, 0x10}}, {2, 1, 4, 3}},
    ChangeCase{"last_byte", 16, kWhole, {{6, 4, 1, 0x01}}, {6, 4, 1, 1}},
    ChangeCase{"middle_byte_32bit", 32, kWhole, {{4, 0, 2, 0x01}, {1, 2, 1, 0x01}}, {1, 0, 4, 3}},
    // A part of the frame (the browser's updates): changes outside it are
    // not looked at, the answer is in frame coordinates.
    ChangeCase{"within_a_part", 16, {2, 1, 4, 3}, {{3, 2, 1, 0x01}, {0, 0, 0, 0x01}}, {3, 2, 1, 1}},
    ChangeCase{"only_outside_the_part", 16, {2, 1, 4, 3}, {{6, 4, 0, 0x01}}, {0, 0, 0, 0}}),
    [](const auto &info) { return std::string(info.param.name); });

// The game's own calls through the glue, on the dummy driver, with the
// record below it cleared.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        _putenv_s("SDL_VIDEODRIVER", "dummy");
#else
        setenv("SDL_VIDEODRIVER", "dummy", 1);
#endif
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        modes.clear();
        updates.clear();
        flips_passed = 0;
        refuse_full_screen = refuse_every_mode = screen_size_unknown = false;
        set_screen_size(1280, 1024);
        set_full_screen(false);
    }
    void TearDown() override
    {
        set_window_scale(1);
        set_full_screen(false);
        SDL_Quit();
    }

    // Opens the game's video mode as init() does; screen is the game's.
    SDL_Surface *open(int scale, bool full)
    {
        set_window_scale(scale);
        set_full_screen(full);
        screen = window_video_mode(320, 240, 16, SDL_DOUBLEBUF);
        EXPECT_NE(screen, nullptr) << SDL_GetError();
        return screen;
    }

    // The key a player presses, seen by the glue, then the game's flip.
    static void press_and_flip(SDLKey key, SDLMod mod)
    {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        EXPECT_TRUE(take_window_key(e));
        e.type = SDL_KEYUP;
        EXPECT_TRUE(take_window_key(e));
        EXPECT_EQ(window_flip(screen), 0);
    }
};

TEST_F(WindowTest, ScaleOneIsTheGameWindowItself)
{
    SDL_Surface *s = open(1, false);
    EXPECT_EQ(s, SDL_GetVideoSurface());
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].flags, static_cast<Uint32>(SDL_DOUBLEBUF));  // the game's own flags
    EXPECT_EQ(window_flip(s), 0);
    EXPECT_EQ(flips_passed, 1);
    EXPECT_TRUE(updates.empty());  // SDL_Flip alone sends the frame
}

// Each frame sends what changed and nothing else: the whole frame first, then
// only the changed part, then an update of nothing (which paces the menu on
// X11); the window keeps a single buffer, and the flip still reaches SDL.
TEST_F(WindowTest, LargerWindowSendsOnlyWhatChanged)
{
    for (int n : {2, 3, 8}) {
        SCOPED_TRACE("scale " + std::to_string(n));
        modes.clear();
        updates.clear();
        flips_passed = 0;
        SDL_Surface *frame = open(n, false);
        const SDL_Surface *window = SDL_GetVideoSurface();
        ASSERT_NE(frame, window);
        ASSERT_EQ(modes.size(), 1u);
        EXPECT_EQ((std::vector<int>{modes[0].w, modes[0].h, modes[0].bpp}),
                  (std::vector<int>{320 * n, 240 * n, 16}));
        EXPECT_EQ(modes[0].flags & SDL_DOUBLEBUF, 0u) << "a page-flipped window loses the parts not sent";
        EXPECT_EQ((std::vector<int>{frame->w, frame->h, frame->format->BitsPerPixel}),
                  (std::vector<int>{320, 240, 16}));
        EXPECT_EQ(frame->format->Gmask, window->format->Gmask);

        const SDL_Rect all = {0, 0, 320, 240};
        const field_place at = {n, 0, 0};
        fill_numbered(frame);
        EXPECT_EQ(window_flip(frame), 0);
        EXPECT_EQ(wrong_pixels(frame, window, at, all, 0), std::vector<std::string>{});
        SDL_Rect ball = {300, 7, 5, 4};
        SDL_FillRect(frame, &ball, 0xFFE0);
        put(frame, 2, 239, 0x001F);
        EXPECT_EQ(window_flip(frame), 0);
        EXPECT_EQ(wrong_pixels(frame, window, at, all, 0), std::vector<std::string>{});
        EXPECT_EQ(window_flip(frame), 0);  // nothing changed

        ASSERT_EQ(updates.size(), 3u);
        ASSERT_EQ(updates[0].size(), 1u);
        EXPECT_EQ(rect(updates[0][0]), (std::vector<int>{0, 0, 320 * n, 240 * n}));
        ASSERT_EQ(updates[1].size(), 1u);
        EXPECT_EQ(rect(updates[1][0]), (std::vector<int>{2 * n, 7 * n, 303 * n, 233 * n}));
        EXPECT_TRUE(updates[2].empty());
        EXPECT_EQ(flips_passed, 3);
    }
}

// An 8-bit window: the frame has the window's palette, so its pixel values
// mean the same colours there.
TEST_F(WindowTest, PaletteWindowGivesTheFrameItsColours)
{
    set_window_scale(2);
    screen = window_video_mode(320, 240, 8, 0);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    const SDL_Surface *window = SDL_GetVideoSurface();
    ASSERT_NE(window->format->palette, nullptr);
    ASSERT_NE(screen->format->palette, nullptr);
    const SDL_Palette *want = window->format->palette, *got = screen->format->palette;
    ASSERT_EQ(got->ncolors, want->ncolors);
    int differing = 0;
    for (int i = 0; i < want->ncolors; i++) {
        const SDL_Color a = want->colors[i], b = got->colors[i];
        differing += a.r != b.r || a.g != b.g || a.b != b.b;
    }
    EXPECT_EQ(differing, 0);
    put(screen, 10, 20, 0xE3);
    EXPECT_EQ(window_flip(screen), 0);
    EXPECT_EQ(get(window, 21, 41), 0xE3u);
}

// Started in full screen: the screen's own size, the field at scale 4 from
// y 32 on black, the pointer hidden; Alt+Enter and F11 go back to the window
// at its scale and come again, each time showing the whole frame at once.
TEST_F(WindowTest, FullScreenAndBackShowTheWholeFrame)
{
    SDL_Surface *frame = open(2, true);
    fill_numbered(frame);
    EXPECT_EQ(window_flip(frame), 0);
    const SDL_Rect all = {0, 0, 320, 240};
    const field_place full = {4, 0, 32}, windowed = {2, 0, 0};
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ((std::vector<int>{modes[0].w, modes[0].h}), (std::vector<int>{1280, 1024}));
    EXPECT_EQ(modes[0].flags & (SDL_FULLSCREEN | SDL_DOUBLEBUF), static_cast<Uint32>(SDL_FULLSCREEN));
    EXPECT_EQ(wrong_pixels(frame, SDL_GetVideoSurface(), full, all, 0), std::vector<std::string>{});
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

    const struct {
        SDLKey key;
        SDLMod mod;
        bool full;
    } steps[] = {{SDLK_RETURN, KMOD_LALT, false}, {SDLK_F11, KMOD_NONE, true},
                 {SDLK_F11, KMOD_NONE, false}, {SDLK_RETURN, KMOD_RALT, true}};
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.full ? "to full screen by " : "to the window by ")
                     + SDL_GetKeyName(step.key));
        updates.clear();
        put(frame, 100, 100, get(frame, 100, 100) ^ 0x0101);  // a frame that changed
        press_and_flip(step.key, step.mod);
        EXPECT_EQ(screen, frame) << "the game keeps its surface";
        const SDL_Surface *window = SDL_GetVideoSurface();
        const Mode &m = modes.back();
        EXPECT_EQ((std::vector<int>{m.w, m.h, m.bpp}),
                  step.full ? (std::vector<int>{1280, 1024, 16}) : (std::vector<int>{640, 480, 16}));
        EXPECT_EQ(m.flags & (SDL_FULLSCREEN | SDL_DOUBLEBUF), step.full ? SDL_FULLSCREEN : 0u);
        EXPECT_EQ(wrong_pixels(frame, window, step.full ? full : windowed, all, 0),
                  std::vector<std::string>{});
        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(rect(updates.back().at(0)), (std::vector<int>{0, 0, window->w, window->h}));
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), step.full ? SDL_DISABLE : SDL_ENABLE);
    }
    EXPECT_EQ(modes.size(), 5u);
}

// From the game's own scale-1 window, the first switch hands the game a
// surface of the glue's that holds what the window showed.
TEST_F(WindowTest, ScaleOneWindowTakenOverAtTheFirstSwitch)
{
    SDL_Surface *own = open(1, false);
    fill_numbered(own);
    std::vector<Uint32> before;
    for (int x = 0; x < 320; x += 13)
        before.push_back(get(own, x, 200));
    EXPECT_EQ(window_flip(own), 0);
    press_and_flip(SDLK_F11, KMOD_NONE);
    ASSERT_NE(screen, own);
    ASSERT_NE(screen, SDL_GetVideoSurface());
    std::vector<Uint32> after;
    for (int x = 0; x < 320; x += 13)
        after.push_back(get(screen, x, 200));
    EXPECT_EQ(after, before);
    EXPECT_EQ(wrong_pixels(screen, SDL_GetVideoSurface(), {4, 0, 32}, {0, 0, 320, 240}, 0),
              std::vector<std::string>{});
    press_and_flip(SDLK_F11, KMOD_NONE);  // back: a 320 x 240 window of one-pixel blocks
    EXPECT_EQ((std::vector<int>{modes.back().w, modes.back().h}), (std::vector<int>{320, 240}));
    EXPECT_EQ(wrong_pixels(screen, SDL_GetVideoSurface(), {1, 0, 0}, {0, 0, 320, 240}, 0),
              std::vector<std::string>{});
}

// Where full screen cannot be had the game stays in its window and goes on.
TEST_F(WindowTest, NoFullScreenKeepsTheWindow)
{
    const struct {
        const char *why;
        int screen_w, screen_h;
        bool refused;
        size_t tries;  // modes asked of SDL at the switch
    } cases[] = {{"refused by SDL", 1280, 1024, true, 2},
                 {"the screen's size unknown", 0, 0, false, 1},
                 {"a screen smaller than the field", 300, 200, false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        SDL_Quit();  // a screen as the dummy driver starts it
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // 0 x 0: read from SDL at the first mode, which then tells no size.
        screen_size_unknown = c.screen_w == 0;
        set_screen_size(c.screen_w, c.screen_h);
        refuse_full_screen = c.refused;
        modes.clear();
        SDL_Surface *frame = open(3, false);
        fill_numbered(frame);
        EXPECT_EQ(window_flip(frame), 0);
        press_and_flip(SDLK_F11, KMOD_NONE);
        ASSERT_EQ(modes.size(), 1 + c.tries);
        const Mode &m = modes.back();
        EXPECT_EQ((std::vector<int>{m.w, m.h}), (std::vector<int>{960, 720}));
        EXPECT_EQ(m.flags & SDL_FULLSCREEN, 0u);
        EXPECT_EQ(wrong_pixels(frame, SDL_GetVideoSurface(), {3, 0, 0}, {0, 0, 320, 240}, 0),
                  std::vector<std::string>{});
        // Started in full screen: the window from the start.
        modes.clear();
        open(3, true);
        EXPECT_EQ((std::vector<int>{modes.back().w, modes.back().h}), (std::vector<int>{960, 720}));
    }
}

// Keys: Alt+Enter and F11 are the glue's, pressed or released; Enter alone,
// Alt alone and the game's keys with Alt are the game's.
TEST(WindowKeyTest, TakesAltEnterAndF11Only)
{
    const struct {
        Uint8 type;
        SDLKey key;
        SDLMod mod;
        bool taken;
    } cases[] = {
        {SDL_KEYDOWN, SDLK_F11, KMOD_NONE, true},      {SDL_KEYUP, SDLK_F11, KMOD_NONE, true},
        {SDL_KEYDOWN, SDLK_F11, KMOD_LSHIFT, true},    {SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, true},
        {SDL_KEYDOWN, SDLK_RETURN, KMOD_RALT, true},   {SDL_KEYUP, SDLK_RETURN, KMOD_LALT, true},
        {SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, false},  {SDL_KEYDOWN, SDLK_LALT, KMOD_LALT, false},
        {SDL_KEYDOWN, SDLK_q, KMOD_LALT, false},       {SDL_KEYDOWN, SDLK_F10, KMOD_NONE, false},
        {SDL_KEYDOWN, SDLK_RETURN, KMOD_LCTRL, false}, {SDL_MOUSEBUTTONDOWN, SDLK_UNKNOWN, KMOD_NONE, false},
    };
    for (const auto &c : cases) {
        SDL_Event e = {};
        e.type = c.type;
        if (c.type == SDL_KEYDOWN || c.type == SDL_KEYUP) {
            e.key.keysym.sym = c.key;
            e.key.keysym.mod = c.mod;
        }
        EXPECT_EQ(take_window_key(e), c.taken) << SDL_GetKeyName(c.key) << " mod " << c.mod
                                               << (c.type == SDL_KEYUP ? " up" : "");
        if (c.taken && c.type == SDL_KEYDOWN) {
            e.type = SDL_KEYDOWN;
            take_window_key(e);  // a second press in the same frame takes the switch back
        }
    }
}

// A video mode the glue cannot open names what it asked for.
TEST_F(WindowTest, RefusedModesNameWhatWasAskedFor)
{
    refuse_every_mode = true;
    EXPECT_EXIT(open(3, false), ::testing::ExitedWithCode(1),
                "^rebondo: cannot open a 960x720 16-bit window: refused by the test\n$");
    EXPECT_EXIT(open(2, true), ::testing::ExitedWithCode(1),
                "^rebondo: cannot open a 640x480 16-bit window: refused by the test\n$");
}

}  // namespace
