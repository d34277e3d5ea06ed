#!/usr/bin/env bash
# The world hall of fame on this machine: installs what is missing, builds
# what is missing (the game and its data in build/, the browser site in
# build-web/site/ through scripts/web.sh, the server), and starts the
# server on 127.0.0.1:8080 with the site under /play/. Its runs are kept in
# SQLite in its state folder ($XDG_STATE_HOME/orvantis-server, else
# ~/.local/state/orvantis-server). Options after it go to the server
# (scripts/server.sh --database postgresql://...). Ctrl+C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bootstrap.sh
orv_install_game_packages
orv_install_packages "${ORV_SERVER_PACKAGES[@]}"
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${ORV_BUILD_TYPE:-RelWithDebInfo}" -DBUILD_TESTING=OFF
else
  # A build/ configured before the server's packages were there finds them now.
  cmake -S . -B build >/dev/null
fi
cmake --build build --target orvantis game_data orvantis-server
[ -f build-web/site/index.html ] && [ -f build-web/site/orvantis.wasm ] || scripts/web.sh
echo "server: starting the world hall of fame (the address below; the game is under /play/ there)"
exec build/game/orvantis-server --listen 127.0.0.1:8080 --site build-web/site "$@"
