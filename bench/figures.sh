#!/usr/bin/env bash
# The project's figures in one run, each beside its goal:
#   - the share of one core that the game takes while the menu waits and
#     during a game, in a window under Xvfb with its sound going to a
#     PulseAudio null sink, with its wake-ups a second and the shares of
#     the sound server and the X server, beside the floor of presenting
#     (bench/cpu_usage.sh);
#   - the same of the wipes and the menu's rings, beside a window that
#     presents a fresh full frame 70 times a second (bench/transitions.sh);
#   - the time from the start to the window's first frame, beside the
#     floor's (bench/first_frame.sh);
#   - the pixels the crisp scaler writes a frame of each transition, a
#     figure that the machine's load does not change (build/bench/scaler_bench);
#   - the share of one core of a waiting menu with a game controller
#     plugged in, beside one without (bench/pad_idle.sh);
#   - key to sound in the menu, and dropouts of the sound, on an idle
#     machine and with every core busy (bench/sound_latency.sh);
#   - the time from the start to the menu with pacing off, and of a whole
#     run, on the headless host (build/bench/headless_bench);
#   - the headless replay speed of a whole recorded game, as a multiple of
#     real time (build/bench/replay_bench);
#   - the cost of keeping every run: the CPU time that recording adds to a
#     game, and the size of a kept run per minute of play, on the headless
#     host (build/bench/game_bench) and in a window with and without a kept
#     run (bench/cpu_usage.sh);
#   - the verdicts of a recorded five-minute game per second of processor
#     time, as the world hall of fame's server asks for them, each an
#     `orvantis --verdict` process of its own (build/bench/verdict_bench);
#   - the time `orvantis --runs` takes to list 50 kept runs of a
#     five-minute game, each judged by its replay, on every core
#     (build/bench/run_list_bench);
#   - the peak memory (maximum resident set) in the window, of a headless
#     run and of the headless replay;
#   - the world hall of fame's server on the loopback: the table read by 64
#     clients at once (wrk), and its memory idle and under a load of
#     verdicts (bench/server_figures.py);
#   - in the browser (headless chromium, when build-web/site/ is built):
#     the time from opening the page to its first frame and first picture
#     beside the floor page's first frame, the share of one core of the
#     tab's main thread in the menu and in a game beside the floor page,
#     key to sound through a PulseAudio null sink beside the browser's own
#     latency, dropouts with every core busy, and the audio at rest in the
#     menu (bench/web_figures.py).
#
#   bench/figures.sh [build-dir]       (default: build; build it first)
#
# It takes about three minutes. ORV_SAMPLE_SECONDS sets the length of each CPU
# sample (default 5).

set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

for f in "$build/game/orvantis" "$build/bench/present_floor" "$build/bench/headless_bench" "$build/bench/game_bench"; do
  [ -x "$f" ] || { echo "figures: $f is missing; build first (./check or ninja -C $build)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs bench/SCRIPT when build/bench/PROGRAM is built and reads the
# figures it writes (into $work/NAME); says why not when it is not built.
measure() {
  local name=$1 program=$2 script=$3 needs=${4:-}
  if [ ! -x "$build/bench/$program" ]; then
    echo "  not measured: $build/bench/$program is missing${needs:+ ($needs)}"
    return 0
  fi
  ORV_FIGURES_VALUES="$work/$name" "bench/$script" "$build" || true
  # shellcheck disable=SC1090
  [ ! -s "$work/$name" ] || source "$work/$name"
}

echo "== CPU use in a window (the SDL host under Xvfb) =="
ORV_FIGURES_VALUES="$work/cpu" bench/cpu_usage.sh "$build"
# shellcheck disable=SC1091
source "$work/cpu"
echo

echo "== Transitions in a window (the SDL host under Xvfb) =="
transition_line_share="" floor70=""
measure transitions transitions transitions.sh
echo

echo "== The crisp scaler on the transitions (headless, every frame enlarged) =="
if [ -x "$build/bench/scaler_bench" ]; then
  "$build/bench/scaler_bench" | sed 's/^/  /'
else
  echo "  not measured: $build/bench/scaler_bench is missing"
fi
echo

echo "== Start to the window's first frame (Xvfb) =="
first_frame_ms="" floor_first_frame_ms=""
measure first_frame first_frame first_frame.sh "it needs libx11-dev"
echo

echo "== A waiting menu with a game controller (the SDL host under Xvfb, a virtual pad) =="
pad_without_pad="" pad_with_pad="" pad_press_max_ms="" pad_wakeups_with="" pad_wakeups_without=""
pad_unwatched_pad="" pad_wakeups_unwatched=""
measure pad pad_idle pad_idle.sh
echo

echo "== Key to sound (the SDL host under Xvfb, into a PulseAudio null sink) =="
key_idle_ms="" key_idle_dropouts="" key_busy_ms="" key_busy_dropouts=""
measure sound sound_latency sound_latency.sh "it needs libpulse-dev and libxtst-dev"
echo

echo "== The program on the headless host =="
"$build/bench/headless_bench" | tee "$work/headless"
# The figure on the line that holds $1: the first number after its colon.
headless_figure() { awk -v what="$1" 'index($0, what) { sub(/^[^:]*:/, ""); print $1; exit }' "$work/headless"; }
to_menu_ms=$(headless_figure "start to the menu, the intro skipped")
headless_mib=$(headless_figure "peak memory")
echo

echo "== Headless replay of a whole recorded game =="
replay_speed="" replay_mib=""
if [ -x "$build/bench/replay_bench" ]; then
  # Its lines "speed=N" (times real time) and "peak_kib=N" give the
  # figures; the others say what was measured.
  "$build/bench/replay_bench" >"$work/replay"
  grep -v -e '^speed=' -e '^peak_kib=' "$work/replay" | sed 's/^/  /'
  replay_speed=$(sed -n 's/^speed=//p' "$work/replay")
  replay_kib=$(sed -n 's/^peak_kib=//p' "$work/replay")
  [ -z "$replay_kib" ] || replay_mib=$(awk -v k="$replay_kib" 'BEGIN { printf "%.1f", k / 1024 }')
else
  echo "  not measured: $build/bench/replay_bench is missing"
fi
echo

echo "== Keeping every run: games on the headless host, live and recorded =="
record_share="" record_kb_per_minute=""
"$build/bench/game_bench" >"$work/game"
grep -v -e '^record_share=' -e '^record_kb_per_minute=' "$work/game" | sed 's/^/  /'
record_share=$(sed -n 's/^record_share=//p' "$work/game")
record_kb_per_minute=$(sed -n 's/^record_kb_per_minute=//p' "$work/game")
echo

# Runs build/bench/PROGRAM, shows its lines but the one "KEY=VALUE" that
# gives its figure, and sets `figure` to that value (empty without it).
bench_figure() {
  figure=""
  if [ ! -x "$build/bench/$1" ]; then
    echo "  not measured: $build/bench/$1 is missing"
    return
  fi
  "$build/bench/$1" >"$work/$1"
  grep -v "^$2=" "$work/$1" | sed 's/^/  /'
  figure=$(sed -n "s/^$2=//p" "$work/$1")
}

echo "== Verdicts of a recorded five-minute game =="
bench_figure verdict_bench verdicts_per_second
verdict_rate=$figure
echo

echo "== Listing the kept runs (orvantis --runs) =="
bench_figure run_list_bench runs_listing_seconds
runs_listing=$figure
echo

echo "== The browser build in headless chromium (bench/web_figures.py) =="
web_first_frame="" web_menu="" web_playing=""
python=$(command -v /usr/bin/python3 || command -v python3)
if [ -f build-web/site/orvantis.wasm ] && command -v chromium >/dev/null; then
  ORV_FIGURES_VALUES="$work/web" "$python" bench/web_figures.py build-web/site "$build" | sed 's/^/  /'
  # shellcheck disable=SC1091
  source "$work/web"
else
  echo "  not measured: build-web/site is missing (scripts/web.sh) or chromium is not installed"
fi
echo

echo "== The world hall of fame's server (bench/server_figures.py) =="
server_rate="" server_p99="" server_idle_mib="" server_load_mib=""
if [ -x "$build/game/orvantis-server" ] && [ -x "$build/tests/record_run" ]; then
  ORV_FIGURES_VALUES="$work/server" "$python" bench/server_figures.py "$build" | sed 's/^/  /'
  # shellcheck disable=SC1091
  [ ! -s "$work/server" ] || source "$work/server"
else
  echo "  not measured: $build/game/orvantis-server or $build/tests/record_run is missing"
fi
echo

# ---- Against the goals ----
# verdict VALUE GOAL HOW, HOW being below, at_most or at_least.
verdict() { awk -v v="$1" -v goal="$2" -v how="$3" 'BEGIN {
  if (v == "") { print "not measured"; exit }
  met = how == "below" ? v + 0 < goal : how == "at_most" ? v + 0 <= goal : v + 0 >= goal
  print met ? "met" : "NOT MET" }'; }
row() { printf '  %-46s %-26s %-30s %s\n' "$@"; }
peak_mib=$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')

echo "== Against the goals =="
row "figure" "measured" "goal" ""
menu_verdict=$(verdict "$menu_with_sound" 0.05 at_most)
case $sound in muted*) menu_verdict="not measured with sound ($sound)" ;; esac
row "menu waiting, game and sound server" "$menu_with_sound % ($menu + $menu_sound)" "at most 0.05 %, sound on" \
  "$menu_verdict"
row "  the game's wake-ups a second" "$menu_wakeups" "" ""
row "  the same with a game controller, no sound" "${pad_with_pad:-?} % (without: ${pad_without_pad:-?} %)" \
  "at most 0.1 %" "$(verdict "$pad_with_pad" 0.1 at_most)"
row "  its wake-ups a second" "${pad_wakeups_with:-?} (without: ${pad_wakeups_without:-?})" \
  "at most 5" "$(verdict "$pad_wakeups_with" 5 at_most)"
row "  a pad's press to the end of the wait, max" "${pad_press_max_ms:-?} ms" "at most 8 ms" \
  "$(verdict "$pad_press_max_ms" 8 at_most)"
row "  a pad without a device node (8 ms slices)" "${pad_unwatched_pad:-?} % (${pad_wakeups_unwatched:-?} wake-ups)" "" ""
row "key to sound in the menu, median" "${key_idle_ms:-?} ms" "at most 10 ms" "$(verdict "$key_idle_ms" 10 at_most)"
row "  the same, every core busy" "${key_busy_ms:-?} ms" "at most 10 ms" "$(verdict "$key_busy_ms" 10 at_most)"
row "sound dropouts, idle / every core busy" "${key_idle_dropouts:-?} / ${key_busy_dropouts:-?}" \
  "none under load" "$(verdict "$key_busy_dropouts" 0 at_most)"
# A share with the X server's, against the floor's with its X server's.
row "a game, the player idle + X server" "$playing_system % (game $playing %)" \
  "at most the floor: $surface_floor_system %" "$(verdict "$playing_system" "$surface_floor_system" at_most)"
# Wake-ups are counted, not sampled: within a twentieth of the floor's is as many.
row "  its wake-ups a second" "$playing_wakeups" "at most the floor's: $surface_floor_wakeups" \
  "$(verdict "$playing_wakeups" "$(awk -v f="$surface_floor_wakeups" 'BEGIN { print f * 1.05 }')" at_most)"
row "a game, the player moving and firing" "$active % ($active_wakeups wake-ups)" "under 5 % on a desktop" \
  "under Xvfb: beside the floor"
floor70_system=$(awk -v a="$floor70" -v b="${floor70_x:-0}" 'BEGIN { if (a != "") printf "%.2f", a + b }')
for t in line:"the line wipe" circle1:"a circle wipe, from the centre" circle2:"a circle wipe, from the rim" \
  rings:"the menu's rings"; do
  name=${t%%:*}
  share_var=transition_${name}_share server_var=transition_${name}_server
  share=${!share_var:-} server=${!server_var:-}
  system=$(awk -v a="$share" -v b="$server" 'BEGIN { if (a != "") printf "%.2f", a + b }')
  row "${t#*:} + X server" "${system:-?} % (${share:-?} %)" "at most the 70 Hz floor: ${floor70_system:-?} %" \
    "$(verdict "$system" "${floor70_system:-0}" at_most)"
done
row "start to the window's first frame" "${first_frame_ms:-?} ms" "at most the floor's: ${floor_first_frame_ms:-?} ms" \
  "$(verdict "$first_frame_ms" "${floor_first_frame_ms:-0}" at_most)"
row "start to the menu, pacing off" "$to_menu_ms ms" "" ""
row "headless replay of a whole game" "${replay_speed:-?} x real time" "at least 200 x" "$(verdict "$replay_speed" 200 at_least)"
row "keeping every run: what recording adds" "${record_share:-?} % of a core" "at most 0.1 %" "$(verdict "$record_share" 0.1 at_most)"
row "  in a window, the player at work" "${active:-?} % (no run kept: ${unkept:-?} %)" "no difference" \
  "under Xvfb: beside each other"
row "  a kept run's size, a minute of play" "${record_kb_per_minute:-?} kB" "at most 60 kB (50 runs of 20 min: 60 MB)" \
  "$(verdict "$record_kb_per_minute" 60 at_most)"
row "  in a window, a minute of an arrow held" "${kept_kb_per_minute:-?} kB" "at most 60 kB" \
  "$(verdict "$kept_kb_per_minute" 60 at_most)"
row "verdicts of a five-minute game, one core" "${verdict_rate:-?} a second" "at least 20 a second" "$(verdict "$verdict_rate" 20 at_least)"
row "orvantis --runs, 50 five-minute runs" "${runs_listing:-?} s ($(nproc) cores)" "at most 1 s" "$(verdict "$runs_listing" 1 at_most)"
row "peak memory, in the window" "$peak_mib MiB" "under 64 MiB" "$(verdict "$peak_mib" 64 below)"
row "peak memory, headless run" "$headless_mib MiB" "under 64 MiB" "$(verdict "$headless_mib" 64 below)"
row "peak memory, headless replay" "${replay_mib:-?} MiB" "under 64 MiB" "$(verdict "$replay_mib" 64 below)"
row "server: the table read, 64 clients (SQLite)" "${server_rate:-?} a second" "at least 2000 a second" "$(verdict "$server_rate" 2000 at_least)"
row "  its 99th percentile" "${server_p99:-?} ms" "under 10 ms" "$(verdict "$server_p99" 10 below)"
row "server: memory idle / under verdicts" "${server_idle_mib:-?} / ${server_load_mib:-?} MiB" "" ""
row "browser: page open to the first frame" "${web_first_frame:-?} ms (floor ${web_floor_first_frame:-?} ms)" \
  "at most the floor's" "$(verdict "$web_first_frame" "${web_floor_first_frame:-0}" at_most)"
row "  to the first picture, later / first visit" "${web_first_picture:-?} / ${web_first_picture_cold:-?} ms" \
  "under 1000 ms" "$(verdict "$web_first_picture_cold" 1000 below)"
row "browser: menu waiting, the tab's main thread" "${web_menu:-?} %" "near 0 (under 0.1 %)" "$(verdict "$web_menu" 0.1 below)"
row "browser: a game, the player idle (ran)" "${web_playing_ran:-?} % (floor ${web_floor_ran:-?} %)" \
  "at most the floor" "$(verdict "${web_playing_ran:-}" "${web_floor_ran:-0}" at_most)"
row "  the same by its tasks' time" "${web_playing:-?} % (floor ${web_floor:-?} %)" "" ""
row "browser: key to sound beyond its latency" "${web_key_beyond_ms:-?} ms (${web_key_ms:-?} of ${web_reported_latency_ms:-?})" \
  "at most 10 ms" "$(verdict "${web_key_beyond_ms:-}" 10 at_most)"
row "  the same, every core busy" "${web_key_busy_beyond_ms:-?} ms (${web_key_busy_ms:-?} ms)" \
  "at most 10 ms" "$(verdict "${web_key_busy_beyond_ms:-}" 10 at_most)"
row "  dropouts in a minute of tunes, every core busy" "${web_dropouts_busy:-?}" "none" "$(verdict "${web_dropouts_busy:-}" 0 at_most)"
row "  the waiting menu: chromium's audio service" "${web_menu_audio_service:-?} % of a core" "idle (under 0.1 %)" \
  "$(verdict "${web_menu_audio_service:-}" 0.1 below)"
echo "  The floors: a window of the same size that only presents a fresh frame 18 (a game) or 70 times a second"
echo "  (a transition) through its surface, as the game does without a GPU ($renderer_name through SDL's renderer:"
echo "  $renderer_floor % at 18). Shares of one core; $(nproc) cores, load during the CPU samples: $load."
