#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# Checks of the Windows zip that packaging/make-win64 writes.
# Usage: test-zip.sh contents|reproducible ZIP
#        test-zip.sh unzip ZIP DIR
#   contents      the zip holds exactly the players' files; its text files
#                 have Windows line ends; rebondo.exe is a GUI program with no
#                 build time in its header, importing only SDL.dll and
#                 Windows' own DLLs, holding the art generator's icon and its
#                 version information; SDL's note names its source package
#   reproducible  two clones of the last commit in different folders, each
#                 packaged by make-win64 with nothing set by hand, give the
#                 same zip byte for byte (exits 77, a skip, when the source
#                 tree is not a git work tree); slow: two whole builds
#   unzip         unpacks ZIP into DIR, emptied first, as a player would
# Exit status 77 means skipped.
set -euo pipefail
mode=$1
zip=$(realpath "$2")
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
host=x86_64-w64-mingw32

case "$mode" in
unzip)
  dir=$3
  rm -rf "$dir"
  mkdir -p "$dir"
  (cd "$dir" && cmake -E tar xf "$zip")
  ls "$dir"
  ;;
contents)
  expected="LICENSE.txt README.txt SDL-COPYING.txt SDL-SOURCE.txt SDL.dll"
  expected+=" data/background.bmp data/ball.bmp data/bar_l.bmp data/bar_r.bmp data/ico.bmp data/menu.bmp"
  expected+=" rebondo.exe"
  listed=$(unzip -Z1 "$zip" | tr '\n' ' ')
  [ "$listed" = "$expected " ] || fail "the zip holds: $listed"
  (cd "$tmp" && unzip -q "$zip")
  for f in LICENSE.txt README.txt SDL-COPYING.txt SDL-SOURCE.txt; do
    lf=$(grep -c $'[^\r]$\|^$' "$tmp/$f" || true)
    [ "$lf" -eq 0 ] || fail "$f has $lf lines without a Windows line end"
  done
  grep -q "stderr.txt" "$tmp/README.txt" || fail "README.txt does not say where an error goes"
  grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$tmp/SDL-COPYING.txt" || fail "SDL-COPYING.txt is not the LGPL"
  grep -q "libsdl1.2.*\|version 1.2.15+dfsg2-" "$tmp/SDL-SOURCE.txt" || fail "SDL-SOURCE.txt names no source package"
  for f in LICENSE.txt README.txt SDL-SOURCE.txt SDL-COPYING.txt; do
    grep -q "$f" "$tmp/README.txt" || [ "$f" = README.txt ] || fail "README.txt does not name $f"
  done

  exe=$tmp/rebondo.exe
  $host-objdump -p "$exe" >"$tmp/pe.txt"
  grep -q "^Subsystem.*(Windows GUI)" "$tmp/pe.txt" || fail "rebondo.exe is not a GUI program"
  for f in rebondo.exe SDL.dll; do
    [ "$($host-objdump -p "$tmp/$f" | grep -c "^Time/Date.*1970")" -eq 1 ] ||
      fail "$f has a build time in its header"
  done
  imports=$(sed -n 's/^\tDLL Name: //p' "$tmp/pe.txt" | sort -f | tr '\n' ' ')
  echo "rebondo.exe imports: $imports"
  for dll in $imports; do
    case "${dll,,}" in
      sdl.dll|kernel32.dll|msvcrt.dll|user32.dll|gdi32.dll|advapi32.dll|winmm.dll|shell32.dll) ;;
      *) fail "rebondo.exe imports $dll" ;;
    esac
  done
  grep -qx "SDL.dll " <<<"$(sed -n 's/^\tDLL Name: //p' "$tmp/pe.txt" | grep -i sdl) " ||
    fail "rebondo.exe does not import SDL.dll"
  # The icon: the art generator's 32-pixel image, as it stands in the .ico
  # (after the directory of three entries), is in the program.
  make_art=$(ls "$src"/build-win64/host/art/make_art 2>/dev/null || true)
  [ -n "${REBONDO_MAKE_ART:-$make_art}" ] || fail "no make_art to paint the icon with (REBONDO_MAKE_ART)"
  "${REBONDO_MAKE_ART:-$make_art}" "$tmp" --icons
  python3 - "$tmp/rebondo.ico" "$exe" <<'PY' || fail "rebondo.exe does not hold the painted icon"
import struct, sys
ico, exe = (open(p, "rb").read() for p in sys.argv[1:])
size, offset = struct.unpack_from("<II", ico, 6 + 8)  # the first entry: 32 x 32
sys.exit(0 if ico[offset:offset + size] in exe else 1)
PY
  version=$(basename "$zip" | sed -n 's/^rebondo-\(.*\)-win64\.zip$/\1/p')
  for text in "ProductVersion" "$version" "Rebondo" "The Rebondo authors"; do
    python3 -c 'import sys; sys.exit(sys.argv[1].encode("utf-16-le") not in open(sys.argv[2], "rb").read())' \
      "$text" "$exe" || fail "no \"$text\" in rebondo.exe's version information"
  done
  echo "zip: $(stat -c %s "$zip") bytes, $(unzip -Z1 "$zip" | wc -l) files"
  ;;
reproducible)
  git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "SKIP: $src is not a git work tree"; exit 77; }
  echo "packaging $(git -C "$src" log -1 --format=%h) twice (uncommitted changes are not part of it)"
  # SDL's source is read from this tree's fetch: no network.
  sdl_source=$(dirname "$("$src/tools/sdl12-source")")
  zips=()
  for where in one "two/deeper"; do
    (if [ "$where" != one ]; then umask 0002; fi
     git clone --quiet "$src" "$tmp/$where/rebondo" &&
     env -u SOURCE_DATE_EPOCH REBONDO_SDL12_SOURCE="$sdl_source" \
       "$tmp/$where/rebondo/packaging/make-win64") >"$tmp/make-win64.log" 2>&1 ||
      { cat "$tmp/make-win64.log" >&2; fail "make-win64 in $tmp/$where"; }
    z=$(ls "$tmp/$where"/rebondo/build-win64/rebondo-*-win64.zip)
    zips+=("$z")
    (cd "$tmp/$where" && mkdir unzipped && cd unzipped && unzip -q "$z")
    grep -rlF "$tmp" "$tmp/$where/unzipped" && fail "a build folder shows in the zip's files"
  done
  echo "sha256 and size: $(sha256sum <"${zips[0]}" | cut -d' ' -f1) $(stat -c %s "${zips[0]}")" \
    "/ $(sha256sum <"${zips[1]}" | cut -d' ' -f1) $(stat -c %s "${zips[1]}")"
  cmp "${zips[0]}" "${zips[1]}" || fail "the two zips differ"
  ;;
*)
  fail "unknown check: $mode"
  ;;
esac
echo "ok: $mode"
