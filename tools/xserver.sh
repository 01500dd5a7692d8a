# SPDX-FileCopyrightText: 2026 The Rebondo authors
# SPDX-License-Identifier: MIT
#
# A private X server for the built game, and the window and key chores around
# it. Sourced by bash scripts (the install test, the benchmark, the
# screenshots, the fresh-Debian check), not run:
#
#   . tools/xserver.sh
#   trap 'xserver_stop' EXIT       # the caller keeps its own trap
#   xserver_start                  # exports DISPLAY
#   game & pid=$!
#   window=$(xserver_window "$pid")
#   xserver_press_until_exit "$pid" y
#
#   xserver_start [SIZE]        start Xvfb as tools/xvfb does (SIZE WIDTHxHEIGHT,
#                               default 640x480, depth 24) and export DISPLAY;
#                               non-zero with a message if it does not start
#   xserver_stop                stop that Xvfb; safe to call twice, or when none
#                               was started
#   xserver_window PID [S]      wait up to S seconds (default 20) for a visible
#                               window named ^Rebondo$ while process PID lives,
#                               move the pointer to its middle (without a window
#                               manager keys go to the window under the pointer)
#                               and print its id; non-zero if PID ended first or
#                               time ran out
#   xserver_press_until_exit PID KEY [S]
#                               press KEY (an xdotool key name) every 0.2 s
#                               until process PID has ended; non-zero if it is
#                               still alive after S seconds (default 10). A key
#                               sent as the window appears can be lost, so one
#                               press is not enough.
#
# Needs Xvfb and xdotool.

xserver_xvfb_pid=""
xserver_dir=""
xserver_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# True while PID runs (a zombie, ended but not yet waited for, counts as ended).
xserver_alive() {
  local state
  kill -0 "$1" 2>/dev/null || return 1
  [ -r "/proc/$1/stat" ] || return 0  # no /proc: kill -0 has to do
  state=$(sed -n 's/^.*) \([A-Z]\) .*/\1/p' "/proc/$1/stat" 2>/dev/null) || true
  [ "$state" != Z ]
}

xserver_start() {
  local number="" _
  xserver_stop
  xserver_dir=$(mktemp -d) || return 1
  # Xvfb writes the display number to descriptor 3 once it accepts clients.
  "$xserver_tools/xvfb" 3 ${1:+"$1"} 3>"$xserver_dir/display" >"$xserver_dir/xvfb.log" 2>&1 &
  xserver_xvfb_pid=$!
  for _ in $(seq 200); do
    # The file may not exist yet: the background job's shell creates it.
    { read -r number <"$xserver_dir/display"; } 2>/dev/null || true
    [ -n "$number" ] && break
    xserver_alive "$xserver_xvfb_pid" || break
    sleep 0.05
  done
  if [ -z "$number" ]; then
    echo "xserver: Xvfb did not start:" >&2
    cat "$xserver_dir/xvfb.log" >&2
    xserver_stop
    return 1
  fi
  export DISPLAY=":$number"
}

xserver_stop() {
  if [ -n "$xserver_xvfb_pid" ]; then
    kill "$xserver_xvfb_pid" 2>/dev/null || true
    wait "$xserver_xvfb_pid" 2>/dev/null || true
    xserver_xvfb_pid=""
  fi
  if [ -n "$xserver_dir" ]; then
    rm -rf "$xserver_dir"
    xserver_dir=""
  fi
}

# "X Y" of the middle of WINDOW, whatever its size (the game's scale).
xserver_middle() {
  local width="" height="" line
  while read -r line; do
    case $line in
      WIDTH=*) width=${line#WIDTH=} ;;
      HEIGHT=*) height=${line#HEIGHT=} ;;
    esac
  done < <(xdotool getwindowgeometry --shell "$1" 2>/dev/null)
  [ -n "$width" ] && [ -n "$height" ] && echo "$((width / 2)) $((height / 2))"
}

xserver_window() {
  local pid=$1 seconds=${2:-20} deadline window middle
  deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! xserver_alive "$pid"; then
      echo "xserver: process $pid ended before its window showed" >&2
      return 1
    fi
    window=$(xdotool search --onlyvisible --name '^Rebondo$' 2>/dev/null) || true
    window=${window%%$'\n'*}
    # The move fails while the window is still being set up: try again.
    if [ -n "$window" ] && middle=$(xserver_middle "$window") &&
       xdotool mousemove --window "$window" "${middle% *}" "${middle#* }" 2>/dev/null; then
      echo "$window"
      return 0
    fi
    sleep 0.1
  done
  echo "xserver: no Rebondo window within $seconds s" >&2
  return 1
}

xserver_press_until_exit() {
  local pid=$1 key=$2 seconds=${3:-10} deadline
  deadline=$((SECONDS + seconds))
  while xserver_alive "$pid"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "xserver: process $pid still runs after $seconds s of $key" >&2
      return 1
    fi
    xdotool key "$key" 2>/dev/null || true
    sleep 0.2
  done
}
