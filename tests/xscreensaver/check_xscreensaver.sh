#!/usr/bin/env bash
# A generated saver run by xscreensaver itself, on a private Xvfb:
#   check_xscreensaver.sh MONITORS BUILD_DIR CORPUS_DIR
#     with MONITORS monitors side by side (one window and one saver process each, as xscreensaver
#     gives them), `xscreensaver-command -activate` starts the saver in every monitor's window,
#     which then shows its picture on its background, and no window of the saver's own;
#     `-deactivate` ends every copy.
#   check_xscreensaver.sh preview BUILD_DIR CORPUS_DIR
#     xscreensaver's settings program, with the saver chosen, shows it in its preview window;
#     closing the program ends it.
# No copy leaves its temporary movie file behind. xscreensaver starts no programs as root: as
# root, it runs as nobody.
set -euo pipefail
# The size of each monitor: the settings program needs room for its window.
case "$1" in
  preview) preview=1 monitors=1 width=1024 height=768 ;;
  *) preview=0 monitors="$1" width=320 height=240 ;;
esac
build="$(cd "$2" && pwd)"
corpus="$(cd "$3" && pwd)"

check=check_xscreensaver host=xscreensaver source "$(dirname "$0")/host_check.sh"

# The scratch folder is read by the unprivileged user; the home and the temporary folder are its.
chmod 755 "$scratch"
home="$scratch/home" tmp="$scratch/tmp" savers="$scratch/savers"
mkdir -p "$home" "$tmp" "$savers"
chmod 755 "$savers"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  chown nobody:nogroup "$home" "$tmp"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

# A private display: Xvfb picks a free number itself. Each monitor is a RandR monitor of the one
# screen, which xscreensaver sees through Xinerama.
exec {numberfd}<> <(:)
Xvfb -displayfd "$numberfd" -screen 0 "$((width * monitors))x${height}x24" -nolisten tcp \
  -noreset >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 -u "$numberfd" number || fail "Xvfb did not start"
export DISPLAY=":$number"
if ((monitors > 1)); then
  for ((m = 0; m < monitors; m++)); do
    output=none
    ((m == 0)) && output=screen
    xrandr --setmonitor "monitor$m" "$width/100x$height/75+$((m * width))+0" "$output" >/dev/null ||
      fail "cannot make monitor $m"
  done
fi

# The saver: its picture, pure red, for one second on a navy background, then a stored movie,
# which plays from a temporary copy.
/usr/bin/convert -size 64x64 xc:red "BMP3:$scratch/red.bmp"
saver="$savers/red.scr"
"$build/vistrel-tool" make --out "$saver" --store -- "$scratch/red.bmp,0,0,128,1,10" \
  "$corpus/avi/raw_bgr24_160x120_topdown.avi,0,0,128,0,0" >/dev/null || fail "make failed"
# Another program is listed first, labelled as xscreensaver's settings program writes it, and
# xscreensaver picks at random: install --select makes the saver, second in the list, the one
# that xscreensaver shows.
printf 'mode:\trandom\nselected:\t0\nlock:\tFalse\nsplash:\tFalse\nfade:\tFalse\nunfade:\tFalse\ntimeout:\t1:00:00\nprograms:\t\\\n\t\t"Something Else"  true --root\t\\n\\\n\n' \
  >"$home/.xscreensaver"
HOME="$home" "$build/vistrel-tool" install --select "$saver" >/dev/null || fail "install failed"
grep -qx $'mode:\tone' "$home/.xscreensaver" && grep -qx $'selected:\t1' "$home/.xscreensaver" ||
  fail "install --select did not select the saver: $(cat "$home/.xscreensaver")"
[[ $(id -u) -eq 0 ]] && chown nobody:nogroup "$home/.xscreensaver"

# The command line before a program that runs as the user, in a clean environment; each part
# executes the next, so that a program started in the background has the shell's $!.
as_user+=(env -i HOME="$home" DISPLAY="$DISPLAY" TMPDIR="$tmp" PATH=/usr/bin:/bin)
run_as_user() { "${as_user[@]}" "$@"; }
"${as_user[@]}" xscreensaver -no-splash >"$scratch/xscreensaver.log" 2>&1 &
pids+=($!)
until_true 10 run_as_user xscreensaver-command -version >/dev/null 2>&1 ||
  fail "xscreensaver does not answer"

# The copies of the saver that run (a zombie whose parent has gone has no command line left).
running() { pgrep -c -f -- "$saver" || true; }
# Whether the part GEOMETRY (WxH+X+Y) of a new screenshot shows the red picture on the navy
# background.
shows_picture() {
  import -window root "$scratch/shot.png" 2>/dev/null || return 1
  local colours
  colours="$(/usr/bin/convert "$scratch/shot.png" -crop "$1" +repage -format %c histogram:info:- \
    2>/dev/null)"
  grep -q '#FF0000' <<<"$colours" && grep -q '#000080' <<<"$colours"
}
# The geometry of the window a running copy of the saver was given on its command line.
given_window() {
  local id
  id="$(pgrep -a -f -- "$saver" | grep -o -e '-window-id [0-9a-fA-Fx]*' | head -1 | cut -d' ' -f2)"
  [[ -n "$id" ]] || return 1
  xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { printf "%dx%d+%d+%d\n", w, h, x, y }'
}
has_temporary_files() { [[ -n "$(ls -A "$tmp")" ]]; }
no_temporary_files() { [[ -z "$(ls -A "$tmp")" ]]; }
all_running() { [[ $(running) -eq $monitors ]]; }
none_running() { [[ $(running) -eq 0 ]]; }

if ((preview)); then
  "${as_user[@]}" xscreensaver-settings >"$scratch/settings.log" 2>&1 &
  settings=$!
  pids+=($settings)
  until_true 10 all_running || fail "$(running) copies of the saver run in the preview, not 1"
  preview_window="$(given_window)" || fail "the preview's saver was given no window"
  until_true 10 shows_picture "$preview_window" || fail "the preview does not show the picture"
else
  run_as_user xscreensaver-command -activate >/dev/null || fail "-activate failed"
  until_true 10 all_running || fail "$(running) copies of the saver run, not $monitors"
  for ((m = 0; m < monitors; m++)); do
    until_true 10 shows_picture "${width}x${height}+$((m * width))+0" ||
      fail "monitor $m does not show the picture"
  done
fi
until_true 10 has_temporary_files || fail "the movie made no temporary copy"
if xdotool search --onlyvisible --name '^Vistrel$' >/dev/null; then
  fail "the saver shows a window of its own"
fi
all_running || fail "a copy of the saver ended by itself"

if ((preview)); then
  kill "$settings"
else
  run_as_user xscreensaver-command -deactivate >/dev/null || fail "-deactivate failed"
fi
until_true 5 none_running || fail "$(running) copies of the saver still run"
no_temporary_files || fail "left behind: $(ls -A "$tmp")"
if grep -q 'vistrel' "$scratch/xscreensaver.log"; then fail "the saver complained"; fi
echo "check_xscreensaver: $1: shown, ended, nothing left"
