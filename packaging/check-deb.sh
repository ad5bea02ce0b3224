#!/usr/bin/env bash
# check-deb.sh BUILD_DIR VERSION: makes the Debian package from the build as `cpack -G DEB` does,
# unpacks it into a temporary root with dpkg -x, checks where its files are and what it depends
# on, and runs the unpacked programs from there: they must find their device library and picture
# bundle in the installed layout, not in the build.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tovik-deb.XXXXXX")
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
problems=0
fail() { echo "check-deb: $*" >&2; problems=$((problems + 1)); }

for tool in cpack dpkg-deb dpkg-shlibdeps readelf timeout; do
  command -v "$tool" >/dev/null || { echo "check-deb: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  echo "check-deb: cpack failed" >&2
  exit 1
}
deb=$work/out/tovik_${version}_amd64.deb
[ -f "$deb" ] || { echo "check-deb: cpack made no $(basename "$deb"):" >&2; ls "$work/out" >&2; exit 1; }

root=$work/root
dpkg-deb -x "$deb" "$root"
expected=(
  usr/bin/Tovik usr/bin/tovikctl usr/bin/TovikRES.rcc usr/lib/tovik/libTovikHWI.so
  usr/lib/udev/rules.d/70-tovik.rules
  usr/share/applications/tovik.desktop
  usr/share/icons/hicolor/scalable/apps/tovik.svg usr/share/icons/hicolor/48x48/apps/tovik.png
  usr/share/metainfo/io.tovik.Tovik.metainfo.xml
  usr/share/man/man1/tovikctl.1.gz usr/share/man/man1/Tovik.1.gz
  usr/share/bash-completion/completions/tovikctl usr/share/zsh/vendor-completions/_tovikctl
  usr/share/fish/vendor_completions.d/tovikctl.fish
  usr/share/doc/tovik/copyright usr/share/doc/tovik/changelog.gz
)
# The screenshots the AppStream file names travel with the package.
for shot in $(grep -o '/[^/<]*\.png</image>' "$root/usr/share/metainfo/io.tovik.Tovik.metainfo.xml" | sed 's|^/||; s|</image>$||'); do
  expected+=("usr/share/tovik/screenshots/$shot")
done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "the package has no /$file"
done
outside=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr -printf '/%P\n')
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
gzip -t "$root/usr/share/man/man1/tovikctl.1.gz" || fail "tovikctl.1.gz is no gzip file"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

# No errors by Debian's rules (the warnings that stay are explained in the README).
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >&2 || fail "lintian finds errors in the package"
else
  fail "lintian is missing (scripts/install-deps.sh)"
fi

# The dependencies come from the libraries the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libhidapi-hidraw0 libudev1 libqt6widgets6 libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# The maintainer script reloads udev rules only where udev runs: without udevadm it does nothing.
dpkg-deb -e "$deb" "$work/control"
[ -x "$work/control/postinst" ] || fail "the package has no postinst"
env -i PATH=/nonexistent /bin/sh "$work/control/postinst" configure || fail "postinst fails where there is no udev"

# The programs find their library through their RUNPATH, relative to where they are installed.
for program in tovikctl Tovik; do
  runpath=$(readelf -d "$root/usr/bin/$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = '$ORIGIN/../lib/tovik' ] || fail "$program has the RUNPATH '$runpath', not \$ORIGIN/../lib/tovik"
done
out=$(env -u LD_LIBRARY_PATH "$root/usr/bin/tovikctl" --version) || fail "the installed tovikctl --version failed"
[ "$out" = "tovikctl $version" ] || fail "tovikctl --version says '$out'"
env -u LD_LIBRARY_PATH "$root/usr/bin/tovikctl" --virtual-keyboard list >/dev/null ||
  fail "the installed tovikctl does not find the virtual keyboard"

# The program starts on the virtual keyboard and keeps running with its main window: it has mapped
# the package's device library and picture bundle (a missing bundle would stop it at a message box
# before the bundle is mapped).
env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen HOME="$work" XDG_RUNTIME_DIR="$work" \
  "$root/usr/bin/Tovik" --virtual-keyboard >"$work/tovik.log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  grep -q "$root/usr/bin/TovikRES.rcc" "/proc/$pid/maps" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
  fail "the installed Tovik --virtual-keyboard ended at once: $(cat "$work/tovik.log")"
else
  grep -q "$root/usr/lib/tovik/libTovikHWI.so" "/proc/$pid/maps" || fail "Tovik did not load the package's libTovikHWI.so"
  grep -q "$root/usr/bin/TovikRES.rcc" "/proc/$pid/maps" || fail "Tovik did not load the package's TovikRES.rcc"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
fi
pid=

if [ "$problems" -ne 0 ]; then
  echo "check-deb: $problems problem(s) in $(basename "$deb")" >&2
  exit 1
fi
echo "check-deb: $(basename "$deb") holds its files where they belong, and its programs run from it"
