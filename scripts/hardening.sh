#!/usr/bin/env bash
# Hardening, run by ./check after the tests:
#  1. the whole test suite once more, built with AddressSanitizer and
#     UndefinedBehaviorSanitizer (g++, build-asan/); any report fails it;
#  2. every fuzz target (clang and libFuzzer, build-fuzz/) for a bounded
#     time, all at once; a crash, a sanitizer report, a hang or a runaway
#     use of memory fails it, and the input is kept in build-fuzz/findings/.
# Both trees build incrementally. Each run starts from the seeds in
# fuzz/corpus/ and keeps what it finds new in build-fuzz/corpus/ until the
# next run, so that every run takes the same time.
#
# ORV_FUZZ_SECONDS: how long each target runs (default 20).
# ORV_JOBS: how many compilers and tests run at once (default: a core each).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/bootstrap.sh
orv_install_packages

fuzz_seconds="${ORV_FUZZ_SECONDS:-20}"
jobs="${ORV_JOBS:-$(nproc)}"

# name and options of each fuzz target
fuzz_targets=(
  "read_item -dict=$PWD/fuzz/items.dict"
  "screen_file -max_len=65600"
  "sprite_array -dict=$PWD/fuzz/items.dict -max_len=16384"
  "music -dict=$PWD/fuzz/music.dict"
  "data_files -max_len=20000"
  "recording -max_len=20000"
  "verdict -max_len=20000"
  "settings -dict=$PWD/fuzz/settings.dict -max_len=4096"
  "submission -dict=$PWD/fuzz/submission.dict -max_len=8192"
)

# The sanitizers of this toolchain cannot place their shadow memory when
# the kernel randomises addresses with more than 28 bits (newer kernels
# may): their programs, and the builds that run them, then go without
# address randomisation.
sanitized=()
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)" -gt 28 ]; then
  sanitized=(setarch "$(uname -m)" -R)
fi

section_start=0
begin() {
  echo "== $1"
  section_start=$SECONDS
}
took() { echo "   ($1: $((SECONDS - section_start)) s)"; }

# Configures a tree: its generator, build type and compiler when it is
# made, and its options on every run (so that a tree made before an option
# was renamed follows).
configure() {
  local tree="$1" compiler="$2"
  shift 2
  local settings=("$@")
  [ -f "$tree/build.ninja" ] ||
    settings+=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler")
  cmake -S . -B "$tree" "${settings[@]}" > /dev/null
}

begin "Building the sanitizer tree (build-asan/)"
configure build-asan g++ -DORV_SANITIZE=ON
"${sanitized[@]}" cmake --build build-asan -- -j "$jobs"
took "sanitizer build"

begin "The tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# The real-window tests run the player's build: full stacks on every
# allocation let the suppressions tell the system libraries' leftovers
# under SDL from leaks of our own.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:fast_unwind_on_malloc=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "${sanitized[@]}" ctest --test-dir build-asan --output-on-failure -j "$jobs"
took "sanitizer tests"

begin "Building the fuzz targets (build-fuzz/)"
configure build-fuzz clang++ -DORV_BUILD_FUZZERS=ON
"${sanitized[@]}" cmake --build build-fuzz --target fuzz_targets -- -j "$jobs"
took "fuzz build"

begin "Fuzzing each target for ${fuzz_seconds} s"
# Absolute paths: a target may change its working directory.
out="$PWD/build-fuzz"
mkdir -p "$out/findings" "$out/logs"
pids=()
names=()
for entry in "${fuzz_targets[@]}"; do
  read -r name options <<< "$entry"
  rm -rf "${out:?}/corpus/$name"
  mkdir -p "$out/corpus/$name"
  # shellcheck disable=SC2086  # the options are separate words
  "${sanitized[@]}" timeout --kill-after=10 $((fuzz_seconds + 60)) \
    "$out/fuzz/${name}_fuzzer" $options \
    -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=512 \
    -print_final_stats=1 -artifact_prefix="$out/findings/${name}-" \
    "$out/corpus/$name" "$PWD/fuzz/corpus/$name" \
    > "$out/logs/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  name="${names[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$name.log")"
    echo "   $name: clean, ${runs:-?} inputs"
  else
    failed=1
    echo "   $name: FINDING (log: build-fuzz/logs/$name.log)"
    tail -n 40 "$out/logs/$name.log"
  fi
done
took "fuzzing"
[ "$failed" -eq 0 ] || { echo "Fuzzing found faults; the inputs are in build-fuzz/findings/"; exit 1; }
echo "Hardening: clean"
