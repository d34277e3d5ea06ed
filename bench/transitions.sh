#!/usr/bin/env bash
# The program's transitions in a window under Xvfb (build/bench/transitions:
# the wipes and the menu's rings, each drawn by the program's own routines
# on the player's host), beside the floor of a transition: bench's
# present_floor showing a fresh full frame 70 times a second through the
# window's surface, the most the machine ever presents. For each: its share
# of one core, how often it woke, and the X server's share over the same
# time.
#
#   bench/transitions.sh [build-dir]       (default: build)
#
# When ORV_FIGURES_VALUES names a file, the figures are also written there
# as name=value lines (bench/figures.sh reads them).

set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for f in "$build/bench/transitions" "$build/bench/present_floor"; do
  [ -x "$f" ] || { echo "transitions: $f is missing; build first (./check or ninja -C $build)" >&2; exit 1; }
done

# shellcheck source=bench/window_game.sh
source bench/window_game.sh
work=$(mktemp -d)
floor_pid=""
cleanup() {
  [ -z "$floor_pid" ] || kill "$floor_pid" 2>/dev/null || true
  orv_stop_xvfb
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
orv_start_xvfb "$work"

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$build/bench/transitions" --server "$xvfb_pid" >"$work/out"
grep -v '_share=' "$work/out" | sed 's/^/  /'

"$build/bench/present_floor" --surface --fps 70 --seconds 7 >/dev/null &
floor_pid=$!
sleep 1
mapfile -t floor < <(orv_cpu_sample 5 "$floor_pid" "$xvfb_pid")
wait "$floor_pid" || true
floor_pid=""
read -r floor70 floor70_wakeups <<<"${floor[0]}"
read -r floor70_x _ <<<"${floor[1]}"
printf '  %-42s %6.2f %% (%4.0f)   X server %6.2f %%\n' "floor: a fresh full frame 70 times a second" \
  "$floor70" "$floor70_wakeups" "$floor70_x"
echo "  ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
if [ -n "${ORV_FIGURES_VALUES:-}" ]; then
  grep '_share=' "$work/out" | tr ' ' '\n' | sed 's/^/transition_/' >"$ORV_FIGURES_VALUES"
  printf '%s\n' "floor70=$floor70" "floor70_wakeups=$floor70_wakeups" "floor70_x=$floor70_x" >>"$ORV_FIGURES_VALUES"
fi
