#!/usr/bin/env bash
# Checks what Vistrel installs, without touching the system:
#   check_install.sh prefix BUILD_DIR   cmake --install into a scratch prefix
#   check_install.sh package BUILD_DIR  the Debian package that CPack makes, read with dpkg-deb
set -euo pipefail
mode="$1"
build="$(cd "$2" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "check_install: $*" >&2
  exit 1
}

# The files under the prefix, one path a line, sorted.
expected="bin/vistrel-tool
bin/vistrel.scr
share/applications/vistrel-maker.desktop
share/man/man1/vistrel-tool.1
share/man/man1/vistrel.scr.1
share/xscreensaver/config/vistrel.scr.xml"
if [[ -e "$build/vistrset.exe" ]]; then
  expected="$(printf '%s\nbin/vistrset.exe' "$expected" | LC_ALL=C sort)"
fi

differences() {
  diff <(echo "$expected") <(echo "$listed") || true
}

# The installed tree at $1: the programs byte for byte as built (the maker carries its picture
# behind its image, the setup program is patched where it stands), and files that their checkers
# accept.
check_tree() {
  local root="$1"
  for program in "$root"/bin/*; do
    cmp "$program" "$build/$(basename "$program")" || fail "$(basename "$program") is not as built"
    [[ -x "$program" ]] || fail "$(basename "$program") is not executable"
  done
  local entry="$root/share/applications/vistrel-maker.desktop"
  local problems
  problems="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop entry: $problems"
  [[ -z "$problems" ]] || fail "desktop entry: $problems"
  grep -qx 'Name=Vistrel Screen Saver Maker' "$entry" || fail "desktop entry: no name"
  grep -qx 'Exec=vistrel.scr /c' "$entry" || fail "desktop entry: does not open the configuration"
  local settings="$root/share/xscreensaver/config/vistrel.scr.xml"
  xmllint --noout "$settings" || fail "settings description is no XML"
  grep -q '<screensaver name="vistrel.scr"' "$settings" || fail "settings description: no name"
  grep -q '<command arg="-root"/>' "$settings" || fail "settings description: no command"
  for page in "$root"/share/man/man1/*.1; do
    problems="$(groff -man -ww -z "$page" 2>&1)"
    [[ -z "$problems" ]] || fail "$(basename "$page"): $problems"
  done
}

case "$mode" in
  prefix)
    cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
    listed="$(cd "$scratch/prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' |
      LC_ALL=C sort)"
    [[ "$listed" == "$expected" ]] || fail "installed files differ:"$'\n'"$(differences)"
    check_tree "$scratch/prefix"
    # The tool finds the maker beside itself, where it was installed.
    tool="$scratch/prefix/bin/vistrel-tool"
    "$tool" make --out "$scratch/cats.scr" "$scratch/cats.bmp,0,0,0,5,0" ||
      fail "the installed vistrel-tool cannot make a saver"
    "$tool" inspect "$scratch/cats.scr" | grep -q '"generatedSaver": true' ||
      fail "the saver made by the installed vistrel-tool is not one"
    ;;
  package)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null
    debs=("$scratch"/out/*.deb)
    [[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no single package"
    deb="${debs[0]}"
    [[ "$(dpkg-deb -f "$deb" Package)" == vistrel ]] || fail "the package is not named vistrel"
    dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL"
    for library in libavformat libavcodec libavutil libswscale libswresample; do
      dpkg-deb -f "$deb" Depends | grep -q "$library[0-9]" ||
        fail "the package does not depend on $library, which the movie device opens"
    done
    listed="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' |
      LC_ALL=C sort)"
    [[ "$listed" == "$expected" ]] || fail "packaged files differ:"$'\n'"$(differences)"
    dpkg-deb -x "$deb" "$scratch/root"
    check_tree "$scratch/root/usr"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
