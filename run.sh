#!/usr/bin/env bash
# Builds the client and runs it with the given arguments. Without arguments it runs as the
# updater would start it: with a development session record (account "player" with a fresh
# random key, kept in build/Source/Client/qor.ses beside the test peer's matching accounts.txt)
# and the "uptodate" switch. To log in, run the test peer on loopback in another terminal:
#   build/tools/testpeer/qor-testpeer --accounts build/Source/Client/accounts.txt --realms --characters
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target qorvandel qor-dbc dpk qor-testpeer qor-mapgen
# The game tables: the start-up set of tools/dbc, packed as Data\dbc.DPK beside the program.
data=build/Source/Client/Data
tables=$(mktemp -d)
trap 'rm -rf "$tables"' EXIT
build/tools/dbc/qor-dbc sample "$tables"
mkdir -p "$data"
build/tools/dpk/dpk pack "$data/dbc.DPK" "$tables" --compress zlib >/dev/null
rm -rf "$tables"
trap - EXIT
# The demo world: the sample map with its textures.
tools/make-demo-data build/Source/Client
# The stock face of the screen layers: the game's own file when it is there, else a DejaVu face
# under its name.
mkdir -p build/Source/Client/Fonts
[ -f build/Source/Client/Fonts/FRIZQT__.TTF ] ||
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf build/Source/Client/Fonts/FRIZQT__.TTF
if [ $# -eq 0 ]; then
  session=build/Source/Client/qor.ses
  if [ ! -f "$session" ] || [ ! -f build/Source/Client/accounts.txt ]; then
    build/tools/testpeer/qor-testpeer --write-session build/Source/Client --account player >/dev/null
  fi
  set -- -uptodate
fi
exec build/Source/Client/qorvandel "$@"
