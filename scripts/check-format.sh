#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it with the project's
# .clang-format, and names the files.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null ||
    { echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
version=$(clang-format --version)
mapfile -t files < <(git ls-files '*.cpp' '*.h')
# No files means the check ran somewhere it sees nothing (outside a checkout): that is no pass.
if ((${#files[@]} == 0)); then
    echo "check-format: no C++ files to check (git ls-files found none)" >&2
    exit 1
fi
bad=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]})); then
    echo "Not formatted with clang-format (run clang-format -i on them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "All ${#files[@]} C++ files formatted (${version})."
