#!/usr/bin/env bash
# A menu's wait with a game controller plugged in, beside one without, on
# the player's host in a window of a virtual X server (build/bench/pad_idle
# with a virtual pad; the X11 driver, as the dummy one has no way to sleep
# on the window system's events at all).
#
#   bench/pad_idle.sh [build-dir]       (default: build)
#
# ORV_SAMPLE_SECONDS sets the length of each wait (default 5). When
# ORV_FIGURES_VALUES names a file, the figures are also written there as
# name=value lines (bench/figures.sh reads them).

set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench=$build/bench/pad_idle
[ -x "$bench" ] || { echo "pad_idle: $bench is missing; build first (./check or ninja -C $build)" >&2; exit 1; }

# shellcheck source=bench/window_game.sh
source bench/window_game.sh
orv_xvfb_work

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$bench" --seconds "${ORV_SAMPLE_SECONDS:-5}" --node-folder "$work" >"$work/out"
grep -v '^without_pad=' "$work/out" | sed 's/^/  /'
if [ -n "${ORV_FIGURES_VALUES:-}" ]; then
  grep '^without_pad=' "$work/out" | tr ' ' '\n' | sed 's/^/pad_/' >"$ORV_FIGURES_VALUES"
fi
