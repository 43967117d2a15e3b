#!/usr/bin/env bash
# Checks scripts/check-includes on a copy of the tree's sources: the tree as it is passes, and
# each break of a rule added to the copy is caught with its rule's message.
#   check_includes_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "check_includes_test: $*" >&2
  exit 1
}

# A copy of the sources and build files the check reads, as a repository of its own.
copy() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  (cd "$source_dir" && git ls-files -- '*.cpp' '*.h' '*CMakeLists.txt' '*.cmake' \
    scripts/check-includes | tar -cf - -T -) | tar -xf - -C "$scratch/tree"
  git -C "$scratch/tree" init -q
  git -C "$scratch/tree" add -A
}

# check NAME FILE LINE MESSAGE: the copy with LINE added to FILE fails the check with MESSAGE.
check() {
  local name=$1 file=$2 line=$3 message=$4
  copy
  mkdir -p "$(dirname "$scratch/tree/$file")"
  echo "$line" >>"$scratch/tree/$file"
  git -C "$scratch/tree" add -A
  local out
  if out=$("$scratch/tree/scripts/check-includes" 2>&1); then
    fail "$name: passed the check"
  fi
  grep -qF "$message" <<<"$out" || fail "$name: not told as \"$message\": $out"
  grep -qF "${file%%/*}" <<<"$out" || fail "$name: ${file%%/*} not named: $out"
}

copy
out=$("$scratch/tree/scripts/check-includes" 2>&1) || fail "the tree as it is: $out"

check "a relative include of the program's state from the platform" platform/user/cursor.cpp \
  '#include "../../state/app_state.h"' "an include by a relative path"
check "a relative include within a folder" data/image_entry.cpp \
  '#include "../data/image_entry.h"' "an include by a relative path"
check "two folders that include each other" data/image_entry.cpp \
  '#include "app/program.h"' "folders that include each other around a circle"
check "a circle through three folders" state/app_state.cpp \
  '#include "dialogs/centered_dialogs.h"' "folders that include each other around a circle"
check "a platform header that is no API" engine/animation.cpp \
  '#include "platform/user/screen.h"' "not through an API header"
check "a platform internal header" config/config_dialog.cpp \
  '#include "platform/gdi/internal/dib_decoder.h"' "not through an API header"
echo "check_includes_test: all cases caught"
