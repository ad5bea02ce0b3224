#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer) if needed and runs each for SECONDS seconds on a
# copy of its committed corpus. Fails when any target finds a crash, a leak or a time-out;
# the input that did it is kept in the scratch folder and named in the output.
#   fuzz/run.sh SECONDS [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
build=${TOVIK_FUZZ_BUILD_DIR:-build-fuzz}
all=(fuzz_xml fuzz_profile fuzz_key_records fuzz_light fuzz_firmware fuzz_vk_options)
targets=("$@")
[ $# -eq 0 ] && targets=("${all[@]}")

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOVIK_BUILD_FUZZ=ON -DTOVIK_BUILD_GUI=OFF -DTOVIK_BUILD_TESTS=OFF -DTOVIK_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j2 --target "${targets[@]}"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tovik-fuzz.XXXXXX")
echo "fuzz: scratch folder $scratch"
failed=()
for t in "${targets[@]}"; do
  corpus="$scratch/$t/corpus"
  artifacts="$scratch/$t/artifacts/"
  mkdir -p "$corpus" "$artifacts"
  [ -d "fuzz/corpus/$t" ] && cp -r "fuzz/corpus/$t/." "$corpus/"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$artifacts")
  [ -f "fuzz/dict/$t.dict" ] && args+=(-dict="fuzz/dict/$t.dict")
  echo "fuzz: $t for ${seconds}s"
  if ! "$build/bin/$t" "${args[@]}" "$corpus" >"$scratch/$t/log" 2>&1; then
    failed+=("$t")
    echo "fuzz: $t FAILED; input and log in $scratch/$t:"
    grep -E "ERROR|SUMMARY|Test unit written|runtime error" "$scratch/$t/log" | head -20 || true
  fi
  grep -E "stat::number_of_executed_units|stat::new_units_added" "$scratch/$t/log" | sed "s/^/  /" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
rm -rf "$scratch"
echo "fuzz: no findings"
