#!/usr/bin/env bash
# From the start to the window's first frame, of the game and of the floor
# (bench's present_floor, a window that does nothing but present), under
# Xvfb (bench/first_frame: the time to the window's first frame, the median
# of 9 starts each). The game runs muted: its sound starts only after the
# window's first frame.
#
#   bench/first_frame.sh [build-dir]       (default: build)
#
# When ORV_FIGURES_VALUES names a file, the figures are also written there
# as name=value lines (bench/figures.sh reads them).

set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for f in "$build/bench/first_frame" "$build/bench/present_floor" "$build/game/orvantis"; do
  [ -x "$f" ] || { echo "first_frame: $f is missing; build first (./check or ninja -C $build)" >&2; exit 1; }
done

# shellcheck source=bench/window_game.sh
source bench/window_game.sh
orv_xvfb_work
orv_game_folder "$build" "$work/game"
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data

figure() { sed -n "s/.*$2=\([-0-9.]*\).*/\1/p" "$1"; }
(cd "$work/game" && "$OLDPWD/$build/bench/first_frame" --runs 9 -- ./orvantis --mute) >"$work/game.out"
"$build/bench/first_frame" --runs 9 -- "$build/bench/present_floor" --surface >"$work/floor.out" 2>/dev/null
game_ms=$(figure "$work/game.out" frame_ms)
floor_ms=$(figure "$work/floor.out" frame_ms)
echo "Start to the window's first frame, Xvfb, median of 9 starts ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '  %-40s %6s ms\n' "the game:" "$game_ms" "the floor (present_floor):" "$floor_ms"
if [ -n "${ORV_FIGURES_VALUES:-}" ]; then
  printf '%s\n' "first_frame_ms=$game_ms" "floor_first_frame_ms=$floor_ms" >"$ORV_FIGURES_VALUES"
fi
