#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# A package is the same bytes wherever it is built: the last commit cloned
# twice, into a plain folder and into one whose path holds a space and a
# non-ASCII letter (with another umask, as another builder may have), each
# packaged with nothing set by hand; the two packages must be equal byte for
# byte, and no folder of either build may show in the files they hold.
# Uncommitted changes are not part of it.
# Usage: test-reproducible.sh deb|web|win64
#   deb    packaging/make-deb     (the game's own bytes are searched)
#   web    packaging/make-web     (slow: SDL for WebAssembly, twice)
#   win64  packaging/make-win64   (slow: SDL for Windows, twice)
# SDL's source is read from this tree's fetch, and the site's npm packages
# (web) are copied from this tree's web/server/node_modules, which must match
# the commit's lock file (tools/setup web installs them): no network. Exits
# 77, a skip, when the tree is not a git work tree.
set -euo pipefail
. "$(dirname "$0")/../tools/project.sh"
kind=$1
# Each package, by its place in a clone: the build folders are project.sh's.
case $kind in
  deb) make=make-deb; package="${build_deb#"$root"/}/rebondo_*.deb" ;;
  web) make=make-web; package="${build_web#"$root"/}/rebondo-*-web.zip" ;;
  win64) make=make-win64; package="${build_win64#"$root"/}/rebondo-*-win64.zip" ;;
  *) echo "usage: test-reproducible.sh deb|web|win64" >&2; exit 2 ;;
esac
git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "SKIP: $root is not a git work tree"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Both clones come from one copy of the repository taken now, so that a
# commit made while the first builds cannot slip into the second.
git clone --quiet --bare "$root" "$tmp/repository.git"
echo "packaging $(git -C "$tmp/repository.git" log -1 --format=%h) twice with $make"
[ "$kind" = deb ] || sdl_fetch=$(dirname "$("$root/tools/sdl12-source")")
npm=$root/web/server/node_modules
if [ "$kind" = web ]; then
  git -C "$tmp/repository.git" show HEAD:web/server/package-lock.json | cmp -s - "$npm/.rebondo-lock" ||
    fail "$npm is not what the last commit's web/server/package-lock.json pins (run tools/setup web)"
fi
packages=()
for where in plain "Jeux vidéo/rebondo"; do
  clone=$tmp/$where/rebondo
  (if [ "$where" != plain ]; then umask 0002; fi
   git clone --quiet "$tmp/repository.git" "$clone" &&
   if [ "$kind" = web ]; then cp -a "$npm" "$clone/web/server/"; fi &&
   env -u SOURCE_DATE_EPOCH ${sdl_fetch:+REBONDO_SDL12_SOURCE="$sdl_fetch"} "$clone/packaging/$make") \
    >"$tmp/$make.log" 2>&1 || { cat "$tmp/$make.log" >&2; fail "$make in $clone"; }
  # shellcheck disable=SC2086  # the package's name is a pattern
  p=$(ls "$clone"/$package)
  packages+=("$p")
  mkdir "$tmp/$where/unpacked"
  case $kind in
    deb) dpkg-deb -x "$p" "$tmp/$where/unpacked" ;;
    *) (cd "$tmp/$where/unpacked" && cmake -E tar xf "$p") ;;
  esac
  grep -rlaF "$clone" "$tmp/$where/unpacked" && fail "a build folder shows in the files of $p"
  echo "$where: $(sha256sum <"$p" | cut -d' ' -f1) $(stat -c %s "$p") bytes"
done
cmp "${packages[@]}" || fail "the two packages differ"
echo "ok: $kind"
