# Shared by ./play and ./check: install what the build needs, then configure
# and build in build/. Sourced, not run.

ORV_PACKAGES=(
  cmake ninja-build g++ clang pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  console-setup-linux
  xvfb xdotool
  libpulse-dev libxtst-dev
  libclang-rt-14-dev
)

# What bench/ needs besides: a sound server of its own and a load on every
# core. Only the measuring scripts install these (orv_install_packages
# "${ORV_BENCH_PACKAGES[@]}"), so that ./play never puts a second sound
# server on a desktop that runs another.
ORV_BENCH_PACKAGES=(pulseaudio pulseaudio-utils stress-ng)

orv_install_packages() {
  local missing=()
  local p
  for p in "${ORV_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq || true
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

orv_build() {
  local type="${ORV_BUILD_TYPE:-RelWithDebInfo}"
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$type"
  fi
  cmake --build build
}
