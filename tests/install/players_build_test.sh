#!/usr/bin/env bash
# A player's build, made by ./play's own build step (orv_build_game of
# scripts/bootstrap.sh), of a copy of the sources in a temporary folder: it
# configures and builds without the tests, the benchmarks or what they
# need (BUILD_TESTING off), and makes the game and its data. The Debian
# package (scripts/package.sh) and the browser build (scripts/web.sh)
# after it leave it a player's build, which ./play builds again. A hall of fame that a game wrote into its game folder then
# survives rebuilds after the assets changed, also a changed shipped hall
# of fame, while the other data files follow their sources. Nothing is
# installed (ORV_NO_INSTALL=1).
#
#   players_build_test.sh SOURCE_DIR CMAKE
set -euo pipefail
source="$(cd "$1" && pwd)"
cmake="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
export ORV_NO_INSTALL=1 CMAKE_BUILD_PARALLEL_LEVEL=4
PATH="$(dirname "$cmake"):$PATH"

# ./play's build step in the copy, its output in LOG.
build_as_play() {
  (cd "$work/src" && source scripts/bootstrap.sh && orv_build_game) >"$1" 2>&1 ||
    { tail -50 "$1" >&2; exit 1; }
}
players_build() {
  grep -q '^BUILD_TESTING:BOOL=OFF' "$build/CMakeCache.txt" || fail "$1: build/ is configured with the tests"
  grep -q 'GTest_DIR' "$build/CMakeCache.txt" && fail "$1: the player's build looked for GoogleTest"
  return 0
}

# The sources without any build tree.
mkdir "$work/src"
tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/src" -xf -
build="$work/src/build"
build_as_play "$work/build.log"
for unwanted in tests bench; do
  [ ! -e "$build/$unwanted" ] || fail "the player's build made $unwanted/"
done
players_build "./play"
[ -x "$build/game/orvantis" ] || fail "no game/orvantis"
while read -r name; do
  cmp -s "$build/data/$name" "$build/game/$name" || fail "game/$name is not the shipped one"
done <"$build/data-files.txt"

# The Debian package from the player's build, which stays one.
(cd "$work/src" && scripts/package.sh) >"$work/package.log" 2>&1 || { tail -30 "$work/package.log" >&2; fail "scripts/package.sh"; }
ls "$build"/orvantis_*.deb >/dev/null 2>&1 || fail "scripts/package.sh made no package in build/"
players_build "scripts/package.sh"

# The browser build after ./play, where Emscripten is installed: it takes
# the data and the font maker from the player's build as it is.
if command -v emcmake >/dev/null; then
  (cd "$work/src" && scripts/web.sh) >"$work/web.log" 2>&1 || { tail -30 "$work/web.log" >&2; fail "scripts/web.sh"; }
  [ -s "$work/src/build-web/site/orvantis.wasm" ] || fail "scripts/web.sh made no site"
  players_build "scripts/web.sh"
  build_as_play "$work/build-after-web.log"
else
  echo "the browser build after ./play is not tried: no Emscripten (Debian's emscripten)"
fi

# A game wrote its own table; then the assets change, the shipped hall of
# fame among them, and the game is built again.
table=" 6400 11664 9409 14641 10201 13689 1024 1024 1024 1024 1024 1024 1024 1024 1024 1024 1024 1024 1024 1024  95 "
printf '%s' "$table" >"$build/game/highscre.dat"
sed -i 's/^Cadet Ilse|25$/Cadet Ilse|30/' "$work/src/assets/text/highscores.txt"
sed -i 's/^Rook Almberg|200$/Rook Almberg|210/' "$work/src/assets/text/highscores.txt"
before_credits="$(cat "$build/game/credits.dat")"
sed -i 's/Friday club/Saturday club/' "$work/src/assets/text/credits.txt"
touch "$work/src/assets/art/ship-player.png"
build_as_play "$work/rebuild.log"
[ "$(cat "$build/game/highscre.dat")" = "$table" ] || fail "the rebuild replaced the player's hall of fame"
grep -q ' 210 ' "$build/data/highscre.dat" && grep -q ' 30 ' "$build/data/highscre.dat" ||
  fail "the shipped hall of fame was not made again"
[ "$(cat "$build/game/credits.dat")" != "$before_credits" ] || fail "game/credits.dat did not follow its source"
grep -q 'Keeping .*highscre.dat' "$work/rebuild.log" || fail "the rebuild did not say it kept the table"
exit "$failed"
