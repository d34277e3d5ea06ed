#!/usr/bin/env bash
# The game's CPU use under Xvfb, beside the floor of presenting.
#
#   bench/cpu_usage.sh [build-dir]       (default: build)
#
# Starts a virtual X server and a PulseAudio null sink (bench/null_sink.sh),
# runs build/game/orvantis with its sound going to the sink, skips the
# intro and samples the game's CPU time while the menu waits for a key,
# then during a game in which the player does nothing, and in one in which
# the player sweeps the ship to and fro and fires. Then it samples bench's
# present_floor: a window of the same size that only uploads and presents a
# fresh 320 x 200 frame 18 times a second, once through SDL's renderer as
# SDL picks it (OpenGL on a software rasteriser here) and once through the
# window's own surface (what the game uses when there is no GPU). Without a
# GPU, presenting dominates everything, so the floor is what a game that
# shows 18 frames a second cannot go much below; a waiting menu shows
# nothing and should be near 0.
#
# It also gives the game's peak memory (maximum resident set) over the run.
# The game runs in a temporary folder with build/game/orvantis and the data
# files the build ships, so that the files it writes stay out of the build
# and the player's files do not count. Where no sound server can start, the
# game runs with --mute, and the figures say so.
#
# ORV_SAMPLE_SECONDS sets the length of each sample (default 5; the menu's
# is four times as long, as it takes so little). When
# ORV_FIGURES_VALUES names a file, the figures are also written there as
# name=value lines (bench/figures.sh reads them).

set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
sample=${ORV_SAMPLE_SECONDS:-5}
game=$build/game/orvantis
floor=$build/bench/present_floor

for f in "$game" "$floor"; do
  [ -x "$f" ] || { echo "cpu_usage: $f is missing; build first (./check or ninja -C $build)" >&2; exit 1; }
done

# The X server, the key presser and the sound server, installed when missing.
# shellcheck source=scripts/bootstrap.sh
source scripts/bootstrap.sh
orv_install_packages "${ORV_BENCH_PACKAGES[@]}"
# shellcheck source=bench/null_sink.sh
source bench/null_sink.sh
# shellcheck source=bench/window_game.sh
source bench/window_game.sh

work=$(mktemp -d)
game_pid="" floor_pid="" player_pid=""
cleanup() {
  for p in $player_pid $game_pid $floor_pid; do kill "$p" 2>/dev/null || true; done
  orv_stop_null_sink
  orv_stop_xvfb
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

orv_start_xvfb "$work"
sound="sound on, into a null sink"
mute=()
if ! orv_start_null_sink "$work/sound" 2>"$work/sound.err"; then
  sound="muted: $(head -1 "$work/sound.err")"
  mute=(--mute)
fi
press() { xdotool windowfocus --sync "$window" 2>/dev/null || true; xdotool key "$@"; }

# ---- The game ----
orv_game_folder "$build" "$work/game"
(cd "$work/game" && exec ./orvantis "${mute[@]}") >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
window=$(orv_game_window)
# A key skips the intro at its next note; the menu ignores Space.
sleep 3
for _ in 1 2 3; do press space; sleep 1; done
sleep 3  # the wipe and the menu's rings
menu=$(orv_cpu_share "$game_pid" $((4 * sample)))

press Return  # play
sleep 2
press space   # the lives message
sleep 1
playing=$(orv_cpu_share "$game_pid" "$sample")

# The player at work: the ship swept left and right with an arrow held
# (the fast auto-repeat), a shot fired at every turn.
sweep() {
  local end=$((SECONDS + sample + 1)) key
  while [ $SECONDS -lt $end ]; do
    for key in Left Right; do
      xdotool keydown $key; sleep 0.8; xdotool keyup $key
      xdotool key Control_L
    done
  done
}
xdotool windowfocus --sync "$window" 2>/dev/null || true
sweep &
player_pid=$!
active=$(orv_cpu_share "$game_pid" "$sample")
wait "$player_pid" || true
player_pid=""

# The most memory the game has held at once, in KiB.
peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status")

kill -TERM "$game_pid"  # as closing the window
status=0
wait "$game_pid" || status=$?
game_pid=""

# ---- The floors ----
floor_share() {
  "$floor" "$@" --seconds $((sample + 2)) >"$work/floor.out" &
  floor_pid=$!
  sleep 1
  orv_cpu_share "$floor_pid" "$sample"
  wait "$floor_pid" || true
  floor_pid=""
}
renderer_floor=$(floor_share)
renderer_name=$(head -1 "$work/floor.out")
surface_floor=$(floor_share --surface)

echo "Xvfb 1920 x 1080, window 1280 x 960, $sound, $(nproc) cores; shares of one core:"
printf '  %-42s %6s %%\n' \
  "menu, waiting for a key:" "$menu" \
  "a game, the player idle:" "$playing" \
  "a game, the player moving and firing:" "$active" \
  "floor, through SDL's ${renderer_name#renderer }:" "$renderer_floor" \
  "floor, through the window's surface:" "$surface_floor"
awk -v k="$peak_kib" 'BEGIN { printf "peak memory of the game (maximum resident set): %.1f MiB\n", k / 1024 }'
if [ -n "${ORV_FIGURES_VALUES:-}" ]; then
  printf '%s\n' "menu=$menu" "playing=$playing" "active=$active" "renderer_floor=$renderer_floor" \
    "renderer_name=${renderer_name#renderer }" "surface_floor=$surface_floor" "peak_kib=$peak_kib" \
    "sound=\"$sound\"" \
    >"$ORV_FIGURES_VALUES"
fi
[ "$status" -eq 0 ] || echo "note: the game exited with status $status when its window was closed"
