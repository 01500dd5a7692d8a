// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Rebondo: a ball bounces in a 320 x 240 window; paddles on Q/A and Up/Down
// send it back. The menu picks the two-paddle match (B), wall practice (Q) or
// quit (Y); Space quits a game.
//
// Deliberate choices:
// - Plain procedural code on global state. Every function reads and writes the
//   globals below; collision() takes a rectangle and returns a flag, SDL_main
//   takes (and ignores) the process's arguments, and nothing else takes an
//   argument or returns a result.
// - A frame interleaves moving and drawing, and the order of its steps is the
//   game's behaviour: which contact test sees which position, when a key is
//   read, what is drawn before the 3 ms pause. Do not reorder them.
// - The contact tests read the paddle rectangles as SDL's last blit left them,
//   clipped to the screen: a paddle drawn with its top above the screen is
//   tested with a top of 0, and a rectangle never blitted stays at (0, 0).
// - collision() returns 1 for NO contact. The loops reverse the ball on every
//   1 and test two rectangles per frame, so the two reversals cancel unless
//   exactly one rectangle holds the ball.
// - Some SDL calls below go elsewhere first, by the link (--wrap): in the
//   desktop executable the entry, SDL_SetVideoMode, SDL_Flip and
//   SDL_PollEvent reach desktop/entry.cpp, desktop/window_hooks.cpp (on to
//   desktop/window.cpp) and desktop/poll.cpp, and at --scale N or in full
//   screen `screen` is not the window but a frame the flip enlarges into it. Which programs wrap
//   which calls, and where: rebondo.h, at its top.
// - Images are checked (bmp_check.cpp) before SDL decodes them; a missing or
//   broken image, or a video failure, stops the game with one line on stderr
//   and status 1. Otherwise the game writes nothing and ends only through
//   exit(0), or as the start-up glue (platform/main.cpp) lets signals and a lost
//   display end it.
#include "rebondo.h"

#include "bmp_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ---------------------------------------------------------------------------
// Constants (the numbers others need are in rebondo.h)
// ---------------------------------------------------------------------------

static const char kCaption[] = "Rebondo";

// ---------------------------------------------------------------------------
// Game state
// ---------------------------------------------------------------------------

SDL_Surface *screen = nullptr;      // the window (at --scale N or in full screen, the frame
                                    // enlarged into it); target of every blit and flip
SDL_Surface *background = nullptr;  // the play field, drawn whole every frame
SDL_Surface *ball = nullptr;        // the ball, white transparent
SDL_Surface *bar_l = nullptr;       // the left paddle, white transparent
SDL_Surface *bar_r = nullptr;       // the right paddle, white transparent
SDL_Surface *menu = nullptr;        // the menu, drawn once at start
SDL_Surface *icon = nullptr;        // the window icon, kept to the end like the others

SDL_Rect BALL = {0, 0, 0, 0};   // where the ball is drawn; clipped by SDL
SDL_Rect BAR_L = {0, 0, 0, 0};  // left paddle: drawn here, contact-tested here
SDL_Rect BAR_R = {0, 0, 0, 0};  // right paddle: likewise; never drawn in practice

SDL_Event event;       // receives every polled event
paddle_pos L = {0, 0}; // left paddle's top-left corner
paddle_pos R = {0, 0}; // right paddle's; x becomes 310 in the match's first frame
ball_state move = {0, 0, 0, 0};  // the ball
int menu1 = kMenuNone; // the menu choice

// ---------------------------------------------------------------------------
// Errors and image loading
// ---------------------------------------------------------------------------

// Set by the start-up glue where the player cannot see stderr (Windows).
void (*show_fatal_line)(const char *line) = nullptr;

// The one way out on failure: one line on stderr, status 1, and the same line
// to show_fatal_line when set. The exit handler registered at start-up shuts
// SDL down, unless at_once skips it (the display is gone, and shutting SDL
// down would work on the dead connection).
void fatal(const char *what, const char *why, const char *hint, bool at_once)
{
    const std::string line = std::string("rebondo: ") + what + ": " + why + hint;
    std::fprintf(stderr, "%s\n", line.c_str());
    if (show_fatal_line != nullptr)
        show_fatal_line(line.c_str());
    if (at_once)
        _exit(EXIT_FAILURE);
    std::exit(EXIT_FAILURE);
}

// Opens and decodes one image, or stops the game saying which file failed
// and why. Only a regular file is opened: opening a FIFO would wait for a
// writer for ever, and a device has no end.
static SDL_Surface *load_image(const char *path)
{
    struct stat st;
    SDL_RWops *rw = nullptr;
    errno = 0;
    if (stat(path, &st) == 0) {
        if (!S_ISREG(st.st_mode))
            fatal(path, "not a regular file", "");
        rw = SDL_RWFromFile(path, "rb");
    }
    if (rw == nullptr) {
        const int cause = errno;
        const bool missing = cause == ENOENT || cause == ENOTDIR;
        fatal(path, cause != 0 ? std::strerror(cause) : SDL_GetError(),
              missing ? " (start rebondo from the folder that holds data/)" : "");
    }
    if (const char *problem = bmp_problem(rw)) {
        SDL_RWclose(rw);
        fatal(path, problem, "");
    }
    SDL_Surface *image = SDL_LoadBMP_RW(rw, 1);  // 1: the loader closes the stream
    if (image == nullptr)
        fatal(path, SDL_GetError(), "");
    return image;
}

// A play image whose white pixels (as mapped into its own format) are not drawn.
static SDL_Surface *load_sprite(const char *path)
{
    SDL_Surface *image = load_image(path);
    SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, 255, 255, 255));
    return image;
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

// Video mode, caption and icon, then the start values of the game.
void init()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        fatal("cannot start SDL video", SDL_GetError(), "");
    screen = SDL_SetVideoMode(kScreenW, kScreenH, kScreenBpp, SDL_DOUBLEBUF);
    if (screen == nullptr) {
        const std::string asked = "cannot open a " + std::to_string(kScreenW) + "x"
                                  + std::to_string(kScreenH) + " " + std::to_string(kScreenBpp)
                                  + "-bit window";
        fatal(asked.c_str(), SDL_GetError(), "");
    }
    // The game never reads the mouse. Left in the queue, pointer motion fills
    // it during the serve pause (SDL 1.2 holds 128 events) and a key pressed
    // after it is lost.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_WM_SetCaption(kCaption, nullptr);
    icon = load_image(kIconPath);
    SDL_WM_SetIcon(icon, nullptr);

    move = kStartBall;
    L = kStartPaddle;
    R = kStartPaddle;
}

// The play images, read once the menu has a choice.
void init_graphics()
{
    background = load_image(kBackgroundPath);
    ball = load_sprite(kBallPath);
    bar_l = load_sprite(kBarLPath);
    bar_r = load_sprite(kBarRPath);
}

// Called by the start-up glue. Arguments are ignored; never returns: the
// key handlers end the process.
extern "C" int SDL_main(int, char *[])
{
    init();
    init_menu();
    if (menu1 == kMenuMatch) {
        init_graphics();
        play_match();
    }
    if (menu1 == kMenuPractice) {
        init_graphics();
        play_practice();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Menu
// ---------------------------------------------------------------------------

// Draws the menu once, then polls until B or Q has been pressed. No delay:
// the flip paces the loop.
void init_menu()
{
    menu = load_image(kMenuPath);
    SDL_BlitSurface(menu, nullptr, screen, nullptr);
    for (;;) {
        input_menu();
        if (menu1 > kMenuNone)
            return;
        SDL_Flip(screen);
    }
}

// Handles every pending event; the last choice wins, Y quits at once.
void input_menu()
{
    while (SDL_PollEvent(&event)) {
        if (event.type != SDL_KEYDOWN)
            continue;
        switch (event.key.keysym.sym) {
        case kKeyMatch: menu1 = kMenuMatch; break;
        case kKeyPractice: menu1 = kMenuPractice; break;
        case kKeyQuit: std::exit(EXIT_SUCCESS);
        default: break;
        }
    }
}

// ---------------------------------------------------------------------------
// Ball rules
// ---------------------------------------------------------------------------

// 1 when the ball lies OUTSIDE r's contact box, 0 when inside. Only r.x and
// r.y count, sign-extended; the comparisons stop at the first that holds.
int collision(SDL_Rect r)
{
    const Sint32 x = r.x, y = r.y;
    if (move.x > x + kContactRight)
        return 1;
    if (move.y + kContactMargin < y)
        return 1;
    if (move.y > y + kContactBottom)
        return 1;
    if (move.x + kContactMargin < x)
        return 1;
    return 0;
}

// After the ball has moved: it turns at the bottom (y 240) and the top (y 0).
static void rebound()
{
    if (move.y >= kBallLowest || move.y <= 0)
        move.dy = -move.dy;
}

// A lost ball: pause, then back to the middle, keeping its direction.
static void serve()
{
    SDL_Delay(kServePauseMs);
    move.x = kServeX;
    move.y = kServeY;
}

// The match's miss check: past the right paddle (x 315) or the left (x 0).
void out()
{
    if (move.x >= kBallRightmost || move.x <= 0)
        serve();
}

// ---------------------------------------------------------------------------
// Paddle controls
// ---------------------------------------------------------------------------

// One step up or down. The limits apply only to a paddle already at or past
// them, so a step can overshoot and the next press puts the paddle back.
static void paddle_up(paddle_pos &p)
{
    if (p.y > kPaddleTop)
        p.y -= kPaddleStep;
    else
        p.y = kPaddleTop;
}

static void paddle_down(paddle_pos &p)
{
    if (p.y < kPaddleLow)
        p.y += kPaddleStep;
    else
        p.y = kPaddleLow;
}

// Handles every pending event of a play frame. The window's close request is
// ignored: only Space ends a game.
void input()
{
    while (SDL_PollEvent(&event)) {
        if (event.type != SDL_KEYDOWN)
            continue;
        switch (event.key.keysym.sym) {
        case kKeyLeftUp: paddle_up(L); break;
        case kKeyLeftDown: paddle_down(L); break;
        case kKeyRightUp: paddle_up(R); break;
        case kKeyRightDown: paddle_down(R); break;
        case kKeyEndGame: std::exit(EXIT_SUCCESS);
        default: break;
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// Copies a position into a blit rectangle, keeping the low 16 bits.
static void place(SDL_Rect &r, Sint32 x, Sint32 y)
{
    r.x = static_cast<Sint16>(x);
    r.y = static_cast<Sint16>(y);
}

// Draws the left paddle; SDL writes the clipped rectangle back into BAR_L.
static void draw_left_paddle()
{
    place(BAR_L, L.x, L.y);
    SDL_BlitSurface(bar_l, nullptr, screen, &BAR_L);
}

// The frame's 3 ms pause, then the ball, drawn last.
static void pause_then_draw_ball()
{
    place(BALL, move.x, move.y);
    SDL_Delay(kFramePauseMs);
    SDL_BlitSurface(ball, nullptr, screen, &BALL);
}

// ---------------------------------------------------------------------------
// Two-paddle match
// ---------------------------------------------------------------------------

// One frame of the match, drawing and moving: the background, then the ball
// moves one step and rebounds, then both paddles, the pause and the ball.
void draw_ball()
{
    SDL_BlitSurface(background, nullptr, screen, nullptr);
    move.x += move.dx;
    move.y += move.dy;
    rebound();
    R.x = kRightPaddleX;
    draw_left_paddle();
    place(BAR_R, R.x, R.y);
    SDL_BlitSurface(bar_r, nullptr, screen, &BAR_R);
    pause_then_draw_ball();
}

void play_match()
{
    for (;;) {
        // Paddles, against the rectangles the previous frame drew.
        if (collision(BAR_L) == 1)
            move.dx = -move.dx;
        if (collision(BAR_R) == 1)
            move.dx = -move.dx;
        out();
        input();
        draw_ball();
        SDL_Flip(screen);
    }
}

// ---------------------------------------------------------------------------
// Wall practice
// ---------------------------------------------------------------------------

// The right edge is a wall and only the left paddle is drawn. BAR_R is never
// drawn here, so its test is always made against the box at the top-left
// corner; the first test sees the ball before the move, the second after it.
void play_practice()
{
    for (;;) {
        // Move between the two contact tests.
        if (collision(BAR_L) == 1)
            move.dx = -move.dx;
        move.x += move.dx;
        move.y += move.dy;
        if (collision(BAR_R) == 1)
            move.dx = -move.dx;

        // Edges: top and bottom, the right wall, a miss on the left.
        rebound();
        if (move.x >= kBallRightmost)
            move.dx = -move.dx;
        if (move.x <= 0)
            serve();

        // Keys, then the frame.
        input();
        SDL_BlitSurface(background, nullptr, screen, nullptr);
        draw_left_paddle();
        pause_then_draw_ball();
        SDL_Flip(screen);
    }
}
