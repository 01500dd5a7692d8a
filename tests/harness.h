// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Test harness: the game runs on real SDL (dummy video driver), but the test
// executables are linked with --wrap over
//   SDL_Delay, SDL_Flip, SDL_UpperBlit        (the calls of a frame)
//   SDL_Init, SDL_SetVideoMode, SDL_WM_SetCaption, SDL_WM_SetIcon,
//   SDL_RWFromFile, SDL_LoadBMP_RW, SDL_SetColorKey   (the start-up calls)
//   exit                                      (the way the game ends)
// The SDL wrappers record every call the game makes into a trace kept in
// shared memory, so that a game run in a child process (the play loops and
// the key handlers end the process) can be read back by the parent, and then
// pass the call on to SDL. The wrapped SDL_Delay never sleeps, and can push
// scripted keys at chosen frames.
//
// The wrapped exit lets the process end only inside a run that expects it
// (EXPECT_GAME_EXIT, RUN_LOOP_UNTIL_SPACE). Anywhere else in a test, an exit
// is a fault of the game: the harness says so on stderr and ends the process
// with kStrayExitStatus, so that the test fails instead of passing with
// status 0.
#ifndef REBONDO_TEST_HARNESS_H
#define REBONDO_TEST_HARNESS_H

#include "rebondo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <vector>

// One recorded call.
struct Call {
    enum Kind { kBlit, kDelay, kFlip, kCall } kind;
    const char *name;   // other SDL calls: the function's name
    char text[64];      // other SDL calls: their string argument
    long arg[4];        // other SDL calls: their number arguments
    char image;         // blits: 'G' background, 'O' ball, 'L' bar_l, 'R' bar_r, 'M' menu, '?'
    bool whole;         // blits: no destination rectangle given
    int x, y;           // blits: destination as the game set it
    SDL_Rect clipped;   // blits: destination as SDL wrote it back
    Uint32 ms;          // delays
    ball_state ball_at; // delays: the game state at that moment
    paddle_pos left, right;
    SDL_Rect bar_r_rect;
};

struct Pos {
    int x, y;
    bool operator==(const Pos &o) const { return x == o.x && y == o.y; }
};
std::ostream &operator<<(std::ostream &os, const Pos &p);

// Keys to push while the game runs. Keys pushed at the pause of frame N are
// read by the input handler of frame N + 1; keys pushed during a serve pause
// are read in the same frame, after the pause.
struct Script {
    std::map<int, std::vector<SDLKey>> at_frame;  // frame number (1-based) -> keys
    std::map<int, std::vector<SDLKey>> at_serve;  // serve number (1-based) -> keys
    std::map<int, std::vector<SDLKey>> at_flip;   // flip number (1-based) -> keys
    // Other events (a gamepad's), pushed after the keys of the same moment.
    std::map<int, std::vector<SDL_Event>> events_at_frame;
    std::map<int, std::vector<SDL_Event>> events_at_flip;
    int stop_after = 0;  // push Space at this frame's pause (0: never)
    bool refuse_video_mode = false;  // SDL_SetVideoMode fails as on a bad display
};

// Where the wrapped SDL_SetVideoMode and SDL_Flip pass the game's call on
// once recorded: SDL itself, unless a test puts the desktop glue's window
// (desktop/window.h) in between.
extern SDL_Surface *(*video_mode_below)(int w, int h, int bpp, Uint32 flags);
extern int (*flip_below)(SDL_Surface *s);

// A call of the test's own, recorded in the trace by name as the start-up
// calls are (what the window shows at a flip, say).
void record_note(const char *name, long a0 = 0, long a1 = 0, long a2 = 0, long a3 = 0);

// Trace access (the trace lives in shared memory and survives a child's exit).
void trace_clear();
std::vector<Call> trace();
void script_set(const Script &s);

// Views of the trace.
std::vector<Pos> ball_positions(const std::vector<Call> &t);          // every ball blit
std::vector<Pos> blits_of(const std::vector<Call> &t, char image);    // every blit of one image
int count_delays(const std::vector<Call> &t, Uint32 ms);
int count_flips(const std::vector<Call> &t);
// The start-up calls and frame calls as short strings, e.g. "SDL_Init 32",
// "blit M", "delay 3", "flip".
std::vector<std::string> call_names(const std::vector<Call> &t);
// Ball positions split around each serve pause: [before first serve, after, ...].
std::vector<std::vector<Pos>> rallies(const std::vector<Call> &t);

// What differs between Linux and the Windows build: setting a variable of the
// environment, and a new empty folder in the system's temporary folder.
void set_env(const char *name, const char *value);
std::filesystem::path make_temp_folder(const char *prefix);

// Event injection.
void push_key(SDLKey key, SDLMod mod = KMOD_NONE, Uint8 type = SDL_KEYDOWN);
void push_event_of_type(Uint8 type);
bool queue_empty();

// Every test starts from the same state: SDL with the dummy driver, started
// once for the process, its queue empty; the game's window opened again as
// init() opens it (`screen` the game's own); the game's start values set;
// the play images loaded from data/ once; and an empty trace.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// The status with which the harness ends a process whose game exited where
// the test did not expect it.
const int kStrayExitStatus = 86;

// In the calling process from now on, an exit is expected: it goes through.
// Called only in the child that EXPECT_GAME_EXIT runs.
void expect_exit_here();

// Runs `statement` in a child process in which the game may exit, and checks
// the child's exit status and everything it wrote on stderr.
#define EXPECT_GAME_EXIT(statement, status, stderr_matcher)                         \
    EXPECT_EXIT((expect_exit_here(), statement), ::testing::ExitedWithCode(status), \
                stderr_matcher)

// Runs a play loop in a child process until the script's Space ends it and
// checks that the child exited with status 0, saying nothing.
#define RUN_LOOP_UNTIL_SPACE(loop) EXPECT_GAME_EXIT(loop(), 0, ::testing::IsEmpty())

#endif
