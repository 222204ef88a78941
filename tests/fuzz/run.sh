#!/bin/sh
# Builds the command-set reader's fuzzer with clang (ASan + UBSan) and runs it.
#   tests/fuzz/run.sh [seconds]    default 60
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
mkdir -p "$out/corpus"
cp "$root"/tests/fixtures/*.cms "$out/corpus/"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$here/CommandSetFuzz.cpp" "$root/spi/CommandSetFile.cpp" "$root/spi/Functions.cpp" \
  -o "$out/command-set-fuzz"
"$out/command-set-fuzz" -max_total_time="$seconds" -max_len=4096 "$out/corpus"
