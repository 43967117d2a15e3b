#!/usr/bin/env bash
# A generated saver run by xsecurelock, as its saver module (XSECURELOCK_SAVER), on a private
# Xvfb, as an unprivileged user with a scratch home:
#   check_xsecurelock.sh BUILD_DIR
# xsecurelock starts the saver in the window it gives, which then shows the saver's picture on
# its background; ending xsecurelock ends the saver.
set -euo pipefail
build="$(cd "$1" && pwd)"

check=check_xsecurelock host=xsecurelock source "$(dirname "$0")/host_check.sh"

chmod 755 "$scratch"
home="$scratch/home"
mkdir -p "$home"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  chown nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

exec {numberfd}<> <(:)
Xvfb -displayfd "$numberfd" -screen 0 320x240x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 -u "$numberfd" number || fail "Xvfb did not start"
export DISPLAY=":$number"

# The saver: its picture, pure red, on a navy background.
/usr/bin/convert -size 64x64 xc:red "BMP3:$scratch/red.bmp"
saver="$scratch/red.scr"
"$build/vistrel-tool" make --out "$saver" --store -- "$scratch/red.bmp,0,0,128,1,10" >/dev/null ||
  fail "make failed"

"${as_user[@]}" env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
  XSECURELOCK_SAVER="$saver" xsecurelock >"$scratch/xsecurelock.log" 2>&1 &
locker=$!
pids+=($locker)

running() { pgrep -f -- "^$saver" >/dev/null; }
shows_picture() {
  import -window root "$scratch/shot.png" 2>/dev/null || return 1
  local colours
  colours="$(/usr/bin/convert "$scratch/shot.png" -format %c histogram:info:- 2>/dev/null)"
  grep -q '#FF0000' <<<"$colours" && grep -q '#000080' <<<"$colours"
}
until_true 10 running || fail "xsecurelock did not start the saver"
until_true 10 shows_picture || fail "the saver does not show its picture in xsecurelock's window"
if xdotool search --onlyvisible --name '^Vistrel$' >/dev/null; then
  fail "the saver shows a window of its own"
fi

kill "$locker"
not_running() { ! pgrep -f -- "^$saver" | xargs -r ps -o stat= -p | grep -qv Z; }
until_true 5 not_running || fail "the saver still runs after xsecurelock ended"
if grep -q 'vistrel' "$scratch/xsecurelock.log"; then fail "the saver complained"; fi
echo "check_xsecurelock: shown in xsecurelock's window, ended with it"
