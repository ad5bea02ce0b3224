#!/usr/bin/env bash
# Installs the build into a fresh folder and checks the manual there: both languages' index.html, and
# every page's links and pictures in place.
#   check-installed-manual.sh BUILD_DIR DOCS_TESTS
set -euo pipefail
build=$1
docs_tests=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for language in zh-CN en-US; do
  [ -f "$prefix/share/doc/tovik/manual/$language/index.html" ] || {
    echo "check-installed-manual: no $prefix/share/doc/tovik/manual/$language/index.html" >&2
    exit 1
  }
done
TOVIK_MANUAL_DIR="$prefix/share/doc/tovik/manual" "$docs_tests" --gtest_filter='Manual.EveryPageLinks*:Manual.EachChapter*'
