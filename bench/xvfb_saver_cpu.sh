#!/bin/sh
# A running saver under Xvfb on the SDL backend, 1280x1024 screen, first with one 320x240 picture
# (delay 10 ms), then with one 320x240 movie (Cinepak, 12 frames a second, with sound on a host
# that has it). Reports each saver process's own CPU time over 30 seconds (after 2 seconds of
# start-up) as a share of one core; the target for the picture is at most 5 %, and the movie's
# figure is printed beside it.
# usage: bench/xvfb_saver_cpu.sh BUILD_DIR [SECONDS]
set -eu
build=$(cd "${1:?usage: $0 BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-30}
movie="$(cd "$(dirname "$0")/.." && pwd)/tests/corpus/avi/cinepak_320x240_pcm16.avi"
work=$(mktemp -d)
xvfb=
saver=
cleanup() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The picture: a 24-bit BMP of 320 x 240 pixels of noise, with its two headers.
{
  printf 'BM\066\204\003\000\000\000\000\000\066\000\000\000'
  printf '\050\000\000\000\100\001\000\000\360\000\000\000\001\000\030\000'
  printf '\000\000\000\000\000\204\003\000\023\013\000\000\023\013\000\000'
  printf '\000\000\000\000\000\000\000\000'
  head -c 230400 /dev/urandom
} > "$work/picture.bmp"

display=90
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tries=0
until DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1; do
  tries=$((tries + 1))
  [ "$tries" -gt 50 ] && { echo "xvfb_saver_cpu: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done

# utime + stime of the saver, in clock ticks (fields 14 and 15 of /proc/PID/stat, counted after
# the parenthesised command name).
cpu_ticks() {
  sed 's/.*) //' "/proc/$saver/stat" | awk '{ print $12 + $13 }'
}

# measure NAME ENTRY TARGET: runs a saver of the one entry and prints its share of one core.
measure() {
  "$build/vistrel-tool" make --force --out "$work/bench.scr" -- "$2"
  DISPLAY=":$display" VISTREL_BACKEND=sdl VISTREL_WINDOWS_DIR="$work" XDG_RUNTIME_DIR="$work" \
    "$work/bench.scr" /s &
  saver=$!
  sleep 2
  start=$(cpu_ticks)
  sleep "$seconds"
  end=$(cpu_ticks)
  kill "$saver"
  wait "$saver" 2>/dev/null || true
  saver=
  hz=$(getconf CLK_TCK)
  awk -v used="$((end - start))" -v hz="$hz" -v s="$seconds" -v what="$1" -v target="$3" 'BEGIN {
    share = 100 * used / hz / s
    printf "saver under Xvfb 1280x1024, %s: %.2f s of CPU in %d s = %.2f %% of one core", what, used / hz, s, share
    if (target > 0) printf " (target at most %d %%, ratio %.2f)", target, share / target
    printf "\n"
  }'
}

measure "320x240 picture, delay 10 ms" "$work/picture.bmp,0,0,128,5,10,Flip,Twirl,Invert" 5
measure "320x240 movie" "$movie,0,0,128,0,0" 0
