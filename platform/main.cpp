// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Start-up glue, of the desktop on Linux and of the browser: main() calls
// the game's SDL_main; takes none of the game's calls. Where SDL brings its
// own glue (it renames main to SDL_main, as on Windows and macOS), SDL's is
// used. SDL 1.2 has none on Linux, so this is its equivalent: SDL is shut
// down by the exit handler on every way out, and the game's entry is called
// with the process's arguments. (The desktop executable's call to the
// game's entry goes through desktop/entry.cpp first, on every platform.)
//
// Before SDL starts, the glue makes the process behave as a terminal or a
// desktop expects of any program:
// - Descriptors 0 to 2 are open (on /dev/null if they were closed), so that
//   no file or socket the game opens later takes the place of stderr.
// - SIGINT, SIGTERM, SIGQUIT and the crash signals end the process as their
//   default action does. SDL replaces only handlers that are still the
//   default: it would turn SIGINT and SIGTERM into the window's close request,
//   which the game ignores, and SDL 1.2 shuts itself down inside the handler
//   of a crash signal, which can freeze on the display's lock. A signal that
//   the parent set to be ignored stays ignored, and a handler that is already
//   there (a sanitizer's) is kept.
// - SIGPIPE is ignored: a write to a pipe that nobody reads fails, and the
//   game reports its error and exits 1 instead of being killed.
// - With X11, a lost display connection or an error reported by the X server
//   ends the game with one line and status 1 at once. Xlib's own handlers
//   print several lines and call exit(), whose exit handler, SDL_Quit, then
//   works on a dead connection (SDL2 spins there for ever). SDL chains its X
//   handlers to the ones set before it, so these are reached.
#include "rebondo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#ifdef REBONDO_X11
#include <X11/Xlib.h>
#endif

#ifndef main

// Signals that end the game by their default action, SDL or not.
static const int kEndingSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE};

// Puts back the default action and raises the signal again: the process
// ends "terminated by" it once this handler returns.
static void end_by_signal(int sig)
{
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Gives a closed descriptor 0, 1 or 2 to /dev/null.
static void keep_standard_descriptors()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", O_RDWR);  // takes the lowest free number: fd
        if (opened > 2)
            close(opened);
    }
}

// Installs end_by_signal where the action is still the default, and ignores
// SIGPIPE. Called before SDL_Init, which then leaves these alone.
static void set_signals()
{
    struct sigaction current;
    for (const int sig : kEndingSignals) {
        if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action = {};
        action.sa_handler = end_by_signal;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

#ifdef REBONDO_X11
// The connection to the X server broke (the server ended, or killed this client).
static int lost_display(Display *display)
{
    fatal("lost the connection to the display", DisplayString(display), "", true);
}

// The X server refused a request, e.g. on a window that another client destroyed.
static int display_error(Display *display, XErrorEvent *error)
{
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    fatal("the display refused a request", text, "", true);
}

static void set_display_handlers()
{
    XSetIOErrorHandler(lost_display);
    XSetErrorHandler(display_error);
}
#else
static void set_display_handlers() {}
#endif

int main(int argc, char *argv[])
{
    keep_standard_descriptors();
    set_signals();
    set_display_handlers();
    std::atexit(SDL_Quit);
    SDL_main(argc, argv);
    std::exit(EXIT_SUCCESS);
}
#endif
