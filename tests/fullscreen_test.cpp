// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Full screen changes nothing of the game: the menu and both play loops run
// with the desktop glue's window and keys between the harness and SDL (this
// program is linked with the executable's --wrap over SDL_PollEvent, and the
// harness passes the game's video mode and flips on to the glue), and a run
// with Alt+Enter and F11 pressed at chosen flips records the same calls
// (every blit and its place, every pause with the game's state, every flip)
// as the same run without them. After each flip the test notes what the
// window is, so that it sees the switches happen.
#include "harness.h"
#include "window.h"

#include <sstream>

namespace {

struct Toggle {
    int after_flip;
    SDLKey key;
    SDLMod mod;
};

std::vector<Toggle> toggles;  // pressed in the run under way
int flips_seen;

// The glue's flip, then the window noted and the toggles due pressed.
int flip_through_glue(SDL_Surface *s)
{
    const int result = window_flip(s);
    const SDL_Surface *w = SDL_GetVideoSurface();
    record_note("window", w->w, w->h, (w->flags & SDL_FULLSCREEN) != 0);
    ++flips_seen;
    for (const Toggle &t : toggles)
        if (t.after_flip == flips_seen) {
            push_key(t.key, t.mod);
            push_key(t.key, t.mod, SDL_KEYUP);
        }
    return result;
}

// The game's window starts at scale 1 on a 1280 x 1024 screen, before the
// harness opens it for the first test.
const bool kGlueBelow = (video_mode_below = window_video_mode, flip_below = flip_through_glue,
                         set_screen_size(1280, 1024), true);

bool is_note(const Call &c)
{
    return c.kind == Call::kCall && std::string(c.name) == "window";
}

// Every call of the game with what the harness knows of it.
std::vector<std::string> game_calls(const std::vector<Call> &t)
{
    std::vector<std::string> out;
    for (const Call &c : t) {
        if (is_note(c))
            continue;
        std::ostringstream s;
        switch (c.kind) {
        case Call::kBlit:
            s << "blit " << c.image << " " << c.x << "," << c.y << " " << c.clipped.x << ","
              << c.clipped.y << "," << c.clipped.w << "," << c.clipped.h;
            break;
        case Call::kDelay:
            s << "delay " << c.ms << " ball " << c.ball_at.x << "," << c.ball_at.y << ","
              << c.ball_at.dx << "," << c.ball_at.dy << " paddles " << c.left.y << "," << c.right.y;
            break;
        case Call::kFlip: s << "flip"; break;
        case Call::kCall: s << c.name << " " << c.text; break;
        }
        out.push_back(s.str());
    }
    return out;
}

// The flips after which the window was another than after the flip before.
std::vector<int> switches(const std::vector<Call> &t)
{
    std::vector<int> out;
    long last = -1;
    int flip = 0;
    for (const Call &c : t)
        if (is_note(c)) {
            ++flip;
            const long state = c.arg[0] * 10000 + c.arg[1] * 10 + c.arg[2];
            if (last != -1 && state != last)
                out.push_back(flip);
            last = state;
        }
    return out;
}

// The window after the last flip: "1280x1024 full screen" or "320x240".
std::string last_window(const std::vector<Call> &t)
{
    for (auto c = t.rbegin(); c != t.rend(); ++c)
        if (is_note(*c))
            return std::to_string(c->arg[0]) + "x" + std::to_string(c->arg[1])
                   + (c->arg[2] ? " full screen" : "");
    return "none";
}

struct LoopCase {
    const char *name;
    void (*loop)();
    int frames;
    std::vector<SDLKey> first_keys;  // pressed at the first frame
};

class FullScreenReplayTest : public GameTest, public ::testing::WithParamInterface<LoopCase> {
protected:
    // The loop's calls and notes for `frames` frames, a serve among them,
    // with the toggles pressed (and F11 in the first serve's pause) or not.
    std::vector<Call> run(bool with_toggles)
    {
        const LoopCase &c = GetParam();
        trace_clear();
        Script s;
        s.stop_after = c.frames;
        s.at_frame[1] = c.first_keys;
        if (with_toggles)
            s.at_serve[1] = {SDLK_F11};
        toggles.clear();
        if (with_toggles)
            toggles = {{10, SDLK_F11, KMOD_NONE}, {30, SDLK_RETURN, KMOD_LALT},
                       {31, SDLK_F11, KMOD_NONE}, {60, SDLK_RETURN, KMOD_RALT}};
        flips_seen = 0;
        script_set(s);
        EXPECT_GAME_EXIT(c.loop(), 0, ::testing::IsEmpty());
        return trace();
    }
};

TEST_P(FullScreenReplayTest, TogglesChangeNoCallOfTheGame)
{
    ASSERT_TRUE(kGlueBelow);
    const std::vector<Call> without = run(false), with = run(true);
    EXPECT_EQ(game_calls(with), game_calls(without));
    ASSERT_GT(count_delays(without, kServePauseMs), 0) << "no serve in the run";
    EXPECT_EQ(switches(without), std::vector<int>{});
    // Each press switches at the flip after it; F11 in the serve's pause at
    // the flip that ends the serve's frame.
    const std::vector<int> switched = switches(with);
    ASSERT_EQ(switched.size(), 5u) << ::testing::PrintToString(switched);
    EXPECT_EQ(std::vector<int>(switched.begin(), switched.begin() + 4), (std::vector<int>{11, 31, 32, 61}));
    EXPECT_EQ(last_window(with), "1280x1024 full screen");
    EXPECT_EQ(last_window(without), "320x240");
}

// The ball leaves the field on the right at frame 305 in the match; in
// practice, with the paddle moved out of its way, on the left at frame 620.
INSTANTIATE_TEST_SUITE_P(Loops, FullScreenReplayTest, ::testing::Values(
    LoopCase{"match", play_match, 340, {SDLK_q, SDLK_UP}},
    LoopCase{"practice", play_practice, 640, {SDLK_a, SDLK_a, SDLK_a, SDLK_a}}),
    [](const auto &info) { return std::string(info.param.name); });

using FullScreenMenuTest = GameTest;

// In the menu too: the same calls, and the game never saw the keys.
TEST_F(FullScreenMenuTest, TogglesInTheMenuChangeNoCallOfTheGame)
{
    std::vector<std::vector<Call>> runs;
    for (bool with_toggles : {false, true}) {
        trace_clear();
        if (menu != nullptr) {
            SDL_FreeSurface(menu);
            menu = nullptr;
        }
        menu1 = kMenuNone;
        Script s;
        s.at_flip[40] = {SDLK_b};
        script_set(s);
        toggles.clear();
        if (with_toggles)
            toggles = {{5, SDLK_F11, KMOD_NONE}, {6, SDLK_RETURN, KMOD_LALT}, {20, SDLK_F11, KMOD_NONE},
                       {25, SDLK_RETURN, KMOD_LALT}};
        flips_seen = 0;
        init_menu();
        EXPECT_EQ(menu1, kMenuMatch);
        runs.push_back(trace());
    }
    EXPECT_EQ(game_calls(runs[1]), game_calls(runs[0]));
    EXPECT_EQ(switches(runs[1]), (std::vector<int>{6, 7, 21, 26}));
    EXPECT_EQ(last_window(runs[1]), "320x240");
}

// Whatever ran before, a test starts with the game drawing straight into
// its own 320 x 240 window, as the game does at scale 1 (the menu's toggles
// above leave `screen` pointed at a surface of the glue's).
TEST_F(FullScreenMenuTest, EveryTestStartsInTheGamesOwnWindow)
{
    const SDL_Surface *window = SDL_GetVideoSurface();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(screen, window);
    EXPECT_EQ((std::vector<int>{window->w, window->h}), (std::vector<int>{320, 240}));
    EXPECT_EQ(window->flags & SDL_FULLSCREEN, 0u);
}

// Alt+Enter and F11 never reach the game's polls; what comes after them does.
TEST_F(FullScreenMenuTest, TheGameNeverSeesTheKeys)
{
    toggles.clear();
    push_key(SDLK_F11);
    push_key(SDLK_RETURN, KMOD_LALT);
    push_key(SDLK_RETURN, KMOD_LALT, SDL_KEYUP);
    push_key(SDLK_F11, KMOD_NONE, SDL_KEYUP);
    push_key(SDLK_RETURN);
    SDL_Event e;
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(e.key.keysym.sym, SDLK_RETURN);
    EXPECT_EQ(e.key.keysym.mod, KMOD_NONE);
    EXPECT_EQ(SDL_PollEvent(&e), 0);
    // The two presses cancelled out: the next flip switches nothing.
    trace_clear();
    flips_seen = 0;
    SDL_Flip(screen);
    EXPECT_EQ(switches(trace()), std::vector<int>{});
    EXPECT_EQ(last_window(trace()), "320x240");
}

}  // namespace
