#!/usr/bin/env bash
# The include graph between the code's folders, from the include lines (written from the repository
# root, so every arrow shows): prints "from -> to (count)" for each arrow, and with --check fails on
# an arrow the layout does not allow, which would point up, and on a private header of the device
# library (hwi/src/) included from outside hwi/. With --rules prints what each folder may include, as
# the README's layout section shows it (a test keeps the two the same).
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder may include besides itself; TovikHWI/ is the device library's exported headers,
# facts/ the leaf header of the keyboard's facts, which every folder may include.
declare -A allowed=(
  [facts]=""
  [app]="shell device_ops hwi model skin facts"
  [shell]="keymap backlight firmware backups progress skin device_ops model xml hwi facts"
  [keymap]="skin device_ops model hwi facts"
  [backlight]="skin device_ops model hwi facts"
  [firmware]="skin device_ops model hwi facts"
  [progress]="skin device_ops model hwi facts"
  [backups]="skin device_ops model hwi facts"
  [skin]="hwi facts"
  [device_ops]="model xml hwi facts"
  [model]="xml facts"
  [xml]="facts"
  [hwi]="facts"
  [cli]="device_ops model xml hwi facts"
  [resources]="skin facts"
  [screenshots]="shell keymap backlight firmware progress skin device_ops model hwi facts"
)

if [ "${1:-}" = "--rules" ]; then
  for from in $(printf '%s\n' "${!allowed[@]}" | sort); do
    to=
    [ -z "${allowed[$from]}" ] || to=$(printf '%s\n' ${allowed[$from]} | sort | sed 's|$|/|' | paste -sd' ' -)
    printf -- '- `%s/` -> %s\n' "$from" "${to:-nothing of the project}"
  done
  exit 0
fi

arrows=$(for from in "${!allowed[@]}"; do
  [ -d "$from" ] || continue
  grep -rhoE '^#include "[A-Za-z_]+/' --include='*.cpp' --include='*.h' "$from" |
    sed -E 's/^#include "([A-Za-z_]+)\//\1/' | sed 's/^TovikHWI$/hwi/' |
    while read -r to; do [ "$to" = "$from" ] || echo "$from -> $to"; done
done | sort | uniq -c | awk '{print $2, $3, $4, "(" $1 ")"}')

echo "$arrows"
[ "${1:-}" = "--check" ] || exit 0
bad=0
while read -r from _ to _; do
  [ -n "$from" ] || continue
  case " ${allowed[$from]} " in
    *" $to "*) ;;
    *) echo "not allowed: $from -> $to" >&2; bad=1 ;;
  esac
done <<< "$arrows"
private=$(for from in "${!allowed[@]}"; do
  [ "$from" = hwi ] || [ ! -d "$from" ] || grep -rlE '^#include "hwi/src/' --include='*.cpp' --include='*.h' "$from" || true
done)
if [ -n "$private" ]; then
  echo "private device library headers (hwi/src/) included from outside hwi/, in:" >&2
  printf '  %s\n' $private >&2
  bad=1
fi
exit $bad
