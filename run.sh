#!/usr/bin/env bash
# Installs what is missing, builds Tovik and starts it with the arguments given,
# for example: ./run.sh --virtual-keyboard
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=${TOVIK_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target Tovik
exec "$build/bin/Tovik" "$@"
