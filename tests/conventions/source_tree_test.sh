#!/usr/bin/env bash
# The source tree's own conventions (HACKING.md, Conventions):
#
#   first-lines  every source file (C++, shell, Python, CMake) begins with a
#                comment saying what it holds, after "#pragma once" or "#!";
#   names        no two test programs (folders of tests/) have a test suite
#                of the same name, and no header that the build makes (one
#                included by its bare name) has the name of a header of the
#                sources.
#
#   source_tree_test.sh first-lines|names SOURCE_DIR
set -euo pipefail
what="$1"
source="$(cd "$2" && pwd)"
cd "$source"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# The project's files, without build trees, the fuzzers' seeds and the art.
files() {
  find . \( -path './build*' -o -path './.git' -o -path './fuzz/corpus' -o -path './assets' \) -prune -o \
    -type f \( "$@" \) -print | sed 's|^\./||' | sort
}

case "$what" in
  first-lines)
    while read -r file; do
      first="$(grep -v -m1 -e '^#pragma once$' -e '^$' "$file" || true)"
      [[ "$first" == //* ]] || fail "$file begins with \"$first\", not a line saying what it holds"
    done < <(files -name '*.cpp' -o -name '*.h')
    while read -r file; do
      first="$(grep -v -m1 -e '^#!' -e '^$' "$file" || true)"
      [[ "$first" == \#* || "$first" == '"""'* ]] ||
        fail "$file begins with \"$first\", not a line saying what it holds"
    done < <(files -name '*.sh' -o -name '*.py' -o -name '*.cmake' -o -name CMakeLists.txt -o -name play \
      -o -name check)
    ;;
  names)
    # SUITE FOLDER for every test suite of every test program.
    suites="$(for folder in tests/*/; do
      grep -rhoE '^(TEST|TEST_F|TEST_P|TYPED_TEST)\( *[A-Za-z0-9_]+' "$folder" 2>/dev/null |
        sed -E 's/.*\( *//' | sort -u | sed "s|\$| ${folder%/}|"
    done)"
    while read -r suite count; do
      [ "$count" -gt 1 ] &&
        fail "the test suite $suite is in$(echo "$suites" | awk -v s="$suite" '$1 == s {printf " %s", $2}')"
    done < <(echo "$suites" | awk '{print $1}' | sort | uniq -c | awk '{print $2, $1}')
    # A header included by its bare name comes from the build's own
    # headers (or from the file's folder); one of the sources with the
    # same name would be taken for it by the next reader.
    while read -r file; do
      while read -r name; do
        [ -e "$(dirname "$file")/$name" ] && continue
        same="$(files -name "$name" | head -1)"
        [ -z "$same" ] || fail "$file includes the build's $name, which has the name of $same"
      done < <(sed -nE 's/^#include "([^/"]+)".*/\1/p' "$file")
    done < <(files -name '*.cpp' -o -name '*.h')
    ;;
  *)
    echo "usage: source_tree_test.sh first-lines|names SOURCE_DIR" >&2
    exit 2
    ;;
esac
exit "$failed"
