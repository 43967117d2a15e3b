#!/usr/bin/env bash
# The settings description of vistrel.scr follows the conventions of the descriptions installed
# with xscreensaver:
#   check_settings_description.sh DESCRIPTION [INSTALLED_FOLDER]
# the command with "--root", the frame-rate option, and a description text whose last line says
# who wrote it and the year ("Written by ...; 2026.", or "Ported by"). Each installed description found in
# INSTALLED_FOLDER (xscreensaver's, where xscreensaver-data is installed) passes the same checks,
# so that they are the conventions and not a guess.
set -euo pipefail

fail() {
  echo "check_settings_description: $*" >&2
  exit 1
}

# check FILE: whether the description keeps the conventions; says which one it breaks.
check() {
  local file="$1"
  xmllint --noout "$file" || fail "$file is no XML"
  [[ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$file")" == --root* ]] ||
    fail "$file: the command is not --root"
  [[ "$(xmllint --xpath 'string(//boolean[@id="showfps"]/@arg-set)' "$file")" == --fps ]] ||
    fail "$file: no frame-rate option (showfps, --fps)"
  [[ "$(xmllint --xpath 'string(//boolean[@id="showfps"]/@_label)' "$file")" == "Show frame rate" ]] ||
    fail "$file: the frame-rate option is not labelled \"Show frame rate\""
  local last
  last="$(xmllint --xpath 'string(/screensaver/_description)' "$file" | sed '/^[[:space:]]*$/d' |
    tail -1)"
  [[ "$last" =~ ^[A-Z][a-z]+\ by\ .+\;\ (19|20)[0-9][0-9]\.$ ]] ||
    fail "$file: the description does not end with \"Written by ...; YEAR.\": $last"
}

check "$1"
checked=0
for installed in "${2:-/usr/share/xscreensaver/config}"/*.xml; do
  [[ -f "$installed" ]] || continue
  # Descriptions of hacks that draw with OpenGL or take no options may lack the frame rate.
  grep -q 'id="showfps"' "$installed" || continue
  check "$installed"
  checked=$((checked + 1))
done
echo "check_settings_description: $(basename "$1") keeps the conventions of $checked installed ones"
