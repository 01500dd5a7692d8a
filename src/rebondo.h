// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Rebondo: the game's numbers, state and functions, shared by the start-up
// glue (platform/main.cpp), the desktop's layer (desktop/), the browser's
// side (web/), the tests, the benchmark and the art tools. Everything
// declared here is defined in rebondo.cpp.
//
// The game's own names are the ones its design gave it, kept as they are:
// move is the ball's position and step (not an action), menu1 the menu's
// choice (kMenuNone, kMenuMatch, kMenuPractice), L and R the paddles'
// corners, BALL, BAR_L and BAR_R the rectangles the ball and paddles are
// drawn in (SDL clips them, and the contact tests read them so), draw_ball
// one whole frame of the match (not only the ball), and collision the
// contact test, 1 for NO contact.
//
// Not every SDL call the game makes reaches SDL first. The programs built
// around it are linked with the linker's --wrap=NAME (GNU ld or lld), which
// sends the game's calls to NAME to __wrap_NAME in another file; the game
// module is the same in all of them and knows nothing of it. Each program's
// list is in cmake/game.cmake (rebondo_wrap), and docs/layout.md, "How a
// frame flows", follows a frame through them:
// - the desktop executable: the entry SDL_main goes to desktop/entry.cpp
//   (the options) first; SDL_SetVideoMode and SDL_Flip to
//   desktop/window_hooks.cpp, on to the window of desktop/window.h, so that
//   at --scale N or in full screen `screen` is a 320 x 240 surface in memory
//   that each flip enlarges into the window; SDL_PollEvent to
//   desktop/poll.cpp, which may take or turn an event (a window key, a pad's)
//   before the game sees it;
// - the unit tests: tests/harness.cpp records the drawing, pause and start-up
//   calls, and exit, before SDL (tests/harness.h lists them);
// - the browser tests' native reference, tests/web/native/replay.cpp:
//   SDL_Flip (keys pressed, the screen saved) and SDL_Delay (not slept);
// - the benchmark's Windows programs, bench/frame_shim.cpp: SDL_Flip,
//   SDL_Delay and SDL_UpperBlit timed (on Linux the same recorder is
//   preloaded instead).
// The browser build wraps nothing: its SDL draws into the page (web/sdl/).
#ifndef REBONDO_H
#define REBONDO_H

#include <SDL.h>

// ---------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------

// Top-left corner of a paddle, in screen pixels.
struct paddle_pos {
    Sint32 x;
    Sint32 y;
};

// The ball: position in pixels and step per frame along each axis (+1 or -1).
struct ball_state {
    Sint32 x;
    Sint32 y;
    Sint32 dx;
    Sint32 dy;
};

// ---------------------------------------------------------------------------
// Numbers of the game
// ---------------------------------------------------------------------------

constexpr int kScreenW = 320;   // window size, pixels
constexpr int kScreenH = 240;
constexpr int kScreenBpp = 16;  // bits per pixel of the window

constexpr Uint32 kFramePauseMs = 3;     // every play frame, before the ball is drawn
constexpr Uint32 kServePauseMs = 1500;  // before a lost ball is served again

constexpr ball_state kStartBall = {10, 10, 1, 1};  // position and step at start
constexpr paddle_pos kStartPaddle = {0, 90};      // both paddles at start
constexpr int kServeX = 155;        // where a lost ball is served from
constexpr int kServeY = 115;
constexpr int kRightPaddleX = 310;  // the right paddle's left edge in the match
constexpr int kBallLowest = kScreenH;  // the ball turns on reaching the bottom edge
                                       // (and y 0)
constexpr int kBallRightmost = 315; // on reaching x 315 the ball is past the right
                                    // paddle, or turns at the practice wall; at x 0
                                    // it is past the left paddle

constexpr int kPaddleStep = 25;  // pixels per key press
constexpr int kPaddleTop = 0;    // a paddle's top is put back on 0 from above ...
constexpr int kPaddleLow = 180;  // ... and on 180 from below

// The contact box around a paddle rectangle's top-left corner (r.x, r.y):
// the ball is inside when r.x - 5 <= x <= r.x + 10 and r.y - 5 <= y <= r.y + 60.
// It ignores the image sizes.
constexpr int kContactMargin = 5;
constexpr int kContactRight = 10;
constexpr int kContactBottom = 60;

// Keys, matched by their symbol whatever the modifiers.
constexpr SDLKey kKeyMatch = SDLK_b;     // menu: the two-paddle match
constexpr SDLKey kKeyPractice = SDLK_q;  // menu: wall practice
constexpr SDLKey kKeyQuit = SDLK_y;      // menu: quit
constexpr SDLKey kKeyLeftUp = SDLK_q;    // play: left paddle
constexpr SDLKey kKeyLeftDown = SDLK_a;
constexpr SDLKey kKeyRightUp = SDLK_UP;  // play: right paddle
constexpr SDLKey kKeyRightDown = SDLK_DOWN;
constexpr SDLKey kKeyEndGame = SDLK_SPACE;  // play: quit

constexpr int kMenuNone = 0;      // menu1: no choice yet
constexpr int kMenuMatch = 1;     // menu1: two-paddle match
constexpr int kMenuPractice = 2;  // menu1: wall practice

// The images, opened from the folder the game starts in; the art generator
// paints them (art/make_art.cpp). Tools and tests take the names from here.
constexpr char kIconPath[] = "data/ico.bmp";  // the window's icon, 24-bit
constexpr char kMenuPath[] = "data/menu.bmp";
constexpr char kBackgroundPath[] = "data/background.bmp";
constexpr char kBallPath[] = "data/ball.bmp";
constexpr char kBarLPath[] = "data/bar_l.bmp";
constexpr char kBarRPath[] = "data/bar_r.bmp";

// ---------------------------------------------------------------------------
// Game state (roles are described where they are defined)
// ---------------------------------------------------------------------------

// What the platform layers read or re-point, the game's interface to them:
// - screen: what the game draws into and flips. The desktop window
//   (desktop/window.cpp) points it at a frame of its own when full screen is
//   switched on in a game that drew straight into the window.
// - menu1: which screen the game shows. Read at each draining of the event
//   queue by the desktop's pads (desktop/pad.cpp) and each frame by the
//   browser's side (web/tell_page.cpp), to choose the keys a pad presses
//   and the page's controls.
// - show_fatal_line (below): set by desktop/entry.cpp on Windows, where
//   stderr is a file nobody watches.
// The tests and tools read the rest too; no platform layer writes it.
extern SDL_Surface *screen;
extern int menu1;

extern SDL_Surface *background, *ball, *bar_l, *bar_r, *menu, *icon;
extern SDL_Rect BALL, BAR_L, BAR_R;
extern SDL_Event event;
extern paddle_pos L, R;
extern ball_state move;

// ---------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------

// Stops the game with one line on stderr, "rebondo: WHAT: WHY HINT", and
// status 1; at_once skips the exit handlers (SDL_Quit).
[[noreturn]] void fatal(const char *what, const char *why, const char *hint, bool at_once = false);
// When set (by the start-up glue, where stderr is a file nobody watches),
// fatal() also hands it the line, without its newline, before the process
// ends.
extern void (*show_fatal_line)(const char *line);
extern "C" int SDL_main(int argc, char *argv[]); // the game's entry; never returns
void init();                  // video mode, caption, icon, start values
void init_graphics();         // loads the four play images
void init_menu();             // shows the menu until B or Q is chosen
void input_menu();            // drains the event queue in the menu
int collision(SDL_Rect r);    // 1 when the ball is OUTSIDE r's contact box
void out();                   // the match's miss check
void input();                 // drains the event queue in play
void draw_ball();             // one frame of the match: moves the ball and draws
                              // the frame into screen
[[noreturn]] void play_match();    // the two-paddle match loop (B)
[[noreturn]] void play_practice(); // the wall-practice loop (Q)

#endif
