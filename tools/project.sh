# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# The facts the build scripts share, and their small chores. Sourced by the
# scripts in tools/, packaging/ and bench/, not run (CMake runs one function
# of it, see the end):
#
#   . "$(dirname "$0")/../tools/project.sh"     # sets $root; the caller's folder is kept
#
# Folders (absolute, under the source tree; any of them may hold a space):
#   $root                the source tree
#   $build_play          tools/play's build of the game
#   $build_test          the test build (tools/check); sdl12-compat/ inside
#   $build_deb           packaging/make-deb's build and its .deb
#   $build_web           the browser build (packaging/make-web): site/, the zip
#   $build_win64         the Windows build (packaging/make-win64): sdl/ (SDL
#                        for Windows), game/, test/, zip/, wine/ (the prefix),
#                        wine-own-desktop/ (the full-screen tests' prefix)
#   $build_bench         bench/run's builds
#   $build_fuzz          the fuzz target (tools/check)
#   $sdl12_source_dir    SDL 1.2's source, fetched once (tools/sdl12-source)
# SDL 1.2's source package, the one the Windows and browser versions build:
#   $sdl12_package $sdl12_version $sdl12_suite; $sdl12_upstream names its
#   folder, $sdl12_release is SDL's own version
# The Windows target, as the toolchain file cmake/mingw-w64.cmake names it:
#   $win64_host
#
#   need_tools HINT TOOL...      fails, naming the first missing TOOL and
#                                HINT (what installs it), unless all are found
#   source_date_epoch            prints the date every package carries
#   is_sdl12_compat LIBRARY      true when LIBRARY is sdl12-compat (SDL2)
#   configure_web BUILD [OPTION...]
#                                configures the browser build with emscripten
#   configure_win64 SOURCE BUILD [OPTION...]
#                                configures SOURCE (the tree, or bench/) for
#                                Windows with mingw-w64, on SDL from
#                                tools/sdl12-win64
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_play=$root/build
build_test=$root/build-test
build_deb=$root/build-deb
build_web=$root/build-web
build_win64=$root/build-win64
build_bench=$root/build-bench
build_fuzz=$root/build-fuzz
sdl12_source_dir=$root/build-sdl12-source

sdl12_package=libsdl1.2
sdl12_version=1.2.15+dfsg2-8   # the SDL 1.2 of Debian 12
sdl12_suite=bookworm           # Debian 13 ships only sdl12-compat's source
sdl12_upstream=${sdl12_version%-*}   # 1.2.15+dfsg2: the name of its folder
sdl12_release=${sdl12_version%%+*}   # 1.2.15: SDL's own version

win64_host=$(sed -n 's/^set(triple \([^)]*\))$/\1/p' "$root/cmake/mingw-w64.cmake")

need_tools() {
  local hint=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null ||
      { echo "$(basename "$0"): $tool is missing ($hint)" >&2; return 1; }
  done
}

# SOURCE_DATE_EPOCH when the builder gives one; else the last commit's date;
# else (a tree without git, such as a release tarball) the release date that
# packaging/source-date-epoch holds. Never the time of the build.
source_date_epoch() {
  local epoch=${SOURCE_DATE_EPOCH:-}
  # (Not the commit of a repository the tree merely lies in.)
  if [ -z "$epoch" ] && [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$root" && pwd -P)" ]; then
    epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || epoch=""
  fi
  [ -n "$epoch" ] || epoch=$(sed -n '/^[0-9]/p' "$root/packaging/source-date-epoch")
  [[ $epoch =~ ^[0-9]+$ ]] || { echo "SOURCE_DATE_EPOCH is not a number of seconds: $epoch" >&2; return 1; }
  echo "$epoch"
}

is_sdl12_compat() { grep -qa SDL12COMPAT "$(readlink -f "$1")"; }

configure_web() {
  local build=$1
  shift
  # emcmake names the cmake command it runs on stderr, and SDL's configure
  # checks print lines of their own: not worth showing.
  emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DREBONDO_SDL12_SOURCE="$("$root/tools/sdl12-source")" "$@" \
    >/dev/null 2> >(grep -v '^configure: ' >&2)
}

configure_win64() {
  local source=$1 build=$2
  shift 2
  cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DREBONDO_SDL_PREFIX="$("$root/tools/sdl12-win64")" "$@" >/dev/null
}

# Run rather than sourced (CMake does, for the packages' date):
#   bash tools/project.sh source_date_epoch
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  "$@"
fi
