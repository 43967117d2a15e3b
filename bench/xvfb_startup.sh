#!/bin/sh
# How long a saver takes from its exec to the first change of the screen under Xvfb 1280x1024x24
# on the SDL backend, beside xscreensaver's water-ripple hack (ripples -root) measured the same
# way in the same run. The saver is a generated one with the 24-bit 447x447 picture and all six
# effects, started in hack mode (-root, and -window-id on a window that covers the screen) and in
# Saver mode (/s). The first change is watched from outside the program (bench/first_change).
# TRIALS (default 10) rounds run the four one after the other, each on a fresh Xvfb; the median
# counts, the range is printed. Targets: hack mode within 1.5 times ripples, Saver mode within 2.
# usage: bench/xvfb_startup.sh BUILD_DIR [TRIALS]
set -eu
build=$(cd "${1:?usage: $0 BUILD_DIR [TRIALS]}" && pwd)
trials=${2:-10}
pictures=$(cd "$(dirname "$0")/../tests/corpus/im" && pwd)
watch="$build/bench/first_change"
[ -x "$watch" ] || { echo "xvfb_startup: $watch not built" >&2; exit 1; }
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

anchor=
for dir in /usr/libexec/xscreensaver /usr/lib/xscreensaver; do
  [ -x "$dir/ripples" ] && anchor="$dir/ripples" && break
done
[ -n "$anchor" ] || { echo "xvfb_startup: ripples not found (package xscreensaver-data)" >&2; exit 1; }

saver="$work/bench.scr"
"$build/vistrel-tool" make --force --out "$saver" -- \
  "$pictures/rgb24_447x447.bmp,0,0,128,5,10,Twirl,Flip,Invert,FadeOut,Wipe,DropOut" >/dev/null

# Runs first_change with the given arguments on a fresh Xvfb and appends its time to
# $work/NAME.ms.
trial() {
  name=$1
  shift
  display=90
  while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  tries=0
  until DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -gt 50 ] && { echo "xvfb_startup: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
  DISPLAY=":$display" VISTREL_BACKEND=sdl VISTREL_WINDOWS_DIR="$work" XDG_RUNTIME_DIR="$work" \
    "$watch" "$@" >>"$work/$name.ms"
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

round=0
while [ "$round" -lt "$trials" ]; do
  trial ripples "$anchor" -root
  trial root "$saver" -root
  trial window --window "$saver" -window-id %w
  trial saver "$saver" /s
  round=$((round + 1))
done

# Sets median, low and high of NAME's times.
spread() {
  set -- $(sort -n "$work/$1.ms" | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f %.1f %.1f", m, v[1], v[NR] }')
  median=$1
  low=$2
  high=$3
}

echo "$trials trials each, exec to the first change of the screen; the median, with the range in brackets"
spread ripples
anchor_ms=$median
echo "anchor: ripples -root: $median ms [$low-$high]"
status=0
# Prints and checks the saver's times NAME, described as LABEL, against LIMIT times the anchor.
report() {
  spread "$1"
  awk -v label="$2" -v ms="$median" -v low="$low" -v high="$high" -v limit="$3" \
    -v anchor="$anchor_ms" 'BEGIN {
    printf "%s: %.1f ms [%.1f-%.1f]; %.2f times ripples (target at most %s)\n", label, ms, low,
      high, ms / anchor, limit
    exit !(ms <= limit * anchor)
  }' || status=1
}
report root "saver -root" 1.5
report window "saver -window-id" 1.5
report saver "saver /s" 2
exit "$status"
