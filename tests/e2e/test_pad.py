# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT

"""A gamepad on the desktop: the built game on SDL 1.2's Linux joystick
driver, which opens the device SDL_JOYSTICK_DEVICE names. Here that is a
FIFO fed with the kernel's joystick records (struct js_event: u32 time,
s16 value, u8 type, u8 number), and SDL_LINUX_JOYSTICK gives it six axes and
a hat made of axes 6 and 7, the d-pad's. Where its ioctls fail SDL gives such
a device two buttons: the buttons past A and B (X, Back, Start) are the unit
suite's (tests/pad_test.cpp), as is the SDL2-backed sdl12-compat, which
opens no such device (this test is skipped there).

Usage: test_pad.py GAME DATA_DIR
"""

import os
import shutil
import struct
import sys
import unittest

import xgame

GAME = DATA = None
START_TOP, STEP = xgame.PADDLE_START_TOP, xgame.PADDLE_STEP

JS_BUTTON, JS_AXIS = 1, 2           # struct js_event's types
BUTTON_A = 0
AXIS_LEFT_Y, AXIS_RIGHT_Y, AXIS_DPAD_Y = 1, 4, 7
FULL = 32767


class Pad:
    """A FIFO that SDL reads as a joystick. The test keeps it open for
    reading and writing: SDL opens it several times, and an open for reading
    alone would wait for a writer."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "js pad")
        os.mkfifo(self.path)
        self.fd = os.open(self.path, os.O_RDWR | os.O_NONBLOCK)
        self.time = 0

    def env(self):
        return {"SDL_JOYSTICK_DEVICE": self.path,
                "SDL_LINUX_JOYSTICK": "'%s' 6 1 0" % self.path}

    def send(self, kind, number, value):
        self.time += 10
        os.write(self.fd, struct.pack("<IhBB", self.time, value, kind, number))

    def push(self, kind, number, value):
        """A press to value, and back."""
        self.send(kind, number, value)
        self.send(kind, number, 0)

    def close(self):
        os.close(self.fd)


class PadTest(unittest.TestCase):
    def setUp(self):
        library, compat = xgame.sdl_library(GAME)
        if compat:
            self.skipTest("sdl12-compat (%s) opens no FIFO as a joystick" % library)
        self.server = xgame.XServer().__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.folder = xgame.game_folder(DATA)
        self.addCleanup(shutil.rmtree, self.folder)
        ball = xgame.read_image(os.path.join(self.folder, "data", xgame.IMAGES["Ball"]))
        self.ball_size = (ball.width, ball.height)
        self.pad = Pad(self.folder)
        self.addCleanup(self.pad.close)
        self.game = xgame.Game(GAME, self.folder, dict(self.server.env(), **self.pad.env()))
        self.addCleanup(self.game.__exit__, None, None, None)
        self.assertIsNotNone(self.game.find_window(self.server), "the game ended before its window showed")

    def expect_frame(self, left_top, right_top):
        frame = xgame.compose(self.folder, left_top, right_top)
        return xgame.wait_until(
            lambda: self.game.shows_frame(self.server, frame, *self.ball_size), xgame.START_TIMEOUT)

    def quit(self):
        self.game.press_until(self.server, ["space"], self.game.ended)
        self.assertEqual(self.game.finish(), (0, "", ""))

    def test_a_starts_the_match_dpad_and_sticks_move_both_paddles(self):
        self.pad.push(JS_BUTTON, BUTTON_A, 1)
        self.assertTrue(self.expect_frame(START_TOP, START_TOP), "A did not start the match")
        self.pad.push(JS_AXIS, AXIS_DPAD_Y, -FULL)        # the hat's up
        self.assertTrue(self.expect_frame(START_TOP - STEP, START_TOP))
        self.pad.push(JS_AXIS, AXIS_LEFT_Y, FULL)
        self.pad.push(JS_AXIS, AXIS_LEFT_Y, FULL)
        self.assertTrue(self.expect_frame(START_TOP + STEP, START_TOP))
        # The only pad: its right stick is the right paddle's.
        self.pad.push(JS_AXIS, AXIS_RIGHT_Y, FULL)
        self.assertTrue(self.expect_frame(START_TOP + STEP, START_TOP + STEP))
        self.quit()

    def test_in_practice_the_pad_moves_the_left_paddle(self):
        self.game.press_until(self.server, ["q"], lambda: self.game.shows_frame(
            self.server, xgame.compose(self.folder, START_TOP, None), *self.ball_size))
        self.pad.push(JS_AXIS, AXIS_DPAD_Y, FULL)
        self.pad.push(JS_AXIS, AXIS_LEFT_Y, FULL)
        self.assertTrue(self.expect_frame(START_TOP + 2 * STEP, None))
        self.quit()


if __name__ == "__main__":
    GAME, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    xgame.run_tests()
