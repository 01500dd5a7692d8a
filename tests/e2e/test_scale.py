# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT

"""The larger window: with --scale N or REBONDO_SCALE=N the game opens a
window of 320N x 240N in which every game pixel is an N x N block of one
colour, plays both modes and quits on Space as at its own size. A bad scale,
and --help and --version, answer at once, before any window opens.

Usage: test_scale.py GAME DATA_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

import xgame

GAME = DATA = None
W, H = xgame.SCREEN_W, xgame.SCREEN_H
SCREEN = "1280x1024"  # room for the largest window tested, and Wine's frame

# name, arguments, environment, the scale they ask for, the menu key
SCALED = [
    ("--scale 2, match", ["--scale", "2"], {}, 2, "b"),
    ("REBONDO_SCALE=3, practice", [], {"REBONDO_SCALE": "3"}, 3, "q"),
    ("--scale=3 over REBONDO_SCALE=2, match", ["--scale=3"], {"REBONDO_SCALE": "2"}, 3, "b"),
]
# The Windows game under Wine: the first case (each start costs seconds).
WINDOWS_SCALED = SCALED[:1]

ALLOWED = "the scale must be a whole number from 1 to 8"
BAD = [
    (["--scale"], {}),
    (["--scale", "0"], {}),
    (["--scale", "9"], {}),
    (["--scale", "2.5"], {}),
    (["--scale", "abc"], {}),
    ([], {"REBONDO_SCALE": ""}),
    ([], {"REBONDO_SCALE": "0"}),
    ([], {"REBONDO_SCALE": "9"}),
    ([], {"REBONDO_SCALE": "2.5"}),
    ([], {"REBONDO_SCALE": "abc"}),
]


class ScaledWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if xgame.is_windows(GAME):
            cls.addClassCleanup(xgame.own_wine_session())

    def setUp(self):
        if xgame.is_windows(GAME):
            xgame.stop_wine()  # a desktop as large as this screen, not the last test's
        self.server = xgame.XServer(SCREEN).__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.folder = xgame.game_folder(DATA)
        self.addCleanup(shutil.rmtree, self.folder)
        ball = xgame.read_image(os.path.join(self.folder, "data", xgame.IMAGES["Ball"]))
        self.ball_size = (ball.width, ball.height)

    def shows(self, game, frame):
        """The ball's box when the window shows frame (W x H, None where
        anything goes) enlarged in whole blocks, plus the ball; else None."""
        if not game.alive():
            return None
        try:
            shot = game.screenshot(self.server)
        except subprocess.CalledProcessError:
            return None
        n = game.scale
        self.assertEqual((shot.width, shot.height), (W * n, H * n))
        small, mixed = xgame.shrunk(shot, n)
        self.assertEqual(mixed, [], "pixels that are not %d x %d blocks" % (n, n))
        box = xgame.ball_box(small, frame)
        if box is not None and box[2] - box[0] < self.ball_size[0] and box[3] - box[1] < self.ball_size[1]:
            return box
        return None

    def play(self, args, env, n, menu_key):
        game = xgame.Game(GAME, self.folder, dict(self.server.env(), **env), args, scale=n)
        self.addCleanup(game.__exit__, None, None, None)
        self.assertIsNotNone(game.find_window(self.server), "the game ended before its window showed")
        # Wine may map the window before it has given it its final size.
        size = (W * n, H * n)
        xgame.wait_until(lambda: game.client_size(self.server) == size, timeout=xgame.START_TIMEOUT)
        self.assertEqual(game.client_size(self.server), size)

        # The menu, every pixel of data/menu.bmp as a block.
        menu = xgame.read_image(os.path.join(DATA, xgame.IMAGES["Menu"]))
        menu_frame = [[menu.pixel(x, y) for x in range(W)] for y in range(H)]
        # As long as the window itself may take: under Wine on a loaded
        # machine the first enlarged screens come late, and each look here
        # (a screenshot, shrunk and compared in Python) takes a while too.
        shown = xgame.wait_until(lambda: xgame.ball_box(xgame.shrunk(game.screenshot(self.server), n)[0],
                                                        menu_frame) is None,
                                 timeout=xgame.START_TIMEOUT)
        self.assertTrue(shown, "the menu never showed enlarged")
        self.assertEqual(xgame.shrunk(game.screenshot(self.server), n)[1], [])

        # Play: the chosen mode, a paddle key, then Space.
        right = xgame.PADDLE_START_TOP if menu_key == "b" else None
        frame = xgame.compose(self.folder, xgame.PADDLE_START_TOP, right)
        self.assertIsNotNone(game.press_until(self.server, [menu_key], lambda: self.shows(game, frame)),
                             "%s did not start play as expected" % menu_key)
        self.server.key("a")
        frame = xgame.compose(self.folder, xgame.PADDLE_START_TOP + xgame.PADDLE_STEP, right)
        self.assertIsNotNone(xgame.wait_until(lambda: self.shows(game, frame)),
                             "the left paddle did not move down")
        game.press_until(self.server, ["space"], game.ended)
        self.assertEqual(game.finish(), (0, "", ""))

    def test_larger_windows_show_blocks_and_play(self):
        for name, args, env, n, menu_key in (WINDOWS_SCALED if xgame.is_windows(GAME) else SCALED):
            with self.subTest(case=name):
                self.play(args, env, n, menu_key)


class OptionsTest(unittest.TestCase):
    """Answered before SDL starts: with no display at all and SDL told to
    use X11, anything that reached SDL would stop with status 1 instead.
    Linux's game alone: the Windows one needs Wine's display, and shows the
    line in a box (test_message_box)."""

    def setUp(self):
        if xgame.is_windows(GAME):
            self.skipTest("checked with the Linux game")

    def run_game(self, args, env=None):
        env = dict({k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "REBONDO_SCALE", "REBONDO_FULLSCREEN")},
                   SDL_VIDEODRIVER="x11", **(env or {}))
        done = subprocess.run([GAME] + args, env=env, cwd=DATA, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=xgame.EXIT_TIMEOUT)
        return done.returncode, done.stdout, done.stderr

    def test_bad_scale_stops_with_status_two_and_one_line(self):
        for args, env in BAD:
            with self.subTest(args=args, env=env):
                status, out, err = self.run_game(args, env)
                self.assertEqual((status, out), (2, ""), err)
                self.assertEqual(len(err.splitlines()), 1, err)
                self.assertIn("--scale", err)
                self.assertIn(ALLOWED, err)

    def test_help_and_version(self):
        status, out, err = self.run_game(["--help"])
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"^Usage: rebondo \[--scale N\]")
        self.assertIn("REBONDO_SCALE", out)
        self.assertIn("--fullscreen", out)
        status, out, err = self.run_game(["--version"])
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"^rebondo \d+\.\d+\.\d+\n$")

    def test_other_arguments_and_full_screen_reach_sdl(self):
        """They reach SDL, which here cannot start video: status 1, as before,
        full screen or not."""
        for args, env in ((["-y", "--full-screen"], {}), (["--fullscreen"], {}),
                          ([], {"REBONDO_FULLSCREEN": "1"})):
            with self.subTest(args=args, env=env):
                status, out, err = self.run_game(args, env)
                self.assertEqual((status, out), (1, ""))
                self.assertRegex(err, r"^rebondo: cannot start SDL video: .*\n$")

    def test_bad_full_screen_value_stops_with_status_two_and_one_line(self):
        for value in ("", "yes", "2"):
            with self.subTest(value=value):
                status, out, err = self.run_game([], {"REBONDO_FULLSCREEN": value})
                self.assertEqual((status, out), (2, ""), err)
                self.assertEqual(err, "rebondo: REBONDO_FULLSCREEN=%s: must be 1 (full screen) "
                                      "or 0 (a window)\n" % value)


if __name__ == "__main__":
    GAME, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
