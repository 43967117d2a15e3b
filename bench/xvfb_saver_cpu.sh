#!/bin/sh
# What a running saver costs under Xvfb on the X11 backend, beside an anchor measured the same way
# in the same run: xscreensaver's water-ripple hack (ripples -root). Every program runs alone on
# its own Xvfb, all of them at the same time, so that each window of time finds them under the
# same load. The savers are generated ones with one 447x447 picture, delay 10 ms:
#   1280x1024: ripples; the 8-bit picture with all six effects; the 24-bit picture with all six
#              effects and with none; a 320x240 movie (Cinepak, 12 frames a second), printed only.
#   3840x2160: ripples; the 24-bit picture with all six effects.
# After 2 seconds of start-up, each program's CPU time is taken as a share of one core over
# WINDOWS windows of SECONDS each (defaults 5 and 15); the median counts, the range is printed.
# A saver's peak resident size is read at the end. Targets:
#   24-bit, six effects, 1280x1024: at most 1.0 % of a core, at most 0.3 times ripples, 55 MB;
#   24-bit, no effects, 1280x1024: no more than the same picture with all six effects;
#   8-bit, six effects, 1280x1024: at most 2 % of a core, at most 0.4 times ripples, 60 MB;
#   24-bit, six effects, 3840x2160: at most 0.15 times ripples there, 100 MB.
# usage: bench/xvfb_saver_cpu.sh BUILD_DIR [SECONDS [WINDOWS]]
set -eu
bench=xvfb_saver_cpu
. "$(dirname "$0")/xvfb_common.sh"
build=$(cd "${1:?usage: $0 BUILD_DIR [SECONDS [WINDOWS]]}" && pwd)
seconds=${2:-15}
windows=${3:-5}
pictures=$(cd "$(dirname "$0")/../tests/corpus/im" && pwd)
movie=$(cd "$(dirname "$0")/../tests/corpus/avi" && pwd)/cinepak_320x240_pcm16.avi
warmup=2
programs=
servers=
# The programs end before their servers, then the scratch folder goes.
cleanup() {
  for pid in $programs; do kill "$pid" 2>/dev/null || true; done
  for pid in $programs; do wait "$pid" 2>/dev/null || true; done
  for pid in $servers; do kill "$pid" 2>/dev/null || true; done
  for pid in $servers; do wait "$pid" 2>/dev/null || true; done
  end_benchmark
}
trap cleanup EXIT INT TERM

find_anchor

# Starts the program NAME at the size SIZE on its own Xvfb; the rest are its command and
# arguments. Records its process id in $work/NAME.pid.
launch() {
  name=$1
  size=$2
  shift 2
  start_xvfb "$size"
  servers="$servers $xvfb"
  DISPLAY=":$display" VISTREL_BACKEND=x11 VISTREL_WINDOWS_DIR="$work/$name" \
    XDG_RUNTIME_DIR="$work/$name" "$@" >/dev/null 2>&1 &
  programs="$programs $!"
  echo "$!" >"$work/$name.pid"
}

# Starts a generated saver of the one entry ENTRY as NAME at the size SIZE.
launch_saver() {
  mkdir -p "$work/$1"
  "$build/vistrel-tool" make --force --out "$work/$1/bench.scr" -- "$3" >/dev/null
  launch "$1" "$2" "$work/$1/bench.scr" /s
}

# utime + stime of the program NAME, in clock ticks (fields 14 and 15 of /proc/PID/stat, counted
# after the parenthesised command name).
cpu_ticks() {
  sed 's/.*) //' "/proc/$(cat "$work/$1.pid")/stat" | awk '{ print $12 + $13 }'
}

six=Twirl,Flip,Invert,FadeOut,Wipe,DropOut
names="ripples rgb24 none pal8 movie ripples_4k rgb24_4k"
launch ripples 1280x1024 "$anchor" -root
launch_saver rgb24 1280x1024 "$pictures/rgb24_447x447.bmp,0,0,128,5,10,$six"
launch_saver none 1280x1024 "$pictures/rgb24_447x447.bmp,0,0,128,5,10"
launch_saver pal8 1280x1024 "$pictures/pal8_447x447.bmp,0,0,128,5,10,$six"
launch_saver movie 1280x1024 "$movie,0,0,128,0,0"
launch ripples_4k 3840x2160 "$anchor" -root
launch_saver rgb24_4k 3840x2160 "$pictures/rgb24_447x447.bmp,0,0,128,5,10,$six"
sleep "$warmup"

# Each window appends every program's share of one core (%) to $work/NAME.shares.
hz=$(getconf CLK_TCK)
window=0
while [ "$window" -lt "$windows" ]; do
  for name in $names; do cpu_ticks "$name" >"$work/$name.start"; done
  sleep "$seconds"
  for name in $names; do
    awk -v used="$(($(cpu_ticks "$name") - $(cat "$work/$name.start")))" -v hz="$hz" \
      -v s="$seconds" 'BEGIN { printf "%.3f\n", 100 * used / hz / s }' >>"$work/$name.shares"
  done
  window=$((window + 1))
done

peak_mb() {
  awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/$(cat "$work/$1.pid")/status"
}

status=0
echo "$windows windows of $seconds s each; the median, with the range in brackets"
spread "$work/ripples.shares"
anchor_share=$median
echo "anchor: ripples -root, 1280x1024: $median % of one core [$low-$high]"
spread "$work/ripples_4k.shares"
anchor_4k=$median
echo "anchor: ripples -root, 3840x2160: $median % of one core [$low-$high]"

# Prints and checks the saver NAME described as LABEL against its targets: at most MAX % of a
# core (0 for none), at most RATIO times ANCHOR, at most MB peak resident size.
report() {
  spread "$work/$1.shares"
  peak=$(peak_mb "$1")
  awk -v label="$2" -v share="$median" -v low="$low" -v high="$high" -v max="$3" \
    -v limit="$4" -v anchor="$5" -v mb="$6" -v peak="$peak" 'BEGIN {
    ratio = anchor > 0 ? share / anchor : 0
    printf "%s: %.2f %% of one core [%.2f-%.2f]", label, share, low, high
    if (max > 0) printf " (target at most %s %%)", max
    printf "; %.3f times ripples (target at most %s); peak RSS %.1f MB (target at most %d MB)\n",
      ratio, limit, peak, mb
    exit !((max == 0 || share <= max) && ratio <= limit && peak <= mb)
  }' || status=1
}

report rgb24 "saver, rgb24 447x447, six effects, 1280x1024" 1.0 0.3 "$anchor_share" 55
report pal8 "saver, pal8 447x447, six effects, 1280x1024" 2 0.4 "$anchor_share" 60
report rgb24_4k "saver, rgb24 447x447, six effects, 3840x2160" 0 0.15 "$anchor_4k" 100
spread "$work/rgb24.shares"
six_share=$median
spread "$work/none.shares"
echo "saver, rgb24 447x447, no effects, 1280x1024: $median % of one core [$low-$high] (target at most the six effects' $six_share %)"
awk -v none="$median" -v six="$six_share" 'BEGIN { exit !(none <= six) }' || status=1
spread "$work/movie.shares"
echo "saver, 320x240 movie, 1280x1024: $median % of one core [$low-$high]; peak RSS $(peak_mb movie) MB"
exit "$status"
