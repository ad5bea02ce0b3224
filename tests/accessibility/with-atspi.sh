#!/usr/bin/env bash
# Runs a command as a screen reader would meet it: on an X display of its own (xvfb-run -a picks a
# free one), in a D-Bus session of its own with the AT-SPI bus started in it, so that runs at the same
# moment never share a display or a bus.
#   with-atspi.sh COMMAND [ARGUMENTS...]
set -euo pipefail
if [ -z "${TOVIK_ATSPI_SESSION:-}" ]; then
  export TOVIK_ATSPI_SESSION=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" dbus-run-session -- "$0" "$@"
fi
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "with-atspi: $launcher is missing (package at-spi2-core)" >&2; exit 1; }
"$launcher" --launch-immediately &
bus=$!
trap 'kill "$bus" 2>/dev/null || true; wait "$bus" 2>/dev/null || true' EXIT
"$@"
