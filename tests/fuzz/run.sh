#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, ASan + UBSan) and runs each
# for a given time, seeded from the fixtures and the stored cases. Prints each
# target's executions and findings; exits 1 when any target failed.
#   tests/fuzz/run.sh [SECONDS_EACH] [TARGET...]    default 60, all targets
# Targets: CommandSet FlashImage Sfdp Picture DecoderModel MpegAudio CliText. A finding is kept in
# build-fuzz/findings/TARGET/; fixed, it belongs in tests/fixtures/fuzz/TARGET/.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-CommandSet FlashImage Sfdp Picture DecoderModel MpegAudio CliText Vs10xx BenchState}

"$root/scripts/install-deps"
if ! command -v clang++ >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get install -y -qq --no-install-recommends clang >/dev/null
fi
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVANE_FUZZ=ON >/dev/null
for target in $targets; do cmake --build "$out" --target "fuzz-$target"; done

# Seeds: the stored cases, and the fixtures each reader takes.
seed() { # target, then files
  target=$1; shift
  mkdir -p "$out/corpus/$target"
  cp "$root/tests/fixtures/fuzz/$target/"* "$@" "$out/corpus/$target/"
}
seed CommandSet "$root"/tests/fixtures/*.cms
seed FlashImage "$root"/tests/fixtures/*.bmp "$root"/tests/fixtures/tone-8000-mono-8k.mp3
seed Sfdp
seed Picture "$root"/tests/fixtures/*.bmp
seed DecoderModel
seed DisplayModels
seed MpegAudio "$root"/tests/fixtures/*.mp3 "$root"/tests/fixtures/*.bmp
seed CliText "$root"/tests/fixtures/*.cms "$root"/tests/fixtures/*.txt
seed Vs10xx
seed BenchState
# Each MP3 fixture as the decoder's input: CLOCKF, then its first 16 KiB in
# runs of stream bytes, with time passing between.
for mp3 in "$root"/tests/fixtures/*.mp3; do
  python3 - "$mp3" "$out/corpus/DecoderModel/$(basename "$mp3" .mp3).ops" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()[:16384]
ops = bytearray([2, 0x03, 0x98, 0x00])
for at in range(0, len(data), 255):
    run = data[at:at + 255]
    ops += bytes([1, len(run)]) + run + bytes([4, 2])
open(sys.argv[2], "wb").write(ops)
PY
done

failed=0
for target in $targets; do
  mkdir -p "$out/findings/$target"
  # Every stream byte is some 25 line changes through the model: short
  # inputs keep the decoder's executions many.
  case $target in DecoderModel | DisplayModels | Vs10xx) max_len=4096 ;; *) max_len=65536 ;; esac
  set +e
  "$out/tests/fuzz/fuzz-$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
    -print_final_stats=1 -artifact_prefix="$out/findings/$target/" "$out/corpus/$target" > "$out/$target.log" 2>&1
  code=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$target.log" | grep -o '[0-9]*$' || echo "?")
  findings=$(find "$out/findings/$target" -type f | wc -l)
  echo "$target: $runs executions in $seconds s, $findings findings (exit $code; log $out/$target.log)"
  [ "$code" -eq 0 ] && [ "$findings" -eq 0 ] || failed=1
done
exit $failed
