#!/usr/bin/env bash
# Builds the client and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target qorvandel
exec build/Source/Client/qorvandel "$@"
