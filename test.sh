#!/usr/bin/env bash
# Builds and tests the project three times:
#   build/       the program's own allocator, every test case in a process of its own;
#   build-asan/  AddressSanitizer and UndefinedBehaviorSanitizer (the program's allocator
#                poisoning what callers must not touch), every test case in a process of its
#                own, then every test program once whole, so tests that depend on what an
#                earlier test left behind show;
#   build-tsan/  ThreadSanitizer (allocator routed to malloc), every case of the test programs
#                that start threads or test code that does, each in a process of its own.
# A case's process is forked from its program before any case ran (tests/TestEach.h), which
# isolates it as a fresh start would without paying the start once per case.
# The test programs link one shared library of the modules (-DQOR_SHARED=ON), which keeps each
# build to a few gigabytes. QOR_JOBS sets the parallel jobs (default: every core); QOR_PRUNE=1
# (as CI sets it) deletes each build folder once its tests have run, so that only one build
# takes disk at a time. The sanitizer builds compile no benchmarks (they never run them); the
# first build compiles them too, lightly when its folder goes after its tests.
# Generator, compiler cache and its settings: tools/build-settings. Programs start longest
# first, from the costs kept in tests/costs/ (QOR_SAVE_COSTS=1 writes a run's costs back there).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
source tools/build-settings
jobs=${QOR_JOBS:-$(nproc)}

# Test programs with threads of their own or under test: events and the scheduler, sockets and
# the client services, the object manager and the movers against the test peer,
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
  MovementLoopbackTest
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

# Every test program of a build, in parallel, the longest first (tests/costs/<mode>-<dir>.txt:
# program and seconds; the rest after them in name order), each program's output in
# <dir>/<mode>/<name>.log. Mode "whole": all of a program's cases in one process, so tests that
# depend on what an earlier test left behind show. Mode "each": every case in a process of its
# own, forked from the program before any case ran (tests/TestEach.h), one at a time per program.
# Prints the failed programs with their failed cases, and in "each" mode each failed case's output.
run_programs() {
  local mode=$1 dir=$2; shift 2
  echo "=== $mode programs $dir (at ${SECONDS} s)"
  local out=$dir/$mode
  rm -rf "$out" && mkdir -p "$out"
  local names=() display=()
  while IFS= read -r src; do
    local name
    name=$(basename "$src" .cpp)
    [ $# -gt 0 ] && [[ " $* " != *" $name "* ]] && continue
    names+=("$name")
    grep -q '^// Test needs a display' "$src" && display+=("$name")
  done < <(find tests -name '*Test.cpp' | sort)
  local order=() kept=tests/costs/$mode-$(basename "$dir").txt
  [ -f "$kept" ] || kept=/dev/null
  # "<program> <cases at a time>": in "each" mode a program that took 20 s or more runs up to four
  # of its cases at a time (most such wait on timers and sockets), so that it does not hold the
  # end of the run.
  local each=0
  [ "$mode" = each ] && each=1
  mapfile -t order < <(printf '%s\n' "${names[@]}" |
    awk 'FILENAME != "-" { cost[$1] = $2; next } { print (($1 in cost) ? cost[$1] : 0), FNR, $1 }' \
      "$kept" - | sort -k1,1nr -k2,2n |
    awk -v each=$each '{ n = each ? int($1 / 20) + 1 : 0; if (n > 4) n = 4; print $3, n }')
  # Programs that need a display run under tools/with-display, as ctest runs them.
  printf '%s\n' "${order[@]}" |
    QOR_SETTINGS_DIR=private QOR_TEST_HELPERS="$PWD/$dir/tests/helpers" \
    QOR_DISPLAY_PROGRAMS=" ${display[*]} " WITH_DISPLAY="$PWD/tools/with-display" \
    xargs -P "$jobs" -L 1 sh -c \
      'cd "$1/tests" && case "$QOR_DISPLAY_PROGRAMS" in *" $3 "*) run="$WITH_DISPLAY";; *) run=;; esac;
       start=$(date +%s); QOR_TEST_EACH=$4 timeout 1800 $run ./"$3" >"$2/$3.log" 2>&1; echo $? >"$2/$3.rc"
       echo $(( $(date +%s) - start )) >"$2/$3.time"' \
      sh "$dir" "$PWD/$out"
  if [ "${QOR_SAVE_COSTS:-0}" = 1 ]; then
    # In "each" mode a program's cost is the sum of its cases' times, however many ran at once.
    for name in "${names[@]}"; do
      if [ $each = 1 ]; then
        echo "$name $(awk '/^(passed |skipped|FAILED ) / { t = $NF; if (t == "s)") t = $(NF - 1)
                              gsub(/[(]/, "", t); s += t } END { printf "%d", s }' "$out/$name.log")"
      else
        echo "$name $(cat "$out/$name.time" 2>/dev/null || echo 0)"
      fi
    done |
      awk '$2 >= 2' | sort -k2,2nr >"tests/costs/$mode-$(basename "$dir").txt"
  fi
  local failed=0 cases=0
  for name in "${names[@]}"; do
    local rc
    rc=$(cat "$out/$name.rc" 2>/dev/null || echo missing)
    if [ $each = 1 ]; then
      cases=$(( cases + $(awk '/^[0-9]+ cases: / { n = $1 } END { print n + 0 }' "$out/$name.log") ))
    fi
    [ "$rc" = 0 ] && continue
    failed=1
    echo "$mode run of $name failed (status $rc), log $out/$name.log"
    if [ $each = 1 ]; then
      awk '/^FAILED  / { show = 1; lines = 0 } show && lines++ < 200 { print "  " $0 }
           /^--- end of / { show = 0 }' "$out/$name.log"
    fi
    { grep -oE '^\[  FAILED  \] [[:alnum:]_/]+\.[[:alnum:]_/]+' "$out/$name.log" | sort -u
      grep -E 'ERROR: [[:alpha:]]+Sanitizer|runtime error' "$out/$name.log" | head -5; } || true
  done
  [ $each = 1 ] && echo "=== $mode programs $dir: ${#names[@]} programs, $cases cases (at ${SECONDS} s)"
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
  local status=0
  # A folder deleted after its tests never runs its benchmarks: they compile lightly there.
  local bench_light=OFF
  [ "${QOR_PRUNE:-0}" = 1 ] && bench_light=ON
  if configure_and_build build -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_BENCH=ON -DQOR_BENCH_LIGHT=$bench_light; then
    run_programs each build || status=1
    tools/check-standins --self-test || status=1
  else
    status=1
  fi
  prune build

  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
  if configure_and_build build-asan -- -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON -DQOR_BENCH=OFF; then
    run_programs each build-asan || status=1
    run_programs whole build-asan || status=1
  else
    status=1
  fi
  prune build-asan
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS

  # Death tests re-run the program for the dying child: a forked copy of a threaded process may
  # not start threads under ThreadSanitizer.
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp"
  export GTEST_DEATH_TEST_STYLE=threadsafe
  if configure_and_build build-tsan "${tsan_programs[@]}" -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_TSAN=ON -DQOR_BENCH=OFF; then
    run_programs each build-tsan "${tsan_programs[@]}" || status=1
  else
    status=1
  fi
  prune build-tsan
  echo "=== test.sh done in ${SECONDS} s"
  return $status
}

main "$@"; exit $?
