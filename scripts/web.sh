#!/usr/bin/env bash
# Builds the browser version into build-web/site/: index.html and the files
# it loads, a static site that any web server can host. It installs what it
# needs (the game's packages and Emscripten), then makes the data files and
# the font maker that the browser build takes in the native build/, as
# ./play or ./check configured it (a player's build stays one). With
# --serve, the site is then served on 127.0.0.1:8000.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=false
for arg in "$@"; do
  case "$arg" in
    --serve) serve=true ;;
    *) echo "usage: scripts/web.sh [--serve]" >&2; exit 2 ;;
  esac
done
source scripts/bootstrap.sh
orv_install_game_packages
orv_install_packages "${ORV_WEB_BUILD_PACKAGES[@]}"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-8}
orv_build_for_web
# Debian's Emscripten runs its helper scripts with the system's node,
# which finds their parser (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f build-web/build.ninja ]; then
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DORV_NATIVE_BUILD="$PWD/build"
fi
cmake --build build-web
echo "web: the site is in build-web/site/ ($(du -sh build-web/site | cut -f1)):"
(cd build-web/site && ls -l | tail -n +2 | awk '{ printf "  %-20s %9d bytes\n", $9, $5 }')
if $serve; then
  echo "web: serving it on http://127.0.0.1:8000/ (Ctrl+C stops)"
  exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
fi
