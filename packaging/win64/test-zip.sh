#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# Checks of the Windows zip that packaging/make-win64 writes.
# Usage: test-zip.sh ZIP
#   the zip holds exactly the players' files (the images: those of data/);
#   its text files have Windows line ends; rebondo.exe is a GUI program with
#   no build time in its header, importing only SDL.dll and Windows' own
#   DLLs, holding the committed icon (rebondo.ico) and its version
#   information; SDL's note names the source package SDL was built from.
# (That two builds in different folders give the same zip is
# test-reproducible.sh's.)
set -euo pipefail
. "$(dirname "$0")/../../tools/project.sh"
zip=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
host=$win64_host

expected=$( (printf '%s\n' LICENSE.txt README.txt SDL-COPYING.txt SDL-SOURCE.txt SDL.dll rebondo.exe
            cd "$root" && ls data/*) | LC_ALL=C sort)
listed=$(unzip -Z1 "$zip")
[ "$listed" = "$expected" ] || fail "the zip holds: $(tr '\n' ' ' <<<"$listed")"
(cd "$tmp" && unzip -q "$zip")
for f in LICENSE.txt README.txt SDL-COPYING.txt SDL-SOURCE.txt; do
  lf=$(grep -c $'[^\r]$\|^$' "$tmp/$f" || true)
  [ "$lf" -eq 0 ] || fail "$f has $lf lines without a Windows line end"
done
grep -q "stderr.txt" "$tmp/README.txt" || fail "README.txt does not say where an error goes"
grep -q "GNU LESSER GENERAL PUBLIC LICENSE" "$tmp/SDL-COPYING.txt" || fail "SDL-COPYING.txt is not the LGPL"
grep -qxF "  apt-get source $sdl12_package=$sdl12_version" <<<"$(tr -d '\r' <"$tmp/SDL-SOURCE.txt")" ||
  fail "SDL-SOURCE.txt does not name $sdl12_package $sdl12_version"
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
# The icon: its 32-pixel image, as it stands in the .ico (after the
# directory of three entries), is in the program.
python3 - "$root/packaging/win64/rebondo.ico" "$exe" <<'PY' || fail "rebondo.exe does not hold rebondo.ico"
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
echo "ok"
