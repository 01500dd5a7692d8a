// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The game's facts as JSON, into the file its one argument names, each
// named as src/rebondo.h names it: the screen, the pauses, the ball's, the
// paddles' and the serve's numbers, the keys and the images' paths. The
// builds run it as they are configured (cmake/game.cmake,
// rebondo_game_facts) and write game_facts.json into the build tree, which
// the tools, the site, the tests and the benchmark read rather than the
// header itself.
#include "rebondo.h"

#include <cstdio>
#include <cstdlib>

#ifdef main
#undef main  // SDL's glue renames main on Windows; this program uses none of SDL
#endif

namespace {

FILE *json;  // the file written
const char *separator = "";  // before the next fact: nothing, then a comma

void fact(const char *name, long value)
{
    std::fprintf(json, "%s\n  \"%s\": %ld", separator, name, value);
    separator = ",";
}

// The paths are plain ASCII without quotes or backslashes (data/NAME.bmp).
void fact(const char *name, const char *path)
{
    std::fprintf(json, "%s\n  \"%s\": \"%s\"", separator, name, path);
    separator = ",";
}

}  // namespace

// Written to a file rather than to stdout, which an emulator (Wine) shares
// with its own messages.
int main(int argc, char *argv[])
{
    if (argc != 2 || (json = std::fopen(argv[1], "w")) == nullptr) {
        std::fprintf(stderr, "usage: game_facts FILE.json\n");
        return EXIT_FAILURE;
    }
    std::fprintf(json, "{");
    fact("kScreenW", kScreenW);
    fact("kScreenH", kScreenH);
    fact("kScreenBpp", kScreenBpp);
    fact("kFramePauseMs", kFramePauseMs);
    fact("kServePauseMs", kServePauseMs);
    fact("kStartBallX", kStartBall.x);
    fact("kStartBallY", kStartBall.y);
    fact("kStartBallDx", kStartBall.dx);
    fact("kStartBallDy", kStartBall.dy);
    fact("kStartPaddleX", kStartPaddle.x);
    fact("kStartPaddleY", kStartPaddle.y);
    fact("kServeX", kServeX);
    fact("kServeY", kServeY);
    fact("kRightPaddleX", kRightPaddleX);
    fact("kBallLowest", kBallLowest);
    fact("kBallRightmost", kBallRightmost);
    fact("kPaddleStep", kPaddleStep);
    fact("kPaddleTop", kPaddleTop);
    fact("kPaddleLow", kPaddleLow);
    fact("kContactMargin", kContactMargin);
    fact("kContactRight", kContactRight);
    fact("kContactBottom", kContactBottom);
    fact("kKeyMatch", kKeyMatch);
    fact("kKeyPractice", kKeyPractice);
    fact("kKeyQuit", kKeyQuit);
    fact("kKeyLeftUp", kKeyLeftUp);
    fact("kKeyLeftDown", kKeyLeftDown);
    fact("kKeyRightUp", kKeyRightUp);
    fact("kKeyRightDown", kKeyRightDown);
    fact("kKeyEndGame", kKeyEndGame);
    fact("kIconPath", kIconPath);
    fact("kMenuPath", kMenuPath);
    fact("kBackgroundPath", kBackgroundPath);
    fact("kBallPath", kBallPath);
    fact("kBarLPath", kBarLPath);
    fact("kBarRPath", kBarRPath);
    std::fprintf(json, "\n}\n");
    return std::fclose(json) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
