# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT

"""Full screen: with --fullscreen (or REBONDO_FULLSCREEN=1) the game covers
the whole 1280 x 1024 screen without changing its resolution, the field at
scale 4 (1280 x 960, from y = 32) in exact 4 x 4 blocks, black above and
below; Alt+Enter and F11 go back to the window, at its own size (--scale
included), and to full screen again, in the menu and in play, and the game
goes on where it was.

Usage: test_fullscreen.py GAME DATA_DIR
"""

import os
import shutil
import subprocess
import sys
import unittest

import xgame

GAME = DATA = None
START_TOP, STEP = xgame.PADDLE_START_TOP, xgame.PADDLE_STEP
SCREEN = (1280, 1024)
FULL_SCALE, FIELD_TOP = 4, 32  # the largest whole scale that fits, and where it starts

# name, arguments, environment, the window's scale, the menu key
CASES = [
    ("--fullscreen, match", ["--fullscreen"], {}, 1, "b"),
    ("REBONDO_FULLSCREEN=1 --scale 2, practice", ["--scale", "2"], {"REBONDO_FULLSCREEN": "1"}, 2, "q"),
]


class FullScreenTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if xgame.is_windows(GAME):
            cls.addClassCleanup(xgame.own_wine_session())

    def setUp(self):
        if xgame.is_windows(GAME):
            xgame.stop_wine()  # a desktop as large as this screen, not the last test's
        self.server = xgame.XServer("%dx%d" % SCREEN).__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.folder = xgame.game_folder(DATA)
        self.addCleanup(shutil.rmtree, self.folder)
        ball = xgame.read_image(os.path.join(self.folder, "data", "ball.bmp"))
        self.ball_size = (ball.width, ball.height)
        menu = xgame.read_image(os.path.join(DATA, "menu.bmp"))
        self.menu = [[menu.pixel(x, y) for x in range(xgame.SCREEN_W)] for y in range(xgame.SCREEN_H)]

    def look(self, game, frame, full):
        """The ball's box (True for the menu, which has none) when the screen
        shows frame: in full screen as 4 x 4 blocks from y = 32 on black, in
        the window as blocks of the window's scale; else None, and
        self.problem says what differs."""
        if not game.alive():
            self.problem = "the game ended"
            return None
        try:
            shot = self.server.screenshot() if full else game.screenshot(self.server)
        except subprocess.CalledProcessError:
            self.problem = "no screenshot"
            return None
        n, y0 = (FULL_SCALE, FIELD_TOP) if full else (game.scale, 0)
        small, mixed = xgame.shrunk(shot, n, 0, y0)
        box = xgame.ball_box(small, frame)
        border = shot.not_black_outside(0, FIELD_TOP, xgame.SCREEN_W * n, xgame.SCREEN_H * n) if full else []
        if mixed or border:
            self.problem = "not %d x %d blocks: %s; not black around the field: %s" % (n, n, mixed, border)
            return None
        self.problem = "the picture differs in %s" % (box,)
        if frame is self.menu:
            return True if box is None else None
        if box is not None and box[2] - box[0] < self.ball_size[0] and box[3] - box[1] < self.ball_size[1]:
            return box
        return None

    def shows(self, game, frame, full, what):
        self.assertTrue(xgame.wait_until(lambda: self.look(game, frame, full),
                                         timeout=xgame.START_TIMEOUT), what + ": " + self.problem)

    def size(self, game, full):
        """The size of the game's visible window (in full screen the whole
        window's, which has no frame even under Wine; else its client
        area's), the window found again each time: the SDL2-backed library
        may replace or hide the first window it opens."""
        try:
            game.find_window(self.server)
            return game.window_size(self.server) if full else game.client_size(self.server)
        except (subprocess.CalledProcessError, AssertionError):
            return None

    def switch(self, game, key, full):
        """Presses key once and waits for the mode it switches to; in the
        window, points at it so that the next keys go there."""
        size = SCREEN if full else (xgame.SCREEN_W * game.scale, xgame.SCREEN_H * game.scale)
        self.server.key(key)
        self.assertTrue(xgame.wait_until(lambda: self.size(game, full) == size, timeout=xgame.START_TIMEOUT),
                        "%s did not switch to %s" % (key, "full screen" if full else "the window"))
        game.point_at(self.server)

    def play(self, args, env, n, menu_key):
        game = xgame.Game(GAME, self.folder, dict(self.server.env(), **env), args, scale=n)
        self.addCleanup(game.__exit__, None, None, None)
        self.assertIsNotNone(game.find_window(self.server), "the game ended before its window showed")
        self.assertTrue(xgame.wait_until(lambda: self.size(game, True) == SCREEN, timeout=xgame.START_TIMEOUT),
                        "not started in full screen")
        self.shows(game, self.menu, True, "the menu in full screen")

        # The menu: to the window and back, by each key.
        self.switch(game, "F11", False)
        self.shows(game, self.menu, False, "the menu in the window after F11")
        self.switch(game, "alt+Return", True)
        self.shows(game, self.menu, True, "the menu in full screen after Alt+Enter")
        self.switch(game, "alt+Return", False)
        self.shows(game, self.menu, False, "the menu in the window after Alt+Enter")
        self.switch(game, "F11", True)
        self.shows(game, self.menu, True, "the menu in full screen after F11")

        # Play, started in full screen; a paddle moved in the window.
        right = START_TOP if menu_key == "b" else None
        frame = xgame.compose(self.folder, START_TOP, right)
        self.assertIsNotNone(game.press_until(self.server, [menu_key], lambda: self.look(game, frame, True)),
                             "%s did not start play in full screen" % menu_key)
        self.switch(game, "alt+Return", False)
        self.shows(game, frame, False, "play in the window after Alt+Enter")
        self.server.key("a")
        frame = xgame.compose(self.folder, START_TOP + STEP, right)
        self.shows(game, frame, False, "the left paddle moved down in the window")
        self.switch(game, "F11", True)
        self.shows(game, frame, True, "play in full screen after F11")
        self.server.key("a")
        frame = xgame.compose(self.folder, START_TOP + 2 * STEP, right)
        self.shows(game, frame, True, "the left paddle moved down in full screen")
        self.switch(game, "F11", False)
        self.shows(game, frame, False, "play in the window after F11")
        self.switch(game, "alt+Return", True)
        self.shows(game, frame, True, "play in full screen after Alt+Enter")
        game.press_until(self.server, ["space"], game.ended)
        self.assertEqual(game.finish(), (0, "", ""))

    def test_full_screen_and_back_in_menu_and_play(self):
        for name, args, env, n, menu_key in CASES:
            with self.subTest(case=name):
                self.play(args, env, n, menu_key)


if __name__ == "__main__":
    GAME, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
