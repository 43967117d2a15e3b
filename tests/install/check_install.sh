#!/usr/bin/env bash
# Checks what Vistrel installs, without touching the system:
#   check_install.sh prefix BUILD_DIR SETUP   cmake --install into a scratch prefix
#   check_install.sh package BUILD_DIR SETUP  the Debian package that CPack makes (dpkg-deb reads it)
# SETUP is the setup program as built, which nothing patches (a copy of it beside the maker in
# BUILD_DIR is what Make Install Program patches there).
set -euo pipefail
mode="$1"
build="$(cd "$2" && pwd)"
as_built="$3"
corpus="$(cd "$(dirname "$0")/../corpus" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "check_install: $*" >&2
  exit 1
}

# The files under the prefix, one path a line, sorted.
expected="bin/vistrel-tool
bin/vistrel.scr
bin/vistrset.exe
share/applications/vistrel-maker.desktop
share/man/man1/vistrel-tool.1
share/man/man1/vistrel.scr.1
share/xscreensaver/config/vistrel.scr.xml"

differences() {
  diff <(echo "$expected") <(echo "$listed") || true
}

# The file a program was built as.
built() {
  if [[ "$1" == vistrset.exe ]]; then
    echo "$as_built"
  else
    echo "$build/$1"
  fi
}

# The installed tree at $1: the programs byte for byte as built (the maker carries its picture
# behind its image, the setup program is not patched), and files that their checkers accept.
check_tree() {
  local root="$1"
  for program in "$root"/bin/*; do
    cmp "$program" "$(built "$(basename "$program")")" ||
      fail "$(basename "$program") is not as built"
    [[ -x "$program" ]] || fail "$(basename "$program") is not executable"
  done
  # The setup program names no saver, whatever was patched in the build tree.
  local code=0
  "$root/bin/vistrset.exe" 2>"$scratch/setup.txt" || code=$?
  [[ $code -eq 1 ]] && grep -q 'no saver to install yet' "$scratch/setup.txt" ||
    fail "the setup program names a saver: $(cat "$scratch/setup.txt")"
  local entry="$root/share/applications/vistrel-maker.desktop"
  local problems
  problems="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop entry: $problems"
  [[ -z "$problems" ]] || fail "desktop entry: $problems"
  grep -qx 'Name=Vistrel Screen Saver Maker' "$entry" || fail "desktop entry: no name"
  grep -qx 'Exec=vistrel.scr /c' "$entry" || fail "desktop entry: does not open the configuration"
  local settings="$root/share/xscreensaver/config/vistrel.scr.xml"
  xmllint --noout "$settings" || fail "settings description is no XML"
  grep -q '<screensaver name="vistrel.scr"' "$settings" || fail "settings description: no name"
  grep -q '<command arg="--root"/>' "$settings" || fail "settings description: no command"
  for page in "$root"/share/man/man1/*.1; do
    problems="$(groff -man -ww -z "$page" 2>&1)"
    [[ -z "$problems" ]] || fail "$(basename "$page"): $problems"
  done
}

# A Save as New Screensaver with Make Install Program of the maker in the build tree, on the
# headless backend: it patches the setup program beside that maker to install holiday.scr. The
# build tree's copy is given back as it was when the check ends.
make_install_program() {
  local beside="$build/vistrset.exe"
  cp -p "$beside" "$scratch/kept.exe"
  trap "mv -f '$scratch/kept.exe' '$beside'; rm -rf '$scratch'" EXIT
  mkdir "$scratch/windows"
  printf '[Screen Saver.Vistrel]\nimage1=%s,0,0,128,5,10,Flip\nStoreBitmaps=1\nMakeSetup=1\n' \
    "$corpus/bmpsuite/g/pal8.bmp" >"$scratch/windows/CONTROL.INI"
  # Each field is emptied before it is typed into.
  over() {
    echo "at $1 key end"
    for _ in $(seq 150); do echo "at $(($1 + 1)) key backspace"; done
    echo "at $(($1 + 2)) type $2"
  }
  {
    echo "at 1000 click-id 105"
    over 1100 "$scratch/holiday.scr"
    echo "at 1500 key enter"
    over 2000 Holiday
    echo "at 2500 key enter"
    echo "at 3000 key enter"
    echo "at 4000 end"
  } >"$scratch/save.txt"
  local code=0
  VISTREL_BACKEND=headless VISTREL_SCRIPT="$scratch/save.txt" \
    VISTREL_WINDOWS_DIR="$scratch/windows" XDG_RUNTIME_DIR="$scratch/windows" \
    "$build/vistrel.scr" /c 2>"$scratch/errors.txt" || code=$?
  [[ $code -eq 3 ]] || fail "the maker's save ended with $code: $(cat "$scratch/errors.txt")"
  [[ -f "$scratch/holiday.scr" ]] || fail "the maker saved no holiday.scr"
  grep -q 'holiday.scr ' "$beside" || fail "Make Install Program did not patch $beside"
}

make_install_program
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
