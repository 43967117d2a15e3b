#!/bin/sh
# What a running saver costs under Xvfb on the SDL backend, beside an anchor measured the same way
# in the same run: xscreensaver's water-ripple hack (ripples -root). Each program runs alone on
# its own Xvfb 1280x1024x24. The saver is a generated one with one 447x447 picture (8-bit, then
# 24-bit), all six effects, delay 10 ms. After 2 seconds of start-up, the process's own CPU time
# over SECONDS (default 60) is taken as a share of one core; the saver's peak resident size is
# read at the end. Targets: at most 2 % of a core and at most 0.4 times the anchor; at most 60 MB
# (8-bit picture) and 70 MB (24-bit picture). A saver playing a 320x240 movie (Cinepak, 12 frames
# a second, with sound on a host that has it) is measured last, its figure printed beside them.
# usage: bench/xvfb_saver_cpu.sh BUILD_DIR [SECONDS]
set -eu
build=$(cd "${1:?usage: $0 BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-60}
pictures=$(cd "$(dirname "$0")/../tests/corpus/im" && pwd)
movie=$(cd "$(dirname "$0")/../tests/corpus/avi" && pwd)/cinepak_320x240_pcm16.avi
warmup=2
work=$(mktemp -d)
xvfb=
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

anchor=
for dir in /usr/libexec/xscreensaver /usr/lib/xscreensaver; do
  [ -x "$dir/ripples" ] && anchor="$dir/ripples" && break
done
[ -n "$anchor" ] || { echo "xvfb_saver_cpu: ripples not found (package xscreensaver-data)" >&2; exit 1; }

# Starts a fresh Xvfb and sets display to it.
start_xvfb() {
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
}

stop() {
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  program=
  xvfb=
}

# utime + stime of the program, in clock ticks (fields 14 and 15 of /proc/PID/stat, counted
# after the parenthesised command name).
cpu_ticks() {
  sed 's/.*) //' "/proc/$program/stat" | awk '{ print $12 + $13 }'
}

# Measures the running program: sets share (% of one core) and peak (MB).
measure() {
  sleep "$warmup"
  start=$(cpu_ticks)
  sleep "$seconds"
  end=$(cpu_ticks)
  peak=$(awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$program/status")
  share=$(awk -v used="$((end - start))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%.2f", 100 * used / hz / s }')
}

start_xvfb
DISPLAY=":$display" "$anchor" -root >/dev/null 2>&1 &
program=$!
measure
anchor_share=$share
stop
echo "anchor: ripples -root under Xvfb 1280x1024x24: $anchor_share % of one core over $seconds s"

# Measures a generated saver of the one entry, alone on its own Xvfb.
measure_saver() {
  "$build/vistrel-tool" make --force --out "$work/bench.scr" -- "$1" >/dev/null
  start_xvfb
  DISPLAY=":$display" VISTREL_BACKEND=sdl VISTREL_WINDOWS_DIR="$work" XDG_RUNTIME_DIR="$work" \
    "$work/bench.scr" /s &
  program=$!
  measure
  stop
}

status=0
for kind in pal8 rgb24; do
  picture="$pictures/${kind}_447x447.bmp"
  limit_mb=70
  [ "$kind" = pal8 ] && limit_mb=60
  measure_saver "$picture,0,0,128,5,10,Twirl,Flip,Invert,FadeOut,Wipe,DropOut"
  awk -v kind="$kind" -v share="$share" -v anchor="$anchor_share" -v peak="$peak" \
    -v limit="$limit_mb" -v s="$seconds" 'BEGIN {
    ratio = anchor > 0 ? share / anchor : 0
    printf "saver, %s 447x447, all effects, delay 10 ms: %.2f %% of one core over %d s (target at most 2 %%, ratio %.2f); %.2f times the anchor (target at most 0.4); peak RSS %.1f MB (target at most %d MB, ratio %.2f)\n",
      kind, share, s, share / 2, ratio, peak, limit, peak / limit
    exit !(share <= 2 && ratio <= 0.4 && peak <= limit)
  }' || status=1
done

measure_saver "$movie,0,0,128,0,0"
echo "saver, 320x240 movie: $share % of one core over $seconds s; peak RSS $peak MB"
exit "$status"
