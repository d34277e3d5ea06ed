#!/usr/bin/env bash
# The shell copy of the game's rule for the player's folder
# (scripts/bootstrap.sh's orv_player_folder, which ./play uses to keep an
# old hall of fame), case by case: XDG_DATA_HOME when absolute, else the
# home's .local/share/orvantis, a relative HOME counting for none (the
# user's entry instead), and player/ there when the folder holds an
# install's data.
#
#   player_folder_test.sh SOURCE_DIR
set -euo pipefail
source "$1/scripts/bootstrap.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
users_home="$(getent passwd "$(id -u)" | cut -d: -f6)"
mkdir -p "$work/installed/.local/share/orvantis"
touch "$work/installed/.local/share/orvantis/loading.ary"
# XDG_DATA_HOME (or - for unset), HOME (or - for unset), the folder expected
while read -r xdg home expected; do
  got="$(
    if [ "$xdg" = - ]; then unset XDG_DATA_HOME; else export XDG_DATA_HOME="$xdg"; fi
    if [ "$home" = - ]; then unset HOME; else export HOME="$home"; fi
    orv_player_folder
  )"
  expected="${expected//USERS/$users_home}"
  expected="${expected//WORK/$work}"
  [ "$got" = "$expected" ] || { echo "FAILED: XDG_DATA_HOME=$xdg HOME=$home: $got, not $expected" >&2; failed=1; }
done <<CASES
/data/me /home/me /data/me/orvantis
relative/data /home/me /home/me/.local/share/orvantis
- /home/me /home/me/.local/share/orvantis
- relative/home USERS/.local/share/orvantis
- - USERS/.local/share/orvantis
- $work/installed WORK/installed/.local/share/orvantis/player
CASES
exit "$failed"
