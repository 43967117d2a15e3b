#!/bin/sh
# A running saver under Xvfb on the SDL backend: 1280x1024 screen, one 320x240 picture, delay
# 10 ms. Reports the saver process's own CPU time over 30 seconds (after 2 seconds of start-up)
# as a share of one core; the target is at most 5 %.
# usage: bench/xvfb_saver_cpu.sh BUILD_DIR [SECONDS]
set -eu
build=$(cd "${1:?usage: $0 BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-30}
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
"$build/vistrel-tool" make --out "$work/bench.scr" -- "$work/picture.bmp,0,0,128,5,10,Flip,Twirl,Invert"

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

DISPLAY=":$display" VISTREL_BACKEND=sdl VISTREL_WINDOWS_DIR="$work" XDG_RUNTIME_DIR="$work" \
  "$work/bench.scr" /s &
saver=$!

# utime + stime of the saver, in clock ticks (fields 14 and 15 of /proc/PID/stat, counted after
# the parenthesised command name).
cpu_ticks() {
  sed 's/.*) //' "/proc/$saver/stat" | awk '{ print $12 + $13 }'
}
sleep 2
start=$(cpu_ticks)
sleep "$seconds"
end=$(cpu_ticks)
hz=$(getconf CLK_TCK)
awk -v used="$((end - start))" -v hz="$hz" -v s="$seconds" 'BEGIN {
  share = 100 * used / hz / s
  printf "saver under Xvfb 1280x1024, 320x240 picture, delay 10 ms: %.2f s of CPU in %d s = %.2f %% of one core (target at most 5 %%, ratio %.2f)\n", used / hz, s, share, share / 5
}'
