# A sound server of its own for the measuring scripts: PulseAudio with one
# null sink, "orvantis" (48 kHz, mono, 32-bit float), whose monitor
# "orvantis.monitor" records exactly what the game played. Sourced, not run.
#
#   orv_start_null_sink DIR    starts it with its socket, logs and client
#                              files in DIR; sets null_sink_pid and exports
#                              PULSE_SERVER, PULSE_COOKIE and
#                              SDL_AUDIODRIVER, so that the programs started
#                              afterwards play into the sink. Returns 1, with
#                              the reason on standard error, when it cannot.
#   orv_stop_null_sink         ends it.
#
# It touches nothing of the user's own sound setup: the server reads only
# the configuration written into DIR, runs with DIR as its home, and needs
# no session bus. PulseAudio warns when it runs as root outside system
# mode but works; system mode is not needed.

null_sink_pid=""

orv_start_null_sink() {
  local dir=$1
  command -v pulseaudio >/dev/null || { echo "no pulseaudio (package pulseaudio)" >&2; return 1; }
  mkdir -p "$dir/home" "$dir/runtime"
  cat >"$dir/null_sink.pa" <<EOF
load-module module-null-sink sink_name=orvantis rate=48000 channels=1 format=float32le
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
set-default-sink orvantis
set-default-source orvantis.monitor
EOF
  HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/home \
    pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no -n -F "$dir/null_sink.pa" \
    --log-target="file:$dir/pulseaudio.log" </dev/null >/dev/null 2>&1 &
  null_sink_pid=$!
  export PULSE_SERVER="unix:$dir/native" PULSE_COOKIE="$dir/home/cookie" SDL_AUDIODRIVER=pulseaudio
  local _
  for _ in $(seq 50); do
    [ -S "$dir/native" ] && pactl info >/dev/null 2>&1 && return 0
    kill -0 "$null_sink_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the null sink did not start:" >&2
  tail -5 "$dir/pulseaudio.log" >&2 2>/dev/null || true
  orv_stop_null_sink
  unset PULSE_SERVER PULSE_COOKIE SDL_AUDIODRIVER
  return 1
}

orv_stop_null_sink() {
  [ -n "$null_sink_pid" ] || return 0
  kill "$null_sink_pid" 2>/dev/null || true
  wait "$null_sink_pid" 2>/dev/null || true
  null_sink_pid=""
}
