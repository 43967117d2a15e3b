# What the Xvfb benchmarks share; sourced, with $bench set to the benchmark's name for messages.

# A scratch folder in $work and the Xvfb in $xvfb (once started) go when the benchmark ends.
work=$(mktemp -d)
xvfb=
end_benchmark() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap end_benchmark EXIT INT TERM

# Sets anchor to xscreensaver's water-ripple hack, or ends the benchmark without it.
find_anchor() {
  anchor=
  for dir in /usr/libexec/xscreensaver /usr/lib/xscreensaver; do
    [ -x "$dir/ripples" ] && anchor="$dir/ripples" && break
  done
  [ -n "$anchor" ] || { echo "$bench: ripples not found (package xscreensaver-data)" >&2; exit 1; }
}

# Starts a fresh Xvfb of the size SIZE (WIDTHxHEIGHT) on the first free display from :90; sets
# display to it and xvfb to its process id once it answers.
start_xvfb() {
  display=90
  while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  tries=0
  until DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -gt 50 ] && { echo "$bench: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
  done
}

# Sets median, low and high of the numbers in the file FILE, one a line.
spread() {
  set -- $(sort -n "$1" | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2f %.2f %.2f", m, v[1], v[NR] }')
  median=$1
  low=$2
  high=$3
}
