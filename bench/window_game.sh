# The game in a window of a virtual X server, for the measuring scripts.
# Sourced, not run.
#
#   orv_start_xvfb DIR          starts Xvfb (1920 x 1080) with its log in
#                               DIR; sets xvfb_pid and exports DISPLAY.
#                               Returns 1, with the reason on standard
#                               error, when it cannot.
#   orv_stop_xvfb               ends it.
#   orv_xvfb_work               makes a temporary folder, `work`, and
#                               starts Xvfb with its log there; both go
#                               when the script exits (its trap on EXIT).
#   orv_game_folder BUILD DIR   makes DIR a folder with BUILD/game/orvantis
#                               and the data files the build ships
#                               (BUILD/data-files.txt names them), so that
#                               the files a game writes stay out of the
#                               build and the player's files do not count.
#   orv_game_window             waits for the game's window; prints its id.
#   orv_busy_cores SECONDS      keeps every core busy for SECONDS (or until
#                               orv_idle_cores) with stress-ng; sets
#                               busy_pid.
#   orv_idle_cores              ends that.
#   orv_cpu_share PID SECONDS   the share of one core, in percent to two
#                               decimals, that process PID (all its
#                               threads) takes over SECONDS.
#   orv_cpu_sample SECONDS PID...
#                               over the same SECONDS, for each PID: its
#                               share of one core (as orv_cpu_share, to
#                               three decimals) and its wake-ups a second
#                               (voluntary context switches of all its
#                               threads: how often it went to sleep and was
#                               woken), one line "SHARE WAKEUPS" each.

xvfb_pid="" busy_pid=""

orv_start_xvfb() {
  local dir=$1
  command -v Xvfb >/dev/null || { echo "no Xvfb (package xvfb)" >&2; return 1; }
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  local _
  for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
  if [ ! -s "$dir/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    orv_stop_xvfb
    return 1
  fi
  export DISPLAY=":$(cat "$dir/display")"
}

orv_stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

orv_xvfb_work() {
  work=$(mktemp -d)
  # shellcheck disable=SC2154
  trap 'orv_stop_xvfb; rm -rf "$work"' EXIT
  orv_start_xvfb "$work"
}

orv_game_folder() {
  local build=$1 dir=$2 name
  mkdir -p "$dir"
  cp "$build/game/orvantis" "$dir/"
  while read -r name; do cp "$build/data/$name" "$dir/"; done <"$build/data-files.txt"
}

orv_game_window() {
  local window
  window=$(timeout 10 xdotool search --sync --name '^Orvantis$' | head -1)
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  echo "$window"
}

orv_busy_cores() {
  command -v stress-ng >/dev/null || { echo "no stress-ng (package stress-ng)" >&2; return 1; }
  stress-ng --cpu "$(nproc)" --timeout "$1" --quiet &
  busy_pid=$!
  sleep 1  # every worker is running
}

orv_idle_cores() {
  [ -n "$busy_pid" ] || return 0
  kill "$busy_pid" 2>/dev/null || true
  wait "$busy_pid" 2>/dev/null || true
  busy_pid=""
}

# The time process $1 has run, all its threads, in nanoseconds (as the
# scheduler counts it: finer than the clock ticks of /proc/PID/stat).
orv_cpu_nanos() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }

orv_cpu_share() {
  local before after
  before=$(orv_cpu_nanos "$1")
  sleep "$2"
  after=$(orv_cpu_nanos "$1")
  awk -v d=$((after - before)) -v s="$2" 'BEGIN { printf "%.2f", d / s / 1e7 }'
}

# Voluntary context switches of process $1, all its threads.
orv_cpu_wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }

orv_cpu_sample() {
  local seconds=$1 pid
  shift
  local -a nanos=() wakeups=()
  for pid in "$@"; do nanos+=("$(orv_cpu_nanos "$pid")"); wakeups+=("$(orv_cpu_wakeups "$pid")"); done
  sleep "$seconds"
  local i=0
  for pid in "$@"; do
    awk -v d=$(($(orv_cpu_nanos "$pid") - nanos[i])) -v w=$(($(orv_cpu_wakeups "$pid") - wakeups[i])) -v s="$seconds" \
      'BEGIN { printf "%.3f %.1f\n", d / s / 1e7, w / s }'
    i=$((i + 1))
  done
}
