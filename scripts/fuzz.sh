#!/usr/bin/env bash
# The libFuzzer campaign: builds the fuzzers with clang under ASan and UBSan,
# makes the seed corpus (the sample pair and pictures, and the odd cases),
# and runs each fuzzer for a bounded time.
#   scripts/fuzz.sh [SECONDS_EACH]        (default 60)
# Each fuzzer's corpus grows in build-fuzz/fuzz-corpus/; a finding stops the
# campaign with its input in build-fuzz/fuzz-findings/ (make it a test).
# Debian's libpng, libjpeg, giflib and libwebp are not instrumented, so the
# fuzzer cannot steer into their bombs; the picture reader runs under the
# converter's own bounds instead (every picture within the limits in 3 s and
# 400 MB), with room for the sanitizers, and a finding is any input past them.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
fuzzers=(palette_file memory_image headless_run picture_reader page_intake)

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DRELIEF_FUZZ=ON -DBUILD_TESTING=OFF \
  -DRELIEF_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target make_picture_seeds "${fuzzers[@]/%/_fuzzer}" >/dev/null

seeds="$build/fuzz-seeds"
rm -rf "$seeds"
mkdir -p "$seeds"/{palette_file,memory_image,headless_run,page_intake} "$build/fuzz-findings"
# Palettes: the sample, empty, short, long with values past 6 bits.
cp assets/logo.pal "$seeds/palette_file/sample"
: >"$seeds/palette_file/empty"
head -c 100 assets/logo.pal >"$seeds/palette_file/short"
head -c 800 /dev/zero | tr '\0' '\377' >"$seeds/palette_file/high"
# Memory images: the sample, a short header, length 0, a wrong marker, the
# buffer's whole length, a length past it, and data short of the length.
cp assets/logo.bin "$seeds/memory_image/sample"
printf '\375\000\240\000\000' >"$seeds/memory_image/short-header"
printf '\375\000\240\000\000\000\000' >"$seeds/memory_image/length-0"
{ printf '\376'; tail -c +2 assets/logo.bin; } >"$seeds/memory_image/marker-254"
{ printf '\375\000\240\000\000\122\373'; head -c 64402 /dev/zero | tr '\0' '\007'; } >"$seeds/memory_image/length-64402"
printf '\375\000\240\000\000\377\377abc' >"$seeds/memory_image/length-65535"
head -c 60000 assets/logo.bin >"$seeds/memory_image/short-data"
# Pairs: two bytes of palette length, the palette, the picture.
{ printf '\000\003'; cat assets/logo.pal assets/logo.bin; } >"$seeds/headless_run/sample"
{ printf '\001\000'; cat assets/logo.bin; } >"$seeds/headless_run/no-palette"
{ printf '\144\000'; head -c 100 assets/logo.pal; head -c 30000 assets/logo.bin; } >"$seeds/headless_run/short-both"
# The page's intake takes the same pairs, and ones with bytes past what the intro reads.
cp "$seeds"/headless_run/* "$seeds/page_intake/"
{ printf '\040\003'; cat assets/logo.pal; head -c 32 /dev/zero; cat assets/logo.bin; head -c 500 /dev/zero | tr '\0' '\001'; } \
  >"$seeds/page_intake/past-what-is-read"
"$build/tests/fuzz/make_picture_seeds" "$seeds/picture_reader"
cp assets/sample-source.png "$seeds/picture_reader/"
# A 141-byte PNG whose eXIf chunk declares half a gigabyte: read only within the chunk limit.
printf '%s' 'iVBORw0KGgoAAAANSUhEUgAAABgAAAAQCAAAAAApT+BJIAAAGmVYSWZJSSoACAAAAAEAEgEDAAEAAAAIAAAAAAAAAKLCAxsAAAA9SURBVBiVY2RgxQ4YK3BJfMAlkYFL4gEuiQhcEhdwSXjgkjaAS8ICl8QGXPYauyQWAACiwgMbAAAAAElFTkSuQmCC' |
  base64 -d >"$seeds/picture_reader/exif-declares-512-mb"

for fuzzer in "${fuzzers[@]}"; do
  corpus="$build/fuzz-corpus/$fuzzer"
  mkdir -p "$corpus"
  log="$build/fuzz-$fuzzer.log"
  limits=(-timeout=20 -rss_limit_mb=2048)
  if [ "$fuzzer" = picture_reader ]; then
    # Inputs up to 256 KB, room enough for a compressed bomb of many chunks.
    limits=(-timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=450 -max_len=262144)
  fi
  if ! "$build/tests/fuzz/${fuzzer}_fuzzer" -max_total_time="$seconds" "${limits[@]}" \
      -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$fuzzer-" "$corpus" "$seeds/$fuzzer" >"$log" 2>&1; then
    echo "$fuzzer: FINDING (see $log and $build/fuzz-findings/)"
    tail -40 "$log"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$fuzzer: $runs executions in ${seconds} s, no finding; corpus $(ls "$corpus" | wc -l) inputs"
done
