#!/usr/bin/env bash
# Builds and tests the project twice: with the program's own allocator, and with
# AddressSanitizer and UndefinedBehaviorSanitizer (the allocator poisoning what callers must not touch).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
jobs=$(nproc)

run_build() {
  local dir=$1; shift
  echo "=== build $dir"
  cmake -S . -B "$dir" "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "=== test $dir"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 300)
}

status=0
run_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_build build-asan -DCMAKE_BUILD_TYPE=Debug -DQOR_SANITIZE=ON || status=1
exit $status
