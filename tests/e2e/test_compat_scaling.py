# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT

"""The larger window that sdl12-compat offers: with SDL12COMPAT_WINDOW_SCALING=2
and SDL12COMPAT_SCALE_METHOD=nearest the game shows a 640 x 480 window with
every pixel doubled, and still answers its keys.

These variables belong to sdl12-compat, the SDL2-backed library that newer
distributions ship as SDL 1.2; on SDL 1.2 itself the test is skipped (tools/check
runs the suite a second time on sdl12-compat).

Usage: test_compat_scaling.py GAME DATA_DIR
"""

import os
import shutil
import sys
import unittest

import xgame

GAME = DATA = None
START_TOP, STEP = xgame.PADDLE_START_TOP, xgame.PADDLE_STEP
SCALE = 2
SCALING = {"SDL12COMPAT_WINDOW_SCALING": str(SCALE), "SDL12COMPAT_SCALE_METHOD": "nearest"}


def halved(shot):
    """Every SCALE-th pixel of a scaled screenshot: the picture at the game's own size."""
    small = xgame.Image.blank(shot.width // SCALE, shot.height // SCALE)
    for y in range(small.height):
        for x in range(small.width):
            small.put(x, y, shot.pixel(SCALE * x, SCALE * y))
    return small


class ScaledWindowTest(unittest.TestCase):
    def setUp(self):
        library, compat = xgame.sdl_library(GAME)
        if not compat:
            self.skipTest("the game runs on classic SDL 1.2 (%s), which has no window scaling" % library)
        self.server = xgame.XServer().__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.folder = xgame.game_folder(DATA)
        self.addCleanup(shutil.rmtree, self.folder)

    def test_doubled_window_shows_crisp_pixels_and_answers_keys(self):
        game = xgame.Game(GAME, self.folder, dict(self.server.env(), **SCALING))
        self.addCleanup(game.__exit__, None, None, None)
        self.assertIsNotNone(game.find_window(self.server), "the game ended before its window showed")
        info = self.server.run("xwininfo", "-id", str(game.window))
        self.assertRegex(info, r"Width: 640\n")
        self.assertRegex(info, r"Height: 480\n")

        # Nearest scaling: each menu pixel becomes a 2 x 2 block of its colour.
        menu = xgame.read_image(os.path.join(DATA, xgame.IMAGES["Menu"]))
        wrong = []

        def menu_shown():
            shot = self.server.screenshot(game.window)
            wrong[:] = [(x, y) for y in range(shot.height) for x in range(shot.width)
                        if xgame.differs(shot.pixel(x, y), menu.pixel(x // SCALE, y // SCALE))]
            return not wrong
        xgame.wait_until(menu_shown)
        self.assertEqual(wrong[:5], [], "%d pixels differ from data/menu.bmp doubled" % len(wrong))

        ball = xgame.read_image(os.path.join(DATA, xgame.IMAGES["Ball"]))
        for keys, left_top in ((["b"], START_TOP), (["a"], START_TOP + STEP)):
            with self.subTest(keys=keys):
                self.server.key(*keys)
                frame = xgame.compose(self.folder, left_top, START_TOP)
                shown = xgame.wait_until(lambda: xgame.shows_frame(
                    halved(self.server.screenshot(game.window)), frame, ball.width, ball.height))
                self.assertTrue(shown, "the match with the left paddle at %d never showed" % left_top)
        self.server.key("space")
        status, out, err = game.finish()
        self.assertEqual((status, out, err), (0, "", ""))


if __name__ == "__main__":
    GAME, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    xgame.run_tests()
