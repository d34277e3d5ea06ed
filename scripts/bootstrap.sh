# Shared by ./play and ./check: install what the build needs, then configure
# and build in build/. Sourced, not run.

ORV_PACKAGES=(
  cmake ninja-build g++ clang pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libinih-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  console-setup-linux
  xvfb xdotool
  libclang-rt-14-dev
)

# What ./check needs besides for the browser build and its test in a
# real browser; ./play never installs these.
ORV_WEB_PACKAGES=(emscripten chromium python3-websocket)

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
