#!/usr/bin/env bash
# A player's build, as ./play makes it, of a copy of the sources in a
# temporary folder: it configures and builds without the tests, the
# benchmarks or what they need (BUILD_TESTING off), and makes the game and
# its data. A hall of fame that a game wrote into its game folder then
# survives rebuilds after the assets changed, also a changed shipped hall
# of fame, while the other data files follow their sources.
#
#   players_build_test.sh SOURCE_DIR CMAKE
set -euo pipefail
source="$(cd "$1" && pwd)"
cmake="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# The sources without any build tree.
mkdir "$work/src"
tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/src" -xf -
build="$work/src/build"
"$cmake" -S "$work/src" -B "$build" -G Ninja -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
"$cmake" --build "$build" --target orvantis game_data -- -j 4 >"$work/build.log" 2>&1 ||
  { tail -50 "$work/build.log" >&2; exit 1; }
for unwanted in tests bench; do
  [ ! -e "$build/$unwanted" ] || fail "the player's build made $unwanted/"
done
grep -q 'GTest_DIR' "$build/CMakeCache.txt" && fail "the player's build looked for GoogleTest"
[ -x "$build/game/orvantis" ] || fail "no game/orvantis"
while read -r name; do
  cmp -s "$build/data/$name" "$build/game/$name" || fail "game/$name is not the shipped one"
done <"$build/data-files.txt"

# A game wrote its own table; then the assets change, the shipped hall of
# fame among them, and the game is built again.
table=" 6400 11664 9409 14641 10201 13689 1024 1024 1024 1024 1024 1024 1024 1024 1024 1024 1024 1024 1024 1024  95 "
printf '%s' "$table" >"$build/game/highscre.dat"
sed -i 's/^Cadet Ilse|25$/Cadet Ilse|30/' "$work/src/assets/text/highscores.txt"
sed -i 's/^Rook Almberg|200$/Rook Almberg|210/' "$work/src/assets/text/highscores.txt"
before_credits="$(cat "$build/game/credits.dat")"
sed -i 's/Friday club/Saturday club/' "$work/src/assets/text/credits.txt"
touch "$work/src/assets/art/ship-player.png"
"$cmake" --build "$build" --target orvantis game_data -- -j 4 >"$work/rebuild.log" 2>&1 ||
  { tail -50 "$work/rebuild.log" >&2; exit 1; }
[ "$(cat "$build/game/highscre.dat")" = "$table" ] || fail "the rebuild replaced the player's hall of fame"
grep -q ' 210 ' "$build/data/highscre.dat" && grep -q ' 30 ' "$build/data/highscre.dat" ||
  fail "the shipped hall of fame was not made again"
[ "$(cat "$build/game/credits.dat")" != "$before_credits" ] || fail "game/credits.dat did not follow its source"
grep -q 'Keeping .*highscre.dat' "$work/rebuild.log" || fail "the rebuild did not say it kept the table"
exit "$failed"
