#!/bin/sh
# How long a saver in a given window takes to end on SIGTERM, as xscreensaver ends it: a
# generated saver (a picture for one second, then a stored 320x240 Cinepak movie with sound,
# played from a temporary copy) runs with -root on its own Xvfb 640x480x24; RUNS times (default
# 10) it gets SIGTERM after 2.5 seconds, while the movie plays, and the time until the process has
# ended is taken. Target: at most 100 ms every time, with no temporary file left.
# usage: bench/given_window_end.sh BUILD_DIR [RUNS]
set -eu
bench=given_window_end
. "$(dirname "$0")/xvfb_common.sh"
build=$(cd "${1:?usage: $0 BUILD_DIR [RUNS]}" && pwd)
runs=${2:-10}
corpus=$(cd "$(dirname "$0")/../tests/corpus" && pwd)

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tries=0
until [ -s "$work/display" ]; do
  tries=$((tries + 1))
  [ "$tries" -gt 50 ] && { echo "given_window_end: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"

saver="$work/end.scr"
"$build/vistrel-tool" make --out "$saver" --store -- \
  "$corpus/im/pal8_100x80.bmp,0,0,128,1,10" "$corpus/avi/cinepak_320x240_pcm16.avi,0,0,0,0,0" \
  >/dev/null
mkdir "$work/tmp" "$work/settings"
worst=0
all=""
run=0
while [ "$run" -lt "$runs" ]; do
  TMPDIR="$work/tmp" VISTREL_WINDOWS_DIR="$work/settings" "$saver" -root 2>>"$work/errors" &
  pid=$!
  sleep 2.5
  start=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid" || { echo "given_window_end: the saver ended with $?" >&2; exit 1; }
  ms=$((($(date +%s%N) - start) / 1000000))
  all="$all $ms"
  [ "$ms" -gt "$worst" ] && worst=$ms
  [ -z "$(ls -A "$work/tmp")" ] || { echo "given_window_end: left behind: $(ls "$work/tmp")" >&2; exit 1; }
  run=$((run + 1))
done
[ -s "$work/errors" ] && { echo "given_window_end: the saver said:" >&2; cat "$work/errors" >&2; }
echo "given_window_end: SIGTERM to end, ms:$all; worst $worst ms (target 100)"
[ "$worst" -le 100 ]
