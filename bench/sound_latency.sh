#!/usr/bin/env bash
# Key to sound: how long after a key press the game's sound is heard, and
# whether the sound breaks up, on an idle machine and with every core busy.
#
#   bench/sound_latency.sh [build-dir]             (default: build)
#   bench/sound_latency.sh --buffers [build-dir]
#
# The game runs in a window under Xvfb and plays into a PulseAudio null
# sink of its own (bench/null_sink.sh); build/bench/sound_latency records
# the sink's monitor, listens to the intro tunes for 15 seconds, skips the
# intro and presses Down 20 times in the menu, each time with the speaker
# at rest. The latency runs from the key event sent to the X server to the
# first sample of the menu's tone that plays in the sink; a dropout is a
# gap of silence in the middle of a sound, where the sound server ran dry.
# Then the same again with stress-ng keeping every core busy.
#
# --buffers measures what chose the audio buffer (kAudioBufferSamples in
# platform/sdl/sdl_audio.h): the speaker on its own on the audio device at
# buffers of 256 to 2048 samples, with a tone queued while the device runs
# (it waits for the next buffer: the longest way) and a 15-second tune for
# dropouts, idle and busy. It takes about three minutes.
#
# When ORV_FIGURES_VALUES names a file, the figures are also written there
# as name=value lines (bench/figures.sh reads them).

set -euo pipefail
cd "$(dirname "$0")/.."
buffers=0
if [ "${1:-}" = "--buffers" ]; then
  buffers=1
  shift
fi
build=${1:-build}
meter=$build/bench/sound_latency

for f in "$build/game/orvantis" "$meter"; do
  [ -x "$f" ] || { echo "sound_latency: $f is missing; build first (scripts/bootstrap.sh installs libpulse-dev and libxtst-dev, which it needs)" >&2; exit 1; }
done

# The X server, the sound server and stress-ng, installed when missing.
# shellcheck source=scripts/bootstrap.sh
source scripts/bootstrap.sh
orv_install_packages "${ORV_BENCH_PACKAGES[@]}"
# shellcheck source=bench/null_sink.sh
source bench/null_sink.sh
# shellcheck source=bench/window_game.sh
source bench/window_game.sh

work=$(mktemp -d)
game_pid=""
cleanup() {
  [ -z "$game_pid" ] || kill "$game_pid" 2>/dev/null || true
  orv_idle_cores
  orv_stop_null_sink
  orv_stop_xvfb
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

orv_start_null_sink "$work/sound"

# The figures of one run of the meter: its last line, name=value pairs.
figure() { tail -1 "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

if [ "$buffers" -eq 1 ]; then
  echo "The speaker on the audio device (no game), $(nproc) cores: a tone queued while the device runs,"
  echo "and dropouts in a 15-second tune"
  printf '  %-8s %-6s %-26s %s\n' "buffer" "cores" "queue to sound, median" "dropouts"
  for load in idle busy; do
    [ "$load" = idle ] || orv_busy_cores 200
    for samples in 256 512 1024 2048; do
      "$meter" device --source orvantis.monitor --tune 15 --tones 20 --samples "$samples" >"$work/run" ||
        true
      printf '  %-8s %-6s %-26s %s\n' "$samples" "$load" "$(figure "$work/run" median_ms) ms" \
        "$(figure "$work/run" dropouts)"
    done
    orv_idle_cores
  done
  exit 0
fi

orv_start_xvfb "$work"
orv_game_folder "$build" "$work/game"

# One run of the game with the meter beside it: the meter's output in $1.
measure() {
  (cd "$work/game" && exec ./orvantis) >"$work/game.out" 2>"$work/game.err" &
  game_pid=$!
  orv_game_window >/dev/null
  "$meter" game --source orvantis.monitor --listen 15 --presses 20 >"$1" || true
  kill -TERM "$game_pid" 2>/dev/null || true  # as closing the window
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
}

measure "$work/idle"
orv_busy_cores 120
measure "$work/busy"
orv_idle_cores

echo "Key to sound in the menu, Xvfb and a PulseAudio null sink, $(nproc) cores:"
for load in idle busy; do
  label="idle machine:"
  [ "$load" = idle ] || label="every core busy (stress-ng):"
  median=$(figure "$work/$load" median_ms)
  printf '  %-30s median %s ms, 90 %% within %s ms, at most %s ms; %s of %s presses heard; %s dropouts in %s s\n' \
    "$label" "${median:-?}" "$(figure "$work/$load" p90_ms)" "$(figure "$work/$load" max_ms)" \
    "$(figure "$work/$load" heard)" "$(figure "$work/$load" events)" \
    "$(figure "$work/$load" dropouts)" "$(figure "$work/$load" seconds)"
done
if [ -n "${ORV_FIGURES_VALUES:-}" ]; then
  printf '%s\n' "key_idle_ms=$(figure "$work/idle" median_ms)" "key_idle_dropouts=$(figure "$work/idle" dropouts)" \
    "key_busy_ms=$(figure "$work/busy" median_ms)" "key_busy_dropouts=$(figure "$work/busy" dropouts)" \
    >"$ORV_FIGURES_VALUES"
fi
