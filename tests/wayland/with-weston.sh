#!/usr/bin/env bash
# with-weston.sh [--xwayland] COMMAND...: runs COMMAND as a native Wayland client of a headless
# weston of its own (own runtime folder, own socket), then stops weston. With --xwayland, COMMAND runs
# as an X11 client of weston's XWayland instead, as Qt does when its Wayland plugin is not installed.
# TOVIK_EXPECT_PLATFORM tells COMMAND which Qt platform it must find. Set TOVIK_WAYLAND_SHOTS to a
# folder to let COMMAND take screenshots there with weston-screenshooter.
set -uo pipefail

xwayland=false
if [ "${1:-}" = --xwayland ]; then
  xwayland=true
  shift
  command -v Xwayland >/dev/null ||
    { echo "with-weston: Xwayland is not installed (Debian package xwayland)" >&2; exit 1; }
fi

if ! command -v weston >/dev/null; then
  echo "with-weston: weston is not installed (Debian package weston; scripts/install-deps.sh)" >&2
  exit 1
fi
# XWayland binds its socket in /tmp/.X11-unix, which only an X server run before creates: on a fresh
# machine it is missing. It is made as X servers make it, for everyone and sticky.
if $xwayland && [ ! -d /tmp/.X11-unix ]; then
  mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix ||
    { echo "with-weston: cannot create /tmp/.X11-unix, where XWayland makes its socket" >&2; exit 1; }
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/tovik-wayland.XXXXXX")
chmod 0700 "$runtime"
socket=tovik-test
export TOVIK_WESTON_SOCKET=$socket
weston_pid=
cleanup() {
  if [ -n "$weston_pid" ] && kill -0 "$weston_pid" 2>/dev/null; then
    kill "$weston_pid"
    wait "$weston_pid" 2>/dev/null
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT

# The pixman renderer draws real pixels, so screenshots show what a user would see. The screenshooter
# answers only clients of a compositor started with --debug.
args=(--backend=headless-backend.so --use-pixman --width=1400 --height=900 --idle-time=0
      --socket="$socket" --log="$runtime/weston.log")
[ -n "${TOVIK_WAYLAND_SHOTS:-}" ] && args+=(--debug)
$xwayland && args+=(--xwayland)
XDG_RUNTIME_DIR="$runtime" weston "${args[@]}" &
weston_pid=$!

for _ in $(seq 100); do
  [ -S "$runtime/$socket" ] && break
  if ! kill -0 "$weston_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
  echo "with-weston: weston did not start; its log:" >&2
  cat "$runtime/weston.log" >&2
  exit 1
fi

if $xwayland; then
  # weston names the X display it listens on; Xwayland itself starts with the first X client.
  display=
  for _ in $(seq 100); do
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$runtime/weston.log")
    [ -n "$display" ] && break
    sleep 0.1
  done
  if [ -z "$display" ]; then
    echo "with-weston: weston's XWayland did not start; its log:" >&2
    cat "$runtime/weston.log" >&2
    exit 1
  fi
  env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    TOVIK_EXPECT_PLATFORM=xcb "$@"
else
  XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland TOVIK_EXPECT_PLATFORM=wayland "$@"
fi
status=$?
if [ "$status" -ne 0 ]; then
  echo "with-weston: the command failed ($status); weston's log:" >&2
  tail -n 30 "$runtime/weston.log" >&2
fi
exit "$status"
