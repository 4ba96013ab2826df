#!/usr/bin/env bash
# Builds the client and runs it with the given arguments. Without arguments it runs the demo:
# it writes a demo data root (build/demo, tools/make-demo-data) with a development session record
# (account "player" with a fresh random key, qor.ses beside the test peer's matching
# accounts.txt), starts the test peer on 127.0.0.1 in the background (login, realm list and
# characters), runs the client on that root with the "uptodate" switch and stops the peer when
# the client exits.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target qorvandel qor-dbc dpk qor-testpeer mdlgen qor-mapgen
# The game tables: the start-up set of tools/dbc, packed as Data\dbc.DPK beside the program.
data=build/Source/Client/Data
tables=$(mktemp -d)
trap 'rm -rf "$tables"' EXIT
build/tools/dbc/qor-dbc sample "$tables"
mkdir -p "$data"
build/tools/dpk/dpk pack "$data/dbc.DPK" "$tables" --compress zlib >/dev/null
rm -rf "$tables"
trap - EXIT
# The sample map "Testmap" with its textures, as loose files beside the program.
build/tools/mapgen/qor-mapgen sample build/Source/Client >/dev/null
# The stock face of the screen layers: the game's own file when it is there, else a DejaVu face
# under its name.
mkdir -p build/Source/Client/Fonts
[ -f build/Source/Client/Fonts/FRIZQT__.TTF ] ||
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf build/Source/Client/Fonts/FRIZQT__.TTF
if [ $# -gt 0 ]; then
  exec build/Source/Client/qorvandel "$@"
fi
demo=build/demo
[ -f "$demo/Data/dbc.DPK" ] || tools/make-demo-data "$demo" build >/dev/null
# The glue interface as it stands in data/.
cp -r data/Interface/. "$demo/Interface/"
if [ ! -f "$demo/qor.ses" ] || [ ! -f "$demo/accounts.txt" ]; then
  build/tools/testpeer/qor-testpeer --write-session "$demo" --account player >/dev/null
fi
# The peer runs until its standard input closes: it reads a pipe that this script holds open.
fifo=$(mktemp -u)
mkfifo "$fifo"
build/tools/testpeer/qor-testpeer --bind 127.0.0.1 --accounts "$demo/accounts.txt" --realms --characters \
  <"$fifo" >"$demo/testpeer.log" 2>&1 &
peer=$!
exec 9>"$fifo"
rm -f "$fifo"
stop_peer() {
  exec 9>&-
  kill "$peer" 2>/dev/null || true
  wait "$peer" 2>/dev/null || true
}
trap stop_peer EXIT
status=0
build/Source/Client/qorvandel -uptodate -datadir "$(cd "$demo" && pwd)" || status=$?
exit $status
