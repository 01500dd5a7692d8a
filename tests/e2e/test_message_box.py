# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT

"""The Windows game's errors where a player sees them: besides its line in
stderr.txt, a message box titled Rebondo shows the same line, and the game
waits until Enter closes it, then exits with its status. Run under Wine.

Usage: test_message_box.py GAME.exe DATA_DIR
"""

import os
import shutil
import sys
import time
import unittest

import xgame

GAME = DATA = None
SETTLE = 0.5  # seconds the box must hold the game


def missing(path):
    os.remove(path)


def empty(path):
    with open(path, "wb"):
        pass


# name, image rewrites, arguments, menu key (None: the error comes first),
# status, the line
CASES = [
    ("missing icon", {"ico": missing}, [], None, 1,
     "rebondo: data/ico.bmp: No such file or directory (start rebondo from the folder that holds data/)"),
    ("broken ball", {"ball": empty}, [], "b", 1,
     "rebondo: data/ball.bmp: file is empty or cannot be read"),
    ("bad scale", {}, ["--scale", "9"], None, 2,
     "rebondo: --scale 9: the scale must be a whole number from 1 to 8"),
]


class MessageBoxTest(unittest.TestCase):
    def setUp(self):
        self.server = xgame.XServer().__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)

    def test_error_shows_in_a_box_that_enter_closes(self):
        for name, replace, args, menu_key, status, line in CASES:
            with self.subTest(case=name):
                folder = xgame.game_folder(DATA, replace)
                self.addCleanup(shutil.rmtree, folder)
                with xgame.Game(GAME, folder, self.server.env(), args) as game:
                    if menu_key is None:
                        box = xgame.wait_until(lambda: game.message_box(self.server), xgame.START_TIMEOUT)
                    else:
                        self.assertIsNotNone(game.find_window(self.server))
                        box = game.press_until(self.server, [menu_key], lambda: game.message_box(self.server))
                    self.assertIsNotNone(box, "no message box")

                    # It holds the game, shows something (its text, a button),
                    # and the line is already in stderr.txt.
                    time.sleep(SETTLE)
                    self.assertTrue(game.alive(), "the game did not wait for the box")
                    shot = self.server.screenshot(box)
                    colours = set(shot.pixel(x, y) for y in range(0, shot.height, 2)
                                  for x in range(0, shot.width, 2))
                    self.assertGreater(len(colours), 2, "an empty box")
                    with open(os.path.join(folder, "stderr.txt"), "rb") as f:
                        self.assertEqual(f.read().decode().splitlines(), [line])

                    game.close_message_box(self.server, box)
                    result, out, err = game.finish()
                    self.assertEqual((result, out, err.splitlines()), (status, "", [line]))


if __name__ == "__main__":
    GAME, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
