#!/bin/sh
# How long a saver takes from its exec to the first change of the screen under Xvfb 1280x1024x24
# on the X11 backend, beside xscreensaver's water-ripple hack (ripples -root) measured the same
# way in the same run. The saver is a generated one with the 24-bit 447x447 picture and all six
# effects, started in hack mode (-root, and -window-id on a window that covers the screen) and in
# Saver mode (/s). The first change is watched from outside the program (bench/first_change).
# TRIALS (default 10) rounds run the four one after the other, each on a fresh Xvfb; the median
# counts, the range is printed. Targets: hack mode within 1.5 times ripples, Saver mode within 2.
# usage: bench/xvfb_startup.sh BUILD_DIR [TRIALS]
set -eu
bench=xvfb_startup
. "$(dirname "$0")/xvfb_common.sh"
build=$(cd "${1:?usage: $0 BUILD_DIR [TRIALS]}" && pwd)
trials=${2:-10}
pictures=$(cd "$(dirname "$0")/../tests/corpus/im" && pwd)
watch="$build/bench/first_change"
[ -x "$watch" ] || { echo "xvfb_startup: $watch not built" >&2; exit 1; }

find_anchor

saver="$work/bench.scr"
"$build/vistrel-tool" make --force --out "$saver" -- \
  "$pictures/rgb24_447x447.bmp,0,0,128,5,10,Twirl,Flip,Invert,FadeOut,Wipe,DropOut" >/dev/null

# Runs first_change with the given arguments on a fresh Xvfb and appends its time to
# $work/NAME.ms.
trial() {
  name=$1
  shift
  start_xvfb 1280x1024
  DISPLAY=":$display" VISTREL_BACKEND=x11 VISTREL_WINDOWS_DIR="$work" XDG_RUNTIME_DIR="$work" \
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

echo "$trials trials each, exec to the first change of the screen; the median, with the range in brackets"
spread "$work/ripples.ms"
anchor_ms=$median
echo "anchor: ripples -root: $median ms [$low-$high]"
status=0
# Prints and checks the saver's times NAME, described as LABEL, against LIMIT times the anchor.
report() {
  spread "$work/$1.ms"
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
