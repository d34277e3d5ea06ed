#!/usr/bin/env bash
# The layers' check (cmake/layering.cmake) on small projects of its own:
# libraries that link each other in a cycle are refused when the project
# is configured, and the includes of every library are checked, a tool's
# or a test's as well as the game's (the tests' header-only helpers are
# free to them, a header of the game that no library lists is not); a
# project that keeps the rules configures and builds its check.
#
#   layering_test.sh SOURCE_DIR CMAKE
set -euo pipefail
source="$(cd "$1" && pwd)"
cmake="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# A project in $work/NAME: core/ (orv_core), machine/ (orv_machine, which
# links orv_core) and tools/ (orv_tool, which links orv_machine), each
# library with a header and a source that includes it, and LINKS: lines of
# CMake added at the end of the top CMakeLists.txt.
project() {
  local dir="$work/$1" links="$2"
  mkdir -p "$dir/cmake" "$dir/core" "$dir/machine" "$dir/tools"
  cp "$source/cmake/layering.cmake" "$source/cmake/check_layering.cmake" "$dir/cmake/"
  for part in core machine tools; do
    echo "#pragma once" >"$dir/$part/$part.h"
    echo "#include \"$part/$part.h\"" >"$dir/$part/$part.cpp"
  done
  cat >"$dir/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(Layers LANGUAGES CXX)
add_library(orv_core STATIC core/core.cpp core/core.h)
add_subdirectory(machine)
add_subdirectory(tools)
$links
include(cmake/layering.cmake)
orv_check_layers(HOST_FREE orv_core)
CMAKE
  echo "add_library(orv_machine STATIC machine.cpp machine.h)
target_link_libraries(orv_machine PUBLIC orv_core)" >"$dir/machine/CMakeLists.txt"
  echo "add_library(orv_tool STATIC tools.cpp tools.h)
target_link_libraries(orv_tool PRIVATE orv_machine)" >"$dir/tools/CMakeLists.txt"
}

configure() { "$cmake" -S "$work/$1" -B "$work/$1/build" >"$work/$1.log" 2>&1; }
check() { "$cmake" --build "$work/$1/build" --target layering >>"$work/$1.log" 2>&1; }

# What the log of NAME says, its lines joined as CMake wraps them.
said() { tr -s ' \n' '  ' <"$work/$1.log" | grep -qF "$2"; }

# Refused at once: a cycle of two, and one of three.
project two-cycle "target_link_libraries(orv_core PRIVATE orv_machine)"
configure two-cycle && fail "a cycle of two libraries was configured"
said two-cycle "cycle: orv_core -> orv_machine -> orv_core" ||
  fail "the cycle of two is not named: $(cat "$work/two-cycle.log")"
project three-cycle "target_link_libraries(orv_core PRIVATE orv_tool)"
configure three-cycle && fail "a cycle of three libraries was configured"
said three-cycle "cycle: orv_core -> orv_tool -> orv_machine -> orv_core" ||
  fail "the cycle of three is not named: $(cat "$work/three-cycle.log")"

# The tool's library may include a header of the machine's, which it
# links; then it includes one of a library it does not link, and the
# core one of the machine's, above it.
project includes ""
echo '#include "machine/machine.h"' >>"$work/includes/tools/tools.cpp"
configure includes || fail "the project was not configured: $(cat "$work/includes.log")"
check includes || fail "a tool's include of what it links was refused: $(cat "$work/includes.log")"
echo '#include "machine/machine.h"' >>"$work/includes/core/core.cpp"
echo '#include "absent/absent.h"' >>"$work/includes/tools/tools.cpp"
check includes && fail "the wrong includes passed the check"
said includes 'tools.cpp: orv_tool includes "absent/absent.h", which no library lists' ||
  fail "the tool's include is not named: $(cat "$work/includes.log")"
said includes 'core.cpp: orv_core does not link the library of "machine/machine.h"' ||
  fail "the core's include of a library above it is not named: $(cat "$work/includes.log")"
said includes 'tools.cpp: orv_tool does not link the library of "machine/machine.h"' &&
  fail "the tool's include of what it links was named"

# A header of the tests that no library lists is a helper any library of
# theirs may include; one in the game's folders must belong to a library.
project helpers ""
mkdir -p "$work/helpers/tests/support"
echo "#pragma once" >"$work/helpers/tests/support/helper.h"
echo "#pragma once" >"$work/helpers/machine/unlisted.h"
echo '#include "tests/support/helper.h"' >>"$work/helpers/tools/tools.cpp"
configure helpers || fail "the project with helpers was not configured: $(cat "$work/helpers.log")"
check helpers || fail "a library's include of a helper of the tests was refused: $(cat "$work/helpers.log")"
echo '#include "machine/unlisted.h"' >>"$work/helpers/tools/tools.cpp"
check helpers && fail "an include of a header that no library lists passed the check"
said helpers 'tools.cpp: orv_tool includes "machine/unlisted.h", which no library lists' ||
  fail "the header that no library lists is not named: $(cat "$work/helpers.log")"

# The rules kept: configured and checked.
project clean ""
configure clean || fail "a project that keeps the rules was not configured: $(cat "$work/clean.log")"
check clean || fail "a project that keeps the rules failed its check: $(cat "$work/clean.log")"
exit "$failed"
