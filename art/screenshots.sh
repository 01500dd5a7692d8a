#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# Takes the game's pictures (shown in README.md and docs/players.md) from the
# real game window under a virtual X server, so they can be remade whenever
# the art changes:
#   docs/menu.png   the menu as the game shows it
#   docs/play.png   a moment of the two-paddle match
#   docs/rally.gif  a short rally, the paddles steered by this script
# The grabs are scaled to twice their size, pixel for pixel, for the pages.
#
# Usage: art/screenshots.sh [BUILD_DIR]     (default: build-shots, built here)
# Needs Xvfb, xdotool and ImageMagick (tools/setup test installs them). Run by
# hand; it takes about half a minute.
#
# The game runs at a few hundred frames a second, faster than a screen grab,
# so the rally is filmed in steps: the game is stopped (SIGSTOP), its window
# grabbed, the ball and the paddles found in the grab, the paddle keys sent,
# and the game let run for a few milliseconds (SIGCONT) before the next grab.
# The game moves the paddles by its own rules; the script only reads where
# they are.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/xserver.sh

# A fact of the game, by the name src/rebondo.h gives it (kRightPaddleX,
# kBarLPath...), from the build's game_facts.json (cmake/game_facts.cpp).
game_value() {
  python3 -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8"))[sys.argv[2]])' \
          "$build/game_facts.json" "$1" || { echo "screenshots: no $1 in $build/game_facts.json" >&2; exit 1; }
}

build=${1:-build-shots}
if [ ! -x "$build/rebondo" ] || [ ! -f "$build/game_facts.json" ]; then
  cmake -S . -B "$build" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" --target rebondo >/dev/null
fi

step_s=0.03            # game time between two frames of the rally
gif_delay_cs=3         # the same, in the GIF's hundredths of a second
rally_frames=150       # frames of the rally to film
ball_colour='#F8A820'  # the ball's body colour, used by nothing else in play
right_x=$(game_value kRightPaddleX)
hit_left=$(game_value kContactRight)                         # ball x where the left paddle turns it
hit_right=$(( right_x - $(game_value kContactMargin) ))    # ... and the right one
court_h=$(game_value kBallLowest)                           # the ball turns at y 0 and here
paddle_image=$(game_value kBarLPath)
background_image=$(game_value kBackgroundPath)
paddle_h=$(identify -format '%h' "$paddle_image")
paddle_half_w=$(( $(identify -format '%w' "$paddle_image") / 2 ))

work=$(mktemp -d)
game_pid=""
cleanup() {
  # SIGKILL: the game may be stopped (SIGSTOP) between two grabs.
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  xserver_stop
  rm -rf "$work"
}
trap cleanup EXIT

xserver_start
"$build/rebondo" &
game_pid=$!
disown  # no "Killed" notice at the end
window=$(xserver_window "$game_pid") || { echo "screenshots: the game window did not appear" >&2; exit 1; }
sleep 0.5

# Doubles a grab's pixels: $1 to $2.
enlarge() { convert "$1" -scale 200% "$2"; }

mkdir -p docs
import -window "$window" "$work/menu.png"
enlarge "$work/menu.png" docs/menu.png

# --- The rally ---------------------------------------------------------------

# Prints "x y" of the ball's top-left corner in a grab, or nothing.
ball_at() {
  local box
  box=$(convert "$1" -fuzz 10% -fill black +opaque "$ball_colour" -format '%@' info: 2>/dev/null)
  # box is WxH+X+Y; a grab without the ball trims to nothing (0x0 or 1x1).
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  if [ "${BASH_REMATCH[1]}" -ge 3 ]; then echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"; fi
}

# Where along y the ball will be when it reaches x=$3, from (x, y) = ($1, $2)
# moving one pixel a frame along (dx, dy) = ($4, $5): unfolded, then folded
# back between the top and the bottom.
predict_y() {
  local x=$1 y=$2 target=$3 dx=$4 dy=$5
  local frames=$(( (target - x) * dx ))
  local t=$(( (y + dy * frames) % (2 * court_h) ))
  [ "$t" -lt 0 ] && t=$(( t + 2 * court_h ))
  [ "$t" -gt "$court_h" ] && t=$(( 2 * court_h - t ))
  echo "$t"
}

# The top of the paddle whose left edge is at x=$2 in the grab $1: the rows of
# its middle column that differ from the background. A paddle above the screen
# shows only its lower part, so its top is worked out from its bottom row.
paddle_top() {
  local column=$(( $2 + paddle_half_w )) box
  box=$(convert "$1" -crop "1x${court_h}+${column}+0" +repage \
          \( "$background_image" -crop "1x${court_h}+${column}+0" +repage \) \
          -compose difference -composite -threshold 5% -format '%@' info: 2>/dev/null)
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 0
  local h=${BASH_REMATCH[2]} y=${BASH_REMATCH[4]}
  if [ "$y" -gt 0 ]; then echo "$y"; else echo $(( y + h - paddle_h )); fi
}

# One press at most per frame, towards a top that centres the ball's y ($3),
# for the paddle seen at top $2 (nothing when it was not found).
steer() {
  local side=$1 now=$2 want=$(( $3 - paddle_h / 2 + 2 )) up down
  [ -n "$now" ] || return 0
  if [ "$side" = left ]; then up=q down=a; else up=Up down=Down; fi
  if [ "$now" -gt $(( want + 12 )) ]; then
    xdotool key "$up"
  elif [ "$now" -lt $(( want - 12 )) ]; then
    xdotool key "$down"
  fi
}

# B until the menu is gone: a key sent as the window appears can be lost.
for _ in $(seq 25); do
  xdotool key b
  sleep 0.2
  import -window "$window" "$work/now.png"
  [ "$(compare -metric AE "$work/menu.png" "$work/now.png" null: 2>&1 || true)" != 0 ] && break
done
kill -STOP "$game_pid"
prev_x="" prev_y="" hits=0 last_dx=0 play_taken=""
for i in $(seq -w 1 "$rally_frames"); do
  frame="$work/frame$i.png"
  import -window "$window" "$frame"
  pos=$(ball_at "$frame")
  x="" y=""
  [ -n "$pos" ] && read -r x y <<<"$pos"
  if [ -n "$x" ] && [ -n "$prev_x" ] && [ "$x" -ne "$prev_x" ] && [ "$y" -ne "$prev_y" ]; then
    dx=$(( x > prev_x ? 1 : -1 )) dy=$(( y > prev_y ? 1 : -1 ))
    [ "$dx" -ne "$last_dx" ] && [ "$last_dx" -ne 0 ] && hits=$((hits + 1))
    last_dx=$dx
    if [ "$dx" -gt 0 ]; then
      steer right "$(paddle_top "$frame" "$right_x")" "$(predict_y "$x" "$y" "$hit_right" "$dx" "$dy")"
    else
      steer left "$(paddle_top "$frame" 0)" "$(predict_y "$x" "$y" "$hit_left" "$dx" "$dy")"
    fi
    # The still of play: after the first return, the ball in mid-court.
    if [ -z "$play_taken" ] && [ "$hits" -ge 1 ] && [ "$x" -ge 180 ] && [ "$x" -le 230 ]; then
      enlarge "$frame" docs/play.png
      play_taken=yes
    fi
  fi
  [ -n "$x" ] && prev_x=$x prev_y=$y
  kill -CONT "$game_pid"
  sleep "$step_s"
  kill -STOP "$game_pid"
done
kill -CONT "$game_pid"

[ -n "$play_taken" ] || enlarge "$frame" docs/play.png
convert -delay "$gif_delay_cs" -loop 0 "$work"/frame*.png -scale 200% -layers Optimize docs/rally.gif
echo "screenshots: docs/menu.png docs/play.png docs/rally.gif ($hits returns filmed)"
