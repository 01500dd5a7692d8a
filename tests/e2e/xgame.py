# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT

"""Runs the real game in its own Xvfb server and reads what it shows.

Shared by the end-to-end and bad-input tests. The game is the Linux program,
or the Windows one (a path ending in .exe), which runs under Wine through
tools/wine-run: Game and the tests are the same for both, and Game takes
care of what differs (the program is copied into the game's folder, since
SDL's start-up glue on Windows writes stdout.txt and stderr.txt beside it;
its output is read from those files; keys go to the focused window; the
screenshots are cut to the client area inside the frame Wine draws). Everything here goes through
the tools a person's desktop has: Xvfb for the display, xdotool for XTEST
keys, xwininfo/xprop for the window's properties, ImageMagick for screenshots
and for decoding BMP files. Two things have no command-line tool on Debian 12
and go through libX11 directly: reading the icon pixmap and sending the window
manager's close request.
"""

import ctypes
import ctypes.util
import faulthandler
import json
import os
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

# What the tests expect of the game, named once for all of them.
SCREEN_W, SCREEN_H = 320, 240
PADDLE_START_TOP = 90   # both paddles' top at start
PADDLE_STEP = 25        # pixels per key press

# The window is 16 bits per pixel (5-6-5), so a 24-bit image comes back with
# its low bits dropped or refilled: a channel may move by up to 7.
CHANNEL_TOLERANCE = 8

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "tools")
WINE_RUN = os.path.join(TOOLS, "wine-run")
XVFB = os.path.join(TOOLS, "xvfb")
REDIRECTED = ("stdout.txt", "stderr.txt")  # what SDL's glue makes on Windows


def _read(path, pattern):
    with open(path, encoding="utf-8") as f:
        return re.findall(pattern, f.read(), re.M)


def _game_facts():
    """The game's facts (kBallPath...) as the build wrote them
    (game_facts.json, cmake/game_facts.cpp), from the path ctest gives in
    REBONDO_GAME_FACTS."""
    path = os.environ.get("REBONDO_GAME_FACTS")
    if not path:
        raise RuntimeError("REBONDO_GAME_FACTS names no game_facts.json (ctest sets it)")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


# The file names in data/ of the game's images, by what they show
# ("BarL": "bar_l.bmp"), as the game names them (kBarLPath).
IMAGES = {name[1:-len("Path")]: os.path.basename(value)
          for name, value in _game_facts().items() if name.endswith("Path")}

# With no window manager (the prefix's Managed=N), Wine draws the window's
# frame itself: a border of 3 pixels all round and above it the caption,
# whose height tools/wine-run pins (Wine 10 makes it larger), and a line
# below it.
WINE_BORDER = 3
WINE_CAPTION = int(_read(WINE_RUN, r"^caption_height=(\d+)$")[0]) + 1

START_TIMEOUT = 20.0   # seconds to wait for the window (slow under sanitizers)
EXIT_TIMEOUT = 15.0    # seconds to wait for the process to end
RETRY = 1.0            # seconds without a reaction before a key is pressed again
POLL = 0.05

# How long a helper program may run before the test calls it hung (HelperHung
# names it). Each takes well under a second, and a few seconds on a 2-core
# machine busy with other builds; a hang without a limit would eat the
# script's whole ctest timeout (300 s) and hide where it was.
XVFB_TIMEOUT = 30.0     # Xvfb, from its start until it accepts clients
XDOTOOL_TIMEOUT = 30.0  # one xdotool command line (keys, pointer, window search)
XINFO_TIMEOUT = 30.0    # xwininfo, xprop
SCREENSHOT_TIMEOUT = 30.0  # ImageMagick's import, one window or the screen
CONVERT_TIMEOUT = 30.0  # ImageMagick's convert, one image file
LDD_TIMEOUT = 30.0      # ldd, the game's libraries
WINE_STOP_TIMEOUT = 60.0  # tools/wine-run --stop, which waits for Wine's server to end
WINE_PREFIX_TIMEOUT = 300.0  # a new Wine prefix made (wineboot --init)
SCRIPT_LIMIT = 290.0    # a whole script, just under ctest's limit (tests/e2e/CMakeLists.txt)

# What import prints when the window it is given is gone (the game has just
# closed it): it then waits for a click to pick another, which never comes.
NO_WINDOW = b"no window with specified ID exists"


class Image:
    """An RGB picture: width, height and 3 bytes per pixel, rows top down."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytearray(rgb)

    @staticmethod
    def blank(width, height):
        return Image(width, height, bytes(3 * width * height))

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def put(self, x, y, colour):
        i = 3 * (y * self.width + x)
        self.rgb[i:i + 3] = bytes(colour)

    def not_black_outside(self, x0, y0, width, height, few=5):
        """The first few pixels outside the rectangle that are not black."""
        found = []
        for y in range(self.height):
            inside_rows = y0 <= y < y0 + height
            row = self.rgb[3 * y * self.width:3 * (y + 1) * self.width]
            spans = ((0, x0), (x0 + width, self.width)) if inside_rows else ((0, self.width),)
            for a, b in spans:
                if any(row[3 * a:3 * b]):
                    x = next(x for x in range(a, b) if any(row[3 * x:3 * x + 3]))
                    found.append((x, y))
                    if len(found) >= few:
                        return found
        return found


def shrunk(shot, n, x0=0, y0=0):
    """The game's field drawn in n x n blocks from (x0, y0) of the picture, at
    the game's own size (one pixel per block), and the first few blocks that
    are not of one colour."""
    row = 3 * shot.width
    small = Image.blank(SCREEN_W, SCREEN_H)
    mixed = []
    for y in range(SCREEN_H):
        top = (y0 + y * n) * row + 3 * x0
        line = bytes(shot.rgb[top:top + 3 * n * SCREEN_W])
        pixels = [line[3 * n * x:3 * n * x + 3] for x in range(SCREEN_W)]
        blocks = b"".join(p * n for p in pixels)
        for i in range(n):
            start = top + i * row
            if bytes(shot.rgb[start:start + 3 * n * SCREEN_W]) != blocks and len(mixed) < 5:
                mixed.append("row of blocks %d, line %d" % (y, i))
        small.rgb[3 * y * SCREEN_W:3 * (y + 1) * SCREEN_W] = b"".join(pixels)
    return small, mixed


def parse_ppm(data):
    """Decodes binary PPM (P6, maxval 255) as ImageMagick writes it."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("unexpected PPM header %r" % fields)
    width, height = int(fields[1]), int(fields[2])
    pos += 1
    return Image(width, height, data[pos:pos + 3 * width * height])


def read_image(path):
    """Any image file ImageMagick reads (the game's BMPs), as RGB."""
    out = run_helper(["convert", path, "-depth", "8", "ppm:-"], CONVERT_TIMEOUT).stdout
    return parse_ppm(out)


def write_bmp(path, width, height, colour_at):
    """Writes a plain 24-bit bottom-up BMP; colour_at(x, y) gives each pixel."""
    pitch = (width * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + bytes(pitch - len(row)))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


class HelperHung(Exception):
    """A helper program that ran past its time limit (and was killed)."""


def shown(argv, most=8):
    """A command line as a person would type it, cut after its first words."""
    words = [os.path.basename(argv[0])] + [str(a) for a in argv[1:]]
    more = " ... (%d words)" % len(words) if len(words) > most else ""
    return shlex.join(words[:most]) + more


def run_helper(argv, timeout, env=None, check=True, text=False, gives_up=None):
    """Runs a helper program to its end and returns its CompletedProcess, its
    output captured. One still running after timeout seconds is killed and
    raises HelperHung, which names it. gives_up: what the program writes on
    stderr when it will wait for a person from then on; it is then ended
    at once as a failure (CalledProcessError)."""
    # A group of its own: a script's children (tools/wine-run's) end with it.
    proc = subprocess.Popen([str(a) for a in argv], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    deadline = time.monotonic() + timeout
    while True:
        try:
            out, err = proc.communicate(timeout=POLL)
            break
        except subprocess.TimeoutExpired as waiting:
            stuck = gives_up is not None and gives_up in (waiting.stderr or b"")
            if stuck or time.monotonic() > deadline:
                os.killpg(proc.pid, signal.SIGKILL)
                out, err = proc.communicate()
                if stuck:
                    raise subprocess.CalledProcessError(-signal.SIGKILL, argv, out, err) from None
                raise HelperHung("%s did not end within %.0f s (killed)" % (shown(argv), timeout)) from None
    if text:
        out, err = out.decode(errors="replace"), err.decode(errors="replace")
    if check and proc.returncode:
        raise subprocess.CalledProcessError(proc.returncode, argv, out, err)
    return subprocess.CompletedProcess(argv, proc.returncode, out, err)


def run_tests(cases=None):
    """Runs the calling script's tests, or those of the TestCase classes
    given, and exits: 1 when one failed, 77 (a skip for ctest) when every one
    was skipped, else 0."""
    # Where a test hangs, the stacks of the script's threads on stderr, and
    # the script ends, before ctest kills it with nothing said.
    faulthandler.dump_traceback_later(SCRIPT_LIMIT, exit=True)
    if cases is None:
        result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
    else:
        load = unittest.defaultTestLoader.loadTestsFromTestCase
        suite = unittest.TestSuite(load(case) for case in cases)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if len(result.skipped) == result.testsRun else 0)


def wait_until(check, timeout=5.0):
    """Polls check() until it returns something true; returns its last result."""
    deadline = time.monotonic() + timeout
    while True:
        result = check()
        if result or time.monotonic() > deadline:
            return result
        time.sleep(POLL)


def differs(a, b):
    return any(abs(p - q) > CHANNEL_TOLERANCE for p, q in zip(a, b))


# ---------------------------------------------------------------------------
# libX11, for the two things no command-line tool does
# ---------------------------------------------------------------------------

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_Z_PIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF


def _xlib():
    lib = ctypes.CDLL(ctypes.util.find_library("X11"))
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    lib.XFlush.argtypes = [ctypes.c_void_p]
    uint_p, int_p = ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_int)
    lib.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 int_p, int_p, uint_p, uint_p, uint_p, uint_p]
    lib.XGetImage.restype = ctypes.POINTER(_XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    lib.XFree.argtypes = [ctypes.c_void_p]
    return lib


class XServer:
    """An Xvfb of its own (tools/xvfb: depth 24, a free display number), ended by pid.
    size: the screen's, "WxH", wide enough for a scaled window; None: tools/xvfb's."""

    def __init__(self, size=None):
        self.size = size
        self.proc = None
        self.display = None
        self.x = None

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            [XVFB, str(write_fd)] + ([self.size] if self.size else []),
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            ready = select.select([f], [], [], XVFB_TIMEOUT)[0]
            number = f.readline().strip() if ready else ""
        if not number:
            self.proc.kill()
            self.proc.wait()
            if not ready:
                raise HelperHung("%s did not accept clients within %.0f s (killed)"
                                 % (shown(self.proc.args), XVFB_TIMEOUT))
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.x = _xlib()
        self.dpy = self.x.XOpenDisplay(self.display.encode())
        if not self.dpy:
            raise RuntimeError("cannot connect to " + self.display)
        return self

    def __exit__(self, *exc):
        if self.dpy:
            self.x.XCloseDisplay(self.dpy)
        self.proc.kill()
        self.proc.wait()

    def env(self):
        env = dict(os.environ, DISPLAY=self.display, SDL_VIDEODRIVER="x11")
        return env

    def helper(self, argv, timeout, check=True, text=False, gives_up=None):
        """A helper program run to its end on this display (run_helper)."""
        return run_helper(argv, timeout, dict(os.environ, DISPLAY=self.display), check, text, gives_up)

    def run(self, *argv):
        """The output of xwininfo or xprop, which must succeed."""
        return self.helper(argv, XINFO_TIMEOUT, text=True).stdout

    def xdotool(self, *args, check=False):
        """One xdotool command line; its CompletedProcess (text)."""
        return self.helper(("xdotool",) + args, XDOTOOL_TIMEOUT, check=check, text=True)

    def key(self, *keys):
        self.xdotool("key", *keys, check=True)

    def screenshot(self, window="root"):
        """A window's picture, or the whole screen's. A window that is gone
        (the game closed it) raises CalledProcessError at once: import would
        wait for a click to pick another."""
        out = self.helper(["import", "-window", window, "-depth", "8", "ppm:-"], SCREENSHOT_TIMEOUT,
                          gives_up=NO_WINDOW).stdout
        return parse_ppm(out)

    def pixmap(self, pixmap):
        """The pixels of a depth-24 pixmap (the icon SDL 1.2 hands to the window manager)."""
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self.x.XGetGeometry(self.dpy, pixmap, root, x, y, w, h, border, depth):
            raise RuntimeError("no such pixmap %#x" % pixmap)
        ximage = self.x.XGetImage(self.dpy, pixmap, 0, 0, w.value, h.value, _ALL_PLANES, _Z_PIXMAP)
        if not ximage:
            raise RuntimeError("cannot read pixmap %#x" % pixmap)
        im = ximage.contents
        if im.bits_per_pixel != 32 or im.byte_order != 0:
            raise RuntimeError("unexpected pixmap format: %d bpp" % im.bits_per_pixel)
        picture = Image.blank(im.width, im.height)
        for py in range(im.height):
            row = bytes(im.data[py * im.bytes_per_line:py * im.bytes_per_line + 4 * im.width])
            for px in range(im.width):
                b, g, r = row[4 * px:4 * px + 3]
                picture.put(px, py, (r, g, b))
        self.x.XFree(im.data)
        self.x.XFree(ximage)
        return picture

    def close_request(self, window):
        """What a window manager sends when the user clicks the close button."""
        protocols = self.x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        delete = self.x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        ev = _XEvent()
        ev.xclient.type = _CLIENT_MESSAGE
        ev.xclient.window = window
        ev.xclient.message_type = protocols
        ev.xclient.format = 32
        ev.xclient.data[0] = delete
        ev.xclient.data[1] = 0  # CurrentTime
        if not self.x.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(ev)):
            raise RuntimeError("XSendEvent failed")
        self.x.XFlush(self.dpy)


def sdl_library(binary):
    """The SDL 1.2 library the Linux game loads here, and whether it is
    sdl12-compat, the SDL2-backed one."""
    out = run_helper(["ldd", binary], LDD_TIMEOUT, text=True).stdout
    found = re.search(r"libSDL-1\.2\.so\.0 => (.+) \(0x[0-9a-f]+\)$", out, re.MULTILINE)
    if not found:
        raise AssertionError("the game does not link SDL 1.2:\n" + out)
    with open(found.group(1), "rb") as f:
        return found.group(1), b"SDL12COMPAT_WINDOW_SCALING" in f.read()


def is_windows(binary):
    """True for the Windows build of the game, which runs under Wine."""
    return binary.lower().endswith(".exe")


def own_wine_session():
    """For a test whose screen is larger than the others' (full screen, the
    larger windows): its Windows games run in a Wine prefix of their own
    beside the tests' one, whose server is ended before each test, so that
    the next game starts one whose desktop is on this test's screen and has
    its size (Wine's desktop keeps the size of the X screen its server
    started on). The session that tools/check keeps up for the whole run, in
    the tests' prefix, is left alone. Returns what ends this prefix's
    server and goes back to the tests' prefix once the test class is done."""
    shared = os.environ.get("REBONDO_WINEPREFIX")
    own = os.path.abspath(shared or os.path.join(HERE, "..", "..", "build-win64", "wine")) + "-own-desktop"
    os.environ["REBONDO_WINEPREFIX"] = own
    # Made here if need be (tools/wine-run makes it on first use), not in a
    # game's start, which would time out.
    run_helper([WINE_RUN, "wineboot"], WINE_PREFIX_TIMEOUT, env=dict(os.environ, DISPLAY=""))

    def back():
        stop_wine()
        if shared is None:
            del os.environ["REBONDO_WINEPREFIX"]
        else:
            os.environ["REBONDO_WINEPREFIX"] = shared
    return back


def stop_wine():
    """Ends the Wine server of the prefix the tests use now, if it runs: for
    the tests of own_wine_session(), the next game's server starts on the
    next test's screen."""
    run_helper([WINE_RUN, "--stop"], WINE_STOP_TIMEOUT)


def windows_copy(binary, folder, env):
    """For the Windows game: copies it and the DLLs beside it into the game's
    folder, and returns the command and environment that start it there.
    SDL for Windows has no x11 driver: a request for it means its own."""
    here = os.path.dirname(binary)
    for name in os.listdir(here):
        if name.lower().endswith((".exe", ".dll")):
            shutil.copy(os.path.join(here, name), folder)
    env = dict(env)
    if env.get("SDL_VIDEODRIVER") == "x11":
        del env["SDL_VIDEODRIVER"]
    return [WINE_RUN, os.path.join(folder, os.path.basename(binary))], env


class Game:
    """The game as a real process, started from a folder holding data/, with
    arguments args; scale is the window's scale they or env ask for."""

    windows = False  # the Windows game under Wine (a subclass may start its own process)
    folder = None
    scale = 1
    boxes_closed = 0

    def __init__(self, binary, folder, env, args=(), scale=1):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.folder = folder
        self.windows = is_windows(binary)
        self.scale = scale
        command = [binary]
        if self.windows:
            command, env = windows_copy(binary, folder, env)
        command += list(args)
        self.proc = subprocess.Popen(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=self.err)
        self.window = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        # SIGKILL: a game left running by a failed test may be stopped
        # (SIGSTOP) or stuck, and must end whatever state it is in.
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        self.out.close()
        self.err.close()

    def alive(self):
        return self.proc.poll() is None

    def redirected(self):
        """Which of stdout.txt and stderr.txt are in the game's folder now."""
        return [name for name in REDIRECTED if os.path.exists(os.path.join(self.folder, name))]

    def client_offset(self):
        """Where the game's picture starts in its X window."""
        return (WINE_BORDER, WINE_BORDER + WINE_CAPTION) if self.windows else (0, 0)

    def window_size(self, server):
        """The size of the game's X window, a frame that Wine draws included
        (a full-screen window has none)."""
        info = server.run("xwininfo", "-id", self.window)
        return (int(re.search(r"Width: (\d+)", info).group(1)),
                int(re.search(r"Height: (\d+)", info).group(1)))

    def client_size(self, server):
        """The size of the window's client area, read from its X window."""
        width, height = self.window_size(server)
        if self.windows:
            return width - 2 * WINE_BORDER, height - 2 * WINE_BORDER - WINE_CAPTION
        return width, height

    def screenshot(self, server):
        """The client area, as the player sees it."""
        shot = server.screenshot(self.window)
        x0, y0 = self.client_offset()
        if (x0, y0) == (0, 0):
            return shot
        width = min(SCREEN_W * self.scale, shot.width - x0)
        height = min(SCREEN_H * self.scale, shot.height - y0)
        client = Image.blank(width, height)
        for y in range(height):
            i = 3 * ((y0 + y) * shot.width + x0)
            client.rgb[3 * y * width:3 * (y + 1) * width] = shot.rgb[i:i + 3 * width]
        return client

    def find_window(self, server, timeout=START_TIMEOUT):
        """The game's top-level window once it is mapped, or None if the game ended first."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.alive():
                return None
            found = self.windows_named(server)
            # The move fails while the window is still being set up: try again.
            if found and self.point_at(server, found[0]):
                # Wine sends keys to the window that has the focus, and with
                # no window manager nothing gives it.
                if self.windows and server.xdotool("windowfocus", "--sync", found[0]).returncode:
                    time.sleep(POLL)
                    continue
                self.window = int(found[0])
                return self.window
            time.sleep(POLL)
        raise AssertionError("no window within %.0f s" % timeout)

    def windows_named(self, server):
        """The visible windows of the game's process titled Rebondo."""
        return server.xdotool("search", "--onlyvisible", "--pid", self.proc.pid,
                              "--name", "^Rebondo$").stdout.split()

    def point_at(self, server, window=None):
        """Moves the pointer into the game's window (or the window given):
        keys go to the window under the pointer. SDL 1.2 opens the window at
        (0, 0), the SDL2-backed library in the middle. False when the window
        is not there (yet)."""
        return server.xdotool("mousemove", "--window", window or self.window,
                              SCREEN_W // 2, SCREEN_H // 2).returncode == 0

    def press_until(self, server, keys, reacted, timeout=EXIT_TIMEOUT, every=RETRY):
        """Presses keys, and again every `every` seconds, until reacted()
        returns something true; returns that. A key sent just as the window
        appears can arrive before SDL listens for keys, so the first keys
        after find_window() go through here; keys whose repeat would count
        twice (a paddle step) do not. Returns the last, false, result when the
        game ends first or time runs out."""
        deadline = time.monotonic() + timeout
        while True:
            server.key(*keys)
            retry_at = min(deadline, time.monotonic() + every)
            while True:
                result = reacted()
                if result or not self.alive() or time.monotonic() > retry_at:
                    break
                time.sleep(POLL)
            if result or not self.alive() or time.monotonic() > deadline:
                return result

    def ended(self):
        """A reaction for press_until: the process has ended."""
        return not self.alive()

    def shows_frame(self, server, frame, ball_w, ball_h):
        """A reaction for press_until: the ball's box when one screenshot shows
        the expected frame, else None (also once the game has ended)."""
        if not self.alive():
            return None
        try:
            shot = self.screenshot(server)
        except subprocess.CalledProcessError:
            return None  # the window went away with the process
        box = ball_box(shot, frame)
        if box is not None and box[2] - box[0] < ball_w and box[3] - box[1] < ball_h:
            return box
        return None

    def message_box(self, server):
        """The Windows game's message box, in which it shows an error: a
        visible window of the game titled Rebondo other than its play window,
        or None. Always None for the Linux game, which shows none."""
        if not self.windows:
            return None
        found = self.windows_named(server)
        play = "%dx%d" % (SCREEN_W * self.scale + 2 * WINE_BORDER,
                          SCREEN_H * self.scale + 2 * WINE_BORDER + WINE_CAPTION)
        for window in found:
            info = server.helper(["xwininfo", "-id", window], XINFO_TIMEOUT, check=False, text=True).stdout
            size = re.search(r"Width: (\d+).*Height: (\d+)", info, re.S)
            if size and "%sx%s" % size.groups() != play:
                return int(window)
        return None

    def close_message_box(self, server, box):
        """Closes the box as a player does, with Enter, and waits until it is gone."""
        server.xdotool("windowfocus", "--sync", box)
        server.key("Return")
        self.boxes_closed += 1
        wait_until(lambda: not self.alive() or self.message_box(server) != box)

    def finish(self, timeout=EXIT_TIMEOUT, server=None):
        """Waits for the end; returns (status, stdout, stderr). A hang is killed and reported.
        The Windows game's output is what its stdout.txt and stderr.txt hold
        ("" for a file that is gone); Wine's own is dropped. Given the X
        server, a message box that the Windows game shows meanwhile is closed
        (boxes_closed counts them)."""
        deadline = time.monotonic() + timeout
        while server is not None and self.windows and self.alive() and time.monotonic() < deadline:
            box = self.message_box(server)
            if box is not None:
                self.close_message_box(server, box)
            time.sleep(POLL)
        try:
            status = self.proc.wait(max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            status = "hang"
        if self.windows:
            texts = []
            for name in REDIRECTED:
                path = os.path.join(self.folder, name)
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        texts.append(f.read().decode(errors="replace"))
                else:
                    texts.append("")
            return (status, *texts)
        self.out.seek(0)
        self.err.seek(0)
        return status, self.out.read().decode(errors="replace"), self.err.read().decode(errors="replace")


def image_names(data):
    """The names of the game's images, those of the data folder it is given
    (ball for data/ball.bmp)."""
    return sorted(name[:-4] for name in os.listdir(data) if name.endswith(".bmp"))


def game_folder(source_data, replace=None):
    """A temporary folder with data/ copied from source_data; replace maps an
    image name to a function that rewrites that file in place."""
    folder = tempfile.mkdtemp(prefix="rebondo-")
    data = os.path.join(folder, "data")
    shutil.copytree(source_data, data)
    for name, rewrite in (replace or {}).items():
        rewrite(os.path.join(data, name + ".bmp"))
    return folder


# ---------------------------------------------------------------------------
# What a play frame must look like
# ---------------------------------------------------------------------------

WHITE = (255, 255, 255)  # the play images' transparent colour


def compose(folder, left_top, right_top):
    """The expected frame without the ball: the background at (0, 0), the left
    paddle at (0, left_top), the right one at (310, right_top) when right_top is
    not None; white pixels of the paddles are not drawn. Pixels that nothing
    covers are None (the screen keeps what was there)."""
    frame = [[None] * SCREEN_W for _ in range(SCREEN_H)]

    def paint(image, ox, oy, keyed):
        for y in range(max(0, -oy), min(image.height, SCREEN_H - oy)):
            for x in range(max(0, -ox), min(image.width, SCREEN_W - ox)):
                colour = image.pixel(x, y)
                if not (keyed and colour == WHITE):
                    frame[oy + y][ox + x] = colour

    data = os.path.join(folder, "data")
    paint(read_image(os.path.join(data, IMAGES["Background"])), 0, 0, False)
    paint(read_image(os.path.join(data, IMAGES["BarL"])), 0, left_top, True)
    if right_top is not None:
        paint(read_image(os.path.join(data, IMAGES["BarR"])), 310, right_top, True)
    return frame


def ball_box(shot, frame):
    """The bounding box (x0, y0, x1, y1) of the pixels where the screenshot
    differs from the expected frame, or None when it matches everywhere."""
    xs, ys = [], []
    for y in range(SCREEN_H):
        row = frame[y]
        for x in range(SCREEN_W):
            if row[x] is not None and differs(shot.pixel(x, y), row[x]):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def shows_frame(shot, frame, ball_w, ball_h):
    """True when the screenshot is the expected frame plus the ball alone:
    something differs, and all of it fits in one ball-sized box."""
    box = ball_box(shot, frame)
    return box is not None and box[2] - box[0] < ball_w and box[3] - box[1] < ball_h


def wait_for_frame(server, game, frame, ball_w, ball_h, timeout=5.0):
    """Polls screenshots until one shows the expected frame; returns the ball's box."""
    deadline = time.monotonic() + timeout
    box = None
    while time.monotonic() < deadline:
        if not game.alive():
            break
        shot = game.screenshot(server)
        box = ball_box(shot, frame)
        if box is not None and box[2] - box[0] < ball_w and box[3] - box[1] < ball_h:
            return box
        time.sleep(POLL)
    raise AssertionError("the expected frame never showed (last differing box: %r)" % (box,))
