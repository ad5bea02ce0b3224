#!/usr/bin/env bash
# check-installed.sh BUILD_DIR: installs the build into a temporary prefix and checks the desktop
# metadata there as a software centre and a desktop read it.
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tovik-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
problems=0
fail() { echo "check-installed: $*" >&2; problems=$((problems + 1)); }

for tool in desktop-file-validate appstreamcli identify; do
  command -v "$tool" >/dev/null || { echo "check-installed: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
desktop=$share/applications/tovik.desktop
metainfo=$share/metainfo/io.tovik.Tovik.metainfo.xml

desktop-file-validate "$desktop" || fail "tovik.desktop does not validate"
# No network here; --strict turns every warning into a failure.
appstreamcli validate --no-net --strict "$metainfo" || fail "the AppStream file does not validate"

# What software centres show: every screenshot with its caption, the release, the content rating.
shots=$(grep -c '<screenshot[ >]' "$metainfo" || true)
captioned=$(awk '/<screenshot[ >]/{inside=1; seen=0} inside && /<caption>/{seen=1} /<\/screenshot>/{if (seen) n++; inside=0} END{print n+0}' "$metainfo")
[ "$shots" -gt 0 ] || fail "no screenshots"
[ "$shots" -eq "$captioned" ] || fail "$((shots - captioned)) of $shots screenshots have no caption"
grep -q '<release version="[0-9][^"]*" date="[0-9-]*"' "$metainfo" || fail "no release with version and date"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "no content rating"
grep -q '<release version="@' "$metainfo" && fail "the release version was not filled in"

# The icon the desktop file names, at the sizes software centres and panels use.
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
for size in 16 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
  if [ ! -f "$png" ]; then
    fail "no ${size}x${size} icon"
  elif [ "$(identify -format '%wx%h' "$png")" != "${size}x${size}" ]; then
    fail "the ${size}x${size} icon is $(identify -format '%wx%h' "$png")"
  fi
done

if [ "$problems" -ne 0 ]; then
  echo "check-installed: $problems problem(s)" >&2
  exit 1
fi
echo "check-installed: desktop file, AppStream file and icons are fine"
