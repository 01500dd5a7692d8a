# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT

"""What a terminal and a desktop do to the game: signals, a display that goes
away, image paths that are not files, a closed or broken stderr, and a mouse
moving over the window while the game pauses to serve.

Every case is the real game as a process in its own Xvfb. Races are run
several times: RUNS (environment REBONDO_DESKTOP_RUNS, default 3) for the
signal and lost-display tables.

Usage: test_desktop.py GAME DATA_DIR
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import xgame

GAME = DATA = None
RUNS = int(os.environ.get("REBONDO_DESKTOP_RUNS", "3"))
# The two limits below catch a game that does not end, or ends late, not a
# slow one: with the sanitizers on sdl12-compat, a loaded machine has taken
# just over 1 s to end after a crash signal or the loss of its display. The
# tests wait longer than any limit (END_WAIT), so that a game that ends after
# its limit fails on the limit, and one that does not end on its status.
SIGNAL_LIMIT = 2.0    # seconds from the signal to the end of the process
DISPLAY_LIMIT = 2.0   # seconds from the display's loss to the end of the process
ERROR_LIMIT = 5.0     # seconds for an error to be reported once its cause is there
MOTIONS = 2000        # pointer motions during one serve pause (SDL 1.2 queues 128 events)
SERVE_PAUSE = 1.5     # seconds the game sleeps before a lost ball is served again
END_WAIT = SERVE_PAUSE + DISPLAY_LIMIT + 2.0  # seconds a test waits for the end
PAUSE_WAIT = 60.0     # seconds to catch the game in a serve pause (one every few s)


class Run(xgame.Game):
    """The game with the standard descriptors it is given (xgame.Game always
    gives it files): stderr may be closed or a pipe, and the command may be
    wrapped (setpriv)."""

    def __init__(self, folder, env, stderr=None, close_stderr=False, wrapper=()):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            list(wrapper) + [GAME], cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=self.out,
            stderr=self.err if stderr is None else stderr,
            preexec_fn=(lambda: os.close(2)) if close_stderr else None)
        self.window = None

    def end_within(self, limit):
        """Waits up to limit seconds for the end; returns (status, seconds taken)."""
        start = time.monotonic()
        try:
            status = self.proc.wait(limit)
        except subprocess.TimeoutExpired:
            status = "alive"
        return status, time.monotonic() - start


class DesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        ball = xgame.read_image(os.path.join(DATA, xgame.IMAGES["Ball"]))
        cls.ball_size = (ball.width, ball.height)
        folder = xgame.game_folder(DATA)
        try:
            # Frames of either mode with the paddles at their start height.
            top = xgame.PADDLE_START_TOP
            cls.frames = {"match": xgame.compose(folder, top, top),
                          "practice": xgame.compose(folder, top, None)}
        finally:
            shutil.rmtree(folder)

    def server(self):
        server = xgame.XServer().__enter__()
        self.addCleanup(server.__exit__, None, None, None)
        return server

    def folder(self, replace=None):
        folder = xgame.game_folder(DATA, replace)
        self.addCleanup(shutil.rmtree, folder)
        return folder

    def start(self, server, screen, env=None, folder=None):
        """The game with its window shown, on one of the screens "menu",
        "match", "practice" (the menu key is pressed until a frame of that
        mode shows) or "serve pause" (the match's first, once the ball stands
        at the right edge)."""
        game = Run(folder or self.folder(), env or server.env())
        self.addCleanup(game.__exit__, None, None, None)
        self.assertIsNotNone(game.find_window(server), "the game ended before its window showed")
        if screen in ("match", "serve pause"):
            self.enter(server, game, "b", "match")
        if screen == "practice":
            self.enter(server, game, "q", "practice")
        if screen == "serve pause":
            self.assertTrue(self.wait_for_serve_pause(server, game), "no serve pause showed")
        return game

    def enter(self, server, game, key, mode):
        deadline = time.monotonic() + xgame.START_TIMEOUT
        while time.monotonic() < deadline and game.alive():
            server.key(key)
            if xgame.wait_until(lambda: self.shows(server, game, mode), timeout=1.0):
                return
        self.fail("the %s never started" % mode)

    def picture(self, server, game):
        """The window's picture, or None once the game has closed it (its
        process may still be ending)."""
        try:
            return server.screenshot(game.window) if game.alive() else None
        except subprocess.CalledProcessError:
            return None

    def shows(self, server, game, mode):
        shot = self.picture(server, game)
        return shot is not None and xgame.shows_frame(shot, self.frames[mode], *self.ball_size)

    def ball_at_right_edge(self, server, game):
        shot = self.picture(server, game)
        box = shot is not None and xgame.ball_box(shot, self.frames["match"])
        return bool(box) and box[0] >= 312

    def wait_for_serve_pause(self, server, game):
        """The match's first ball passes the right paddle (both at their start
        height), and the game pauses with the ball drawn at x 315."""
        return xgame.wait_until(lambda: self.ball_at_right_edge(server, game), timeout=20.0)

    def assert_one_line(self, err, *words):
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, "stderr: %r" % err)
        self.assertTrue(lines[0].startswith("rebondo: "), lines[0])
        for word in words:
            self.assertIn(word, lines[0])


# ---------------------------------------------------------------------------
# Signals
# ---------------------------------------------------------------------------

# Each ends the game as it ends any program: terminated by that signal,
# printing nothing. SIGSEGV stands for the crash signals.
SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGQUIT, signal.SIGHUP, signal.SIGSEGV]


class SignalTest(DesktopTest):
    def test_signals_end_the_game(self):
        server = self.server()
        # The game keeps a crash handler it finds in place: in a sanitizer
        # build that is AddressSanitizer's, which reports the signal and exits
        # 1. Without it the game's own ending is tested, as in a normal build.
        env = dict(server.env(), ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":handle_segv=0")
        for sig in SIGNALS:
            for screen in ("menu", "match"):
                for run in range(RUNS):
                    with self.subTest(signal=sig.name, screen=screen, run=run):
                        game = self.start(server, screen, env)
                        game.proc.send_signal(sig)
                        status, took = game.end_within(END_WAIT)
                        _, out, err = game.finish()
                        self.assertEqual(status, -sig, "stderr: %r" % err)
                        self.assertLessEqual(took, SIGNAL_LIMIT)
                        self.assertEqual((out, err), ("", ""))

    def test_close_request_is_still_ignored(self):
        server = self.server()
        for screen in ("menu", "match"):
            with self.subTest(screen=screen):
                game = self.start(server, screen)
                server.close_request(game.window)
                status, _ = game.end_within(1.0)
                self.assertEqual(status, "alive")
                server.key("space" if screen == "match" else "y")
                self.assertEqual(game.finish(), (0, "", ""))


# ---------------------------------------------------------------------------
# A lost display
# ---------------------------------------------------------------------------

def end_server(server, game):
    server.proc.kill()
    server.proc.wait()
    server.dpy = None  # closing this side's connection would now end the test


def kill_client(server, game):
    """What xkill does: the server closes the game's connection."""
    server.xdotool("windowkill", game.window, check=True)


def destroy_window(server, game):
    server.x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    server.x.XDestroyWindow(server.dpy, game.window)
    server.x.XFlush(server.dpy)


# What the game's line says: the connection broke, or the server refused a
# request on the window it lost (which of the two comes first is a race).
LOST = r"^rebondo: lost the connection to the display: :\d+$"
LOST_OR_REFUSED = r"^rebondo: (lost the connection to the display: :\d+|the display refused a request: .+)$"

LOSSES = [
    ("the X server ends", end_server, LOST),
    ("another client kills the connection", kill_client, LOST_OR_REFUSED),
    ("another client destroys the window", destroy_window, LOST_OR_REFUSED),
]


# Lines that a system library prints itself before the game hears of the
# loss, which the game cannot hold back: Mesa's GLX library (sdl12-compat
# draws through it on Debian 13) when the window it draws into is destroyed.
NOT_OURS = {"failed to create drawable"}


# Where the game is when the display goes, and how long it may take to end.
# The game reads nothing from the display while it sleeps in a serve pause,
# so a loss there is seen once the pause is over. Wall practice stands for
# play: its first ball is lost only after 1230 frames, each with a 3 ms
# pause, so a loss made as soon as practice shows is never in a serve pause.
SCREENS = [("menu", DISPLAY_LIMIT), ("practice", DISPLAY_LIMIT),
           ("serve pause", SERVE_PAUSE + DISPLAY_LIMIT)]


class DisplayTest(DesktopTest):
    def test_lost_display_ends_the_game_with_one_line(self):
        for kind, lose, line in LOSSES:
            for screen, limit in SCREENS:
                for run in range(RUNS):
                    with self.subTest(case=kind, screen=screen, run=run):
                        server = self.server()
                        game = self.start(server, screen)
                        lose(server, game)
                        status, took = game.end_within(END_WAIT)
                        _, out, err = game.finish()
                        self.assertEqual(status, 1, "stderr: %r" % err)
                        self.assertLessEqual(took, limit)
                        self.assertEqual(out, "")
                        ours = [l for l in err.splitlines() if l not in NOT_OURS]
                        self.assertEqual(len(ours), 1, "stderr: %r" % err)
                        self.assertRegex(ours[0], line)


# ---------------------------------------------------------------------------
# Image paths that are not files, and files that cannot be read
# ---------------------------------------------------------------------------

def fifo(path):
    os.remove(path)
    os.mkfifo(path)


def device(path):
    os.remove(path)
    os.symlink("/dev/zero", path)


def loop(path):
    os.remove(path)
    os.symlink(os.path.basename(path), path)


def unreadable(path):
    os.chmod(path, 0)


# Root reads any file whatever its mode; without CAP_DAC_OVERRIDE and
# CAP_DAC_READ_SEARCH it meets the file's permissions like any user. Where
# root cannot drop them (no CAP_SETPCAP, as in some containers), the game
# runs as the user nobody, who has none of root's capabilities.
WITHOUT_OVERRIDE = ("setpriv", "--inh-caps=-dac_override,-dac_read_search",
                    "--bounding-set=-dac_override,-dac_read_search")
AS_NOBODY = ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups")


def without_root_reads():
    """The command line that runs the game without root's right to read any
    file: () for a user who has none, else the first of WITHOUT_OVERRIDE and
    AS_NOBODY that works here; None when neither does."""
    if os.geteuid() != 0:
        return ()
    for wrapper in (WITHOUT_OVERRIDE, AS_NOBODY):
        if subprocess.run(wrapper + ("true",), capture_output=True).returncode == 0:
            return wrapper
    return None


def open_to_all(folder):
    """The game's folder made readable for the user nobody: its folders
    searchable, its files readable (a file's own test mode stays)."""
    for here, _, names in os.walk(folder):
        os.chmod(here, 0o755)
        for name in names:
            path = os.path.join(here, name)
            if not os.path.islink(path) and os.stat(path).st_mode & 0o777:
                os.chmod(path, os.stat(path).st_mode | 0o444)

PATHS = [
    ("FIFO", fifo, "not a regular file"),
    ("symlink to /dev/zero", device, "not a regular file"),
    ("symlink loop", loop, "Too many levels of symbolic links"),
    ("no read permission", unreadable, "Permission denied"),
]


class PathTest(DesktopTest):
    def test_paths_that_are_not_readable_files_are_refused(self):
        """The menu image is read as the window opens, the ball once B is
        pressed (again every half second, as a key sent just as the window
        shows can come before SDL listens)."""
        server = self.server()
        wrapper = without_root_reads()
        if wrapper is None:
            self.skipTest("running as root, and setpriv can neither drop the capabilities nor "
                          "change to the user nobody")
        for kind, make, reason in PATHS:
            for image in ("menu", "ball"):
                with self.subTest(case=kind, image=image):
                    folder = self.folder({image: make})
                    if wrapper == AS_NOBODY:
                        open_to_all(folder)
                    game = Run(folder, server.env(), wrapper=wrapper)
                    self.addCleanup(game.__exit__, None, None, None)
                    if game.find_window(server) is not None:
                        deadline = time.monotonic() + ERROR_LIMIT
                        while game.alive() and time.monotonic() < deadline:
                            server.key("b")
                            game.end_within(0.5)
                    status, out, err = game.finish(0)
                    self.assertEqual(status, 1, "stderr: %r" % err)
                    self.assertEqual(out, "")
                    self.assert_one_line(err, "data/%s.bmp: %s" % (image, reason))


# ---------------------------------------------------------------------------
# Standard error closed, or a pipe that nobody reads
# ---------------------------------------------------------------------------

class StderrTest(DesktopTest):
    def test_error_with_closed_or_broken_stderr_ends_with_status_one(self):
        """The menu image is missing: the error comes once the window is open."""
        server = self.server()
        for kind in ("closed", "pipe without a reader"):
            with self.subTest(stderr=kind):
                folder = self.folder({"menu": os.remove})
                if kind == "closed":
                    game = Run(folder, server.env(), close_stderr=True)
                else:
                    read_end, write_end = os.pipe()
                    os.close(read_end)
                    game = Run(folder, server.env(), stderr=write_end)
                    os.close(write_end)
                self.addCleanup(game.__exit__, None, None, None)
                status, _ = game.end_within(xgame.START_TIMEOUT)
                self.assertEqual(status, 1)
                if kind == "closed":
                    self.assertEqual(game.finish()[1], "")  # nothing went to stdout instead


# ---------------------------------------------------------------------------
# Pointer motion during a serve pause
# ---------------------------------------------------------------------------

class MotionTest(DesktopTest):
    def test_space_after_pointer_motion_in_a_serve_pause_quits(self):
        """In a serve pause of the match the game is held (SIGSTOP) while the
        pointer moves MOTIONS times over the window and Space is pressed, so
        that all of it waits for the game however slowly the machine moves
        the pointer; let go (SIGCONT), the game quits once the pause is over."""
        server = self.server()
        game = self.start(server, "match")
        deadline = time.monotonic() + PAUSE_WAIT
        while True:
            self.assertLess(time.monotonic(), deadline, "no serve pause was caught")
            self.assertTrue(self.wait_for_serve_pause(server, game), "no serve pause showed")
            game.proc.send_signal(signal.SIGSTOP)
            # Still at the edge once held: the ball has not been served again.
            if self.ball_at_right_edge(server, game):
                break
            game.proc.send_signal(signal.SIGCONT)
        moves = []
        for i in range(MOTIONS):
            moves += ["mousemove", "--window", game.window, 20 + i % 280, 20 + i % 200]
        server.xdotool(*moves, check=True)
        server.key("space")
        game.proc.send_signal(signal.SIGCONT)
        # How fast it ends is not the question here: whether it ends at all.
        status, _ = game.end_within(xgame.EXIT_TIMEOUT)
        if status == "alive":
            server.key("space")
            again, _ = game.end_within(xgame.EXIT_TIMEOUT)
            self.fail("Space was lost after %d pointer motions (a second Space: %s)" % (MOTIONS, again))
        self.assertEqual(game.finish(), (0, "", ""))


if __name__ == "__main__":
    GAME, DATA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    # The path test is a ctest test of its own ("paths"), so that its skip,
    # where it cannot run, shows as one.
    paths = sys.argv[3:] == ["paths"]
    xgame.run_tests([case for case in (SignalTest, DisplayTest, PathTest, StderrTest, MotionTest)
                     if (case is PathTest) == paths])
