#!/usr/bin/env bash
# The game's CPU use under Xvfb, beside the floor of presenting.
#
#   bench/cpu_usage.sh [build-dir]       (default: build)
#
# Starts a virtual X server and a PulseAudio null sink (bench/null_sink.sh),
# runs build/game/orvantis with its sound going to the sink, skips the
# intro and samples the game's CPU time while the menu waits for a key,
# then during a game in which the player does nothing, and in one in which
# the player sweeps the ship to and fro and fires. Each sample also gives
# how often the game woke (its voluntary context switches a second, a
# figure that the load of other programs does not change) and what the
# sound server and the X server took over the same time: the whole cost of
# the game on the machine. Then it samples bench's present_floor: a window
# of the same size that only uploads and presents a fresh 320 x 200 frame
# 18 times a second, once through SDL's renderer as SDL picks it (OpenGL on
# a software rasteriser here) and once through the window's own surface
# (what the game uses when there is no GPU). Without a GPU, presenting
# dominates everything, so the floor is what a game that shows 18 frames a
# second cannot go much below; a waiting menu shows nothing and should be
# near 0.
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
#
# The cost of keeping every run: the game above keeps its run in runs/ of
# its folder, as every run in the window is kept; its size per minute of
# the run is given, and a second game is played as the first, with no run
# kept ([record] keep = 0 in a settings file of the bench's own), its
# player at work sampled the same way.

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
# Settings of the bench's own: none for the first game, none of the player's.
export XDG_CONFIG_HOME="$work/config"
orv_game_folder "$build" "$work/game"
start_game() {
  (cd "$work/game" && exec ./orvantis "${mute[@]}") >"$work/game.out" 2>"$work/game.err" &
  game_pid=$!
  window=$(orv_game_window)
  # A key skips the intro at its next note; the menu ignores Space.
  sleep 3
  for _ in 1 2 3; do press space; sleep 1; done
  sleep 3  # the wipe and the menu's rings
}
run_began=$SECONDS
start_game
# The game, the sound server (when there is one) and the X server, sampled
# together: "share wake-ups" of each, in the variables named.
sample_all() {
  local seconds=$1 prefix=$2 line
  local -a pids=("$game_pid" "$xvfb_pid")
  [ -z "$null_sink_pid" ] || pids+=("$null_sink_pid")
  local -a lines
  mapfile -t lines < <(orv_cpu_sample "$seconds" "${pids[@]}")
  read -r "${prefix}" "${prefix}_wakeups" <<<"${lines[0]}"
  read -r "${prefix}_x" _ <<<"${lines[1]}"
  line=${lines[2]:-"0 0"}
  read -r "${prefix}_sound" _ <<<"$line"
}
sample_all $((4 * sample)) menu

press Return  # play
sleep 2
press space   # the lives message
sleep 1
sample_all "$sample" playing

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
kept_size() { find "$work/game/runs" -name '*.rec' -exec stat -c %s {} + | head -1; }
active_began=$SECONDS kept_before=$(kept_size)
sweep &
player_pid=$!
sample_all "$sample" active
wait "$player_pid" || true
player_pid=""
active_seconds=$((SECONDS - active_began)) kept_after=$(kept_size)

# The most memory the game has held at once, in KiB.
peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status")

kill -TERM "$game_pid"  # as closing the window
status=0
wait "$game_pid" || status=$?
game_pid=""
run_seconds=$((SECONDS - run_began))

# ---- Keeping every run: its size, and the player at work without it ----
# What the kept run grew by while the player was at work, a minute.
kept_kb_per_minute=$(awk -v b=$((kept_after - kept_before)) -v s="$active_seconds" \
  'BEGIN { printf "%.1f", b / 1000 / (s / 60) }')
mkdir -p "$work/config/orvantis"
printf '[record]\nkeep = 0\n' >"$work/config/orvantis/orvantis.ini"
start_game
press Return
sleep 2
press space
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
sweep &
player_pid=$!
sample_all "$sample" unkept
wait "$player_pid" || true
player_pid=""
kill -TERM "$game_pid"
wait "$game_pid" || true
game_pid=""
[ "$(find "$work/game/runs" -name '*.rec' | wc -l)" -eq 1 ] || echo "note: the game without keeping kept a run"

# ---- The floors ----
# The floor's "share wake-ups" and the X server's share over the same time.
floor_sample() {
  "$floor" "$@" --seconds $((sample + 2)) >"$work/floor.out" &
  floor_pid=$!
  sleep 1
  orv_cpu_sample "$sample" "$floor_pid" "$xvfb_pid" | tr '\n' ' '
  wait "$floor_pid" || true
  floor_pid=""
}
read -r renderer_floor _ renderer_floor_x _ <<<"$(floor_sample)"
renderer_name=$(head -1 "$work/floor.out")
read -r surface_floor surface_floor_wakeups surface_floor_x _ <<<"$(floor_sample --surface)"

# The whole machine's share: the game's, the X server's and the sound server's.
total() { awk -v a="$1" -v b="$2" -v c="$3" 'BEGIN { printf "%.3f", a + b + c }'; }
menu_system=$(total "$menu" "$menu_x" "$menu_sound")
playing_system=$(total "$playing" "$playing_x" "$playing_sound")
surface_floor_system=$(total "$surface_floor" "$surface_floor_x" 0)

echo "Xvfb 1920 x 1080, window 1280 x 960, $sound, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg);"
echo "shares of one core (the game's wake-ups a second; the X server's and the sound server's shares):"
printf '  %-42s %7s %% (%5s)   X %6s %%  sound %6s %%\n' \
  "menu, waiting for a key:" "$menu" "$menu_wakeups" "$menu_x" "$menu_sound" \
  "a game, the player idle:" "$playing" "$playing_wakeups" "$playing_x" "$playing_sound" \
  "a game, the player moving and firing:" "$active" "$active_wakeups" "$active_x" "$active_sound" \
  "  the same, no run kept:" "$unkept" "$unkept_wakeups" "$unkept_x" "$unkept_sound"
printf '  %-42s %7s %%            X %6s %%\n' "floor, through SDL's ${renderer_name#renderer }:" "$renderer_floor" \
  "$renderer_floor_x"
printf '  %-42s %7s %% (%5s)   X %6s %%\n' "floor, through the window's surface:" "$surface_floor" \
  "$surface_floor_wakeups" "$surface_floor_x"
echo "  menu and sound server together: $(total "$menu" "$menu_sound" 0) %; with the X server: $menu_system %"
echo "  the kept run of the first game: $kept_after bytes in its $run_seconds s," \
  "$((kept_after - kept_before)) of them in the $active_seconds s at work: $kept_kb_per_minute kB a minute"
awk -v k="$peak_kib" 'BEGIN { printf "peak memory of the game (maximum resident set): %.1f MiB\n", k / 1024 }'
if [ -n "${ORV_FIGURES_VALUES:-}" ]; then
  printf '%s\n' "menu=$menu" "menu_wakeups=$menu_wakeups" "menu_sound=$menu_sound" "menu_x=$menu_x" \
    "menu_with_sound=$(total "$menu" "$menu_sound" 0)" "menu_system=$menu_system" \
    "playing=$playing" "playing_wakeups=$playing_wakeups" "playing_system=$playing_system" \
    "active=$active" "active_wakeups=$active_wakeups" \
    "unkept=$unkept" "kept_kb_per_minute=$kept_kb_per_minute" \
    "renderer_floor=$renderer_floor" "renderer_name=${renderer_name#renderer }" \
    "surface_floor=$surface_floor" "surface_floor_wakeups=$surface_floor_wakeups" \
    "surface_floor_system=$surface_floor_system" "peak_kib=$peak_kib" \
    "sound=\"$sound\"" "load=\"$(cut -d' ' -f1-3 /proc/loadavg)\"" \
    >"$ORV_FIGURES_VALUES"
fi
[ "$status" -eq 0 ] || echo "note: the game exited with status $status when its window was closed"
