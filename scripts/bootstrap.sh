# Shared by ./play and ./check: install what the build needs, then configure
# and build in build/. Sourced, not run.
#
# ORV_NO_INSTALL=1 installs nothing: what is missing is only named, and the
# build goes ahead with what is there.

# What the game needs to build and run: ./play installs only these.
ORV_GAME_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libpulse-dev
  libcurl4-openssl-dev nlohmann-json3-dev
  console-setup-linux
)
# What the world hall of fame's server (server/) needs to build: the
# build leaves it out without them; scripts/server.sh installs them.
ORV_SERVER_PACKAGES=(libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libssl-dev)
# What the tests, the benchmarks, the hardening run and the package need
# besides: ./check installs these too (for the server's tests: a
# PostgreSQL that they start themselves, systemd-analyze and wrk).
ORV_CHECK_PACKAGES=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xdotool x11-utils openbox
  libxtst-dev
  dpkg-dev file lintian desktop-file-utils appstream man-db
  "${ORV_SERVER_PACKAGES[@]}" postgresql-15 systemd wrk
)
ORV_PACKAGES=("${ORV_GAME_PACKAGES[@]}" "${ORV_CHECK_PACKAGES[@]}")
# What scripts/package.sh needs besides the game's packages to make and
# check the Debian package.
ORV_PACKAGE_PACKAGES=(file dpkg-dev lintian)

# What bench/ needs besides: a sound server of its own and a load on every
# core. Only the measuring scripts install these (orv_install_packages
# "${ORV_BENCH_PACKAGES[@]}"), so that ./play never puts a second sound
# server on a desktop that runs another.
ORV_SOUND_SERVER_PACKAGES=(pulseaudio pulseaudio-utils)
ORV_BENCH_PACKAGES=("${ORV_SOUND_SERVER_PACKAGES[@]}" stress-ng)

# The sound tests (the window's stream, the page's sound through a sink)
# start a PulseAudio of their own. ./check installs it only where no other
# sound server answers PulseAudio's clients: PipeWire's would be replaced.
orv_install_sound_server_packages() {
  if dpkg-query -W -f='${Status}' pipewire-pulse 2>/dev/null | grep -q 'install ok installed'; then
    echo "check: PipeWire serves PulseAudio's clients here, so no PulseAudio is installed; the tests that need one say they are skipped" >&2
    return 0
  fi
  orv_install_packages "${ORV_SOUND_SERVER_PACKAGES[@]}"
}

# What the packages are, for a system without apt-get.
orv_say_what_is_needed() {
  cat >&2 <<'NEEDS'
To build Orvantis you need:
  - a C++20 compiler (g++ 12 or clang 14 or newer), CMake 3.20 or newer,
    Ninja and pkg-config;
  - the development files of SDL2, libpng (and zlib), libpulse and
    libcurl, and the JSON library nlohmann-json;
  - the PSF console fonts FullGreek-VGA8/16 and Uni2-VGA8/16 of Debian's
    console-setup-linux (in /usr/share/consolefonts; another folder can be
    given with cmake -DORV_CONSOLE_FONTS=DIR).
To run the tests (./check) also: clang with its sanitizer runtime,
GoogleTest and GoogleMock, Google Benchmark, Xvfb, xdotool, xprop, openbox, the
development files of libXtst, dpkg-dev, file, lintian,
desktop-file-utils, appstream and man-db; for the world hall of fame's
server, cpp-httplib, nlohmann-json, SQLite, libpq and OpenSSL (their
development files), and PostgreSQL 15, systemd-analyze and wrk for its
tests and figures.
NEEDS
}

# Installs the packages named (default: all of ORV_PACKAGES) that are
# missing.

# What the browser build needs besides the game's packages (scripts/web.sh
# installs it), and what ./check needs besides for its test in a real
# browser; ./play never installs these.
ORV_WEB_BUILD_PACKAGES=(emscripten)
ORV_WEB_PACKAGES=("${ORV_WEB_BUILD_PACKAGES[@]}" chromium python3-websocket)

orv_install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${ORV_PACKAGES[@]}")
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "There is no apt-get here, so nothing is installed: the build goes ahead with what is there." >&2
    orv_say_what_is_needed
    return 0
  fi
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "${ORV_NO_INSTALL:-0}" = 1 ]; then
    echo "Not installing (ORV_NO_INSTALL=1), though missing: ${missing[*]}" >&2
    return 0
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing: ${missing[*]}; install them as root (apt-get install ...), or run with ORV_NO_INSTALL=1." >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq || true
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

orv_install_game_packages() { orv_install_packages "${ORV_GAME_PACKAGES[@]}"; }

# A build/ that ./play configured has neither the tests nor the benchmarks,
# and the benchmarks' switch stays off when the tests' is turned on later.
orv_everything_configured() {
  grep -q '^BUILD_TESTING:BOOL=ON' build/CMakeCache.txt 2>/dev/null &&
    grep -q '^ORV_BUILD_BENCHMARKS:BOOL=ON' build/CMakeCache.txt
}

# Everything: the game, the tools, the tests and the benchmarks.
orv_build() {
  local type="${ORV_BUILD_TYPE:-RelWithDebInfo}"
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$type" -DBUILD_TESTING=ON -DORV_BUILD_BENCHMARKS=ON
  elif ! orv_everything_configured; then
    cmake -S . -B build -DBUILD_TESTING=ON -DORV_BUILD_BENCHMARKS=ON
  fi
  cmake --build build
}

# A build/ as ./play makes it, when there is none yet: the game and its
# data only. One that is there keeps its options.
orv_configure_game() {
  local type="${ORV_BUILD_TYPE:-RelWithDebInfo}"
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$type" -DBUILD_TESTING=OFF
  fi
}

# Only the game and its data; a build/ that ./check made keeps its tests.
orv_build_game() {
  orv_configure_game
  cmake --build build --target orvantis game_data
}

# What the browser build takes from the native build: the font maker and
# the data files, built in build/ as it is configured (by ./play or
# ./check), or as ./play would configure it.
orv_build_for_web() {
  orv_configure_game
  cmake --build build --target fontgen assetmaker game_data
}

# The player's folder, as the game finds it (platform/files/game_folders):
# a relative XDG_DATA_HOME or HOME counts for none, and where the folder
# holds an install's data the player's files are in its player/. Empty
# when no home folder is known.
orv_player_folder() {
  local home="${HOME:-}" folder
  case "$home" in /*) ;; *) home="$(getent passwd "$(id -u)" | cut -d: -f6)" ;; esac
  case "${XDG_DATA_HOME:-}" in
    /*) folder="$XDG_DATA_HOME/orvantis" ;;
    *) case "$home" in /*) folder="$home/.local/share/orvantis" ;; *) return 0 ;; esac ;;
  esac
  [ -f "$folder/loading.ary" ] && folder="$folder/player"
  echo "$folder"
}

# A hall of fame that a game wrote into build/game/ (where ./play used to
# start the game) is copied into the player's folder while that has none,
# so that it stays the player's table. The one in build/game/ is left as it
# is.
orv_keep_old_hall_of_fame() {
  local old=build/game/highscre.dat folder
  folder="$(orv_player_folder)"
  [ -n "$folder" ] && [ -f "$old" ] && [ ! -e "$folder/highscre.dat" ] || return 0
  cmp -s "$old" build/data/highscre.dat && return 0
  cmp -s "$old" build/game-installed/highscre.dat && return 0
  mkdir -p -m 700 "$folder"
  cp "$old" "$folder/highscre.dat"
  echo "Your hall of fame from build/game/ is now kept in $folder/"
}
