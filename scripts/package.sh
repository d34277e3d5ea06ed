#!/usr/bin/env bash
# Makes the Debian package of the game from the build in build/, as ./play
# makes it (a build/ that ./check made serves as well; its options stay as
# they are): installs what packaging needs (file, dpkg-dev, lintian), builds
# the game, its data and the desktop's files, packs them into
# build/orvantis_VERSION_ARCH.deb with CPack, and has lintian check the
# package, which fails on an error. The README lists the notes that remain.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bootstrap.sh
orv_install_game_packages
orv_install_packages "${ORV_PACKAGE_PACKAGES[@]}"
orv_build_game
(cd build && cpack -G DEB)
deb="$(cd build && ls -t orvantis_*.deb | head -1)"
if command -v lintian >/dev/null; then
  echo "package: lintian on build/$deb"
  lintian --fail-on error --display-info "build/$deb"
else
  echo "package: no lintian here, so the package is not checked" >&2
fi
echo "package: build/$deb (sudo apt install ./build/$deb)"
