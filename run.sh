#!/usr/bin/env bash
# Builds the client and runs the pre-game demo:
#   ./run.sh [client switches]     e.g. ./run.sh -windowed
#   ./run.sh --help                the client's switches
# It builds the client, the test peer and the demo's writer tools into build/ (configured once,
# with Ninja and ccache where they are installed, as tools/build-settings says; QOR_JOBS limits the
# jobs; the output goes to build/run-build.log), writes the demo data root build/demo (QOR_DEMO_ROOT names another) with
# tools/make-demo-data when the root is missing or was made by other tools, gives the root a
# development session (account "player" with a fresh random key: qor.ses beside the peer's
# matching accounts.txt), starts the test peer in the background on a loopback address of the
# root's own (login, realm list, characters; log in ROOT/testpeer.log) and then becomes the client:
#   qorvandel -uptodate -datadir ROOT [client switches]
# The peer ends when the client does (it reads a pipe that only the client holds open). A second
# ./run.sh on the same root is refused while the first runs.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD

case "${1:-}" in
  --help|-help|-h)
    help=1 ;;
  *)
    help=0 ;;
esac

tools/install-deps
source tools/build-settings

# ---- build -----------------------------------------------------------------------------------------
jobs=${QOR_JOBS:-$(nproc)}
log=build/run-build.log
mapfile -t targets < <(echo qorvandel; echo qor-testpeer; tools/make-demo-data --targets)
if [ ! -f build/CMakeCache.txt ]; then
  # The options of ./test.sh's first build, so that neither reconfigures the other's folder.
  echo "run.sh: configuring build/ (first run)"
  mkdir -p build
  qor_configure build -DQOR_SHARED=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >"$log" 2>&1 || { tail -30 "$log"; echo "run.sh: configuring failed (log: $log)" >&2; exit 1; }
fi
# One build call; a changed CMake file reconfigures inside it.
if ! cmake --build build -j"$jobs" --target "${targets[@]}" >"$log" 2>&1; then
  grep -E 'error|Error|FAILED' "$log" | head -30 || tail -30 "$log"
  echo "run.sh: the build failed (log: $log)" >&2
  exit 1
fi
client=build/Source/Client/qorvandel
peer=build/tools/testpeer/qor-testpeer

if [ "$help" = 1 ]; then
  echo "./run.sh [switches]: runs the demo as qorvandel -uptodate -datadir build/demo [switches]"
  echo
  exec "$client" -help
fi

# ---- the demo root -----------------------------------------------------------------------------------
root=${QOR_DEMO_ROOT:-build/demo}
mkdir -p "$root"
root=$(cd "$root" && pwd)
# Held by this script and then by the client (fd 8 stays open across exec).
exec 8>>"$root/run.lock"
if ! flock -n 8; then
  echo "run.sh: $root is in use by another ./run.sh (pid $(cat "$root/run.pid" 2>/dev/null || echo unknown));" \
    "quit that client first, or give this run its own root with QOR_DEMO_ROOT=DIR" >&2
  exit 1
fi
echo $$ >"$root/run.pid"

stamp=$(tools/make-demo-data --stamp build)
if [ "$(cat "$root/demo.stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "run.sh: writing the demo data root $root"
  find "$root" -mindepth 1 -maxdepth 1 ! -name run.lock ! -name run.pid -exec rm -rf {} +
  tools/make-demo-data "$root" build >/dev/null
fi
if [ ! -f "$root/qor.ses" ] || [ ! -f "$root/accounts.txt" ]; then
  "$peer" --write-session "$root" --account player >/dev/null
fi
# A loopback address of the root's own, so that demos of other roots (another clone, the CI
# check) can run beside this one: the realm list's port is fixed.
hash=$(printf '%s' "$root" | cksum | cut -d' ' -f1)
address=127.$(( hash >> 16 & 255 )).$(( hash >> 8 & 255 )).$(( hash % 254 + 1 ))
mkdir -p "$root/QTF"
printf 'SET realmList "%s"\n' "$address" >"$root/QTF/realmlist.qtf"

# ---- the test peer -----------------------------------------------------------------------------------
# It runs until its standard input ends: the write end of this pipe is fd 9, which only the
# client keeps.
fifo=$(mktemp -u)
mkfifo -m 600 "$fifo"
"$peer" --bind "$address" --accounts "$root/accounts.txt" --realms --characters <"$fifo" >"$root/testpeer.log" 2>&1 8>&- &
peer_pid=$!
exec 9>"$fifo"
rm -f "$fifo"
for _ in $(seq 100); do
  grep -qx ready "$root/testpeer.log" 2>/dev/null && break
  kill -0 "$peer_pid" 2>/dev/null || break
  sleep 0.05
done
if ! grep -qx ready "$root/testpeer.log" 2>/dev/null; then
  cat "$root/testpeer.log" >&2
  echo "run.sh: the test peer did not start (log: $root/testpeer.log)" >&2
  kill "$peer_pid" 2>/dev/null || true
  exit 1
fi
echo "$peer_pid" >"$root/testpeer.pid"
echo "run.sh: test peer on $address (pid $peer_pid, log ${root#"$here"/}/testpeer.log); starting the client"

# ---- the client ----------------------------------------------------------------------------------------
# The user's switches come last: a second -datadir replaces the demo's.
exec "$client" -uptodate -datadir "$root" "$@"
