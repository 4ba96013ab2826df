#!/usr/bin/env bash
# Builds and tests the project three times:
#   build/       the program's own allocator, every test case;
#   build-asan/  AddressSanitizer and UndefinedBehaviorSanitizer (the program's allocator
#                poisoning what callers must not touch), every test case, then every test program once whole, so tests that depend on
#                what an earlier test left behind show;
#   build-tsan/  ThreadSanitizer (allocator routed to malloc), the test programs that start
#                threads or test code that does.
# The test programs link one shared library of the modules (-DQOR_SHARED=ON), which keeps each
# build to a few gigabytes. QOR_JOBS sets the parallel jobs (default: every core); QOR_PRUNE=1
# (as CI sets it) deletes each build folder once its tests have run, so that only one build
# takes disk at a time. The sanitizer builds compile no benchmarks (they never run them); the
# first build compiles them too, lightly when its folder goes after its tests.
# Generator, compiler cache and its settings: tools/build-settings. Tests start longest first,
# from the costs kept in tests/costs/ (QOR_SAVE_COSTS=1 writes a run's costs back there).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
source tools/build-settings
jobs=${QOR_JOBS:-$(nproc)}

# Test programs with threads of their own or under test: events and the scheduler, sockets and
# the client services and the object manager against the test peer,
# file reads (the archive I/O thread, background reads, the file cache), sound and music,
# locks, threads, logs, the allocator and the watchdog, textures read in the background, console
# output from any thread, and whole client runs (the event system's and the background reader's
# threads), the performance stream, the terrain's area reads, and models read in the background.
tsan_programs=(
  YThreadTest YLockTest YRWLockTest YEvtTest YMsgTest YLogTest YMemTest YMemFastPathTest
  YRgnTest YErrTest YStrTest YUniTest YRegTest YCompTest
  YFileArchiveTest YFileIoTest YFile2Test YZipTest
  CDataRecyclerTest PropTest FileCacheTest
  EvtApiTest EvtSchedTest EvtTimerTest EvtInputTest
  OSSystemTest OsCallTest TlsTest TimeTest OsTcpTest
  OsSoundTest OsSoundMIDITest OsISoundCacheTest OsSndLibTest
  AsyncFileReadTest SysMessageTest TextureTest TextureLoadTest
  ConsoleOutputTest ConsoleClientTest ClientTest
  ObjectAllocTest QDataStoreTest QorConnectionTest NetClientTest
  ScrnPerfServerTest
  ClientConnectionTest ClientServicesTest FriendListTest DBCachesTest ObjMgrClientTest
  MapAreaTest ModelLoadTest
)

configure_and_build() {
  local dir=$1; shift
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
  shift
  echo "=== build $dir (at ${SECONDS} s; $(df -h --output=avail . | tail -1 | tr -d ' ') free)"
  qor_configure "$dir" -DQOR_SHARED=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs" "${targets[@]}"
}

# ctest starts the tests with the highest cost first. A folder without costs of its own (a
# fresh one) takes the kept ones; those of cases that took under two seconds are not kept.
run_ctest() {
  local dir=$1; shift
  echo "=== test $dir (at ${SECONDS} s)"
  local costs=$dir/Testing/Temporary/CTestCostData.txt kept=tests/costs/$(basename "$dir").txt
  if [ ! -s "$costs" ] && [ -f "$kept" ]; then
    mkdir -p "$(dirname "$costs")" && cp "$kept" "$costs"
  fi
  local status=0
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 300 "$@") || status=1
  if [ "${QOR_SAVE_COSTS:-0}" = 1 ] && [ -s "$costs" ]; then
    # "<test name> <runs> <seconds>"; a parameterised test's name has spaces.
    awk '$0 == "---" { exit } NF >= 3 && $NF >= 2 { print $NF "\t" $0 }' "$costs" |
      sort -t$'\t' -k1,1nr | cut -f2- >"$kept"
  fi
  return $status
}

# Every test program of a build once, all its cases in one process, in parallel. Prints the
# failing programs with their failed cases; the whole output stays in <dir>/whole/<name>.log.
run_whole() {
  local dir=$1
  echo "=== whole programs $dir (at ${SECONDS} s)"
  local out=$dir/whole
  rm -rf "$out" && mkdir -p "$out"
  local names=() display=()
  while IFS= read -r src; do
    names+=("$(basename "$src" .cpp)")
    grep -q '^// Test needs a display' "$src" && display+=("$(basename "$src" .cpp)")
  done < <(find tests -name '*Test.cpp' | sort)
  # The longest programs start first (tests/costs/whole.txt: program and seconds), the rest
  # after them in name order.
  local order=() kept=tests/costs/whole.txt
  [ -f "$kept" ] || kept=/dev/null
  mapfile -t order < <(printf '%s\n' "${names[@]}" |
    awk 'FILENAME != "-" { cost[$1] = $2; next } { print (($1 in cost) ? cost[$1] : 0), FNR, $1 }' \
      "$kept" - | sort -k1,1nr -k2,2n | cut -d' ' -f3)
  # Programs that need a display run under tools/with-display, as ctest runs them.
  printf '%s\n' "${order[@]}" |
    QOR_SETTINGS_DIR=private QOR_TEST_HELPERS="$PWD/$dir/tests/helpers" \
    QOR_DISPLAY_PROGRAMS=" ${display[*]} " WITH_DISPLAY="$PWD/tools/with-display" \
    xargs -P "$jobs" -I{} sh -c \
      'cd "$1/tests" && case "$QOR_DISPLAY_PROGRAMS" in *" $2 "*) run="$WITH_DISPLAY";; *) run=;; esac;
       start=$(date +%s); timeout 900 $run ./"$2" >"$3/$2.log" 2>&1; echo $? >"$3/$2.rc"
       echo $(( $(date +%s) - start )) >"$3/$2.time"' \
      sh "$dir" {} "$PWD/$out"
  if [ "${QOR_SAVE_COSTS:-0}" = 1 ]; then
    for name in "${names[@]}"; do echo "$name $(cat "$out/$name.time" 2>/dev/null || echo 0)"; done |
      awk '$2 >= 2' | sort -k2,2nr >tests/costs/whole.txt
  fi
  local failed=0
  for name in "${names[@]}"; do
    local rc
    rc=$(cat "$out/$name.rc" 2>/dev/null || echo missing)
    [ "$rc" = 0 ] && continue
    failed=1
    echo "whole run of $name failed (status $rc), log $out/$name.log"
    { grep -oE '^\[  FAILED  \] [[:alnum:]_/]+\.[[:alnum:]_/]+' "$out/$name.log" | sort -u
      grep -E 'ERROR: [[:alpha:]]+Sanitizer|runtime error' "$out/$name.log" | head -5; } || true
  done
  return $failed
}

prune() {
  [ "${QOR_PRUNE:-0}" = 1 ] || return 0
  echo "=== prune $1 ($(du -sh "$1" | cut -f1))"
  rm -rf "$1"
}

# The run is one function, parsed whole before it starts, so editing this file during a run
# cannot change the run.
main() {
  local tsan_regex="^($(IFS='|'; echo "${tsan_programs[*]}"))\$"

  local status=0
  # A folder deleted after its tests never runs its benchmarks: they compile lightly there.
  local bench_light=OFF
  [ "${QOR_PRUNE:-0}" = 1 ] && bench_light=ON
  configure_and_build build -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_BENCH=ON -DQOR_BENCH_LIGHT=$bench_light \
    && run_ctest build || status=1
  prune build

  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
  if configure_and_build build-asan -- -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON -DQOR_BENCH=OFF; then
    run_ctest build-asan || status=1
    run_whole build-asan || status=1
  else
    status=1
  fi
  prune build-asan
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

  # Death tests re-run the program for the dying child: a forked copy of a threaded process may
  # not start threads under ThreadSanitizer.
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp"
  export GTEST_DEATH_TEST_STYLE=threadsafe
  configure_and_build build-tsan "${tsan_programs[@]}" -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TSAN=ON -DQOR_BENCH=OFF \
    && run_ctest build-tsan -L "$tsan_regex" || status=1
  prune build-tsan
  echo "=== test.sh done in ${SECONDS} s"
  return $status
}

main "$@"; exit $?
