// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The larger window: a part of the frame enlarged into the window, the part
// that changed since the last flip, and the game's SDL_SetVideoMode and
// SDL_Flip through the glue's wrappers (this program is linked with the same
// --wrap as the game), on SDL's dummy video driver.
#include "scale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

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

// The window pixels that are not the frame's pixel (x / n, y / n) inside
// the enlarged rectangle, or not `outside` elsewhere; at most a few.
std::vector<std::string> wrong_pixels(const SDL_Surface *frame, const SDL_Surface *window, int n,
                                      const SDL_Rect &r, Uint32 outside)
{
    std::vector<std::string> wrong;
    for (int y = 0; y < window->h && wrong.size() < 5; y++)
        for (int x = 0; x < window->w && wrong.size() < 5; x++) {
            const bool inside = x >= r.x * n && x < (r.x + r.w) * n && y >= r.y * n && y < (r.y + r.h) * n;
            const Uint32 want = inside ? get(frame, x / n, y / n) : outside;
            if (get(window, x, y) != want)
                wrong.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ")");
        }
    return wrong;
}

struct RectCase {
    int n, bpp;
    SDL_Rect r;
    friend void PrintTo(const RectCase &c, std::ostream *os)
    {
        *os << "scale " << c.n << ", " << c.bpp << "-bit, " << c.r.w << " x " << c.r.h << " at ("
            << c.r.x << ", " << c.r.y << ")";
    }
};

class ScaleRectTest : public ::testing::TestWithParam<RectCase> {};

// Only the rectangle is written, every pixel as an n x n block, whatever
// the pitch (a 5-pixel 16-bit row is padded to 12 bytes).
TEST_P(ScaleRectTest, WritesTheRectangleAsBlocksAndNothingElse)
{
    const RectCase c = GetParam();
    SDL_Surface *frame = surface(5, 3, c.bpp);
    SDL_Surface *window = surface(5 * c.n, 3 * c.n, c.bpp);
    fill_numbered(frame);
    SDL_FillRect(window, nullptr, 0x1234);
    scale_rect(frame, window, c.n, c.r);
    EXPECT_EQ(wrong_pixels(frame, window, c.n, c.r, 0x1234), std::vector<std::string>{});
    SDL_FreeSurface(frame);
    SDL_FreeSurface(window);
}

INSTANTIATE_TEST_SUITE_P(Scale, ScaleRectTest, ::testing::Values(
    RectCase{2, 16, {0, 0, 5, 3}}, RectCase{3, 16, {1, 1, 3, 2}}, RectCase{8, 16, {4, 2, 1, 1}},
    RectCase{1, 16, {2, 0, 2, 3}}, RectCase{3, 32, {1, 0, 2, 2}}));

struct ChangeCase {
    const char *name;
    std::vector<SDL_Rect> pixels;  // pixels changed (w, h unused)
    SDL_Rect part;                 // the part reported; w 0 for none
    friend void PrintTo(const ChangeCase &c, std::ostream *os) { *os << c.name; }
};

class ChangedPartTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedPartTest, BoundsTheChangedPixelsAndRecordsThem)
{
    const ChangeCase &c = GetParam();
    SDL_Surface *frame = surface(7, 5, 16);
    fill_numbered(frame);
    std::vector<Uint8> shown(static_cast<const Uint8 *>(frame->pixels),
                             static_cast<const Uint8 *>(frame->pixels) + frame->pitch * frame->h);
    for (const SDL_Rect &p : c.pixels)
        put(frame, p.x, p.y, get(frame, p.x, p.y) ^ 0x8001);  // the low byte, or the high one
    SDL_Rect r = {0, 0, 7, 5};
    const bool changed = changed_part(frame, shown.data(), r);
    ASSERT_EQ(changed, c.part.w != 0);
    if (changed) {
        EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}),
                  (std::vector<int>{c.part.x, c.part.y, c.part.w, c.part.h}));
    }
    // What was reported is now shown: the same frame again has no change.
    EXPECT_EQ(std::memcmp(shown.data(), frame->pixels, shown.size()), 0);
    SDL_Rect again = {0, 0, 7, 5};
    EXPECT_FALSE(changed_part(frame, shown.data(), again));
    SDL_FreeSurface(frame);
}

INSTANTIATE_TEST_SUITE_P(Scale, ChangedPartTest, ::testing::Values(
    ChangeCase{"none", {}, {0, 0, 0, 0}},
    ChangeCase{"one_pixel", {{3, 2, 0, 0}}, {3, 2, 1, 1}},
    ChangeCase{"corners", {{0, 0, 0, 0}, {6, 4, 0, 0}}, {0, 0, 7, 5}},
    ChangeCase{"two_rows_apart", {{5, 1, 0, 0}, {2, 3, 0, 0}}, {2, 1, 4, 3}},
    ChangeCase{"last_pixel", {{6, 4, 0, 0}}, {6, 4, 1, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

// The game's own calls, through the wrappers.
class WrappedVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef _WIN32
        _putenv_s("SDL_VIDEODRIVER", "dummy");
#else
        setenv("SDL_VIDEODRIVER", "dummy", 1);
#endif
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        set_window_scale(1);
        SDL_Quit();
    }
};

TEST_F(WrappedVideoTest, ScaleOneIsTheWindowItself)
{
    set_window_scale(1);
    SDL_Surface *screen = SDL_SetVideoMode(320, 240, 16, SDL_DOUBLEBUF);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    EXPECT_EQ(screen, SDL_GetVideoSurface());
    EXPECT_EQ(SDL_Flip(screen), 0);
}

TEST_F(WrappedVideoTest, LargerWindowShowsEachFrameInBlocks)
{
    for (int n : {2, 3, 8}) {
        SCOPED_TRACE("scale " + std::to_string(n));
        set_window_scale(n);
        SDL_Surface *screen = SDL_SetVideoMode(320, 240, 16, SDL_DOUBLEBUF);
        ASSERT_NE(screen, nullptr) << SDL_GetError();
        const SDL_Surface *window = SDL_GetVideoSurface();
        ASSERT_NE(screen, window);
        EXPECT_EQ((std::vector<int>{screen->w, screen->h, screen->format->BitsPerPixel}),
                  (std::vector<int>{320, 240, 16}));
        EXPECT_EQ((std::vector<int>{window->w, window->h, window->format->BitsPerPixel}),
                  (std::vector<int>{320 * n, 240 * n, 16}));
        EXPECT_EQ(screen->format->Gmask, window->format->Gmask);

        // The first flip shows the whole frame, later ones what changed.
        const SDL_Rect all = {0, 0, 320, 240};
        fill_numbered(screen);
        EXPECT_EQ(SDL_Flip(screen), 0);
        EXPECT_EQ(wrong_pixels(screen, window, n, all, 0), std::vector<std::string>{});
        SDL_Rect ball = {300, 7, 5, 4};
        SDL_FillRect(screen, &ball, 0xFFE0);
        put(screen, 0, 239, 0x001F);
        EXPECT_EQ(SDL_Flip(screen), 0);
        EXPECT_EQ(wrong_pixels(screen, window, n, all, 0), std::vector<std::string>{});
        EXPECT_EQ(SDL_Flip(screen), 0);  // nothing changed
        EXPECT_EQ(wrong_pixels(screen, window, n, all, 0), std::vector<std::string>{});
    }
}

}  // namespace
