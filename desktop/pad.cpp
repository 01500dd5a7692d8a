// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Gamepads on the desktop: joystick events become the game's keys (pad.h),
// handed to the game in its SDL_PollEvent by poll.cpp; takes no call itself.
#include "pad.h"

#include "rebondo.h"

#include <algorithm>
#include <cstring>

namespace {

// SDL 1.2 numbers joysticks with a byte.
constexpr int kMaxPads = 256;

// A stick presses at half-way and releases within a quarter, on SDL's scale.
constexpr Sint16 kStickPress = 16384;
constexpr Sint16 kStickRelease = 8192;

enum Screen { kMenu, kMatch, kPractice, kScreens };

// What a control does: one of the game's keys; a step of the paddle whose
// seat the pad has in the match; or a step of the right paddle, for a pad
// that is the only one.
enum Does { kNothing, kKey, kOwnUp, kOwnDown, kAloneUp, kAloneDown };

struct Action {
    Does does;
    SDLKey key;
};

constexpr Action none{kNothing, SDLK_UNKNOWN};
constexpr Action key(SDLKey k) { return {kKey, k}; }
constexpr Action does(Does d) { return {d, SDLK_UNKNOWN}; }

// Where SDL 1.2 finds a control: a button; one way (direction -1 up, +1
// down) of an axis; or one way of a hat, and of `axis` on a pad that
// reports no hat.
enum From { kFromButton, kFromAxis, kFromHat };
constexpr int kNoAxis = -1;

struct Source {
    From from;
    int number;     // the button's, axis's or hat's
    int direction;  // -1 up, +1 down; 0 for a button
    int axis;       // for a hat: the axis in its place, else kNoAxis
};

// The controls (Control), where each is (kSources) and what it presses on
// each screen (kMapping), written by the build from platform/pad_map.tsv.
#include "pad_map.h"

// The paddles' keys by seat: the left paddle's, then the right one's.
constexpr SDLKey kSeatUp[2] = {kKeyLeftUp, kKeyRightUp};
constexpr SDLKey kSeatDown[2] = {kKeyLeftDown, kKeyRightDown};

struct Pad {
    bool pressed[kControls];  // past its press, not yet released
    SDLKey held[kControls];   // the key it pressed, released with it
    bool has_hat;             // else a hat's controls are on their axis (kSources)
};

Pad pads[kMaxPads];
bool counted[kMaxPads];  // pads SDL opened, and pads whose events came
int pad_count;           // how many of them: a lone pad is one
int seats[2] = {-1, -1}; // the pads on the left and right paddles
bool opened;
bool reading;            // within one draining of the queue
Screen shown = kMenu;    // the screen whose loop reads this draining

// Key events made and not yet handed out; one pad event makes two at most.
constexpr int kPendingCap = 4;
SDL_Event pending[kPendingCap];
int pending_first, pending_count;

void count_pad(int which)
{
    if (!counted[which]) {
        counted[which] = true;
        ++pad_count;
    }
}

void queue_key(SDLKey sym, bool down)
{
    if (pending_count == kPendingCap)
        return;
    SDL_Event &e = pending[(pending_first + pending_count++) % kPendingCap];
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
}

// Opens the subsystem and every joystick; each failure leaves that pad out
// (uncounted) without a word, as SDL sets its error and prints nothing.
// Joystick events are asked for only where they are off: SDL 1.2 sends them
// from the start, and its SDL_EventState empties the whole queue on any
// change, a key the player has just pressed with the rest.
void open_pads()
{
    opened = true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) < 0)
        return;
    if (SDL_JoystickEventState(SDL_QUERY) != SDL_ENABLE)
        SDL_JoystickEventState(SDL_ENABLE);
    const int n = std::min(SDL_NumJoysticks(), kMaxPads);
    for (int i = 0; i < n; ++i)
        if (SDL_Joystick *j = SDL_JoystickOpen(i)) {
            pads[i].has_hat = SDL_JoystickNumHats(j) > 0;
            count_pad(i);
        }
}

Screen screen_of_game()
{
    return menu1 == kMenuMatch ? kMatch : menu1 == kMenuPractice ? kPractice : kMenu;
}

int seat_of(int which)
{
    return seats[0] == which ? 0 : seats[1] == which ? 1 : -1;
}

// The first pad pressed in the match takes the left paddle, the next
// different one the right.
void take_seat(int which)
{
    if (seat_of(which) >= 0)
        return;
    if (seats[0] < 0)
        seats[0] = which;
    else if (seats[1] < 0)
        seats[1] = which;
}

SDLKey key_of(const Action &a, int which)
{
    const int seat = seat_of(which);
    switch (a.does) {
    case kKey: return a.key;
    case kOwnUp: return seat >= 0 ? kSeatUp[seat] : SDLK_UNKNOWN;
    case kOwnDown: return seat >= 0 ? kSeatDown[seat] : SDLK_UNKNOWN;
    case kAloneUp: return pad_count == 1 ? kKeyRightUp : SDLK_UNKNOWN;
    case kAloneDown: return pad_count == 1 ? kKeyRightDown : SDLK_UNKNOWN;
    case kNothing: break;
    }
    return SDLK_UNKNOWN;
}

void press(int which, Control c)
{
    Pad &p = pads[which];
    if (p.pressed[c])
        return;
    p.pressed[c] = true;
    // A lone pad's second player (the right stick) takes no seat.
    const Does d = kMapping[shown][c].does;
    if (shown == kMatch && d != kAloneUp && d != kAloneDown)
        take_seat(which);
    p.held[c] = key_of(kMapping[shown][c], which);
    if (p.held[c] != SDLK_UNKNOWN)
        queue_key(p.held[c], true);
}

void release(int which, Control c)
{
    Pad &p = pads[which];
    if (!p.pressed[c])
        return;
    p.pressed[c] = false;
    if (p.held[c] != SDLK_UNKNOWN)
        queue_key(p.held[c], false);
    p.held[c] = SDLK_UNKNOWN;
}

// Sets the controls that `on` has an answer for (-1: not this event's):
// releases first, so that a stick or d-pad thrown from one side to the
// other lets go of one key before pressing the other.
void set_controls(int which, const int (&on)[kControls])
{
    for (int c = 0; c < kControls; ++c)
        if (on[c] == 0)
            release(which, Control(c));
    for (int c = 0; c < kControls; ++c)
        if (on[c] == 1)
            press(which, Control(c));
}

void take_button(int which, Uint8 button, bool down)
{
    int on[kControls];
    for (int c = 0; c < kControls; ++c)
        on[c] = kSources[c].from == kFromButton && kSources[c].number == button ? down : -1;
    set_controls(which, on);
}

// An axis: a control on it is pressed past half-way its way, and held
// until back within a quarter. A hat's control is on its axis on a pad that
// reports no hat.
void take_axis(int which, Uint8 axis, Sint16 v)
{
    const Pad &p = pads[which];
    int on[kControls];
    for (int c = 0; c < kControls; ++c) {
        const Source &s = kSources[c];
        const bool here = (s.from == kFromAxis && s.number == axis)
                          || (s.from == kFromHat && s.axis == axis && !p.has_hat);
        const int way = s.direction * v;  // how far the control's way
        on[c] = !here ? -1 : p.pressed[c] ? way >= kStickRelease : way >= kStickPress;
    }
    set_controls(which, on);
}

void take_hat(int which, Uint8 hat, Uint8 value)
{
    int on[kControls];
    for (int c = 0; c < kControls; ++c) {
        const Source &s = kSources[c];
        const Uint8 bit = s.direction < 0 ? SDL_HAT_UP : SDL_HAT_DOWN;
        on[c] = s.from == kFromHat && s.number == hat ? (value & bit) != 0 : -1;
    }
    set_controls(which, on);
}

}  // namespace

bool pad_next_key(SDL_Event *event)
{
    if (!opened)
        open_pads();
    if (!reading) {
        reading = true;
        shown = screen_of_game();
    }
    if (pending_count == 0)
        return false;
    *event = pending[pending_first];
    pending_first = (pending_first + 1) % kPendingCap;
    --pending_count;
    return true;
}

bool pad_take(const SDL_Event &e)
{
    int which;
    switch (e.type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: which = e.jbutton.which; break;
    case SDL_JOYAXISMOTION: which = e.jaxis.which; break;
    case SDL_JOYHATMOTION: which = e.jhat.which; break;
    case SDL_JOYBALLMOTION: return true;
    default: return false;
    }
    count_pad(which);
    switch (e.type) {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        take_button(which, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
        break;
    case SDL_JOYAXISMOTION: take_axis(which, e.jaxis.axis, e.jaxis.value); break;
    case SDL_JOYHATMOTION: take_hat(which, e.jhat.hat, e.jhat.value); break;
    default: break;
    }
    return true;
}

void pad_queue_drained()
{
    reading = false;
}

void pad_forget()
{
    for (Pad &p : pads) {
        std::fill(p.pressed, p.pressed + kControls, false);
        std::fill(p.held, p.held + kControls, SDLK_UNKNOWN);
        p.has_hat = false;
    }
    std::fill(counted, counted + kMaxPads, false);
    pad_count = 0;
    opened = false;  // the next poll opens and counts SDL's pads again
    seats[0] = seats[1] = -1;
    pending_count = 0;
    reading = false;
}
