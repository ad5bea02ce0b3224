#!/usr/bin/env bash
# Fails when the README's list of what each folder may include differs from the rules that
# scripts/include-graph.sh enforces, and shows the difference.
set -euo pipefail
cd "$(dirname "$0")/.."
readme=$(sed -n '/^<!-- include rules -->$/,/^<!-- end of include rules -->$/p' README.md | sed '1d;$d')
if [ -z "$readme" ]; then
  echo "README.md has no include rules between <!-- include rules --> and <!-- end of include rules -->" >&2
  exit 1
fi
if ! diff -u <(echo "$readme") <(scripts/include-graph.sh --rules) >&2; then
  echo "README.md's include rules differ from scripts/include-graph.sh (- README, + script):" \
       "paste the output of scripts/include-graph.sh --rules" >&2
  exit 1
fi
echo "README.md lists the include rules that scripts/include-graph.sh checks."
