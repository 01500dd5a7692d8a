# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT

"""Broken images and a missing video device: the game must stop with status 1
and one line on stderr naming the problem, never crash or hang.

Each case is the real game as a process in its own folder. The four play
images are read only once the menu has a choice, so every case presses B as
soon as the window shows.

Usage: test_bad_input.py GAME DATA_DIR
"""

import os
import shutil
import struct
import sys
import unittest

import xgame

GAME = DATA = None
HERE = os.path.dirname(os.path.abspath(__file__))
REGRESSIONS = os.path.join(HERE, "..", "..", "fuzz", "regressions")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def patch(offset, fmt, *values):
    """Overwrites header fields of the image in place."""
    def rewrite(path):
        data = bytearray(read(path))
        struct.pack_into(fmt, data, offset, *values)
        write(path, data)
    return rewrite


def missing(path):
    os.remove(path)


def empty(path):
    write(path, b"")


def truncated_header(path):
    write(path, read(path)[:20])


def truncated_pixels(path):
    data = read(path)
    offset = struct.unpack_from("<I", data, 10)[0]
    write(path, data[:offset + (len(data) - offset) // 2])


def png_bytes(path):
    png = xgame.run_helper(["convert", path, "png:-"], xgame.CONVERT_TIMEOUT).stdout
    write(path, png)


def rle8(path):
    """A well-formed 8 x 2 RLE8 BMP: each row one run of 8 pixels of colour 1."""
    rows = bytes((8, 1, 0, 0)) * 2 + bytes((0, 1))
    palette = bytes((0, 0, 0, 0)) + bytes((255, 0, 0, 0))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, 8, 2, 1, 8, 1, len(rows), 2835, 2835, 2, 0)
    write(path, header + info + palette + rows)


def os2_huge(path):
    """An OS/2 BMP (12-byte header) of 4096 x 0xFFFF, 24-bit, holding one row
    of pixels: SDL reads the height as 65535 rows, not as one top-down row."""
    width, height = 4096, 0xFFFF
    pixels = bytes(3 * width)
    header = struct.pack("<2sIHHI", b"BM", 26 + len(pixels), 0, 0, 26)
    info = struct.pack("<IHHHH", 12, width, height, 1, 24)
    write(path, header + info + pixels)


def directory(path):
    os.remove(path)
    os.mkdir(path)


# Offsets in the Windows info header: width at 18, height at 22 (signed 32-bit).
# Each case: what is done to the image, and the reason the game gives after
# the file's name (None: the system's or SDL's words).
SIZE = "image size is zero or too large"
BROKEN = [
    ("missing", missing, None),
    ("empty", empty, "file is empty or cannot be read"),
    ("truncated header", truncated_header, "not a BMP image"),
    ("truncated pixel data", truncated_pixels, "file is truncated"),
    ("PNG bytes", png_bytes, "not a BMP image"),
    ("RLE8-compressed", rle8, "compressed BMP images are not supported"),
    ("zero width", patch(18, "<i", 0), SIZE),
    ("zero height", patch(22, "<i", 0), SIZE),
    ("100000 x 100000", patch(18, "<ii", 100000, 100000), SIZE),
    ("OS/2 4096 x 65535", os2_huge, SIZE),
    ("directory", directory, None),
]


def free_display():
    """A display number no X server listens on."""
    for number in range(4099, 5000):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return ":%d" % number
    raise RuntimeError("no free display number")


class BadInputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = xgame.XServer().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.server.__exit__(None, None, None)

    def run_game(self, folder, env):
        """Starts the game, presses B once its window shows (again until the
        game ends or, on Windows, shows its error in a box: a key sent as the
        window appears can be lost), and waits for its end. The Windows game
        must show one box, which is closed."""
        with xgame.Game(GAME, folder, env) as game:
            if game.find_window(self.server) is not None:
                game.press_until(self.server, ["b"],
                                 lambda: game.ended() or game.message_box(self.server), every=0.5)
            result = game.finish(server=self.server)
            self.assertEqual(game.boxes_closed, 1 if game.windows else 0)
            return result

    def assert_refused(self, result, *words):
        status, out, err = result
        self.assertEqual(status, 1, "stderr: %r" % err)
        self.assertEqual(out, "")
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, "stderr: %r" % err)
        self.assertTrue(lines[0].startswith("rebondo: "), lines[0])
        for word in words:
            self.assertIn(word, lines[0])

    def test_broken_images(self):
        names = xgame.image_names(DATA)
        self.assertTrue(names, "no images in " + DATA)
        for name in names:
            for kind, rewrite, reason in BROKEN:
                with self.subTest(image=name, case=kind):
                    folder = xgame.game_folder(DATA, {name: rewrite})
                    try:
                        result = self.run_game(folder, self.server.env())
                    finally:
                        shutil.rmtree(folder)
                    self.assert_refused(result, "data/%s.bmp: %s" % (name, reason or ""))

    def test_fuzz_regressions_are_refused(self):
        """Files that once upset SDL's own loader, kept from fuzzing."""
        cases = sorted(os.listdir(REGRESSIONS))
        self.assertTrue(cases, "no kept inputs in " + REGRESSIONS)
        for case in cases:
            for name in ("ico", "ball"):
                with self.subTest(image=name, case=case):
                    folder = xgame.game_folder(DATA)
                    try:
                        shutil.copyfile(os.path.join(REGRESSIONS, case),
                                        os.path.join(folder, "data", name + ".bmp"))
                        result = self.run_game(folder, self.server.env())
                    finally:
                        shutil.rmtree(folder)
                    self.assert_refused(result, "data/%s.bmp: " % name)

    def test_no_video(self):
        cases = [("unknown driver", {"SDL_VIDEODRIVER": "nosuchdriver", "DISPLAY": self.server.display})]
        # On Windows SDL has no x11 driver, and Wine itself needs the display.
        if not xgame.is_windows(GAME):
            cases.append(("x11 without a server", {"SDL_VIDEODRIVER": "x11", "DISPLAY": free_display()}))
        for kind, settings in cases:
            with self.subTest(case=kind):
                folder = xgame.game_folder(DATA)
                try:
                    result = self.run_game(folder, dict(os.environ, **settings))
                finally:
                    shutil.rmtree(folder)
                self.assert_refused(result, "video")


if __name__ == "__main__":
    GAME, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
