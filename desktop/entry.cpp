// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The desktop game's entry: takes the game's SDL_main (--wrap=SDL_main), so
// that the call made by main.cpp on Linux or by SDL's own glue on Windows
// comes here first. It reads the options (options.h), answers --help and
// --version, stops on a bad scale with one line and status 2, sets the
// window's scale and full screen (window.h), and then starts the game, which
// ignores its arguments.
//
// On Windows SDL's glue sends stderr to stderr.txt, and a program started
// from Explorer has no console: there every error line, the game's and a
// bad scale's, is also shown in a message box titled Rebondo, which OK or
// Enter closes before the game exits.
#include "options.h"
#include "rebondo.h"
#include "window.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

static void show_error_box(const char *line)
{
    MessageBoxA(nullptr, line, "Rebondo", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}
#endif

extern "C" int __real_SDL_main(int argc, char *argv[]);

extern "C" int __wrap_SDL_main(int argc, char *argv[])
{
#ifdef _WIN32
    show_fatal_line = show_error_box;
#endif
    const start_options options = read_options(argc, argv, std::getenv("REBONDO_SCALE"), std::getenv("REBONDO_FULLSCREEN"));
    switch (options.action) {
    case start_action::help:
        std::fputs(usage_text().c_str(), stdout);
        std::exit(EXIT_SUCCESS);
    case start_action::version:
        std::printf("rebondo %s\n", REBONDO_VERSION);
        std::exit(EXIT_SUCCESS);
    case start_action::bad_value:
        std::fprintf(stderr, "%s\n", options.error.c_str());
        if (show_fatal_line != nullptr)
            show_fatal_line(options.error.c_str());
        std::exit(kUsageStatus);
    case start_action::play:
        break;
    }
    set_window_scale(options.scale);
    set_full_screen(options.full_screen);
    return __real_SDL_main(argc, argv);
}
