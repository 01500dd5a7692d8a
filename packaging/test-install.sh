#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# Install checks, each on a fresh install into a temporary prefix.
# Usage: test-install.sh launch|metadata|deb|lintian BUILD_DIR
#   launch    the installed tree is complete; PREFIX/bin/rebondo, started from an
#             unrelated folder under a private Xvfb, opens the "Rebondo" window
#             and quits with Y (status 0, nothing written); the same after the
#             whole tree is moved, started through a symbolic link
#   metadata  desktop-file-validate and man --warnings find nothing to say about
#             the desktop entry and the man page, appstreamcli validate --pedantic
#             no error or warning in the AppStream metadata; the 32 pixel icon shows data/ico.bmp,
#             the 64 and 128 pixel ones are painted at their size, not enlarged;
#             the install says how to start the game (not when DESTDIR is set)
#   deb       packaging/make-deb builds a .deb (into BUILD_DIR/test-deb) in
#             Debian's layout for a game, depending on SDL 1.2 or its
#             compatibility replacement, its game stripped (and cpack stops,
#             saying why, when dpkg-shlibdeps is missing); the unpacked
#             package's /usr/games/rebondo opens the window and quits with Y
#   lintian   lintian finds no error and no warning in that .deb (exits 77,
#             a skip, when lintian is not installed)
# (That two builds of the .deb in different folders are the same bytes is
# test-reproducible.sh's.)
# Exit status 77 means skipped.
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
src=$(cd "$(dirname "$0")/.." && pwd)
. "$src/tools/xserver.sh"

tmp=$(mktemp -d)
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill -9 "$game_pid" 2>/dev/null || true; fi
  xserver_stop
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

icons=(32x32 64x64 128x128)
app_id=$(sed -n 's/^REBONDO_APP_ID:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] || fail "no REBONDO_APP_ID in $build/CMakeCache.txt"
metainfo=share/metainfo/$app_id.metainfo.xml
prefix=$tmp/prefix
case "$mode" in launch|metadata)
  cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "install"; }
esac

# The files of an installed tree, relative to its prefix.
check_tree() {
  local root=$1 f
  for f in bin/rebondo libexec/rebondo; do
    [ -f "$root/$f" ] && [ -x "$root/$f" ] || fail "$f is missing or not executable"
  done
  diff -r "$src/data" "$root/share/rebondo/data" >&2 || fail "share/rebondo/data/ differs from data/"
  for f in share/applications/rebondo.desktop share/man/man6/rebondo.6 "$metainfo"; do
    [ -s "$root/$f" ] || fail "$f is missing"
  done
  for f in "${icons[@]}"; do
    [ -s "$root/share/icons/hicolor/$f/apps/rebondo.png" ] || fail "the $f icon is missing"
  done
}

# Runs a checker, keeping what it says in $tmp/says; fails with that when the
# checker fails.
quiet_or_fail() {
  local what=$1; shift
  "$@" >"$tmp/says" 2>&1 || { cat "$tmp/says" >&2; fail "$what"; }
}

# Starts LAUNCHER from an empty folder, waits for its window, presses Y until
# it ends, and expects status 0 with nothing on stdout or stderr.
play_and_quit() {
  local launcher=$1 status=0
  mkdir -p "$tmp/elsewhere"
  (cd "$tmp/elsewhere" && exec "$launcher") >"$tmp/out" 2>"$tmp/err" &
  game_pid=$!
  xserver_window "$game_pid" >/dev/null || { cat "$tmp/err" >&2; fail "$launcher: no Rebondo window"; }
  xserver_press_until_exit "$game_pid" y 20 || fail "$launcher: Y did not end the game"
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" -eq 0 ] || { cat "$tmp/err" >&2; fail "$launcher: exit status $status"; }
  [ ! -s "$tmp/out" ] && [ ! -s "$tmp/err" ] || { cat "$tmp/out" "$tmp/err" >&2; fail "$launcher: wrote output"; }
}

case "$mode" in
launch)
  check_tree "$prefix"
  xserver_start || fail "Xvfb did not start"
  play_and_quit "$prefix/bin/rebondo"
  mv "$prefix" "$tmp/moved"
  mkdir "$tmp/links"
  ln -s "$tmp/moved/bin/rebondo" "$tmp/links/rebondo"
  play_and_quit "$tmp/links/rebondo"
  ;;
metadata)
  desktop-file-validate "$prefix/share/applications/rebondo.desktop" >"$tmp/dfv" 2>&1 || true
  [ ! -s "$tmp/dfv" ] || { cat "$tmp/dfv" >&2; fail "desktop-file-validate"; }
  grep -qx 'Categories=Game;ArcadeGame;' "$prefix/share/applications/rebondo.desktop" ||
    fail "the desktop entry is not in Game;ArcadeGame"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/rebondo.6" >"$tmp/man" 2>"$tmp/manerr" ||
    fail "man could not format the page"
  [ ! -s "$tmp/manerr" ] || { cat "$tmp/manerr" >&2; fail "man --warnings"; }
  for section in NAME SYNOPSIS DESCRIPTION KEYS FILES "EXIT STATUS"; do
    grep -qx "$section" "$tmp/man" || fail "the man page has no $section section"
  done
  grep -qF "$prefix/share/rebondo/data/" "$tmp/man" || fail "the man page does not name the installed data folder"
  # The icon is the window icon, pixel for pixel (within the rounding of a
  # 16-bit image's colours).
  icon=$prefix/share/icons/hicolor/32x32/apps/rebondo.png
  [ "$(identify -format '%m %wx%h' "$icon")" = "PNG 32x32" ] || fail "the icon is not a 32x32 PNG"
  differing=$(compare -fuzz 3% -metric AE "$src/data/ico.bmp" "$icon" null: 2>&1) || true
  [ "$differing" = 0 ] || fail "the icon differs from data/ico.bmp in $differing pixels"
  # The larger icons keep the small one's design (the same colours at the
  # same places, within a few pixels' detail) but are not that icon enlarged.
  for size in 64 128; do
    big=$prefix/share/icons/hicolor/${size}x$size/apps/rebondo.png
    [ "$(identify -format '%m %wx%h' "$big")" = "PNG ${size}x$size" ] || fail "the $size pixel icon is not a ${size}x$size PNG"
    convert "$src/data/ico.bmp" -scale "${size}x$size" "$tmp/enlarged.png"
    differing=$(compare -metric AE "$tmp/enlarged.png" "$big" null: 2>&1) || true
    [ "$differing" -gt 0 ] || fail "the $size pixel icon is the 32 pixel one enlarged"
    [ "$differing" -lt $((size * size / 10)) ] ||
      fail "the $size pixel icon differs from the 32 pixel design in $differing of $((size * size)) pixels"
  done
  # AppStream: valid, with no error or warning even pedantically. Notes are
  # shown, not failed: AppStream 0.16 (Debian 12) does not know the
  # <developer> tag that 1.0 (Debian 13) asks for in place of <developer_name>.
  quiet_or_fail "appstreamcli validate" appstreamcli validate --pedantic --no-net --no-color "$prefix/$metainfo"
  grep -qE '^[EW]: ' "$tmp/says" && { cat "$tmp/says" >&2; fail "appstreamcli reports errors or warnings"; }
  grep -E '^[IP]: ' "$tmp/says" || true
  # The install said how to start the game, this prefix's bin/ not being on
  # PATH; an install for packaging (DESTDIR) says nothing of the kind.
  grep -qF "  $prefix/bin/rebondo" "$tmp/install.log" || { cat "$tmp/install.log" >&2; fail "no hint how to start the game"; }
  DESTDIR=$tmp/staged cmake --install "$build" --prefix /opt/rebondo >"$tmp/staged.log" 2>&1 ||
    { cat "$tmp/staged.log" >&2; fail "install with DESTDIR"; }
  grep -q "start the game" "$tmp/staged.log" && fail "an install with DESTDIR printed the hint"
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$prefix/$metainfo")
  [ -f "$prefix/share/applications/$launchable" ] || fail "the metadata launches $launchable, which is not installed"
  ;;
deb)
  out=$build/test-deb
  rm -f "$out"/rebondo_*.deb
  "$src/packaging/make-deb" "$out" >"$tmp/make-deb.log" 2>&1 || { cat "$tmp/make-deb.log" >&2; fail "make-deb"; }
  deb=$(ls "$out"/rebondo_*.deb)
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  [[ "$depends" =~ (^|,\ )libsdl1\.2debian\ \(\>=\ [^\)]*\)\ \|\ libsdl1\.2-compat(,|$) ]] ||
    fail "Depends does not name SDL 1.2 (with its version) or its compatibility library: $depends"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is not in section games"
  [[ "$(dpkg-deb -f "$deb" Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "no maintainer address"
  dpkg-deb -x "$deb" "$tmp/root"
  usr=$tmp/root/usr
  for f in games/rebondo libexec/rebondo/rebondo; do
    [ -f "$usr/$f" ] && [ -x "$usr/$f" ] || fail "/usr/$f is missing or not executable"
  done
  diff -r "$src/data" "$usr/share/games/rebondo/data" >&2 || fail "/usr/share/games/rebondo/data/ differs from data/"
  for f in share/applications/rebondo.desktop "$metainfo" share/doc/rebondo/copyright \
           share/doc/rebondo/changelog.gz share/man/man6/rebondo.6.gz; do
    [ -s "$usr/$f" ] || fail "/usr/$f is missing"
  done
  [ ! -e "$usr/bin" ] && [ ! -e "$usr/share/rebondo" ] || fail "the package has the user install's folders"
  # Each output is read whole before it is searched: under pipefail, grep -q
  # closing a pipe early would kill the writer and turn the test's outcome.
  sections=$(readelf -S "$usr/libexec/rebondo/rebondo")
  ! grep -qE '\.(symtab|comment|debug)' <<<"$sections" || fail "the game is not stripped"
  man=$(zcat "$usr/share/man/man6/rebondo.6.gz")
  grep -qF "/usr/share/games/rebondo/data/" <<<"$man" ||
    fail "the packaged man page does not name /usr/share/games/rebondo/data/"
  changelog=$(zcat "$usr/share/doc/rebondo/changelog.gz")
  [ "${changelog%%$'\n'*}" = "rebondo ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium" ] ||
    fail "the changelog does not start with this version"
  # Without dpkg-shlibdeps there is no honest Depends: cpack must stop and say so.
  mkdir "$tmp/bin"
  for tool in /usr/bin/*; do [ "${tool##*/}" = dpkg-shlibdeps ] || ln -s "$tool" "$tmp/bin/"; done
  (cd "$out" && PATH=$tmp/bin cpack -G DEB -B "$tmp/no-shlibdeps") >"$tmp/cpack.log" 2>&1 &&
    fail "cpack made a package without dpkg-shlibdeps"
  grep -q "dpkg-shlibdeps is missing" "$tmp/cpack.log" || { cat "$tmp/cpack.log" >&2; fail "cpack did not say what is missing"; }
  ls "$tmp"/no-shlibdeps/*.deb >/dev/null 2>&1 && fail "cpack left a package without dpkg-shlibdeps"
  # The packaged tree plays as it is: its launcher from /usr/games.
  xserver_start || fail "Xvfb did not start"
  play_and_quit "$usr/games/rebondo"
  ;;
lintian)
  command -v lintian >/dev/null || { echo "SKIP: lintian is not installed"; exit 77; }
  deb=$(ls "$build"/test-deb/rebondo_*.deb) || fail "no .deb: install_deb builds it"
  # Errors and warnings fail; what lintian still reports below them is shown.
  lintian --info --display-experimental --pedantic --fail-on error,warning "$deb" >"$tmp/lintian" 2>"$tmp/lintian.err" ||
    { cat "$tmp/lintian" "$tmp/lintian.err" >&2; fail "lintian"; }
  cat "$tmp/lintian"
  ;;
*)
  fail "unknown check: $mode"
  ;;
esac
echo "ok: $mode"
