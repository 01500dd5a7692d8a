// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Gamepads on the desktop: the desktop's poll (desktop/poll.cpp, pad.cpp,
// linked here with the same --wrap as the game's) turning SDL 1.2's
// joystick events, pushed into SDL's queue, into the game's keys. The
// mapping as a table of cases, then whole runs driven by pads, which must
// make the same SDL calls as the same keys at the same frames.
#include "harness.h"
#include "pad.h"

#include <set>
#include <string>

// The joysticks SDL finds, as the test makes them up (--wrap over SDL's
// joystick calls): while `faking`, `fake_pads` joysticks, of which those in
// `failing` cannot be opened. Otherwise SDL's own (none on a test machine).
namespace {
bool faking;
int fake_pads;
std::set<int> failing;
char fake_joystick;  // stands for every joystick opened: never read
}  // namespace

extern "C" {
int __real_SDL_NumJoysticks();
SDL_Joystick *__real_SDL_JoystickOpen(int index);
int __real_SDL_JoystickNumHats(SDL_Joystick *joystick);

int __wrap_SDL_NumJoysticks()
{
    return faking ? fake_pads : __real_SDL_NumJoysticks();
}

SDL_Joystick *__wrap_SDL_JoystickOpen(int index)
{
    if (!faking)
        return __real_SDL_JoystickOpen(index);
    if (failing.count(index) != 0) {
        SDL_SetError("refused by the test");
        return nullptr;
    }
    return reinterpret_cast<SDL_Joystick *>(&fake_joystick);
}

int __wrap_SDL_JoystickNumHats(SDL_Joystick *joystick)
{
    return faking ? 1 : __real_SDL_JoystickNumHats(joystick);
}
}

namespace {

// SDL's joystick events, as a pad sends them.
SDL_Event button(int pad, Uint8 number, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    e.jbutton.type = e.type;
    e.jbutton.which = static_cast<Uint8>(pad);
    e.jbutton.button = number;
    e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event axis(int pad, Uint8 number, Sint16 value)
{
    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.type = e.type;
    e.jaxis.which = static_cast<Uint8>(pad);
    e.jaxis.axis = number;
    e.jaxis.value = value;
    return e;
}

SDL_Event hat(int pad, Uint8 value)
{
    SDL_Event e{};
    e.type = SDL_JOYHATMOTION;
    e.jhat.type = e.type;
    e.jhat.which = static_cast<Uint8>(pad);
    e.jhat.hat = 0;
    e.jhat.value = value;
    return e;
}

SDL_Event key_down(SDLKey k)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.type = e.type;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = k;
    return e;
}

// The pad's numbers, as the tests spell them out.
const Uint8 A = 0, B = 1, X = 2, Y = 3, LB = 4, RB = 5, BACK = 6, START = 7, GUIDE = 8;
const Uint8 LEFT_Y = 1, RIGHT_Y = 4, DPAD_Y = 7;

std::vector<SDL_Event> press(const SDL_Event &down, const SDL_Event &up) { return {down, up}; }
std::vector<SDL_Event> tap(int pad, Uint8 number) { return press(button(pad, number, true), button(pad, number, false)); }

std::vector<SDL_Event> operator+(std::vector<SDL_Event> a, const std::vector<SDL_Event> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void push_all(const std::vector<SDL_Event> &events)
{
    for (SDL_Event e : events)
        ASSERT_EQ(SDL_PushEvent(&e), 0) << SDL_GetError();
}

// Everything one draining of the queue hands out, as the game would poll
// it: "+q" for a press of Q, "-q" for its release, "other" for any other.
std::vector<std::string> drain()
{
    std::vector<std::string> out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
            out.push_back((e.type == SDL_KEYDOWN ? "+" : "-") + std::string(SDL_GetKeyName(e.key.keysym.sym)));
        else
            out.push_back("other");
    }
    return out;
}

class PadTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        faking = false;
        pad_forget();
    }
    void TearDown() override
    {
        faking = false;
        pad_forget();
    }
};

// ---------------------------------------------------------------------------
// The mapping
// ---------------------------------------------------------------------------

// One frame's reading: the screen the game shows (menu1), the events that
// come in, and the keys the game is handed.
struct Step {
    int screen;
    std::vector<SDL_Event> events;
    std::vector<std::string> keys;
};

struct MappingCase {
    const char *name;
    std::vector<Step> steps;
    friend void PrintTo(const MappingCase &c, std::ostream *os) { *os << c.name; }
};

const int MENU = kMenuNone, MATCH = kMenuMatch, PRACTICE = kMenuPractice;

const MappingCase kMappingCases[] = {
    {"menu_start_and_a_choose_the_match",
     {{MENU, tap(0, START) + tap(0, A), {"+b", "-b", "+b", "-b"}}}},
    {"menu_x_is_practice_and_back_quits", {{MENU, tap(0, X) + tap(0, BACK), {"+q", "-q", "+y", "-y"}}}},
    {"menu_other_buttons_sticks_and_dpad_do_nothing",
     {{MENU,
       tap(0, B) + tap(0, Y) + tap(0, LB) + tap(0, RB) + tap(0, GUIDE) + tap(0, 9) + tap(0, 10) +
           std::vector<SDL_Event>{hat(0, SDL_HAT_UP), axis(0, LEFT_Y, -32768), axis(0, RIGHT_Y, 32767),
                                  axis(0, DPAD_Y, 32767), axis(0, 0, -32768)},
       {}}}},
    {"match_first_pad_pressed_takes_the_left_paddle_the_next_the_right",
     {{MATCH,
       {hat(1, SDL_HAT_UP), hat(1, SDL_HAT_CENTERED), hat(0, SDL_HAT_DOWN), hat(0, SDL_HAT_CENTERED),
        hat(2, SDL_HAT_UP), hat(1, SDL_HAT_DOWN)},
       {"+q", "-q", "+down", "-down", "+a"}}}},
    {"match_any_press_takes_a_seat",
     {{MATCH, tap(1, A) + std::vector<SDL_Event>{hat(0, SDL_HAT_UP), hat(1, SDL_HAT_UP)}, {"+up", "+q"}}}},
    {"match_left_stick_presses_at_half_way_and_releases_within_a_quarter",
     {{MATCH, {axis(0, LEFT_Y, 16383)}, {}},
      {MATCH, {axis(0, LEFT_Y, 16384)}, {"+a"}},
      {MATCH, {axis(0, LEFT_Y, 32767), axis(0, LEFT_Y, 8192)}, {}},
      {MATCH, {axis(0, LEFT_Y, 8191)}, {"-a"}},
      {MATCH, {axis(0, LEFT_Y, -16383)}, {}},
      {MATCH, {axis(0, LEFT_Y, -16384)}, {"+q"}},
      {MATCH, {axis(0, LEFT_Y, -8192)}, {}},
      {MATCH, {axis(0, LEFT_Y, -8191)}, {"-q"}}}},
    {"match_stick_thrown_across_releases_then_presses",
     {{MATCH, {axis(0, LEFT_Y, -32768), axis(0, LEFT_Y, 32767), axis(0, LEFT_Y, 0)},
       {"+q", "-q", "+a", "-a"}}}},
    {"match_dpad_from_up_to_down_releases_then_presses",
     {{MATCH, {hat(0, SDL_HAT_UP), hat(0, SDL_HAT_DOWN)}, {"+q", "-q", "+a"}},
      {MATCH, {hat(0, SDL_HAT_LEFTDOWN), hat(0, SDL_HAT_RIGHT)}, {"-a"}},
      {MATCH, {hat(0, SDL_HAT_RIGHTUP)}, {"+q"}}}},
    {"match_dpad_as_axis_7_on_a_pad_without_hat",
     {{MATCH, {axis(0, DPAD_Y, -32767), axis(0, DPAD_Y, 0), axis(0, DPAD_Y, 32767)}, {"+q", "-q", "+a"}}}},
    {"match_lone_pad_right_stick_moves_the_right_paddle_and_takes_no_seat",
     {{MATCH, {axis(0, RIGHT_Y, -32768), axis(0, RIGHT_Y, 0), axis(0, RIGHT_Y, 20000)}, {"+up", "-up", "+down"}},
      {MATCH, {hat(0, SDL_HAT_UP), axis(0, RIGHT_Y, 0)}, {"+q", "-down"}}}},
    {"match_right_stick_of_one_of_two_pads_does_nothing",
     {{MATCH, tap(1, B) + std::vector<SDL_Event>{axis(0, RIGHT_Y, -32768), axis(1, RIGHT_Y, 32767)}, {}}}},
    {"match_back_ends_the_game_other_buttons_and_axes_do_nothing",
     {{MATCH,
       tap(0, START) + tap(0, A) + tap(0, X) + tap(0, B) +
           std::vector<SDL_Event>{axis(0, 0, -32768), axis(0, 2, 32767), axis(0, 3, -32768),
                                  axis(0, 5, 32767)},
       {}},
      {MATCH, tap(0, BACK), {"+space", "-space"}}}},
    {"practice_every_pad_moves_the_left_paddle",
     {{PRACTICE,
       {hat(0, SDL_HAT_UP), axis(1, LEFT_Y, 32767), axis(2, DPAD_Y, -32767), axis(0, RIGHT_Y, 32767)},
       {"+q", "+a", "+q"}},
      {PRACTICE, tap(2, BACK), {"+space", "-space"}}}},
    {"release_lets_go_of_the_key_its_press_pressed_whatever_the_screen",
     {{MENU, {button(0, A, true), axis(0, LEFT_Y, -32768)}, {"+b"}},
      {MATCH, {button(0, A, false), axis(0, LEFT_Y, -30000), axis(0, LEFT_Y, 0), axis(0, LEFT_Y, -32768)},
       {"-b", "+q"}}}},
    {"keys_and_other_events_keep_their_place",
     {{MATCH,
       {key_down(SDLK_a), hat(0, SDL_HAT_UP), SDL_Event{SDL_ACTIVEEVENT}, key_down(SDLK_DOWN)},
       {"+a", "+q", "other", "+down"}}}},
};

class PadMappingTest : public PadTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(PadMappingTest, HandsTheGameItsKeys)
{
    int frame = 0;
    for (const Step &s : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++frame));
        menu1 = s.screen;
        push_all(s.events);
        EXPECT_EQ(drain(), s.keys);
    }
}

INSTANTIATE_TEST_SUITE_P(Pad, PadMappingTest, ::testing::ValuesIn(kMappingCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The screen is read once per frame: a choice and a d-pad press in the same
// menu frame are both the menu's, as keys would be (the d-pad does nothing
// there), and do not become wall practice's Q.
TEST_F(PadTest, TheScreenIsReadOncePerFrame)
{
    push_all(tap(0, START) + std::vector<SDL_Event>{hat(0, SDL_HAT_UP)});
    input_menu();
    EXPECT_EQ(menu1, kMenuMatch);
    EXPECT_TRUE(queue_empty());
    push_all({hat(0, SDL_HAT_CENTERED), hat(0, SDL_HAT_DOWN)});
    input();
    EXPECT_EQ(L.y, 115);
}

// ---------------------------------------------------------------------------
// Whole runs: pads against keys
// ---------------------------------------------------------------------------

using Events = std::map<int, std::vector<SDL_Event>>;
using Keys = std::map<int, std::vector<SDLKey>>;

struct RunCase {
    const char *name;
    bool match;  // else wall practice
    Keys keys;   // pushed at these frames' pauses
    Events pads; // likewise
    int stop;    // Space, or Back, at this frame's pause
    friend void PrintTo(const RunCase &c, std::ostream *os) { *os << c.name; }
};

// A press and its release, twice.
std::vector<SDL_Event> twice(const std::vector<SDL_Event> &p) { return p + p; }
std::vector<SDL_Event> dpad(int pad, Uint8 to) { return {hat(pad, to), hat(pad, SDL_HAT_CENTERED)}; }
std::vector<SDL_Event> stick(int pad, Uint8 number, Sint16 to) { return {axis(pad, number, to), axis(pad, number, 0)}; }

// The same match, with the left and right players on pads 0 and 1 or on
// pads 1 and 0: whichever is pressed first is on the left.
const Keys kMatchKeys = {{1, {SDLK_a}}, {2, {SDLK_DOWN, SDLK_DOWN}}, {60, {SDLK_q}}, {61, {SDLK_UP}}, {200, {SDLK_a, SDLK_a}}};
Events match_pads(int left, int right)
{
    return {{1, dpad(left, SDL_HAT_DOWN)},
            {2, twice(stick(right, LEFT_Y, 32767))},
            {60, stick(left, LEFT_Y, -32768)},
            {61, dpad(right, SDL_HAT_UP)},
            {200, twice(stick(left, DPAD_Y, 32767))}};
}

const RunCase kRunCases[] = {
    {"match_pad_0_pressed_first", true, kMatchKeys, match_pads(0, 1), 400},
    {"match_pad_1_pressed_first", true, kMatchKeys, match_pads(1, 0), 400},
    {"match_lone_pad_both_paddles", true,
     {{1, {SDLK_DOWN, SDLK_DOWN}}, {3, {SDLK_a}}, {150, {SDLK_q}}},
     {{1, twice(stick(0, RIGHT_Y, 32767))}, {3, dpad(0, SDL_HAT_DOWN)}, {150, stick(0, LEFT_Y, -20000)}},
     300},
    {"practice_two_pads_on_the_left_paddle", false,
     {{1, {SDLK_a}}, {2, {SDLK_a}}, {30, {SDLK_q}}},
     {{1, dpad(0, SDL_HAT_DOWN)}, {2, stick(1, LEFT_Y, 32767)}, {30, stick(1, DPAD_Y, -32767)}},
     330},
};

struct Recorded {
    std::vector<std::string> calls;
    std::vector<Pos> ball, left, right;
};

Recorded record_run(bool match, const Script &s)
{
    script_set(s);
    trace_clear();
    menu1 = match ? kMenuMatch : kMenuPractice;  // as the menu left it
    if (match)
        RUN_LOOP_UNTIL_SPACE(play_match);
    else
        RUN_LOOP_UNTIL_SPACE(play_practice);
    const std::vector<Call> t = trace();
    return {call_names(t), ball_positions(t), blits_of(t, 'L'), blits_of(t, 'R')};
}

class PadRunTest : public PadTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(PadRunTest, SameFramesAsTheSameKeys)
{
    const RunCase &c = GetParam();
    Script keys;
    keys.at_frame = c.keys;
    keys.stop_after = c.stop;
    const ball_state start = move;
    const Recorded by_keys = record_run(c.match, keys);

    Script pads;
    pads.events_at_frame = c.pads;
    pads.events_at_frame[c.stop] = tap(0, BACK);
    move = start;
    const Recorded by_pads = record_run(c.match, pads);

    ASSERT_EQ(by_keys.ball.size(), static_cast<size_t>(c.stop));
    EXPECT_NE(by_keys.left, std::vector<Pos>(by_keys.left.size(), by_keys.left.front()));
    EXPECT_EQ(by_pads.calls, by_keys.calls);
    EXPECT_EQ(by_pads.ball, by_keys.ball);
    EXPECT_EQ(by_pads.left, by_keys.left);
    EXPECT_EQ(by_pads.right, by_keys.right);
}

INSTANTIATE_TEST_SUITE_P(Pad, PadRunTest, ::testing::ValuesIn(kRunCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The menu waits for a pad's choice as for a key's, flip for flip.
TEST_F(PadTest, MenuChoiceSameFlipsAsTheKey)
{
    struct Choice {
        SDLKey key;
        Uint8 pad_button;
        int menu1;
    };
    for (const Choice &c : {Choice{SDLK_b, START, kMenuMatch}, Choice{SDLK_b, A, kMenuMatch},
                            Choice{SDLK_q, X, kMenuPractice}}) {
        SCOPED_TRACE(c.menu1);
        Script keys;
        keys.at_flip = {{1, {SDLK_a}}, {3, {c.key}}};
        script_set(keys);
        trace_clear();
        menu1 = kMenuNone;
        init_menu();
        EXPECT_EQ(menu1, c.menu1);
        const std::vector<std::string> by_keys = call_names(trace());
        SDL_FreeSurface(menu);

        Script pads;
        pads.events_at_flip = {{1, dpad(0, SDL_HAT_DOWN)}, {3, tap(0, c.pad_button)}};
        script_set(pads);
        trace_clear();
        menu1 = kMenuNone;
        pad_forget();
        init_menu();
        EXPECT_EQ(menu1, c.menu1);
        EXPECT_EQ(call_names(trace()), by_keys);
        EXPECT_EQ(count_flips(trace()), 3);
        SDL_FreeSurface(menu);
        menu = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Opening the pads, and polls without a place for the event
// ---------------------------------------------------------------------------

// The first poll opens SDL's joysticks: keys already waiting then reach the
// game (SDL 1.2 empties its whole queue when joystick events are asked for
// again).
TEST_F(PadTest, KeysWaitingAtTheFirstPollReachTheGame)
{
    push_all({key_down(kKeyPractice), key_down(kKeyEndGame)});
    EXPECT_EQ(drain(), (std::vector<std::string>{"+q", "+space"}));
}

// Only the pads SDL opened count: with one of two refused, the other is a
// lone pad, whose right stick moves the right paddle.
TEST_F(PadTest, APadThatCannotBeOpenedDoesNotCount)
{
    const struct {
        int pads;
        std::set<int> refused;
        std::vector<std::string> keys;  // of pad 1's right stick, up then back
    } cases[] = {{2, {0}, {"+up", "-up"}}, {2, {}, {}}, {3, {0, 2}, {"+up", "-up"}}, {1, {}, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.pads) + " pads, " + std::to_string(c.refused.size()) + " refused");
        faking = true;
        fake_pads = c.pads;
        failing = c.refused;
        pad_forget();
        menu1 = MATCH;
        push_all({axis(1, RIGHT_Y, -32768), axis(1, RIGHT_Y, 0)});
        EXPECT_EQ(drain(), c.keys);
    }
}

// A poll without a place for the event says whether the game has one
// waiting: the glue's window keys and a pad's events that make no key do not
// count; a pad's key does, and the next poll hands it out, in its place.
struct NullPollCase {
    const char *name;
    int screen;
    std::vector<SDL_Event> events;
    int answer;                     // SDL_PollEvent(NULL)
    std::vector<std::string> keys;  // then handed to the game
    friend void PrintTo(const NullPollCase &c, std::ostream *os) { *os << c.name; }
};

SDL_Event window_key(SDLKey k, SDLMod mod)
{
    SDL_Event e = key_down(k);
    e.key.keysym.mod = mod;
    return e;
}

const NullPollCase kNullPollCases[] = {
    {"empty", MENU, {}, 0, {}},
    {"f11_and_alt_enter", MATCH, {window_key(SDLK_F11, KMOD_NONE), window_key(SDLK_RETURN, KMOD_LALT)}, 0, {}},
    {"dpad_in_the_menu", MENU, {hat(0, SDL_HAT_UP), hat(0, SDL_HAT_CENTERED)}, 0, {}},
    {"start_in_the_menu", MENU, tap(0, START), 1, {"+b", "-b"}},
    {"key_after_f11", MATCH, {window_key(SDLK_F11, KMOD_NONE), key_down(SDLK_a)}, 1, {"+a"}},
    {"key_before_a_pad", PRACTICE, std::vector<SDL_Event>{key_down(SDLK_a)} + tap(0, BACK), 1,
     {"+a", "+space", "-space"}},
};

class NullPollTest : public PadTest, public ::testing::WithParamInterface<NullPollCase> {};

TEST_P(NullPollTest, SaysWhetherTheGameHasAnEvent)
{
    const NullPollCase &c = GetParam();
    menu1 = c.screen;
    push_all(c.events);
    EXPECT_EQ(SDL_PollEvent(nullptr), c.answer);
    EXPECT_EQ(SDL_PollEvent(nullptr), c.answer) << "a second look changed the answer";
    EXPECT_EQ(drain(), c.keys);
    EXPECT_EQ(SDL_PollEvent(nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Pad, NullPollTest, ::testing::ValuesIn(kNullPollCases),
                         [](const auto &info) { return std::string(info.param.name); });

using PadDeathTest = PadTest;

// Back in the menu ends the game as Y does: status 0, nothing said.
TEST_F(PadDeathTest, BackInTheMenuQuits)
{
    push_all(tap(0, BACK));
    EXPECT_GAME_EXIT(input_menu(), 0, ::testing::IsEmpty());
}

}  // namespace
