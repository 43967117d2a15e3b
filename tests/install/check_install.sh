#!/usr/bin/env bash
# Checks what Vistrel installs, without touching the system:
#   check_install.sh prefix BUILD_DIR   cmake --install into a scratch prefix
#   check_install.sh package BUILD_DIR  the Debian package that CPack makes (dpkg-deb reads it,
#                                       lintian checks it)
set -euo pipefail
mode="$1"
build="$(cd "$2" && pwd)"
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
share/doc/vistrel/changelog.gz
share/doc/vistrel/copyright
$(for size in 128 16 256 32 48 64; do echo "share/icons/hicolor/${size}x${size}/apps/vistrel.png"; done)
share/man/man1/vistrel-tool.1.gz
share/man/man1/vistrel.scr.1.gz
share/man/man1/vistrset.exe.1.gz
share/metainfo/org.example.Vistrel.metainfo.xml
share/xscreensaver/config/vistrel.scr.xml"

differences() {
  diff <(echo "$expected") <(echo "$listed") || true
}

# A headless run of a saver program as a screen saver, with the settings folder windows/ of the
# scratch folder: a screenshot into $2 after the first tick of the saver's timer (10 ms), while
# the picture is still centred, then the end.
run_saver() {
  printf 'at 15 screenshot %s\nat 16 end\n' "$2" >"$scratch/shot.txt"
  local code=0
  VISTREL_BACKEND=headless VISTREL_SCRIPT="$scratch/shot.txt" \
    VISTREL_WINDOWS_DIR="$scratch/windows" XDG_RUNTIME_DIR="$scratch/windows" \
    "$1" /s 2>"$scratch/errors.txt" || code=$?
  [[ $code -eq 3 ]] || fail "$1 as a saver ended with $code: $(cat "$scratch/errors.txt")"
}

# A maker stripped once more, as a packager strips every program, still shows its built-in
# picture, pixel for pixel where it is centred on the 640 x 480 headless screen, and makes savers
# that show the same as those made by the maker as built.
check_stripped_maker() {
  local maker="$1" picture="$build/resources/builtin_picture.bmp"
  strip --strip-all -o "$scratch/stripped.scr" "$maker"
  readelf -S "$scratch/stripped.scr" | grep -q '\.symtab' && fail "strip left a symbol table"
  run_saver "$scratch/stripped.scr" "$scratch/stripped.png"
  local width height
  read -r width height <<<"$(identify -format '%w %h' "$picture")"
  local left=$((320 - (width + 4) / 2 + 2)) top=$((240 - (height + 4) / 2 + 2))
  convert "$scratch/stripped.png" -crop "${width}x${height}+${left}+${top}" +repage \
    "$scratch/shown.png"
  local differing
  differing="$(compare -metric AE "$picture" "$scratch/shown.png" null: 2>&1)" || true
  [[ "$differing" == 0 ]] || fail "the stripped maker does not show its picture ($differing pixels)"
  local entry="$corpus/bmpsuite/g/pal8.bmp,0,0,0,5,0"
  for from in stripped "$build/vistrel.scr"; do
    local name
    name="$(basename "$from" .scr)"
    [[ "$from" == stripped ]] && from="$scratch/stripped.scr"
    "$build/vistrel-tool" make --from "$from" --store --out "$scratch/made-$name.scr" "$entry" ||
      fail "no saver made from $from"
    run_saver "$scratch/made-$name.scr" "$scratch/made-$name.png"
  done
  differing="$(compare -metric AE "$scratch/made-stripped.png" "$scratch/made-vistrel.png" null: \
    2>&1)" || true
  [[ "$differing" == 0 ]] || fail "the saver made by the stripped maker shows something else"
}

# The installed tree at $1: the programs as our build strips them, and files that their
# checkers accept.
check_tree() {
  local root="$1"
  for program in "$root"/bin/*; do
    cmp "$program" "$build/desktop/stripped/$(basename "$program")" ||
      fail "$(basename "$program") is not as stripped by the build"
    [[ -x "$program" ]] || fail "$(basename "$program") is not executable"
    readelf -S "$program" | grep -q '\.symtab' && fail "$(basename "$program") is not stripped"
    readelf -S "$program" | grep -q '\.gnu_debuglink' ||
      fail "$(basename "$program") has no debug link"
  done
  check_stripped_maker "$root/bin/vistrel.scr"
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
  grep -qx 'Icon=vistrel' "$entry" || fail "desktop entry: no icon"
  grep -qx 'StartupWMClass=vistrel-maker' "$entry" || fail "desktop entry: no window class"
  for size in 16 32 48 64 128 256; do
    [[ "$(identify -format '%m %w %h' "$root/share/icons/hicolor/${size}x${size}/apps/vistrel.png")" \
      == "PNG $size $size" ]] || fail "the icon at $size pixels is no PNG of that size"
  done
  problems="$(appstreamcli validate --no-net "$root/share/metainfo/org.example.Vistrel.metainfo.xml" 2>&1)" ||
    fail "metainfo: $problems"
  local settings="$root/share/xscreensaver/config/vistrel.scr.xml"
  xmllint --noout "$settings" || fail "settings description is no XML"
  grep -q '<screensaver name="vistrel.scr"' "$settings" || fail "settings description: no name"
  grep -q '<command arg="--root"/>' "$settings" || fail "settings description: no command"
  for page in "$root"/share/man/man1/*.1.gz; do
    problems="$(zcat "$page" | groff -man -ww -z 2>&1)"
    [[ -z "$problems" ]] || fail "$(basename "$page"): $problems"
    zcat "$page" | head -1 | grep -q "\"Vistrel $(cat "$build/desktop/version.txt")\"" ||
      fail "$(basename "$page"): no version in its header"
  done
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/share/doc/vistrel/copyright" || fail "the copyright file is not machine-readable"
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
    dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL, whose audio the backend opens"
    for library in libavformat libavcodec libavutil libswscale libswresample; do
      dpkg-deb -f "$deb" Depends | grep -q "$library[0-9]" ||
        fail "the package does not depend on $library, which the movie device opens"
    done
    listed="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' |
      LC_ALL=C sort)"
    [[ "$listed" == "$expected" ]] || fail "packaged files differ:"$'\n'"$(differences)"
    dpkg-deb -x "$deb" "$scratch/root"
    check_tree "$scratch/root/usr"
    [[ "$(dpkg-deb -f "$deb" Version)" == "$(cat "$build/desktop/version.txt")" ]] ||
      fail "the package's version is not the project's"
    problems="$(lintian --fail-on error,warning "$deb" 2>&1)" || fail "lintian: $problems"
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac
